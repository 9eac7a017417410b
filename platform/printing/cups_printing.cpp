/*
 * Hands a PDF to a CUPS queue as it is, without rendering it. Callers ask printer_accepts_pdf
 * first and then call send_pdf_to_printer, which turns the PrintJob into CUPS options and submits
 * the file. Destination and Options own the C structures and free them on every way out, early
 * failures included.
 */
#include "platform/printing/pdf_printing.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cups/cups.h>

namespace {

// A CUPS destination, freed when it goes.
class Destination {
  public:
    // A name CUPS doesn't know leaves the pointer null, which exists and supports both check.
    explicit Destination(const QString& name)
        : m_dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.toUtf8().constData(), nullptr)) {}
    ~Destination() {
        if (m_info)
            cupsFreeDestInfo(m_info);
        if (m_dest)
            cupsFreeDests(1, m_dest);
    }
    // A copy would free the same CUPS structures twice.
    Destination(const Destination&) = delete;
    Destination& operator=(const Destination&) = delete;

    bool exists() const { return m_dest != nullptr; }
    bool supports(const char* option, const char* value) {
        if (!m_dest)
            return false;
        // The details are fetched on first need and kept for later questions, so a destination
        // used only for exists never asks for them.
        if (!m_info)
            m_info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, m_dest);
        return m_info && cupsCheckDestSupported(CUPS_HTTP_DEFAULT, m_dest, m_info, option, value);
    }

  private:
    cups_dest_t* m_dest = nullptr;
    cups_dinfo_t* m_info = nullptr;
};

// CUPS's options, freed when they go.
class Options {
  public:
    ~Options() { cupsFreeOptions(m_count, m_options); }
    void add(const char* name, const QString& value) {
        // CUPS may move the array as it grows and returns the new count, so both members are
        // updated with each option.
        m_count = cupsAddOption(name, value.toUtf8().constData(), m_count, &m_options);
    }
    int count() const { return m_count; }
    cups_option_t* list() const { return m_options; }

  private:
    int m_count = 0;
    cups_option_t* m_options = nullptr;
};

} // namespace

QString page_ranges_text(const QList<std::pair<int, int>>& ranges) {
    QStringList parts;
    // Single pages are written as one number: the ranges 1 to 1 and 3 to 5 give "1,3-5".
    for (const auto& [first, last] : ranges)
        parts.append(first == last ? QString::number(first)
                                   : QStringLiteral("%1-%2").arg(first).arg(last));
    return parts.join(QLatin1Char(','));
}

bool printer_accepts_pdf(const QString& printer) {
    Destination destination(printer);
    // An unknown printer, or one whose details can't be read, counts as not accepting PDF.
    return destination.supports("document-format", CUPS_FORMAT_PDF);
}

Status send_pdf_to_printer(const QString& pdf_path, const PrintJob& job) {
    if (!QFileInfo(pdf_path).isFile())
        return failure(QStringLiteral("要打印的文档不存在：%1").arg(pdf_path));
    Destination destination(job.printer);
    if (!destination.exists())
        return failure(QStringLiteral("找不到打印机“%1”。").arg(job.printer));

    Options options;
    options.add(CUPS_COPIES, QString::number(qMax(1, job.copies)));
    // Left out for an empty list, so the whole document is printed.
    if (!job.page_ranges.isEmpty())
        options.add("page-ranges", page_ranges_text(job.page_ranges));
    // Collation matters only with more than one copy.
    if (job.copies > 1)
        options.add("collate", job.collate ? QStringLiteral("true") : QStringLiteral("false"));
    options.add("document-format", QStringLiteral(CUPS_FORMAT_PDF));

    // The job number is 0 when CUPS refuses the job. Any other value means the job was queued, not
    // that it has finished printing.
    const int job_id =
        cupsPrintFile2(CUPS_HTTP_DEFAULT, job.printer.toUtf8().constData(),
                       QFile::encodeName(pdf_path).constData(), job.title.toUtf8().constData(),
                       options.count(), options.list());
    if (job_id == 0)
        return failure(QStringLiteral("无法打印到“%1”：%2")
                           .arg(job.printer, QString::fromUtf8(cupsLastErrorString())));
    return success();
}
