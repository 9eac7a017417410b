/*
 * Lists and reads the sheets of a score file by handing it to the reader that fits. The extension
 * first separates delimited text from workbooks; for a workbook, the first bytes then choose
 * between the two Excel readers. Both public functions take the same route, so a name that
 * sheet_file_sheet_names() returns for a text file is the one read_sheet_file() accepts. Each call
 * opens the file afresh and keeps nothing between calls.
 */
#include "platform/sheet/sheet_file.h"

#include "common/file_failures.h"
#include "platform/sheet/delimited_text_reader.h"
#include "platform/sheet/xls_sheet_reader.h"
#include "platform/sheet/xlsx_sheet_reader.h"

#include <QFile>
#include <QFileInfo>

namespace {

enum class Content { zip, compound_file, other };

// Excel files are told by their first bytes, so that an .xls saved as .xlsx
// (or the other way round) still reads.
Content content_of(const QString& path) {
    QFile file(path);
    // A file that cannot be opened is reported by the callers as not being a workbook.
    if (!file.open(QIODevice::ReadOnly))
        return Content::other;
    const QByteArray start = file.read(8);
    if (start.startsWith("PK\x03\x04"))
        return Content::zip;
    // All eight bytes have to match, so a shorter file falls through to other.
    if (start == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return Content::compound_file;
    return Content::other;
}

Result<QByteArray> read_text_file(const QString& path) {
    QFile file(path);
    if (!file.exists())
        return failure(QStringLiteral("文件不存在。"));
    if (!file.open(QIODevice::ReadOnly))
        return failure(read_failure_reason(path));
    // Checked before reading, so an oversized file is not loaded into memory.
    if (file.size() > delimited_text_size_limit)
        return failure(QStringLiteral("文件太大，不是成绩表。"));
    // The size is known to be within the limit: read no more than that.
    QByteArray bytes = file.read(file.size() + 1);
    if (file.error() != QFileDevice::NoError)
        return failure(QStringLiteral("读取时出错。"));
    if (bytes.size() > delimited_text_size_limit)
        return failure(QStringLiteral("文件太大，不是成绩表。"));
    return success(std::move(bytes));
}

QString not_a_workbook() {
    return QStringLiteral("不是有效的 Excel 工作簿。");
}

} // namespace

std::optional<SheetFileKind> sheet_file_kind(const QString& path) {
    // Only the part after the last dot counts, so "scores.2.CSV" is delimited text.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"xlsx")
        return SheetFileKind::xlsx;
    if (suffix == u"xls")
        return SheetFileKind::xls;
    if (suffix == u"csv" || suffix == u"tsv")
        return SheetFileKind::delimited_text;
    return std::nullopt;
}

Result<QStringList> sheet_file_sheet_names(const QString& path) {
    const std::optional<SheetFileKind> kind = sheet_file_kind(path);
    if (!kind)
        return failure(QStringLiteral("不是成绩表（.xlsx、.xls、.csv 或 .tsv）。"));
    if (*kind == SheetFileKind::delimited_text) {
        if (!QFile::exists(path))
            return failure(QStringLiteral("文件不存在。"));
        // The text is not opened here, so a file can be listed and still fail to read.
        // "scores.2.csv" gives "scores.2".
        return success(QStringList{QFileInfo(path).completeBaseName()});
    }
    if (!QFile::exists(path))
        return failure(QStringLiteral("文件不存在。"));
    // From here the extension no longer matters: an .xls file with zip content goes to the .xlsx
    // reader.
    switch (content_of(path)) {
    case Content::zip: {
        XlsxSheetReader reader;
        if (const Status opened = reader.open(path); !opened.ok())
            return failure(opened.error());
        return success(reader.sheet_names());
    }
    case Content::compound_file: {
        XlsSheetReader reader;
        if (const Status opened = reader.open(path); !opened.ok())
            return failure(opened.error());
        return success(reader.sheet_names());
    }
    default:
        return failure(not_a_workbook());
    }
}

Result<SheetGrid> read_sheet_file(const QString& path, const QString& sheet,
                                  const SheetReadLimits& limits) {
    const std::optional<SheetFileKind> kind = sheet_file_kind(path);
    if (!kind)
        return failure(QStringLiteral("不是成绩表（.xlsx、.xls、.csv 或 .tsv）。"));
    if (*kind == SheetFileKind::delimited_text) {
        const QString name = QFileInfo(path).completeBaseName();
        // The name must match exactly, including case; an empty one means the only sheet.
        if (!sheet.isEmpty() && sheet != name)
            return failure(QStringLiteral("文件中没有工作表“%1”。").arg(sheet));
        Result<QByteArray> bytes = read_text_file(path);
        if (!bytes.ok())
            return failure(bytes.error());
        return read_delimited_text(bytes.value(), name, limits);
    }
    if (!QFile::exists(path))
        return failure(QStringLiteral("文件不存在。"));
    switch (content_of(path)) {
    case Content::zip: {
        XlsxSheetReader reader;
        if (const Status opened = reader.open(path); !opened.ok())
            return failure(opened.error());
        return reader.read(sheet, limits);
    }
    case Content::compound_file: {
        XlsSheetReader reader;
        if (const Status opened = reader.open(path); !opened.ok())
            return failure(opened.error());
        return reader.read(sheet, limits);
    }
    default:
        return failure(not_a_workbook());
    }
}
