#pragma once

#include "analyzer/core/office/chart_workbook.h"
#include "analyzer/core/office/report_document.h"
#include "analyzer/core/sheets/grade_sheet.h"
#include "analyzer/core/state/exam_state.h"
#include "analyzer/core/stats/extended_statistics.h"
#include "common/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace quorvel {

// What the course form accepts: no class has more students, and the entry
// window has boxes for nine questions. A score file read as a whole (the
// command line) is bounded only by score_file_size_limit.
inline constexpr int course_form_student_limit = 99999;
inline constexpr int course_form_question_limit = 9;

// Why the course form's counts are refused, in the order they are checked.
enum class CourseProblem {
    none,
    missing_count,      // a count is empty or 0
    too_many_questions, // more than course_form_question_limit
    not_whole_counts,   // a count is not a positive whole number
    too_many_students,  // more than course_form_student_limit
};

// The counts as the course form holds them (digits only, so their numeric values).
struct CourseCounts {
    CourseProblem problem = CourseProblem::none;
    int questions = 0;
    int students = 0;
    // With not_whole_counts: the question count is at fault, not (only) the
    // student count.
    bool questions_at_fault = false;
};

// Checks the texts of the two count boxes.
CourseCounts check_course_counts(const QString& question_text, const QString& student_text);

// The texts of the course form that stay as typed.
struct CourseTexts {
    QString course_name;
    QString class_name;
    QString teacher;
    QString exam_time;
};

enum class FullMarkProblem {
    none,
    missing,         // `question`'s text is no full mark
    total_too_large, // the total passes max_total_full_mark
};

struct FullMarkCheck {
    FullMarkProblem problem = FullMarkProblem::none;
    int question = 0;
};

enum class AddStudentOutcome {
    added,
    entry_complete, // every student is in already: nothing happens
    incomplete,     // `question`'s text is no score of 0 or more
};

struct StudentAdded {
    AddStudentOutcome outcome = AddStudentOutcome::added;
    int student = 0;  // the number the new student got
    int question = 0; // the box at fault when incomplete
    // The scores summed in single precision, as the totals list shows it
    // while entering.
    float running_sum = 0;
};

enum class CorrectionOutcome {
    ignored,         // no question or student picked, or no text
    refused_value,   // not a number from 0 to 100 of at most four characters
    above_full_mark, // more than the question's full mark
    corrected,
};

// What a score file gave: every field of its header (the first `questions`
// are the confirmed full marks) and the students read, at most the course's.
struct ScoreFileLoad {
    QStringList full_mark_texts;
    int students = 0;
};

// One examination of one class, from the course data to the documents: the
// exam record, the state of entry and the rules of both. The windows show it
// and pass the teacher's input on; the command line makes one from a whole
// score file.
//
// Each student's score texts are kept as they were entered, so the score file
// is byte for byte what the entry boxes showed: typed texts trimmed, loaded or
// corrected ones as general_text of the value.
class ExamSession {
  public:
    ExamSession() = default;

    // A session of the whole file: the questions are its full marks (1 to
    // course_form_question_limit), the students its first `students` lines or
    // all of them, with no cap of the course form; entry is complete. A file
    // with no student, or fewer than `students`, is refused, saying why as the
    // entry window says it. The bytes are released once read.
    static Result<ExamSession> from_whole_file(QByteArray bytes, std::optional<int> students);

    // A session of a whole grade sheet that has its full marks: its
    // questions and students, the first `students` of them or all; entry is
    // complete. Refused as from_whole_file refuses a file.
    static Result<ExamSession> from_grade_sheet(GradeSheet sheet, std::optional<int> students);

    // A session of scores already read: columns[q][i] for questions 0 to
    // Q-1 (as many as the full marks) and students 1 to `students`; entry is
    // complete. Refused when the full marks' total is too large.
    static Result<ExamSession> from_columns(const QStringList& full_mark_texts,
                                            std::vector<std::vector<double>> columns, int students);

    // The full-mark texts as confirmed; empty before.
    const QStringList& confirmed_full_mark_texts() const { return m_confirmed_full_mark_texts; }

    ExamState& exam() { return m_exam; }
    const ExamState& exam() const { return m_exam; }

    // --- the course
    void set_course_texts(const CourseTexts& texts);
    void set_counts(int questions, int students);
    int questions() const { return m_exam.questions(); }
    int students() const { return m_exam.students(); }
    // Sizes the record for the counts; the entry window does it each time it shows.
    void size_record();

    // --- the full marks
    // The text of a full-mark box as it stands; kept until confirmed.
    void set_full_mark_text(int question, const QString& text);
    // Confirms the texts set: every one a full mark and their total within
    // max_total_full_mark. The total starts again from 0 either way.
    FullMarkCheck confirm_full_marks();
    // Back to typing full marks; the record keeps the values confirmed.
    void reset_full_marks();
    bool full_marks_confirmed() const { return m_full_marks_confirmed; }

    // --- the students
    int students_entered() const { return m_students_entered; }
    bool entry_complete() const;
    // The texts of the score boxes of questions 0..Q-1.
    StudentAdded add_student(const QStringList& score_texts);
    // Corrects one score of an entered student (1 to students_entered).
    CorrectionOutcome correct_score(int question, int student, const QString& text);
    // The text of a student's score as the score lists show it.
    QString score_text(int question, int student) const;
    // Recomputes the totals and ranks and gives the totals list.
    QStringList totals_lines();

    // --- the score file
    // Reads the whole file for this course and, when every line is sound,
    // takes its full marks (confirmed) and its students in place of the
    // entries so far; a partial file leaves entry to go on after its last
    // student. Nothing changes when the file is refused.
    Result<ScoreFileLoad> load_score_file(const QString& path);
    // Reads a grade sheet's first sheet for this course and takes it as a
    // score file is taken. Its 满分 row gives the full marks; without one the
    // full-mark boxes' texts are confirmed. A sheet of other questions or
    // more students than the course has is refused, and so is one whose full
    // marks cannot be confirmed; nothing changes then.
    Result<ScoreFileLoad> load_grade_sheet(const QString& path);
    // The identifier (student number or name) of each student a grade sheet
    // gave, [i - 1] for student i; empty when none did.
    const QStringList& identifiers() const { return m_identifiers; }
    QByteArray score_file_bytes() const;
    Status save_score_file(const QString& path);
    // Scores entered or corrected and not saved since.
    bool scores_unsaved() const { return m_scores_unsaved; }

    // --- the analysis and the documents
    // The item statistics of the scores entered (totals first when they are
    // not current); false when they cannot be computed.
    bool analyse();
    // For a session of a whole file: totals, ranks and the statistics without
    // a second copy of the scores, which are released after unless kept.
    enum class ScoresAfterAnalysis { released, kept };
    Status analyse_whole_class(ScoresAfterAnalysis after = ScoresAfterAnalysis::released);
    // student_ranks()[i]: the rank the totals list shows for student i (1 to
    // N), after analyse_whole_class; element 0 is unused.
    const std::vector<float>& student_ranks() const { return m_student_ranks; }
    // The extended item statistics, made by analyse_whole_class while the
    // scores were still there.
    const ExtendedStatistics& extended() const { return m_extended; }

    Result<QString> write_grade_workbook(const QString& path) const;
    ChartOutcome write_chart_workbook(const QString& workbook_path,
                                      const QString& picture_path) const;
    ReportTexts report_texts() const;

  private:
    // The score arrays have room for the questions and student.
    bool record_holds(int questions, int student) const;
    QStringList confirmed_or_typed_full_mark_texts() const;
    void take_students(const std::vector<std::vector<double>>& columns, int count);

    ExamState m_exam;
    std::array<QString, 10> m_full_mark_texts;
    QStringList m_confirmed_full_mark_texts;
    bool m_full_marks_confirmed = false;
    int m_students_entered = 0;
    // typed_score_texts[p - 1]: student p's texts as typed; empty for loaded
    // students, whose texts are those of their values.
    std::vector<QStringList> m_typed_score_texts;
    QStringList m_identifiers;
    bool m_scores_unsaved = false;
    bool m_totals_current = false;
    std::vector<float> m_student_ranks;
    ExtendedStatistics m_extended;
};

} // namespace quorvel
