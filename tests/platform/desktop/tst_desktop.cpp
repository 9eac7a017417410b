/*
 * Checks the Qt desktop services: colour conversion, menu colour, clipboard, starting a program
 * and opening a document. Small shell scripts in temporary folders take the place of the program
 * and of the xdg tools, and leave a file behind as proof that they ran. They run as separate
 * processes, so the tests wait for these files with a time limit instead of expecting them at
 * once.
 */
#include "platform/desktop/bgr_colour.h"
#include "platform/desktop/qt_desktop.h"
#include "tests/support/desktop_test.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The desktop services that need no outside application.
class TestDesktop : public QObject {
    Q_OBJECT

  private slots:
    void bgr_values_map_to_colours();
    void menu_colour_round_trip();
    void clears_own_clipboard();
    void starts_program_file();
    void refuses_what_cannot_run_data();
    void refuses_what_cannot_run();
    void opens_document_data();
    void opens_document();
};

namespace {

// Puts scripts named xdg-mime and xdg-open first on the PATH while it lives;
// xdg-open notes its argument in "opened".
class FakeLaunchers {
  public:
    // The xdg-mime script prints the handler only when asked for "query default" and always exits
    // with 0. An empty handler therefore prints a blank line, which stands for a type without an
    // application. Both scripts are written before the PATH leads to them.
    FakeLaunchers(const QString& handler, const QString& open_script) {
        write(
            QStringLiteral("xdg-mime"),
            QStringLiteral("[ \"$1 $2\" = \"query default\" ] && echo '%1'\nexit 0").arg(handler));
        write(QStringLiteral("xdg-open"),
              QStringLiteral("echo \"$1\" > '%1/opened'\n%2").arg(m_folder.path(), open_script));
        // The PATH belongs to the whole process, so the old value is kept for the destructor. The
        // system folders stay behind the scripts' folder, because the scripts themselves need
        // commands such as sleep.
        m_saved_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_folder.path()) + ":/usr/bin:/bin");
    }
    ~FakeLaunchers() { qputenv("PATH", m_saved_path); }
    QString opened_file() const { return m_folder.filePath(QStringLiteral("opened")); }

  private:
    void write(const QString& name, const QString& body) {
        QFile file(m_folder.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(("#!/bin/sh\n" + body + "\n").toUtf8());
        // Closing writes the buffered text out. A newly created file has no execute permission, so
        // it is added afterwards.
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ExeOwner);
    }

    QTemporaryDir m_folder;
    QByteArray m_saved_path;
};

} // namespace

void TestDesktop::bgr_values_map_to_colours() {
    // the windows' background &H00EDEBEB& is red 235, green 235, blue 237
    QCOMPARE(colour_from_bgr(0x00EDEBEB), QColor(235, 235, 237));
    // The other direction: red 0 is the lowest byte, green 192 (C0) the middle one and blue 192
    // the highest, giving 00C0C000.
    QCOMPARE(bgr_from_colour(QColor(0, 192, 192)), 0x00C0C000u);
}

void TestDesktop::menu_colour_round_trip() {
    QtDesktop desktop;
    const std::uint32_t before = desktop.menu_colour();
    // The three bytes differ, so an exchange of red and blue in one direction would show: 00804020
    // would come back as 00204080.
    desktop.set_menu_colour(0x00804020);
    QCOMPARE(desktop.menu_colour(), 0x00804020u);
    desktop.set_menu_colour(before);
    QCOMPARE(desktop.menu_colour(), before);
}

void TestDesktop::clears_own_clipboard() {
    // the offscreen run has no clipboard owner; the desktop run checks it
    if (QGuiApplication::platformName() == QStringLiteral("offscreen"))
        QSKIP("the offscreen platform does not tell who owns the clipboard");
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("报告模板"));
    // Ownership is asked after setText, since setting the text is what makes this application the
    // owner.
    if (!clipboard->ownsClipboard())
        QUORVEL_SKIP_UNLESS_REQUIRED("QUORVEL_REQUIRE_DESKTOP",
                                     "this platform does not tell who owns the clipboard");
    QtDesktop().clear_own_clipboard();
    QVERIFY(clipboard->text().isEmpty());
}

void TestDesktop::starts_program_file() {
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("Quorvel"));
    QFile script(program);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The marker has a relative name, so it appears beside the program only if the program runs in
    // its own folder.
    script.write("#!/bin/sh\npwd > started\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);

    QVERIFY(QtDesktop().start_program(program));
    const QString marker = folder.filePath(QStringLiteral("started"));
    // The shell creates the marker empty before pwd writes to it, so existence alone would be too
    // early to read it.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker) && QFileInfo(marker).size() > 0, 10000);
    QFile started(marker);
    QVERIFY(started.open(QIODevice::ReadOnly));
    // it runs in its own folder, as the installed program expects
    QCOMPARE(QString::fromLocal8Bit(started.readAll()).trimmed(),
             QFileInfo(folder.path()).canonicalFilePath());
}

void TestDesktop::refuses_what_cannot_run_data() {
    QTest::addColumn<bool>("create");
    QTest::newRow("missing file") << false;
    QTest::newRow("not executable") << true;
}

void TestDesktop::refuses_what_cannot_run() {
    QFETCH(bool, create);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Quorvel"));
    // The file is created without execute permission, so it exists but cannot be started.
    if (create) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QtDesktop desktop;
    QVERIFY(!desktop.start_program(path));
    // The document is missing in both rows, and opening it has to be refused as well.
    QVERIFY(!desktop.open_document(folder.filePath(QStringLiteral("使用说明.docx"))));
}

void TestDesktop::opens_document_data() {
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QString>("open_script");
    // The immediate answer of open_document. "launches" tells whether xdg-open ran, and
    // "failure_told" whether the callback came later.
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("launches");
    QTest::addColumn<bool>("failure_told");
    const QString writer = QStringLiteral("libreoffice-writer.desktop");
    QTest::newRow("no application for the type")
        << QString() << QStringLiteral("exit 0") << false << false << false;
    QTest::newRow("opened") << writer << QStringLiteral("exit 0") << true << true << false;
    // The exit code 3 arrives after open_document has already answered true, so the callback is
    // the only way to tell of it.
    QTest::newRow("launcher fails")
        << writer << QStringLiteral("echo 'no method available' >&2; exit 3") << true << true
        << true;
    // without a desktop environment xdg-open waits for the application
    QTest::newRow("application still running")
        << writer << QStringLiteral("sleep 4; exit 0") << true << true << false;
}

void TestDesktop::opens_document() {
    QFETCH(QString, handler);
    QFETCH(QString, open_script);
    QFETCH(bool, opens);
    QFETCH(bool, launches);
    QFETCH(bool, failure_told);
    QTemporaryDir folder;
    const QString document = folder.filePath(QStringLiteral("高等数学Quorvel.docx"));
    QFile file(document);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const FakeLaunchers launchers(handler, open_script);

    QObject context;
    bool told = false;
    QElapsedTimer timer;
    timer.start();
    // The QtDesktop is a temporary that is gone after this statement, so a later failure has to
    // reach the callback without it.
    QCOMPARE(QtDesktop().open_document(document, &context, [&told] { told = true; }), opens);
    QVERIFY2(timer.elapsed() < 2000, "the window waited for the application");
    if (launches)
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(launchers.opened_file()).size() > 0, 5000);
    // Gives an unwanted launch or callback time to happen before the checks that nothing came.
    QTest::qWait(500);
    QCOMPARE(QFile::exists(launchers.opened_file()), launches);
    if (failure_told)
        QTRY_VERIFY_WITH_TIMEOUT(told, 5000);
    else
        QVERIFY(!told);
}

QUORVEL_DESKTOP_TEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
