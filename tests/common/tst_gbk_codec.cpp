/*
 * Checks the GB18030 encoder and its two decoders with fixed byte tables, an independent GBK
 * converter, a sweep over Unicode and seeded random input. The lenient decoder must return text
 * for any bytes, putting U+FFFD where they are malformed, while the strict one returns no value
 * for the same damage. Encoding replaces what it cannot express with "?". Bytes and text are not
 * fully symmetric: 0x80 and A2E3 both decode to the euro sign, but encoding yields only A2E3, so
 * round trips are checked starting from text.
 */
#include "common/gbk_codec.h"

#include <QRandomGenerator>
#include <QTest>

#include <iconv.h>

// encode_gb18030 / decode_gb18030 over glibc's iconv.
class TstGbkCodec : public QObject {
    Q_OBJECT

  private slots:
    void encode_data();
    void encode();
    void decode_data();
    void decode();
    void round_trip_data();
    void round_trip();
    void invalid_bytes_data();
    void invalid_bytes();
    void unencodable_text_data();
    void unencodable_text();
    void every_gbk_character_is_byte_for_byte_gbk();
    void every_character_survives_a_round_trip();
    void random_bytes_never_fail();
    void decode_strict_data();
    void decode_strict();
    void strict_agrees_with_lenient_decoding();
};

namespace {

// Turns hex digits into raw bytes, two digits for each byte, so "A2E3" gives the two bytes A2 and
// E3.
QByteArray bytes(const char* hex) {
    return QByteArray::fromHex(hex);
}

// The reference: glibc's own GBK table, a converter of its own.
QString decode_gbk_reference(const QByteArray& in, bool* ok) {
    // The target encoding comes first and the source second.
    iconv_t cd = iconv_open("UTF-8", "GBK");
    *ok = false;
    // A missing converter leaves ok false, just like an undefined code, so callers cannot tell the
    // two apart from the flag alone.
    if (cd == iconv_t(-1))
        return QString();
    // The callers pass one or two bytes, so 64 bytes of UTF-8 output are ample; longer input could
    // fail for lack of room.
    QByteArray out(64, '\0');
    // iconv takes a non-const input pointer although it only reads the bytes, hence the cast. It
    // advances both pointers and lowers both counts as it converts.
    char* ip = const_cast<char*>(in.constData());
    size_t il = size_t(in.size());
    char* op = out.data();
    size_t ol = size_t(out.size());
    *ok = iconv(cd, &ip, &il, &op, &ol) != size_t(-1) && il == 0;
    iconv_close(cd);
    // op now points just past the last byte written, so its distance from the start is the output
    // length. Without the cut the string would carry the NUL padding.
    out.truncate(qsizetype(op - out.data()));
    return QString::fromUtf8(out);
}

} // namespace

void TstGbkCodec::encode_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("full-mark prompt")
        << QStringLiteral("试卷各题满分为：") << bytes("CAD4BEEDB8F7CCE2C2FAB7D6CEAAA3BA");
    QTest::newRow("picture name") << QStringLiteral("频数分布") << bytes("C6B5CAFDB7D6B2BC");
    QTest::newRow("ASCII") << QStringLiteral("87.5 abc") << QByteArray("87.5 abc");
    QTest::newRow("mixed") << QStringLiteral("中文 1.5") << bytes("D6D0CEC420312E35");
    QTest::newRow("CR LF") << QStringLiteral("a\r\nb") << QByteArray("a\r\nb");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("middle dot and dash") << QStringLiteral("·—") << bytes("A1A4A1AA");
    QTest::newRow("euro is GB18030 A2E3") << QStringLiteral("€") << bytes("A2E3");
    // U+1F600 lies 62976 places after U+10000, whose code is 90308130. That is 4 steps of 12600, 9
    // of 1260, 123 of 10 and 6 single ones, which gives 94, 39, FC and 36.
    QTest::newRow("emoji four bytes") << QStringLiteral("😀") << bytes("9439FC36");
    QTest::newRow("U+0080 four bytes") << QStringLiteral("\u0080") << bytes("81308130");
    // The length is given explicitly because a QByteArray built from a plain literal would stop at
    // the NUL and be empty.
    QTest::newRow("NUL kept") << QString(QChar(u'\0')) << QByteArray(1, '\0');
}

void TstGbkCodec::encode() {
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    // Comparing hex text makes a failure show the differing bytes readably.
    QCOMPARE(encode_gb18030(text).toHex(' '), expected.toHex(' '));
}

void TstGbkCodec::decode_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("full-mark prompt")
        << bytes("CAD4BEEDB8F7CCE2C2FAB7D6CEAAA3BA") << QStringLiteral("试卷各题满分为：");
    QTest::newRow("ASCII") << QByteArray("12,3\r\n") << QStringLiteral("12,3\r\n");
    QTest::newRow("euro A2E3") << bytes("A2E3") << QStringLiteral("€");
    // The single byte 0x80 is accepted when decoding only; the encoder table above expects A2E3
    // for the same sign.
    QTest::newRow("euro as code page 936 writes it") << bytes("80") << QStringLiteral("€");
    QTest::newRow("euro 0x80 in text") << bytes("31803132") << QStringLiteral("1€12");
    QTest::newRow("emoji") << bytes("9439FC36") << QStringLiteral("😀");
    QTest::newRow("empty") << QByteArray() << QString();
}

void TstGbkCodec::decode() {
    QFETCH(QByteArray, input);
    QFETCH(QString, expected);
    QCOMPARE(decode_gb18030(input), expected);
}

void TstGbkCodec::round_trip_data() {
    QTest::addColumn<QString>("text");

    QTest::newRow("Chinese") << QStringLiteral("试卷各题满分为：第一题 10 分");
    QTest::newRow("rare CJK extension B") << QStringLiteral("𠀀𪚥");
    QTest::newRow("emoji") << QStringLiteral("😀👍🏽");
    QTest::newRow("euro") << QStringLiteral("€ 5");
    QTest::newRow("Latin") << QStringLiteral("ÄÖÜ ß é");
    QTest::newRow("Korean") << QStringLiteral("한국어");
    QTest::newRow("Japanese") << QStringLiteral("日本語ひらがなカタカナ");
    QTest::newRow("Greek Cyrillic") << QStringLiteral("Ελληνικά Русский");
    // U+FFFD has a GB18030 code of its own, so it must return as itself and not as the "?" used
    // for text that cannot be encoded.
    QTest::newRow("replacement character") << QStringLiteral("\uFFFD");
    QTest::newRow("NUL inside") << QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");
    QTest::newRow("vertical comma U+FE10") << QStringLiteral("\uFE10");
    // The highest code point is encoded as E3329A35, the last four-byte code in use; the invalid
    // rows try the code right after it.
    QTest::newRow("last code point") << QString::fromUcs4(U"\U0010FFFF");
}

void TstGbkCodec::round_trip() {
    QFETCH(QString, text);
    QCOMPARE(decode_gb18030(encode_gb18030(text)), text);
}

void TstGbkCodec::invalid_bytes_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("expected");

    const QString r(QChar(0xFFFD));
    QTest::newRow("FF") << bytes("FF") << r;
    // Each bad byte gets its own replacement character; runs are not merged into one.
    QTest::newRow("three FF") << bytes("FFFFFF") << r + r + r;
    QTest::newRow("lead byte at end") << bytes("CA") << r;
    QTest::newRow("lead byte at end after text") << bytes("41CA") << QStringLiteral("A") + r;
    // Only the lead byte is replaced. The blank cannot be a second byte, so decoding resumes there
    // and keeps it.
    QTest::newRow("lead then blank") << bytes("CA20") << r + QStringLiteral(" ");
    // Second bytes start at 0x40, so 0x41 completes a character here and is not read as the letter
    // A.
    QTest::newRow("lead then A is a GBK character") << bytes("CA41") << QStringLiteral("\u8504");
    QTest::newRow("lead then 7F") << bytes("CA7F") << r + QChar(0x7F);
    QTest::newRow("bad byte between characters")
        << bytes("CAD4FFBEED") << QStringLiteral("试") + r + QStringLiteral("卷");
    // After the first 81 is replaced, decoding restarts at the very next byte: 30 is read as the
    // digit 0, and the final 81 has nothing after it and is replaced too.
    QTest::newRow("cut four-byte sequence") << bytes("813081") << r + QStringLiteral("0") + r;
    // One step past E3329A35. E3 is replaced, 32 stays as "2", 9A cannot pair with 36 and is
    // replaced, and 36 stays as "6".
    QTest::newRow("beyond U+10FFFF")
        << bytes("E3329A36") << r + QStringLiteral("2") + r + QStringLiteral("6");
    // 0x80 stands alone and never acts as a lead byte, so the second one is not taken as its
    // trail.
    QTest::newRow("two 0x80 are two euros") << bytes("8080") << QStringLiteral("€€");
}

void TstGbkCodec::invalid_bytes() {
    QFETCH(QByteArray, input);
    QFETCH(QString, expected);
    QCOMPARE(decode_gb18030(input), expected);
}

void TstGbkCodec::unencodable_text_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Qt's UTF-8 conversion already turns a lone surrogate into "?".
    QTest::newRow("lone high surrogate") << QString(QChar(0xD800)) << QStringLiteral("?");
    QTest::newRow("lone low surrogate in text")
        << QStringLiteral("a") + QChar(0xDC00) + QStringLiteral("b") << QStringLiteral("a?b");
    QTest::newRow("private use U+E78D") << QStringLiteral("x\uE78Dy") << QStringLiteral("x?y");
    QTest::newRow("private use U+E864") << QStringLiteral("\uE864") << QStringLiteral("?");
}

// Never fails: what cannot be encoded is replaced and the rest is kept.
void TstGbkCodec::unencodable_text() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(decode_gb18030(encode_gb18030(text)), expected);
}

// Every character of glibc's GBK table (code page 936: all 21791 two-byte
// codes and 0x80) decodes alike, and encodes back to the same bytes except
// the euro sign.
void TstGbkCodec::every_gbk_character_is_byte_for_byte_gbk() {
    int characters = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        // The range also takes in trails that GBK does not define, such as 0x7F; the reference
        // rejects those pairs and they are skipped.
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            QByteArray code;
            code.append(char(lead)).append(char(trail));
            bool ok = false;
            const QString reference = decode_gbk_reference(code, &ok);
            if (!ok)
                continue;
            ++characters;
            QCOMPARE(decode_gb18030(code), reference);
            QCOMPARE(encode_gb18030(reference).toHex(), code.toHex());
        }
    }
    // Guards the loop itself: if the reference converter were unavailable, every pair would be
    // skipped and the comparisons above would pass without testing anything.
    QCOMPARE(characters, 21791);
    bool ok = false;
    // The single-byte code lies outside the two-byte loop. Only decoding is compared, since
    // encoding the euro sign gives A2E3.
    QCOMPARE(decode_gbk_reference(bytes("80"), &ok), QStringLiteral("€"));
    QVERIFY(ok);
    QCOMPARE(decode_gb18030(bytes("80")), QStringLiteral("€"));
}

// Every Unicode scalar value comes back from its bytes, apart from the few
// private-use code points glibc 2.36 cannot encode, which become "?".
void TstGbkCodec::every_character_survives_a_round_trip() {
    int question_marks = 0;
    // Works in blocks of 4096 code points so that a block that survives as a whole costs one
    // conversion; only a failing block is searched character by character.
    for (char32_t block = 0; block <= 0x10FFFF; block += 0x1000) {
        std::u32string text;
        for (char32_t c = block; c < block + 0x1000; ++c) {
            // Surrogates are not characters and cannot be encoded alone. The block at U+D000
            // therefore holds just its first 2048 code points.
            if (c < 0xD800 || c > 0xDFFF)
                text.push_back(c);
        }
        const QString original = QString::fromUcs4(text.data(), qsizetype(text.size()));
        if (decode_gb18030(encode_gb18030(original)) == original)
            continue;
        for (char32_t c : text) {
            const QString one = QString::fromUcs4(&c, 1);
            const QByteArray encoded = encode_gb18030(one);
            if (decode_gb18030(encoded) == one)
                continue;
            // A loss is tolerated only inside the private-use range U+E000 to U+F8FF, and only as
            // a plain "?". The failure text names the code point, for example U+E78D.
            QVERIFY2(encoded == "?" && c >= 0xE000 && c <= 0xF8FF,
                     qPrintable(QStringLiteral("U+%1").arg(uint(c), 4, 16, QChar(u'0'))));
            ++question_marks;
        }
    }
    // An upper limit and not an exact count, so a converter that can encode more of these code
    // points still passes.
    QVERIFY2(question_marks <= 24, qPrintable(QString::number(question_marks)));
}

void TstGbkCodec::random_bytes_never_fail() {
    // The fixed seed repeats the same inputs on every run, so a failure can be reproduced.
    QRandomGenerator random(936);
    for (int round = 0; round < 200; ++round) {
        // The upper bound is exclusive, giving 1 to 3999 bytes. Input is never empty, which is
        // what makes the isEmpty check below valid.
        QByteArray input(int(random.bounded(1, 4000)), '\0');
        for (char& byte : input)
            byte = char(random.bounded(256));
        const QString text = decode_gb18030(input);
        QVERIFY(!text.isEmpty());
        // The round trip starts from the decoded text, because damaged input and 0x80 do not come
        // back as the same bytes.
        QCOMPARE(decode_gb18030(encode_gb18030(text)), text);
    }
}

void TstGbkCodec::decode_strict_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("expected");

    QTest::newRow("full-mark prompt")
        << bytes("CAD4BEEDB8F7CCE2C2FAB7D6CEAAA3BA") << true << QStringLiteral("试卷各题满分为：");
    // The explicit length of 6 keeps the NUL and the three bytes after it.
    QTest::newRow("ASCII with NUL") << QByteArray("8,\0,15", 6) << true
                                    << QStringLiteral("8,") + QChar(u'\0') + QStringLiteral(",15");
    QTest::newRow("euro as code page 936 writes it")
        << bytes("318032") << true << QStringLiteral("1€2");
    QTest::newRow("four-byte emoji") << bytes("9439FC36") << true << QStringLiteral("😀");
    // Empty input is valid: the result holds an empty string, which differs from the missing value
    // of a refusal.
    QTest::newRow("empty") << QByteArray() << true << QString();
    QTest::newRow("FF") << bytes("FF") << false << QString();
    QTest::newRow("lead byte at end") << bytes("41CA") << false << QString();
    QTest::newRow("lead then blank") << bytes("CA20") << false << QString();
    QTest::newRow("bad byte between characters") << bytes("CAD4FFBEED") << false << QString();
    QTest::newRow("cut four-byte sequence") << bytes("813081") << false << QString();
    QTest::newRow("beyond U+10FFFF") << bytes("E3329A36") << false << QString();
}

void TstGbkCodec::decode_strict() {
    QFETCH(QByteArray, input);
    QFETCH(bool, valid);
    QFETCH(QString, expected);
    const std::optional<QString> text = decode_gb18030_strict(input);
    QCOMPARE(text.has_value(), valid);
    // A refused input has no text to read, so the expected column is ignored in those rows.
    if (valid)
        QCOMPARE(*text, expected);
}

// Where the strict decoding accepts, it reads exactly what the lenient one
// reads; where it refuses, the lenient one had to replace something.
void TstGbkCodec::strict_agrees_with_lenient_decoding() {
    QRandomGenerator random(18030);
    int refused = 0;
    for (int round = 0; round < 2000; ++round) {
        QByteArray input(int(random.bounded(0, 12)), '\0');
        // A coin flip limits about half the bytes to ASCII. With fully random bytes few of the
        // longer inputs would be valid, and the strict decoder would seldom accept.
        for (char& byte : input)
            byte = char(random.bounded(2) ? random.bounded(0x80) : random.bounded(256));
        const std::optional<QString> strict = decode_gb18030_strict(input);
        const QString lenient = decode_gb18030(input);
        if (strict)
            QCOMPARE(*strict, lenient);
        else
            QVERIFY2(lenient.contains(QChar(0xFFFD)), input.toHex(' ').constData());
        refused += strict ? 0 : 1;
    }
    // Both branches must have been taken, or the agreement would be shown for one side only.
    QVERIFY(refused > 0 && refused < 2000);
}

QTEST_GUILESS_MAIN(TstGbkCodec)
#include "tst_gbk_codec.moc"
