#pragma once

#include "platform/word/word_document.h"
#include "platform/zip/zip_package.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A place between two characters: before character offset + 1 of paragraph n
// (offset 0 is the paragraph's start, its text length the place before its mark).
struct TextPlace {
    int paragraph = 0;
    int offset = 0;
    friend bool operator==(const TextPlace&, const TextPlace&) = default;
};

// A stretch of text from one place to another. Ranges of this layer never hold
// the mark of their last paragraph, so text added after a paragraph's range
// stays in that paragraph. Inside a range each paragraph mark it crosses counts
// as one character.
struct WordRange {
    TextPlace start;
    TextPlace end;
    friend bool operator==(const WordRange&, const WordRange&) = default;
};

// The editing engine over a WordDocument: addresses text the way the word
// processor numbers it, adds text and pictures, merges table cells, undoes the
// last editing step and saves. Every editing step keeps a copy of what it is
// about to change (one paragraph, or the cells of one row), so undo() restores
// exactly the state before the step while the memory it holds follows the size
// of the steps, not of the document.
// Output is repeatable: the same document and the same steps give the same bytes.
//
// Characters are counted as WordDocument::paragraph_text() gives them (a tab or
// a line break is one character, an equation its text); a place that falls
// inside an equation moves to just behind it, as equations are never changed.
class WordEditor {
  public:
    // Undo records kept; older steps can no longer be undone.
    static constexpr int max_undo_steps = 100;
    // A picture inserted without a size takes its own at 96 dpi, as Word's
    // inline-picture insertion does: one pixel is 15 twips.
    static constexpr int twips_per_pixel = 15;

    bool open(const QString& path);
    bool is_open() const { return m_document.is_open(); }
    QString error_string() const { return m_error; }
    const WordDocument& document() const { return m_document; }

    // Addressing. Each gives nullopt (and sets error_string()) for a number out of range.
    std::optional<WordRange> paragraph_range(int n);
    // A sentence ends behind "。", "！", "？", "!", "?" or ". " (with closing
    // quotes, brackets and blanks behind it) and at every paragraph end;
    // paragraphs of blanks only belong to the sentence before them.
    std::optional<WordRange> sentence_range(int n);
    int sentence_count() const;
    // From the start of the cell's first paragraph to the end of its last.
    std::optional<WordRange> cell_range(int n);
    // The place behind the c-th character of the range (c = 0: its start).
    std::optional<TextPlace> place_after_character(const WordRange& range, int c);

    // Editing steps. Text is added as it is: CR LF, LF or CR starts a new
    // paragraph formatted like the one it is added to, a tab becomes a tab, and
    // control characters XML cannot hold are dropped. The new text takes the
    // formatting of the run it is added behind (at a paragraph's start, of its
    // first character; in an empty paragraph, of its mark). Empty text changes
    // nothing and is no step.
    bool insert_text(const TextPlace& place, const QString& text);
    bool insert_after(const WordRange& range, const QString& text);
    bool insert_before(const WordRange& range, const QString& text);
    bool insert_after_character(const WordRange& range, int c, const QString& text);
    // Adds an inline picture at the place, read from an image file (BMP or any
    // format Qt reads) and embedded as PNG under word/media/imageN.png; at its
    // own size, or at the size given.
    bool insert_picture(const TextPlace& place, const QString& image_path);
    bool insert_picture(const TextPlace& place, const QString& image_path, int width_twips,
                        int height_twips);

    // Cell selection of the first table, and merging it.
    bool select_cell(int n);
    // Moves the selection's end by count cells (count may be negative, not past its start).
    bool extend_selection(int count);
    int selection_first() const { return m_selection_first; }
    int selection_last() const { return m_selection_last; }
    // Merges the selected cells of one row into the first: its width and grid
    // span become the sums of theirs, the content of the cells that hold any
    // is moved into it one after the other (empty cells add no empty paragraphs).
    // The selection becomes the merged cell.
    bool merge_selection();

    int undo_steps() const { return int(m_undo.size()); }
    bool undo();

    // The main part as it would be saved.
    QByteArray document_xml() const;
    // The package's zip bytes; empty (and error_string() set) on failure.
    QByteArray docx_data();
    // Writes the document completely or not at all.
    bool save(const QString& path);

  private:
    bool insert_picture_sized(const TextPlace& place, const QString& image_path,
                              std::optional<QSize> size_twips);

    // What undo needs to put one step back. Steps are undone newest first, so
    // the numbers a record holds address the same nodes again when it is used.
    struct UndoRecord {
        // A text or picture step: the paragraph it changed (its number before
        // the step), a copy of it, and how many paragraphs it put in front of it.
        int paragraph = 0;
        int added_paragraphs = 0;
        // A merge: the first merged cell and a copy of the element holding the
        // row's cells.
        int merged_cell = 0;
        std::unique_ptr<pugi::xml_document> before;
        // A picture step also changes parts of the package and may declare
        // namespaces on the document element.
        std::optional<ZipPackage> package;
        std::vector<std::pair<std::string, std::string>> root_attributes;
        int selection_first = 0;
        int selection_last = 0;
    };

    bool fail(const QString& message);
    UndoRecord& begin_step(pugi::xml_node changed);
    void begin_paragraph_step(int paragraph, bool changes_package = false);
    void end_paragraph_step(int paragraph_count_before);
    void cancel_step();
    bool valid_place(const TextPlace& place);

    WordDocument m_document;
    std::deque<UndoRecord> m_undo;
    int m_selection_first = 0;
    int m_selection_last = 0;
    QString m_error;
};
