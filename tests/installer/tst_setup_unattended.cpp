/*
 * Runs the built QuorvelSetup as a separate process and judges it as a calling script would: by
 * exit status, by the paths listed on standard output, by the messages on standard error and by
 * what is left on disk. A temporary root made for each test row holds the home, configuration and
 * installation folders. run_setup starts the child in that root and stores status and output in
 * members that the tests then read, so a later run overwrites an earlier one. The test process and
 * the child share one registry store through the configuration folder.
 */
#include "platform/registry/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace {

// An unreadable file and an empty one both give empty bytes, so the tests use QFileInfo::exists
// where a file has to be gone.
QByteArray file_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// QuorvelSetup --install as an administrator runs it, and the Quorvel it
// installs starting from that folder.
class TestSetupUnattended : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void refused_data();
    void refused();
    void installs_and_starts();
    void size_limit_data();
    void size_limit();
    void uninstall_removes_the_installation();
    void uninstall_keeps_what_is_not_its_own();
    void uninstall_of_no_folder_fails();

  private:
    // Runs the built installer in the private home, each of its files limited
    // to limit_bytes when one is given; false when it hangs.
    bool run_setup(const QStringList& arguments, qint64 limit_bytes = -1);
    QProcessEnvironment private_environment() const;

    std::unique_ptr<QTemporaryDir> m_root;
    // Set by a run_setup call that returns true and otherwise left as they were, so that return
    // value has to be checked before these are read. A status of -1 means that the installer
    // crashed or has not run yet.
    int m_status = -1;
    QString m_out;
    QString m_err;
};

void TestSetupUnattended::init() {
    m_root = std::make_unique<QTemporaryDir>();
    QDir(m_root->path()).mkpath(QStringLiteral("home"));
    QDir(m_root->path()).mkpath(QStringLiteral("config"));
    // The child finds its settings through XDG_CONFIG_HOME, this process through setPath. Both
    // must name the same folder, or the registry checks would read a store the installer does not
    // write.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       m_root->filePath(QStringLiteral("config")));
}

QProcessEnvironment TestSetupUnattended::private_environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The desktop and menu entries go below HOME and XDG_DATA_HOME, so setting both keeps them out
    // of the tester's own account. The offscreen platform lets the installed Quorvel start where
    // there is no display.
    environment.insert(QStringLiteral("HOME"), m_root->filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       m_root->filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"),
                       m_root->filePath(QStringLiteral("home/.local/share")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

bool TestSetupUnattended::run_setup(const QStringList& arguments, qint64 limit_bytes) {
    QProcess setup;
    // Zero is a real limit, so only a negative value means none. The modifier runs in the child
    // between fork and exec, and both the ignored signal and the limit survive exec. RLIMIT_FSIZE
    // applies to each regular file, not to their sum and not to pipes, so the listing and the
    // messages still arrive with a limit of 0.
    if (limit_bytes >= 0)
        setup.setChildProcessModifier([limit_bytes] {
            // as on a disk that fills up: writes fail with EFBIG, no signal
            ::signal(SIGXFSZ, SIG_IGN);
            const struct rlimit limit { rlim_t(limit_bytes), rlim_t(limit_bytes) };
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    setup.setProcessEnvironment(private_environment());
    setup.setWorkingDirectory(m_root->path());
    setup.start(QStringLiteral(QUORVEL_APP_DIR "/QuorvelSetup"), arguments);
    if (!setup.waitForFinished(60000))
        return false;
    m_status = setup.exitStatus() == QProcess::NormalExit ? setup.exitCode() : -1;
    m_out = QString::fromUtf8(setup.readAllStandardOutput());
    m_err = QString::fromUtf8(setup.readAllStandardError());
    return true;
}

void TestSetupUnattended::refused_data() {
    QTest::addColumn<QStringList>("arguments"); // "@" stands for the private folder
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("named");

    // Status 64 is for a command line that is refused as such, 1 for a well-formed request that
    // fails while installing, as in the last row.
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 64 << QString();
    QTest::newRow("folder missing") << QStringList{"--install"} << 64 << QString();
    QTest::newRow("stray argument")
        << QStringList{"--install", "@/Quorvel", "more"} << 64 << QString();
    QTest::newRow("no install") << QStringList{"--shortcut"} << 64 << QString();
    QTest::newRow("parent missing")
        << QStringList{"--install", "@/no/Quorvel"} << 1 << QStringLiteral("@/no/Quorvel");
}

void TestSetupUnattended::refused() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, named);
    arguments.replaceInStrings(QStringLiteral("@"), m_root->path());

    QVERIFY(run_setup(arguments));
    QCOMPARE(m_status, status);
    QVERIFY(m_out.isEmpty());
    QVERIFY(!m_err.isEmpty());
    if (!named.isEmpty())
        QVERIFY2(m_err.contains(named.replace(QStringLiteral("@"), m_root->path())),
                 qPrintable(m_err));
    QVERIFY(read_registry_value(QStringLiteral("path")).isEmpty());
}

void TestSetupUnattended::installs_and_starts() {
    // A relative folder is recorded as an absolute one, without its "/".
    QVERIFY(run_setup({QStringLiteral("--install"), QStringLiteral("Quorvel安装/"),
                       QStringLiteral("--shortcut")}));
    QVERIFY2(m_status == 0, qPrintable(m_err));
    const QString folder = m_root->filePath(QStringLiteral("Quorvel安装"));
    const QString entry = m_root->filePath(QStringLiteral("home/Desktop/Quorvel.desktop"));
    const QStringList names = {QStringLiteral("Quorvel"), QStringLiteral("Quorvel表.docx"),
                               QStringLiteral("使用说明.docx")};
    QStringList expected;
    for (const QString& name : names)
        expected << folder + QLatin1Char('/') + name;
    const QString menu_entry =
        m_root->filePath(QStringLiteral("home/.local/share/applications/Quorvel.desktop"));
    expected << folder + QStringLiteral("/Quorvel.png") << entry << menu_entry;
    // Order counts as well as content: program, documents, icon, desktop entry, menu entry. The
    // relative argument resolves against the working folder that run_setup sets, the temporary
    // root.
    QCOMPARE(m_out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
    QCOMPARE(file_bytes(menu_entry), file_bytes(entry));
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (!validator.isEmpty()) {
        QProcess validate;
        validate.start(validator, {menu_entry});
        QVERIFY(validate.waitForFinished(10000));
        // The validator can print warnings and still exit with 0, so its output has to be empty as
        // well.
        QVERIFY2(validate.exitCode() == 0 && validate.readAllStandardOutput().isEmpty(),
                 "desktop-file-validate refuses the menu entry");
    }
    for (const QString& name : names)
        QVERIFY2(file_bytes(folder + QLatin1Char('/') + name) ==
                     file_bytes(QStringLiteral(QUORVEL_APP_DIR "/") + name),
                 qPrintable(name));
    QCOMPARE(read_registry_value(QStringLiteral("path")), folder);
    QVERIFY(QString::fromUtf8(file_bytes(entry))
                .contains(QStringLiteral("\nExec=\"%1/Quorvel\"\n").arg(folder)));

    // Started from elsewhere, the installed program finds its folder through
    // the registry value checked above, passes its template check and keeps
    // running with its course form.
    QProcess quorvel;
    quorvel.setProcessEnvironment(private_environment());
    quorvel.setWorkingDirectory(m_root->filePath(QStringLiteral("home")));
    quorvel.start(folder + QStringLiteral("/Quorvel"), {});
    QVERIFY(quorvel.waitForStarted(10000));
    // A timeout is the expected outcome: finishing within two seconds would mean that the program
    // gave up at start-up. It is then killed and waited for, so that it is gone before its folder
    // is deleted.
    QVERIFY2(!quorvel.waitForFinished(2000), qPrintable(quorvel.readAllStandardError()));
    QCOMPARE(quorvel.state(), QProcess::Running);
    quorvel.kill();
    QVERIFY(quorvel.waitForFinished(10000));
}

void TestSetupUnattended::size_limit_data() {
    QTest::addColumn<qint64>("limit"); // bytes a file may hold; < 0: the program's size less it
    QTest::addColumn<bool>("installs");

    // The program's size is known only at run time, so negative values are codes that size_limit
    // turns into bytes. For a program of 1000000 bytes, -1 gives 999999, -2 gives 500000 and -3
    // gives 1000000.
    QTest::newRow("nothing") << qint64(0) << false;
    QTest::newRow("one page") << qint64(4096) << false;
    QTest::newRow("half the program") << qint64(-2) << false;
    QTest::newRow("one byte short") << qint64(-1) << false;
    QTest::newRow("just enough") << qint64(-3) << true;
}

// Every file written under a file-size limit, as on a full disk: either the
// installation fails, says which file and why, lists only complete files and
// leaves the earlier installation and its recorded folder as they were, or
// it succeeds and every file is complete.
void TestSetupUnattended::size_limit() {
    QFETCH(qint64, limit);
    QFETCH(bool, installs);
    const QString source_folder = QStringLiteral(QUORVEL_APP_DIR);
    const qint64 program_size = QFileInfo(source_folder + QStringLiteral("/Quorvel")).size();
    // The codes must be resolved before run_setup, which takes a negative limit as no limit. A
    // file may grow to exactly the limit, so the program's own size is the smallest value that
    // lets it be written.
    if (limit == -1)
        limit = program_size - 1;
    else if (limit == -2)
        limit = program_size / 2;
    else if (limit == -3)
        limit = program_size;

    const QString folder = m_root->filePath(QStringLiteral("Quorvel"));
    QVERIFY(QDir().mkdir(folder));
    const QStringList names = {QStringLiteral("Quorvel"), QStringLiteral("Quorvel表.docx"),
                               QStringLiteral("使用说明.docx"), QStringLiteral("Quorvel.png")};
    for (const QString& name : names) {
        QFile old(folder + QLatin1Char('/') + name);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("earlier installation");
    }
    QVERIFY(write_registry_value(QStringLiteral("path"), QStringLiteral("/earlier/place")));

    QVERIFY(run_setup({QStringLiteral("--install"), folder}, limit));
    const QStringList listed = m_out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& path : listed) {
        const QString name = QFileInfo(path).fileName();
        if (name != QStringLiteral("Quorvel.png") && name != QStringLiteral("Quorvel.desktop"))
            QVERIFY2(file_bytes(path) == file_bytes(source_folder + QLatin1Char('/') + name),
                     qPrintable(path + QStringLiteral(" is listed but not complete")));
    }
    // Hidden files count too, so a temporary file left behind after success or failure would show
    // as a fifth entry.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), names.size());
    if (installs) {
        QVERIFY2(m_status == 0, qPrintable(m_err));
        QCOMPARE(listed.size(), names.size() + 1); // and the menu entry
        QCOMPARE(read_registry_value(QStringLiteral("path")), folder);
        return;
    }
    QCOMPARE(m_status, 1);
    // The program is the first and largest file, so it is the one refused.
    QVERIFY(listed.isEmpty());
    QVERIFY2(m_err.contains(QStringLiteral("“%1/Quorvel”：磁盘空间不足。").arg(folder)),
             qPrintable(m_err));
    // The old bytes show that the program is not written in place: truncating the existing file
    // would have lost them before the limit was reached.
    for (const QString& name : names)
        QCOMPARE(file_bytes(folder + QLatin1Char('/') + name), QByteArray("earlier installation"));
    QCOMPARE(read_registry_value(QStringLiteral("path")), QStringLiteral("/earlier/place"));
}

void TestSetupUnattended::uninstall_removes_the_installation() {
    QVERIFY(run_setup(
        {QStringLiteral("--install"), QStringLiteral("Q"), QStringLiteral("--shortcut")}));
    QVERIFY2(m_status == 0, qPrintable(m_err));
    // Saved before the second run, which overwrites m_out. Checking the listed paths covers the
    // icon and both entries as well as the copied files.
    const QStringList installed = m_out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString folder = m_root->filePath(QStringLiteral("Q"));

    QVERIFY(run_setup({QStringLiteral("--uninstall"), folder}));
    QVERIFY2(m_status == 0, qPrintable(m_err));
    for (const QString& path : installed)
        QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
    QVERIFY(!QFileInfo::exists(folder));
    // The Desktop folder stays although the installer created it in this test: only the entry
    // inside is removed.
    QVERIFY(QFileInfo::exists(m_root->filePath(QStringLiteral("home/Desktop"))));
    QVERIFY(read_registry_value(QStringLiteral("path")).isEmpty());
}

// A file of the user's keeps the folder; an entry of another installation
// and a recorded folder naming another installation stay.
void TestSetupUnattended::uninstall_keeps_what_is_not_its_own() {
    // The order matters: the second install records other as the folder and writes the desktop
    // entry, so both name an installation that is not the one removed afterwards.
    QVERIFY(run_setup({QStringLiteral("--install"), QStringLiteral("Q")}));
    QVERIFY(run_setup(
        {QStringLiteral("--install"), QStringLiteral("other"), QStringLiteral("--shortcut")}));
    QVERIFY2(m_status == 0, qPrintable(m_err));
    const QString folder = m_root->filePath(QStringLiteral("Q"));
    const QString notes = folder + QStringLiteral("/成绩.txt");
    QFile user_file(notes);
    QVERIFY(user_file.open(QIODevice::WriteOnly));
    user_file.write("01 85\n");
    user_file.close();
    const QString entry = m_root->filePath(QStringLiteral("home/Desktop/Quorvel.desktop"));
    const QByteArray other_entry = file_bytes(entry);

    QVERIFY(run_setup({QStringLiteral("--uninstall"), folder}));
    QVERIFY2(m_status == 0, qPrintable(m_err));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/Quorvel")));
    QVERIFY(QFileInfo::exists(notes));
    QCOMPARE(file_bytes(entry), other_entry);
    QCOMPARE(read_registry_value(QStringLiteral("path")),
             m_root->filePath(QStringLiteral("other")));
    QVERIFY(QFileInfo::exists(m_root->filePath(QStringLiteral("other/Quorvel"))));
}

void TestSetupUnattended::uninstall_of_no_folder_fails() {
    QVERIFY(run_setup({QStringLiteral("--uninstall"), m_root->filePath(QStringLiteral("none"))}));
    // Status 1 and not 64: the command line is valid, but there is no folder at that path, and the
    // message has to name it.
    QCOMPARE(m_status, 1);
    QVERIFY(m_err.contains(m_root->filePath(QStringLiteral("none"))));
}

QTEST_GUILESS_MAIN(TestSetupUnattended)
#include "tst_setup_unattended.moc"
