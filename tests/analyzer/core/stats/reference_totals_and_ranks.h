#pragma once

#include "analyzer/core/state/exam_state.h"
#include "common/number_format.h"
#include "common/number_text.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace quorvel {

// The totals and ranking done the slow, obvious way, one step after the
// other: sums in entry and question order, an exchange sort, the rank walk
// (totals told apart at the single precision of the rank table)
// from the highest sorted position down, and for each student a linear
// search for the first rank row equal to the total at single precision.
// The fast procedure must give bit-identical results. Expects sized arrays.
inline QStringList reference_totals_and_ranks(ExamState& exam) {
    const int question_count = exam.questions();
    const int n = exam.students();

    exam.grand_sum = 0;
    exam.mean_total = 0;
    int c = 0;
    exam.median = 0;

    for (int q = 0; q < question_count; ++q) {
        exam.question_sum[q] = 0;
        for (int i = 1; i <= n; ++i)
            exam.question_sum[q] += exam.scores[q][i];
        exam.grand_sum += exam.question_sum[q];
        exam.mean_total = exam.grand_sum / n;
    }

    for (int i = 1; i <= n; ++i) {
        exam.sorted_totals[i] = 0;
        for (int q = 0; q < question_count; ++q)
            exam.sorted_totals[i] += exam.scores[q][i];
        exam.totals[i] = exam.sorted_totals[i];
    }

    std::vector<double>& s = exam.sorted_totals;
    for (int i = 1; i <= n - 1; ++i) {
        for (int j = i + 1; j <= n; ++j) {
            if (s[i] > s[j])
                std::swap(s[i], s[j]);
        }
    }

    if (n % 2 == 0)
        exam.median = float((s[n / 2] + s[n / 2 + 1]) / 2);
    else
        exam.median = float(s[(n + 1) / 2]);

    for (int p = n; p >= 2; --p) {
        // totals that differ only past single precision are one total
        if (float(s[p]) > float(s[p - 1])) {
            ++c;
            exam.ranks[0][p] = float(s[p]);
            exam.ranks[1][p] = float(c);
        } else if (float(s[p]) == float(s[p - 1])) {
            exam.ranks[0][p] = float(s[p]);
            exam.ranks[1][p] = float(c + 1);
        }
    }
    exam.ranks[0][1] = float(s[1]);
    exam.ranks[1][1] = float(c + 1);

    QStringList list;
    for (int i = 1; i <= n; ++i) {
        const QString number = format_number(i, QStringLiteral("#00"));
        const QString total = general_text(exam.totals[i]);
        QString line = number + QString(std::max<qsizetype>(1, 8 - number.size()), u'-');
        line += total + QString(std::max<qsizetype>(1, 8 - total.size()), u'-');
        for (int p = 1; p <= n; ++p) {
            if (exam.ranks[0][p] == float(exam.totals[i])) {
                line += QString::number(qint64(exam.ranks[1][p]));
                break;
            }
        }
        list.append(line);
    }
    return list;
}

} // namespace quorvel
