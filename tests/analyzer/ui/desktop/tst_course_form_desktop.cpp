/*
 * Takes the course form through one rejected question count and its correction, using key presses
 * alone. The answer to the message box is queued in run.boxes before the key that brings the box
 * up, and the focus is waited for before more is typed, because keys go to whatever control holds
 * it.
 */
#include "analyzer/ui/entry/form2.h"
#include "analyzer/ui/startup/form1.h"
#include "desktop_fixture.h"
#include "tests/support/desktop_test.h"

#include <QLineEdit>
#include <QPushButton>

using namespace quorvel;

// The course form on the X11 desktop with real message boxes, typed as a
// teacher types.
class TestCourseFormDesktop : public QObject {
    Q_OBJECT

  private slots:
    void typing_after_too_many_questions_replaces_the_count();
};

void TestCourseFormDesktop::typing_after_too_many_questions_replaces_the_count() {
    DesktopFixture run;
    Form1* form = run.open_windows().course_form();
    QVERIFY(DesktopFixture::show_active(form));
    QTRY_VERIFY_WITH_TIMEOUT(form->Text1[0]->hasFocus(), 5000);

    run.boxes.expect(Qt::Key_Return); // 题数不能大于9
    // The third text, 10, lands in Text1[2]. It is taken without complaint while typing; the limit
    // is checked when the button is pressed.
    for (const QString& text : {QStringLiteral("gs"), QStringLiteral("cs"), QStringLiteral("10"),
                                QStringLiteral("30"), QStringLiteral("t"), QStringLiteral("t")}) {
        DesktopFixture::type(form, text);
        DesktopFixture::press(form, Qt::Key_Return);
    }
    QVERIFY(form->Command1[0]->hasFocus());
    DesktopFixture::press(form, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(run.boxes.all_answered(), 10000);
    QCOMPARE(run.boxes.texts, QStringList{QStringLiteral("题数不能大于9")});

    // the focus comes back to the count with its text selected: typing replaces it
    QTRY_VERIFY_WITH_TIMEOUT(form->Text1[2]->hasFocus(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(form->Text1[2]->selectedText(), QStringLiteral("10"), 5000);
    DesktopFixture::snapshot(QStringLiteral("course-form-count-selected"));
    // Without the selection the 9 would join the 10 instead of replacing it.
    DesktopFixture::type(form, QStringLiteral("9"));
    QCOMPARE(form->Text1[2]->text(), QStringLiteral("9"));
    QCOMPARE(run.boxes.forced, 0);
}

QUORVEL_DESKTOP_TEST_MAIN(TestCourseFormDesktop)
#include "tst_course_form_desktop.moc"
