#include "common/gbk_codec.h"
#include "install_fixture.h"
#include "installer/desktop_entry.h"
#include "installer/install_step.h"
#include "platform/registry/registry.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <memory>

// The install step: folder rules, the files it lays down, the recorded
// folder and the desktop entry.
class TestInstallStep : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void browse_result_data();
    void browse_result();
    void recorded_folder_data();
    void recorded_folder();
    void replaces_longer_files();
    void failed_install_data();
    void failed_install();
    void longest_folder_data();
    void longest_folder();
    void shortcut_data();
    void shortcut();
    void desktop_entry_values_data();
    void desktop_entry_values();

  private:
    std::unique_ptr<InstallFixture> m_fixture;
};

void TestInstallStep::init() {
    m_fixture = std::make_unique<InstallFixture>();
}

void TestInstallStep::browse_result_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("folder_box");

    QTest::newRow("file-system root") << QStringLiteral("/") << QStringLiteral("/Quorvel");
    QTest::newRow("drive root") << QStringLiteral("D:\\") << QStringLiteral("D:\\Quorvel");
    QTest::newRow("folder") << QStringLiteral("/home/wang/工具")
                            << QStringLiteral("/home/wang/工具/Quorvel");
    QTest::newRow("folder with trailing slash")
        << QStringLiteral("/opt/") << QStringLiteral("/opt/Quorvel");
}

void TestInstallStep::browse_result() {
    QFETCH(QString, chosen);
    QFETCH(QString, folder_box);
    QCOMPARE(folder_from_browse(chosen), folder_box);
}

void TestInstallStep::recorded_folder_data() {
    QTest::addColumn<QString>("typed"); // below the fixture's folder
    QTest::addColumn<QString>("used");

    QTest::newRow("plain") << QStringLiteral("/Quorvel") << QStringLiteral("/Quorvel");
    QTest::newRow("Chinese name") << QStringLiteral("/试卷分析") << QStringLiteral("/试卷分析");
    QTest::newRow("trailing slashes") << QStringLiteral("/Quorvel//") << QStringLiteral("/Quorvel");
}

void TestInstallStep::recorded_folder() {
    QFETCH(QString, typed);
    QFETCH(QString, used);
    const QString folder = m_fixture->root.path() + used;

    const InstallResult result =
        install_quorvel({m_fixture->root.path() + typed, false, {}}, m_fixture->payload);
    QVERIFY2(result.ok, qPrintable(result.message));
    QCOMPARE(result.folder, folder);
    // The folder's GB18030 bytes and one terminating zero, as the analysis
    // program reads them.
    QCOMPARE(InstallFixture::registry_bytes(), encode_gb18030(folder) + QByteArray(1, '\0'));
    QCOMPARE(read_registry_value(QStringLiteral("path")), folder);
    QVERIFY(QFileInfo(folder + QStringLiteral("/Quorvel表.docx")).isFile());
}

void TestInstallStep::replaces_longer_files() {
    const QString folder = m_fixture->path(QStringLiteral("Quorvel"));
    QVERIFY(QDir().mkdir(folder));
    for (const PayloadFile& file : m_fixture->payload)
        InstallFixture::write_file(folder + QLatin1Char('/') + file.file_name,
                                   QByteArray(4096, 'x'));

    QStringList written;
    const InstallResult result = install_quorvel({folder, false, {}}, m_fixture->payload,
                                                 [&](const QString& path) { written << path; });
    QVERIFY2(result.ok, qPrintable(result.message));

    QStringList expected;
    for (const PayloadFile& file : m_fixture->payload) {
        const QString path = folder + QLatin1Char('/') + file.file_name;
        expected << path;
        QCOMPARE(InstallFixture::file_bytes(path), InstallFixture::file_bytes(file.source));
    }
    expected << folder + QStringLiteral("/Quorvel.png");
    QCOMPARE(written, expected);
    QVERIFY(QFileInfo(folder + QStringLiteral("/Quorvel")).isExecutable());
    QVERIFY(!QFileInfo(folder + QStringLiteral("/使用说明.docx")).isExecutable());
    // No temporary file is left beside them.
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 4);
}

void TestInstallStep::failed_install_data() {
    QTest::addColumn<QString>("folder");  // below the fixture's folder
    QTest::addColumn<QString>("blocked"); // a folder standing where a file must go
    QTest::addColumn<QString>("named");   // what the message names

    QTest::newRow("parent missing")
        << QStringLiteral("/no/Quorvel") << QString() << QStringLiteral("/no/Quorvel");
    QTest::newRow("a file in place of the folder")
        << QStringLiteral("/payload/Quorvel") << QString() << QStringLiteral("/payload/Quorvel");
    QTest::newRow("file cannot be written")
        << QStringLiteral("/Quorvel") << QStringLiteral("使用说明.docx")
        << QStringLiteral("/Quorvel/使用说明.docx");
}

void TestInstallStep::failed_install() {
    QFETCH(QString, folder);
    QFETCH(QString, blocked);
    QFETCH(QString, named);
    const QString base = m_fixture->root.path();
    if (!blocked.isEmpty())
        QVERIFY(QDir().mkpath(base + folder + QLatin1Char('/') + blocked));
    QVERIFY(write_registry_value(QStringLiteral("path"), QStringLiteral("/earlier/place")));

    const InstallResult result = install_quorvel({base + folder, false, {}}, m_fixture->payload);
    QVERIFY(!result.ok);
    QVERIFY2(result.message.contains(named), qPrintable(result.message));
    QCOMPARE(read_registry_value(QStringLiteral("path")), QStringLiteral("/earlier/place"));
}

void TestInstallStep::longest_folder_data() {
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("249 bytes") << 249 << true;
    QTest::newRow("250 bytes") << 250 << false;
}

void TestInstallStep::longest_folder() {
    QFETCH(int, bytes);
    QFETCH(bool, accepted);
    // Chinese names, two GB18030 bytes a character, so bytes are counted and
    // not characters; two levels keep each name within the file system's limit.
    const QString parent = m_fixture->root.path() + QLatin1Char('/') + QString(60, QChar(0x6C49));
    QVERIFY(QDir().mkdir(parent));
    QString folder = parent + QLatin1Char('/');
    const qsizetype missing = bytes - encode_gb18030(folder).size();
    if (missing % 2 != 0)
        folder += QLatin1Char('q');
    folder += QString(missing / 2, QChar(0x5B57));
    QCOMPARE(encode_gb18030(folder).size(), bytes);

    const InstallResult result = install_quorvel({folder, false, {}}, m_fixture->payload);
    QCOMPARE(result.ok, accepted);
    QCOMPARE(QFileInfo::exists(folder), accepted);
    if (accepted) {
        QCOMPARE(read_registry_value(QStringLiteral("path")), folder);
        return;
    }
    QVERIFY2(result.message.contains(QStringLiteral("太长")), qPrintable(result.message));
    QVERIFY(InstallFixture::registry_bytes().isEmpty());
}

void TestInstallStep::shortcut_data() {
    QTest::addColumn<bool>("ticked");
    QTest::newRow("ticked") << true;
    QTest::newRow("not ticked") << false;
}

void TestInstallStep::shortcut() {
    QFETCH(bool, ticked);
    const QString folder = m_fixture->path(QStringLiteral("安装 目录"));
    // The desktop folder need not exist yet.
    const QString desktop = m_fixture->desktop_folder() + QStringLiteral("/桌面");

    const InstallResult result = install_quorvel({folder, ticked, desktop}, m_fixture->payload);
    QVERIFY2(result.ok, qPrintable(result.message));
    const QString entry_path = desktop + QStringLiteral("/Quorvel.desktop");
    QCOMPARE(QFileInfo::exists(entry_path), ticked);
    if (!ticked)
        return;
    const QStringList lines = QString::fromUtf8(InstallFixture::file_bytes(entry_path)).split('\n');
    QVERIFY(lines.contains(QStringLiteral("[Desktop Entry]")));
    QVERIFY(lines.contains(QStringLiteral("Type=Application")));
    QVERIFY(lines.contains(QStringLiteral("Exec=\"%1/Quorvel\"").arg(folder)));
    QVERIFY(lines.contains(QStringLiteral("Path=%1").arg(folder)));
    QVERIFY(lines.contains(QStringLiteral("Icon=%1/Quorvel.png").arg(folder)));
    QVERIFY(QFileInfo(entry_path).isExecutable());
    QVERIFY(!QImage(folder + QStringLiteral("/Quorvel.png")).isNull());
}

void TestInstallStep::desktop_entry_values_data() {
    qputenv("QUORVEL_TEST_ROOT", "/srv/学校");
    qunsetenv("QUORVEL_TEST_UNSET");

    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QString>("path");

    QTest::newRow("variable") << QStringLiteral("$QUORVEL_TEST_ROOT/Quorvel")
                              << QStringLiteral("\"/srv/学校/Quorvel/Quorvel\"")
                              << QStringLiteral("/srv/学校/Quorvel");
    QTest::newRow("braced variable")
        << QStringLiteral("${QUORVEL_TEST_ROOT}x") << QStringLiteral("\"/srv/学校x/Quorvel\"")
        << QStringLiteral("/srv/学校x");
    // An unset variable stays as written, and "$" is quoted inside Exec.
    QTest::newRow("unset variable") << QStringLiteral("/a/$QUORVEL_TEST_UNSET")
                                    << QStringLiteral("\"/a/\\\\$QUORVEL_TEST_UNSET/Quorvel\"")
                                    << QStringLiteral("/a/$QUORVEL_TEST_UNSET");
    QTest::newRow("quote, backslash, percent")
        << QStringLiteral("/a\"b\\c%d") << QStringLiteral("\"/a\\\\\"b\\\\\\\\c%%d/Quorvel\"")
        << QStringLiteral("/a\"b\\\\c%d");
}

void TestInstallStep::desktop_entry_values() {
    QFETCH(QString, folder);
    QFETCH(QString, exec);
    QFETCH(QString, path);
    const QStringList lines = desktop_entry_text(folder).split('\n');
    QVERIFY2(lines.contains(QStringLiteral("Exec=") + exec), qPrintable(lines.join('|')));
    QVERIFY(lines.contains(QStringLiteral("Path=") + path));
}

QTEST_GUILESS_MAIN(TestInstallStep)
#include "tst_install_step.moc"
