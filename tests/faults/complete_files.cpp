/*
 * Checks finished zip, bitmap and PDF files from the outside and reports the first problem found
 * as text. Zips are read through with libzip and their XML parts parsed with pugixml; bitmaps are
 * measured against their own header and then decoded by Qt; PDFs are checked at their start and
 * end. Checks run from cheap to thorough, and the early ones guard the later reads, such as the
 * length test before the header fields are taken out.
 */
#include "tests/faults/complete_files.h"

#include <QFile>
#include <QImage>
#include <QtEndian>

#include <pugixml.hpp>
#include <zip.h>

#include <memory>

namespace complete_files {

namespace {

// The flag is separate from the result because an empty file and one that does not open both give
// an empty array.
QByteArray file_bytes(const QString& path, bool* opened) {
    QFile file(path);
    *opened = file.open(QIODevice::ReadOnly);
    return *opened ? file.readAll() : QByteArray();
}

} // namespace

QString zip_problem(const QString& path) {
    int error = 0;
    // The deleter closes the archive without writing anything back, and unique_ptr does not call
    // it for a null archive. ZIP_CHECKCONS asks libzip for extra consistency checks on opening.
    const std::unique_ptr<zip_t, decltype(&zip_discard)> archive(
        zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error),
        &zip_discard);
    if (!archive)
        return QStringLiteral("zip does not open (libzip error %1)").arg(error);
    const zip_int64_t entries = zip_get_num_entries(archive.get(), 0);
    // An archive without entries can open without error, so it is refused here.
    if (entries <= 0)
        return QStringLiteral("zip holds no entries");
    for (zip_int64_t i = 0; i < entries; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(archive.get(), zip_uint64_t(i), 0));
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &stat) != 0)
            return QStringLiteral("no size for %1").arg(name);
        // Declared after the archive and so closed before it, at the end of each round of the
        // loop.
        const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> entry(
            zip_fopen_index(archive.get(), zip_uint64_t(i), 0), &zip_fclose);
        if (!entry)
            return QStringLiteral("%1 does not open").arg(name);
        // Sized to the uncompressed length; the bytes are used only after the read has filled them
        // all.
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        // Reading to the end makes libzip check the CRC.
        const zip_int64_t got = zip_fread(entry.get(), bytes.data(), stat.size);
        // One more read must return 0. A 1 would mean data beyond the stated size, and -1 an error
        // such as a CRC mismatch found at the end.
        char past_end;
        if (got != zip_int64_t(stat.size) || zip_fread(entry.get(), &past_end, 1) != 0)
            return QStringLiteral("%1 does not read back whole").arg(name);
        if (!name.endsWith(QStringLiteral(".xml")) && !name.endsWith(QStringLiteral(".rels")))
            continue;
        pugi::xml_document xml;
        const pugi::xml_parse_result parsed =
            xml.load_buffer(bytes.constData(), std::size_t(bytes.size()));
        if (!parsed)
            return QStringLiteral("%1: %2").arg(name, QString::fromUtf8(parsed.description()));
    }
    return {};
}

QByteArray zip_part(const QString& path, const QString& name) {
    int error = 0;
    const std::unique_ptr<zip_t, decltype(&zip_discard)> archive(
        zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error), &zip_discard);
    zip_stat_t stat;
    // The null test comes first, so zip_stat is not called on a missing archive. It also fills in
    // the index used to open the entry.
    if (!archive || zip_stat(archive.get(), name.toUtf8().constData(), 0, &stat) != 0)
        return {};
    const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> entry(
        zip_fopen_index(archive.get(), stat.index, 0), &zip_fclose);
    QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
    // A short or failed read gives an empty result rather than partly filled bytes.
    if (!entry || zip_fread(entry.get(), bytes.data(), stat.size) != zip_int64_t(stat.size))
        return {};
    return bytes;
}

QString bmp_problem(const QString& path) {
    bool opened = false;
    const QByteArray bytes = file_bytes(path, &opened);
    if (!opened)
        return QStringLiteral("does not open");
    // 54 bytes are the 14-byte file header and a 40-byte information header, so the fixed offsets
    // read below all lie inside the data.
    if (bytes.size() < 54 || !bytes.startsWith("BM"))
        return QStringLiteral("no bitmap header (%1 bytes)").arg(bytes.size());
    const quint32 declared = qFromLittleEndian<quint32>(bytes.constData() + 2);
    if (declared != quint32(bytes.size()))
        return QStringLiteral("%1 bytes, the header says %2").arg(bytes.size()).arg(declared);
    const quint32 pixels_at = qFromLittleEndian<quint32>(bytes.constData() + 10);
    const qint64 width = qFromLittleEndian<qint32>(bytes.constData() + 18);
    // A negative height marks rows stored from the top down; the number of rows is its absolute
    // value.
    const qint64 height = qAbs(qFromLittleEndian<qint32>(bytes.constData() + 22));
    const qint64 bits = qFromLittleEndian<quint16>(bytes.constData() + 28);
    // Rows are padded to a multiple of four bytes. For 5 pixels of 24 bits: 120 bits, (120 + 31) /
    // 32 = 4 words, so 16 bytes instead of 15.
    const qint64 row_bytes = (width * bits + 31) / 32 * 4;
    // A header size that agrees with the file does not prove that the pixels are all there, so the
    // rows are counted too.
    if (pixels_at + height * row_bytes > bytes.size())
        return QStringLiteral("%1 bytes hold no %2 rows of %3")
            .arg(bytes.size())
            .arg(height)
            .arg(row_bytes);
    if (QImage::fromData(bytes, "BMP").isNull())
        return QStringLiteral("does not decode");
    return {};
}

QString pdf_problem(const QString& path) {
    bool opened = false;
    const QByteArray bytes = file_bytes(path, &opened);
    if (!opened)
        return QStringLiteral("does not open");
    if (!bytes.startsWith("%PDF-"))
        return QStringLiteral("no PDF header (%1 bytes)").arg(bytes.size());
    // Line ends may follow the end marker, so they are trimmed before the comparison.
    const QByteArray tail = bytes.right(64).trimmed();
    if (!tail.endsWith("%%EOF") || !bytes.right(1024).contains("startxref"))
        return QStringLiteral("cut short (%1 bytes)").arg(bytes.size());
    return {};
}

} // namespace complete_files
