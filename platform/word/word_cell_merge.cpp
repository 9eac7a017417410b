// Merging neighbouring cells of one table row into one cell.

#include "platform/word/word_editing_p.h"

#include <cstring>
#include <string>
#include <vector>

namespace word_editing {

namespace {

bool is(pugi::xml_node node, const char* name) {
    return std::strcmp(node.name(), name) == 0;
}

// A cell holding nothing but one paragraph without content.
bool is_empty_cell(pugi::xml_node cell) {
    // Cell properties are skipped and anything but a paragraph, such as a nested table, counts as
    // content. A paragraph may hold only w:pPr; even a run without text makes the cell non-empty.
    // A cell without blocks also passes as empty.
    int blocks = 0;
    for (pugi::xml_node child : cell.children()) {
        if (child.type() != pugi::node_element || is(child, "w:tcPr"))
            continue;
        if (!is(child, "w:p") || ++blocks > 1)
            return false;
        for (pugi::xml_node inner : child.children())
            if (inner.type() == pugi::node_element && !is(inner, "w:pPr"))
                return false;
    }
    return true;
}

// A missing element falls through pugixml's null nodes to the default of 1; zero and negative
// values count as 1 too.
int grid_span(pugi::xml_node cell) {
    const int span = cell.child("w:tcPr").child("w:gridSpan").attribute("w:val").as_int(1);
    return span > 0 ? span : 1;
}

// Schema order of CT_TcPr: cnfStyle, tcW, gridSpan, then the rest.
void set_grid_span(pugi::xml_node properties, int span) {
    pugi::xml_node node = properties.child("w:gridSpan");
    if (!node) {
        pugi::xml_node before = properties.child("w:tcW");
        if (!before)
            before = properties.child("w:cnfStyle");
        node = before ? properties.insert_child_after("w:gridSpan", before)
                      : properties.prepend_child("w:gridSpan");
    }
    if (span <= 1) {
        properties.remove_child(node);
        return;
    }
    node.remove_attribute("w:val");
    node.append_attribute("w:val") = std::to_string(span).c_str();
}

} // namespace

// Expects both nodes to be cells of one row, first not after last. All refusals come before the
// first edit, so false means the row is unchanged. After a merge, the handles of all cells but the
// first are dead.
bool merge_cells(pugi::xml_node first, pugi::xml_node last, QString& error) {
    std::vector<pugi::xml_node> cells;
    for (pugi::xml_node cell = first; cell; cell = cell.next_sibling()) {
        if (is(cell, "w:tc"))
            cells.push_back(cell);
        if (cell == last)
            break;
    }
    // If last lies in another row or before first, the walk runs to the end of the siblings
    // without meeting it.
    if (cells.empty() || cells.back() != last) {
        error = QStringLiteral("所选单元格不在同一行中，无法合并");
        return false;
    }
    for (pugi::xml_node cell : cells) {
        // Any w:vMerge refuses the merge, whether it starts a vertical merge or continues one.
        if (cell.child("w:tcPr").child("w:vMerge")) {
            error = QStringLiteral("所选单元格含有纵向合并的单元格，无法合并");
            return false;
        }
    }
    if (cells.size() == 1)
        return true;

    pugi::xml_node properties = first.child("w:tcPr");
    if (!properties)
        properties = first.prepend_child("w:tcPr");

    // Widths add up when all are given in the same unit.
    pugi::xml_node width = properties.child("w:tcW");
    const std::string unit = width.attribute("w:type").value();
    bool same_unit = bool(width);
    long long total_width = 0;
    int total_span = 0;
    for (pugi::xml_node cell : cells) {
        const pugi::xml_node cell_width = cell.child("w:tcPr").child("w:tcW");
        same_unit = same_unit && cell_width && unit == cell_width.attribute("w:type").value();
        total_width += cell_width.attribute("w:w").as_llong();
        total_span += grid_span(cell);
    }
    // Widths of 2000 and 3000 in one unit become 5000. With mixed units or a missing width, the
    // first cell keeps the width it had.
    if (same_unit) {
        width.remove_attribute("w:w");
        width.prepend_attribute("w:w") = std::to_string(total_width).c_str();
    }
    // Spans of 1, 2 and 1 become 4, so the row still covers the same grid columns.
    set_grid_span(properties, total_span);

    // The content of every cell that has any, in order; the first cell's own
    // empty paragraph goes when content comes from the others.
    const bool first_empty = is_empty_cell(first);
    // Limits the clearing below to the first cell that brings content; repeating it would delete
    // paragraphs already moved in. When all cells are empty, the first keeps its own paragraph.
    bool moved_any = false;
    for (size_t i = 1; i < cells.size(); ++i) {
        if (is_empty_cell(cells[i]))
            continue;
        if (first_empty && !moved_any) {
            while (pugi::xml_node paragraph = first.child("w:p"))
                first.remove_child(paragraph);
        }
        moved_any = true;
        for (pugi::xml_node child = cells[i].first_child(); child;) {
            // Fetched before the move, since afterwards the child's sibling would be looked up in
            // the first cell.
            const pugi::xml_node following = child.next_sibling();
            if (!is(child, "w:tcPr"))
                first.append_move(child);
            child = following;
        }
    }
    for (size_t i = 1; i < cells.size(); ++i)
        first.parent().remove_child(cells[i]);
    return true;
}

} // namespace word_editing
