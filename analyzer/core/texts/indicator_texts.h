#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <functional>
#include <optional>

namespace quorvel {

struct ExamAnalysis;
struct ExamRecord;
struct ExamState;

// The texts of the results window, made from the exam record alone so that
// the window and the headless command show the same characters. Nothing here
// computes statistics: only the three display values (a question's mean, the
// standard deviations) are derived.
//
// A value that is unset, or that is not a finite number, shows as an empty
// text, never as "nan" or "inf".

// The indicator grid, [row][column]: row 0 and column 0 are the headings,
// rows 1 to Q the questions, row 10 the whole paper; rows between the last
// question and row 10 hold only their label.
using GridTexts = std::array<std::array<QString, 7>, 11>;
GridTexts indicator_grid_texts(const ExamState& exam);

// The eleven feature-value captions, labels 0 to 10 (highest, lowest, range,
// mean, excellence rate, pass rate, fails, reliability, validity, skew,
// median): the caption piece followed directly by the value text.
std::array<QString, 11> feature_captions(const ExamAnalysis& exam);

// The range as the window and the report show it: rounded to the most
// decimals that the highest and lowest totals show, so that 80.3 - 72.5 reads
// 7.8 and not the subtraction's 7.80000000000001. Empty when unset.
QString range_text(const ExamAnalysis& exam);

// Where each feature label stands, top to bottom, counting from 1: the
// median (label 10) comes fifth, right under the mean.
std::array<int, 11> feature_positions();

// The tooltips of the reliability, validity and skew labels (7, 8 and 9).
inline constexpr QStringView reliability_tooltip = u"大于0.5能体现考生真实水平";
inline constexpr QStringView validity_tooltip = u"大于0.4认为可以有效实现考试目标";
inline constexpr QStringView skew_tooltip =
    u"小于1基本符合正态分布。负偏态时分数集向高分端；反之亦反。";

// The title line: spaces that centre the name (24 minus half its length,
// halves to the even neighbour; none when that would be negative), then
// "《", the course name, "》" and "Quorvel".
QString results_title(const QString& course_name);

// The title label's width: 7 millimetres (7 x 56.7 twips) per character.
double results_title_width_twips(const QString& title);

// The title as the window shows it: results_title while its drawn width
// (width_of) fits into `available`; otherwise first fewer leading spaces,
// then the course name cut short with "…" until "》Quorvel" fits.
QString fitted_results_title(const QString& course_name,
                             const std::function<double(const QString&)>& width_of,
                             double available);

// The course line: class, number of examinees, teacher and exam time, each
// after its heading, with runs of spaces that line the headings up for
// names of up to 15 characters (no spaces where a run would be negative).
QString results_course_line(const ExamRecord& exam);

} // namespace quorvel
