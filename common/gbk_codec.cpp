#include "common/gbk_codec.h"

#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace {

// iconv rather than QStringDecoder/QStringEncoder("GB18030"): Qt 6.4 (ICU's
// GB18030-2005) agrees on every GBK code, the euro byte 0x80 aside, but
// not beyond them. It reads FE59 as U+E81E and A6D9 as U+E78D where glibc
// reads U+9FB4 and U+FE10, writes U+9FB4..U+9FBB as four bytes where glibc
// writes two, and a stateless decoder drops a cut-off four-byte sequence
// instead of replacing it. Files written or read with those characters
// would change.
//
// One iconv conversion, opened and closed per call so no state is shared.
class Converter {
  public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {
        if (!isOpen())
            qWarning("iconv cannot convert from %s to %s", from, to);
    }
    ~Converter() {
        if (isOpen())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool isOpen() const { return m_cd != iconv_t(-1); }

    // Converts from `in` as far as it can, appending to `out`; returns 0 at
    // the end of the input, else the errno that stopped it (EILSEQ, EINVAL).
    // `in` and `left` are advanced past what was converted.
    int convert(const char*& in, size_t& left, QByteArray& out) {
        char buffer[4096];
        while (left > 0) {
            char* next = buffer;
            size_t room = sizeof buffer;
            const size_t r = iconv(m_cd, const_cast<char**>(&in), &left, &next, &room);
            const int error = r == size_t(-1) ? errno : 0;
            out.append(buffer, qsizetype(next - buffer));
            if (error == E2BIG)
                continue;
            if (error != 0) {
                iconv(m_cd, nullptr, nullptr, nullptr, nullptr); // reset the state
                return error;
            }
        }
        return 0;
    }

  private:
    iconv_t m_cd;
};

// The length of the UTF-8 sequence that starts with this byte.
size_t utf8_sequence_length(unsigned char lead) {
    if (lead < 0xC0)
        return 1;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    return 4;
}

} // namespace

QByteArray encode_gb18030(const QString& text) {
    QByteArray out;
    if (text.isEmpty())
        return out;
    Converter converter("GB18030", "UTF-8");
    if (!converter.isOpen())
        return out;
    const QByteArray utf8 = text.toUtf8();
    const char* in = utf8.constData();
    size_t left = size_t(utf8.size());
    while (converter.convert(in, left, out) != 0) {
        // A character GB18030 (as glibc has it) cannot take becomes "?".
        const size_t skip = qMin(left, utf8_sequence_length(static_cast<unsigned char>(*in)));
        in += skip;
        left -= skip;
        out.append('?');
    }
    return out;
}

QString decode_gb18030(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return QString();
    Converter converter("UTF-8", "GB18030");
    if (!converter.isOpen())
        return QString();
    QByteArray utf8;
    const char* in = bytes.constData();
    size_t left = size_t(bytes.size());
    while (converter.convert(in, left, utf8) != 0) {
        // Invalid or cut-off sequence: replace its first byte, go on after it.
        const bool euro = static_cast<unsigned char>(*in) == 0x80;
        utf8.append(euro ? "\xE2\x82\xAC" : "\xEF\xBF\xBD");
        ++in;
        --left;
    }
    return QString::fromUtf8(utf8);
}

std::optional<QString> decode_gb18030_strict(const QByteArray& bytes) {
    // Score lines are plain ASCII, which GB18030 leaves as it is; skipping
    // iconv for them keeps the reading of large files fast.
    const bool ascii = std::all_of(bytes.cbegin(), bytes.cend(), [](char byte) {
        return static_cast<unsigned char>(byte) < 0x80;
    });
    if (ascii)
        return QString::fromLatin1(bytes);
    Converter converter("UTF-8", "GB18030");
    if (!converter.isOpen())
        return std::nullopt;
    QByteArray utf8;
    const char* in = bytes.constData();
    size_t left = size_t(bytes.size());
    while (converter.convert(in, left, utf8) != 0) {
        if (static_cast<unsigned char>(*in) != 0x80)
            return std::nullopt;
        utf8.append("\xE2\x82\xAC");
        ++in;
        --left;
    }
    return QString::fromUtf8(utf8);
}
