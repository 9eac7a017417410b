// The editing engine: text at character places, pictures, cell merging, undo
// and repeatable saving, each checked against literal XML of small documents.

#include "platform/word/word_editor.h"
#include "tests/platform/word/docx_fixture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <sstream>

using namespace Qt::StringLiterals;

// Both types travel through test data columns, which store their values as QVariant and need the
// types registered with Qt's meta-type system.
Q_DECLARE_METATYPE(WordRange)
Q_DECLARE_METATYPE(TextPlace)

namespace {

// The body's content as written, without the namespace declarations of the root.
QString body_xml(const WordEditor& editor) {
    std::ostringstream out;
    // Only the children of the body are printed, in raw format without line breaks or indentation,
    // so the result can be compared with a literal string.
    for (pugi::xml_node child :
         editor.document().xml().child("w:document").child("w:body").children())
        child.print(out, "", pugi::format_raw, pugi::encoding_utf8);
    return QString::fromStdString(out.str());
}

// Has no preserve attribute, unlike t below. In the expected XML this shows which text the editor
// left alone and which it wrote or split: the editor's own text elements carry the attribute.
QString p(const QString& text) {
    return u"<w:p><w:r><w:t>%1</w:t></w:r></w:p>"_s.arg(text);
}

QString t(const QString& text) {
    return u"<w:t xml:space=\"preserve\">%1</w:t>"_s.arg(text);
}

// A table of one row whose cells have the given widths and contents.
QString one_row_table(const QStringList& cells) {
    QString row;
    for (const QString& cell : cells)
        row += cell;
    // The empty paragraph behind the table is part of the body and takes a number. After one
    // paragraph and a row of three one-paragraph cells, the row end is 5 and this one is 6.
    return u"<w:tbl><w:tblPr/><w:tblGrid/><w:tr>%1</w:tr></w:tbl><w:p/>"_s.arg(row);
}

// Extra properties stand between width and vertical alignment, where the format's fixed element
// order wants gridSpan and vMerge. The width is filled in first; the other two then go in
// together, so a percent sign in one is not replaced by the other.
QString tc(int width, const QString& content, const QString& extra = QString()) {
    return u"<w:tc><w:tcPr><w:tcW w:w=\"%1\" w:type=\"dxa\"/>%2<w:vAlign w:val=\"center\"/>"
           "</w:tcPr>%3</w:tc>"_s.arg(width)
               .arg(extra, content);
}

QByteArray bmp_bytes(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    // One blue line across the middle row of a white picture gives a pixel to recognise later: a
    // height of 38 puts it in row 19.
    for (int x = 0; x < width; ++x)
        image.setPixel(x, height / 2, qRgb(0, 0, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

} // namespace

class TestWordEditing : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs a slot of this name once before the others, so the bitmap exists for every test
    // that inserts it.
    void initTestCase();
    void insert_text_data();
    void insert_text();
    void sentences_and_characters_data();
    void sentences_and_characters();
    void refused_steps_data();
    void refused_steps();
    void picture();
    void picture_errors_data();
    void picture_errors();
    void merge_cells_data();
    void merge_cells();
    void undo_restores_each_step();
    void save_is_repeatable_and_complete();

  private:
    bool open(WordEditor& editor, const QString& body, const QString& name = u"doc.docx"_s);

    QTemporaryDir m_folder;
    QString m_bmp_path;
};

// False covers both a fixture that could not be written and one that the editor refused. With the
// default name a later call overwrites the earlier file.
bool TestWordEditing::open(WordEditor& editor, const QString& body, const QString& name) {
    const QString path = m_folder.filePath(name);
    if (!docx_fixture::write_docx(path, body))
        return false;
    return editor.open(path);
}

void TestWordEditing::initTestCase() {
    QVERIFY(m_folder.isValid());
    m_bmp_path = m_folder.filePath(u"chart.bmp"_s);
    QFile bmp(m_bmp_path);
    QVERIFY(bmp.open(QIODevice::WriteOnly));
    bmp.write(bmp_bytes(59, 38));
}

void TestWordEditing::insert_text_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("paragraph");
    // Counts the characters in front of the new text: 0 is the paragraph's start, and 2 in abcd
    // lies between b and c.
    QTest::addColumn<int>("character");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QString bold = u"<w:rPr><w:b/></w:rPr>"_s;
    const QString italic = u"<w:rPr><w:i/></w:rPr>"_s;

    // One run becomes three, each with its own copy of the bold properties. Both halves are
    // written anew and so carry the preserve attribute.
    QTest::newRow("inside a run: split, the new run formatted like it")
        << u"<w:p><w:r>"_s + bold + u"<w:t>abcd</w:t></w:r></w:p>"_s << 1 << 2 << u"X"_s
        << u"<w:p><w:r>"_s + bold + t(u"ab"_s) + u"</w:r><w:r>"_s + bold + t(u"X"_s) +
               u"</w:r><w:r>"_s + bold + t(u"cd"_s) + u"</w:r></w:p>"_s;
    // Place 2 belongs to both runs, and the one before wins, so X is bold and not italic. Nothing
    // is split, which is why ab and cd keep their plain text elements.
    QTest::newRow("at a run's end: formatted like the run before")
        << u"<w:p><w:r>"_s + bold + u"<w:t>ab</w:t></w:r><w:r>"_s + italic +
               u"<w:t>cd</w:t></w:r></w:p>"_s
        << 1 << 2 << u"X"_s
        << u"<w:p><w:r>"_s + bold + u"<w:t>ab</w:t></w:r><w:r>"_s + bold + t(u"X"_s) +
               u"</w:r><w:r>"_s + italic + u"<w:t>cd</w:t></w:r></w:p>"_s;
    // Nothing stands before place 0 to take the format from, so the run behind lends its italic.
    // The new run must still follow the paragraph properties, which come first in a paragraph.
    QTest::newRow("at the start: formatted like the first character")
        << u"<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r>"_s + italic +
               u"<w:t>ab</w:t></w:r></w:p>"_s
        << 1 << 0 << u"X"_s
        << u"<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r>"_s + italic + t(u"X"_s) +
               u"</w:r><w:r>"_s + italic + u"<w:t>ab</w:t></w:r></w:p>"_s;
    // The paragraph mark's size is copied to the new run, but not its w:ins, which records the
    // insertion of the mark itself and says nothing about the text.
    QTest::newRow("empty paragraph: the mark's formatting without its revision marks")
        << u"<w:p><w:pPr><w:jc w:val=\"center\"/><w:rPr><w:ins w:id=\"1\" w:author=\"a\"/>"
           "<w:sz w:val=\"28\"/></w:rPr></w:pPr></w:p>"_s
        << 1 << 0 << u"0.812"_s
        << u"<w:p><w:pPr><w:jc w:val=\"center\"/><w:rPr><w:ins w:id=\"1\" w:author=\"a\"/>"
           "<w:sz w:val=\"28\"/></w:rPr></w:pPr><w:r><w:rPr><w:sz w:val=\"28\"/></w:rPr>"_s +
               t(u"0.812"_s) + u"</w:r></w:p>"_s;
    // Place 2 lies behind the tab, so the run is divided between its child elements and the text
    // elements themselves stay unchanged.
    QTest::newRow("a tab is one character")
        << u"<w:p><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t></w:r></w:p>"_s << 1 << 2 << u"X"_s
        << u"<w:p><w:r><w:t>a</w:t><w:tab/></w:r><w:r>"_s + t(u"X"_s) +
               u"</w:r><w:r><w:t>b</w:t></w:r></w:p>"_s;
    // Place 3 counts P, = and x, so it falls between x and y. The text goes behind the whole
    // equation and takes its format from the bold run in front of it, not from the plain z that
    // follows.
    QTest::newRow("a place inside an equation moves behind it")
        << u"<w:p><w:r>"_s + bold +
               u"<w:t>P=</w:t></w:r><m:oMath><m:r><m:t>xy</m:t></m:r></m:oMath>"
               "<w:r><w:t>z</w:t></w:r></w:p>"_s
        << 1 << 3 << u"X"_s
        << u"<w:p><w:r>"_s + bold +
               u"<w:t>P=</w:t></w:r><m:oMath><m:r><m:t>xy</m:t></m:r>"
               "</m:oMath><w:r>"_s +
               bold + t(u"X"_s) + u"</w:r><w:r><w:t>z</w:t></w:r></w:p>"_s;
    // Two breaks inside ab give three paragraphs: a1, 2 and 3b. What stood behind the place moves
    // to the last one, and each gets a copy of the right alignment.
    QTest::newRow("line breaks start paragraphs formatted like the first")
        << u"<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr><w:r><w:t>ab</w:t></w:r></w:p>"_s << 1 << 1
        << u"1\r\n2\n3"_s
        << u"<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr><w:r>"_s + t(u"a"_s) + u"</w:r><w:r>"_s +
               t(u"1"_s) + u"</w:r></w:p><w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr><w:r>"_s +
               t(u"2"_s) + u"</w:r></w:p><w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr><w:r>"_s +
               t(u"3"_s) + u"</w:r><w:r>"_s + t(u"b"_s) + u"</w:r></w:p>"_s;
    // The breaks are CR, CR and CR LF, so there are four paragraphs: 1, 2, an empty one and 3. The
    // empty line gets no run at all.
    QTest::newRow("CR alone ends a line; CR CR LF ends two")
        << u"<w:p/>"_s << 1 << 0 << u"1\r2\r\r\n3"_s
        << p(u"1"_s).replace(u"<w:t>"_s, u"<w:t xml:space=\"preserve\">"_s) +
               p(u"2"_s).replace(u"<w:t>"_s, u"<w:t xml:space=\"preserve\">"_s) +
               u"<w:p/><w:p><w:r>"_s + t(u"3"_s) + u"</w:r></w:p>"_s;
    // Section properties in a paragraph end a section there, so a copy in each new paragraph would
    // create additional sections. They stay on the last one, and the two in front get properties
    // without them.
    QTest::newRow("the section break stays with the original paragraph mark")
        << u"<w:p><w:pPr><w:sectPr/></w:pPr></w:p>"_s << 1 << 0 << u"a\n\nb"_s
        << u"<w:p><w:pPr/><w:r>"_s + t(u"a"_s) +
               u"</w:r></w:p><w:p><w:pPr/></w:p>"
               "<w:p><w:pPr><w:sectPr/></w:pPr><w:r>"_s +
               t(u"b"_s) + u"</w:r></w:p>"_s;
    // The link element encloses the run, so cutting the paragraph means closing it in the first
    // half and opening a copy with the same anchor in the second.
    QTest::newRow("a split inside a hyperlink keeps both halves linked")
        << u"<w:p><w:hyperlink w:anchor=\"x\"><w:r><w:t>ab</w:t></w:r></w:hyperlink></w:p>"_s << 1
        << 1 << u"1\n2"_s
        << u"<w:p><w:hyperlink w:anchor=\"x\"><w:r>"_s + t(u"a"_s) + u"</w:r><w:r>"_s + t(u"1"_s) +
               u"</w:r></w:hyperlink></w:p><w:p><w:hyperlink w:anchor=\"x\"><w:r>"_s + t(u"2"_s) +
               u"</w:r><w:r>"_s + t(u"b"_s) + u"</w:r></w:hyperlink></w:p>"_s;
    // XML 1.0 does not allow U+0001, U+000B, U+FFFF or half a surrogate pair, so writing them
    // would make the document unreadable. The tab is allowed but becomes an element, which divides
    // the text into ab and c within one run.
    QTest::newRow("control characters dropped, a tab kept as a tab")
        << u"<w:p/>"_s << 1 << 0
        << u"a"_s + QChar(0x01) + u"b\tc"_s + QChar(0x0B) + QChar(0xFFFF) + QChar(0xD800)
        << u"<w:p><w:r>"_s + t(u"ab"_s) + u"<w:tab/>"_s + t(u"c"_s) + u"</w:r></w:p>"_s;
    QTest::newRow("a cell paragraph, the text appended")
        << one_row_table({tc(1000, p(u"信度a"_s))}) << 1 << 3 << u"0.812"_s
        << one_row_table({tc(1000, u"<w:p><w:r><w:t>信度a</w:t></w:r><w:r>"_s + t(u"0.812"_s) +
                                       u"</w:r></w:p>"_s)});
}

void TestWordEditing::insert_text() {
    QFETCH(QString, body);
    QFETCH(int, paragraph);
    QFETCH(int, character);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    WordEditor editor;
    QVERIFY2(open(editor, body), qPrintable(editor.error_string()));
    const std::optional<WordRange> range = editor.paragraph_range(paragraph);
    QVERIFY(range);
    QVERIFY2(editor.insert_after_character(*range, character, text),
             qPrintable(editor.error_string()));
    QCOMPARE(body_xml(editor), expected);
    // One call is one step to undo, even where the text was spread over several paragraphs.
    QCOMPARE(editor.undo_steps(), 1);
}

void TestWordEditing::sentences_and_characters_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("sentence");
    QTest::addColumn<int>("character");
    QTest::addColumn<int>("sentence_count");
    QTest::addColumn<WordRange>("range");
    QTest::addColumn<TextPlace>("place");

    // Title and the empty paragraph under it are one sentence, as in the report template.
    const QString template_head = p(u"试卷质量分析表"_s) + u"<w:p/>"_s + p(u"课程名称：  "_s);
    // The title has 7 characters and its paragraph mark is the eighth, so the place after
    // character 8 is the start of paragraph 2.
    QTest::newRow("a title and the empty paragraph below it form one sentence")
        << template_head << 1 << 8 << 2 << WordRange{{1, 0}, {2, 0}} << TextPlace{2, 0};
    // Five characters and two blanks make 7. The trailing blanks belong to the sentence, so the
    // place is the very end of the line.
    QTest::newRow("the line after them is sentence 2")
        << template_head << 2 << 7 << 2 << WordRange{{3, 0}, {3, 7}} << TextPlace{3, 7};
    // The first sentence takes in the full stop, the closing quote and both blanks, places 0 to 9.
    // The second is the three characters from 9 to 12; "Ok. " and "Go" are the third and fourth.
    QTest::newRow("terminators with closing quotes and blanks behind them")
        << p(u"他说：“好。”  再见！Ok. Go"_s) << 2 << 3 << 4 << WordRange{{1, 9}, {1, 12}}
        << TextPlace{1, 12};
    // A digit follows the point, so the eight characters stay one sentence.
    QTest::newRow("a point without a blank behind it ends nothing")
        << p(u"0.812是信度"_s) << 1 << 0 << 1 << WordRange{{1, 0}, {1, 8}} << TextPlace{1, 0};
}

void TestWordEditing::sentences_and_characters() {
    QFETCH(QString, body);
    QFETCH(int, sentence);
    QFETCH(int, character);
    QFETCH(int, sentence_count);
    QFETCH(WordRange, range);
    QFETCH(TextPlace, place);

    WordEditor editor;
    QVERIFY2(open(editor, body), qPrintable(editor.error_string()));
    QCOMPARE(editor.sentence_count(), sentence_count);
    const std::optional<WordRange> found = editor.sentence_range(sentence);
    QVERIFY(found);
    QCOMPARE(found->start, range.start);
    QCOMPARE(found->end, range.end);
    const std::optional<TextPlace> after = editor.place_after_character(*found, character);
    QVERIFY(after);
    QCOMPARE(*after, place);
}

// Each string is a key that refused_steps compares literally to choose its calls, so a new row
// needs a matching branch there.
void TestWordEditing::refused_steps_data() {
    QTest::addColumn<QString>("step");

    QTest::newRow("paragraph out of range") << u"paragraph 9"_s;
    QTest::newRow("character beyond the paragraph") << u"character 4 of 1"_s;
    QTest::newRow("a row end takes no text") << u"row end"_s;
    QTest::newRow("cell out of range") << u"cell 4"_s;
    QTest::newRow("selection past the last cell") << u"extend 3"_s;
    QTest::newRow("merge without a selection") << u"merge"_s;
    QTest::newRow("merge over a vertically merged cell") << u"merge vmerge"_s;
    QTest::newRow("nothing to undo") << u"undo"_s;
}

void TestWordEditing::refused_steps() {
    QFETCH(QString, step);

    // Paragraphs: 1 "abc", 2-4 the cells, 5 the row end, 6 empty.
    WordEditor editor;
    QVERIFY(open(editor, p(u"abc"_s) + one_row_table({tc(100, p(u"x"_s)), tc(100, u"<w:p/>"_s),
                                                      tc(100, u"<w:p/>"_s, u"<w:vMerge/>"_s)})));
    const QString before = body_xml(editor);
    // Starts as true so that a row without a matching branch fails at the check below instead of
    // passing untested.
    bool done = true;
    if (step == u"paragraph 9"_s)
        done = bool(editor.paragraph_range(9)) || editor.insert_text({9, 0}, u"x"_s);
    else if (step == u"character 4 of 1"_s)
        done = editor.insert_after_character(*editor.paragraph_range(1), 4, u"x"_s);
    else if (step == u"row end"_s)
        done = editor.insert_text({5, 0}, u"x"_s);
    else if (step == u"cell 4"_s)
        done = bool(editor.cell_range(4)) || editor.select_cell(4);
    else if (step == u"extend 3"_s)
        done = editor.select_cell(1) && editor.extend_selection(3);
    else if (step == u"merge"_s)
        done = editor.merge_selection();
    else if (step == u"merge vmerge"_s)
        done = editor.select_cell(2) && editor.extend_selection(1) && editor.merge_selection();
    else if (step == u"undo"_s)
        done = editor.undo();
    QVERIFY(!done);
    QVERIFY(!editor.error_string().isEmpty());
    // A refusal has to leave no trace: the body is as before and no undo step is recorded,
    // otherwise a later undo would appear to do nothing.
    QCOMPARE(body_xml(editor), before);
    QCOMPARE(editor.undo_steps(), 0);
}

void TestWordEditing::picture() {
    // A document whose relationships part already holds rId1 and rId3.
    ZipPackage source = docx_fixture::package_with_document(
        docx_fixture::document_xml(p(u"考分频数直方图："_s) + u"<w:p/>"_s).toUtf8());
    // The existing ids leave a gap at rId2. The new pictures get rId4 and rId5, so numbering goes
    // on from the highest id in use and does not fill the gap.
    source.set_part(
        u"word/_rels/document.xml.rels"_s,
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="t" Target="styles.xml"/><Relationship Id="rId3" Type="t" Target="settings.xml"/></Relationships>)");
    const QString path = m_folder.filePath(u"picture.docx"_s);
    QVERIFY(source.save(path));
    WordEditor editor;
    QVERIFY(editor.open(path));

    // The later paragraph is filled first, so numbers and ids follow the order of insertion and
    // not the position: in the body, picture 2 with rId5 stands before picture 1 with rId4.
    QVERIFY2(editor.insert_picture({2, 0}, m_bmp_path), qPrintable(editor.error_string()));
    QVERIFY2(editor.insert_picture({1, 8}, m_bmp_path, 1440, 720),
             qPrintable(editor.error_string()));

    // Markers 1 and 2 are the size in EMU and appear twice, 3 is the picture's number in its id,
    // name and file name, and 4 is the relationship id. All four are filled in one call.
    const QString drawing =
        u"<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
        "<wp:extent cx=\"%1\" cy=\"%2\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/>"
        "<wp:docPr id=\"%3\" name=\"Picture %3\"/><wp:cNvGraphicFramePr>"
        "<a:graphicFrameLocks noChangeAspect=\"1\"/></wp:cNvGraphicFramePr><a:graphic>"
        "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
        "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"0\" name=\"image%3.png\"/><pic:cNvPicPr/>"
        "</pic:nvPicPr><pic:blipFill><a:blip r:embed=\"%4\"/><a:stretch><a:fillRect/>"
        "</a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
        "<a:ext cx=\"%1\" cy=\"%2\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/>"
        "</a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline>"
        "</w:drawing></w:r>"_s;
    // The first at its own size, 59 x 38 px = 885 x 570 twips at 635 EMU per
    // twip; the second 1 x 0.5 inch.
    QCOMPARE(body_xml(editor),
             u"<w:p><w:r><w:t>考分频数直方图：</w:t></w:r>"_s +
                 drawing.arg(u"914400"_s, u"457200"_s, u"2"_s, u"rId5"_s) + u"</w:p><w:p>"_s +
                 drawing.arg(u"561975"_s, u"361950"_s, u"1"_s, u"rId4"_s) + u"</w:p>"_s);

    // Read again after the undo at the end, so it has to refer to the editor's own package and not
    // to a copy taken now.
    const ZipPackage& package = editor.document().package();
    const QByteArray rels = package.part(u"word/_rels/document.xml.rels"_s);
    const QByteArray image_relationship =
        "<Relationship Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
        "2006/relationships/image\" Target=\"media/image1.png\"/>";
    const QByteArray png_default = "<Default Extension=\"png\" ContentType=\"image/png\"/>";
    QVERIFY(rels.contains(image_relationship));
    QVERIFY(rels.contains("Id=\"rId5\""));
    QVERIFY(package.part(u"[Content_Types].xml"_s).contains(png_default));
    QImage embedded;
    // The source was a BMP, but the part must decode as PNG, in line with its name and its content
    // type. The pixel checked next lies on the blue line in row 19.
    QVERIFY(embedded.loadFromData(package.part(u"word/media/image1.png"_s), "PNG"));
    QCOMPARE(embedded.size(), QSize(59, 38));
    QCOMPARE(embedded.pixel(3, 19), qRgb(0, 0, 255));
    QVERIFY(package.contains(u"word/media/image2.png"_s));
    // The prefixes the drawing uses are declared on the document element.
    const QByteArray main_xml = editor.document_xml();
    QVERIFY(main_xml.contains(
        "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""));
    QVERIFY(main_xml.contains(
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""));

    // Undo takes the picture's part and relationship away with it.
    QVERIFY(editor.undo());
    QVERIFY(!package.contains(u"word/media/image2.png"_s));
    QVERIFY(!package.part(u"word/_rels/document.xml.rels"_s).contains("rId5"));
}

void TestWordEditing::picture_errors_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");

    // Empty content means that picture_errors creates no file for this row.
    QTest::newRow("missing") << u"missing.bmp"_s << QByteArray() << u"图片文件不存在"_s;
    // The file begins with the two letters of a bitmap's signature, so neither its name nor its
    // start gives it away; only decoding it fails.
    QTest::newRow("not a picture")
        << u"broken.bmp"_s << QByteArray("BM\x10\x00 not a bitmap") << u"无法读取图片"_s;
    // A bitmap's file header takes 14 bytes, so 20 bytes end inside the header that should give
    // the size.
    QTest::newRow("cut-off bitmap")
        << u"cut.bmp"_s << bmp_bytes(40, 30).left(20) << u"无法读取图片"_s;
}

void TestWordEditing::picture_errors() {
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);

    const QString path = m_folder.filePath(file);
    if (!content.isEmpty()) {
        QFile bad(path);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write(content);
    }
    WordEditor editor;
    QVERIFY(open(editor, u"<w:p/>"_s));
    // Taken before the attempt, to show afterwards that a refused picture has not left a media
    // part behind in the package.
    const QStringList parts = editor.document().package().part_names();
    QVERIFY(!editor.insert_picture({1, 0}, path));
    QVERIFY2(editor.error_string().contains(message), qPrintable(editor.error_string()));
    QVERIFY(editor.error_string().contains(file));
    QCOMPARE(body_xml(editor), u"<w:p/>"_s);
    QCOMPARE(editor.document().package().part_names(), parts);
    QCOMPARE(editor.undo_steps(), 0);
}

void TestWordEditing::merge_cells_data() {
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<int>("first");
    // Counts the further cells taken in, not the last one: first 2 with extend 2 selects cells 2
    // to 4.
    QTest::addColumn<int>("extend");
    QTest::addColumn<QString>("expected_row");

    // Carries formatting but no text, so a paragraph has to be judged empty by its text and not by
    // having no children.
    const QString empty = u"<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr></w:p>"_s;
    // The widths 728, 737 and 1079 add up to 2544, and three cells of one column each give a span
    // of 3. Cell 1 lies outside the selection and stays as it is.
    QTest::newRow("value in the first cell, the empty ones add nothing")
        << QStringList{tc(1546, p(u"信度a"_s)), tc(728, p(u"0.812"_s)), tc(737, empty),
                       tc(1079, empty)}
        << 2 << 2
        << tc(1546, p(u"信度a"_s)) + tc(2544, p(u"0.812"_s), u"<w:gridSpan w:val=\"3\"/>"_s);
    // The spans 1, 2, 1 and 1 make 5 although only four cells are merged, so adding up cells
    // instead of spans would misplace whatever follows in the grid.
    QTest::newRow("contents joined in order, spans added up")
        << QStringList{tc(500, p(u"a"_s)),
                       tc(500, p(u"b"_s) + p(u"c"_s), u"<w:gridSpan w:val=\"2\"/>"_s),
                       tc(500, empty), tc(500, p(u"d"_s))}
        << 1 << 3
        << tc(2000, p(u"a"_s) + p(u"b"_s) + p(u"c"_s) + p(u"d"_s), u"<w:gridSpan w:val=\"5\"/>"_s);
    // Keeping the first cell's empty paragraph would put a blank line above b, so it is dropped
    // although the first cell is the one that survives.
    QTest::newRow("an empty first cell gives way to the content behind it")
        << QStringList{tc(500, empty), tc(500, p(u"b"_s))} << 1 << 1
        << tc(1000, p(u"b"_s), u"<w:gridSpan w:val=\"2\"/>"_s);
}

void TestWordEditing::merge_cells() {
    QFETCH(QStringList, cells);
    QFETCH(int, first);
    QFETCH(int, extend);
    QFETCH(QString, expected_row);

    WordEditor editor;
    QVERIFY(open(editor, one_row_table(cells)));
    QVERIFY(editor.select_cell(first));
    QVERIFY(editor.extend_selection(extend));
    QCOMPARE(editor.selection_last(), first + extend);
    QVERIFY2(editor.merge_selection(), qPrintable(editor.error_string()));
    QCOMPARE(body_xml(editor),
             u"<w:tbl><w:tblPr/><w:tblGrid/><w:tr>%1</w:tr></w:tbl><w:p/>"_s.arg(expected_row));
    // Merging with extend 2 turns three cells into one, so exactly that many numbers disappear;
    // the selection then shrinks to the merged cell.
    QCOMPARE(editor.document().table_cell_count(), cells.size() - extend);
    QCOMPARE(editor.selection_first(), first);
    QCOMPARE(editor.selection_last(), first);
}

// Each undo gives back the whole package byte for byte: the main part, the
// picture's parts and the namespaces it declared, the paragraphs a step put in
// front and the cells a merge took away, also where later steps changed the
// same paragraph again.
void TestWordEditing::undo_restores_each_step() {
    WordEditor editor;
    QVERIFY(open(editor, p(u"abc"_s) + one_row_table({tc(100, u"<w:p/>"_s), tc(100, p(u"y"_s))})));
    // Entry 0 is the untouched document, and each call of keep adds the state after one more step.
    // The package bytes cover everything saved, while the body text makes a difference readable.
    QList<QByteArray> states{editor.docx_data()};
    QStringList bodies{body_xml(editor)};
    auto keep = [&] {
        states << editor.docx_data();
        bodies << body_xml(editor);
    };
    // Splits abc into a1, 2 and 3bc, which raises the paragraph count from 5 to 7; undoing it has
    // to join the pieces again.
    QVERIFY(editor.insert_text({1, 1}, u"1\r2\r\n3"_s));
    keep();
    QVERIFY(editor.insert_text({1, 0}, u"z"_s)); // the same paragraph again
    keep();
    QVERIFY(editor.insert_after(*editor.cell_range(1), u"x\nw"_s));
    keep();
    // The paragraph number is asked for at this point because the earlier insertions have moved
    // the last paragraph from 5 to 8.
    QVERIFY2(editor.insert_picture({editor.document().paragraph_count(), 0}, m_bmp_path),
             qPrintable(editor.error_string()));
    keep();
    // Inserting nothing succeeds but records no step. The count below would otherwise be 6, and
    // the states would no longer line up with the undos.
    QVERIFY(editor.insert_text({1, 0}, QString())); // no step
    QVERIFY(editor.select_cell(1) && editor.extend_selection(1) && editor.merge_selection());
    QCOMPARE(editor.document().table_cell_text(1), u"x\rw\ry"_s);
    QCOMPARE(editor.undo_steps(), 5);

    // The merge is the fifth step and its result was not kept, so the first undo must lead to
    // entry 4 and the last one to entry 0.
    for (int step = 4; step >= 0; --step) {
        QVERIFY(editor.undo());
        QCOMPARE(body_xml(editor), bodies.at(step));
        // Only the step's number is printed on failure, since the two packages are binary data.
        QVERIFY2(editor.docx_data() == states.at(step), qPrintable(QString::number(step)));
    }
    QVERIFY(!editor.undo());
    // The numbering follows the restored document.
    QCOMPARE(editor.document().paragraph_count(), 5);
    QCOMPARE(editor.document().table_cell_count(), 2);
    QCOMPARE(editor.document().paragraph_text(1), u"abc"_s);
    // The selection belonged to cells that the undo replaced, so it has to be gone as well; 0
    // means that no cell is selected.
    QCOMPARE(editor.selection_first(), 0);
}

void TestWordEditing::save_is_repeatable_and_complete() {
    // Performs the same edits on a document of the given name. Place 7 lies behind the label's
    // five characters and its two blanks, so the value is appended at the line's end.
    auto edited = [&](WordEditor& editor, const QString& name) {
        return open(editor, p(u"课程名称：  "_s) + u"<w:p/>"_s, name) &&
               editor.insert_after_character(*editor.paragraph_range(1), 7, u"高等数学"_s) &&
               editor.insert_picture({2, 0}, m_bmp_path);
    };
    WordEditor first;
    WordEditor second;
    QVERIFY(edited(first, u"first.docx"_s));
    QVERIFY(edited(second, u"second.docx"_s));
    const QByteArray bytes = first.docx_data();
    QVERIFY(!bytes.isEmpty());
    // Equal bytes from two editors with differently named files mean that neither the name nor the
    // time of saving may find its way into the package.
    QCOMPARE(second.docx_data(), bytes);

    const QString path = m_folder.filePath(u"saved.docx"_s);
    QVERIFY2(first.save(path), qPrintable(first.error_string()));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The saved file must match the bytes fetched before, so building the package once does not
    // change what is built the next time.
    QCOMPARE(saved.readAll(), bytes);
    WordEditor reopened;
    QVERIFY(reopened.open(path));
    QCOMPARE(reopened.document().paragraph_text(1), u"课程名称：  高等数学"_s);
    QVERIFY(reopened.document().package().contains(u"word/media/image1.png"_s));

    // A target that cannot be written leaves nothing behind.
    const QString blocked = m_folder.filePath(u"first.docx/report.docx"_s);
    QVERIFY(!first.save(blocked));
    QVERIFY(first.error_string().contains(blocked));
    QVERIFY(!QFile::exists(blocked));
}

// Runs without a GUI application, so no display is needed; reading and writing QImage works
// without one.
QTEST_GUILESS_MAIN(TestWordEditing)
#include "tst_word_editing.moc"
