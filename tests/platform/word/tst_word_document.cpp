// Paragraph and cell numbering of WordDocument, and how it refuses bad files.

#include "platform/word/word_document.h"
#include "tests/platform/word/docx_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Stands for a row end in the expected paragraph lists.
const QString row_end = QStringLiteral("<row end>");

// The preserve attribute keeps leading and trailing blanks significant, which the row about blanks
// depends on. The text is not escaped, so it must not hold markup characters.
QString p(const QString& text) {
    return QStringLiteral("<w:p><w:r><w:t xml:space=\"preserve\">%1</w:t></w:r></w:p>").arg(text);
}

// The markers take the arguments in the opposite order of the parameters: the properties come
// first in the XML, behind the width. Both are filled in one pass, so a percent sign in one is not
// taken for a marker of the other.
QString cell(const QString& content, const QString& properties = QString()) {
    return QStringLiteral("<w:tc><w:tcPr><w:tcW w:w=\"1000\" w:type=\"dxa\"/>%1</w:tcPr>%2</w:tc>")
        .arg(properties, content);
}

QString row(const QString& cells) {
    return QStringLiteral("<w:tr>%1</w:tr>").arg(cells);
}

QString table(const QString& rows) {
    return QStringLiteral(
               "<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"1000\"/>"
               "<w:gridCol w:w=\"1000\"/><w:gridCol w:w=\"1000\"/></w:tblGrid>%1</w:tbl>")
        .arg(rows);
}

const QString merge_restart = QStringLiteral("<w:vMerge w:val=\"restart\"/>");
// A vMerge without a value means continuation in WordprocessingML, so this cell belongs to the one
// above that carries the restart.
const QString merge_continue = QStringLiteral("<w:vMerge/>");
const QString span_two = QStringLiteral("<w:gridSpan w:val=\"2\"/>");

} // namespace

class TestWordDocument : public QObject {
    Q_OBJECT

  private slots:
    void numbering_data();
    void numbering();
    void node_access();
    void main_part_from_relationships();
    void open_errors_data();
    void open_errors();

  private:
    // Shared by the tests of this class, which use fixed file names in it; a data row simply
    // overwrites the file of the row before.
    QTemporaryDir m_folder;
};

// In the paragraphs column row_end marks the place of a row end, which takes a number like a
// paragraph. In the cells column the paragraphs of one cell are joined by a carriage return.
void TestWordDocument::numbering_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("paragraphs");
    QTest::addColumn<QStringList>("cells");

    // Three numbers for three paragraphs: the empty one takes number 2, while the section
    // properties behind them take none.
    QTest::newRow("body paragraphs, the empty one too")
        << p(u"一"_s) + u"<w:p/>"_s + p(u"三"_s) + u"<w:sectPr/>"_s
        << QStringList{u"一"_s, QString(), u"三"_s} << QStringList{};

    QTest::newRow("a run of blanks keeps its blanks")
        << p(u"   "_s) + p(u"课程名称：  "_s) << QStringList{u"   "_s, u"课程名称：  "_s}
        << QStringList{};

    // The tab inside w:tabs defines a tab stop and is no text, unlike the w:tab in the run. A
    // break becomes \v, and a fraction gives numerator and denominator with nothing between them,
    // so x over q reads xq; the empty equation adds nothing.
    QTest::newRow("tabs, breaks and equations are text; deleted text and field codes are not")
        << u"<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"420\"/></w:tabs></w:pPr>"
           "<w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/></w:r>"
           "<m:oMath><m:r><m:t>P=1-</m:t></m:r><m:f><m:num><m:r><m:t>x</m:t></m:r></m:num>"
           "<m:den><m:r><m:t>q</m:t></m:r></m:den></m:f></m:oMath><m:oMath/>"
           "<w:del w:id=\"1\" w:author=\"x\"><w:r><w:delText>gone</w:delText></w:r></w:del>"
           "<w:r><w:instrText>PAGE</w:instrText></w:r>"
           "<w:hyperlink><w:r><w:t>c</w:t></w:r></w:hyperlink></w:p>"_s
        << QStringList{u"a\tb\vP=1-xqc"_s} << QStringList{};

    // The box's text sits in a w:p of its own inside the run. Searching all descendants for
    // paragraphs or text would find it and give two paragraphs, or the word box in front of the
    // real text.
    QTest::newRow("a shape's text box is neither a paragraph nor text")
        << u"<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wp:anchor>"
           "<a:graphic><a:graphicData><wps:wsp><wps:txbx><w:txbxContent><w:p><w:r><w:t>box</w:t>"
           "</w:r></w:p></w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic>"
           "</wp:anchor></w:drawing></mc:Choice><mc:Fallback><w:pict/></mc:Fallback>"
           "</mc:AlternateContent></w:r><w:r><w:t>试题号</w:t></w:r></w:p>"_s
        << QStringList{u"试题号"_s} << QStringList{};

    // Row 1: a cell over two rows holding two paragraphs, a cell over two columns.
    // Row 2: the merge's continuation (its own end-of-cell mark), two cells.
    QTest::newRow("vertical merge and column span")
        << p(u"before"_s) +
               table(row(cell(p(u"A1"_s) + p(u"A2"_s), merge_restart) + cell(p(u"B"_s), span_two)) +
                     row(cell(u"<w:p/>"_s, merge_continue) + cell(p(u"C"_s)) + cell(p(u"D"_s)))) +
               p(u"after"_s)
        << QStringList{u"before"_s, u"A1"_s, u"A2"_s, u"B"_s,  row_end,
                       QString(),   u"C"_s,  u"D"_s,  row_end, u"after"_s}
        << QStringList{u"A1\rA2"_s, u"B"_s, u"C"_s, u"D"_s};

    // The continuation cell still takes paragraph number 4, with empty text, but no cell number. C
    // is therefore paragraph 5 and cell 3.
    QTest::newRow("an explicit continue counts as continuation")
        << table(row(cell(p(u"A"_s), merge_restart) + cell(p(u"B"_s))) +
                 row(cell(u"<w:p/>"_s, u"<w:vMerge w:val=\"continue\"/>"_s) + cell(p(u"C"_s))))
        << QStringList{u"A"_s, u"B"_s, row_end, QString(), u"C"_s, row_end}
        << QStringList{u"A"_s, u"B"_s, u"C"_s};

    // Paragraph numbers run on through the second table up to 6, while the cell count stays at 1.
    QTest::newRow("only the first table numbers cells")
        << table(row(cell(p(u"1"_s)))) + p(u"between"_s) +
               table(row(cell(p(u"2"_s)) + cell(p(u"3"_s))))
        << QStringList{u"1"_s, row_end, u"between"_s, u"2"_s, u"3"_s, row_end}
        << QStringList{u"1"_s};

    // The inner row end is paragraph 3 and the outer one paragraph 6. The outer cell's text takes
    // in the nested paragraph n but shows no trace of the inner row end.
    QTest::newRow("a nested table adds paragraphs and row ends, not cells")
        << table(row(cell(p(u"x"_s) + table(row(cell(p(u"n"_s)))) + p(u"y"_s)) + cell(p(u"z"_s))))
        << QStringList{u"x"_s, u"n"_s, row_end, u"y"_s, u"z"_s, row_end}
        << QStringList{u"x\rn\ry"_s, u"z"_s};

    // The w:sdt wrappers must be looked through at both levels, around a paragraph in the body and
    // around a cell in a row; taking only direct children would miss s and c.
    QTest::newRow("content controls around paragraphs and cells")
        << u"<w:sdt><w:sdtPr/><w:sdtContent>"_s + p(u"s"_s) + u"</w:sdtContent></w:sdt>"_s +
               table(
                   row(u"<w:sdt><w:sdtContent>"_s + cell(p(u"c"_s)) + u"</w:sdtContent></w:sdt>"_s))
        << QStringList{u"s"_s, u"c"_s, row_end} << QStringList{u"c"_s};

    // A body without paragraphs is a valid document: opening succeeds and both counts are zero,
    // unlike a main part that has no body at all.
    QTest::newRow("empty body") << QString() << QStringList{} << QStringList{};
}

void TestWordDocument::numbering() {
    QFETCH(QString, body);
    QFETCH(QStringList, paragraphs);
    QFETCH(QStringList, cells);

    const QString path = m_folder.filePath(u"numbering.docx"_s);
    QVERIFY(docx_fixture::write_docx(path, body));
    WordDocument document;
    QVERIFY2(document.open(path), qPrintable(document.error_string()));

    QCOMPARE(document.paragraph_count(), paragraphs.size());
    // Numbers start at 1 and the expected list at 0, hence n - 1.
    for (int n = 1; n <= paragraphs.size(); ++n) {
        const QString& expected = paragraphs.at(n - 1);
        QCOMPARE(document.is_row_end(n), expected == row_end);
        // This tells a row end from an empty paragraph: both give empty text, but only the empty
        // paragraph has a node behind it.
        QCOMPARE(document.paragraph_node(n).empty(), expected == row_end);
        QCOMPARE(document.paragraph_text(n), expected == row_end ? QString() : expected);
    }
    QCOMPARE(document.table_cell_count(), cells.size());
    for (int n = 1; n <= cells.size(); ++n)
        QCOMPARE(document.table_cell_text(n), cells.at(n - 1));
}

// The numbers used below follow from this body: top is 1, A1 and A2 are 2 and 3, B is 4, the first
// row end is 5, the continuation is 6, C is 7 and the second row end is 8. The cells are A1 with
// A2, B, and C.
void TestWordDocument::node_access() {
    const QString path = m_folder.filePath(u"nodes.docx"_s);
    QVERIFY(docx_fixture::write_docx(
        path,
        p(u"top"_s) + table(row(cell(p(u"A1"_s) + p(u"A2"_s), merge_restart) + cell(p(u"B"_s))) +
                            row(cell(u"<w:p/>"_s, merge_continue) + cell(p(u"C"_s))))));
    WordDocument document;
    QVERIFY2(document.open(path), qPrintable(document.error_string()));

    // Paragraphs 2..6: A1, A2, B, row end, continuation, C, row end.
    QCOMPARE(QString::fromUtf8(document.paragraph_node(3).name()), u"w:p"_s);
    QVERIFY(document.paragraph_row(1).empty());
    // A row end has no paragraph node, yet it still knows its row: number 5 closes the row in
    // which A1 stands.
    QCOMPARE(document.paragraph_row(5), document.paragraph_row(2));
    QVERIFY(document.paragraph_row(6) != document.paragraph_row(2));

    QCOMPARE(document.table_cell_count(), 3);
    QCOMPARE(document.table_cell_first_paragraph(1), 2);
    QCOMPARE(document.table_cell_last_paragraph(1), 3);
    // C is cell 3 because the continuation before it is not counted, and paragraph 7 because that
    // continuation's empty paragraph is.
    QCOMPARE(document.table_cell_first_paragraph(3), 7);
    QCOMPARE(document.table_cell_node(3).parent(), document.paragraph_row(7));
    QCOMPARE(document.table_cell_node(1), document.paragraph_node(2).parent());

    // Numbers out of range give empty results, never a crash.
    for (int n : {0, -1, document.paragraph_count() + 1}) {
        QVERIFY(document.paragraph_node(n).empty());
        QVERIFY(document.paragraph_text(n).isEmpty());
        QVERIFY(!document.is_row_end(n));
    }
    for (int n : {0, 4}) {
        QVERIFY(document.table_cell_node(n).empty());
        QVERIFY(document.table_cell_text(n).isEmpty());
        // Zero can stand for "no paragraph" because the numbering begins at 1.
        QCOMPARE(document.table_cell_first_paragraph(n), 0);
    }

    // The editing layer changes the DOM and numbers again.
    document.paragraph_node(1).parent().remove_child(document.paragraph_node(1));
    // Changing the nodes directly does not renumber anything by itself. Afterwards the former
    // eight numbers are seven, and A1 moves up from 2 to 1.
    document.reindex();
    QCOMPARE(document.paragraph_count(), 7);
    QCOMPARE(document.paragraph_text(1), u"A1"_s);
}

// The package has no word/document.xml, so opening can succeed only by following the root
// relationship to the part it names.
void TestWordDocument::main_part_from_relationships() {
    ZipPackage package = docx_fixture::package_with_document(
        docx_fixture::document_xml(p(u"main"_s)).toUtf8(), u"word/main.xml"_s);
    const QString path = m_folder.filePath(u"other-name.docx"_s);
    QVERIFY(package.save(path));
    WordDocument document;
    QVERIFY2(document.open(path), qPrintable(document.error_string()));
    QCOMPARE(document.main_part_name(), u"word/main.xml"_s);
    QCOMPARE(document.paragraph_text(1), u"main"_s);
}

void TestWordDocument::open_errors_data() {
    // Empty content alone cannot tell a missing file from one of zero bytes, so create_file
    // decides whether the file is written at all.
    QTest::addColumn<QByteArray>("file_content");
    QTest::addColumn<bool>("create_file");

    const QByteArray good_zip =
        docx_fixture::package_with_document(docx_fixture::document_xml(p(u"x"_s)).toUtf8())
            .zip_data();
    // The content types promise a main part that the package does not hold, and there is no
    // relationships part either.
    ZipPackage without_document;
    without_document.set_part(u"[Content_Types].xml"_s,
                              docx_fixture::content_types(u"word/document.xml"_s));
    without_document.set_part(u"word/styles.xml"_s, "<w:styles/>");

    QTest::newRow("missing file") << QByteArray() << false;
    QTest::newRow("empty file") << QByteArray() << true;
    QTest::newRow("not a zip") << QByteArray("课程名称：这不是文档").append(QByteArray(500, 'x'))
                               << true;
    // A zip keeps its central directory at the end, so the first half has entries but no index to
    // them.
    QTest::newRow("truncated zip") << good_zip.left(good_zip.size() / 2) << true;
    QTest::newRow("zip without word/document.xml") << without_document.zip_data() << true;
    QTest::newRow("document part not well-formed")
        << docx_fixture::package_with_document("<w:document><w:body><w:p></w:body>").zip_data()
        << true;
    // Well-formed XML with the right root element, so a successful parse is not enough; the
    // missing body has to be noticed as well.
    QTest::newRow("document part without a body")
        << docx_fixture::package_with_document(
               "<w:document "
               "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>")
               .zip_data()
        << true;
}

void TestWordDocument::open_errors() {
    QFETCH(QByteArray, file_content);
    QFETCH(bool, create_file);

    const QString path = m_folder.filePath(u"bad.docx"_s);
    // The rows share one path, so the row for a missing file would otherwise find whatever an
    // earlier row wrote.
    QFile::remove(path);
    if (create_file) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(file_content);
    }

    // A document opened before must not linger after a failed open.
    const QString good = m_folder.filePath(u"good.docx"_s);
    QVERIFY(docx_fixture::write_docx(good, p(u"x"_s)));
    WordDocument document;
    // The same object opens a good file first. The zeros checked after the failure thus show that
    // its one paragraph was dropped, which a fresh object could not show.
    QVERIFY(document.open(good));
    QCOMPARE(document.paragraph_count(), 1);

    QVERIFY(!document.open(path));
    QVERIFY(!document.error_string().isEmpty());
    QVERIFY(!document.is_open());
    QCOMPARE(document.paragraph_count(), 0);
    QCOMPARE(document.table_cell_count(), 0);
    QVERIFY(document.paragraph_node(1).empty());
}

QTEST_GUILESS_MAIN(TestWordDocument)
#include "tst_word_document.moc"
