#include "platform/desktop/bgr_colour.h"
#include "platform/desktop/qt_desktop.h"
#include "tests/support/desktop_test.h"

#include <QApplication>
#include <QClipboard>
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
};

void TestDesktop::bgr_values_map_to_colours() {
    // the windows' background &H00EDEBEB& is red 235, green 235, blue 237
    QCOMPARE(colour_from_bgr(0x00EDEBEB), QColor(235, 235, 237));
    QCOMPARE(bgr_from_colour(QColor(0, 192, 192)), 0x00C0C000u);
}

void TestDesktop::menu_colour_round_trip() {
    QtDesktop desktop;
    const std::uint32_t before = desktop.menu_colour();
    desktop.set_menu_colour(0x00804020);
    QCOMPARE(desktop.menu_colour(), 0x00804020u);
    desktop.set_menu_colour(before);
    QCOMPARE(desktop.menu_colour(), before);
}

void TestDesktop::clears_own_clipboard() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("报告模板"));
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
    script.write("#!/bin/sh\npwd > started\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);

    QVERIFY(QtDesktop().start_program(program));
    const QString marker = folder.filePath(QStringLiteral("started"));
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
    if (create) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QtDesktop desktop;
    QVERIFY(!desktop.start_program(path));
    QVERIFY(!desktop.open_document(folder.filePath(QStringLiteral("使用说明.docx"))));
}

QUORVEL_DESKTOP_TEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
