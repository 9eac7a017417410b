/*
 * Turns the numbers of paragraphs, sentences and cells into places in the text and edits the
 * document's DOM there, one undoable step at a time. A step checks its arguments, begin_step()
 * copies the node about to change onto m_undo, and then the DOM is edited; when that fails,
 * cancel_step() puts the copy back through undo(). Numbers are looked up in m_document's index, so
 * a step that adds paragraphs or merges cells ends with reindex(). Failures leave their message in
 * m_error. Saving writes the DOM into a copy of the package, so the open package keeps its parts.
 */
#include "platform/word/word_editor.h"

#include "platform/word/word_editing_p.h"

#include <vector>

namespace {

// The Latin full stop is not in this list because it depends on the character behind it;
// sentence_ends() tests that itself.
bool is_sentence_end(QChar c) {
    return c == u'。' || c == u'！' || c == u'？' || c == u'!' || c == u'?';
}

bool is_closing(QChar c) {
    return c == u'”' || c == u'’' || c == u'"' || c == u'\'' || c == u')' || c == u'）' ||
           c == u'」' || c == u'』' || c == u']' || c == u'】';
}

// The ideographic space (U+3000) and the no-break space (U+00A0) count as blanks too, a line break
// does not.
bool is_blank(QChar c) {
    return c == u' ' || c == u'\t' || c == QChar(0x3000) || c == QChar(0xA0);
}

// True for the empty text as well, so empty paragraphs and row ends count as blank.
bool is_blank_text(const QString& text) {
    for (QChar c : text)
        if (!is_blank(c))
            return false;
    return true;
}

// The places where sentences end within one paragraph's text (excluding its end).
std::vector<int> sentence_ends(const QString& text) {
    std::vector<int> ends;
    for (int i = 0; i < text.size(); ++i) {
        // "3.14" is not split, as no blank follows the stop. A stop that is the last character
        // fails the size test, and there the end of the paragraph closes the sentence.
        const bool full_stop =
            text.at(i) == u'.' && i + 1 < text.size() && is_blank(text.at(i + 1));
        if (!is_sentence_end(text.at(i)) && !full_stop)
            continue;
        int end = i + 1;
        // Takes "?!" or "！”" as one end, so the second mark starts no sentence of its own. In "Hi!
        // Yes." the mark at 2 gives end 3, the blank moves it to 4, and 4 is the one place
        // returned.
        while (end < text.size() && (is_closing(text.at(end)) || is_sentence_end(text.at(end))))
            ++end;
        while (end < text.size() && is_blank(text.at(end)))
            ++end;
        // An end that reaches the end of the text is left out: document_sentences() adds the last
        // sentence itself and would otherwise get an empty one behind it.
        if (end < text.size())
            ends.push_back(end);
        // The loop's ++i then goes on at end, the first character of the next sentence.
        i = end - 1;
    }
    return ends;
}

} // namespace

bool WordEditor::fail(const QString& message) {
    m_error = message;
    return false;
}

bool WordEditor::open(const QString& path) {
    m_undo.clear();
    m_selection_first = m_selection_last = 0;
    m_error.clear();
    if (!m_document.open(path))
        return fail(m_document.error_string());
    return true;
}

// A row end has no text and gives the empty range {n, 0} to {n, 0}.
std::optional<WordRange> WordEditor::paragraph_range(int n) {
    if (n < 1 || n > m_document.paragraph_count()) {
        fail(QStringLiteral("段落 %1 不存在（文档共 %2 段）")
                 .arg(n)
                 .arg(m_document.paragraph_count()));
        return std::nullopt;
    }
    const int length = int(m_document.paragraph_text(n).size());
    return WordRange{{n, 0}, {n, length}};
}

namespace {

// All sentences of the document in order.
std::vector<WordRange> document_sentences(const WordDocument& document) {
    std::vector<WordRange> sentences;
    for (int n = 1; n <= document.paragraph_count(); ++n) {
        const QString text = document.paragraph_text(n);
        // Blank paragraphs at the very start have no sentence to join: the first falls through and
        // becomes a sentence, which the blank ones behind it then extend.
        if (is_blank_text(text) && !sentences.empty()) {
            // Blanks and empty paragraphs belong to the sentence before them.
            sentences.back().end = {n, int(text.size())};
            continue;
        }
        int start = 0;
        for (int end : sentence_ends(text)) {
            sentences.push_back({{n, start}, {n, end}});
            start = end;
        }
        // With paragraph 1 "Hi! Yes." the loop adds {1, 0} to {1, 4} and this line {1, 4} to {1,
        // 8}; an empty paragraph 2 then moves that last end to {2, 0}.
        sentences.push_back({{n, start}, {n, int(text.size())}});
    }
    return sentences;
}

} // namespace

std::optional<WordRange> WordEditor::sentence_range(int n) {
    // Built anew on each call, so the numbers follow the current text, at the price of a pass over
    // the whole document.
    const std::vector<WordRange> sentences = document_sentences(m_document);
    if (n < 1 || n > int(sentences.size())) {
        fail(QStringLiteral("句子 %1 不存在（文档共 %2 句）").arg(n).arg(sentences.size()));
        return std::nullopt;
    }
    return sentences[size_t(n - 1)];
}

int WordEditor::sentence_count() const {
    return int(document_sentences(m_document).size());
}

std::optional<WordRange> WordEditor::cell_range(int n) {
    if (n < 1 || n > m_document.table_cell_count()) {
        fail(QStringLiteral("表格单元格 %1 不存在（第一个表格共 %2 格）")
                 .arg(n)
                 .arg(m_document.table_cell_count()));
        return std::nullopt;
    }
    const int last = m_document.table_cell_last_paragraph(n);
    return WordRange{{m_document.table_cell_first_paragraph(n), 0},
                     {last, int(m_document.paragraph_text(last).size())}};
}

// Walks the range paragraph by paragraph and uses up c on the way. With the paragraphs "abc" and
// "de" and a range over both, c = 3 gives {1, 3}, c = 4 steps over the mark to {2, 0}, c = 6 gives
// {2, 2} and c = 7 is out of range.
std::optional<TextPlace> WordEditor::place_after_character(const WordRange& range, int c) {
    auto out_of_range = [&] {
        fail(QStringLiteral("第 %1 个字符超出范围").arg(c));
        return std::nullopt;
    };
    // valid_place() sets a message of its own, which out_of_range() replaces, so the caller reads
    // about character c.
    if (c < 0 || !valid_place(range.start) || !valid_place(range.end))
        return out_of_range();
    TextPlace place = range.start;
    int remaining = c;
    for (;;) {
        const int length = int(m_document.paragraph_text(place.paragraph).size());
        const int stop = place.paragraph == range.end.paragraph ? range.end.offset : length;
        if (remaining <= stop - place.offset) {
            place.offset += remaining;
            return place;
        }
        if (place.paragraph >= range.end.paragraph)
            return out_of_range();
        // The paragraph mark is one character of the range.
        remaining -= length - place.offset + 1;
        place = {place.paragraph + 1, 0};
    }
}

bool WordEditor::valid_place(const TextPlace& place) {
    if (place.paragraph < 1 || place.paragraph > m_document.paragraph_count())
        return fail(QStringLiteral("段落 %1 不存在").arg(place.paragraph));
    // An offset equal to the text length is valid: it is the place before the mark.
    if (place.offset < 0 || place.offset > m_document.paragraph_text(place.paragraph).size())
        return fail(
            QStringLiteral("段落 %1 没有第 %2 个字符").arg(place.paragraph).arg(place.offset));
    return true;
}

// Must run before the DOM is touched, since undo() restores the node from this copy. The caller
// then fills in the number by which undo() finds the node again.
WordEditor::UndoRecord& WordEditor::begin_step(pugi::xml_node changed) {
    UndoRecord record;
    record.before = std::make_unique<pugi::xml_document>();
    record.before->append_copy(changed);
    record.selection_first = m_selection_first;
    record.selection_last = m_selection_last;
    m_undo.push_back(std::move(record));
    // The 101st record pushes out the oldest; the new one is at the back and stays.
    while (int(m_undo.size()) > max_undo_steps)
        m_undo.pop_front();
    return m_undo.back();
}

void WordEditor::begin_paragraph_step(int paragraph, bool changes_package) {
    UndoRecord& record = begin_step(m_document.paragraph_node(paragraph));
    record.paragraph = paragraph;
    if (changes_package) {
        // The package's parts are shared until changed, so this copy is cheap.
        record.package = m_document.package();
        // The document element lies outside the copied paragraph, so namespaces a drawing declares
        // on it could not be taken back without this list.
        for (pugi::xml_attribute attribute : m_document.xml().document_element().attributes())
            record.root_attributes.emplace_back(attribute.name(), attribute.value());
    }
}

// Needs the count from before the edit, and the step's record still at the back of m_undo. One
// line break added to a document of 10 paragraphs gives 11, so added_paragraphs becomes 1.
void WordEditor::end_paragraph_step(int paragraph_count_before) {
    m_document.reindex();
    m_undo.back().added_paragraphs = m_document.paragraph_count() - paragraph_count_before;
}

// Takes back the step just begun, whose record must be the newest. The message is kept aside
// because undo() can set one too.
void WordEditor::cancel_step() {
    const QString error = m_error;
    undo();
    m_error = error;
}

bool WordEditor::insert_text(const TextPlace& place, const QString& text) {
    if (!valid_place(place))
        return false;
    if (m_document.is_row_end(place.paragraph))
        return fail(QStringLiteral("段落 %1 是表格的行尾，不能写入文字").arg(place.paragraph));
    // Tested after the place, so a wrong place fails even with empty text.
    if (text.isEmpty())
        return true;
    const pugi::xml_node paragraph = m_document.paragraph_node(place.paragraph);
    const int paragraphs_before = m_document.paragraph_count();
    // Comes before prepare_insertion(), which may already split a run.
    begin_paragraph_step(place.paragraph);
    word_editing::InsertionPoint point;
    if (!word_editing::prepare_insertion(paragraph, place.offset, point)) {
        fail(QStringLiteral("段落 %1 没有第 %2 个字符").arg(place.paragraph).arg(place.offset));
        // Nothing is renumbered yet and added_paragraphs is still 0, so undo() finds the paragraph
        // under its old number.
        cancel_step();
        return false;
    }
    word_editing::insert_text(paragraph, point, text);
    // Text of one line only splits runs inside the paragraph: the numbering
    // stays valid, and keeping it spares a pass over a long document per step.
    if (text.contains(u'\n') || text.contains(u'\r'))
        end_paragraph_step(paragraphs_before);
    return true;
}

bool WordEditor::insert_after(const WordRange& range, const QString& text) {
    return insert_text(range.end, text);
}

bool WordEditor::insert_before(const WordRange& range, const QString& text) {
    return insert_text(range.start, text);
}

bool WordEditor::insert_after_character(const WordRange& range, int c, const QString& text) {
    const std::optional<TextPlace> place = place_after_character(range, c);
    return place && insert_text(*place, text);
}

bool WordEditor::insert_picture(const TextPlace& place, const QString& image_path) {
    return insert_picture_sized(place, image_path, std::nullopt);
}

bool WordEditor::insert_picture(const TextPlace& place, const QString& image_path, int width_twips,
                                int height_twips) {
    return insert_picture_sized(place, image_path, QSize(width_twips, height_twips));
}

bool WordEditor::insert_picture_sized(const TextPlace& place, const QString& image_path,
                                      std::optional<QSize> size_twips) {
    if (!valid_place(place))
        return false;
    if (m_document.is_row_end(place.paragraph))
        return fail(QStringLiteral("段落 %1 是表格的行尾，不能插入图片").arg(place.paragraph));
    QString error;
    QSize pixels;
    // Read before the step begins, so an unreadable file leaves neither a change nor an undo
    // record.
    const QByteArray png = word_editing::png_from_image_file(image_path, error, &pixels);
    if (png.isEmpty())
        return fail(error);
    // 200 × 100 pixels become 3000 × 1500 twips. A given size is passed on as it is; add_picture()
    // refuses one with a side of zero or less.
    const QSize twips = size_twips.value_or(pixels * twips_per_pixel);
    const pugi::xml_node paragraph = m_document.paragraph_node(place.paragraph);
    begin_paragraph_step(place.paragraph, true);
    word_editing::InsertionPoint point;
    if (!word_editing::prepare_insertion(paragraph, place.offset, point)) {
        fail(QStringLiteral("段落 %1 没有第 %2 个字符").arg(place.paragraph).arg(place.offset));
        cancel_step();
        return false;
    }
    pugi::xml_node run = word_editing::insert_run(point);
    // A picture takes the formatting of the text around it, not of an empty paragraph's mark.
    if (point.run_properties && !point.from_paragraph_mark)
        run.append_copy(point.run_properties);
    if (!word_editing::add_picture(m_document.package(), m_document.main_part_name(),
                                   m_document.xml(), run, png, twips.width(), twips.height(),
                                   error)) {
        fail(error);
        // The paragraph holds the new run by now, so it has to be put back.
        cancel_step();
        return false;
    }
    // A new run in the paragraph: the numbering stays valid.
    return true;
}

bool WordEditor::select_cell(int n) {
    // cell_range() serves as the bounds check and sets the message; on failure the old selection
    // stays.
    if (!cell_range(n))
        return false;
    m_selection_first = m_selection_last = n;
    return true;
}

bool WordEditor::extend_selection(int count) {
    if (m_selection_first == 0)
        return fail(QStringLiteral("没有选定单元格"));
    // From cells 2 to 3, a count of -1 leaves cell 2 alone and -2 fails. The new end may lie in
    // another row, which merge_selection() refuses.
    const int last = m_selection_last + count;
    if (last < m_selection_first || last > m_document.table_cell_count())
        return fail(QStringLiteral("无法把选定范围扩展到单元格 %1").arg(last));
    m_selection_last = last;
    return true;
}

bool WordEditor::merge_selection() {
    if (m_selection_first == 0)
        return fail(QStringLiteral("没有选定单元格"));
    const pugi::xml_node first = m_document.table_cell_node(m_selection_first);
    const pugi::xml_node last = m_document.table_cell_node(m_selection_last);
    if (first.parent() != last.parent())
        return fail(QStringLiteral("单元格 %1 到 %2 不在同一行中，无法合并")
                        .arg(m_selection_first)
                        .arg(m_selection_last));
    // A single cell is merged already: success, but no undo record.
    if (m_selection_first == m_selection_last)
        return true;
    // Copies the parent of the cells, so one copy brings back all the cells of the merge and their
    // order.
    begin_step(first.parent()).merged_cell = m_selection_first;
    QString error;
    if (!word_editing::merge_cells(first, last, error)) {
        fail(error);
        cancel_step();
        return false;
    }
    m_document.reindex();
    // The old last number would now address a cell behind the merged one, or none.
    m_selection_last = m_selection_first;
    return true;
}

bool WordEditor::undo() {
    if (m_undo.empty())
        return fail(QStringLiteral("没有可撤消的操作"));
    UndoRecord record = std::move(m_undo.back());
    m_undo.pop_back();

    pugi::xml_node changed;
    if (record.merged_cell > 0) {
        changed = m_document.table_cell_node(record.merged_cell).parent();
    } else {
        // New paragraphs stand in front of the changed one. If paragraph 5 got two of them, it is
        // now number 7, and 5 and 6 are removed. The lookups rely on the index as the step left
        // it, so they come before reindex().
        changed = m_document.paragraph_node(record.paragraph + record.added_paragraphs);
        std::vector<pugi::xml_node> added;
        for (int i = 0; i < record.added_paragraphs; ++i)
            added.push_back(m_document.paragraph_node(record.paragraph + i));
        for (pugi::xml_node paragraph : added)
            paragraph.parent().remove_child(paragraph);
    }
    pugi::xml_node parent = changed.parent();
    // The old node marks the position, so the copy goes in before it is removed.
    parent.insert_copy_before(record.before->first_child(), changed);
    parent.remove_child(changed);

    if (record.package) {
        m_document.package() = *record.package;
        pugi::xml_node root = m_document.xml().document_element();
        // Clears all attributes and adds the saved ones again, which drops new declarations and
        // keeps the old order.
        while (pugi::xml_attribute attribute = root.first_attribute())
            root.remove_attribute(attribute);
        for (const auto& [name, value] : record.root_attributes)
            root.append_attribute(name.c_str()) = value.c_str();
    }
    m_selection_first = record.selection_first;
    m_selection_last = record.selection_last;
    // Needed after a one-line text step too: the index still holds handles to the node just
    // removed.
    m_document.reindex();
    return true;
}

namespace {

// Takes pugixml's output straight into the part's bytes: a long document is
// then held once while it is written, not in a stream and again in a copy.
class ByteArrayWriter : public pugi::xml_writer {
  public:
    explicit ByteArrayWriter(QByteArray& bytes) : m_bytes(bytes) {}
    // pugixml may hand over its output in several pieces, so each is appended.
    void write(const void* data, size_t size) override {
        m_bytes.append(static_cast<const char*>(data), qsizetype(size));
    }

  private:
    QByteArray& m_bytes;
};

} // namespace

QByteArray WordEditor::document_xml() const {
    QByteArray bytes(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)");
    ByteArrayWriter writer(bytes);
    // The declaration is already in bytes, so pugixml must not write a second one; raw format adds
    // no indentation.
    m_document.xml().save(writer, "", pugi::format_raw | pugi::format_no_declaration,
                          pugi::encoding_utf8);
    return bytes;
}

QByteArray WordEditor::docx_data() {
    if (!is_open()) {
        fail(QStringLiteral("没有打开的文档"));
        return {};
    }
    // The main part is set in a copy, so the package that undo records and later saves start from
    // is not changed by saving.
    ZipPackage package = m_document.package();
    package.set_part(m_document.main_part_name(), document_xml());
    QByteArray data = package.zip_data();
    if (data.isEmpty())
        fail(package.error_string());
    return data;
}

bool WordEditor::save(const QString& path) {
    if (!is_open())
        return fail(QStringLiteral("没有打开的文档"));
    ZipPackage package = m_document.package();
    package.set_part(m_document.main_part_name(), document_xml());
    if (!package.save(path))
        return fail(package.error_string());
    return true;
}
