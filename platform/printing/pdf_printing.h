#pragma once

#include <QList>
#include <QString>

#include "common/result.h"

#include <utility>

class QPrinter;

// What the print dialog chose for one print of a PDF.
struct PrintJob {
    QString printer; // the CUPS queue
    QString title;   // the job's name in the printer queue
    int copies = 1;
    bool collate = true;
    // First and last page, counted from 1; empty prints every page.
    QList<std::pair<int, int>> page_ranges;
};

// "1-2,4" for CUPS's page-ranges option.
QString page_ranges_text(const QList<std::pair<int, int>>& ranges);

// True when the CUPS queue takes PDF documents as they are (almost every
// queue does: CUPS filters them for the device).
bool printer_accepts_pdf(const QString& printer);

// A print's error is the reason in the program's language.

// Sends the PDF file itself to the CUPS queue, so the pages are printed as
// vectors with searchable text, with the job's copies and page ranges.
Status send_pdf_to_printer(const QString& pdf_path, const PrintJob& job);

// For a printer that cannot take PDF: paints the chosen pages onto the
// printer as pictures at its resolution, one page at a time and each page in
// strips, so no whole page is ever held at that resolution. The printer's
// copies and ranges are left alone; the job's are applied here.
Status print_pdf_as_images(const QString& pdf_path, QPrinter& printer, const PrintJob& job);
