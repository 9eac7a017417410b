/*
 * Drives the course form with simulated keys, mouse moves and pastes or with direct calls to its
 * handlers, then checks the widgets, the exam state and what the fakes recorded. Qt Test runs init
 * before a test and cleanup after it, for a data-driven test once per row, so the form, module and
 * fakes start fresh while the system clipboard is shared. A slot ending in _data supplies the rows
 * for the slot named without that ending. Answers to dialogs have to be queued before the click
 * that asks the question.
 */
#include "analyzer/ui/controller/exit_cleanup.h"
#include "analyzer/ui/entry/form2.h"
#include "analyzer/ui/startup/form1.h"
#include "form_fixture.h"
#include "platform/widgets/twips.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

using namespace quorvel;

// The course form: keyboard and mouse rules, the confirm checks, the count
// lock, new copy, help, and exit with its clean-up.
class TestForm1 : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void load_fills_labels();
    void strip_scrolls_and_reenters();
    void enter_and_arrows_move_focus_data();
    void enter_and_arrows_move_focus();
    void focus_selects_text();
    void mouse_over_box_takes_focus();
    void count_boxes_take_digits_only();

    void confirm_refusals_data();
    void confirm_refusals();
    void confirm_asks_and_shows_entry_form();
    void confirm_answered_no_changes_nothing_visible();
    void locked_counts_report_every_key();

    void new_copy_starts_program_and_moves_window();
    void new_copy_that_cannot_start_says_so();
    void help_opens_manual();

    void exit_deletes_only_unchanged_workbooks_data();
    void exit_deletes_only_unchanged_workbooks();
    void exit_button_clears_clipboard_and_closes_all();
    void second_cleanup_does_nothing();

  private:
    void confirm_counts(const QString& questions, const QString& students);

    std::unique_ptr<FormFixture> m_fixture;
    // Borrowed from the window controller inside m_fixture, so it is valid only between init and
    // cleanup.
    Form1* m_form = nullptr;
};

void TestForm1::init() {
    m_fixture = std::make_unique<FormFixture>();
    m_form = m_fixture->open_windows().course_form();
    // Qt reports a focus widget only while one of the program's windows is active. Without this
    // wait the focus checks below would compare against null; a failure here skips the test body.
    QVERIFY(FormFixture::show_active(m_form));
}

void TestForm1::cleanup() {
    m_fixture.reset(); // deletes the windows
    m_form = nullptr;
}

// Fills the question count (box 2) and the student count (box 3), then confirms. setText gets past
// the digits-only rule for typing, so values such as -3 or 30.5 can reach the checks behind the
// button. The click asks its question before it returns, so a test that expects one queues the
// answer first.
void TestForm1::confirm_counts(const QString& questions, const QString& students) {
    m_form->Text1[2]->setText(questions);
    m_form->Text1[3]->setText(students);
    m_form->Command1_Click(0);
}

void TestForm1::load_fills_labels() {
    const QDate today = QDate::currentDate();
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Quorvel"));
    QCOMPARE(m_form->Label1->text(), QStringLiteral("大家方便才是真的方便！"));
    QVERIFY(m_form->Label3->text().contains(QString(80, QLatin1Char('-'))));
    QCOMPARE(m_form->Label4[0]->text(),
             QStringLiteral("%1年%2月").arg(today.year()).arg(today.month()));
    QCOMPARE(m_form->Label4[1]->text(), QString::number(today.day()));
    // The clock value changes while the test runs, so just its format is checked.
    QVERIFY(QTime::fromString(m_form->Label4[3]->text(), QStringLiteral("hh:mm:ss")).isValid());
    // The entry form must exist from the start but stay hidden until the counts are confirmed.
    QVERIFY(m_fixture->windows->entry_form());
    QVERIFY(!m_fixture->windows->entry_form()->isVisible());
    QCOMPARE(FormFixture::focused(), m_form->Text1[0]);
}

// Calls the timer handler by hand instead of waiting for real ticks. A tick moves the strip 15
// twips to the left; once it is at -4600 or beyond, the next tick puts it back at the right edge,
// which is the form's width in twips.
void TestForm1::strip_scrolls_and_reenters() {
    const double start = m_form->strip_left();
    m_form->Timer1_Timer();
    QCOMPARE(m_form->strip_left(), start - 15);
    // From a start of 0, for example, 306 ticks give -4590, which still continues, and tick 307
    // gives -4605, which ends the loop. The tick after the loop is the one that wraps.
    while (m_form->strip_left() > -4600)
        m_form->Timer1_Timer();
    m_form->Timer1_Timer();
    QCOMPARE(m_form->strip_left(), px_to_twips(m_form->width()));
}

void TestForm1::enter_and_arrows_move_focus_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to"); // 6 is the confirm button

    // Stops at box 4 because box 5 has no next box: its neighbour is the confirm button, covered
    // by the rows below. The loop gives ten rows, two for each of the boxes 0 to 4.
    for (int box = 0; box < 5; ++box) {
        QTest::addRow("Enter in box %d", box) << box << int(Qt::Key_Return) << box + 1;
        QTest::addRow("Right in box %d", box) << box << int(Qt::Key_Right) << box + 1;
    }
    QTest::newRow("Enter in box 5 reaches confirm") << 5 << int(Qt::Key_Return) << 6;
    QTest::newRow("keypad Enter in box 5") << 5 << int(Qt::Key_Enter) << 6;
    QTest::newRow("Right in box 5") << 5 << int(Qt::Key_Right) << 6;
    QTest::newRow("Left in box 3") << 3 << int(Qt::Key_Left) << 2;
    QTest::newRow("Left in box 1") << 1 << int(Qt::Key_Left) << 0;
    // Moving left does not wrap round to box 5 or to the button.
    QTest::newRow("Left in box 0 stays") << 0 << int(Qt::Key_Left) << 0;
}

void TestForm1::enter_and_arrows_move_focus() {
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    m_form->Text1[from]->setFocus();
    QTest::keyClick(m_form->Text1[from], Qt::Key(key));
    // The cast gives both branches the common type QWidget*, since a text box pointer and a button
    // pointer do not convert to each other.
    QWidget* expected = to == 6 ? static_cast<QWidget*>(m_form->Command1[0]) : m_form->Text1[to];
    QCOMPARE(FormFixture::focused(), expected);
    // Reaching the confirm button must not press it. The counts are empty here, so a press would
    // show the refusal message and this check would fail.
    QVERIFY(m_fixture->dialogs.calls.isEmpty());
}

void TestForm1::focus_selects_text() {
    m_form->Text1[1]->setText(QStringLiteral("数学系2023级"));
    // The selection comes from the focus change, so the test arrives by Enter from box 0 rather
    // than by selecting the text itself.
    QTest::keyClick(m_form->Text1[0], Qt::Key_Return);
    QCOMPARE(FormFixture::focused(), m_form->Text1[1]);
    QCOMPARE(m_form->Text1[1]->selectedText(), QStringLiteral("数学系2023级"));

    // an empty box has nothing to select
    QTest::keyClick(m_form->Text1[1], Qt::Key_Return);
    QVERIFY(!m_form->Text1[2]->hasSelectedText());
}

void TestForm1::mouse_over_box_takes_focus() {
    QLineEdit* box = m_form->Text1[4];
    // The event carries no pressed button and is sent straight to the box, so the result depends
    // on the move alone and not on where the real pointer is. Focus starts in box 0, which makes
    // the change to box 4 visible.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(box, &move);
    QCOMPARE(FormFixture::focused(), box);
}

void TestForm1::count_boxes_take_digits_only() {
    QLineEdit* questions = m_form->Text1[2];
    questions->setFocus();
    // A refused key is dropped without disturbing its neighbours: of these seven keys, 1, 2 and 5
    // remain and give 125.
    QTest::keyClicks(questions, QStringLiteral("1a-2.5 "));
    QCOMPARE(questions->text(), QStringLiteral("125"));

    QLineEdit* students = m_form->Text1[3];
    students->setFocus();
    QGuiApplication::clipboard()->setText(QStringLiteral("30人"));
    students->paste();
    // A paste is taken or refused as a whole. The 30 at the front is not kept, and the box stays
    // empty.
    QCOMPARE(students->text(), QString());
    QGuiApplication::clipboard()->setText(QStringLiteral("45"));
    students->paste();
    QCOMPARE(students->text(), QStringLiteral("45"));

    // the other boxes take any text
    m_form->Text1[0]->setFocus();
    QTest::keyClicks(m_form->Text1[0], QStringLiteral("a-1"));
    QCOMPARE(m_form->Text1[0]->text(), QStringLiteral("a-1"));
}

void TestForm1::confirm_refusals_data() {
    QTest::addColumn<QString>("questions");
    QTest::addColumn<QString>("students");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("icon");
    // confirm_refusals puts the focus in box 4 before it confirms, so a 4 here means that the
    // focus was left where it was.
    QTest::addColumn<int>("focus"); // box index

    const QString none = QStringLiteral("没有题数或考生数。");
    const QString error = QStringLiteral("错误");
    const int information = int(MessageIcon::information);
    QTest::newRow("both empty: box 2")
        << QStringLiteral("") << QStringLiteral("") << none << error << information << 2;
    QTest::newRow("students empty: box 3")
        << QStringLiteral("5") << QStringLiteral("") << none << error << information << 3;
    QTest::newRow("questions empty: box 2")
        << QStringLiteral("") << QStringLiteral("30") << none << error << information << 2;
    // Zero gets the same message as an empty box but a different focus: an empty count draws the
    // focus to the first empty box, while a zero leaves it alone.
    QTest::newRow("both zero: focus stays")
        << QStringLiteral("0") << QStringLiteral("0") << none << error << information << 4;
    QTest::newRow("zero questions: focus stays")
        << QStringLiteral("0") << QStringLiteral("30") << none << error << information << 4;
    // The limit is inclusive: 9 is accepted in confirm_asks_and_shows_entry_form, and 10 is the
    // first value refused.
    QTest::newRow("ten questions")
        << QStringLiteral("10") << QStringLiteral("30") << QStringLiteral("题数不能大于9")
        << QStringLiteral("注意") << int(MessageIcon::none) << 2;
    QTest::newRow("negative questions")
        << QStringLiteral("-3") << QStringLiteral("30")
        << QStringLiteral("题数和考生数必须是正整数。") << error << information << 2;
    QTest::newRow("fractional students")
        << QStringLiteral("4") << QStringLiteral("30.5")
        << QStringLiteral("题数和考生数必须是正整数。") << error << information << 3;
    QTest::newRow("more than 99999 examinees")
        << QStringLiteral("4") << QStringLiteral("100000") << QStringLiteral("考生数不能大于99999")
        << QStringLiteral("注意") << int(MessageIcon::none) << 3;
    // This value does not fit in 32 bits, yet it has to end in the same limit message as 100000
    // and not in an overflow or a failed allocation.
    QTest::newRow("a count too large for any array")
        << QStringLiteral("4") << QStringLiteral("9999999999")
        << QStringLiteral("考生数不能大于99999") << QStringLiteral("注意") << int(MessageIcon::none)
        << 3;
}

void TestForm1::confirm_refusals() {
    QFETCH(QString, questions);
    QFETCH(QString, students);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(int, icon);
    QFETCH(int, focus);

    // The course name is filled in so that the later check for an empty exam.course_name proves
    // that a refused confirm did not store it. With an empty box that check would pass either way.
    m_form->Text1[0]->setText(QStringLiteral("高等数学"));
    m_form->Text1[4]->setFocus();
    confirm_counts(questions, students);

    const QList<MessageRequest> shown = m_fixture->dialogs.messages();
    // Exactly one message means that the first failed check ends the confirm: no second complaint
    // follows, and the question about the counts is not asked.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, text);
    QCOMPARE(shown[0].title, title);
    QCOMPARE(int(shown[0].icon), icon);
    QCOMPARE(shown[0].buttons, MessageButtons::ok);
    QCOMPARE(FormFixture::focused(), m_form->Text1[focus]);
    // nothing is stored and nothing is locked
    QCOMPARE(m_fixture->module->exam.question_count, 0.0);
    QCOMPARE(m_fixture->module->exam.student_count, 0.0);
    QVERIFY(m_fixture->module->exam.course_name.isEmpty());
    QVERIFY(!m_form->counts_locked());
    QVERIFY(m_form->isVisible());
}

void TestForm1::confirm_asks_and_shows_entry_form() {
    // The order is that of the boxes: course, class, questions, students, teacher and exam time.
    const std::array<QString, 6> typed = {
        QStringLiteral("高等数学"), QStringLiteral("数学系2023级"), QStringLiteral("9"),
        QStringLiteral("45"),       QStringLiteral("张老师"),       QStringLiteral("2026年12月")};
    for (int index = 0; index < 6; ++index)
        m_form->Text1[index]->setText(typed[index]);
    // The answer must be waiting before the click, because the handler shows the question and acts
    // on the reply within the same call.
    m_fixture->dialogs.queue_answer(MessageAnswer::yes);
    m_form->Command1_Click(0);

    const QList<MessageRequest> shown = m_fixture->dialogs.messages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, QStringLiteral("检查题目数9和考生数45是否正确？"));
    QCOMPARE(shown[0].title, QStringLiteral("请确认"));
    QCOMPARE(shown[0].icon, MessageIcon::information);
    QCOMPARE(shown[0].buttons, MessageButtons::yes_no);

    const ExamState& exam = m_fixture->module->exam;
    QCOMPARE(exam.course_name, typed[0]);
    QCOMPARE(exam.class_name, typed[1]);
    QCOMPARE(exam.teacher, typed[4]);
    QCOMPARE(exam.exam_time, typed[5]);
    QCOMPARE(exam.question_count, 9.0);
    QCOMPARE(exam.student_count, 45.0);
    QVERIFY(m_fixture->windows->entry_form()->isVisible());
    QVERIFY(!m_form->isVisible());
    QVERIFY(m_form->counts_locked());
    QVERIFY(m_form->Text1[2]->isReadOnly() && m_form->Text1[3]->isReadOnly());
    // the entry window sized the arrays when it came up
    QCOMPARE(exam.scores.size(), std::size_t(9));
    // totals holds one element more than there are students, 45 + 1 = 46, while scores has one per
    // question. Code that walks totals has to allow for the extra element.
    QCOMPARE(exam.totals.size(), std::size_t(46));
}

// A no still costs one dialog, but both windows stay as they were and the counts remain editable.
// The exam state is not compared here, so this test makes no promise about it.
void TestForm1::confirm_answered_no_changes_nothing_visible() {
    m_fixture->dialogs.queue_answer(MessageAnswer::no);
    confirm_counts(QStringLiteral("3"), QStringLiteral("20"));
    QCOMPARE(m_fixture->dialogs.messages().size(), 1);
    QVERIFY(m_form->isVisible());
    QVERIFY(!m_fixture->windows->entry_form()->isVisible());
    QVERIFY(!m_form->counts_locked());
}

void TestForm1::locked_counts_report_every_key() {
    m_fixture->dialogs.queue_answer(MessageAnswer::yes);
    confirm_counts(QStringLiteral("3"), QStringLiteral("20"));
    // The entry form is allowed to finish becoming active before it is hidden. A late activation
    // could otherwise take the focus away from the course form during the key checks.
    QVERIFY(QTest::qWaitForWindowActive(m_fixture->windows->entry_form()));
    m_fixture->windows->entry_form()->hide(); // back to the course form
    QVERIFY(FormFixture::show_active(m_form));
    // Drops the confirm question from the record, so that the count below covers the key messages
    // alone.
    m_fixture->dialogs.clear();

    for (int box : {2, 3}) {
        m_form->Text1[box]->setFocus();
        QTest::keyClicks(m_form->Text1[box], QStringLiteral("57"));
    }
    QCOMPARE(m_form->Text1[2]->text(), QStringLiteral("3"));
    QCOMPARE(m_form->Text1[3]->text(), QStringLiteral("20"));
    const QList<MessageRequest> shown = m_fixture->dialogs.messages();
    // Two boxes with two keys each give four messages: the lock reports per key, not once per box
    // or per visit.
    QCOMPARE(shown.size(), 4);
    for (const MessageRequest& message : shown) {
        QCOMPARE(message.text, QStringLiteral("数据正在使用中，不能修改。"));
        QCOMPARE(message.title, QStringLiteral("说明"));
        QCOMPARE(message.icon, MessageIcon::information);
    }

    // the key still moves the focus after the message
    m_fixture->dialogs.clear();
    // Enter in a locked box does both things: it reports the lock once and then moves on to box 4.
    QTest::keyClick(m_form->Text1[3], Qt::Key_Return);
    QCOMPARE(m_fixture->dialogs.messages().size(), 1);
    QCOMPARE(FormFixture::focused(), m_form->Text1[4]);

    // the other boxes are not locked
    m_fixture->dialogs.clear();
    QTest::keyClicks(m_form->Text1[4], QStringLiteral("Li"));
    QVERIFY(m_fixture->dialogs.calls.isEmpty());

    // a further confirmation asks again and keeps the counts
    m_fixture->dialogs.queue_answer(MessageAnswer::yes);
    // A second confirm may still change the text fields. The locked counts go through the question
    // again and come out unchanged as 3 and 20.
    m_form->Text1[0]->setText(QStringLiteral("线性代数"));
    m_form->Command1_Click(0);
    QCOMPARE(m_fixture->dialogs.messages().last().text,
             QStringLiteral("检查题目数3和考生数20是否正确？"));
    QCOMPARE(m_fixture->module->exam.course_name, QStringLiteral("线性代数"));
    QCOMPARE(m_fixture->module->exam.student_count, 20.0);
}

void TestForm1::new_copy_starts_program_and_moves_window() {
    m_form->Command1_Click(1);
    // The expected path joins the program_folder and program_name that the fixture set. The fake
    // desktop records the request, so no second process starts.
    QCOMPARE(m_fixture->desktop.started_programs,
             QStringList{m_fixture->folder.path() + QStringLiteral("/Quorvel")});
    QCOMPARE(m_form->pos(), QPoint(twips_to_px(600), twips_to_px(400)));
    QVERIFY(m_fixture->dialogs.calls.isEmpty());
    QVERIFY(m_form->isVisible());
}

void TestForm1::new_copy_that_cannot_start_says_so() {
    m_fixture->desktop.programs_start = false;
    // The window may move only after a successful start, so the old position is kept for
    // comparison. A failed start gives one message and leaves the window in place.
    const QPoint before = m_form->pos();
    m_form->Command1_Click(1);
    QCOMPARE(m_fixture->dialogs.messages().size(), 1);
    QVERIFY(m_fixture->dialogs.messages()[0].text.contains(QStringLiteral("无法启动")));
    QCOMPARE(m_form->pos(), before);
}

void TestForm1::help_opens_manual() {
    m_fixture->desktop.documents_open = false; // nothing visible when it fails
    m_form->Command1_Click(2);
    // The fake records the request even though it is set to report failure, so the path can be
    // checked in the same run that proves no dialog appears.
    QCOMPARE(m_fixture->desktop.opened_documents,
             QStringList{m_fixture->folder.path() + QStringLiteral("/使用说明.docx")});
    QVERIFY(m_fixture->dialogs.calls.isEmpty());
}

// A workbook is deleted at exit only if this copy wrote it and it has not changed since. The
// fourth combination, changed but not made by this copy, has no row.
void TestForm1::exit_deletes_only_unchanged_workbooks_data() {
    QTest::addColumn<bool>("made");
    QTest::addColumn<bool>("changed_by_teacher");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("not made by this copy") << false << false << false;
    QTest::newRow("made and untouched") << true << false << true;
    QTest::newRow("made, then saved by the teacher") << true << true << false;
}

void TestForm1::exit_deletes_only_unchanged_workbooks() {
    QFETCH(bool, made);
    QFETCH(bool, changed_by_teacher);
    QFETCH(bool, deleted);
    Module1& module = *m_fixture->module;
    // Both workbooks are prepared in the same way, so one result in the row holds for the two of
    // them.
    for (int index = 0; index < 2; ++index) {
        QFile file(module.workbook_path(index));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("PK workbook");
        file.close();
        if (made)
            module.note_workbook_written(index);
        if (changed_by_teacher) {
            // Appending takes the file from 11 to 38 bytes, so it differs in size from what was
            // noted even if both writes fall within the same timestamp step. The QFile closes at
            // the end of this loop pass, before the form does.
            QVERIFY(file.open(QIODevice::Append));
            file.write(" with the other grade parts");
        }
    }
    // Closing the window directly has to lead to the same clean-up as the exit button, including
    // one single end of the program.
    m_form->close();
    for (int index = 0; index < 2; ++index)
        QCOMPARE(QFile::exists(module.workbook_path(index)), !deleted);
    QCOMPARE(m_fixture->program_ends, 1);
}

void TestForm1::exit_button_clears_clipboard_and_closes_all() {
    Module1& module = *m_fixture->module;
    module.run.saved_menu_color = 0x00C0C0C0;
    // The current colour must differ from the saved one, or the check after exit could not tell a
    // restored colour from one that was left alone.
    m_fixture->desktop.current_menu_colour = 0x00FF8000; // changed meanwhile
    m_fixture->dialogs.queue_answer(MessageAnswer::yes);
    confirm_counts(QStringLiteral("2"), QStringLiteral("5"));
    // Confirming first leaves the entry form visible and the course form hidden. Exit then has to
    // close a window other than the one whose button handler runs.
    QVERIFY(m_fixture->windows->entry_form()->isVisible());

    m_form->Command1_Click(3);
    QCOMPARE(m_fixture->desktop.clipboard_clears, 1);
    QCOMPARE(m_fixture->desktop.current_menu_colour, 0x00C0C0C0u);
    QVERIFY(!m_fixture->windows->entry_form()->isVisible());
    QVERIFY(!m_form->isVisible());
    // Closing more than one window must still end the program just once.
    QCOMPARE(m_fixture->program_ends, 1);
    QVERIFY(module.cleanup_done);
}

void TestForm1::second_cleanup_does_nothing() {
    Module1& module = *m_fixture->module;
    // Calls the clean-up directly, without closing a window, so that the two runs can be compared
    // step by step.
    exit_cleanup(module, m_form, m_fixture->windows->entry_form(), nullptr);
    QCOMPARE(m_fixture->desktop.menu_colour_sets, 1);
    QFile file(module.workbook_path(0));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The file is new, noted and untouched, which is the case that a first clean-up deletes. That
    // it survives the second call shows that the call did no work, and the counters stay at 1 for
    // the same reason.
    module.note_workbook_written(0);
    exit_cleanup(module, m_form, m_fixture->windows->entry_form(), nullptr);
    QCOMPARE(m_fixture->desktop.menu_colour_sets, 1);
    QCOMPARE(m_fixture->program_ends, 1);
    QVERIFY(QFile::exists(module.workbook_path(0)));
}

// QTEST_MAIN creates the QApplication that the widgets need before the test object exists. The moc
// include after it is required because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
