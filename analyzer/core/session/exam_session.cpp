/*
 * Keeps the state of one exam's score entry and carries it from course counts through confirmed
 * full marks and student scores to statistics and documents. Scores come in one student at a time
 * as typed texts, as a load that replaces the entries, or as columns already read that make a
 * complete session. The record numbers students from 1, while typed texts and identifiers are
 * indexed from 0. One flag marks scores not yet saved, another whether the totals still match the
 * scores, so a change to entered scores must update both. Counts have to be set before the record
 * is sized.
 */
#include "analyzer/core/session/exam_session.h"

#include "analyzer/core/office/grade_workbook.h"
#include "analyzer/core/scorefile/score_file.h"
#include "analyzer/core/state/full_marks.h"
#include "analyzer/core/stats/extended_of_exam.h"
#include "analyzer/core/stats/item_statistics.h"
#include "analyzer/core/stats/totals_and_ranks.h"
#include "common/number_text.h"
#include "common/numeric.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace quorvel {

namespace {

// NaN fails the first comparison. Infinity passes both, since its floor equals itself, so
// check_course_counts still needs its upper limits before the casts to int.
bool is_positive_whole(double value) {
    return value >= 1 && std::floor(value) == value;
}

QString totals_out_of_range() {
    return QStringLiteral("成绩的合计超出了数值范围，无法分析。");
}

} // namespace

// Element 0 of a column is unused, so index `student` needs student + 1 elements: student 3 needs
// a column of at least 4. This looks at scores alone, so code that also writes sorted_scores tests
// that array's size itself.
bool ExamSession::record_holds(int questions, int student) const {
    const std::vector<std::vector<double>>& scores = m_exam.scores;
    return scores.size() >= std::size_t(questions) &&
           std::all_of(scores.begin(), scores.end(), [student](const std::vector<double>& column) {
               return column.size() > std::size_t(student);
           });
}

CourseCounts check_course_counts(const QString& question_text, const QString& student_text) {
    const double questions = numeric_value(question_text);
    const double students = numeric_value(student_text);
    CourseCounts counts;
    if (questions * students == 0)
        counts.problem = CourseProblem::missing_count;
    else if (questions > course_form_question_limit)
        counts.problem = CourseProblem::too_many_questions;
    else if (!is_positive_whole(questions) || !is_positive_whole(students)) {
        counts.problem = CourseProblem::not_whole_counts;
        // When both counts are at fault the question count is blamed: 2.5 questions with 3.5
        // students give true, 5 questions with 3.5 students give false.
        counts.questions_at_fault = !is_positive_whole(questions);
    } else if (students > course_form_student_limit)
        counts.problem = CourseProblem::too_many_students;
    else {
        counts.questions = int(questions);
        counts.students = int(students);
    }
    return counts;
}

// Without a requested number of students the limit handed to the reader is INT_MAX, so every
// student line is read. With one, reading stops there, and a file that falls short is refused
// afterwards by comparing the number read.
Result<ExamSession> ExamSession::from_whole_file(QByteArray bytes, std::optional<int> students) {
    // An empty optional is neither equal to 0 nor greater than the limit, so a header that could
    // not be counted passes through here and its refusal is left to the reader.
    const auto refuse_count = [](std::optional<int> full_marks) -> std::optional<QString> {
        if (full_marks == 0)
            return QStringLiteral("第1行：没有满分值。");
        if (full_marks > course_form_question_limit)
            return QStringLiteral("第1行：满分值有%1个，最多只能有%2个。")
                .arg(*full_marks)
                .arg(course_form_question_limit);
        return std::nullopt;
    };
    ScoreFileRead read =
        parse_score_file_by_header(bytes, students.value_or(INT_MAX), refuse_count);
    // The parsed columns no longer need the raw bytes, so this reference to them is dropped before
    // the session is built, which keeps the peak memory of a large file down.
    bytes = QByteArray();
    if (!read.ok)
        return failure(read.error);
    const int read_students = read.data.students;
    if (read_students == 0)
        return failure(QStringLiteral("文件里没有考生的成绩。"));
    if (students && read_students < *students)
        return failure(
            QStringLiteral("文件只有%1名考生的成绩，少于%2名。").arg(read_students).arg(*students));

    // the reader checked the full marks by the rule from_columns applies
    const qsizetype questions = qsizetype(read.data.columns.size());
    // The header may carry more fields than there are questions, so only the first `questions` are
    // passed on; from_columns takes the question count from the length of this list.
    return from_columns(read.data.full_mark_texts.mid(0, questions), std::move(read.data.columns),
                        read_students);
}

Result<ExamSession> ExamSession::from_grade_sheet(GradeSheet sheet, std::optional<int> students) {
    if (sheet.full_mark_texts.size() != sheet.questions)
        return failure(QStringLiteral("缺少满分值！"));
    if (students && sheet.students < *students)
        return failure(QStringLiteral("文件只有%1名考生的成绩，少于%2名。")
                           .arg(sheet.students)
                           .arg(*students));
    // A smaller request takes the first students of the sheet: from_columns cuts each column to
    // this count, and the identifiers are cut to the same count so that entry i - 1 still belongs
    // to student i.
    const int count = students.value_or(sheet.students);
    Result<ExamSession> made = from_columns(sheet.full_mark_texts, std::move(sheet.columns), count);
    if (made.ok())
        made.value().m_identifiers = sheet.identifiers.mid(0, count);
    return made;
}

// Columns are moved rather than copied, then cut or zero-filled to one element per student plus
// the unused element 0. The counts and scores are put in place before size_arrays runs on the
// record. Confirming goes through the same check as typed full marks, so the session ends up with
// the same confirmed texts and values.
Result<ExamSession> ExamSession::from_columns(const QStringList& full_mark_texts,
                                              std::vector<std::vector<double>> columns,
                                              int students) {
    const int questions = int(full_mark_texts.size());
    ExamSession session;
    session.set_counts(questions, students);
    columns.resize(std::size_t(questions));
    for (std::vector<double>& column : columns)
        column.resize(std::size_t(students) + 1);
    session.m_exam.scores = std::move(columns);
    session.m_exam.size_arrays(ExamState::SortedScores::left_as_they_are);
    for (int k = 0; k < questions; ++k)
        session.set_full_mark_text(k, full_mark_texts[k]);
    if (session.confirm_full_marks().problem != FullMarkProblem::none)
        return failure(QStringLiteral("各题满分值的合计超过了%1。").arg(max_total_full_mark));
    // Entry counts as complete from here, since the number entered equals the student count, and
    // add_student will take no more.
    session.m_students_entered = students;
    return success(std::move(session));
}

void ExamSession::set_course_texts(const CourseTexts& texts) {
    m_exam.course_name = texts.course_name;
    m_exam.class_name = texts.class_name;
    m_exam.teacher = texts.teacher;
    m_exam.exam_time = texts.exam_time;
}

// Only the two numbers change here; the arrays keep their old sizes until size_record runs or a
// method finds them too small.
void ExamSession::set_counts(int questions, int students) {
    m_exam.question_count = questions;
    m_exam.student_count = students;
}

void ExamSession::size_record() {
    m_exam.size_arrays();
}

// There are ten boxes, and a question index outside them is ignored.
void ExamSession::set_full_mark_text(int question, const QString& text) {
    if (question >= 0 && question < int(m_full_mark_texts.size()))
        m_full_mark_texts[std::size_t(question)] = text;
}

// Works in passes so that no full mark is stored before all are accepted: first each text is
// tested, and the first bad one is reported by its index from 0, then the total is tested, and
// last the values and texts are stored together. FullMarkTotal does the adding, so the limit
// applies to the same total that is put into the record.
FullMarkCheck ExamSession::confirm_full_marks() {
    const int q = std::min(questions(), int(m_full_mark_texts.size()));
    m_exam.total_full_mark = 0;
    for (int k = 0; k < q; ++k)
        if (!is_full_mark(m_full_mark_texts[std::size_t(k)]))
            return {FullMarkProblem::missing, k};
    FullMarkTotal total;
    for (int k = 0; k < q; ++k)
        total.add(numeric_value(m_full_mark_texts[std::size_t(k)]));
    if (!total.fits())
        return {FullMarkProblem::total_too_large, 0};

    // The array only grows, so it can be longer than the number of questions; loops over full
    // marks should be bounded by the question count.
    if (m_exam.full_marks.size() < std::size_t(q))
        m_exam.full_marks.resize(std::size_t(q));
    m_confirmed_full_mark_texts.clear();
    for (int k = 0; k < q; ++k) {
        const QString& text = m_full_mark_texts[std::size_t(k)];
        m_exam.full_marks[std::size_t(k)] = numeric_value(text);
        m_confirmed_full_mark_texts << text;
    }
    m_exam.total_full_mark = total.value();
    m_full_marks_confirmed = true;
    return {};
}

// The confirmed texts stay in their list, but with the flag cleared
// confirmed_or_typed_full_mark_texts goes back to the boxes, which are now empty.
void ExamSession::reset_full_marks() {
    m_full_mark_texts.fill(QString());
    m_full_marks_confirmed = false;
}

bool ExamSession::entry_complete() const {
    return m_students_entered >= students();
}

// All texts are checked before the first score is written, so a refused student leaves the record,
// the typed texts and the count untouched, and the same number is tried again next time.
StudentAdded ExamSession::add_student(const QStringList& score_texts) {
    if (entry_complete())
        return {AddStudentOutcome::entry_complete};
    const int q = questions();
    for (int k = 0; k < q; ++k) {
        // a score that is not a number would be stored as a wrong value, and
        // a negative one is refused here as corrections refuse it
        const QString text = k < score_texts.size() ? score_texts[k] : QString();
        if (!counts_as_numeric(text) || numeric_value(text) < 0)
            return {AddStudentOutcome::incomplete, 0, k};
    }
    const int n = m_students_entered + 1;
    if (!record_holds(q, n))
        size_record();

    StudentAdded added{AddStudentOutcome::added, n};
    QStringList typed;
    for (int k = 0; k < q; ++k) {
        const QString text = score_texts[k].trimmed();
        const double v = numeric_value(text);
        m_exam.scores[std::size_t(k)][std::size_t(n)] = v;
        if (std::size_t(k) < m_exam.sorted_scores.size() &&
            std::size_t(n) < m_exam.sorted_scores[std::size_t(k)].size())
            m_exam.sorted_scores[std::size_t(k)][std::size_t(n)] = v;
        typed << text;
        added.running_sum += float(v);
    }
    // Loaded students have no typed texts, so the list is first padded with empty entries to keep
    // student p at index p - 1. After loading 3 students, adding the fourth resizes the list to 3
    // and places the new texts at index 3.
    m_typed_score_texts.resize(std::size_t(m_students_entered));
    m_typed_score_texts.push_back(std::move(typed));
    m_students_entered = n;
    m_scores_unsaved = true;
    m_totals_current = false;
    return added;
}

// Tests run from position to value to full mark, and nothing is written until all pass. The length
// limit counts characters, so "99.5" fits while "100.0" is refused although its value is within
// 100.
CorrectionOutcome ExamSession::correct_score(int question, int student, const QString& text) {
    if (question < 0 || question >= questions())
        return CorrectionOutcome::ignored;
    if (student <= 0 || student > students() || student > m_students_entered || text.isEmpty())
        return CorrectionOutcome::ignored;
    const double v = numeric_value(text);
    // a text that is no number would silently become a score of 0
    if (!counts_as_numeric(text) || v < 0 || text.size() > 4 || v > 100)
        return CorrectionOutcome::refused_value;
    if (v > m_exam.full_marks[std::size_t(question)])
        return CorrectionOutcome::above_full_mark;

    m_exam.scores[std::size_t(question)][std::size_t(student)] = v;
    const std::size_t typed_index = std::size_t(student - 1);
    // The typed text has to follow the value, because score_text prefers it: otherwise the lists
    // and the saved file would go on showing the old score.
    if (typed_index < m_typed_score_texts.size() &&
        question < m_typed_score_texts[typed_index].size())
        m_typed_score_texts[typed_index][question] = general_text(v);
    if (std::size_t(question) < m_exam.sorted_scores.size() &&
        std::size_t(student) < m_exam.sorted_scores[std::size_t(question)].size())
        m_exam.sorted_scores[std::size_t(question)][std::size_t(student)] = v;
    m_scores_unsaved = true;
    m_totals_current = false;
    return CorrectionOutcome::corrected;
}

// An empty entry in the typed texts, as loaded students have, falls through to the value in the
// record. That lookup is by plain index, so question and student must lie within the sized record.
QString ExamSession::score_text(int question, int student) const {
    const std::size_t typed_index = std::size_t(student - 1);
    if (typed_index < m_typed_score_texts.size() &&
        question < m_typed_score_texts[typed_index].size())
        return m_typed_score_texts[typed_index][question];
    return general_text(m_exam.scores[std::size_t(question)][std::size_t(student)]);
}

QStringList ExamSession::totals_lines() {
    QStringList lines = refresh_totals_and_ranks(m_exam);
    // An empty list means there are no totals to rely on, so analyse will compute them again.
    m_totals_current = !lines.isEmpty();
    return lines;
}

Result<ScoreFileLoad> ExamSession::load_score_file(const QString& path) {
    // the whole file is checked before anything changes
    const ScoreFileRead read = read_score_file(path, questions(), students());
    if (!read.ok)
        return failure(read.error);
    const QStringList& texts = read.data.full_mark_texts;
    // Surplus header fields are copied into the boxes too, but confirm_full_marks looks only at
    // the first questions() of them.
    for (int k = 0; k < texts.size() && k < int(m_full_mark_texts.size()); ++k)
        m_full_mark_texts[std::size_t(k)] = texts[k];
    const FullMarkCheck check = confirm_full_marks();
    if (check.problem != FullMarkProblem::none) // the reader applies the same rule
        return failure(QStringLiteral("缺少满分值！"));
    take_students(read.data.columns, read.data.students);
    return success(ScoreFileLoad{texts, read.data.students});
}

Result<ScoreFileLoad> ExamSession::load_grade_sheet(const QString& path) {
    // the whole sheet is checked before anything changes
    Result<GradeSheet> read = read_grade_sheet(path);
    if (!read.ok())
        return failure(read.error());
    const GradeSheet& sheet = read.value();
    // The number of questions must match exactly, while fewer students are accepted as a partial
    // entry that can be continued.
    if (sheet.questions != questions() || sheet.students > students())
        return failure(QStringLiteral("表中有%1题、%2名学生，与输入的题数和考生数不符。")
                           .arg(sheet.questions)
                           .arg(sheet.students));
    const std::array<QString, 10> typed = m_full_mark_texts;
    for (int k = 0; k < sheet.full_mark_texts.size(); ++k)
        m_full_mark_texts[std::size_t(k)] = sheet.full_mark_texts[k];
    const FullMarkCheck check = confirm_full_marks();
    if (check.problem != FullMarkProblem::none) {
        m_full_mark_texts = typed;
        if (check.problem == FullMarkProblem::total_too_large)
            return failure(QStringLiteral("各题满分值的合计超过了%1。").arg(max_total_full_mark));
        return failure(
            QStringLiteral("成绩表中没有满分行，请先输入第%1题的满分。").arg(check.question + 1));
    }
    take_students(sheet.columns, sheet.students);
    // This must come after take_students, which clears the identifiers of whatever was loaded
    // before.
    m_identifiers = sheet.identifiers;
    return success(ScoreFileLoad{m_confirmed_full_mark_texts, sheet.students});
}

// What was just read is what the file holds: nothing to save yet.
void ExamSession::take_students(const std::vector<std::vector<double>>& columns, int count) {
    const int q = questions();
    if (!record_holds(q, count))
        size_record();
    for (int k = 0; k < q; ++k) {
        std::vector<double>& column = m_exam.scores[std::size_t(k)];
        // Both sides skip the unused element 0. Elements beyond `count` may still hold scores of
        // earlier entries; m_students_entered is what marks them as not entered.
        std::copy_n(columns[std::size_t(k)].begin() + 1, count, column.begin() + 1);
        if (std::size_t(k) < m_exam.sorted_scores.size())
            m_exam.sorted_scores[std::size_t(k)] = column;
    }
    // With no typed texts left, score_text shows loaded students by their values; leftover texts
    // would otherwise hide the scores just read.
    m_typed_score_texts.clear();
    m_identifiers.clear();
    m_students_entered = count;
    m_scores_unsaved = false; // what was read is what the file holds
    m_totals_current = false;
}

QStringList ExamSession::confirmed_or_typed_full_mark_texts() const {
    // once confirmed, later edits of the boxes have no effect
    if (m_full_marks_confirmed)
        return m_confirmed_full_mark_texts;
    QStringList texts;
    for (int k = 0; k < questions() && k < int(m_full_mark_texts.size()); ++k)
        texts << m_full_mark_texts[std::size_t(k)];
    return texts;
}

// Each text comes from score_text, so typed, corrected and loaded students are written just as the
// lists show them. The qualified call is needed because the member function hides the free
// function of the same name.
QByteArray ExamSession::score_file_bytes() const {
    const int q = questions();
    QList<QStringList> students;
    students.reserve(m_students_entered);
    for (int p = 1; p <= m_students_entered; ++p) {
        QStringList texts;
        for (int k = 0; k < q; ++k)
            texts << score_text(k, p);
        students << texts;
    }
    return quorvel::score_file_bytes(confirmed_or_typed_full_mark_texts(), students);
}

// The unsaved flag is cleared only on success, so after a failed save the scores still count as
// unsaved.
Status ExamSession::save_score_file(const QString& path) {
    Status saved = quorvel::save_score_file(path, score_file_bytes());
    if (saved.ok())
        m_scores_unsaved = false;
    return saved;
}

// Totals are recomputed only when a score has changed since they were last made. sorted_scores is
// copied afresh each time because the statistics reorder its columns, after which position i no
// longer stands for student i.
bool ExamSession::analyse() {
    if (!m_totals_current && !refresh_totals_and_ranks_only(m_exam))
        return false;
    m_totals_current = true;
    m_exam.sorted_scores = m_exam.scores; // sorted column by column by the statistics
    return compute_item_statistics(m_exam);
}

// The order matters: ranks and both sets of statistics are computed while the scores are there,
// and the release comes last. If the ranks fail, the method returns before releasing anything; if
// the item statistics fail, the extended ones are skipped but the release still takes place.
Status ExamSession::analyse_whole_class(ScoresAfterAnalysis after) {
    if (!refresh_totals_and_ranks_only(m_exam, &m_student_ranks))
        return failure(totals_out_of_range());
    const bool computed = compute_item_statistics(m_exam, ScoreOrdering::scores_only);
    if (computed)
        m_extended = compute_extended_statistics(m_exam);
    // Nothing reads the scores from here on, unless the caller keeps them.
    if (after == ScoresAfterAnalysis::released)
        std::vector<std::vector<double>>().swap(m_exam.scores);
    if (!computed)
        return failure(totals_out_of_range());
    return success();
}

// This and the two methods below are const and pass the record on as it stands, without refreshing
// totals or statistics, so the analysis has to be run before them and again after a correction.
Result<QString> ExamSession::write_grade_workbook(const QString& path) const {
    return quorvel::write_grade_workbook(m_exam, path);
}

ChartOutcome ExamSession::write_chart_workbook(const QString& workbook_path,
                                               const QString& picture_path) const {
    return quorvel::write_chart_workbook(m_exam, workbook_path, picture_path);
}

ReportTexts ExamSession::report_texts() const {
    return quorvel::report_texts(m_exam);
}

} // namespace quorvel
