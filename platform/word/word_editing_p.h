#pragma once

// Pieces of WordEditor that work on the DOM alone, one file each.

#include "platform/zip/zip_package.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <pugixml.hpp>

namespace word_editing {

// Text insertion (word_text_insert.cpp).

// Where new runs go inside a paragraph: before `next` in `container` (at the
// container's end when next is empty), formatted like `run_properties`.
struct InsertionPoint {
    pugi::xml_node container;
    pugi::xml_node next;
    pugi::xml_node run_properties; // a w:rPr to copy, may be empty
    bool from_paragraph_mark = false;
};

// The text of a new run: XML-safe, without the characters XML 1.0 cannot hold.
QString xml_safe(const QString& text);

// Finds the place behind `offset` characters of the paragraph, splitting the
// run there when the place falls inside it. False when offset is out of range.
bool prepare_insertion(pugi::xml_node paragraph, int offset, InsertionPoint& point);

// Adds the text at the point; each line break starts a new paragraph.
void insert_text(pugi::xml_node paragraph, const InsertionPoint& point, const QString& text);

// A new run before point.next with the point's formatting.
pugi::xml_node insert_run(const InsertionPoint& point);

// Pictures (word_picture.cpp).

// The PNG bytes of an image file and its size in pixels; empty and error set
// when it cannot be read.
QByteArray png_from_image_file(const QString& path, QString& error, QSize* pixels = nullptr);

// Adds the picture part, its relationship and the png content type to the
// package, and a w:drawing for it to `run`. False (package unchanged) on failure.
bool add_picture(ZipPackage& package, const QString& main_part, pugi::xml_document& document,
                 pugi::xml_node run, const QByteArray& png, int width_twips, int height_twips,
                 QString& error);

// Cell merging (word_cell_merge.cpp).

// Merges the cells first..last of one row (siblings in that order) into first.
bool merge_cells(pugi::xml_node first, pugi::xml_node last, QString& error);

} // namespace word_editing
