/*
 * Plays score entry through a real window, from the full marks to the correction of a finished
 * student, and checks focus, progress label, drop-down lists and stored scores around each box. A
 * test builds its run with start_entry, usually confirms the full marks, then types scores;
 * cleanup drops the run so that no state passes to the next test. Answers are queued in
 * m_run->boxes before the key or click that raises the box. Afterwards a test waits for the answer
 * and then for the focus, since the next key goes to whichever control has it.
 */
#include "analyzer/core/scorefile/score_file.h"
#include "analyzer/ui/entry/form2.h"
#include "analyzer/ui/startup/form1.h"
#include "desktop_fixture.h"
#include "tests/support/desktop_test.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>

using namespace quorvel;

// The score-entry window on the X11 desktop with real message boxes, closed
// by real key presses, typed as a teacher types: the window is activated
// again after every box, which is where focus handling goes wrong.
class TestEntryFormDesktop : public QObject {
    Q_OBJECT

  private slots:
    void cleanup();

    void incomplete_student_goes_back_to_the_empty_box();
    void single_student_is_the_last_one();
    void completion_question_then_typing_into_student_one();
    void keys_typed_while_a_box_is_up_stay_out_of_the_score();
    void partial_import_goes_on_with_the_next_student();
    void ctrl_s_saves_and_entry_goes_on();
    void enter_corrects_once_everyone_is_in();

  private:
    Form2* start_entry(int questions, int students);
    void confirm_full_marks(const QStringList& marks);
    void type_and_enter(const QString& text);

    std::unique_ptr<DesktopFixture> m_run;
    // Borrowed from the window controller inside m_run, so it must not be used once m_run is
    // reset.
    Form2* m_form = nullptr;
};

// Qt Test calls this after each test function, including one that a failed check ended early.
void TestEntryFormDesktop::cleanup() {
    m_run.reset();
    m_form = nullptr;
}

// Returns null when the window did not become active; the callers' QVERIFY then stops the test
// before a key is sent.
Form2* TestEntryFormDesktop::start_entry(int questions, int students) {
    m_run = std::make_unique<DesktopFixture>();
    m_form = m_run->show_entry_form(questions, students);
    return m_form;
}

// No box is chosen here: the caller must have the focus in the right one already. The Enter is
// part of the step, as it moves entry to the next box or completes the student.
void TestEntryFormDesktop::type_and_enter(const QString& text) {
    DesktopFixture::type(m_form, text);
    DesktopFixture::press(m_form, Qt::Key_Return);
}

// Types the full marks with Enter after each; the completion question that
// follows is answered with Enter (its default button, 否), which confirms.
void TestEntryFormDesktop::confirm_full_marks(const QStringList& marks) {
    // The first mark would be lost if it were typed before the focus has settled in the first box.
    QTRY_VERIFY_WITH_TIMEOUT(m_form->Text1[0]->hasFocus(), 5000);
    // Queued before the marks, because the Enter after the last one raises the question.
    m_run->boxes.expect(Qt::Key_Return);
    for (const QString& mark : marks)
        type_and_enter(mark);
    QTRY_VERIFY_WITH_TIMEOUT(m_run->boxes.all_answered(), 10000);
    // The disabled button shows that the marks were accepted; entry then starts in the first score
    // box.
    QVERIFY(!m_form->sure_mf->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(m_form->Combo1[0]->hasFocus(), 5000);
}

void TestEntryFormDesktop::incomplete_student_goes_back_to_the_empty_box() {
    QVERIFY(start_entry(2, 3));
    confirm_full_marks({QStringLiteral("10"), QStringLiteral("20")});

    DesktopFixture::press(m_form, Qt::Key_Return); // box 0 left empty
    QTRY_VERIFY_WITH_TIMEOUT(m_form->Combo1[1]->hasFocus(), 5000);
    // The warning is due at the Enter in the last box, where the gap left in box 0 is noticed.
    m_run->boxes.expect(Qt::Key_Return);
    type_and_enter(QStringLiteral("12"));
    QTRY_VERIFY_WITH_TIMEOUT(m_run->boxes.all_answered(), 10000);
    QCOMPARE(m_run->boxes.texts.last(), QStringLiteral("该生得分不完整。"));

    // back in box 0, Enter moves on instead of confirming the student
    QTRY_VERIFY_WITH_TIMEOUT(m_form->Combo1[0]->hasFocus(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(m_form->i1, 0, 5000);
    // Still student 1 of 3, so 3 - 1 = 2 are left: the failed attempt did not advance the count.
    QCOMPARE(m_form->Label4->text(), QStringLiteral("您正在输入第1位学生第1题，还剩2位"));
    DesktopFixture::snapshot(QStringLiteral("entry-incomplete-back-in-box-0"));
    type_and_enter(QStringLiteral("8"));
    // An empty list means that no student was confirmed; a confirmed one adds a row to it. The 12
    // typed before the warning must still stand in box 1.
    QCOMPARE(m_form->Combo1[0]->count(), 0);
    QVERIFY(m_form->Combo1[1]->hasFocus());
    QCOMPARE(m_form->Combo1[1]->currentText(), QStringLiteral("12"));

    // Both boxes are filled now, so Enter in the last one confirms the student.
    DesktopFixture::press(m_form, Qt::Key_Return);
    QCOMPARE(m_form->Combo1[0]->itemText(0), QStringLiteral("01   8"));
    QCOMPARE(m_form->Combo1[1]->itemText(0), QStringLiteral("01   12"));
    // Scores are indexed by question from 0 and by student from 1: [0][1] is student 1's first
    // question.
    QCOMPARE(m_run->module->exam.scores[0][1], 8.0);
    QCOMPARE(m_run->module->exam.scores[1][1], 12.0);
    QCOMPARE(m_run->boxes.forced, 0);
}

void TestEntryFormDesktop::single_student_is_the_last_one() {
    QVERIFY(start_entry(2, 1));
    confirm_full_marks({QStringLiteral("10"), QStringLiteral("20")});
    // With a class of one nobody is left after the first student, so the label has its
    // last-student wording from the start.
    QTRY_COMPARE_WITH_TIMEOUT(m_form->Label4->text(),
                              QStringLiteral("^_^ 您正在输入最后一名学生成绩！"), 5000);
    DesktopFixture::snapshot(QStringLiteral("entry-single-student"));
    type_and_enter(QStringLiteral("7"));
    QVERIFY(m_form->sure_gsf->isEnabled());

    m_run->boxes.expect(Qt::Key_Return); // 检查各生得分，并及时保存数据。
    type_and_enter(QStringLiteral("15"));
    QTRY_VERIFY_WITH_TIMEOUT(m_run->boxes.all_answered(), 10000);
    QCOMPARE(m_run->boxes.texts.last(), QStringLiteral("检查各生得分，并及时保存数据。"));
    // With everyone entered there is no next score box, and the focus goes to the analyse button
    // instead.
    QTRY_VERIFY_WITH_TIMEOUT(m_form->analyse->hasFocus(), 5000);
    QCOMPARE(m_form->Label4->text(), QStringLiteral("已完成1名学生的数据输入，辛苦了！"));
    QCOMPARE(m_form->List1->count(), 1);
    QCOMPARE(m_run->boxes.forced, 0);
}

void TestEntryFormDesktop::completion_question_then_typing_into_student_one() {
    QVERIFY(start_entry(3, 30));
    confirm_full_marks({QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30")});
    // 30 students less the one being entered leaves 29. The number stays at 29 on question 2, as
    // the student is not finished.
    QTRY_COMPARE_WITH_TIMEOUT(m_form->Label4->text(),
                              QStringLiteral("您正在输入第1位学生第1题，还剩29位"), 5000);
    DesktopFixture::snapshot(QStringLiteral("entry-after-completion-question"));
    type_and_enter(QStringLiteral("9"));
    QCOMPARE(m_form->Label4->text(), QStringLiteral("您正在输入第1位学生第2题，还剩29位"));
    QCOMPARE(m_form->Combo1[0]->currentText(), QStringLiteral("9"));
    QVERIFY(m_form->Combo1[1]->hasFocus());
    QCOMPARE(m_run->boxes.forced, 0);
}

// The over-limit warning comes up while the teacher still types: what is
// typed meanwhile goes to the box, or nowhere, never into the score.
void TestEntryFormDesktop::keys_typed_while_a_box_is_up_stay_out_of_the_score() {
    QVERIFY(start_entry(2, 3));
    confirm_full_marks({QStringLiteral("10"), QStringLiteral("20")});
    // Fetched beforehand and captured by value, so that the callback can aim at the entry window
    // while the box is the active one.
    QWindow* entry_window = m_form->windowHandle();
    // typed at the box, too, once it has the keyboard
    m_run->boxes.expect({Qt::Key_Return, QStringLiteral("5"), [entry_window] {
                             // sent at the window behind, as an X server does
                             // until the box has the keyboard
                             QTest::keyClick(entry_window, '5');
                             // If this Enter got through, entry would move on from box 0 with the
                             // rejected score.
                             QTest::keyClick(entry_window, Qt::Key_Return);
                         }});
    // No Enter follows: 12 against a full mark of 10 raises the warning while it is being typed.
    DesktopFixture::type(m_form, QStringLiteral("12"));
    QTRY_VERIFY_WITH_TIMEOUT(m_run->boxes.all_answered(), 10000);
    QCOMPARE(m_run->boxes.texts.last(), QStringLiteral("第 1题得分已经大于满分。"));
    QTRY_VERIFY_WITH_TIMEOUT(m_form->Combo1[0]->hasFocus(), 5000);
    // Exactly 12, with neither of the stray 5s added.
    QCOMPARE(m_form->Combo1[0]->currentText(), QStringLiteral("12"));
    QCOMPARE(m_form->Combo1[0]->count(), 0);
    QCOMPARE(m_run->boxes.forced, 0);
}

// The full marks are not typed here; they come from the file together with the scores, so
// confirm_full_marks is left out.
void TestEntryFormDesktop::partial_import_goes_on_with_the_next_student() {
    QVERIFY(start_entry(2, 4));
    const QString path = m_run->folder.filePath(QStringLiteral("part.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Marks for two questions and two complete students, in a class of four.
    file.write(score_file_bytes({QStringLiteral("10"), QStringLiteral("20")},
                                {{QStringLiteral("8"), QStringLiteral("15")},
                                 {QStringLiteral("9"), QStringLiteral("16")}}));
    file.close();
    QTRY_VERIFY_WITH_TIMEOUT(m_form->Text1[0]->hasFocus(), 5000);

    m_run->boxes.expect({Qt::Key_Return, path, {}}); // the file's path typed into the dialog
    QTest::mouseClick(m_form->indata, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_run->boxes.all_answered(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(m_form->Combo1[0]->hasFocus(), 5000);
    // Students 1 and 2 came from the file, so entry resumes at 3 with 4 - 3 = 1 left.
    QTRY_COMPARE_WITH_TIMEOUT(m_form->Label4->text(),
                              QStringLiteral("您正在输入第3位学生第1题，还剩1位"), 5000);
    DesktopFixture::snapshot(QStringLiteral("entry-after-partial-import"));
    // One row for each imported student; the 7 typed next adds none until student 3 is complete.
    QCOMPARE(m_form->Combo1[0]->count(), 2);
    type_and_enter(QStringLiteral("7"));
    QCOMPARE(m_form->Label4->text(), QStringLiteral("您正在输入第3位学生第2题，还剩1位"));
    QCOMPARE(m_run->boxes.forced, 0);
}

void TestEntryFormDesktop::ctrl_s_saves_and_entry_goes_on() {
    QVERIFY(start_entry(2, 3));
    // the save dialog starts in the home folder when there is no documents folder
    const QByteArray home = qgetenv("HOME");
    // Set before the save dialog opens, so that its suggested name falls in the temporary folder,
    // where path expects it.
    qputenv("HOME", m_run->folder.path().toLocal8Bit());
    // Restores the variable on an early return from a failed check as well. It is declared after
    // home, which it refers to, and so runs before home is destroyed.
    const auto restore_home = qScopeGuard([&home] { qputenv("HOME", home); });
    const QString path = m_run->folder.filePath(QStringLiteral("数学2301成绩.txt"));
    confirm_full_marks({QStringLiteral("10"), QStringLiteral("20")});
    type_and_enter(QStringLiteral("8"));
    QVERIFY(m_form->Combo1[1]->hasFocus());

    m_run->boxes.expect(Qt::Key_Return); // the dialog's suggested name
    DesktopFixture::press(m_form, Qt::Key_S, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(m_run->boxes.all_answered(), 10000);
    QVERIFY(QFileInfo::exists(path));
    // Student 1 has one score of two at this point, and that half-entered row does not count as
    // unsaved.
    QVERIFY(!m_form->scores_unsaved());
    QTRY_VERIFY_WITH_TIMEOUT(m_form->Combo1[1]->hasFocus(), 5000);
    DesktopFixture::snapshot(QStringLiteral("entry-after-ctrl-s"));
    QCOMPARE(m_form->Combo1[0]->currentText(), QStringLiteral("8"));

    // from the 保存 button the focus goes back to the box entry goes on in
    type_and_enter(QStringLiteral("12"));
    // The 12 completes student 1, which gives the second save something new to write.
    QCOMPARE(m_form->Combo1[0]->count(), 1);
    QTest::mouseClick(m_form->outdata, Qt::LeftButton);
    QVERIFY(!m_form->scores_unsaved());
    QTRY_VERIFY_WITH_TIMEOUT(m_form->Combo1[0]->hasFocus(), 5000);
    QCOMPARE(m_form->Label4->text(), QStringLiteral("您正在输入第2位学生第1题，还剩1位"));
    // Reading the file back proves that the second save reached the same path: it now holds the
    // one complete student.
    const ScoreFileRead read = read_score_file(path, 2, 3);
    QVERIFY(read.ok);
    QCOMPARE(read.data.students, 1);
    // The two are the full-marks question and the first save dialog.
    QCOMPARE(m_run->boxes.texts.size(), 2); // no dialog the second time
    QCOMPARE(m_run->boxes.forced, 0);
}

void TestEntryFormDesktop::enter_corrects_once_everyone_is_in() {
    QVERIFY(start_entry(2, 1));
    confirm_full_marks({QStringLiteral("10"), QStringLiteral("20")});
    type_and_enter(QStringLiteral("7"));
    m_run->boxes.expect(Qt::Key_Return); // 检查各生得分，并及时保存数据。
    type_and_enter(QStringLiteral("15"));
    QTRY_VERIFY_WITH_TIMEOUT(m_run->boxes.all_answered(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(m_form->analyse->hasFocus(), 5000);

    QComboBox* box = m_form->Combo1[0];
    // The focus is on the analyse button after the last student, so the click brings it back to a
    // score box.
    QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(box->hasFocus(), 5000);
    // pick student 1's entry from the list with the keyboard
    DesktopFixture::press(m_form, Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(box->view()->isVisible(), 5000);
    // The open list is a window of its own, so the key is sent to that window and not to the form.
    QTest::keyClick(box->view()->window()->windowHandle(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!box->view()->isVisible(), 5000);
    // The first row belongs to student 1, and picking it marks that student for correction.
    QCOMPARE(m_form->ernum, 1);
    QCOMPARE(box->currentText(), QStringLiteral("01   7"));

    m_run->boxes.expect(Qt::Key_Return); // 修改成功！
    // Selects the whole entry, number included, so that the 9 replaces "01   7" instead of being
    // added to it.
    DesktopFixture::press(m_form, Qt::Key_A, Qt::ControlModifier);
    type_and_enter(QStringLiteral("9"));
    QTRY_VERIFY_WITH_TIMEOUT(m_run->boxes.all_answered(), 10000);
    QCOMPARE(m_run->boxes.texts.last(), QStringLiteral("修改成功！"));
    QCOMPARE(m_run->module->exam.scores[0][1], 9.0);
    // The row is rewritten in its place, and the stored score changes with it.
    QCOMPARE(box->itemText(0), QStringLiteral("01   9"));
    QCOMPARE(m_form->List1->item(0)->text().left(2), QStringLiteral("01"));
    QTRY_VERIFY_WITH_TIMEOUT(box->hasFocus(), 5000);
    DesktopFixture::snapshot(QStringLiteral("entry-after-enter-corrects"));
    // The box is emptied after a correction, so the next Enter cannot repeat it.
    QVERIFY(box->currentText().isEmpty());

    // a picked entry that was not typed over: Enter moves on as before
    DesktopFixture::press(m_form, Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(box->view()->isVisible(), 5000);
    QTest::keyClick(box->view()->window()->windowHandle(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!box->view()->isVisible(), 5000);
    DesktopFixture::press(m_form, Qt::Key_Return);
    QVERIFY(m_form->Combo1[1]->hasFocus());
    // Completion question, end-of-entry notice and correction notice make three; the untouched
    // pick raised no fourth.
    QCOMPARE(m_run->boxes.texts.size(), 3);
    QCOMPARE(m_run->boxes.forced, 0);
}

// The .moc include below is needed because the Q_OBJECT class is declared in a .cpp file.
QUORVEL_DESKTOP_TEST_MAIN(TestEntryFormDesktop)
#include "tst_entry_form_desktop.moc"
