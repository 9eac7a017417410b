#pragma once

#include "platform/printing/pdf_printing.h"

#include <QString>

class QPrinter;
class QWidget;

// The print dialog's choice as a print job: the queue, copies, collation and
// the pages (all, a range, or the page shown in the preview).
PrintJob print_job_from(const QPrinter& printer, int current_page);

// Shows the print dialog for a PDF of page_count pages and prints what it
// chose: the PDF itself to a CUPS printer, or to the file the dialog names.
// current_page (from 0) is the page "current page" means. False when the
// user cancelled or printing failed; a failure has been shown.
bool print_pdf_with_dialog(const QString& pdf_path, int page_count, int current_page,
                           QWidget* parent);
