#pragma once

#include "common/result.h"
#include "platform/sheet/sheet_grid.h"

#include <QString>
#include <QStringList>

// Excel 97-2003 (.xls, BIFF) workbooks through libfreexl, which reads the
// format's compound file and texts in every code page; this file only turns
// its cells into sheet values.
class XlsSheetReader {
  public:
    XlsSheetReader() = default;
    ~XlsSheetReader();
    XlsSheetReader(const XlsSheetReader&) = delete;
    XlsSheetReader& operator=(const XlsSheetReader&) = delete;

    Status open(const QString& path);
    QStringList sheet_names() const { return m_names; }
    // The named sheet, or the first when sheet is empty.
    Result<SheetGrid> read(const QString& sheet, const SheetReadLimits& limits) const;

  private:
    const void* m_handle = nullptr;
    QStringList m_names;
};
