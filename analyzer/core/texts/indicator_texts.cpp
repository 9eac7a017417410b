/*
 * Turns the numbers of an exam record into the captions and cell texts of a results view. Values
 * pass along a chain of optionals: shown and element drop what is unset, not finite or out of
 * bounds, square_root and mean carry the gap on, and formatted and general turn it into an empty
 * text. The functions only read the record and keep nothing between calls but constant label
 * tables, so they can be called in any order. The title functions work from the course name and a
 * measuring callback alone.
 */
#include "analyzer/core/texts/indicator_texts.h"

#include "analyzer/core/state/exam_state.h"
#include "common/number_format.h"
#include "common/number_text.h"
#include "common/rounding.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace quorvel {

namespace {

constexpr int whole_paper_row = 10;
// Keeps the questions in rows 1 to 9; a larger value would let a question overwrite row 10, the
// whole paper.
constexpr int max_question_rows = 9;

// A number the window may show: nullopt when unset or not finite.
std::optional<double> shown(const OptionalNumber& v) {
    // The set test comes first, so the number is read only when there is one.
    if (!v.is_set() || !std::isfinite(double(v)))
        return std::nullopt;
    return double(v);
}

std::optional<double> shown(double v) {
    if (!std::isfinite(v))
        return std::nullopt;
    return v;
}

// Element k of a per-question array; unset when the array is too short.
template <typename T> std::optional<double> element(const std::vector<T>& values, int k) {
    if (k < 0 || std::size_t(k) >= values.size())
        return std::nullopt;
    return shown(values[std::size_t(k)]);
}

// A negative variance has no real root; passing it on as missing leaves the cell empty where
// std::sqrt would give a NaN.
std::optional<double> square_root(std::optional<double> v) {
    if (!v || *v < 0)
        return std::nullopt;
    return std::sqrt(*v);
}

// A question's mean score; nullopt without students, where it has no value.
std::optional<double> mean(std::optional<double> sum, double students) {
    // A NaN count passes this test, but the quotient is then NaN as well and shown drops it.
    if (!sum || !(students != 0))
        return std::nullopt;
    return shown(*sum / students);
}

QString formatted(std::optional<double> v, const QString& format) {
    return v ? format_number(*v, format) : QString();
}

QString general(std::optional<double> v) {
    return v ? general_text(*v) : QString();
}

// Digits after the decimal point of a general text; -1 for an exponent form,
// whose decimals say nothing about the value's precision.
int decimals_shown(const QString& text) {
    if (text.contains(u'E', Qt::CaseInsensitive))
        return -1;
    const qsizetype point = text.indexOf(u'.');
    // "80.3" has 4 characters with the point at index 2, so 4 - 2 - 1 = 1 decimal; a text without
    // a point has 0.
    return point < 0 ? 0 : int(text.size() - point - 1);
}

QString spaces(qsizetype count) {
    // QString takes a negative count badly as a width, so callers may pass a plain difference and
    // get no spaces when it falls below zero.
    return QString(std::max<qsizetype>(0, count), u' ');
}

} // namespace

GridTexts indicator_grid_texts(const ExamState& exam) {
    GridTexts grid;
    // "一题二题…九题全卷" and "总得分平均分标准差难 度区分度满分值" cut into pieces.
    static const std::array<QString, 11> row_labels{QString(),
                                                    QStringLiteral("一题"),
                                                    QStringLiteral("二题"),
                                                    QStringLiteral("三题"),
                                                    QStringLiteral("四题"),
                                                    QStringLiteral("五题"),
                                                    QStringLiteral("六题"),
                                                    QStringLiteral("七题"),
                                                    QStringLiteral("八题"),
                                                    QStringLiteral("九题"),
                                                    QStringLiteral("全卷")};
    static const std::array<QString, 7> column_headings{QString(),
                                                        QStringLiteral("总得分"),
                                                        QStringLiteral("平均分"),
                                                        QStringLiteral("标准差"),
                                                        QStringLiteral("难 度"),
                                                        QStringLiteral("区分度"),
                                                        QStringLiteral("满分值")};
    for (int row = 0; row <= whole_paper_row; ++row)
        grid[row][0] = row_labels[row];
    for (int column = 0; column < 7; ++column)
        grid[0][column] = column_headings[column];

    std::array<QString, 7>& paper = grid[whole_paper_row];
    paper[1] = formatted(shown(exam.grand_sum), QStringLiteral("#0.0"));
    paper[2] = formatted(shown(exam.mean_total), QStringLiteral("#0.00"));
    // The record holds the variance, so the deviation is derived here: a variance of 6.25 gives
    // 2.5.
    paper[3] = formatted(square_root(shown(exam.total_variance)), QStringLiteral("##0.000"));
    paper[4] = formatted(shown(exam.paper_difficulty), QStringLiteral("0.000"));
    paper[5] = formatted(shown(exam.paper_discrimination), QStringLiteral("0.000"));
    paper[6] = formatted(double(exam.total_full_mark), QStringLiteral("###"));

    // At most nine questions fit above the whole-paper row.
    const int questions = std::clamp(exam.questions(), 0, max_question_rows);
    // Question k counts from 0 and lands in row k + 1, since row 0 holds the headings. Each array
    // is checked for length on its own, so a short one blanks only its own cells.
    for (int k = 0; k < questions; ++k) {
        std::array<QString, 7>& row = grid[k + 1];
        const std::optional<double> sum = element(exam.question_sum, k);
        row[1] = formatted(sum, QStringLiteral("###0.0"));
        row[2] = formatted(mean(sum, exam.student_count), QStringLiteral("#0.00"));
        row[3] =
            formatted(square_root(element(exam.question_variance, k)), QStringLiteral("##0.000"));
        row[4] = formatted(element(exam.difficulty, k), QStringLiteral("0.000"));
        row[5] = formatted(element(exam.discrimination, k), QStringLiteral("0.000"));
        row[6] = formatted(element(exam.full_marks, k), QStringLiteral("##"));
    }
    return grid;
}

QString range_text(const ExamAnalysis& exam) {
    const std::optional<double> range = shown(exam.score_range);
    if (!range)
        return {};
    // The more precise of the two totals decides: 80.25 and 72 show 2 and 0 decimals, so the range
    // is rounded to 2.
    const int decimals = std::max(decimals_shown(general(shown(exam.max_total))),
                                  decimals_shown(general(shown(exam.min_total))));
    // An unset total gives an empty text, which counts as 0 decimals, so both totals are tested
    // again before that 0 could round the range to a whole number.
    if (decimals < 0 || !shown(exam.max_total) || !shown(exam.min_total))
        return general_text(*range);
    // the fixed form rounds the decimal value; its text read back is the
    // nearest double, which the general form shows without the noise
    return general_text(QString::number(*range, 'f', decimals).toDouble());
}

// The order of values is the label numbering: entry i belongs to caption i below and to element i
// of feature_positions, so all three must change together. The two rates are already texts and go
// in as they are; the median has its own finite test because it is shown at single precision.
std::array<QString, 11> feature_captions(const ExamAnalysis& exam) {
    // "最高分：最低分：…中位数：" cut into pieces of four characters.
    const std::array<QString, 11> values{
        general(shown(exam.max_total)),
        general(shown(exam.min_total)),
        range_text(exam),
        formatted(shown(exam.mean_total), QStringLiteral("0.00")),
        exam.excellent_rate,
        exam.pass_rate,
        QString::number(exam.fail_count),
        formatted(shown(exam.reliability), QStringLiteral("0.000")),
        formatted(shown(exam.mean_discrimination), QStringLiteral("0.000")),
        formatted(shown(exam.skewness), QStringLiteral("0.000")),
        std::isfinite(exam.median) ? general_text_single(exam.median) : QString(),
    };
    return {
        QStringLiteral("最高分：") + values[0],  QStringLiteral("最低分：") + values[1],
        QStringLiteral("全 距：") + values[2],   QStringLiteral("平均分：") + values[3],
        QStringLiteral("优秀率：") + values[4],  QStringLiteral("及格率：") + values[5],
        QStringLiteral("不及格：") + values[6],  QStringLiteral("信 度：") + values[7],
        QStringLiteral("效 度：") + values[8],   QStringLiteral("偏态值：") + values[9],
        QStringLiteral("中位数：") + values[10],
    };
}

std::array<int, 11> feature_positions() {
    // Labels 0 to 3 keep their order in places 1 to 4, label 10 takes place 5, and labels 4 to 9
    // each move down one, to 6 to 11.
    return {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 5};
}

QString results_title(const QString& course_name) {
    // A name of 5 characters gives 2.5, rounded to 2, so 22 spaces; one of 7 gives 3.5, rounded to
    // 4, so 20.
    const double half = round_half_even(double(course_name.size()) / 2);
    return spaces(24 - qsizetype(half)) + u'《' + course_name + QStringLiteral("》Quorvel");
}

double results_title_width_twips(const QString& title) {
    // Leading spaces count as characters too: a title of 10 characters is 10 x 396.9 = 3969 twips
    // wide.
    return double(title.size()) * 7 * 56.7;
}

QString fitted_results_title(const QString& course_name,
                             const std::function<double(const QString&)>& width_of,
                             double available) {
    QString title = results_title(course_name);
    // Drops one space at a time and measures again, so the title keeps as many as fit; the loop
    // stops at "《" at the latest.
    while (title.startsWith(u' ') && width_of(title) > available)
        title.remove(0, 1);
    if (width_of(title) <= available)
        return title;
    // Tries the longest cut first, so the first that fits keeps the most of the name. An empty
    // name starts at -1 and skips the loop.
    for (qsizetype kept = course_name.size() - 1; kept >= 0; --kept) {
        if (kept > 0 && course_name.at(kept - 1).isHighSurrogate())
            continue; // never half a character
        title = u'《' + course_name.left(kept) + QStringLiteral("…》Quorvel");
        if (width_of(title) <= available)
            break;
    }
    // When even "《…》Quorvel" is too wide, that shortest form is returned anyway, so the result can
    // exceed the available width.
    return title;
}

QString results_course_line(const ExamRecord& exam) {
    // The longer of the two names; the teacher's when both are as long.
    const qsizetype longer = std::max(exam.class_name.size(), exam.teacher.size());
    // With a class name of 4 characters and a teacher's of 6, each name is followed by 15 - 6 = 9
    // spaces and the count by 15 - 4 = 11. The length of the count itself is not taken into
    // account.
    const QString outer = spaces(15 - longer);
    return QStringLiteral("专业年级：") + exam.class_name + outer + QStringLiteral("考生人数：") +
           general(shown(exam.student_count)) + spaces(15 - exam.class_name.size()) +
           QStringLiteral("任课教师：") + exam.teacher + outer + QStringLiteral("考试时间：") +
           exam.exam_time;
}

} // namespace quorvel
