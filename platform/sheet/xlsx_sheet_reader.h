#pragma once

#include "common/result.h"
#include "platform/sheet/sheet_grid.h"
#include "platform/sheet/zip_entry_reader.h"

#include <QString>
#include <QStringList>

#include <vector>

// Any .xlsx workbook's sheets read as cell values: shared and inline texts,
// numbers, the values formulas had when last computed, dates told from
// numbers by their format, sparse rows. The worksheet is read in pieces and
// reading stops at the limits, so memory stays bounded however long the sheet.
class XlsxSheetReader {
  public:
    // Reads the workbook's sheet list, texts and number formats.
    Status open(const QString& path);
    QStringList sheet_names() const;
    // The named sheet, or the first when sheet is empty.
    Result<SheetGrid> read(const QString& sheet, const SheetReadLimits& limits) const;

  private:
    Status load_sheets();
    Status load_shared_strings(const QString& part);
    Status load_date_styles(const QString& part);

    ZipEntryReader m_zip;
    QString m_workbook_part;
    std::vector<std::pair<QString, QString>> m_sheets; // name, part
    std::vector<QString> m_shared_strings;
    std::vector<bool> m_date_style; // by the cell's style index
};
