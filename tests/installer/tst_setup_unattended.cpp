#include "platform/registry/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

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

  private:
    // Runs the built installer in the private home; false when it hangs.
    bool run_setup(const QStringList& arguments);
    QProcessEnvironment private_environment() const;

    std::unique_ptr<QTemporaryDir> m_root;
    int m_status = -1;
    QString m_out;
    QString m_err;
};

void TestSetupUnattended::init() {
    m_root = std::make_unique<QTemporaryDir>();
    QDir(m_root->path()).mkpath(QStringLiteral("home"));
    QDir(m_root->path()).mkpath(QStringLiteral("config"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       m_root->filePath(QStringLiteral("config")));
}

QProcessEnvironment TestSetupUnattended::private_environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_root->filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       m_root->filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

bool TestSetupUnattended::run_setup(const QStringList& arguments) {
    QProcess setup;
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
    expected << folder + QStringLiteral("/Quorvel.png") << entry;
    QCOMPARE(m_out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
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
    QVERIFY2(!quorvel.waitForFinished(2000), qPrintable(quorvel.readAllStandardError()));
    QCOMPARE(quorvel.state(), QProcess::Running);
    quorvel.kill();
    QVERIFY(quorvel.waitForFinished(10000));
}

QTEST_GUILESS_MAIN(TestSetupUnattended)
#include "tst_setup_unattended.moc"
