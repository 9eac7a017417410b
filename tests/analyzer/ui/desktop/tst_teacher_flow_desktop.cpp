#include "analyzer/ui/entry/form2.h"
#include "analyzer/ui/results/form3.h"
#include "analyzer/ui/startup/form1.h"
#include "desktop_fixture.h"
#include "tests/support/desktop_test.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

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

QUORVEL_DESKTOP_TEST_MAIN(TestTeacherFlowDesktop)
#include "tst_teacher_flow_desktop.moc"
