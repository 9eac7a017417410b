#pragma once

#include "analyzer/cli/analyse_command.h"
#include "analyzer/core/office/grade_summary.h"
#include "common/result.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace quorvel {

// One class of a batch read and analysed as `quorvel-cli analyse` analyses
// it, keeping its scores for the grade's row.
struct AnalysedClass {
    ExamSession session; // analysed, with its scores kept
};

// Reads the class's score file and analyses it; the error is the reason the
// class is refused, as the analyse command words it.
Result<AnalysedClass> analyse_class_file(const QString& path);

// Reads one sheet of a grade sheet and analyses its scores as those of a
// score file with the sheet's full marks; refused when the sheet has no
// 满分 row.
Result<AnalysedClass> analyse_class_sheet(const QString& path, const QString& sheet);

// The summary's row of an analysed class (or of the grade).
SummaryRow summary_row(const QString& name, const AnalysedClass& analysed);

// The refused class's row: its name and why.
SummaryRow refused_row(const QString& name, const QString& reason);

// The grade's row: the students of every class that shares the paper most
// classes have (one question count and the same full marks) put together
// into one class and analysed as one, not averaged. Classes with another
// paper are named in the row's note and left out. classes[i] is null for a
// refused class; names[i] is its name. Absent when no class is analysed.
std::optional<SummaryRow> grade_row(const std::vector<const AnalysedClass*>& classes,
                                    const QStringList& names);

} // namespace quorvel
