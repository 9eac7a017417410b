#pragma once

#include <QString>

#include <compare>
#include <optional>

// One cell of a sheet, counted from 0 (row 0 column 0 is "A1").
struct CellRef {
    int row = 0;
    int column = 0;
    auto operator<=>(const CellRef&) const = default;
};

// A rectangle of cells, both corners included.
struct CellRange {
    CellRef first;
    CellRef last;
};

// The size of a sheet in the spreadsheet format.
inline constexpr int sheet_max_rows = 1048576;
inline constexpr int sheet_max_columns = 16384;

inline bool on_sheet(CellRef cell) {
    return cell.row >= 0 && cell.row < sheet_max_rows && cell.column >= 0 &&
           cell.column < sheet_max_columns;
}

// "A", "B", ..., "Z", "AA", ... for columns 0, 1, ...
QString column_letters(int column);
// "A1" notation of a cell on the sheet.
QString a1_name(CellRef cell);
// The cell of an A1 name such as "B2" or "$B$2"; nullopt for anything else or
// a cell off the sheet.
std::optional<CellRef> parse_a1(const QString& name);
