/*
 * Drives Form2 through full marks, score entry, corrections, saving, loading and leaving, and
 * compares the widgets with the values in ExamState. start_entry() comes first in every test, as
 * it creates the fixture that the other helpers use; confirm_full_marks() then opens the score
 * boxes, and enter_student() types into them. Dialogs are not shown: answers and paths are queued
 * before the action that asks for them, and the requests are read back afterwards. Question
 * indexes start at 0 and student indexes at 1, while list rows start at 0.
 */
#include "analyzer/core/scorefile/score_file.h"
#include "analyzer/ui/controller/exit_cleanup.h"
#include "analyzer/ui/entry/form2.h"
#include "analyzer/ui/startup/form1.h"
#include "common/gbk_codec.h"
#include "tests/analyzer/ui/startup/form_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace quorvel;

// The score-entry window: full marks, score entry, corrections, the totals
// list, the score file and leaving with unsaved scores.
class TestForm2 : public QObject {
    Q_OBJECT

  private slots:
    void cleanup();

    void completion_question_at_box_q_data();
    void completion_question_at_box_q();
    void focus_goes_to_first_box_to_fill();
    void box_beyond_questions_is_disabled_when_clicked();
    void full_mark_confirmation_data();
    void full_mark_confirmation();
    void reset_reopens_all_boxes();

    void progress_line_names_student_and_question();
    void single_student_completes_at_once();
    void enter_moves_on_and_confirms_in_last_box();
    void over_limit_warns_only_for_typing();
    void incomplete_or_negative_scores_are_refused_data();
    void incomplete_or_negative_scores_are_refused();
    void completion_ranks_and_opens_analysis();
    void correction_data();
    void correction();
    void reactivation_keeps_everything();

    void save_asks_once_then_writes_silently();
    void save_writes_confirmed_full_marks();
    void failed_save_is_reported_and_asks_again_data();
    void failed_save_is_reported_and_asks_again();
    void load_complete_file();
    void import_data();
    void import();
    void load_partial_file_continues_entry();
    void refused_file_leaves_form_unchanged();
    void correction_reaches_students_past_999();

    void unsaved_scores_asked_on_exit_data();
    void unsaved_scores_asked_on_exit();
    void resize_scales_controls();

  private:
    Form2* start_entry(int questions, int students);
    void confirm_full_marks(const QStringList& marks);
    void enter_student(const QStringList& scores);
    QString write_file(const QByteArray& bytes, const QString& name = QStringLiteral("s.txt"));
    QStringList list_lines() const;

    std::unique_ptr<FormFixture> m_fixture;
    // Comes from the fixture's windows and is valid only until m_fixture is reset.
    Form2* m_form = nullptr;
};

void TestForm2::cleanup() {
    m_fixture.reset();
    m_form = nullptr;
}

// The counts are set before the windows are opened, so the form sees them from its first
// activation. Returns null when the window does not become active, since the focus checks would
// mean nothing then.
Form2* TestForm2::start_entry(int questions, int students) {
    m_fixture = std::make_unique<FormFixture>();
    Module1& module = *m_fixture->module;
    module.exam.question_count = questions;
    module.exam.student_count = students;
    module.exam.class_name = QStringLiteral("数学2301");
    m_form = m_fixture->open_windows().entry_form();
    if (!FormFixture::show_active(m_form))
        return nullptr;
    return m_form;
}

// Sets the texts directly and calls the button's handler, so the question that follows Enter in
// the last box does not come up and no answer has to be queued.
void TestForm2::confirm_full_marks(const QStringList& marks) {
    for (int k = 0; k < marks.size(); ++k)
        m_form->Text1[k]->setText(marks[k]);
    m_form->sure_mf_Click();
}

// Types one student's scores with the keyboard, Enter after each.
void TestForm2::enter_student(const QStringList& scores) {
    // The focus must be in the first box at the start. Enter in the last box confirms the student
    // and, while students remain, brings the focus back there, so calls can follow each other.
    for (int k = 0; k < scores.size(); ++k) {
        QComboBox* box = m_form->Combo1[k];
        // A failure here leaves only this helper; the calling test goes on, but is still recorded
        // as failed.
        QCOMPARE(FormFixture::focused(), box);
        QTest::keyClicks(box, scores[k]);
        QTest::keyClick(box, Qt::Key_Return);
    }
}

// A second call with the same name replaces the file. The path is returned even if the file could
// not be opened, and the load then fails in the test.
QString TestForm2::write_file(const QByteArray& bytes, const QString& name) {
    const QString path = m_fixture->folder.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

QStringList TestForm2::list_lines() const {
    QStringList lines;
    for (int row = 0; row < m_form->List1->count(); ++row)
        lines << m_form->List1->item(row)->text();
    return lines;
}

// --- full marks ---------------------------------------------------------------

void TestForm2::completion_question_at_box_q_data() {
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("answer");
    QTest::newRow("Q 3, No confirms") << 3 << int(MessageAnswer::no);
    QTest::newRow("Q 3, Yes goes back to box 0") << 3 << int(MessageAnswer::yes);
    QTest::newRow("Q 9 asks at box 9") << 9 << int(MessageAnswer::no);
}

void TestForm2::completion_question_at_box_q() {
    QFETCH(int, questions);
    QFETCH(int, answer);
    QVERIFY(start_entry(questions, 5));
    QCOMPARE(FormFixture::focused(), m_form->Text1[0]);
    // The question is asked inside the handling of the last Enter, so its answer has to be waiting
    // before the loop starts.
    m_fixture->dialogs.queue_answer(MessageAnswer(answer));
    // Types 10, 11, 12 and so on, one mark per box. Exactly one message afterwards shows that only
    // the last box asks.
    for (int k = 0; k < questions; ++k) {
        QTest::keyClicks(m_form->Text1[k], QString::number(10 + k));
        QTest::keyClick(m_form->Text1[k], Qt::Key_Return);
    }
    const QList<MessageRequest> shown = m_fixture->dialogs.messages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, QStringLiteral("您已经输完了各题的满分，请检查是否需要修改？"));
    QCOMPARE(shown[0].title, QStringLiteral("完成"));
    QCOMPARE(shown[0].icon, MessageIcon::question);
    QCOMPARE(shown[0].buttons, MessageButtons::yes_no);
    // The second button is No, so pressing Enter at the question accepts the marks as typed.
    QCOMPARE(shown[0].default_button, 2);
    // The question is whether anything needs changing: Yes returns to the first box with the marks
    // still unconfirmed, and No confirms them.
    if (MessageAnswer(answer) == MessageAnswer::yes) {
        QCOMPARE(FormFixture::focused(), m_form->Text1[0]);
        QVERIFY(m_form->sure_mf->isEnabled());
        return;
    }
    QCOMPARE(m_fixture->module->exam.full_marks[0], 10.0);
    QCOMPARE(Form2::box_colour(m_form->Text1[questions - 1]), Form2::confirmed_colour());
    QCOMPARE(FormFixture::focused(), m_form->Combo1[0]);
    QVERIFY(!m_form->sure_mf->isEnabled());
    QVERIFY(!m_form->indata->isEnabled());
}

void TestForm2::focus_goes_to_first_box_to_fill() {
    QVERIFY(start_entry(9, 5));
    m_form->Text1[0]->setText(QStringLiteral("10"));
    m_form->Text1[1]->setText(QStringLiteral("-3"));
    // Box 0 is filled, and box 1 holds a negative number that doesn't count as a mark, so a click
    // on box 6 is sent back to box 1. The text there is selected, and typing replaces it.
    m_form->Text1[6]->setFocus(Qt::MouseFocusReason);
    QCOMPARE(FormFixture::focused(), m_form->Text1[1]);
    QCOMPARE(m_form->Text1[1]->selectedText(), QStringLiteral("-3"));
    // An empty box draws the focus in the same way as one with an unusable value.
    m_form->Text1[1]->clear();
    m_form->Text1[6]->setFocus(Qt::MouseFocusReason);
    QCOMPARE(FormFixture::focused(), m_form->Text1[1]);
}

void TestForm2::box_beyond_questions_is_disabled_when_clicked() {
    QVERIFY(start_entry(3, 5));
    // The boxes in use must be filled first, or the focus would be sent back to one of them and
    // the click on box 7 would prove nothing.
    for (int k = 0; k < 3; ++k)
        m_form->Text1[k]->setText(QStringLiteral("10"));
    m_form->Text1[7]->setFocus(Qt::MouseFocusReason);
    QVERIFY(!m_form->Text1[7]->isEnabled());
    QVERIFY(m_fixture->dialogs.calls.isEmpty());
}

void TestForm2::full_mark_confirmation_data() {
    // Each row gives the typed marks and either the expected total or, with -1, the message and
    // the box that receives the focus. The focus column has no effect in accepted rows.
    QTest::addColumn<QStringList>("marks");
    QTest::addColumn<int>("total");    // -1: refused
    QTest::addColumn<QString>("text"); // message when refused
    QTest::addColumn<int>("focus");

    const QString missing = QStringLiteral("缺少满分值！");
    QTest::newRow("10 + 20 + 30.5 gives 60")
        << QStringList{"10", "20", "30.5"} << 60 << QString() << 0;
    // The total is brought to a whole number after every mark and not once at the end: 2.5 becomes
    // 2, then 2 + 2.5 = 4.5 becomes 4. Adding first would give 5.
    QTest::newRow("2.5 + 2.5 gives 2 then 4") << QStringList{"2.5", "2.5"} << 4 << QString() << 0;
    QTest::newRow("a missing mark") << QStringList{"10", "", "30"} << -1 << missing << 1;
    QTest::newRow("a zero mark") << QStringList{"10", "20", "0"} << -1 << missing << 2;
    QTest::newRow("a mark that is no number") << QStringList{"abc", "20"} << -1 << missing << 0;
    QTest::newRow("a negative mark") << QStringList{"10", "-5"} << -1 << missing << 1;
    // taken as 20 by its numeric value, but the import would refuse it
    QTest::newRow("a mark with a letter after it")
        << QStringList{"10", "20x"} << -1 << missing << 1;
    QTest::newRow("blanks around a mark") << QStringList{" 10 ", "20"} << 30 << QString() << 0;
    QTest::newRow("past the int16 range")
        << QStringList{"20000", "20000"} << -1 << QStringLiteral("满分值之和不能大于32767。") << 0;
}

void TestForm2::full_mark_confirmation() {
    QFETCH(QStringList, marks);
    QFETCH(int, total);
    QFETCH(QString, text);
    QFETCH(int, focus);
    // The number of questions follows from the row, so a row with two marks runs a form with two
    // questions.
    QVERIFY(start_entry(int(marks.size()), 5));
    ExamState& exam = m_fixture->module->exam;
    // A value that no row types, so that a refusal which had already stored some marks would be
    // noticed.
    exam.full_marks.assign(marks.size(), 7.0);
    confirm_full_marks(marks);
    if (total >= 0) {
        QCOMPARE(int(exam.total_full_mark), total);
        QVERIFY(m_fixture->dialogs.calls.isEmpty());
        // The form has ten mark boxes whatever the number of questions; those beyond it are
        // switched off on confirmation.
        for (int k = int(marks.size()); k < 10; ++k) {
            QVERIFY(!m_form->Text1[k]->isEnabled());
            QCOMPARE(Form2::box_colour(m_form->Text1[k]), Form2::inactive_colour());
        }
        return;
    }
    QCOMPARE(m_fixture->dialogs.messages().size(), 1);
    QCOMPARE(m_fixture->dialogs.messages()[0].text, text);
    QCOMPARE(m_fixture->dialogs.messages()[0].title, QStringLiteral("检查"));
    QCOMPARE(FormFixture::focused(), m_form->Text1[focus]);
    // Neither the total nor the marks may be half updated: with 20000 + 20000 the sum of 40000
    // doesn't fit std::int16_t, and the total stays 0.
    QCOMPARE(exam.total_full_mark, std::int16_t(0));
    QCOMPARE(exam.full_marks[0], 7.0); // unchanged
    QVERIFY(m_form->sure_mf->isEnabled());
}

void TestForm2::reset_reopens_all_boxes() {
    QVERIFY(start_entry(3, 5));
    confirm_full_marks({"10", "20", "30"});
    // Makes sure that confirmation did disable a box beyond the three questions, so that the reset
    // has something to undo.
    QVERIFY(!m_form->Text1[5]->isEnabled());
    m_form->again_mf_Click();
    // Runs over all the boxes, also those beyond the number of questions, since the next
    // confirmation decides afresh which are in use.
    for (QLineEdit* box : m_form->Text1) {
        QVERIFY(box->isEnabled());
        QVERIFY(box->text().isEmpty());
        QCOMPARE(Form2::box_colour(box), Form2::open_colour());
    }
    QCOMPARE(m_form->Label5->text(), QStringLiteral("请输入各题的满分值！"));
    QVERIFY(m_form->indata->isEnabled() && m_form->sure_mf->isEnabled());
    QCOMPARE(FormFixture::focused(), m_form->Text1[0]);
    // full marks keep their values until the next confirmation
    QCOMPARE(m_fixture->module->exam.full_marks[2], 30.0);
}

// --- score entry ----------------------------------------------------------------

void TestForm2::progress_line_names_student_and_question() {
    QVERIFY(start_entry(4, 30));
    confirm_full_marks({"25", "25", "25", "25"});
    // The count of those left excludes the student being entered: 30 - 1 = 29.
    QCOMPARE(m_form->Label4->text(), QStringLiteral("您正在输入第1位学生第1题，还剩29位"));
    for (int student = 0; student < 4; ++student)
        enter_student({"20", "21", "22", "23"});
    QTest::keyClicks(m_form->Combo1[0], QStringLiteral("5"));
    QTest::keyClick(m_form->Combo1[0], Qt::Key_Return);
    // Enter in an empty box still moves on; a missing score is refused only when the student is
    // confirmed.
    QTest::keyClick(m_form->Combo1[1], Qt::Key_Return);
    QCOMPARE(FormFixture::focused(), m_form->Combo1[2]);
    // Four students are done and the fifth is under way, so 30 - 5 = 25 remain. The third question
    // shows that the line follows the focus.
    QCOMPARE(m_form->Label4->text(), QStringLiteral("您正在输入第5位学生第3题，还剩25位"));
    // Lines hold only the number and the total, 20 + 21 + 22 + 23 = 86, as ranks are added when
    // the last student is in.
    QCOMPARE(list_lines().first(), QStringLiteral("01------86"));
    QCOMPARE(list_lines().last(), QStringLiteral("04------86"));
}

void TestForm2::single_student_completes_at_once() {
    QVERIFY(start_entry(2, 1));
    confirm_full_marks({"50", "50"});
    // With one student the first is also the last, so the line for the last student appears at
    // once in place of "0 left".
    QCOMPARE(m_form->Label4->text(), QStringLiteral("^_^ 您正在输入最后一名学生成绩！"));
    enter_student({"40", "45.5"});
    QCOMPARE(m_form->Label4->text(), QStringLiteral("已完成1名学生的数据输入，辛苦了！"));
    // A single student is ranked 1, and the median is that student's own total, 40 + 45.5 = 85.5.
    QCOMPARE(list_lines(), QStringList{QStringLiteral("01------85.5----1")});
    QCOMPARE(m_fixture->module->exam.median, 85.5f);
    QVERIFY(m_form->analyse->isEnabled());
}

void TestForm2::enter_moves_on_and_confirms_in_last_box() {
    QVERIFY(start_entry(3, 4));
    confirm_full_marks({"10", "10", "10"});
    QTest::keyClicks(m_form->Combo1[0], QStringLiteral("1"));
    // The arrow keys walk between the boxes without confirming anything; the text typed in the
    // first box is still there on return.
    QTest::keyClick(m_form->Combo1[0], Qt::Key_Right);
    QCOMPARE(FormFixture::focused(), m_form->Combo1[1]);
    QTest::keyClick(m_form->Combo1[1], Qt::Key_Left);
    QCOMPARE(FormFixture::focused(), m_form->Combo1[0]);
    QTest::keyClick(m_form->Combo1[0], Qt::Key_Return);
    QTest::keyClicks(m_form->Combo1[1], QStringLiteral("2"));
    QTest::keyClick(m_form->Combo1[1], Qt::Key_Return);
    QCOMPARE(FormFixture::focused(), m_form->Combo1[2]);
    // The button is available once the last box is reached, and confirming the student disables it
    // again further down.
    QVERIFY(m_form->sure_gsf->isEnabled());
    QTest::keyClicks(m_form->Combo1[2], QStringLiteral("3"));
    QTest::keyClick(m_form->Combo1[2], Qt::Key_Return);
    QCOMPARE(m_form->Combo1[2]->count(), 1);
    // A confirmed score becomes a list entry made of the student number, three blanks and the
    // score, and the edit field is emptied for the next student.
    QCOMPARE(m_form->Combo1[2]->itemText(0), QStringLiteral("01   3"));
    QVERIFY(m_form->Combo1[2]->currentText().isEmpty());
    // The first index is the question, counted from 0, and the second the student, counted from 1:
    // this is student 1 on question 2.
    QCOMPARE(m_fixture->module->exam.scores[1][1], 2.0);
    QCOMPARE(m_fixture->module->exam.sorted_scores[2][1], 3.0);
    QCOMPARE(FormFixture::focused(), m_form->Combo1[0]);
    QVERIFY(!m_form->sure_gsf->isEnabled());
    // From the first confirmed student on, the full marks can no longer be reset, as that
    // student's scores were entered against them.
    QVERIFY(!m_form->again_mf->isEnabled());
    QCOMPARE(list_lines(), QStringList{QStringLiteral("01------6")});
}

void TestForm2::over_limit_warns_only_for_typing() {
    QVERIFY(start_entry(2, 3));
    confirm_full_marks({"10", "90"});
    // The check runs with every key: "1" is within the full mark of 10 and "12" is not, so exactly
    // one warning comes up.
    QTest::keyClicks(m_form->Combo1[0], QStringLiteral("12"));
    const QList<MessageRequest> shown = m_fixture->dialogs.messages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, QStringLiteral("第 1题得分已经大于满分。"));
    QCOMPARE(shown[0].title, QStringLiteral("错误"));
    QCOMPARE(shown[0].icon, MessageIcon::critical);
    // The warning doesn't alter the text; the teacher decides whether it stays.
    QCOMPARE(m_form->Combo1[0]->currentText(), QStringLiteral("12"));
    QTest::keyClick(m_form->Combo1[0], Qt::Key_Return);
    QTest::keyClicks(m_form->Combo1[1], QStringLiteral("78"));
    QTest::keyClick(m_form->Combo1[1], Qt::Key_Return);
    QCOMPARE(m_fixture->module->exam.scores[0][1], 12.0); // stored all the same

    // picking the entry "01   78" is not typing 178
    m_fixture->dialogs.clear();
    m_form->Combo1[1]->setCurrentIndex(0);
    // setCurrentIndex() does not emit activated(), which Qt reserves for a choice by the user, so
    // the test emits it to act as a real pick. Read as digits alone the entry would be 178, over
    // the full mark of 90.
    emit m_form->Combo1[1]->activated(0);
    QVERIFY(m_fixture->dialogs.calls.isEmpty());
    // Row 0 is student 1, the one a correction would now apply to.
    QCOMPARE(m_form->ernum, 1);
}

void TestForm2::incomplete_or_negative_scores_are_refused_data() {
    QTest::addColumn<QString>("second");
    QTest::newRow("empty") << QString();
    // A reading that stops at the first letter would take this as 8, so the whole text has to be a
    // number.
    QTest::newRow("typo 8o") << QStringLiteral("8o");
    QTest::newRow("letters") << QStringLiteral("abc");
    // corrections refuse a negative score, so entry does too
    QTest::newRow("negative") << QStringLiteral("-3");
    QTest::newRow("negative decimal") << QStringLiteral("-0.5");
}

void TestForm2::incomplete_or_negative_scores_are_refused() {
    QFETCH(QString, second);
    QVERIFY(start_entry(3, 4));
    confirm_full_marks({"10", "10", "10"});
    // The first and third scores are valid, so the focus can land on the second box only because
    // of its own text.
    m_form->Combo1[0]->setEditText(QStringLiteral("5"));
    m_form->Combo1[1]->setEditText(second);
    m_form->Combo1[2]->setEditText(QStringLiteral("7"));
    m_form->sure_gsf_Click();
    const QList<MessageRequest> shown = m_fixture->dialogs.messages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, QStringLiteral("该生得分不完整。"));
    QCOMPARE(shown[0].title, QStringLiteral("检查"));
    QCOMPARE(shown[0].icon, MessageIcon::none);
    QCOMPARE(FormFixture::focused(), m_form->Combo1[1]);
    QCOMPARE(m_form->n, 0);
    // Nothing of the student is kept, not even the valid first score, so the scores of a student
    // enter the lists together or not at all.
    QCOMPARE(m_form->Combo1[0]->count(), 0);
    QCOMPARE(m_form->List1->count(), 0);
}

void TestForm2::completion_ranks_and_opens_analysis() {
    QVERIFY(start_entry(2, 4));
    confirm_full_marks({"50", "50"});
    for (const QStringList& student : {QStringList{"45", "45"}, QStringList{"40", "45"},
                                       QStringList{"35", "35"}, QStringList{"45", "40"}})
        enter_student(student);
    // The totals are 90, 85, 70 and 85. Equal totals share a rank and the next rank follows
    // without a gap: 1, 2, 3, 2, not 4 for the lowest.
    QCOMPARE(
        list_lines(),
        (QStringList{QStringLiteral("01------90------1"), QStringLiteral("02------85------2"),
                     QStringLiteral("03------70------3"), QStringLiteral("04------85------2")}));
    QCOMPARE(m_fixture->dialogs.messages().last().text,
             QStringLiteral("检查各生得分，并及时保存数据。"));
    QCOMPARE(m_fixture->dialogs.messages().last().title, QStringLiteral("完毕"));
    // Of the sorted totals 70, 85, 85, 90 the middle two are both 85.
    QCOMPARE(m_fixture->module->exam.median, 85.0f);
    // Unlike during entry, the boxes in use now serve to pick scores for correction; they stay
    // enabled, and the rest are inactive.
    for (int k = 0; k < 10; ++k) {
        QCOMPARE(Form2::box_colour(m_form->Combo1[k]),
                 k < 2 ? Form2::confirmed_colour() : Form2::inactive_colour());
        QCOMPARE(m_form->Combo1[k]->isEnabled(), k < 2);
    }
    QVERIFY(m_form->recorrect->isEnabled());
    QVERIFY(m_form->analyse->isEnabled());
    QCOMPARE(FormFixture::focused(), m_form->analyse);
    QVERIFY(m_form->Command1->isVisible());
    // nothing returns the form to entry
    m_form->sure_gsf_Click();
    // A further confirmation is ignored once the class is complete, so no fifth student can be
    // added.
    QCOMPARE(m_form->List1->count(), 4);
}

void TestForm2::correction_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text"); // message
    QTest::addColumn<QString>("title");
    QTest::addColumn<double>("stored");

    const QString wrong = QStringLiteral("修改值输入错误！");
    QTest::newRow("100 under a full mark of 120")
        << QStringLiteral("100") << QStringLiteral("修改成功！") << QStringLiteral("恭喜您")
        << 100.0;
    // Corrections have an upper limit of 100 of their own, whatever the full mark, which is 120
    // for this question.
    QTest::newRow("101 is refused though the full mark is higher")
        << QStringLiteral("101") << wrong << QStringLiteral("失败") << 60.0;
    // Pressing the button without typing anything leaves the text of the entry, which is not a
    // number and so changes nothing.
    QTest::newRow("the picked entry itself")
        << QStringLiteral("02   60") << wrong << QStringLiteral("失败") << 60.0;
    QTest::newRow("not a number") << QStringLiteral("abc") << wrong << QStringLiteral("失败")
                                  << 60.0;
    QTest::newRow("negative") << QStringLiteral("-1") << wrong << QStringLiteral("失败") << 60.0;
    QTest::newRow("a decimal") << QStringLiteral("99.5") << QStringLiteral("修改成功！")
                               << QStringLiteral("恭喜您") << 99.5;
}

void TestForm2::correction() {
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(double, stored);
    QVERIFY(start_entry(2, 3));
    // The first full mark lies above 100, so that the limit for corrections can be told apart from
    // the full mark.
    confirm_full_marks({"120", "30"});
    enter_student({"70", "20"});
    enter_student({"60", "25"});
    enter_student({"80", "30"});
    m_fixture->dialogs.clear();

    QComboBox* box = m_form->Combo1[0];
    box->setFocus();
    // Row 1 is student 2, whose first score is 60. The signal is emitted by hand, as selecting a
    // row from code does not count as a choice by the user.
    box->setCurrentIndex(1);
    emit box->activated(1);
    QCOMPARE(m_form->ernum, 2);
    // For the row that repeats the picked entry the text is left exactly as the selection put it.
    if (typed != box->currentText())
        box->setEditText(typed);
    m_form->recorrect_Click();

    QCOMPARE(m_fixture->dialogs.messages().size(), 1);
    QCOMPARE(m_fixture->dialogs.messages()[0].text, text);
    QCOMPARE(m_fixture->dialogs.messages()[0].title, title);
    const ExamState& exam = m_fixture->module->exam;
    QCOMPARE(exam.scores[0][2], stored);
    // sorted_scores is still in student order here: with 70, 60 and 80 entered, place 2 holds the
    // 60 of student 2. A correction has to reach both tables, or the later analysis would use the
    // old score.
    QCOMPARE(exam.sorted_scores[0][2], stored);
    // The old score of 60 marks the refused rows, for which there is nothing further to check.
    if (stored == 60.0)
        return;
    QCOMPARE(box->itemText(1), QStringLiteral("02   ") + typed);
    QCOMPARE(box->count(), 3);
    // The student's total follows the correction: 100 + 25 = 125, or 99.5 + 25 = 124.5.
    QCOMPARE(exam.totals[2], stored + 25);
    QVERIFY(box->currentText().isEmpty());
    // Only the number is compared, because total and rank differ from row to row; the line must
    // stay in its place.
    QCOMPARE(m_form->List1->item(1)->text().left(2), QStringLiteral("02"));
    QVERIFY(m_fixture->windows->entry_form()->scores_unsaved());
}

void TestForm2::reactivation_keeps_everything() {
    QVERIFY(start_entry(1, 2));
    confirm_full_marks({"100"});
    enter_student({"70"});
    enter_student({"90"});
    QCOMPARE(FormFixture::focused(), m_form->analyse);
    m_form->retrn_Click();
    QVERIFY(!m_form->isVisible());
    QWidget* course_form = m_fixture->windows->course_form();
    QVERIFY(course_form->isVisible());
    // Activation is asynchronous, so the test waits for the course form to have it before hiding
    // that form and showing the entry form again.
    QVERIFY(QTest::qWaitForWindowActive(course_form));
    course_form->hide(); // confirmed again
    // Stands for the result of an earlier analysis. Showing the entry form again has to clear it,
    // while the scores and totals remain.
    m_fixture->module->exam.difficulty.assign(1, 0.5);
    QVERIFY(FormFixture::show_active(m_form));
    QCOMPARE(FormFixture::focused(), m_form->analyse);
    QCOMPARE(m_form->Combo1[0]->count(), 2);
    QCOMPARE(m_fixture->module->exam.totals[2], 90.0);
    QVERIFY(!m_fixture->module->exam.difficulty[0].is_set());
}

// --- score file -----------------------------------------------------------------

void TestForm2::save_asks_once_then_writes_silently() {
    QVERIFY(start_entry(2, 2));
    confirm_full_marks({"10", "20"});
    enter_student({"8", "15"});
    const QString path = m_fixture->folder.filePath(QStringLiteral("成绩.txt"));
    m_fixture->dialogs.queue_text(path);
    QVERIFY(m_form->outdata_Click());
    // Refers to an element inside the list of calls, so it is read before the next dialog request
    // is added to that list.
    const DialogCall& call = m_fixture->dialogs.calls.constLast();
    QCOMPARE(call.kind, DialogCall::Kind::save_file);
    QCOMPARE(call.file.title, QStringLiteral("保存成绩到…"));
    QCOMPARE(call.file.filter, QStringLiteral("文本文件(*.txt)|*.txt"));
    QCOMPARE(call.file.filter_index, 1);
    // The suggested name is the class name set in start_entry() followed by 成绩.txt; the file
    // itself gets the name queued above.
    QCOMPARE(call.file.file_name, QStringLiteral("数学2301成绩.txt"));
    QVERIFY(call.file.ask_before_overwrite);
    QVERIFY(!m_form->scores_unsaved());

    enter_student({"10", "20"});
    QVERIFY(m_form->scores_unsaved());
    // Counted after the second student is in, because completing the class brings up a message of
    // its own.
    const int dialogs_before = int(m_fixture->dialogs.calls.size());
    QVERIFY(m_form->outdata_Click());
    QCOMPARE(int(m_fixture->dialogs.calls.size()), dialogs_before);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The second save replaces the whole file and doesn't append. Each score is padded to four
    // places and followed by a comma, the student number closes the line, and lines end in CR LF.
    QCOMPARE(file.readAll(), encode_gb18030(QStringLiteral("试卷各题满分为：10;20;\r\n"
                                                           "   8,  15,  01\r\n"
                                                           "  10,  20,  02\r\n")));
}

void TestForm2::save_writes_confirmed_full_marks() {
    QVERIFY(start_entry(2, 3));
    confirm_full_marks({"10", "20"});
    // The file must carry the mark the scores were entered against, 20, and not what the box
    // happens to show.
    m_form->Text1[1]->setText(QStringLiteral("25")); // no effect after confirmation
    const QString path = m_fixture->folder.filePath(QStringLiteral("a.txt"));
    m_fixture->dialogs.queue_text(path);
    QVERIFY(m_form->outdata_Click());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // With no student confirmed the file consists of the line of full marks alone, and saving
    // still succeeds.
    QCOMPARE(file.readAll(), encode_gb18030(QStringLiteral("试卷各题满分为：10;20;\r\n")));
}

void TestForm2::failed_save_is_reported_and_asks_again_data() {
    QTest::addColumn<bool>("saved_before"); // the failing save is a later, silent one
    QTest::addColumn<bool>("by_exit");      // the retry comes from the exit question
    QTest::newRow("first save, then 保存") << false << false;
    QTest::newRow("first save, then exit and Yes") << false << true;
    QTest::newRow("later save, then 保存") << true << false;
}

// A save that fails forgets its file, so that the next one, from the button
// or from the exit question, asks for a file instead of failing again.
void TestForm2::failed_save_is_reported_and_asks_again() {
    QFETCH(bool, saved_before);
    QFETCH(bool, by_exit);
    QVERIFY(start_entry(1, 2));
    confirm_full_marks({"10"});
    enter_student({"8"});
    const QString failing = m_fixture->folder.filePath(QStringLiteral("gone/s.txt"));
    // Two ways to a missing folder: for a later save it exists at first and is removed after a
    // successful save, so the remembered path goes bad; for a first save it was never there.
    if (saved_before) {
        QVERIFY(QDir(m_fixture->folder.path()).mkdir(QStringLiteral("gone")));
        m_fixture->dialogs.queue_text(failing);
        QVERIFY(m_form->outdata_Click());
        QVERIFY(QDir(m_fixture->folder.filePath(QStringLiteral("gone"))).removeRecursively());
    } else {
        m_fixture->dialogs.queue_text(failing);
    }
    // Gives the later save something new to write; the first student was saved already.
    if (saved_before)
        enter_student({"9"});
    // Drops the recorded calls so that only the failure is counted. In the rows with a first save
    // the queued path has to survive this, as the click below still needs it.
    m_fixture->dialogs.clear();
    QVERIFY(!m_form->outdata_Click());
    QList<MessageRequest> shown = m_fixture->dialogs.messages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, QStringLiteral("保存失败"));
    QCOMPARE(shown[0].text, QStringLiteral("成绩未能保存到“%1”：文件夹不存在。").arg(failing));
    // The forgotten path is what makes the next save ask again, and the scores still count as
    // unsaved so that the exit question comes up.
    QCOMPARE(m_form->outdatapath, QString());
    QVERIFY(m_form->scores_unsaved());

    m_fixture->dialogs.clear();
    const QString good = m_fixture->folder.filePath(QStringLiteral("good.txt"));
    m_fixture->dialogs.queue_text(good);
    if (by_exit) {
        // Closing asks about the unsaved scores first, and Yes then leads to the file dialog,
        // which takes the queued path. The program ends only after that save has succeeded.
        m_fixture->dialogs.queue_answer(MessageAnswer::yes);
        m_form->close();
        QCOMPARE(m_fixture->program_ends, 1);
    } else {
        QVERIFY(m_form->outdata_Click());
    }
    // Nothing was reported after the file dialog, so the retry went through on the new path.
    QCOMPARE(m_fixture->dialogs.calls.constLast().kind, DialogCall::Kind::save_file);
    QVERIFY(QFile::exists(good));
    QCOMPARE(m_form->outdatapath, good);
}

void TestForm2::load_complete_file() {
    QVERIFY(start_entry(2, 3));
    const QString path =
        write_file(score_file_bytes({QStringLiteral("50"), QStringLiteral("50")},
                                    {{QStringLiteral("40"), QStringLiteral("45")},
                                     {QStringLiteral("085"), QStringLiteral("8.50")},
                                     {QStringLiteral("30"), QStringLiteral("35")}}));
    m_fixture->dialogs.queue_text(path);
    m_form->indata_Click();
    QCOMPARE(m_form->Label5->text(), QStringLiteral("数据导入成功！"));
    // Loaded scores are shown by their value and not as written in the file: "085" becomes 85 and
    // "8.50" becomes 8.5.
    QCOMPARE(m_form->Combo1[0]->itemText(1), QStringLiteral("02   85"));
    QCOMPARE(m_form->Combo1[1]->itemText(1), QStringLiteral("02   8.5"));
    // Totals are 40 + 45 = 85, 85 + 8.5 = 93.5 and 30 + 35 = 65, which gives the ranks 2, 1 and 3.
    QCOMPARE(list_lines(),
             (QStringList{QStringLiteral("01------85------2"), QStringLiteral("02------93.5----1"),
                          QStringLiteral("03------65------3")}));
    QVERIFY(m_form->analyse->isEnabled() && m_form->recorrect->isEnabled());
    // The ways that lead back to entry or to a second import are closed, as after typing in the
    // whole class.
    QVERIFY(!m_form->again_mf->isEnabled() && !m_form->indata->isEnabled());
    QVERIFY(!m_form->sure_mf->isEnabled() && !m_form->sure_gsf->isEnabled());
    QVERIFY(m_form->Command1->isVisible());
    QCOMPARE(FormFixture::focused(), m_form->analyse);
    QCOMPARE(m_fixture->module->exam.total_full_mark, std::int16_t(100));
}

void TestForm2::import_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("complete");

    const QString three = QStringLiteral("试卷各题满分为：10;20;\r\n"
                                         "   8,  15,  01\r\n  10,  20,  02\r\n   6,   9,  03\r\n");
    QTest::newRow("as the program writes it") << encode_gb18030(three) << true;
    // QString::replace() changes the string in place, so each row works on a copy and leaves the
    // shared text as it was.
    QTest::newRow("CR line ends") << encode_gb18030(QString(three).replace("\r\n", "\r")) << true;
    QTest::newRow("UTF-8 from a Linux editor")
        << QString(three).replace("\r\n", "\n").toUtf8() << true;
    QTest::newRow("UTF-8 with byte-order mark") << "\xEF\xBB\xBF" + three.toUtf8() << true;
    // stored files may hold them, so they still load
    QTest::newRow("a negative score")
        << encode_gb18030(QString(three).replace("   6,", "  -6,")) << true;
    // Cuts the text just before the third student's line, so the file ends cleanly after two whole
    // lines.
    QTest::newRow("two of three students")
        << encode_gb18030(three.left(three.lastIndexOf("   6,"))) << false;
}

// An import loads every student line; only a complete one says so, and what
// was just read needs no saving.
void TestForm2::import() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, complete);
    QVERIFY(start_entry(2, 3));
    m_fixture->dialogs.queue_text(write_file(bytes));
    m_form->indata_Click();
    QCOMPARE(m_fixture->dialogs.messages().size(), 0);
    QCOMPARE(m_form->Combo1[0]->count(), complete ? 3 : 2);
    QCOMPARE(m_form->Combo1[1]->itemText(1), QStringLiteral("02   20"));
    // The message of success belongs to a complete class alone. After a partial load the label is
    // empty and the analysis stays disabled.
    QCOMPARE(m_form->Label5->text(), complete ? QStringLiteral("数据导入成功！") : QString());
    QCOMPARE(m_form->analyse->isEnabled(), complete);
    // What was read is already in a file, so an import must not count as a change, or closing
    // would ask to save it.
    QVERIFY(!m_form->scores_unsaved());

    // leaving right away asks nothing
    m_form->close();
    QCOMPARE(m_fixture->dialogs.messages().size(), 0);
    QCOMPARE(m_fixture->program_ends, 1);
}

void TestForm2::load_partial_file_continues_entry() {
    QVERIFY(start_entry(2, 30));
    QList<QStringList> students;
    for (int p = 0; p < 12; ++p)
        students << QStringList{QString::number(p), QStringLiteral("5")};
    m_fixture->dialogs.queue_text(
        write_file(score_file_bytes({QStringLiteral("20"), QStringLiteral("20")}, students)));
    m_form->indata_Click();
    QCOMPARE(m_form->Combo1[0]->count(), 12);
    // The totals list is not filled for a partial file, so the next student typed in becomes its
    // first row although the number is 13.
    QCOMPARE(m_form->List1->count(), 0);
    QCOMPARE(FormFixture::focused(), m_form->Combo1[0]);
    // Twelve students were read, so entry goes on with the thirteenth, and 30 - 13 = 17 remain.
    QCOMPARE(m_form->Label4->text(), QStringLiteral("您正在输入第13位学生第1题，还剩17位"));
    QVERIFY(!m_form->again_mf->isEnabled()); // a second import cannot append again
    QVERIFY(!m_form->indata->isEnabled());
    QVERIFY(!m_form->scores_unsaved());
    enter_student({"7", "8"});
    QVERIFY(m_form->scores_unsaved()); // a change after the import is
    // Typed scores go in behind the loaded ones, in place 13, and the total shown below is 7 + 8 =
    // 15.
    QCOMPARE(m_fixture->module->exam.scores[0][13], 7.0);
    QCOMPARE(m_form->List1->item(0)->text(), QStringLiteral("13------15"));
}

void TestForm2::refused_file_leaves_form_unchanged() {
    QVERIFY(start_entry(3, 5));
    // Text that no import would write, so that any change to the box shows.
    m_form->Text1[0]->setText(QStringLiteral("typed"));
    m_fixture->dialogs.queue_text(write_file(
        encode_gb18030(QStringLiteral("试卷各题满分为：10;20;30;\r\n   8,  15,  01\r\n"))));
    m_form->indata_Click();
    const QList<MessageRequest> shown = m_fixture->dialogs.messages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, QStringLiteral("导入失败"));
    QVERIFY(shown[0].text.contains(QStringLiteral("第2行")));
    QCOMPARE(m_form->Text1[0]->text(), QStringLiteral("typed"));
    QCOMPARE(Form2::box_colour(m_form->Text1[0]), Form2::open_colour());
    QCOMPARE(m_form->Combo1[0]->count(), 0);
    QVERIFY(m_form->indata->isEnabled() && m_form->sure_mf->isEnabled());

    // cancelling the dialog changes nothing and shows nothing
    m_fixture->dialogs.clear();
    // No path is queued this time, which stands for a cancelled dialog.
    m_form->indata_Click();
    QCOMPARE(m_fixture->dialogs.messages().size(), 0);
}

void TestForm2::correction_reaches_students_past_999() {
    QVERIFY(start_entry(1, 1200));
    QList<QStringList> students;
    for (int p = 0; p < 1200; ++p)
        students << QStringList{QStringLiteral("50")};
    m_fixture->dialogs.queue_text(write_file(score_file_bytes({QStringLiteral("100")}, students)));
    m_form->indata_Click();
    QComboBox* box = m_form->Combo1[0];
    box->setFocus();
    // Row 1099 is student 1100, whose number has four digits.
    box->setCurrentIndex(1099);
    emit box->activated(1099);
    QCOMPARE(m_form->ernum, 1100);
    box->setEditText(QStringLiteral("99"));
    m_form->recorrect_Click();
    QCOMPARE(m_fixture->module->exam.scores[0][1100], 99.0);
    // Student 110 is the one a reading of only the first three digits of "1100" would have changed
    // instead.
    QCOMPARE(m_fixture->module->exam.scores[0][110], 50.0);
    QCOMPARE(box->itemText(1099), QStringLiteral("1100   99"));
}

// --- leaving --------------------------------------------------------------------

void TestForm2::unsaved_scores_asked_on_exit_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("save_succeeds");
    QTest::addColumn<bool>("ends");
    // A path is queued here too, so the missing file afterwards shows that Cancel never got as far
    // as saving.
    QTest::newRow("Cancel stays") << int(MessageAnswer::cancel) << true << false;
    QTest::newRow("No leaves without saving") << int(MessageAnswer::no) << true << true;
    QTest::newRow("Yes saves, then leaves") << int(MessageAnswer::yes) << true << true;
    // A cancelled file dialog counts as not saved, so the window stays and the scores are not
    // lost.
    QTest::newRow("Yes but the save is cancelled") << int(MessageAnswer::yes) << false << false;
}

void TestForm2::unsaved_scores_asked_on_exit() {
    QFETCH(int, answer);
    QFETCH(bool, save_succeeds);
    QFETCH(bool, ends);
    QVERIFY(start_entry(1, 3));
    confirm_full_marks({"10"});
    enter_student({"8"});
    m_fixture->dialogs.clear();
    // Queued after the clear and before close(), which asks the question while it is handling the
    // request.
    m_fixture->dialogs.queue_answer(MessageAnswer(answer));
    const QString path = m_fixture->folder.filePath(QStringLiteral("exit.txt"));
    if (save_succeeds)
        m_fixture->dialogs.queue_text(path);

    m_form->close();
    const QList<MessageRequest> shown = m_fixture->dialogs.messages();
    // The exit question comes before any other message, so it is the first in the list.
    QCOMPARE(shown[0].text, QStringLiteral("成绩数据尚未保存，是否保存？"));
    QCOMPARE(shown[0].title, QStringLiteral("退出"));
    QCOMPARE(shown[0].icon, MessageIcon::question);
    QCOMPARE(shown[0].buttons, MessageButtons::yes_no_cancel);
    QCOMPARE(m_fixture->program_ends, ends ? 1 : 0);
    QCOMPARE(m_form->isVisible(), !ends);
    // The file appears only after Yes with a path to write to; No ends the program without it.
    QCOMPARE(QFile::exists(path), MessageAnswer(answer) == MessageAnswer::yes && save_succeeds);
}

void TestForm2::resize_scales_controls() {
    QVERIFY(start_entry(3, 5));
    const QRect before = m_form->List1->geometry();
    const qreal points = m_form->List1->font().pointSizeF();
    m_form->resize(m_form->width() * 2, m_form->height() * 2);
    QCoreApplication::processEvents();
    const QRect after = m_form->List1->geometry();
    // Positions are whole pixels, so scaling by two may be off by a little through rounding. The
    // font size is a fraction and has to double exactly.
    QVERIFY(qAbs(after.width() - 2 * before.width()) <= 2);
    QVERIFY(qAbs(after.height() - 2 * before.height()) <= 2);
    QVERIFY(qAbs(after.x() - 2 * before.x()) <= 2);
    QCOMPARE(m_form->List1->font().pointSizeF(), points * 2);
}

QTEST_MAIN(TestForm2)
#include "tst_form2.moc"
