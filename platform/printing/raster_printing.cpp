/*
 * Prints a PDF by rendering its pages to images and painting them onto a QPrinter. The page choice
 * is resolved first, so an unreadable document or an empty choice fails before any printer setting
 * is changed. One painter then stays open across all copies and pages, with newPage() between
 * them, and each page is fitted to the painter's viewport.
 */
#include "platform/printing/pdf_printing.h"

#include <QPainter>
#include <QPdfDocument>
#include <QPrinter>

namespace {

// Rows of a page rendered at once: an A4 strip at 1200 dpi is about 40 MB.
constexpr int strip_rows = 1024;

// Returns page indexes from 0 in the order of the ranges, so overlapping ranges repeat pages. Each
// range is cut to the document: 3 to 9 of a 5-page file gives 2, 3, 4, and a range wholly outside
// gives nothing.
QList<int> chosen_pages(const PrintJob& job, int page_count) {
    QList<int> pages;
    if (job.page_ranges.isEmpty()) {
        for (int page = 0; page < page_count; ++page)
            pages.append(page);
        return pages;
    }
    for (const auto& [first, last] : job.page_ranges)
        for (int page = qMax(1, first); page <= qMin(last, page_count); ++page)
            pages.append(page - 1);
    return pages;
}

// One page scaled into the printable area, drawn strip by strip onto white.
void paint_page(QPdfDocument& document, int page, QPainter& painter, const QRect& area) {
    const QSize size =
        document.pagePointSize(page).toSize().scaled(area.size(), Qt::KeepAspectRatio);
    for (int top = 0; top < size.height(); top += strip_rows) {
        // The last strip takes what is left: 2500 rows give strips of 1024, 1024 and 452.
        const QRect strip(0, top, size.width(), qMin(strip_rows, size.height() - top));
        QPdfDocumentRenderOptions options;
        options.setScaledSize(size);
        options.setScaledClipRect(strip);
        const QImage rendered = document.render(page, strip.size(), options);
        QImage on_white(strip.size(), QImage::Format_RGB32);
        on_white.fill(Qt::white);
        QPainter(&on_white).drawImage(0, 0, rendered);
        painter.drawImage(area.topLeft() + strip.topLeft(), on_white);
    }
}

} // namespace

Status print_pdf_as_images(const QString& pdf_path, QPrinter& printer, const PrintJob& job) {
    QPdfDocument document;
    if (document.load(pdf_path) != QPdfDocument::Error::None || document.pageCount() == 0)
        return failure(QStringLiteral("无法读取要打印的文档：%1").arg(pdf_path));
    const QList<int> pages = chosen_pages(job, document.pageCount());
    if (pages.isEmpty())
        return failure(QStringLiteral("所选页码不在文档中。"));

    // The loops below make the copies themselves; a higher count here would multiply them.
    printer.setCopyCount(1);
    printer.setDocName(job.title);
    QPainter painter;
    if (!painter.begin(&printer))
        return failure(QStringLiteral("无法开始打印到“%1”。").arg(printer.printerName()));
    const QRect area = painter.viewport();
    const int copies = qMax(1, job.copies);
    // collated copies repeat the whole set, uncollated ones each page
    const int set_repeats = job.collate ? copies : 1;
    // Two copies of pages 1 and 2 come out as 1 2 1 2 collated and 1 1 2 2 uncollated.
    const int page_repeats = job.collate ? 1 : copies;
    bool first = true;
    for (int set = 0; set < set_repeats; ++set)
        for (int page : pages)
            for (int copy = 0; copy < page_repeats; ++copy) {
                // begin() has already opened the first page, so a new one is started only before
                // each later page.
                if (!first && !printer.newPage())
                    return failure(QStringLiteral("打印中断。"));
                first = false;
                paint_page(document, page, painter, area);
            }
    if (!painter.end())
        return failure(QStringLiteral("打印未能完成。"));
    return success();
}
