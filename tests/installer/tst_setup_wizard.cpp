/*
 * Drives the setup wizard through its own buttons, with scripted dialogs and a recording desktop,
 * and checks where each path of clicks ends. Every test builds a Wizard, which wires a Module1 to
 * the fixture's files and opens the welcome page. A press clicks on whatever page is current and
 * then flushes deferred deletions, so that the page count taken afterwards is exact. The later
 * checks compare the registry value, the files on disk, the recorded messages and the started
 * programs with what the row expects. Slots ending in "_data" supply the rows for the slot of the
 * same name.
 */
#include "install_fixture.h"
#include "installer/form1.h"
#include "installer/form2.h"
#include "installer/form3.h"
#include "installer/form4.h"
#include "installer/module1.h"
#include "platform/desktop/fake_desktop.h"
#include "platform/dialogs/fake_dialogs.h"
#include "platform/registry/registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace quorvel_setup;

namespace {

// The wizard with scripted dialogs and a recording desktop, installing the
// fixture's payload.
struct Wizard {
    // Payload, desktop folder and end callback are set before the first page is shown, so no click
    // can reach a module that lacks them. The callback only counts, which lets a test go on
    // checking after the wizard has ended. It captures this, so it belongs to this one object.
    Wizard() {
        module.payload = files.payload;
        module.desktop_folder = files.desktop_folder();
        module.end_program = [this] { ++ends; };
        module.show_page(SetupStep::welcome);
    }
    // The body runs before the members are destroyed, so the page goes while module, dialogs and
    // desktop still exist. After the wizard has ended the current page is null, and deleting null
    // does nothing. The flush then removes pages that were only marked for deletion, which the
    // next test would otherwise count.
    ~Wizard() {
        delete module.current_page();
        settle();
    }

    // Lets unloaded pages go, as the event loop would.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Gives null both for a page of another type and when no page is loaded, so callers use it as
    // a test and a fetch in one.
    template <class Page> Page* page() const { return qobject_cast<Page*>(module.current_page()); }

    // Presses a button of the current page by its label's meaning.
    void press(const QString& button) {
        // Stays null when no page is loaded, and the check below then fails with the button's
        // name. A label that is not compared falls to the last choice of its page: on the licence
        // page anything but "back" and "agree" presses Command3. The finish page has one choice,
        // so there the label does not matter.
        QPushButton* target = nullptr;
        if (auto* welcome = page<Form1>())
            target = button == u"next" ? welcome->Command1 : welcome->Command2;
        else if (auto* licence = page<Form2>())
            target = button == u"back"    ? licence->Command1
                     : button == u"agree" ? licence->Command2
                                          : licence->Command3;
        else if (auto* folder = page<Form3>())
            target = button == u"back" ? folder->Command1
                     : button == u"ok" ? folder->Command2[0]
                                       : folder->Command3;
        else if (auto* finish = page<Form4>())
            target = finish->Command1;
        QVERIFY2(target, qPrintable(button));
        // The click is handled before mouseClick returns. Pages it marked for deletion go in the
        // flush that follows, once the button's own handler is done, so the next step meets only
        // the new page.
        QTest::mouseClick(target, Qt::LeftButton);
        settle();
    }

    // The name of the one loaded page, "none" when the installer has ended.
    QString shown() const {
        // Counts the setup pages among all top-level widgets instead of trusting the module's
        // pointer, so a page left behind is noticed.
        int loaded = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<SetupPage*>(widget))
                ++loaded;
        // One page is expected while the module has a current page, none after it has ended. If
        // the welcome page survived a "next", two would be loaded against one expected, and the
        // result "2 pages" would match no expected name.
        if (loaded != (module.current_page() ? 1 : 0))
            return QStringLiteral("%1 pages").arg(loaded);
        if (page<Form1>())
            return QStringLiteral("welcome");
        if (page<Form2>())
            return QStringLiteral("licence");
        if (page<Form3>())
            return QStringLiteral("folder");
        if (page<Form4>())
            return QStringLiteral("finish");
        return QStringLiteral("none");
    }

    // Members are built from top to bottom and destroyed in reverse. Dialogs and desktop must
    // therefore stand above module, which is given both and has to go first; files stays until
    // last.
    InstallFixture files;
    FakeDialogs dialogs;
    FakeDesktop desktop;
    Module1 module{dialogs, desktop};
    // Number of calls to end_program: 0 while a page is shown, exactly 1 once the wizard has
    // ended.
    int ends = 0;
};

// Clicks a check box on its indicator, where a click ticks it.
void click_box(QCheckBox* box) {
    // A check box ignores clicks outside its indicator and label, so the middle of a wide box
    // could miss. Six pixels from the left at half height lies on the indicator in a left-to-right
    // layout; a box 20 high is clicked at (6, 10).
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

} // namespace

// The setup wizard: pages, folder box, browse, install and finish.
class TestSetupWizard : public QObject {
    Q_OBJECT

  private slots:
    void navigation_data();
    void navigation();
    void folder_prompt();
    void browse_data();
    void browse();
    void empty_folder_box_data();
    void empty_folder_box();
    void install_data();
    void install();
    void run_after_install_data();
    void run_after_install();
};

// Each row is a path of clicks starting at the welcome page, with the name that shown() must give
// at its end.
void TestSetupWizard::navigation_data() {
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("shown");

    const auto row = [](const char* name, QStringList buttons, const char* shown) {
        QTest::newRow(name) << buttons << QString::fromLatin1(shown);
    };
    row("welcome, next", {"next"}, "licence");
    row("welcome, cancel", {"cancel"}, "none");
    row("licence, back", {"next", "back"}, "welcome");
    row("licence, agree", {"next", "agree"}, "folder");
    row("licence, cancel", {"next", "cancel"}, "none");
    row("folder, back", {"next", "agree", "back"}, "licence");
    row("folder, cancel", {"next", "agree", "cancel"}, "none");
    // Checks that pages can be loaded again: the first two clicks reach the folder page, two
    // "back" return to the welcome page, and the last two reach the folder page once more.
    row("there and back twice", {"next", "agree", "back", "back", "next", "agree"}, "folder");
}

void TestSetupWizard::navigation() {
    QFETCH(QStringList, buttons);
    QFETCH(QString, shown);

    Wizard wizard;
    QCOMPARE(wizard.shown(), QStringLiteral("welcome"));
    for (const QString& button : buttons)
        wizard.press(button);
    QCOMPARE(wizard.shown(), shown);
    // The program must end once on a cancel and not at all otherwise: "next", "cancel" gives 1,
    // while "next", "back" gives 0.
    QCOMPARE(wizard.ends, shown == u"none" ? 1 : 0);
    // Moving around and cancelling change nothing.
    QVERIFY(wizard.dialogs.calls.isEmpty());
    QVERIFY(InstallFixture::registry_bytes().isEmpty());
}

// The label asks for a choice until the box first changes. From then on it keeps the confirming
// question, even when the box is cleared again.
void TestSetupWizard::folder_prompt() {
    Wizard wizard;
    wizard.press(QStringLiteral("next"));
    wizard.press(QStringLiteral("agree"));
    Form3* page = wizard.page<Form3>();
    QCOMPARE(page->Label3->text(), QStringLiteral("选择磁盘和文件夹确定安装路径："));
    QTest::keyClicks(page->Text1, QStringLiteral("/opt"));
    QCOMPARE(page->Label3->text(), QStringLiteral("确定把Quorvel安装在如下目录？"));
    page->Text1->clear();
    QCOMPARE(page->Label3->text(), QStringLiteral("确定把Quorvel安装在如下目录？"));
}

void TestSetupWizard::browse_data() {
    // An empty optional means that the dialog was cancelled, which is a different thing from an
    // empty path.
    QTest::addColumn<std::optional<QString>>("chosen");
    QTest::addColumn<QString>("folder_box");
    QTest::addColumn<bool>("desktop_exists");

    // The program's own folder name is added to the chosen folder. The root is the edge case: "/"
    // must become "/Quorvel", without a doubled slash.
    QTest::newRow("root") << std::optional(QStringLiteral("/")) << QStringLiteral("/Quorvel")
                          << true;
    QTest::newRow("folder") << std::optional(QStringLiteral("/home/wang/工具"))
                            << QStringLiteral("/home/wang/工具/Quorvel") << true;
    QTest::newRow("cancelled") << std::optional<QString>() << QStringLiteral("/typed") << true;
    QTest::newRow("no desktop folder: starts at home")
        << std::optional<QString>() << QStringLiteral("/typed") << false;
}

void TestSetupWizard::browse() {
    QFETCH(std::optional<QString>, chosen);
    QFETCH(QString, folder_box);
    QFETCH(bool, desktop_exists);

    Wizard wizard;
    // The folder is made only in rows that want it. Where it is absent, the dialog has to start at
    // the home folder instead.
    if (desktop_exists)
        QVERIFY(QDir().mkpath(wizard.module.desktop_folder));
    wizard.press(QStringLiteral("next"));
    wizard.press(QStringLiteral("agree"));
    Form3* page = wizard.page<Form3>();
    page->Text1->setText(QStringLiteral("/typed"));
    // Must be queued before the click, because the fake answers while the click is being handled.
    wizard.dialogs.queue_text(chosen);
    QTest::mouseClick(page->Command4, Qt::LeftButton);

    // A failed QCOMPARE leaves the test, so calls[0] below is read only when there is such an
    // entry.
    QCOMPARE(wizard.dialogs.calls.size(), 1);
    QCOMPARE(wizard.dialogs.calls[0].kind, DialogCall::Kind::folder);
    QCOMPARE(wizard.dialogs.calls[0].title, QStringLiteral("选择Quorvel的安装路径"));
    QCOMPARE(wizard.dialogs.calls[0].start_folder,
             desktop_exists ? wizard.module.desktop_folder : QDir::homePath());
    QCOMPARE(page->Text1->text(), folder_box);
}

void TestSetupWizard::empty_folder_box_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("empty") << QString();
    // Three blanks must be treated just like an empty box.
    QTest::newRow("blanks only") << QStringLiteral("   ");
}

// OK with no folder keeps the page, moves the focus to the Browse button, and neither shows a
// message nor writes to the registry.
void TestSetupWizard::empty_folder_box() {
    QFETCH(QString, typed);
    Wizard wizard;
    wizard.press(QStringLiteral("next"));
    wizard.press(QStringLiteral("agree"));
    Form3* page = wizard.page<Form3>();
    // focusWidget() needs an active window of this application, so the page has to be shown and
    // active before the focus can be checked.
    page->show();
    page->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(page));
    page->Text1->setText(typed);
    // The focus starts in the text box, so finding it on Command4 later proves that it was moved.
    page->Text1->setFocus();

    wizard.press(QStringLiteral("ok"));
    QCOMPARE(wizard.shown(), QStringLiteral("folder"));
    QCOMPARE(QApplication::focusWidget(), page->Command4);
    QVERIFY(wizard.dialogs.calls.isEmpty());
    QVERIFY(InstallFixture::registry_bytes().isEmpty());
}

void TestSetupWizard::install_data() {
    // "@" stands for the fixture's folder, which is also the working folder.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("blocked"); // a folder standing where a file must go
    QTest::addColumn<QString>("failure"); // what the message says; empty: installs

    // The first four rows end in the same folder: a trailing slash and blanks around the text are
    // dropped, and the relative "Quorvel" is taken from the working folder.
    QTest::newRow("new folder") << QStringLiteral("@/Quorvel") << QStringLiteral("@/Quorvel")
                                << QString() << QString();
    QTest::newRow("trailing slash")
        << QStringLiteral("@/Quorvel/") << QStringLiteral("@/Quorvel") << QString() << QString();
    QTest::newRow("blanks around")
        << QStringLiteral("  @/Quorvel  ") << QStringLiteral("@/Quorvel") << QString() << QString();
    QTest::newRow("relative") << QStringLiteral("Quorvel") << QStringLiteral("@/Quorvel")
                              << QString() << QString();
    // Only the last level of the path may be created. With "no" missing the installation fails,
    // and nothing may be left on disk.
    QTest::newRow("parent missing")
        << QStringLiteral("@/no/Quorvel") << QStringLiteral("@/no/Quorvel") << QString()
        << QStringLiteral("@/no/Quorvel");
    // A folder bearing the template's name makes the write fail. This works for the root user too,
    // whom withdrawn permissions would not stop.
    QTest::newRow("template cannot be written")
        << QStringLiteral("@/Quorvel") << QStringLiteral("@/Quorvel")
        << QStringLiteral("Quorvel表.docx")
        << QStringLiteral(
               "无法写入文件“@/Quorvel/Quorvel表.docx”：已有同名的文件夹。安装没有完成。");
}

void TestSetupWizard::install() {
    QFETCH(QString, typed);
    QFETCH(QString, folder);
    QFETCH(QString, blocked);
    QFETCH(QString, failure);

    Wizard wizard;
    const QString base = wizard.files.root.path();
    // replace() changes folder in place as well as returning it. With the base "/tmp/x",
    // "@/Quorvel" becomes "/tmp/x/Quorvel".
    const QString used = folder.replace(QLatin1Char('@'), base);
    // mkpath creates the target folder on the way, so such a row starts with the folder in place.
    // That is why the last check of this test leaves these rows out.
    if (!blocked.isEmpty())
        QVERIFY(QDir().mkpath(used + QLatin1Char('/') + blocked));
    // An earlier value has to be there to tell the outcomes apart: success replaces it, failure
    // leaves it.
    QVERIFY(write_registry_value(QStringLiteral("path"), QStringLiteral("/earlier/place")));
    const QString saved_current = QDir::currentPath();
    // The working folder belongs to the whole process. It is changed only for the clicks and put
    // back before the checks below, since a failing check would leave the test at once.
    QDir::setCurrent(base);
    wizard.press(QStringLiteral("next"));
    wizard.press(QStringLiteral("agree"));
    wizard.page<Form3>()->Text1->setText(typed.replace(QLatin1Char('@'), base));
    wizard.press(QStringLiteral("ok"));
    QDir::setCurrent(saved_current);

    if (failure.isEmpty()) {
        QCOMPARE(wizard.shown(), QStringLiteral("finish"));
        QVERIFY(wizard.dialogs.calls.isEmpty());
        QCOMPARE(wizard.module.install_folder, used);
        QCOMPARE(read_registry_value(QStringLiteral("path")), used);
        // The program must arrive with its execute permission, not only with its contents.
        QVERIFY(QFileInfo(used + QStringLiteral("/Quorvel")).isExecutable());
        return;
    }
    // The failure is told, the page stays (it never says the installation is
    // finished) and the recorded folder is kept.
    QCOMPARE(wizard.shown(), QStringLiteral("folder"));
    const QList<MessageRequest> shown = wizard.dialogs.messages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, QStringLiteral("安装失败"));
    QCOMPARE(shown[0].icon, MessageIcon::critical);
    // The message may say more around the expected part, so it is searched, not compared. The "@"
    // in the expected text is filled in first, as the real message holds the full path.
    QVERIFY2(shown[0].text.contains(failure.replace(QLatin1Char('@'), base)),
             qPrintable(shown[0].text));
    QCOMPARE(read_registry_value(QStringLiteral("path")), QStringLiteral("/earlier/place"));
    if (blocked.isEmpty())
        QVERIFY(!QFileInfo::exists(used));
}

// box_ticked is the state expected just before OK, and it also decides whether the program has to
// be started.
void TestSetupWizard::run_after_install_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("box_ticked");
    QTest::addColumn<bool>("start_fails");

    const auto row = [](const char* name, QStringList steps, bool ticked, bool fails = false) {
        QTest::newRow(name) << steps << ticked << fails;
    };
    row("not ticked", {}, false);
    row("ticked", {"tick"}, true);
    row("ticked and cleared", {"tick", "tick"}, false);
    // The page comes back showing what will happen.
    row("ticked, back and forward", {"tick", "back", "agree"}, true);
    row("ticked, back, forward, cleared", {"tick", "back", "agree", "tick"}, false);
    // A program that fails to start must not keep the wizard open: it still ends once, with one
    // message.
    row("program cannot start", {"tick"}, true, true);
}

void TestSetupWizard::run_after_install() {
    QFETCH(QStringList, steps);
    QFETCH(bool, box_ticked);
    QFETCH(bool, start_fails);

    Wizard wizard;
    // Tells the fake desktop how to answer a start, so it is set before the first click.
    wizard.desktop.programs_start = !start_fails;
    wizard.press(QStringLiteral("next"));
    wizard.press(QStringLiteral("agree"));
    // The page is fetched anew for each tick, because "back" and "agree" can replace it and an
    // earlier pointer would then be dangling.
    for (const QString& step : steps) {
        if (step == u"tick")
            click_box(wizard.page<Form3>()->Check2);
        else
            wizard.press(step);
    }
    Form3* page = wizard.page<Form3>();
    QCOMPARE(page->Check2->isChecked(), box_ticked);
    const QString folder = wizard.files.path(QStringLiteral("Quorvel"));
    page->Text1->setText(folder);
    wizard.press(QStringLiteral("ok"));
    QCOMPARE(wizard.shown(), QStringLiteral("finish"));
    QCOMPARE(wizard.page<Form4>()->Label1->text(), QStringLiteral("安装已经完成，谢谢使用！"));
    wizard.press(QStringLiteral("ok"));

    QCOMPARE(wizard.shown(), QStringLiteral("none"));
    QCOMPARE(wizard.ends, 1);
    // Comparing whole lists also catches a second start. The attempt is expected in the list even
    // when the start fails.
    QCOMPARE(wizard.desktop.started_programs,
             box_ticked ? QStringList{folder + QStringLiteral("/Quorvel")} : QStringList{});
    const QList<MessageRequest> shown = wizard.dialogs.messages();
    QCOMPARE(shown.size(), start_fails ? 1 : 0);
    if (start_fails) {
        QCOMPARE(shown[0].title, QStringLiteral("启动失败"));
        QVERIFY(shown[0].text.contains(folder + QStringLiteral("/Quorvel")));
    }
}

// The macro supplies main() with a QApplication, which widgets need. The .moc include is needed
// because a class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestSetupWizard)
#include "tst_setup_wizard.moc"
