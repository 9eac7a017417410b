#pragma once

#include "platform/sheet/cell_ref.h"

#include "common/result.h"

#include <QString>

// Translates a formula in row-column notation ("=RC[-4]+RC[-3]", "=R2C3") as
// it stands in cell `at` into A1 notation ("C2+D2", "$C$2"). Text in double
// quotes is kept as it is; references are R or C with an optional offset in
// brackets or an absolute number, in either case. A reference that lands off
// the sheet, or a whole-row/whole-column reference, is an error. The A1
// formula comes without the leading "=".
Result<QString> r1c1_to_a1(const QString& formula, CellRef at);
