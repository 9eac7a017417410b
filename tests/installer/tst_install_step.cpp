/*
 * Runs the install step inside the test process against a fresh fixture and checks the returned
 * Result, the files on disk and the registry. Data functions supply rows, and the function of the
 * same name without _data runs once for each row. The success cases follow a folder from typed
 * text through the copied payload and the icon to the recorded bytes and the desktop entry. The
 * failure cases check that an install that stops leaves the recorded folder alone. At the end a
 * finished entry is handed to a real launcher.
 */
#include "common/gbk_codec.h"
#include "install_fixture.h"
#include "installer/desktop_entry.h"
#include "installer/install_step.h"
#include "platform/registry/registry.h"
#include "tests/support/file_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace quorvel_setup;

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
    void planted_link_data();
    void planted_link();
    void desktop_entry_values_data();
    void desktop_entry_values();
    void desktop_entry_launches_data();
    void desktop_entry_launches();

  private:
    std::unique_ptr<InstallFixture> m_fixture;
};

void TestInstallStep::init() {
    // Qt Test calls init before each data row, so no file or registry value passes from one row to
    // the next. The new fixture is built, and the settings store moved to it, before the
    // assignment deletes the old one with its folder.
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
    // "@" stands for the fixture's folder; the home folder is "@/home" and the
    // working folder "@/work".
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("used");

    QTest::newRow("plain") << QStringLiteral("@/Quorvel") << QStringLiteral("@/Quorvel");
    QTest::newRow("Chinese name") << QStringLiteral("@/试卷分析") << QStringLiteral("@/试卷分析");
    QTest::newRow("trailing slashes")
        << QStringLiteral("@/Quorvel//") << QStringLiteral("@/Quorvel");
    // The program drops them when it reads the registry, so they must not be
    // part of the folder installed into.
    QTest::newRow("blanks around")
        << QStringLiteral("  @/Quorvel \t") << QStringLiteral("@/Quorvel");
    QTest::newRow("blank inside") << QStringLiteral("@/安装 目录") << QStringLiteral("@/安装 目录");
    // A relative name is taken from the working folder, so Quorvel becomes @/work/Quorvel. In the
    // next row the outer blanks are dropped and @/work/../Quorvel/ is cleaned to @/Quorvel,
    // without its final slash.
    QTest::newRow("relative") << QStringLiteral("Quorvel") << QStringLiteral("@/work/Quorvel");
    QTest::newRow("relative with dots and blanks")
        << QStringLiteral(" ../Quorvel/ ") << QStringLiteral("@/Quorvel");
    QTest::newRow("home") << QStringLiteral("~/Quorvel") << QStringLiteral("@/home/Quorvel");
    QTest::newRow("home alone") << QStringLiteral("~") << QStringLiteral("@/home");
    QTest::newRow("tilde not leading") << QStringLiteral("@/a~b") << QStringLiteral("@/a~b");
    // A tilde means the home folder when it stands alone or before a slash. ~wang is not looked up
    // as a user's home but is an ordinary relative name, hence @/work/~wang.
    QTest::newRow("tilde before a name")
        << QStringLiteral("~wang") << QStringLiteral("@/work/~wang");
    // A "$" is part of the name: nothing is expanded.
    QTest::newRow("dollar name") << QStringLiteral("@/a$HOME") << QStringLiteral("@/a$HOME");
    QTest::newRow("braced dollar name")
        << QStringLiteral("@/${HOME}") << QStringLiteral("@/${HOME}");
}

void TestInstallStep::recorded_folder() {
    QFETCH(QString, typed);
    QFETCH(QString, used);
    const QString base = m_fixture->root.path();
    QVERIFY(QDir(base).mkpath(QStringLiteral("home")));
    QVERIFY(QDir(base).mkpath(QStringLiteral("work")));
    // HOME and the working folder belong to the whole process, so both are saved here and put back
    // straight after the call. The checks come later because a failing QVERIFY or QCOMPARE returns
    // at once and would leave the changed values to the following tests.
    const QByteArray saved_home = qgetenv("HOME");
    const QString saved_current = QDir::currentPath();
    qputenv("HOME", QFile::encodeName(base + QStringLiteral("/home")));
    QDir::setCurrent(base + QStringLiteral("/work"));
    const Result<QString> result =
        install_quorvel({typed.replace(QLatin1Char('@'), base), false, {}, {}}, m_fixture->payload);
    qputenv("HOME", saved_home);
    QDir::setCurrent(saved_current);

    const QString folder = used.replace(QLatin1Char('@'), base);
    QVERIFY2(result.ok(), qPrintable(result.error()));
    QCOMPARE(result.value(), folder);
    // The folder's GB18030 bytes and one terminating zero, as the analysis
    // program reads them, and the folder it then finds holds the template.
    QCOMPARE(InstallFixture::registry_bytes(), encode_gb18030(folder) + QByteArray(1, '\0'));
    QCOMPARE(installation_folder_from_registry(), folder);
    QVERIFY(QFileInfo(folder + QStringLiteral("/Quorvel表.docx")).isFile());
}

void TestInstallStep::replaces_longer_files() {
    const QString folder = m_fixture->path(QStringLiteral("Quorvel"));
    QVERIFY(QDir().mkdir(folder));
    // Each old file holds 4096 bytes, far more than its payload. If the installer wrote over it
    // without truncating or replacing it, a tail of x would remain and the byte comparison below
    // would fail.
    for (const PayloadFile& file : m_fixture->payload)
        InstallFixture::write_file(folder + QLatin1Char('/') + file.file_name,
                                   QByteArray(4096, 'x'));

    // The callback collects the reported paths, and the list is compared in order: the payload
    // files in payload order, then the icon, which is not part of the payload.
    QStringList written;
    const Result<QString> result = install_quorvel({folder, false, {}, {}}, m_fixture->payload,
                                                   [&](const QString& path) { written << path; });
    QVERIFY2(result.ok(), qPrintable(result.error()));

    QStringList expected;
    for (const PayloadFile& file : m_fixture->payload) {
        const QString path = folder + QLatin1Char('/') + file.file_name;
        expected << path;
        QCOMPARE(InstallFixture::file_bytes(path), InstallFixture::file_bytes(file.source));
    }
    expected << folder + QStringLiteral("/Quorvel.png");
    QCOMPARE(written, expected);
    // The fixture marks the program in its payload entry, and that mark must reach the installed
    // file as execute permission. A document must not get it.
    QVERIFY(QFileInfo(folder + QStringLiteral("/Quorvel")).isExecutable());
    QVERIFY(!QFileInfo(folder + QStringLiteral("/使用说明.docx")).isExecutable());
    // No temporary file is left beside them.
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 4);
}

void TestInstallStep::failed_install_data() {
    QTest::addColumn<QString>("folder");  // below the fixture's folder
    QTest::addColumn<QString>("blocked"); // a folder standing where a file must go
    QTest::addColumn<QString>("named");   // what the message names
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QStringList>("complete"); // files reported as written

    // The installer does not create missing parents: /no does not exist, so it fails before a file
    // is reported. The next row uses /payload/Quorvel, which the fixture has already written as a
    // file.
    QTest::newRow("parent missing") << QStringLiteral("/no/Quorvel") << QString()
                                    << QStringLiteral("/no/Quorvel") << QString() << QStringList{};
    QTest::newRow("a file in place of the folder")
        << QStringLiteral("/payload/Quorvel") << QString() << QStringLiteral("/payload/Quorvel")
        << QString() << QStringList{};
    QTest::newRow("program cannot be written")
        << QStringLiteral("/Quorvel") << QStringLiteral("Quorvel")
        << QStringLiteral("/Quorvel/Quorvel") << QStringLiteral("已有同名的文件夹。")
        << QStringList{};
    // Files are written in a fixed order: program, template, manual, icon. The blocked name
    // therefore decides what is complete: with Quorvel表.docx blocked only Quorvel is reported,
    // with Quorvel.png blocked the three payload files are.
    QTest::newRow("template cannot be written")
        << QStringLiteral("/Quorvel") << QStringLiteral("Quorvel表.docx")
        << QStringLiteral("/Quorvel/Quorvel表.docx") << QStringLiteral("已有同名的文件夹。")
        << QStringList{QStringLiteral("Quorvel")};
    QTest::newRow("manual cannot be written")
        << QStringLiteral("/Quorvel") << QStringLiteral("使用说明.docx")
        << QStringLiteral("/Quorvel/使用说明.docx") << QStringLiteral("已有同名的文件夹。")
        << QStringList{QStringLiteral("Quorvel"), QStringLiteral("Quorvel表.docx")};
    QTest::newRow("icon cannot be written")
        << QStringLiteral("/Quorvel") << QStringLiteral("Quorvel.png")
        << QStringLiteral("/Quorvel/Quorvel.png") << QStringLiteral("已有同名的文件夹。")
        << QStringList{QStringLiteral("Quorvel"), QStringLiteral("Quorvel表.docx"),
                       QStringLiteral("使用说明.docx")};
}

void TestInstallStep::failed_install() {
    QFETCH(QString, folder);
    QFETCH(QString, blocked);
    QFETCH(QString, named);
    QFETCH(QString, reason);
    QFETCH(QStringList, complete);
    const QString base = m_fixture->root.path();
    // mkpath makes the install folder and, inside it, a folder with the name of a file to be
    // written. A file cannot replace a folder, so the install stops at exactly that file, and this
    // works even for root, who would bypass a permission.
    if (!blocked.isEmpty())
        QVERIFY(QDir().mkpath(base + folder + QLatin1Char('/') + blocked));
    // The earlier value must survive the failure, which means the new folder may be recorded only
    // once the files are in place.
    QVERIFY(write_registry_value(QStringLiteral("path"), QStringLiteral("/earlier/place")));

    QStringList written;
    const Result<QString> result =
        install_quorvel({base + folder, true, m_fixture->desktop_folder(), {}}, m_fixture->payload,
                        [&](const QString& path) { written << QFileInfo(path).fileName(); });
    QVERIFY(!result.ok());
    QVERIFY2(result.error().contains(named), qPrintable(result.error()));
    QVERIFY2(result.error().contains(reason), qPrintable(result.error()));
    // The rows without a reason fail before a file is written, and their message need not end with
    // the sentence saying that the installation is incomplete.
    QVERIFY2(result.error().endsWith(QStringLiteral("安装没有完成。")) || reason.isEmpty(),
             qPrintable(result.error()));
    QCOMPARE(written, complete);
    QCOMPARE(read_registry_value(QStringLiteral("path")), QStringLiteral("/earlier/place"));
    // Nothing after the failed file, the desktop entry included, was made.
    QVERIFY(!QFileInfo::exists(m_fixture->desktop_folder()));
    if (!blocked.isEmpty())
        QCOMPARE(test_files::file_names(base + folder).size(), complete.size() + 1);
}

void TestInstallStep::longest_folder_data() {
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("accepted");

    // With the terminating zero, 249 bytes take 250 in the registry. One byte more must be
    // refused.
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
    // The folder is padded to exactly the wanted length, since the length of the temporary root
    // varies. If parent and slash take 150 bytes, 249 leaves 99: one q for the odd byte and 49
    // characters of two bytes. For 250 the rest is 100, so 50 characters and no q.
    const qsizetype missing = bytes - encode_gb18030(folder).size();
    if (missing % 2 != 0)
        folder += QLatin1Char('q');
    folder += QString(missing / 2, QChar(0x5B57));
    QCOMPARE(encode_gb18030(folder).size(), bytes);

    const Result<QString> result = install_quorvel({folder, false, {}, {}}, m_fixture->payload);
    QCOMPARE(result.ok(), accepted);
    // A refused folder must not exist afterwards, so the length has to be checked before anything
    // is created.
    QCOMPARE(QFileInfo::exists(folder), accepted);
    if (accepted) {
        QCOMPARE(read_registry_value(QStringLiteral("path")), folder);
        return;
    }
    // The limit is told, in the bytes the program counts.
    QVERIFY2(result.error().contains(QStringLiteral("太长（最多249个字节，一个汉字算2个字节）")),
             qPrintable(result.error()));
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

    const Result<QString> result =
        install_quorvel({folder, ticked, desktop, {}}, m_fixture->payload);
    QVERIFY2(result.ok(), qPrintable(result.error()));
    const QString entry_path = desktop + QStringLiteral("/Quorvel.desktop");
    QCOMPARE(QFileInfo::exists(entry_path), ticked);
    if (!ticked)
        return;
    const QStringList lines = QString::fromUtf8(InstallFixture::file_bytes(entry_path)).split('\n');
    QVERIFY(lines.contains(QStringLiteral("[Desktop Entry]")));
    QVERIFY(lines.contains(QStringLiteral("Type=Application")));
    // The blank in the folder name makes the quotes around the Exec path necessary. Path and Icon
    // take the whole rest of the line and carry the blank unquoted.
    QVERIFY(lines.contains(QStringLiteral("Exec=\"%1/Quorvel\"").arg(folder)));
    QVERIFY(lines.contains(QStringLiteral("Path=%1").arg(folder)));
    QVERIFY(lines.contains(QStringLiteral("Icon=%1/Quorvel.png").arg(folder)));
    QVERIFY(QFileInfo(entry_path).isExecutable());
    QVERIFY(!QImage(folder + QStringLiteral("/Quorvel.png")).isNull());
}

void TestInstallStep::planted_link_data() {
    QTest::addColumn<QString>("target"); // "desktop/" for the desktop folder
    QTest::addColumn<bool>("dangling");

    QTest::newRow("icon") << QStringLiteral("Quorvel/Quorvel.png") << false;
    QTest::newRow("program") << QStringLiteral("Quorvel/Quorvel") << false;
    QTest::newRow("template") << QStringLiteral("Quorvel/Quorvel表.docx") << false;
    QTest::newRow("desktop entry") << QStringLiteral("desktop/Quorvel.desktop") << false;
    QTest::newRow("dangling icon link") << QStringLiteral("Quorvel/Quorvel.png") << true;
}

// Someone who can write to the folder plants a link under a name the
// installer writes: the link is replaced, its target never written.
void TestInstallStep::planted_link() {
    QFETCH(QString, target);
    QFETCH(bool, dangling);
    const QString base = m_fixture->root.path() + QLatin1Char('/');
    QVERIFY(QDir().mkpath(base + QStringLiteral("Quorvel")));
    QVERIFY(QDir().mkpath(m_fixture->desktop_folder()));
    const QString victim = base + QStringLiteral("victim");
    if (!dangling)
        test_files::write_file(victim, "keep me");
    // The link is named base + target and points to victim. Without the victim file it dangles,
    // and opening it for writing would create victim, so the absence of victim at the end shows
    // that the link was not followed.
    QVERIFY(QFile::link(victim, base + target));

    const Result<QString> result =
        install_quorvel({base + QStringLiteral("Quorvel"), true, m_fixture->desktop_folder(), {}},
                        m_fixture->payload);
    QVERIFY2(result.ok(), qPrintable(result.error()));
    const QFileInfo written(base + target);
    // isFile follows links, so it says something about the new file only after isSymLink has ruled
    // out the old link.
    QVERIFY(!written.isSymLink());
    QVERIFY(written.isFile());
    QVERIFY(written.size() > 0);
    if (dangling)
        QVERIFY(!QFileInfo::exists(victim));
    else
        QCOMPARE(test_files::contents(victim), QByteArray("keep me"));
}

void TestInstallStep::desktop_entry_values_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("icon");

    // "$" is escaped inside Exec's quotes and stays as it is elsewhere: the
    // folder is named, not its expansion.
    QTest::newRow("dollar name") << QStringLiteral("/x/a$HOME")
                                 << QStringLiteral("\"/x/a\\\\$HOME/Quorvel\"")
                                 << QStringLiteral("/x/a$HOME")
                                 << QStringLiteral("/x/a$HOME/Quorvel.png");
    QTest::newRow("braced dollar name")
        << QStringLiteral("/x/${HOME}y") << QStringLiteral("\"/x/\\\\${HOME}y/Quorvel\"")
        << QStringLiteral("/x/${HOME}y") << QStringLiteral("/x/${HOME}y/Quorvel.png");
    // Exec is escaped twice, for the quoted argument and for the string value: a backslash becomes
    // two and then four, and a quote gets one backslash and then two. % is doubled because Exec
    // has field codes. Path and Icon are plain strings, where only the backslash is doubled.
    QTest::newRow("quote, backslash, percent")
        << QStringLiteral("/a\"b\\c%d") << QStringLiteral("\"/a\\\\\"b\\\\\\\\c%%d/Quorvel\"")
        << QStringLiteral("/a\"b\\\\c%d") << QStringLiteral("/a\"b\\\\c%d/Quorvel.png");
}

void TestInstallStep::desktop_entry_values() {
    QFETCH(QString, folder);
    QFETCH(QString, exec);
    QFETCH(QString, path);
    QFETCH(QString, icon);
    const QStringList lines = desktop_entry_text(folder).split('\n');
    QVERIFY2(lines.contains(QStringLiteral("Exec=") + exec), qPrintable(lines.join('|')));
    QVERIFY(lines.contains(QStringLiteral("Path=") + path));
    QVERIFY(lines.contains(QStringLiteral("Icon=") + icon));
}

void TestInstallStep::desktop_entry_launches_data() {
    QTest::addColumn<QString>("name");

    QTest::newRow("dollar and blank") << QStringLiteral("a$HOME b");
    QTest::newRow("braced dollar") << QStringLiteral("${HOME}");
    // Not "%": GLib looks for the program under the escaped "%%" itself.
    QTest::newRow("shell characters") << QStringLiteral("x\"y\\z'(1)`;&");
    QTest::newRow("Chinese") << QStringLiteral("试卷 分析");
}

// The entry as a real launcher reads it: GLib's, through "gio launch", starts
// the program in the installed folder under that folder's literal name.
void TestInstallStep::desktop_entry_launches() {
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty())
        QSKIP("gio (libglib2.0-bin) is not installed");
    QFETCH(QString, name);
    const QString folder = m_fixture->path(name);
    const QString record = m_fixture->path(QStringLiteral("started.txt"));
    QList<PayloadFile> payload = m_fixture->payload;
    // This script takes the program's place and records two lines: pwd shows the working folder
    // that Path set, and $0 the program path that Exec named.
    const QString program = m_fixture->path(QStringLiteral("payload/program.sh"));
    test_files::write_file(program, "#!/bin/sh\n{ pwd; echo \"$0\"; } > \"$QUORVEL_RECORD\"\n");
    // Entry 0 is the program in the fixture's order. Only its source changes, so the script is
    // installed under the name Quorvel and made executable.
    payload[0].source = program;
    const Result<QString> result =
        install_quorvel({folder, true, m_fixture->desktop_folder(), {}}, payload);
    QVERIFY2(result.ok(), qPrintable(result.error()));

    QProcess launcher;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORVEL_RECORD"), record);
    launcher.setProcessEnvironment(environment);
    launcher.start(gio, {QStringLiteral("launch"),
                         m_fixture->desktop_folder() + QStringLiteral("/Quorvel.desktop")});
    QVERIFY(launcher.waitForFinished(10000));
    QVERIFY2(launcher.exitCode() == 0, launcher.readAllStandardError().constData());
    // gio launch does not wait for the program it starts, so its exit says nothing about the
    // record, and the file is polled for up to ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(test_files::contents(record).endsWith('\n'), 10000);
    QCOMPARE(QString::fromUtf8(test_files::contents(record)),
             folder + QLatin1Char('\n') + folder + QStringLiteral("/Quorvel\n"));
}

// A QCoreApplication is enough, since QImage decodes files without a GUI application. The moc file
// is included because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestInstallStep)
#include "tst_install_step.moc"
