#pragma once

#include "platform/sheet/cell_ref.h"

#include <QString>

#include <optional>
#include <vector>

// The cells of one sheet of a grade sheet file (.xlsx, .xls, .csv, .tsv),
// as values a layout reader can judge: what a cell shows, not how.
struct GridCell {
    // A date is a number shown as a date (a date format, or a date cell);
    // it is kept apart so that it is never taken for a score.
    enum class Kind { empty, number, text, boolean, date, error };
    Kind kind = Kind::empty;
    double number = 0; // number, date serial, or 1/0 for a truth value
    QString text;      // text, or the error's name such as "#DIV/0!"

    static GridCell of_number(double v) { return {Kind::number, v, {}}; }
    static GridCell of_text(const QString& t) { return {Kind::text, 0, t}; }
    bool is_empty() const { return kind == Kind::empty; }
};

// One row that holds at least one cell; cells[c] is column c, up to the
// last cell that is not empty.
struct GridRow {
    int row = 0; // counted from 0, as CellRef counts
    std::vector<GridCell> cells;
};

// How much of a sheet is read. Reading stops at the first row or cell past
// these, so a sheet of a million rows costs no more than the limit.
struct SheetReadLimits {
    int max_rows = 0;    // rows that hold a cell; blank rows do not count
    int max_columns = 0; // a cell that is not empty at or right of this column stops reading
};

struct SheetGrid {
    QString sheet_name;
    std::vector<GridRow> rows; // rows holding a cell, top to bottom
    // Set when reading stopped at a limit: the first cell past it.
    std::optional<CellRef> beyond_rows;
    std::optional<CellRef> beyond_columns;
};

// Appends a cell to a row being read, leaving empty cells between; cells at
// or past the limit are not stored. Texts of blanks only count as empty.
// True when the cell was within the limit (or empty).
bool put_cell(GridRow& row, int column, GridCell cell, int max_columns);
