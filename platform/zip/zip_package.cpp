/*
 * Reads a zip into memory as named parts and writes the parts out again through libzip.
 * read_file() checks a file and hands its bytes to read_data(), which fills m_parts through
 * set_part(); save() takes the bytes from zip_data() and writes them to disk. A failing read or
 * write leaves its reason in m_error, which read_data() and zip_data() empty when they start.
 */
#include "platform/zip/zip_package.h"

#include "common/whole_file.h"

#include <QFile>

#include <zip.h>

#include <algorithm>
#include <memory>

namespace {

const QString content_types_name = QStringLiteral("[Content_Types].xml");

// 1980-01-01 00:00:00 in MS-DOS form, the earliest time a zip entry can hold.
constexpr zip_uint16_t fixed_dos_time = 0;
// Years since 1980 from bit 9, the month from bit 5, the day below: 1 January 1980 gives 0 + 32 +
// 1 = 33.
constexpr zip_uint16_t fixed_dos_date = (0 << 9) | (1 << 5) | 1;

// Copies the text, which belongs to the error, so this has to run before zip_error_fini() or
// zip_discard() ends it.
QString zip_error_text(zip_error_t* error) {
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

// Closes without writing anything back, which suits an archive opened for reading.
struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct SourceFreer {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

} // namespace

bool ZipPackage::read_file(const QString& path) {
    QFile file(path);
    if (!file.exists()) {
        m_error = QStringLiteral("文件不存在：%1").arg(path);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("无法打开文件 %1：%2").arg(path, file.errorString());
        return false;
    }
    // Checked before readAll(), so a file beyond the limit is not loaded; one of exactly 256 MiB
    // still passes.
    if (file.size() > max_file_size) {
        m_error = QStringLiteral("文件过大：%1").arg(path);
        return false;
    }
    const QByteArray data = file.readAll();
    // readAll() has no failure result of its own, so a broken read shows in error() alone.
    if (file.error() != QFileDevice::NoError) {
        m_error = QStringLiteral("读取文件 %1 失败：%2").arg(path, file.errorString());
        return false;
    }
    if (!read_data(data)) {
        m_error = QStringLiteral("%1：%2").arg(path, m_error);
        return false;
    }
    return true;
}

bool ZipPackage::read_data(const QByteArray& zip_data) {
    // The old parts go first, and each failure below leaves the package empty, so a caller gets
    // all parts of the new zip or none.
    m_parts.clear();
    m_error.clear();

    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. It is not copied either, so zip_data has to
    // outlive the archive, which closes when this function returns.
    std::unique_ptr<zip_source_t, SourceFreer> source(
        zip_source_buffer_create(zip_data.constData(), zip_uint64_t(zip_data.size()), 0, &error));
    if (!source) {
        m_error = QStringLiteral("不是有效的 zip 文件（%1）").arg(zip_error_text(&error));
        zip_error_fini(&error);
        return false;
    }
    // A failed open leaves the source with us, and the unique_ptr frees it.
    std::unique_ptr<zip_t, ArchiveCloser> archive(
        zip_open_from_source(source.get(), ZIP_RDONLY, &error));
    if (!archive) {
        m_error = QStringLiteral("不是有效的 zip 文件（%1）").arg(zip_error_text(&error));
        zip_error_fini(&error);
        return false;
    }
    // The archive now owns the source.
    source.release();
    zip_error_fini(&error);

    const zip_int64_t entry_count = zip_get_num_entries(archive.get(), 0);
    qint64 unpacked = 0;
    for (zip_int64_t index = 0; index < entry_count; ++index) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), zip_uint64_t(index), 0, &stat) != 0 ||
            !(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE)) {
            m_error = QStringLiteral("zip 条目 %1 无法读取").arg(index);
            m_parts.clear();
            return false;
        }
        const QString name = QString::fromUtf8(stat.name);
        if (name.endsWith(u'/'))
            continue; // a folder entry holds no part
        unpacked += qint64(stat.size);
        // Judged by the declared size, before the buffer is allocated. Two entries of 300 MiB pass
        // one by one, but their sum of 600 MiB does not. The unsigned comparison catches a size of
        // 2^63 or more, which would be negative as qint64.
        if (stat.size > zip_uint64_t(max_unpacked_size) || unpacked > max_unpacked_size) {
            m_error = QStringLiteral("zip 内容过大");
            m_parts.clear();
            return false;
        }
        std::unique_ptr<zip_file_t, FileCloser> entry(
            zip_fopen_index(archive.get(), zip_uint64_t(index), 0));
        if (!entry) {
            m_error = QStringLiteral("zip 条目 %1 无法打开：%2")
                          .arg(name, zip_error_text(zip_get_error(archive.get())));
            m_parts.clear();
            return false;
        }
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        const zip_int64_t got = zip_fread(entry.get(), bytes.data(), stat.size);
        // Fewer bytes than declared would leave the end of the uninitialised buffer unset, so a
        // short read counts as damage.
        if (got < 0 || zip_uint64_t(got) != stat.size) {
            m_error = QStringLiteral("zip 条目 %1 已损坏：%2")
                          .arg(name, zip_error_text(zip_file_get_error(entry.get())));
            m_parts.clear();
            return false;
        }
        // If two entries share a name, the later one's bytes win, in the place of the first.
        set_part(name, bytes);
    }
    return true;
}

QStringList ZipPackage::part_names() const {
    QStringList names;
    for (const auto& [name, data] : m_parts)
        names.append(name);
    return names;
}

bool ZipPackage::contains(const QString& name) const {
    return std::any_of(m_parts.begin(), m_parts.end(),
                       [&](const auto& part) { return part.first == name; });
}

// A missing part and an empty one both give an empty array; contains() tells them apart.
QByteArray ZipPackage::part(const QString& name) const {
    for (const auto& [part_name, data] : m_parts)
        if (part_name == name)
            return data;
    return {};
}

void ZipPackage::set_part(const QString& name, const QByteArray& data) {
    for (auto& [part_name, part_data] : m_parts) {
        if (part_name == name) {
            part_data = data;
            return;
        }
    }
    m_parts.emplace_back(name, data);
}

void ZipPackage::remove_part(const QString& name) {
    std::erase_if(m_parts, [&](const auto& part) { return part.first == name; });
}

QByteArray ZipPackage::zip_data() {
    m_error.clear();
    if (m_parts.empty()) {
        m_error = QStringLiteral("文档包没有任何部件");
        return {};
    }
    // Pointers into m_parts, so the vector must not change until zip_close() is done. Parts a,
    // [Content_Types].xml, b are written as [Content_Types].xml, a, b.
    std::vector<const std::pair<QString, QByteArray>*> order;
    for (const auto& part : m_parts)
        if (part.first == content_types_name)
            order.push_back(&part);
    for (const auto& part : m_parts)
        if (part.first != content_types_name)
            order.push_back(&part);

    zip_error_t error;
    zip_error_init(&error);
    std::unique_ptr<zip_source_t, SourceFreer> target(
        zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!target) {
        m_error = zip_error_text(&error);
        zip_error_fini(&error);
        return {};
    }
    // A plain pointer, because a successful zip_close() frees the archive and a closer would then
    // discard it a second time.
    zip_t* archive = zip_open_from_source(target.get(), ZIP_TRUNCATE, &error);
    if (!archive) {
        m_error = zip_error_text(&error);
        zip_error_fini(&error);
        return {};
    }
    zip_error_fini(&error);
    // The archive takes one reference at open and drops it at close; keep ours
    // so the written bytes can be read back afterwards.
    zip_source_keep(target.get());

    // The error lives in the archive, so its text is taken before the archive is discarded.
    auto fail = [&](const QString& what) {
        m_error = QStringLiteral("%1：%2").arg(what, zip_error_text(zip_get_error(archive)));
        zip_discard(archive);
        return QByteArray();
    };
    for (const auto* part : order) {
        // The part buffers stay alive until zip_close, which reads them.
        zip_source_t* source = zip_source_buffer(archive, part->second.constData(),
                                                 zip_uint64_t(part->second.size()), 0);
        if (!source)
            return fail(part->first);
        // On success the archive owns the source; after a failure it is still ours to free.
        const zip_int64_t index = zip_file_add(archive, part->first.toUtf8().constData(), source,
                                               ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            return fail(part->first);
        }
        // Left alone, the entry would get the current time, and two writes of the same parts would
        // differ.
        if (zip_file_set_dostime(archive, zip_uint64_t(index), fixed_dos_time, fixed_dos_date, 0) !=
                0 ||
            zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 9) != 0)
            return fail(part->first);
    }
    // The compressing and writing happen here. A failed close leaves the archive open, so fail()
    // may still discard it.
    if (zip_close(archive) != 0)
        return fail(QStringLiteral("zip 写入失败"));

    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(target.get(), &stat) != 0 || zip_source_open(target.get()) != 0) {
        m_error = zip_error_text(zip_source_error(target.get()));
        return {};
    }
    QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
    const zip_int64_t got = zip_source_read(target.get(), bytes.data(), stat.size);
    zip_source_close(target.get());
    if (got < 0 || zip_uint64_t(got) != stat.size) {
        m_error = zip_error_text(zip_source_error(target.get()));
        return {};
    }
    return bytes;
}

bool ZipPackage::save(const QString& path) {
    const QByteArray bytes = zip_data();
    // Empty means failure, since even the smallest zip has an end record; zip_data() has set
    // m_error.
    if (bytes.isEmpty())
        return false;
    const Status written = write_whole_file(path, bytes);
    if (!written.ok()) {
        m_error = QStringLiteral("无法写入 %1：%2").arg(path, written.error());
        return false;
    }
    return true;
}
