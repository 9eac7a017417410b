/*
 * Checks that text and raw bytes put into the settings store come back as read_registry_value
 * should give them. init gives each run an empty configuration folder of its own, so no value
 * outlives the run that wrote it. Most cases write through write_registry_bytes or
 * write_registry_value and then read; the unreadable store is made by hand at the path of the
 * settings file. A missing, overlong or unreadable value is expected as an empty string, not as an
 * error.
 */
#include "common/gbk_codec.h"
#include "platform/registry/registry.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// The registry value "path" as the analysis program reads it.
class TestRegistry : public QObject {
    Q_OBJECT

  private slots:
    // QTest calls this before every test function and again before every data row.
    void init();
    void reads_value_data();
    void reads_value();
    void missing_value_reads_empty();
    void unreadable_store_reads_empty_data();
    void unreadable_store_reads_empty();
    void written_text_reads_back();

  private:
    // Owned through a pointer so that init can swap it; the folder is deleted with the object.
    std::unique_ptr<QTemporaryDir> m_config;
};

void TestRegistry::init() {
    m_config = std::make_unique<QTemporaryDir>();
    // Both settings point at the new folder, and they must be in place before a QSettings object
    // is created, since a path set later does not move an open store.
    qputenv("XDG_CONFIG_HOME", m_config->path().toLocal8Bit());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config->path());
}

void TestRegistry::reads_value_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("expected");

    // The length is given because a QByteArray made from a plain literal would stop at the first
    // NUL: 12 characters and the NUL make 13.
    QTest::newRow("folder with NUL")
        << QByteArray("/opt/quorvel\0", 13) << QStringLiteral("/opt/quorvel");
    // 12 characters, the NUL, 7 letters and 2 control bytes are 22; the 23rd byte is the literal's
    // own terminator.
    QTest::newRow("bytes after the NUL are dropped")
        << QByteArray("/opt/quorvel\0garbage\x01\x02", 23) << QStringLiteral("/opt/quorvel");
    QTest::newRow("no NUL at all") << QByteArray("/opt/q") << QStringLiteral("/opt/q");
    QTest::newRow("trailing spaces stay for the caller to trim")
        << QByteArray("/opt/q   \0", 10) << QStringLiteral("/opt/q   ");
    QTest::newRow("ANSI Chinese folder")
        << (encode_gb18030(QStringLiteral("/home/李老师/试卷分析")) + QByteArray(1, '\0'))
        << QStringLiteral("/home/李老师/试卷分析");
    // 250 bytes without a NUL still come back whole; one byte more gives nothing at all, not a
    // shortened text.
    QTest::newRow("exactly the buffer") << QByteArray(250, 'a') << QString(250, QLatin1Char('a'));
    QTest::newRow("longer than the buffer fails the query") << QByteArray(251, 'a') << QString();
    QTest::newRow("empty data") << QByteArray() << QString();
}

void TestRegistry::reads_value() {
    QFETCH(QByteArray, stored);
    QFETCH(QString, expected);
    QVERIFY(write_registry_bytes(QStringLiteral("path"), stored));
    QCOMPARE(read_registry_value(QStringLiteral("path")), expected);
}

void TestRegistry::missing_value_reads_empty() {
    // Two different misses: first there is no settings file yet, then the file exists but holds
    // another name.
    QCOMPARE(read_registry_value(QStringLiteral("path")), QString());
    QVERIFY(write_registry_value(QStringLiteral("other"), QStringLiteral("/x")));
    QCOMPARE(read_registry_value(QStringLiteral("path")), QString());
}

void TestRegistry::unreadable_store_reads_empty_data() {
    QTest::addColumn<bool>("folder_in_place");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("a folder where the file should be") << true << QByteArray();
    QTest::newRow("binary garbage") << false << QByteArray("\xff\xfe\0[[[path=\x01\0", 14);
}

void TestRegistry::unreadable_store_reads_empty() {
    QFETCH(bool, folder_in_place);
    QFETCH(QByteArray, content);
    // QSettings derives this file name from the organization name, so it must match the one
    // written_text_reads_back opens.
    const QString file = m_config->path() + QStringLiteral("/Brenmoor.conf");
    if (folder_in_place) {
        QVERIFY(QDir().mkpath(file));
    } else {
        // The QFile closes at the end of this block, which puts the bytes on disk before the read
        // below.
        QFile garbage(file);
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write(content);
    }
    QCOMPARE(read_registry_value(QStringLiteral("path")), QString());
}

void TestRegistry::written_text_reads_back() {
    const QString folder = QStringLiteral("/home/王/Quorvel 安装");
    QVERIFY(write_registry_value(QStringLiteral("path"), folder));
    QCOMPARE(read_registry_value(QStringLiteral("path")), folder);
    // the stored data are the ANSI bytes and their terminating NUL
    const QSettings store(QSettings::NativeFormat, QSettings::UserScope,
                          QStringLiteral("Brenmoor"));
    // Read through QSettings directly: a wrong encoding that writer and reader share would cancel
    // out in the comparison above.
    QCOMPARE(store.value(QStringLiteral("path")).toByteArray(),
             encode_gb18030(folder) + QByteArray(1, '\0'));
}

QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
