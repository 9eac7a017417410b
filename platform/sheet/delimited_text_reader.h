#pragma once

#include "common/result.h"
#include "platform/sheet/sheet_grid.h"

#include <QByteArray>
#include <QString>

// A .csv or .tsv file's records as a sheet of text cells. The separator is a
// comma, a tab or a semicolon, whichever the first record holds most of
// (outside quotes); fields follow RFC 4180 quoting (a quoted field may hold
// separators, line breaks and doubled quotes). The text is UTF-8, with or
// without a byte-order mark, or GB18030, told apart as for score files.
// Row n of the sheet is record n, so cell names match a spreadsheet's view.
Result<SheetGrid> read_delimited_text(const QByteArray& bytes, const QString& sheet_name,
                                      const SheetReadLimits& limits);
