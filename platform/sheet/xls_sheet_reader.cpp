/*
 * Reads old binary Excel workbooks through libfreexl and turns their cells into a SheetGrid.
 * open() has to succeed first: it keeps the library handle in m_handle and the sheet names in
 * m_names, whose positions are the worksheet indexes read() passes back to the library. read()
 * then walks one sheet row by row and stops early, still with success, when a column or row limit
 * is passed. The destructor or the next open() closes the handle.
 */
#include "platform/sheet/xls_sheet_reader.h"

#include "common/file_failures.h"

#include <QFile>

#include <freexl.h>

namespace {

QString broken_workbook() {
    return QStringLiteral("不是有效的 Excel 97-2003 工作簿。");
}

// Dates and times arrive from freexl as text, so the number stays 0 and the text carries the
// value.
GridCell cell_of(const FreeXL_CellValue& value) {
    switch (value.type) {
    case FREEXL_CELL_INT:
        return GridCell::of_number(value.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return GridCell::of_number(value.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return GridCell::of_text(QString::fromUtf8(value.value.text_value));
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return GridCell{GridCell::Kind::date, 0, QString::fromUtf8(value.value.text_value)};
    default:
        return GridCell{};
    }
}

} // namespace

XlsSheetReader::~XlsSheetReader() {
    if (m_handle)
        freexl_close(m_handle);
}

Status XlsSheetReader::open(const QString& path) {
    if (m_handle)
        freexl_close(m_handle);
    // Reset at once, since a return before the new handle is stored would otherwise leave the
    // destructor closing the old one a second time.
    m_handle = nullptr;
    m_names.clear();
    if (!QFile::exists(path))
        return failure(QStringLiteral("文件不存在。"));
    const void* handle = nullptr;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &handle);
    if (opened != FREEXL_OK) {
        // A failed open may still have handed out a handle; it is closed here because m_handle
        // does not take it over.
        if (handle)
            freexl_close(handle);
        return failure(opened == FREEXL_FILE_NOT_FOUND ? read_failure_reason(path)
                                                       : broken_workbook());
    }
    m_handle = handle;
    unsigned int password = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK &&
        password == FREEXL_BIFF_OBFUSCATED)
        return failure(QStringLiteral("工作簿有密码保护，无法读取。"));
    unsigned int count = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return failure(broken_workbook());
    // The library takes a 16-bit sheet index, so k stops at 65535 instead of wrapping round to
    // sheet 0 in the cast.
    for (unsigned int k = 0; k < count && k <= 0xFFFF; ++k) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(k), &name) !=
                FREEXL_OK ||
            !name)
            return failure(broken_workbook());
        m_names << QString::fromUtf8(name);
    }
    if (m_names.isEmpty())
        return failure(QStringLiteral("工作簿中没有工作表。"));
    return success();
}

Result<SheetGrid> XlsSheetReader::read(const QString& sheet, const SheetReadLimits& limits) const {
    const qsizetype index = sheet.isEmpty() ? 0 : m_names.indexOf(sheet);
    if (!m_handle || index < 0 || index >= m_names.size())
        return failure(QStringLiteral("工作簿中没有工作表“%1”。").arg(sheet));
    SheetGrid grid;
    grid.sheet_name = m_names[index];
    const QString broken = QStringLiteral("工作表“%1”已损坏。").arg(grid.sheet_name);
    unsigned int rows = 0;
    unsigned short columns = 0;
    // The dimension and cell calls act on the active worksheet, so selecting has to come first.
    if (freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(index)) != FREEXL_OK ||
        freexl_worksheet_dimensions(m_handle, &rows, &columns) != FREEXL_OK)
        return failure(broken);
    for (unsigned int r = 0; r < rows; ++r) {
        GridRow row{int(r), {}};
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(m_handle, r, c, &value) != FREEXL_OK)
                return failure(broken);
            if (!put_cell(row, c, cell_of(value), limits.max_columns)) {
                grid.beyond_columns = CellRef{int(r), c};
                return success(std::move(grid));
            }
        }
        if (row.cells.empty())
            continue;
        // Rows without cells were skipped above and use up none of the limit: with max_rows 2, the
        // third row that holds cells sets beyond_rows and ends the read.
        if (int(grid.rows.size()) >= limits.max_rows) {
            grid.beyond_rows = CellRef{int(r), 0};
            return success(std::move(grid));
        }
        grid.rows.push_back(std::move(row));
    }
    return success(std::move(grid));
}
