#pragma once

#include "platform/sheet/cell_ref.h"
#include "platform/sheet/sheet_value.h"

#include "common/result.h"

#include <QString>

#include <functional>

// The value of a cell as a formula sees it.
using CellLookup = std::function<SheetValue(CellRef)>;

// Computes an A1 formula (with or without the leading "=") the way a
// spreadsheet does, for the shapes our workbooks use: numbers, texts in
// double quotes, TRUE/FALSE, cell references on the same sheet, + - * / ^ &,
// the comparisons = <> < <= > >=, unary signs, parentheses and IF. An empty
// cell counts as 0 in arithmetic and as "" beside a text; texts compare
// without case and above every number. Spreadsheet errors (#VALUE!,
// #DIV/0!) are results; anything else (another function, a range, a syntax
// fault) fails with a message.
Result<SheetValue> evaluate_formula(const QString& formula, const CellLookup& cell);
