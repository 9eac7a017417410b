#include "analyzer/core/stats/totals_and_ranks.h"

#include "analyzer/core/state/exam_state.h"
#include "common/number_format.h"
#include "common/number_text.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace quorvel {

namespace {

constexpr qsizetype list_column_width = 8;

// A count field as the whole number the record's accessors give, when it is
// at least 1 and fits an int; counts outside that range index nothing.
std::optional<int> usable_count(double count) {
    if (!(count >= 1 && count < double(INT_MAX)))
        return std::nullopt;
    return int(count);
}

bool arrays_fit(const ExamState& exam, int question_count, int student_count) {
    const std::size_t questions = std::size_t(question_count);
    const std::size_t entries = std::size_t(student_count) + 1; // slot 0 unused
    if (exam.scores.size() < questions || exam.question_sum.size() < questions)
        return false;
    for (std::size_t q = 0; q < questions; ++q) {
        if (exam.scores[q].size() < entries)
            return false;
    }
    return exam.totals.size() >= entries && exam.sorted_totals.size() >= entries &&
           exam.ranks[0].size() >= entries && exam.ranks[1].size() >= entries;
}

// Appends a list column: the text and dashes up to the column width, at
// least one dash so a long text never runs into the next column.
void append_dash_filled(QString& line, const QString& text) {
    line.append(text);
    line.resize(line.size() + std::max<qsizetype>(1, list_column_width - text.size()), u'-');
}

// A student's total with the student's entry number, to sort by total.
struct StudentTotal {
    double total;
    int student;
};

constexpr std::uint32_t no_run = UINT32_MAX;

// -0 sorts before 0 so that the runs have one order, whatever the sort.
bool value_before(double a, double b) {
    return a < b || (a == b && std::signbit(a) && !std::signbit(b));
}

// The students in ascending order of their totals (students[p - 1] at sorted
// position p, tied students in entry order), with sorted_totals filled.
// Totals that repeat are counted; otherwise they are sorted.
std::vector<int> order_by_total(const std::vector<double>& totals, int n,
                                std::vector<double>& sorted) {
    std::vector<int> students(static_cast<std::size_t>(n));
    std::vector<std::uint32_t> run_of;
    const std::optional<std::vector<ValueCount>> runs =
        count_distinct_values(totals.data() + 1, totals.data() + 1 + n,
                              distinct_values_worth_counting(std::size_t(n)), &run_of);
    if (runs) {
        std::vector<std::size_t> next(runs->size());
        std::size_t p = 1;
        for (std::size_t r = 0; r < runs->size(); ++r) {
            next[r] = p - 1;
            const ValueCount& run = (*runs)[r];
            std::fill_n(sorted.begin() + std::ptrdiff_t(p), run.count, run.value);
            p += run.count;
        }
        for (int i = 1; i <= n; ++i)
            students[next[run_of[std::size_t(i - 1)]]++] = i;
        return students;
    }
    // Equal totals are indistinguishable, so any ascending sort gives the
    // one ascending sequence.
    std::vector<StudentTotal> by_total(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i)
        by_total[std::size_t(i - 1)] = {totals[std::size_t(i)], i};
    std::sort(by_total.begin(), by_total.end(),
              [](const StudentTotal& a, const StudentTotal& b) { return a.total < b.total; });
    for (int p = 1; p <= n; ++p) {
        sorted[std::size_t(p)] = by_total[std::size_t(p - 1)].total;
        students[std::size_t(p - 1)] = by_total[std::size_t(p - 1)].student;
    }
    return students;
}

// Everything but the list lines: the record's fields, and the students in
// sorted order. nullopt, the record unchanged, where the list would be empty.
std::optional<std::vector<int>> refresh_record(ExamState& exam) {
    const std::optional<int> question_count = usable_count(exam.question_count);
    const std::optional<int> student_count = usable_count(exam.student_count);
    if (!question_count || !student_count || !arrays_fit(exam, *question_count, *student_count))
        return std::nullopt;
    const int q_count = *question_count;
    const int n = *student_count;

    // Every total adds its scores in question order; walking the matrix
    // question by question keeps that order while reading each row in turn.
    std::vector<double> totals(std::size_t(n) + 1, 0.0);
    for (int q = 0; q < q_count; ++q) {
        const std::vector<double>& row = exam.scores[std::size_t(q)];
        for (int i = 1; i <= n; ++i)
            totals[std::size_t(i)] += row[std::size_t(i)];
    }
    // A NaN total has no place in an ascending order.
    if (std::any_of(totals.begin() + 1, totals.end(), [](double t) { return std::isnan(t); }))
        return std::nullopt;

    exam.grand_sum = 0;
    for (int q = 0; q < q_count; ++q) {
        const std::vector<double>& row = exam.scores[std::size_t(q)];
        double sum = 0;
        for (int i = 1; i <= n; ++i)
            sum += row[std::size_t(i)];
        exam.question_sum[std::size_t(q)] = sum;
        exam.grand_sum += sum;
    }
    exam.mean_total = exam.grand_sum / n;

    std::copy(totals.begin() + 1, totals.end(), exam.totals.begin() + 1);

    std::vector<double>& sorted = exam.sorted_totals;
    std::vector<int> students = order_by_total(totals, n, sorted);

    if (n % 2 == 0)
        exam.median = float((sorted[std::size_t(n / 2)] + sorted[std::size_t(n / 2 + 1)]) / 2);
    else
        exam.median = float(sorted[std::size_t((n + 1) / 2)]);

    // Dense ranks from the top: the rank counter rises at each step down to
    // a smaller total. Totals are told apart at the single precision of the
    // rank table, so two totals that both show as 80.3 share one rank.
    std::vector<float>& rank_total = exam.ranks[0];
    std::vector<float>& rank = exam.ranks[1];
    int distinct_above = 0;
    for (int p = n; p >= 2; --p) {
        const std::size_t row = std::size_t(p);
        rank_total[row] = float(sorted[row]);
        if (float(sorted[row]) > float(sorted[row - 1])) {
            ++distinct_above;
            rank[row] = float(distinct_above);
        } else {
            rank[row] = float(distinct_above + 1);
        }
    }
    rank_total[1] = float(sorted[1]);
    rank[1] = float(distinct_above + 1);
    return students;
}

} // namespace

std::size_t distinct_values_worth_counting(std::size_t n) {
    return std::min<std::size_t>(n / 4, std::size_t(1) << 16);
}

std::optional<std::vector<ValueCount>> count_distinct_values(const double* first,
                                                             const double* last,
                                                             std::size_t max_distinct,
                                                             std::vector<std::uint32_t>* run_of) {
    const std::size_t n = std::size_t(last - first);
    max_distinct = std::min({max_distinct, n, std::size_t(no_run - 1)});
    // Open addressing, at most half full, keyed by the bits: a multiply
    // spreads the high bits, where values in half points differ, over the slot.
    std::size_t capacity = 16;
    while (capacity < 2 * max_distinct)
        capacity *= 2;
    const int shift = 64 - std::countr_zero(capacity);
    const std::size_t mask = capacity - 1;
    std::vector<std::uint64_t> slot_key(capacity);
    std::vector<std::uint32_t> slot_run(capacity, no_run);
    std::vector<ValueCount> runs; // in order of first appearance
    if (run_of)
        run_of->resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double v = first[i];
        if (std::isnan(v))
            return std::nullopt;
        const std::uint64_t key = std::bit_cast<std::uint64_t>(v);
        std::size_t slot = std::size_t((key * 0x9E3779B97F4A7C15ULL) >> shift);
        std::uint32_t run = slot_run[slot];
        while (run != no_run && slot_key[slot] != key) {
            slot = (slot + 1) & mask;
            run = slot_run[slot];
        }
        if (run == no_run) {
            if (runs.size() == max_distinct)
                return std::nullopt;
            run = std::uint32_t(runs.size());
            slot_run[slot] = run;
            slot_key[slot] = key;
            runs.push_back({v, 0});
        }
        ++runs[run].count;
        if (run_of)
            (*run_of)[i] = run;
    }

    std::vector<std::uint32_t> by_value(runs.size());
    for (std::uint32_t r = 0; r < by_value.size(); ++r)
        by_value[r] = r;
    std::sort(by_value.begin(), by_value.end(), [&runs](std::uint32_t a, std::uint32_t b) {
        return value_before(runs[a].value, runs[b].value);
    });
    std::vector<ValueCount> ascending(runs.size());
    std::vector<std::uint32_t> position(runs.size());
    for (std::uint32_t p = 0; p < by_value.size(); ++p) {
        ascending[p] = runs[by_value[p]];
        position[by_value[p]] = p;
    }
    if (run_of) {
        for (std::uint32_t& run : *run_of)
            run = position[run];
    }
    return ascending;
}

QStringList refresh_totals_and_ranks(ExamState& exam) {
    const std::optional<std::vector<int>> students = refresh_record(exam);
    if (!students)
        return {};
    const int n = int(students->size());
    const std::vector<double>& sorted = exam.sorted_totals;
    const std::vector<float>& rank_total = exam.ranks[0];
    const std::vector<float>& rank = exam.ranks[1];

    // A student's rank is that of the first row whose total equals the
    // student's at single precision. Rounding keeps the order, so that row
    // is the first of the run of equal single-precision totals holding the
    // student's sorted position; walking the positions upwards finds it.
    // Tied students share one total text and one rank text.
    QStringList lines(n);
    QString total_text;
    QString rank_text;
    for (int p = 1; p <= n; ++p) {
        const std::size_t row = std::size_t(p);
        if (p == 1 || sorted[row] != sorted[row - 1])
            total_text = general_text(sorted[row]);
        if (p == 1 || rank_total[row] != rank_total[row - 1])
            rank_text = QString::number(qint64(rank[row]));

        const int student = (*students)[row - 1];
        // "#00" of a whole number: at least two digits
        const QString number = QString::number(student).rightJustified(2, u'0');
        QString line;
        line.reserve(number.size() + total_text.size() + rank_text.size() + 2 * list_column_width);
        append_dash_filled(line, number);
        append_dash_filled(line, total_text);
        line.append(rank_text);
        lines[student - 1] = std::move(line);
    }
    return lines;
}

bool refresh_totals_and_ranks_only(ExamState& exam, std::vector<float>* student_ranks) {
    const std::optional<std::vector<int>> students = refresh_record(exam);
    if (!students)
        return false;
    if (student_ranks) {
        // Every row of a run of equal single-precision totals holds the
        // run's rank, the one its first row gives.
        const std::vector<float>& rank = exam.ranks[1];
        student_ranks->assign(students->size() + 1, 0.0f);
        for (std::size_t p = 1; p <= students->size(); ++p)
            (*student_ranks)[std::size_t((*students)[p - 1])] = rank[p];
    }
    return true;
}

QString entry_total_line(int student, float running_sum) {
    return format_number(student, QStringLiteral("00")) + QStringLiteral("------") +
           general_text_single(running_sum);
}

} // namespace quorvel
