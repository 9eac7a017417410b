#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace quorvel {

// The comparison of the classes of one exam: one row per class, in the
// order they were given, and a row for the whole grade computed over all
// students of the classes that share one paper.
struct SummaryRow {
    QString name;
    // Why the class was refused, or what else the reader should know (a
    // renamed duplicate, the classes left out of the grade).
    QString note;
    bool refused = false;

    int students = 0;
    std::optional<double> mean_total;
    std::optional<double> standard_deviation;
    std::optional<double> median;
    std::optional<double> max_total;
    std::optional<double> min_total;
    std::optional<double> pass_rate;      // share of the students, 0 to 1
    std::optional<double> excellent_rate; // share of the students, 0 to 1
    std::optional<int> fail_count;
    std::optional<double> reliability;
    std::optional<double> paper_difficulty;
    std::optional<double> paper_discrimination;
    std::optional<double> sem;
    std::optional<double> skewness_g1;
    std::optional<double> kurtosis_g2;

    // Per question, in question order.
    std::vector<std::optional<double>> difficulty;
    std::vector<std::optional<double>> discrimination;
    std::vector<bool> flagged;
};

struct GradeSummary {
    std::vector<SummaryRow> classes;
    // Absent when no class could be analysed.
    std::optional<SummaryRow> grade;
};

// The name of the whole grade's row.
inline const QString grade_row_name = QStringLiteral("全年级");

} // namespace quorvel
