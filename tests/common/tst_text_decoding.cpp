/*
 * Table-driven tests that feed raw bytes to the text-file decoder and to the line-end conversion
 * and compare what comes back with a stored expectation. Qt Test runs each _data slot before the
 * slot of the same name, then calls that slot once for every row. A decoding row is judged three
 * ways: the encoding found, the lenient text, and a strict reading of the bytes after the
 * byte-order mark. The line-end rows stay in bytes throughout, so no decoding is involved there.
 */
#include "common/gbk_codec.h"
#include "common/text_decoding.h"

#include <QTest>

// Which encoding a text file is read in, and its line ends.
class TstTextDecoding : public QObject {
    Q_OBJECT

  private slots:
    void whole_file_data();
    void whole_file();
    void lone_cr_data();
    void lone_cr();
};

namespace {

// Mixes Chinese characters, full-width punctuation and ASCII digits, so one-byte and multi-byte
// sequences both occur.
const QString sample = QStringLiteral("试卷各题满分为：10;");

} // namespace

// The column names and types must match the QFETCH calls in whole_file, since Qt Test looks them
// up at run time.
void TstTextDecoding::whole_file_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<QString>("text");

    QTest::newRow("GB18030 as the program writes it") << encode_gb18030(sample) << false << sample;
    QTest::newRow("UTF-8 with Chinese") << sample.toUtf8() << true << sample;
    // The expected text has no leading U+FEFF: the mark chooses the encoding and is not part of
    // the text.
    QTest::newRow("UTF-8 with byte-order mark")
        << "\xEF\xBB\xBF" + sample.toUtf8() << true << sample;
    QTest::newRow("byte-order mark alone") << QByteArray("\xEF\xBB\xBF") << true << QString();
    // ASCII bytes mean the same in both encodings, so the text alone cannot show which was chosen;
    // this row pins the choice to GB18030 and shows that decoding keeps CR LF.
    QTest::newRow("plain ASCII") << QByteArray("10;20;\r\n") << false
                                 << QStringLiteral("10;20;\r\n");
    // valid GB18030 that is not UTF-8 once a byte is out of place
    QTest::newRow("UTF-8 with one bad byte is GB18030")
        << QByteArray("\xE8\xAF\x95\xFF") << false << decode_gb18030("\xE8\xAF\x95\xFF");
    // the rare GB18030 text whose bytes are valid UTF-8 ("浣犲ソ") reads as UTF-8
    QTest::newRow("GB18030 bytes that are valid UTF-8")
        << QStringLiteral("你好").toUtf8() << true << QStringLiteral("你好");
    // ED A0 80 follows the three-byte UTF-8 pattern but yields 0xD800, a surrogate, which UTF-8
    // forbids.
    QTest::newRow("encoded surrogate is not UTF-8")
        << QByteArray("\xED\xA0\x80") << false << decode_gb18030("\xED\xA0\x80");
    // C0 AF would spell "/" (0x2F) in two bytes, while UTF-8 allows just the shortest form.
    QTest::newRow("overlong form is not UTF-8")
        << QByteArray("\xC0\xAF") << false << decode_gb18030("\xC0\xAF");
    // The literal is split because a hex escape takes every hex digit that follows, so the "a"
    // would join \xFF. The mark settles the encoding even though the rest is malformed, and the
    // bad byte becomes U+FFFD.
    QTest::newRow("byte-order mark, then damage") << QByteArray("\xEF\xBB\xBF\xFF"
                                                                "a")
                                                  << true << QStringLiteral("\uFFFDa");
}

void TstTextDecoding::whole_file() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    QFETCH(QString, text);

    const TextFileEncoding found = text_file_encoding(bytes);
    // Checked apart from the text, because a wrong encoding can still give the right text for
    // ASCII.
    QCOMPARE(found.encoding == TextEncoding::utf8, utf8);
    QCOMPARE(decode_text_file(bytes), text);
    // the strict reading of the same bytes agrees wherever it accepts them
    const std::optional<QString> strict =
        decode_text_strict(QByteArrayView(bytes).sliced(found.bom_size), found.encoding);
    // When the strict reading refuses the bytes, the lenient text must show the damage. For EF BB
    // BF FF 61 the mark is cut off, FF 61 is refused, and the expected text holds U+FFFD before
    // the "a".
    if (strict)
        QCOMPARE(*strict, text);
    else
        QVERIFY(text.contains(QChar::ReplacementCharacter));
}

void TstTextDecoding::lone_cr_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("CR LF kept") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n");
    QTest::newRow("LF kept") << QByteArray("a\nb") << QByteArray("a\nb");
    QTest::newRow("lone CR") << QByteArray("a\rb\r") << QByteArray("a\nb\n");
    // The first CR is followed by another CR, so it counts as lone and becomes LF; the second
    // belongs to the CR LF pair and stays.
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << QByteArray("a\n\r\nb");
    // The last CR has no byte after it to look at, and must still count as lone.
    QTest::newRow("CR at the very end") << QByteArray("a\r\nb\r") << QByteArray("a\r\nb\n");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TstTextDecoding::lone_cr() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, expected);
    QCOMPARE(with_lone_cr_as_lf(bytes), expected);
}

QTEST_GUILESS_MAIN(TstTextDecoding)
#include "tst_text_decoding.moc"
