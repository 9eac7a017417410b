/*
 * Picks an encoding for a file's bytes, decodes them strictly or leniently, and evens out line
 * ends. decode_text_file asks text_file_encoding itself, whereas decode_text_strict relies on the
 * caller to pass the encoding.
 */
#include "common/text_decoding.h"

#include "common/gbk_codec.h"

#include <cstring>

namespace {

constexpr char utf8_bom[] = "\xEF\xBB\xBF";
// Given separately because the array also holds a terminating zero byte.
constexpr qsizetype utf8_bom_size = 3;

} // namespace

TextFileEncoding text_file_encoding(QByteArrayView bytes) {
    if (bytes.startsWith(QByteArrayView(utf8_bom, utf8_bom_size)))
        return {TextEncoding::utf8, utf8_bom_size};
    qsizetype first_high = 0;
    while (first_high < bytes.size() && static_cast<unsigned char>(bytes[first_high]) < 0x80)
        ++first_high;
    // plain ASCII reads the same either way
    if (first_high == bytes.size())
        return {TextEncoding::gb18030, 0};
    // Each ASCII byte is a whole character, so checking from the first high byte on is enough.
    if (bytes.sliced(first_high).isValidUtf8())
        return {TextEncoding::utf8, 0};
    return {TextEncoding::gb18030, 0};
}

std::optional<QString> decode_text_strict(QByteArrayView bytes, TextEncoding encoding) {
    // fromRawData wraps the caller's bytes without copying, so they must stay alive during the
    // call.
    if (encoding == TextEncoding::gb18030)
        return decode_gb18030_strict(QByteArray::fromRawData(bytes.data(), bytes.size()));
    if (!bytes.isValidUtf8())
        return std::nullopt;
    return QString::fromUtf8(bytes);
}

QString decode_text_file(const QByteArray& bytes) {
    const TextFileEncoding found = text_file_encoding(bytes);
    if (found.encoding == TextEncoding::gb18030)
        return decode_gb18030(bytes);
    return QString::fromUtf8(QByteArrayView(bytes).sliced(found.bom_size));
}

QByteArray with_lone_cr_as_lf(const QByteArray& bytes) {
    QByteArray out = bytes;
    const char* const data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype pos = 0;
    while (pos < size) {
        const void* const found = std::memchr(data + pos, '\r', std::size_t(size - pos));
        if (!found)
            break;
        const qsizetype at = static_cast<const char*>(found) - data;
        // A CR as the last byte counts as lone. In CR CR LF only the first one changes, giving LF
        // CR LF.
        if (at + 1 == size || data[at + 1] != '\n')
            out[at] = '\n'; // detaches on the first change only
        pos = at + 1;
    }
    return out;
}
