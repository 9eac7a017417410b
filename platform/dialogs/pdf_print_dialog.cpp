/*
 * Turns the print dialog's outcome into a PrintJob and picks one of three ways to carry it out. A
 * chosen output file is written through print_to_file, a queue that takes PDF gets the document
 * itself, and another queue gets pages rendered as images. The QPrinter holds the settings
 * throughout and is also the paint target when images are needed. Each way reports a Status, and a
 * failure is shown in one place at the end.
 */
#include "platform/dialogs/pdf_print_dialog.h"

#include "common/whole_file.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPageRanges>
#include <QPrintDialog>
#include <QPrinter>

namespace {

Status print_to_file(const QString& pdf_path, QPrinter& printer, const PrintJob& job) {
    const QString target = printer.outputFileName();
    // every page once: the file is the PDF itself
    if (job.page_ranges.isEmpty() && job.copies <= 1) {
        QFile source(pdf_path);
        if (!source.open(QIODevice::ReadOnly))
            return failure(QStringLiteral("无法读取要打印的文档：%1").arg(pdf_path));
        return write_whole_file(target, source.readAll());
    }
    PendingFile pending(target);
    if (pending.temporary_path().isEmpty())
        return failure(pending.reason());
    // The printer writes to the temporary path, and its own file name is put back whether or not
    // printing worked. A failed print returns before commit is reached.
    printer.setOutputFileName(pending.temporary_path());
    const Status printed = print_pdf_as_images(pdf_path, printer, job);
    printer.setOutputFileName(target);
    if (!printed.ok())
        return printed;
    return pending.commit();
}

} // namespace

PrintJob print_job_from(const QPrinter& printer, int current_page) {
    PrintJob job;
    job.printer = printer.printerName();
    job.title = printer.docName();
    job.copies = qMax(1, printer.copyCount());
    job.collate = printer.collateCopies();
    switch (printer.printRange()) {
    case QPrinter::PageRange:
        // Ranges in a job include both ends and count from 1, while current_page counts from 0:
        // page 0 in the preview becomes the range 1 to 1.
        for (const QPageRanges::Range& range : printer.pageRanges().toRangeList())
            job.page_ranges.append({range.from, range.to});
        break;
    case QPrinter::CurrentPage:
        job.page_ranges.append({current_page + 1, current_page + 1});
        break;
    // The list stays empty, which stands for the whole document.
    case QPrinter::AllPages:
    case QPrinter::Selection:
        break;
    }
    return job;
}

bool print_pdf_with_dialog(const QString& pdf_path, int page_count, int current_page,
                           QWidget* parent) {
    // The printer only carries the dialog's choice; pages go to CUPS as PDF.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(QFileInfo(pdf_path).completeBaseName());
    printer.setFromTo(1, page_count);
    QPrintDialog dialog(&printer, parent);
    dialog.setOptions(
        QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage |
        QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintShowPageSize);
    dialog.setMinMax(1, page_count);
    if (dialog.exec() != QDialog::Accepted)
        return false;

    const PrintJob job = print_job_from(printer, current_page);
    // The output file is tested first, because a job going to a file must not be sent to a queue.
    // The PDF test comes next, so rendering to images is the last resort.
    const Status result =
        !printer.outputFileName().isEmpty() ? print_to_file(pdf_path, printer, job)
        : printer_accepts_pdf(job.printer)  ? send_pdf_to_printer(pdf_path, job)
                                            : print_pdf_as_images(pdf_path, printer, job);
    if (!result.ok())
        QMessageBox::warning(parent, QStringLiteral("打印失败"), result.error());
    return result.ok();
}
