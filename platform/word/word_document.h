#pragma once

#include "platform/zip/zip_package.h"

#include <QString>

#include <pugixml.hpp>

#include <vector>

// A .docx opened for reading and editing: the package in memory, the DOM of its
// main document part, and the word processor's numbering of that document.
//
// Paragraph n (from 1) counts every body paragraph, every paragraph of every
// table cell (the continuation cells of a vertical merge too, each has its
// end-of-cell mark) and every table row end, in document order. Cell n (from 1)
// counts the cells of the document's first table row by row; a cell spanning
// columns or starting a vertical merge counts once, the cells continuing a
// vertical merge not at all.
class WordDocument {
  public:
    bool open(const QString& path);
    QString error_string() const { return m_error; }
    bool is_open() const { return !m_body.empty(); }

    int paragraph_count() const { return int(m_paragraphs.size()); }
    // The text of paragraph n without its mark; a row end gives the empty text.
    // w:t gives its text, w:tab "\t", a line break "\v", equations their m:t
    // text; pictures, shapes, deleted text and field codes give nothing.
    QString paragraph_text(int n) const;
    bool is_row_end(int n) const;
    // The w:p behind paragraph n; an empty node for a row end or a number out of range.
    pugi::xml_node paragraph_node(int n) const;
    // The w:tr that paragraph n belongs to (its row end or a paragraph in one of
    // its cells); an empty node for a paragraph outside any table.
    pugi::xml_node paragraph_row(int n) const;

    int table_cell_count() const { return int(m_cells.size()); }
    // The texts of the cell's paragraphs joined with "\r".
    QString table_cell_text(int n) const;
    pugi::xml_node table_cell_node(int n) const;
    // Paragraph numbers of the first and last paragraph of cell n; 0 when out of range.
    int table_cell_first_paragraph(int n) const;
    int table_cell_last_paragraph(int n) const;

    // For the editing layer: the DOM and the package it came from. After the
    // DOM's paragraph or table structure changes, call reindex().
    pugi::xml_document& xml() { return m_xml; }
    const pugi::xml_document& xml() const { return m_xml; }
    ZipPackage& package() { return m_package; }
    const ZipPackage& package() const { return m_package; }
    QString main_part_name() const { return m_main_part; }
    void reindex();

    // Text of one w:p by the rules of paragraph_text().
    static QString text_of_paragraph(pugi::xml_node paragraph);

  private:
    // One numbered paragraph: a w:p, or a row end (paragraph empty, row set).
    struct ParagraphEntry {
        pugi::xml_node paragraph;
        pugi::xml_node row;
    };
    struct CellEntry {
        pugi::xml_node cell;
        int first_paragraph = 0;
        int last_paragraph = 0;
    };

    void index_block_content(pugi::xml_node parent, pugi::xml_node row);
    void index_table(pugi::xml_node table, bool first_table);
    bool valid_paragraph(int n) const { return n >= 1 && n <= paragraph_count(); }
    bool valid_cell(int n) const { return n >= 1 && n <= table_cell_count(); }

    ZipPackage m_package;
    QString m_main_part;
    pugi::xml_document m_xml;
    pugi::xml_node m_body;
    std::vector<ParagraphEntry> m_paragraphs;
    std::vector<CellEntry> m_cells;
    bool m_first_table_seen = false;
    QString m_error;
};
