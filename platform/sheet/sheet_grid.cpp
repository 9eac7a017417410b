/*
 * Stores a cell in a row that grows on demand; blank cells are dropped and succeed at any column,
 * while content beyond max_columns returns false.
 */
#include "platform/sheet/sheet_grid.h"

bool put_cell(GridRow& row, int column, GridCell cell, int max_columns) {
    if (cell.kind == GridCell::Kind::text && cell.text.trimmed().isEmpty())
        cell = GridCell{};
    if (cell.is_empty())
        return true;
    if (column >= max_columns)
        return false;
    if (std::size_t(column) >= row.cells.size())
        row.cells.resize(std::size_t(column) + 1);
    row.cells[std::size_t(column)] = std::move(cell);
    return true;
}
