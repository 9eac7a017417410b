/*
 * Drives ExamSession through the order a caller follows: counts, sizing, full marks, students one
 * by one, then corrections, saving, loading or analysis. Most tests begin with started(), which
 * does the first steps, and each test makes its own session, so nothing passes from one test or
 * row to the next. Questions are counted from 0 and students from 1, so scores[0][1] is the first
 * score of the first student. Expected file contents mostly come from score_file(), and files are
 * written to a temporary folder that goes away when the test returns.
 */
#include "analyzer/core/session/exam_session.h"

#include "analyzer/core/scorefile/score_file.h"
#include "common/numeric.h"

#include "tests/support/file_helpers.h"

#include <QTemporaryDir>
#include <QTest>

using namespace quorvel;

// The enums are columns of the test tables, and addColumn and QFETCH need a type known to Qt's
// meta-type system. The macro specialises a Qt template, so it has to stand outside any namespace
// and name the types in full.
Q_DECLARE_METATYPE(quorvel::CourseProblem)
Q_DECLARE_METATYPE(quorvel::FullMarkProblem)
Q_DECLARE_METATYPE(quorvel::CorrectionOutcome)

// The workflow of one examination without a window: the course checks, the
// full marks, entry, corrections, the score file and the unsaved flag.
class TstExamSession : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs these slots in the order declared. A slot ending in _data is not a test itself:
    // it fills the table for the slot named without the suffix, so the two names must be changed
    // together.
    void course_counts_data();
    void course_counts();
    void full_marks_data();
    void full_marks();
    void refused_full_marks_keep_the_values();
    void incomplete_student_data();
    void incomplete_student();
    void entry_ends_at_the_student_count();
    void corrections_data();
    void corrections();
    void saved_bytes_are_the_texts_as_entered_data();
    void saved_bytes_are_the_texts_as_entered();
    void partial_load_resumes_entry();
    void complete_load_ends_entry();
    void refused_load_changes_nothing();
    void unsaved_flag();
    void whole_file_has_no_course_form_cap();
    void whole_file_refusals_data();
    void whole_file_refusals();
};

namespace {

using test_files::write_file;

// A session of the course with its arrays sized and the full marks confirmed.
ExamSession started(int questions, int students, const QStringList& full_marks) {
    // The counts go in before size_record(), which takes no sizes of its own, and the full-mark
    // texts follow once the arrays exist.
    ExamSession session;
    session.set_counts(questions, students);
    session.size_record();
    for (int k = 0; k < full_marks.size(); ++k)
        session.set_full_mark_text(k, full_marks[k]);
    // With an empty list the full marks stay unconfirmed, for tests that confirm them themselves
    // or leave that to a file load. The result is not looked at, so a list the session refuses
    // also comes back unconfirmed, without a message.
    if (!full_marks.isEmpty())
        session.confirm_full_marks();
    return session;
}

// Takes one inner list per student, with the scores in question order. A test that compares with
// these bytes checks which texts the session chose to write, not the layout of the file.
QByteArray score_file(const QStringList& full_marks, const QList<QStringList>& students) {
    return score_file_bytes(full_marks, students);
}

} // namespace

void TstExamSession::course_counts_data() {
    QTest::addColumn<QString>("questions");
    QTest::addColumn<QString>("students");
    QTest::addColumn<CourseProblem>("problem");
    // Compared only in the rows with not_whole_counts; in the other rows the false is a filler.
    QTest::addColumn<bool>("questions_at_fault");

    QTest::newRow("sound") << "3"
                           << "30" << CourseProblem::none << false;
    QTest::newRow("no question count") << ""
                                       << "30" << CourseProblem::missing_count << false;
    QTest::newRow("no student count") << "3"
                                      << "" << CourseProblem::missing_count << false;
    // A count of 0 is reported like an empty box, not as a problem of its own.
    QTest::newRow("zero students") << "3"
                                   << "0" << CourseProblem::missing_count << false;
    // Nine questions are the most a course may have; the next row is one past that.
    QTest::newRow("nine questions") << "9"
                                    << "5" << CourseProblem::none << false;
    QTest::newRow("ten questions") << "10"
                                   << "5" << CourseProblem::too_many_questions << false;
    // Both counts are bad here: 12 is over the limit and 2.5 is not whole. The limit on questions
    // must be judged first, so this order of checks is part of what the row fixes.
    QTest::newRow("too many before whole") << "12"
                                           << "2.5" << CourseProblem::too_many_questions << false;
    // The flag tells which of the two boxes to blame: true for the questions here, false for the
    // students in the next row.
    QTest::newRow("half a question") << "2.5"
                                     << "30" << CourseProblem::not_whole_counts << true;
    QTest::newRow("half a student") << "3"
                                    << "2.5" << CourseProblem::not_whole_counts << false;
    // The limit is inclusive: 99999 students pass and 100000 are refused.
    QTest::newRow("most students") << "1"
                                   << "99999" << CourseProblem::none << false;
    QTest::newRow("one student too many") << "1"
                                          << "100000" << CourseProblem::too_many_students << false;
}

void TstExamSession::course_counts() {
    QFETCH(QString, questions);
    QFETCH(QString, students);
    QFETCH(CourseProblem, problem);
    QFETCH(bool, questions_at_fault);

    const CourseCounts counts = check_course_counts(questions, students);
    QCOMPARE(counts.problem, problem);
    if (problem == CourseProblem::not_whole_counts)
        QCOMPARE(counts.questions_at_fault, questions_at_fault);
    // The counts are compared only when accepted. toInt() is enough to get the expected value,
    // because an accepted text is a whole number.
    if (problem == CourseProblem::none) {
        QCOMPARE(counts.questions, questions.toInt());
        QCOMPARE(counts.students, students.toInt());
    }
}

void TstExamSession::full_marks_data() {
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<FullMarkProblem>("problem");
    // Index from 0 of the first question at fault. It matters only for missing; in the rows with
    // another problem the 0 is not compared.
    QTest::addColumn<int>("question");
    // The total the session holds after the attempt. A refusal leaves 0 even when earlier marks
    // were sound, as with 10 followed by x.
    QTest::addColumn<int>("total");

    using P = FullMarkProblem;
    QTest::newRow("whole") << QStringList{"10", "20", "70"} << P::none << 0 << 100;
    // 10.5 rounds to 10 before the next addition, 10.5 again to 10
    QTest::newRow("rounded after each addition")
        << QStringList{"10.5", "0.5"} << P::none << 0 << 10;
    // 32767 is the largest value of std::int16_t, the type that holds the total.
    QTest::newRow("largest total") << QStringList{"32766", "1"} << P::none << 0 << 32767;
    QTest::newRow("rounds down to the largest") << QStringList{"32767.4"} << P::none << 0 << 32767;
    // 32767 + 0.5 = 32767.5 rounds to 32768, which no longer fits the 16-bit total. The row above
    // stays in range because 32767.4 rounds down.
    QTest::newRow("one past the largest")
        << QStringList{"32767", "0.5"} << P::total_too_large << 0 << 0;
    QTest::newRow("text") << QStringList{"10", "x"} << P::missing << 1 << 0;
    QTest::newRow("number with text") << QStringList{"20x", "10"} << P::missing << 0 << 0;
    QTest::newRow("zero") << QStringList{"10", "0"} << P::missing << 1 << 0;
    QTest::newRow("negative") << QStringList{"-1", "10"} << P::missing << 0 << 0;
    QTest::newRow("empty") << QStringList{"10", ""} << P::missing << 1 << 0;
}

void TstExamSession::full_marks() {
    QFETCH(QStringList, texts);
    QFETCH(FullMarkProblem, problem);
    QFETCH(int, question);
    QFETCH(int, total);

    // Started without full marks, so that the one confirmation happens below, where its result can
    // be examined.
    ExamSession session = started(int(texts.size()), 3, {});
    for (int k = 0; k < texts.size(); ++k)
        session.set_full_mark_text(k, texts[k]);
    const FullMarkCheck check = session.confirm_full_marks();
    QCOMPARE(check.problem, problem);
    QCOMPARE(session.full_marks_confirmed(), problem == FullMarkProblem::none);
    if (problem == FullMarkProblem::missing)
        QCOMPARE(check.question, question);
    // QCOMPARE wants the same type on both sides, hence the cast from the 16-bit total.
    QCOMPARE(int(session.exam().total_full_mark), total);
    // Rounding touches the total alone: the marks themselves keep their fractions, so 10.5 stays
    // 10.5 although it adds only 10 to the total.
    if (problem == FullMarkProblem::none)
        for (int k = 0; k < texts.size(); ++k)
            QCOMPARE(session.exam().full_marks[std::size_t(k)], numeric_value(texts[k]));
}

// A refused confirmation starts the total again but keeps the full marks
// confirmed before, as the entry window always did.
void TstExamSession::refused_full_marks_keep_the_values() {
    // The confirmed marks 7 and 8 give a total of 15. After the reset only question 0 gets a text,
    // so question 1 is missing; the new 9 must not replace the 7, while the total falls to 0.
    ExamSession session = started(2, 3, {"7", "8"});
    session.reset_full_marks();
    QVERIFY(!session.full_marks_confirmed());
    session.set_full_mark_text(0, QStringLiteral("9"));
    QCOMPARE(session.confirm_full_marks().problem, FullMarkProblem::missing);
    QCOMPARE(session.exam().total_full_mark, std::int16_t(0));
    QCOMPARE(session.exam().full_marks[0], 7.0);
}

void TstExamSession::incomplete_student_data() {
    QTest::addColumn<QStringList>("texts");
    // Index from 0 of the first box that does not hold a score. In the last row there are two
    // texts for three questions, so the fault is at index 2, the first box without a text.
    QTest::addColumn<int>("question");

    QTest::newRow("empty box") << QStringList{"5", "", "7"} << 1;
    QTest::newRow("text") << QStringList{"a", "6", "7"} << 0;
    QTest::newRow("negative") << QStringList{"5", "6", "-1"} << 2;
    QTest::newRow("number with text") << QStringList{"5", "6x", "7"} << 1;
    QTest::newRow("box missing") << QStringList{"5", "6"} << 2;
}

void TstExamSession::incomplete_student() {
    QFETCH(QStringList, texts);
    QFETCH(int, question);

    ExamSession session = started(3, 2, {"10", "10", "10"});
    const StudentAdded added = session.add_student(texts);
    QCOMPARE(added.outcome, AddStudentOutcome::incomplete);
    QCOMPARE(added.question, question);
    QCOMPARE(session.students_entered(), 0);
    QVERIFY(!session.scores_unsaved());
    // In most rows the first text is a sound score, such as the 5 before an empty box. A 0 here
    // shows that the student is checked as a whole before any score is stored.
    QCOMPARE(session.exam().scores[0][1], 0.0);
}

void TstExamSession::entry_ends_at_the_student_count() {
    ExamSession session = started(2, 2, {"10", "10"});
    // The blank before the 7 is accepted and does not change the value: 8.5 + 7 = 15.5.
    StudentAdded added = session.add_student({"8.5", " 7"});
    QCOMPARE(added.outcome, AddStudentOutcome::added);
    QCOMPARE(added.student, 1);
    QCOMPARE(added.running_sum, 15.5f);
    QVERIFY(!session.entry_complete());
    added = session.add_student({"1", "2"});
    QCOMPARE(added.student, 2);
    QVERIFY(session.entry_complete());
    QCOMPARE(session.exam().scores[1][2], 2.0);
    // During entry the second array gets the same scores in the same places, without any call to
    // analyse().
    QCOMPARE(session.exam().sorted_scores[1][2], 2.0);

    // Two students fill the course, so a third with sound scores is turned away and the count
    // stays at 2.
    QCOMPARE(session.add_student({"3", "4"}).outcome, AddStudentOutcome::entry_complete);
    QCOMPARE(session.students_entered(), 2);
}

void TstExamSession::corrections_data() {
    // The rows are meant for the session in corrections(): questions 0 and 1 with full marks 10
    // and 20, and two of three students entered.
    QTest::addColumn<int>("question");
    QTest::addColumn<int>("student");
    QTest::addColumn<QString>("text");
    QTest::addColumn<CorrectionOutcome>("outcome");

    using C = CorrectionOutcome;
    QTest::newRow("corrected") << 0 << 2 << "7.5" << C::corrected;
    // A score equal to the full mark is allowed; only one above it is refused.
    QTest::newRow("full mark") << 1 << 1 << "20" << C::corrected;
    QTest::newRow("above the full mark") << 0 << 1 << "12" << C::above_full_mark;
    // 101 is also above the full mark of 20, but the outcome is refused_value: the general limit
    // on a score is judged before the full mark of the question.
    QTest::newRow("above 100") << 1 << 1 << "101" << C::refused_value;
    // 10.25 lies below the full mark of 20, so it is the length of the text that counts here. The
    // four characters of 4.50 are accepted in a later test.
    QTest::newRow("five characters") << 1 << 1 << "10.25" << C::refused_value;
    QTest::newRow("negative") << 0 << 1 << "-1" << C::refused_value;
    QTest::newRow("text") << 0 << 1 << "abc" << C::refused_value;
    QTest::newRow("no text") << 0 << 1 << "" << C::ignored;
    // Student 0 means that nobody is picked. Student 3 has a place in the course but no scores
    // yet, and question 2 is one past the last, so these rows are ignored, not reported as bad
    // values.
    QTest::newRow("no student picked") << 0 << 0 << "5" << C::ignored;
    QTest::newRow("student not entered") << 0 << 3 << "5" << C::ignored;
    QTest::newRow("no question") << 2 << 1 << "5" << C::ignored;
}

void TstExamSession::corrections() {
    QFETCH(int, question);
    QFETCH(int, student);
    QFETCH(QString, text);
    QFETCH(CorrectionOutcome, outcome);

    ExamSession session = started(2, 3, {"10", "20"});
    // Typed as 8.0, so that the comparison of bytes below would notice even a text rewritten with
    // the same value.
    session.add_student({"8.0", "15"});
    session.add_student({"9", "16"});
    const QByteArray before = session.score_file_bytes();
    QCOMPARE(session.correct_score(question, student, text), outcome);
    // Any outcome but corrected must leave the file contents as they were, down to the byte, and
    // the checks after the return would make no sense for it.
    if (outcome != CorrectionOutcome::corrected) {
        QCOMPARE(session.score_file_bytes(), before);
        return;
    }
    const double v = numeric_value(text);
    QCOMPARE(session.exam().scores[std::size_t(question)][std::size_t(student)], v);
    // A correction has to reach both arrays; one changed alone would leave them out of step.
    QCOMPARE(session.exam().sorted_scores, session.exam().scores);
    QCOMPARE(session.score_text(question, student), QString::number(v));
}

// The file holds what the score lists showed: typed texts trimmed, loaded
// and corrected ones as the text of their value.
void TstExamSession::saved_bytes_are_the_texts_as_entered_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");

    QTest::newRow("one decimal") << "8.0"
                                 << "8.0";
    QTest::newRow("leading blank") << " 7"
                                   << "7";
    QTest::newRow("trailing blank") << "6 "
                                    << "6";
    // The value is 10, but the file must hold the three characters typed, not a number formatted
    // anew.
    QTest::newRow("exponent") << "1e1"
                              << "1e1";
    QTest::newRow("leading zero") << "05"
                                  << "05";
}

void TstExamSession::saved_bytes_are_the_texts_as_entered() {
    QFETCH(QString, typed);
    QFETCH(QString, written);
    // Whether a text is a score is decided by counts_as_numeric(), so a row it does not accept is
    // skipped instead of failing at add_student().
    if (!counts_as_numeric(typed))
        QSKIP("not a score the entry window takes");

    ExamSession session = started(2, 3, {"10", "20"});
    // The typed text is tried in both columns: in question 0 for student 1 and in question 1 for
    // student 2.
    QCOMPARE(session.add_student({typed, "15"}).outcome, AddStudentOutcome::added);
    session.add_student({"9", typed});
    // The third student is there to be corrected: 4.50 replaces the 9 and is written as 4.5, the
    // text of its value, whereas typed scores keep their form.
    session.add_student({"9", "9"});
    QCOMPARE(session.correct_score(0, 3, QStringLiteral("4.50")), CorrectionOutcome::corrected);
    QCOMPARE(session.score_file_bytes(),
             score_file({"10", "20"}, {{written, "15"}, {"9", written}, {"4.5", "9"}}));
}

void TstExamSession::partial_load_resumes_entry() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("partial.txt"));
    // Three full marks for a course of two questions, and two students where the course has three.
    write_file(path, score_file({"10", "20", "12"}, {{"8.0", "15"}, {"9", "16"}}));

    ExamSession session = started(2, 3, {});
    const Result<ScoreFileLoad> load = session.load_score_file(path);
    QVERIFY2(load.ok(), qPrintable(load.error()));
    QCOMPARE(load.value().students, 2);
    // All three marks are reported back, but the third belongs to no question: the total is 10 +
    // 20 = 30, and the 12 is missing from the bytes saved at the end.
    QCOMPARE(load.value().full_mark_texts, QStringList({"10", "20", "12"}));
    QVERIFY(session.full_marks_confirmed());
    QCOMPARE(session.exam().total_full_mark, std::int16_t(30));
    QCOMPARE(session.students_entered(), 2);
    QVERIFY(!session.entry_complete());
    // Loaded scores already lie in a file, so loading them does not count as a change.
    QVERIFY(!session.scores_unsaved());

    const StudentAdded added = session.add_student({"1", "2"});
    QCOMPARE(added.student, 3);
    QVERIFY(session.entry_complete());
    // loaded texts are those of the values: "8.0" comes back as "8"
    QCOMPARE(session.score_file_bytes(),
             score_file({"10", "20"}, {{"8", "15"}, {"9", "16"}, {"1", "2"}}));
}

void TstExamSession::complete_load_ends_entry() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("class.txt"));
    // The scores are in the form the session gives to values, such as 8 and not 8.0; otherwise the
    // bytes could not come back unchanged.
    const QByteArray bytes = score_file({"10", "20"}, {{"8", "15"}, {"9", "16"}});
    write_file(path, bytes);

    ExamSession session = started(2, 2, {});
    QVERIFY(session.load_score_file(path).ok());
    QVERIFY(session.entry_complete());
    QCOMPARE(session.exam().sorted_scores[1][2], 16.0);
    QCOMPARE(session.score_file_bytes(), bytes);
    QVERIFY(session.analyse());
    // Totals are counted by student from 1, so this is the second one: 9 + 16 = 25.
    QCOMPARE(session.exam().totals[2], 25.0);
}

void TstExamSession::refused_load_changes_nothing() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bad.txt"));
    // the third student line is damaged: nothing of the file is taken
    write_file(path, score_file({"10", "20"}, {{"8", "15"}, {"9", "16"}, {"x", "1"}}));

    ExamSession session = started(2, 3, {});
    // Typed but not confirmed. The refused load must not confirm the full marks on its way.
    session.set_full_mark_text(0, QStringLiteral("5"));
    const Result<ScoreFileLoad> load = session.load_score_file(path);
    QVERIFY(!load.ok());
    QVERIFY(load.error().startsWith(QStringLiteral("第4行")));
    QVERIFY(!session.full_marks_confirmed());
    QCOMPARE(session.students_entered(), 0);
    // The first student line was sound and had an 8 here; the 0 shows that it was not stored
    // before the damage was met.
    QCOMPARE(session.exam().scores[0][1], 0.0);
}

void TstExamSession::unsaved_flag() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("scores.txt"));
    ExamSession session = started(1, 2, {"10"});
    // Confirming full marks alone leaves nothing to save; the flag follows the scores.
    QVERIFY(!session.scores_unsaved());
    session.add_student({"5"});
    QVERIFY(session.scores_unsaved());
    // a save that fails leaves the scores unsaved
    QVERIFY(!session.save_score_file(folder.filePath(QStringLiteral("no/such/folder.txt"))).ok());
    QVERIFY(session.scores_unsaved());
    QVERIFY(session.save_score_file(path).ok());
    QVERIFY(!session.scores_unsaved());
    QCOMPARE(test_files::contents(path), session.score_file_bytes());
    session.add_student({"6"});
    QVERIFY(session.save_score_file(path).ok());
    // 11 is above the full mark of 10, so nothing changes and the flag stays down after the save.
    QCOMPARE(session.correct_score(0, 1, QStringLiteral("11")), CorrectionOutcome::above_full_mark);
    QVERIFY(!session.scores_unsaved());
    QCOMPARE(session.correct_score(0, 1, QStringLiteral("4")), CorrectionOutcome::corrected);
    QVERIFY(session.scores_unsaved());

    // The correction to 4 was never saved, so this file still holds 5 and 6. Loading it into a
    // second session leaves that session's flag down.
    ExamSession loaded = started(1, 2, {});
    QVERIFY(loaded.load_score_file(path).ok());
    QVERIFY(!loaded.scores_unsaved());
}

// The command line reads a class far beyond the course form's cap.
void TstExamSession::whole_file_has_no_course_form_cap() {
    // One more than the form allows, the smallest class that shows the limit does not apply here.
    constexpr int students = course_form_student_limit + 1;
    QByteArray bytes = score_file({"10"}, {});
    // Each line has a score and then the student's number. p % 11 runs from 0 to 10, so no score
    // passes the full mark of 10 and neighbouring students differ.
    for (int p = 1; p <= students; ++p)
        bytes += QByteArray::number(p % 11) + ",  " + QByteArray::number(p) + "\r\n";
    Result<ExamSession> made = ExamSession::from_whole_file(bytes, std::nullopt);
    QVERIFY2(made.ok(), qPrintable(made.error()));
    // The session lives inside made, so this reference is good only as long as made is.
    ExamSession& session = made.value();
    QCOMPARE(session.students(), students);
    QVERIFY(session.entry_complete());
    QCOMPARE(session.exam().total_full_mark, std::int16_t(10));
    QVERIFY(session.analyse_whole_class().ok());
    // With one question the total is the score itself. As neighbours have different scores, a
    // shift by one student would show here.
    QCOMPARE(session.exam().totals[std::size_t(students)], double(students % 11));
    // One entry more than there are students, because they are numbered from 1.
    QCOMPARE(session.student_ranks().size(), std::size_t(students) + 1);
}

void TstExamSession::whole_file_refusals_data() {
    QTest::addColumn<QByteArray>("bytes");
    // 0 stands for no count asked for; the test turns it into std::nullopt.
    QTest::addColumn<int>("students");
    QTest::addColumn<QString>("error");

    const QStringList ten(10, QStringLiteral("1"));
    QTest::newRow("ten questions")
        << score_file(ten, {ten}) << 0 << "第1行：满分值有10个，最多只能有9个。";
    QTest::newRow("no full mark") << score_file({}, {}) << 0 << "第1行：没有满分值。";
    QTest::newRow("no student") << score_file({"10"}, {}) << 0 << "文件里没有考生的成绩。";
    // Asking for more students than the file has is an error, not a shorter class.
    QTest::newRow("fewer than asked")
        << score_file({"10"}, {{"1"}, {"2"}}) << 3 << "文件只有2名考生的成绩，少于3名。";
}

void TstExamSession::whole_file_refusals() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, students);
    QFETCH(QString, error);
    const Result<ExamSession> made = ExamSession::from_whole_file(
        bytes, students > 0 ? std::optional<int>(students) : std::nullopt);
    QVERIFY(!made.ok());
    QCOMPARE(made.error(), error);
}

// Runs on a QCoreApplication, so no display is needed. The .moc file is included below because a
// class with Q_OBJECT is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TstExamSession)
#include "tst_exam_session.moc"
