#include "analyzer/ui/entry/form2.h"
#include "analyzer/ui/results/form3.h"
#include "analyzer/ui/startup/form1.h"
#include "desktop_fixture.h"
#include "tests/support/desktop_test.h"

#include "analyzer/core/scorefile/score_file.h"

#include "tests/support/file_helpers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>

using namespace quorvel;

// One teacher's way through the three windows, by keyboard, on the X11
// desktop: the course form hands over to the entry form, an analysis opens
// the results window, going back shows the entry form and then the course
// form again, and closing that asks about the unsaved scores before the
// program ends.
class TestTeacherFlowDesktop : public QObject {
    Q_OBJECT

  private slots:
    void course_to_results_and_back_to_exit();
    void saved_and_corrected_before_the_analysis();
};

void TestTeacherFlowDesktop::course_to_results_and_back_to_exit() {
    DesktopFixture run;
    int program_ends = 0;
    run.module->end_program = [&program_ends] { ++program_ends; };
    WindowController& windows = run.open_windows();
    Form1* course = windows.course_form();
    Form2* entry = windows.entry_form();
    QVERIFY(DesktopFixture::show_active(course));
    QTRY_VERIFY_WITH_TIMEOUT(course->Text1[0]->hasFocus(), 5000);

    // two questions, one student; 请确认 is answered with its default, 是
    run.boxes.expect(Qt::Key_Return);
    for (const QString& text : {QStringLiteral("gs"), QStringLiteral("cs"), QStringLiteral("2"),
                                QStringLiteral("1"), QStringLiteral("t"), QStringLiteral("t")}) {
        DesktopFixture::type(course, text);
        DesktopFixture::press(course, Qt::Key_Return);
    }
    QVERIFY(course->Command1[0]->hasFocus());
    DesktopFixture::press(course, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(run.boxes.all_answered(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(entry->isActiveWindow(), 5000);
    QVERIFY(!course->isVisible());

    // full marks, confirmed through the completion question's default
    QTRY_VERIFY_WITH_TIMEOUT(entry->Text1[0]->hasFocus(), 5000);
    run.boxes.expect(Qt::Key_Return);
    for (const QString& mark : {QStringLiteral("10"), QStringLiteral("20")}) {
        DesktopFixture::type(entry, mark);
        DesktopFixture::press(entry, Qt::Key_Return);
    }
    QTRY_VERIFY_WITH_TIMEOUT(run.boxes.all_answered(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(entry->Combo1[0]->hasFocus(), 5000);

    run.boxes.expect(Qt::Key_Return); // 检查各生得分，并及时保存数据。
    for (const QString& score : {QStringLiteral("7"), QStringLiteral("15")}) {
        DesktopFixture::type(entry, score);
        DesktopFixture::press(entry, Qt::Key_Return);
    }
    QTRY_VERIFY_WITH_TIMEOUT(run.boxes.all_answered(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(entry->analyse->hasFocus(), 5000);

    DesktopFixture::press(entry, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(windows.results_form(), 5000);
    const QPointer<form3> results = windows.results_form();
    QTRY_VERIFY_WITH_TIMEOUT(results->isActiveWindow(), 5000);
    QVERIFY(!entry->isVisible());
    DesktopFixture::snapshot(QStringLiteral("flow-results-window"));

    DesktopFixture::press(results, Qt::Key_B, Qt::ControlModifier); // 返回
    QTRY_VERIFY_WITH_TIMEOUT(entry->isActiveWindow(), 5000);
    QVERIFY(!results || !results->isVisible());
    QVERIFY(!run.module->cleanup_done);
    DesktopFixture::snapshot(QStringLiteral("flow-back-in-entry-form"));

    // 返回 holds the focus: Enter goes back to the course form
    QVERIFY(entry->retrn->hasFocus());
    DesktopFixture::press(entry, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(course->isActiveWindow(), 5000);
    QVERIFY(!entry->isVisible());

    // the typed scores were never saved: 否 leaves without saving
    run.boxes.expect(Qt::Key_N);
    course->close();
    QTRY_VERIFY_WITH_TIMEOUT(run.boxes.all_answered(), 10000);
    QCOMPARE(run.boxes.texts.last(), QStringLiteral("成绩数据尚未保存，是否保存？"));
    QVERIFY(run.module->cleanup_done);
    QCOMPARE(program_ends, 1);
    QVERIFY(!entry->isVisible());
    QVERIFY(!course->isVisible());
    QCOMPARE(run.boxes.forced, 0);
}

// A class entered by keyboard, saved with Ctrl+S, one score corrected and
// saved again, then analysed: the file holds the scores as typed ("8.0"
// stays) and the corrected one as its value.
void TestTeacherFlowDesktop::saved_and_corrected_before_the_analysis() {
    DesktopFixture run;
    // the save dialog starts in the home folder when there is no documents folder
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", run.folder.path().toLocal8Bit());
    const auto restore_home = qScopeGuard([&home] { qputenv("HOME", home); });
    WindowController& windows = run.open_windows();
    Form1* course = windows.course_form();
    Form2* entry = windows.entry_form();
    QVERIFY(DesktopFixture::show_active(course));
    QTRY_VERIFY_WITH_TIMEOUT(course->Text1[0]->hasFocus(), 5000);

    run.boxes.expect(Qt::Key_Return); // 请确认
    for (const QString& text : {QStringLiteral("gs"), QStringLiteral("cs"), QStringLiteral("2"),
                                QStringLiteral("3"), QStringLiteral("t"), QStringLiteral("t")}) {
        DesktopFixture::type(course, text);
        DesktopFixture::press(course, Qt::Key_Return);
    }
    DesktopFixture::snapshot(QStringLiteral("flow2-course-form"));
    DesktopFixture::press(course, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(run.boxes.all_answered(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(entry->Text1[0]->hasFocus(), 5000);

    run.boxes.expect(Qt::Key_Return); // 您已经输完了各题的满分
    for (const QString& mark : {QStringLiteral("10"), QStringLiteral("20")}) {
        DesktopFixture::type(entry, mark);
        DesktopFixture::press(entry, Qt::Key_Return);
    }
    QTRY_VERIFY_WITH_TIMEOUT(run.boxes.all_answered(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(entry->Combo1[0]->hasFocus(), 5000);

    run.boxes.expect(Qt::Key_Return); // 检查各生得分，并及时保存数据。
    for (const QString& score : {QStringLiteral("7"), QStringLiteral("15"), QStringLiteral("8.0"),
                                 QStringLiteral("16"), QStringLiteral("9"), QStringLiteral("17")}) {
        DesktopFixture::type(entry, score);
        DesktopFixture::press(entry, Qt::Key_Return);
    }
    QTRY_VERIFY_WITH_TIMEOUT(run.boxes.all_answered(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(entry->analyse->hasFocus(), 5000);

    const QString path = run.folder.filePath(QStringLiteral("cs成绩.txt"));
    run.boxes.expect(Qt::Key_Return); // the dialog's suggested name
    DesktopFixture::press(entry, Qt::Key_S, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(run.boxes.all_answered(), 10000);
    QVERIFY(!entry->scores_unsaved());
    const QStringList marks = {QStringLiteral("10"), QStringLiteral("20")};
    QCOMPARE(test_files::contents(path),
             score_file_bytes(marks, {{QStringLiteral("7"), QStringLiteral("15")},
                                      {QStringLiteral("8.0"), QStringLiteral("16")},
                                      {QStringLiteral("9"), QStringLiteral("17")}}));
    QTRY_VERIFY_WITH_TIMEOUT(entry->analyse->hasFocus(), 5000);
    DesktopFixture::snapshot(QStringLiteral("flow2-entry-saved"));

    // 修改: student 2's first score picked from its list and typed over
    QComboBox* box = entry->Combo1[0];
    QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(box->hasFocus(), 5000);
    DesktopFixture::press(entry, Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(box->view()->isVisible(), 5000);
    QTest::keyClick(box->view()->window()->windowHandle(), Qt::Key_Down);
    QTest::keyClick(box->view()->window()->windowHandle(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!box->view()->isVisible(), 5000);
    QCOMPARE(entry->ernum, 2);
    run.boxes.expect(Qt::Key_Return); // 修改成功！
    DesktopFixture::press(entry, Qt::Key_A, Qt::ControlModifier);
    DesktopFixture::type(entry, QStringLiteral("6"));
    DesktopFixture::press(entry, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(run.boxes.all_answered(), 10000);
    QCOMPARE(run.boxes.texts.last(), QStringLiteral("修改成功！"));
    QCOMPARE(box->itemText(1), QStringLiteral("02   6"));
    QCOMPARE(entry->List1->item(1)->text(), QStringLiteral("02------22------2"));
    QVERIFY(entry->scores_unsaved());
    DesktopFixture::snapshot(QStringLiteral("flow2-entry-corrected"));

    DesktopFixture::press(entry, Qt::Key_S, Qt::ControlModifier); // no dialog the second time
    QVERIFY(!entry->scores_unsaved());
    QCOMPARE(test_files::contents(path),
             score_file_bytes(marks, {{QStringLiteral("7"), QStringLiteral("15")},
                                      {QStringLiteral("6"), QStringLiteral("16")},
                                      {QStringLiteral("9"), QStringLiteral("17")}}));

    // 分析 reached with Tab, past the other score box and the buttons
    for (int step = 0; step < 8 && !entry->analyse->hasFocus(); ++step)
        DesktopFixture::press(entry, Qt::Key_Tab);
    QVERIFY(entry->analyse->hasFocus());
    DesktopFixture::press(entry, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(windows.results_form(), 5000);
    const QPointer<form3> results = windows.results_form();
    QTRY_VERIFY_WITH_TIMEOUT(results->isActiveWindow(), 5000);
    QCOMPARE(run.module->exam.totals[2], 22.0);
    DesktopFixture::snapshot(QStringLiteral("flow2-results-window"));

    DesktopFixture::press(results, Qt::Key_B, Qt::ControlModifier); // 返回
    QTRY_VERIFY_WITH_TIMEOUT(entry->isActiveWindow(), 5000);
    DesktopFixture::snapshot(QStringLiteral("flow2-back-in-entry-form"));
    QCOMPARE(box->count(), 3);
    QCOMPARE(run.boxes.forced, 0);
}

QUORVEL_DESKTOP_TEST_MAIN(TestTeacherFlowDesktop)
#include "tst_teacher_flow_desktop.moc"
