#pragma once

#include "common/result.h"
#include "platform/sheet/sheet_grid.h"

#include <QString>
#include <QStringList>

#include <optional>

// A spreadsheet file of any kind a teacher may keep scores in, told by its
// extension in any case: .xlsx, .xls, .csv or .tsv.
enum class SheetFileKind { xlsx, xls, delimited_text };

std::optional<SheetFileKind> sheet_file_kind(const QString& path);

// A .csv or .tsv file larger than this is refused unread.
inline constexpr qint64 delimited_text_size_limit = 64LL * 1024 * 1024;

// The names of the file's sheets in workbook order; a .csv or .tsv file has
// one, its base name. The error is the reason, without the file's name.
Result<QStringList> sheet_file_sheet_names(const QString& path);

// One sheet of the file, the first when sheet is empty. A workbook saved
// under the other Excel extension is still read by its content.
Result<SheetGrid> read_sheet_file(const QString& path, const QString& sheet,
                                  const SheetReadLimits& limits);
