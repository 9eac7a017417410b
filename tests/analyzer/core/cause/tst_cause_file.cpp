/*
 * Appends cause texts to real files and reads them back, checking the results, the error texts and
 * the bytes on disk. Each test or data row works in its own temporary folder, so the only state
 * that could reach a later test is the process-wide file size limit and signal handler, which
 * failed_write_keeps_the_old_file changes and puts back. Saves are mostly checked through the raw
 * bytes, which show encoding and line ends, while the round trip and the imports go through
 * read_cause_file. Several tests also compare the folder's listing, so that a leftover temporary
 * file is noticed.
 */
#include "analyzer/core/cause/cause_file.h"

#include "common/gbk_codec.h"

#include "tests/support/file_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace quorvel;

// The cause file: appending saves, imports of any bytes, and failures that
// leave every file as it was.
class TstCauseFile : public QObject {
    Q_OBJECT

  private slots:
    void saves_append_with_crlf();
    void save_keeps_old_bytes_unchanged();
    void round_trip_data();
    void round_trip();
    void import_any_bytes_data();
    void import_any_bytes();
    void import_size_limit();
    void read_failures_data();
    void read_failures();
    void save_failures_data();
    void save_failures();
    void failed_write_keeps_the_old_file();
    void save_replaces_a_link();
};

namespace {

using test_files::contents;
using test_files::file_names;
using test_files::write_file;

// Bytes that are no text at all, the same in every run.
QByteArray noise(qsizetype size) {
    // The fixed seed lets a failure be repeated with the same bytes.
    QRandomGenerator generator(20261204);
    QByteArray bytes(size, Qt::Uninitialized);
    // bounded(256) yields 0 to 255, so NULs and broken multi-byte sequences can occur. The loop
    // sets every byte, which is why the array may start uninitialized.
    for (char& byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

} // namespace

void TstCauseFile::saves_append_with_crlf() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("高一原因分析.txt"));

    // The first save finds no file and has to create it; the second has to add to it.
    QVERIFY(append_cause_file(path, QStringLiteral("试题")).ok());
    QVERIFY(append_cause_file(path, QStringLiteral("原因")).ok());
    // 试题 CR LF 原因 CR LF in code page 936
    QCOMPARE(contents(path), QByteArray::fromHex("CAD4CCE20D0AD4ADD2F20D0A"));
    // The listing shows that a save leaves no temporary or backup file beside the result.
    QCOMPARE(file_names(folder.path()), QStringList{QStringLiteral("高一原因分析.txt")});
}

// The old contents are copied as bytes, never decoded and encoded again.
void TstCauseFile::save_keeps_old_bytes_unchanged() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("old.txt"));
    // damaged GBK, a NUL, no line end, and more than one copy piece
    const QByteArray old_bytes = QByteArray::fromHex("CAFF00D4") + noise(3 * 1024 * 1024 + 7);
    write_file(path, old_bytes);

    QVERIFY(append_cause_file(path, QStringLiteral("试题")).ok());
    // The old bytes lack a line end and none is put in: the new text starts directly behind the
    // last old byte.
    QCOMPARE(contents(path), old_bytes + QByteArray::fromHex("CAD4CCE20D0A"));
}

void TstCauseFile::round_trip_data() {
    QTest::addColumn<QString>("text");

    QTest::newRow("numbered Chinese lines")
        << QStringLiteral("1、试题偏容易，难度有待提高；\r\n2、试题偏难，成绩普遍不高；\r\n");
    // The rare character and the emoji are surrogate pairs in a QString and take four bytes in
    // GB18030, so a codec limited to two-byte characters would lose them.
    QTest::newRow("beyond GBK") << QStringLiteral("个别学生写错了“𠀀”字😀，欧元€。");
    // Saving nothing still writes the CR LF, and that alone is read back.
    QTest::newRow("empty text") << QString();
}

// What is saved comes back unchanged, plus the CR LF the save adds.
void TstCauseFile::round_trip() {
    QFETCH(QString, text);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("原因.txt"));

    QVERIFY(append_cause_file(path, text).ok());
    const Result<QString> read = read_cause_file(path);
    QVERIFY(read.ok());
    QCOMPARE(read.value(), text + QStringLiteral("\r\n"));
}

void TstCauseFile::import_any_bytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text"); // empty: only that it reads

    const QChar bad(QChar::ReplacementCharacter);
    QTest::newRow("empty file") << QByteArray() << QString();
    // FF starts no character, so it turns into one replacement character and decoding goes on at
    // the next byte; CCE2 must still give 题.
    QTest::newRow("invalid byte between characters")
        << QByteArray::fromHex("CAD4FFCCE2") << QStringLiteral("试") + bad + QStringLiteral("题");
    // CC is a lead byte whose second byte is missing at the end of the file.
    QTest::newRow("character cut off at the end")
        << QByteArray::fromHex("CAD4CC") << QStringLiteral("试") + bad;
    // NULs are kept as characters and must not end the text early.
    QTest::newRow("NUL bytes") << QByteArray::fromHex("CAD40000CCE2")
                               << QStringLiteral("试") + QChar(0) + QChar(0) + QStringLiteral("题");
    QTest::newRow("several megabytes of noise") << noise(5 * 1024 * 1024) << QString();
    // The text has to be recognised as UTF-8 although no mark says so, and its bare LF must not
    // become CR LF.
    QTest::newRow("UTF-8 from a Linux editor")
        << QStringLiteral("1、试题偏难；\n2、").toUtf8() << QStringLiteral("1、试题偏难；\n2、");
    // The mark serves to recognise the encoding and must not turn up as a first character of the
    // text.
    QTest::newRow("UTF-8 with byte-order mark")
        << "\xEF\xBB\xBF" + QStringLiteral("试题偏难；\r\n").toUtf8()
        << QStringLiteral("试题偏难；\r\n");
}

void TstCauseFile::import_any_bytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("in.txt"));
    write_file(path, bytes);

    const Result<QString> read = read_cause_file(path);
    QVERIFY(read.ok());
    // Damaged bytes count neither as a failure nor as a reason for a message.
    QVERIFY(read.error().isEmpty());
    // An empty expected text is meant literally only for the empty file. For the noise, whose
    // bytes are not empty, it means that the exact text is left open and at least one replacement
    // character must appear.
    if (!text.isEmpty() || bytes.isEmpty())
        QCOMPARE(read.value(), text);
    else
        QVERIFY(read.value().contains(QChar(QChar::ReplacementCharacter)));
}

// The limit itself is still accepted and one byte more is refused. The letter a takes one byte, so
// the number of characters read equals the number of bytes in the file.
void TstCauseFile::import_size_limit() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("big.txt"));
    write_file(path, QByteArray(cause_file_size_limit, 'a'));
    const Result<QString> at_limit = read_cause_file(path);
    QVERIFY(at_limit.ok());
    QCOMPARE(at_limit.value().size(), cause_file_size_limit);

    write_file(path, QByteArray(cause_file_size_limit + 1, 'a'));
    const Result<QString> over = read_cause_file(path);
    QVERIFY(!over.ok());
    QCOMPARE(over.error(), QStringLiteral("文件超过16 MB，不是原因分析文件。"));
}

void TstCauseFile::read_failures_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");

    QTest::newRow("missing file") << QStringLiteral("无.txt") << QStringLiteral("文件不存在。");
    QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("这是一个文件夹。");
    QTest::newRow("no name") << QString() << QStringLiteral("没有文件名。");
}

void TstCauseFile::read_failures() {
    QFETCH(QString, name);
    QFETCH(QString, error);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("folder")));

    // An empty name is passed on as an empty path; joined to the folder it would name the folder
    // itself and test another error.
    const Result<QString> read =
        read_cause_file(name.isEmpty() ? QString() : folder.filePath(name));
    QVERIFY(!read.ok());
    QCOMPARE(read.error(), error);
}

void TstCauseFile::save_failures_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");

    // The names are relative to a folder in which save_failures has put a file old.txt and an
    // empty folder named folder.
    QTest::newRow("missing folder")
        << QStringLiteral("missing/原因.txt") << QStringLiteral("文件夹不存在。");
    // Root may write into any folder, so a regular file stands in for a
    // folder that cannot be written to.
    QTest::newRow("folder is a file") << QStringLiteral("old.txt/原因.txt")
                                      << QStringLiteral("“old.txt”是一个文件，不是文件夹。");
    QTest::newRow("name of a folder")
        << QStringLiteral("folder") << QStringLiteral("已有同名的文件夹。");
    QTest::newRow("no name") << QString() << QStringLiteral("没有文件名。");
}

// A failed save gives its reason and leaves every file as it was.
void TstCauseFile::save_failures() {
    QFETCH(QString, name);
    QFETCH(QString, error);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray old_bytes = encode_gb18030(QStringLiteral("旧的分析\r\n"));
    write_file(folder.filePath(QStringLiteral("old.txt")), old_bytes);
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("folder")));
    // Taken after the set-up and before the save, so any difference later is the work of the
    // failed save.
    const QStringList before = file_names(folder.path());

    const QString path = name.isEmpty() ? QString() : folder.filePath(name);
    const Status saved = append_cause_file(path, QStringLiteral("新的分析"));
    QVERIFY(!saved.ok());
    QCOMPARE(saved.error(), error);
    QCOMPARE(file_names(folder.path()), before);
    QCOMPARE(contents(folder.filePath(QStringLiteral("old.txt"))), old_bytes);
    // The save must not have put a file into the folder whose name it was given.
    QVERIFY(file_names(folder.filePath(QStringLiteral("folder"))).isEmpty());
}

// A write that stops half way (here at a file size limit) leaves the old
// file whole and no temporary file behind.
void TstCauseFile::failed_write_keeps_the_old_file() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("原因.txt"));
    // The old 3000 bytes fit under the limit of 4096. The new text adds 1000 characters of two
    // bytes and a CR LF, which makes 5002, so the limit is reached inside the file being written
    // and not before it is begun.
    const QByteArray old_bytes = encode_gb18030(QString(1500, QChar(0x8BD5))); // 3000 bytes
    write_file(path, old_bytes);

    rlimit saved_limit{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
    // By default SIGXFSZ ends the process; when it is ignored, the write fails with an error that
    // the save can report.
    const auto saved_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved_limit;
    // Only the soft limit is lowered. A lowered hard limit could not be raised again without
    // privileges.
    small.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const Status saved = append_cause_file(path, QString(1000, QChar(0x9898)));
    // Limit and handler are put back before the result is checked, because a failing check returns
    // at once and would leave later tests under the small limit.
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved_limit), 0);
    std::signal(SIGXFSZ, saved_handler);

    QVERIFY(!saved.ok());
    QVERIFY(!saved.error().isEmpty());
    QCOMPARE(contents(path), old_bytes);
    QCOMPARE(file_names(folder.path()), QStringList{QStringLiteral("原因.txt")});
}

// A link planted at the chosen name is replaced by the saved file; what it
// points to is never written.
void TstCauseFile::save_replaces_a_link() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString elsewhere = folder.filePath(QStringLiteral("elsewhere.txt"));
    const QByteArray old_bytes = encode_gb18030(QStringLiteral("旧的分析\r\n"));
    write_file(elsewhere, old_bytes);
    const QString path = folder.filePath(QStringLiteral("原因.txt"));
    // The link is made at path and points to elsewhere.txt, so opening path for writing in the
    // ordinary way would change the other file.
    QVERIFY(QFile::link(elsewhere, path));

    const Status saved = append_cause_file(path, QStringLiteral("试题"));
    QVERIFY2(saved.ok(), qPrintable(saved.error()));
    QVERIFY(!QFileInfo(path).isSymLink());
    // The old text is read through the link, so the new file holds it as well as the added line.
    QCOMPARE(contents(path), old_bytes + QByteArray::fromHex("CAD4CCE20D0A"));
    QCOMPARE(contents(elsewhere), old_bytes);
}

QTEST_GUILESS_MAIN(TstCauseFile)
#include "tst_cause_file.moc"
