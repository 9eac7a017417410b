/*
 * Clicks Browse on the folder page with the real Qt dialogs and answers the modal dialog from a
 * prepared key script. The wizard is opened directly at the folder page. While the dialog is up, a
 * hook notes the folder it shows and can save a picture; the test then checks that folder and the
 * unchanged text box.
 */
#include "install_fixture.h"
#include "installer/form3.h"
#include "installer/module1.h"
#include "platform/desktop/fake_desktop.h"
#include "platform/dialogs/qt_dialogs.h"
#include "tests/support/desktop_test.h"
#include "tests/support/modal_keys.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

using namespace quorvel_setup;

// The folder page's Browse with the real Qt folder dialog on the X11 desktop.
class TestSetupWizardDesktop : public QObject {
    Q_OBJECT

  private slots:
    void browse_opens_on_the_desktop();
};

void TestSetupWizardDesktop::browse_opens_on_the_desktop() {
    InstallFixture files;
    QtDialogs dialogs;
    FakeDesktop desktop;
    Module1 module(dialogs, desktop);
    module.payload = files.payload;
    module.desktop_folder = files.desktop_folder();
    // The folder must exist, or Browse would start at the home folder.
    QVERIFY(QDir().mkpath(module.desktop_folder));
    module.end_program = [] {};
    module.show_page(SetupStep::folder);
    auto* page = qobject_cast<Form3*>(module.current_page());
    QVERIFY(page);
    page->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(page));
    page->Text1->setText(QStringLiteral("/typed"));

    // The answer is prepared before the click, because a modal dialog can hold up the click until
    // it is closed.
    ModalKeys boxes;
    // Stays empty when the active modal widget is not a QFileDialog, which makes the comparison
    // below fail.
    QString opened_on;
    boxes.expect({Qt::Key_Escape, {}, [&opened_on] {
                      if (auto* dialog =
                              qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
                          opened_on = dialog->directory().absolutePath();
                      const QString shots = qEnvironmentVariable("QUORVEL_SCREENSHOT_DIR");
                      if (!shots.isEmpty() && QDir().mkpath(shots))
                          QGuiApplication::primaryScreen()->grabWindow(0).save(
                              shots + QStringLiteral("/setup-browse-dialog.png"));
                  }});
    QTest::mouseClick(page->Command4, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(boxes.all_answered(), 10000);
    QCOMPARE(opened_on, QDir(module.desktop_folder).absolutePath());
    QCOMPARE(page->Text1->text(), QStringLiteral("/typed")); // cancelled: the box keeps its text
    QCOMPARE(boxes.forced, 0);
    delete module.current_page();
}

QUORVEL_DESKTOP_TEST_MAIN(TestSetupWizardDesktop)
#include "tst_setup_wizard_desktop.moc"
