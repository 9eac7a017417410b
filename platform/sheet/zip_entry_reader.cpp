/*
 * Reads a zip archive through libzip, unpacking one entry at a time in pieces. open() has to
 * succeed first: without an archive contains() answers false and stream() fails. read() is a thin
 * layer over stream(), gathering the pieces into one array until its size limit is passed. Entry
 * names are matched without regard to case.
 */
#include "platform/sheet/zip_entry_reader.h"

#include "common/file_failures.h"

#include <QFile>

#include <zip.h>

#include <algorithm>

namespace {

struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

constexpr qint64 piece_size = 256 * 1024;

QString broken_entry(const QString& name) {
    return QStringLiteral("压缩包中的“%1”已损坏。").arg(name);
}

} // namespace

// Closes the archive without writing anything back, which suits one opened read-only.
void ZipEntryReader::Closer::operator()(zip* archive) const {
    zip_discard(archive);
}

ZipEntryReader::ZipEntryReader() = default;
ZipEntryReader::~ZipEntryReader() = default;

Status ZipEntryReader::open(const QString& path) {
    // Dropped before the checks, so a failed open leaves the reader empty instead of still serving
    // the previous file.
    m_archive.reset();
    if (!QFile::exists(path))
        return failure(QStringLiteral("文件不存在。"));
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive) {
        // Failures to open or read the file itself get the file's own reason; any other code is
        // reported as a broken archive.
        if (code == ZIP_ER_OPEN || code == ZIP_ER_READ)
            return failure(read_failure_reason(path));
        return failure(QStringLiteral("不是有效的 Excel 工作簿（压缩包已损坏）。"));
    }
    m_archive.reset(archive);
    return success();
}

bool ZipEntryReader::contains(const QString& name) const {
    return m_archive &&
           zip_name_locate(m_archive.get(), name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
}

Result<QByteArray> ZipEntryReader::read(const QString& name, qint64 size_limit) const {
    QByteArray bytes;
    bool too_large = false;
    const Status streamed = stream(name, [&](const QByteArray& piece) {
        // Tested before appending, so the array never grows past the limit. Stopping early counts
        // as success in stream(), hence the separate flag.
        if (bytes.size() + piece.size() > size_limit) {
            too_large = true;
            return false;
        }
        bytes += piece;
        return true;
    });
    if (!streamed.ok())
        return failure(streamed.error());
    if (too_large)
        return failure(QStringLiteral("压缩包中的“%1”太大。").arg(name));
    return success(bytes);
}

Status ZipEntryReader::stream(const QString& name,
                              const std::function<bool(const QByteArray&)>& take) const {
    if (!m_archive)
        return failure(broken_entry(name));
    const zip_int64_t index =
        zip_name_locate(m_archive.get(), name.toUtf8().constData(), ZIP_FL_NOCASE);
    if (index < 0)
        return failure(QStringLiteral("压缩包中没有“%1”。").arg(name));
    std::unique_ptr<zip_file_t, FileCloser> entry(
        zip_fopen_index(m_archive.get(), zip_uint64_t(index), 0));
    if (!entry)
        return failure(broken_entry(name));
    // Small parts get a buffer of their own size; the stated size only sizes
    // the buffer, reading goes on to the real end either way.
    zip_stat_t stat;
    zip_stat_init(&stat);
    qint64 buffer_size = piece_size;
    // One byte beyond the stated size: a 1000-byte entry gets a 1001-byte buffer, while a 1 MiB
    // entry is held to 262144 bytes.
    if (zip_stat_index(m_archive.get(), zip_uint64_t(index), 0, &stat) == 0 &&
        (stat.valid & ZIP_STAT_SIZE))
        buffer_size = std::clamp<qint64>(qint64(stat.size) + 1, 1, piece_size);
    QByteArray piece(buffer_size, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(entry.get(), piece.data(), zip_uint64_t(piece.size()));
        if (got < 0)
            return failure(broken_entry(name));
        if (got == 0)
            return success();
        // Counted from bytes really unpacked. Pieces already handed over are not taken back, so a
        // caller must discard them on failure.
        total += got;
        if (total > max_entry_size)
            return failure(QStringLiteral("压缩包中的“%1”太大。").arg(name));
        if (!take(QByteArray(piece.constData(), qsizetype(got))))
            return success();
    }
}
