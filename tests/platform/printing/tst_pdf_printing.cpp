// Printing a PDF: the page ranges CUPS is given, the file itself sent to a
// real CUPS queue "PDF" (cups-pdf) as vector pages, and the picture fallback
// for printers that cannot take PDF, which never holds a whole page.

#include "platform/printing/pdf_printing.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cups/cups.h>

using namespace Qt::StringLiterals;

using PageRanges = QList<std::pair<int, int>>;

namespace {

// Three A4 pages, each with a line of text naming it, a half-point frame and
// a black box at a height of its own.
bool write_three_pages(const QString& path) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    for (int page = 1; page <= 3; ++page) {
        if (page > 1)
            writer.newPage();
        painter.setFont(QFont(u"Liberation Serif"_s, 14));
        painter.drawText(QPointF(300, 400), u"Pk page %1"_s.arg(page));
        painter.setPen(QPen(Qt::black, 300.0 / 144)); // half a point
        painter.drawRect(QRect(250, 500, 1500, 600));
        painter.fillRect(QRect(300, 800 * page, 600, 400), Qt::black); // tells the pages apart
    }
    return painter.end();
}

QString tool_output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

int page_count(const QString& pdf) {
    const QRegularExpressionMatch match =
        QRegularExpression(u"Pages:\\s+(\\d+)"_s).match(tool_output(u"pdfinfo"_s, {pdf}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Width and height of every picture in the PDF.
QList<QSize> image_sizes(const QString& pdf) {
    QList<QSize> sizes;
    const QStringList lines = tool_output(u"pdfimages"_s, {u"-list"_s, pdf}).split(u'\n');
    for (const QString& line : lines.mid(2)) {
        const QStringList fields = line.simplified().split(u' ');
        if (fields.size() > 4)
            sizes.append(QSize(fields[3].toInt(), fields[4].toInt()));
    }
    return sizes;
}

QImage on_white(const QImage& rendered) {
    QImage image(rendered.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).drawImage(0, 0, rendered);
    return image;
}

qint64 image_difference(const QImage& a, const QImage& b) {
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            sum += qAbs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
    return sum;
}

bool pdf_queue_exists() {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, "PDF", nullptr);
    if (dest)
        cupsFreeDests(1, dest);
    return dest != nullptr;
}

} // namespace

class TestPdfPrinting : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void page_ranges_text_data();
    void page_ranges_text();
    void missing_printer_or_file();
    void sends_vector_pages_data();
    void sends_vector_pages();
    void pictures_in_strips_data();
    void pictures_in_strips();

  private:
    QTemporaryDir m_folder;
    QString m_pdf;
};

void TestPdfPrinting::initTestCase() {
    m_pdf = m_folder.filePath(u"三页.pdf"_s);
    QVERIFY(write_three_pages(m_pdf));
}

void TestPdfPrinting::page_ranges_text_data() {
    QTest::addColumn<PageRanges>("ranges");
    QTest::addColumn<QString>("text");
    QTest::newRow("every page") << PageRanges{} << QString();
    QTest::newRow("one page") << PageRanges{{2, 2}} << u"2"_s;
    QTest::newRow("range and page") << PageRanges{{1, 2}, {4, 4}} << u"1-2,4"_s;
}

void TestPdfPrinting::page_ranges_text() {
    QFETCH(PageRanges, ranges);
    QFETCH(QString, text);
    QCOMPARE(::page_ranges_text(ranges), text);
}

void TestPdfPrinting::missing_printer_or_file() {
    PrintJob job;
    job.printer = u"没有这台打印机"_s;
    QVERIFY(!printer_accepts_pdf(job.printer));
    const Status no_printer = send_pdf_to_printer(m_pdf, job);
    QVERIFY(!no_printer.ok());
    QVERIFY2(no_printer.error().contains(job.printer), qPrintable(no_printer.error()));
    const Status no_file = send_pdf_to_printer(m_folder.filePath(u"无.pdf"_s), job);
    QVERIFY(!no_file.ok());
    QVERIFY(no_file.error().contains(u"无.pdf"_s));
}

void TestPdfPrinting::sends_vector_pages_data() {
    QTest::addColumn<PageRanges>("ranges");
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("pages");
    QTest::newRow("every page") << PageRanges{} << 1 << 3;
    QTest::newRow("pages 2 to 3") << PageRanges{{2, 3}} << 1 << 2;
    QTest::newRow("page 1, two copies") << PageRanges{{1, 1}} << 2 << 2;
}

void TestPdfPrinting::sends_vector_pages() {
    if (!pdf_queue_exists())
        QSKIP("no CUPS queue \"PDF\" (cups-pdf); .ci/run starts cupsd and creates it");
    QFETCH(PageRanges, ranges);
    QFETCH(int, copies);
    QFETCH(int, pages);
    QVERIFY(printer_accepts_pdf(u"PDF"_s));

    // cups-pdf names its output after the job's title
    const QString title = u"quorvel-print-%1-%2"_s.arg(QCoreApplication::applicationPid())
                              .arg(QTest::currentDataTag())
                              .replace(u' ', u'_')
                              .replace(u',', u'_');
    PrintJob job{u"PDF"_s, title, copies, true, ranges};
    const Status result = send_pdf_to_printer(m_pdf, job);
    QVERIFY2(result.ok(), qPrintable(result.error()));

    const QDir out(QDir::homePath() + u"/PDF"_s);
    QString printed;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QStringList names = out.entryList({title + u"*.pdf"_s}, QDir::Files);
            if (names.isEmpty())
                return false;
            printed = out.filePath(names.first());
            return page_count(printed) > 0;
        }(),
        30000);
    QCOMPARE(page_count(printed), pages);
    // vector pages: the text is drawn with fonts, and no page came as a picture.
    // The text is not read back: cups-pdf takes PostScript, so CUPS turns the
    // PDF into PostScript first, and Ghostscript's PDF made from that keeps
    // the glyphs without their characters (Debian 12: cups-filters 1.28,
    // Ghostscript 10.00).
    const QStringList fonts =
        tool_output(u"pdffonts"_s, {printed}).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(fonts.size() > 2, "no font: the text arrived as pictures");
    for (const QSize& size : image_sizes(printed))
        QVERIFY2(size.width() < 1000 && size.height() < 1000, "a page arrived as a picture");
    QFile::remove(printed);
}

void TestPdfPrinting::pictures_in_strips_data() {
    QTest::addColumn<bool>("collate");
    QTest::addColumn<QString>("order");
    QTest::newRow("collated") << true << u"2323"_s;
    QTest::newRow("uncollated") << false << u"2233"_s;
}

void TestPdfPrinting::pictures_in_strips() {
    QFETCH(bool, collate);
    QFETCH(QString, order);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(300);
    const QString output = m_folder.filePath(u"图片.pdf"_s);
    printer.setOutputFileName(output);
    const Status result =
        print_pdf_as_images(m_pdf, printer, PrintJob{QString(), u"t"_s, 2, collate, {{2, 3}}});
    QVERIFY2(result.ok(), qPrintable(result.error()));

    QCOMPARE(page_count(output), 4);
    // an A4 page at 300 dpi is 3508 rows: drawn in strips, never whole
    const QList<QSize> sizes = image_sizes(output);
    QVERIFY(sizes.size() >= 4 * 4);
    for (const QSize& size : sizes)
        QVERIFY(size.height() <= 1024);
    // each printed page looks like the source page it was made from
    QPdfDocument source;
    QPdfDocument printed;
    QCOMPARE(source.load(m_pdf), QPdfDocument::Error::None);
    QCOMPARE(printed.load(output), QPdfDocument::Error::None);
    QString seen;
    for (int page = 0; page < printed.pageCount(); ++page) {
        const QImage picture = on_white(printed.render(page, QSize(120, 170)));
        int best = 0;
        qint64 best_difference = -1;
        for (int candidate = 0; candidate < source.pageCount(); ++candidate) {
            const qint64 difference =
                image_difference(picture, on_white(source.render(candidate, QSize(120, 170))));
            if (best_difference < 0 || difference < best_difference) {
                best = candidate;
                best_difference = difference;
            }
        }
        seen += QString::number(best + 1);
    }
    QCOMPARE(seen, order);
}

QTEST_MAIN(TestPdfPrinting)
#include "tst_pdf_printing.moc"
