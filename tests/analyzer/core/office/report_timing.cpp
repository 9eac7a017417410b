// quorvel_report_timing: how long making and saving the analysis report takes
// (template filled, picture embedded, table merged, DOCX written), next to the
// time LibreOffice headless needs merely to convert the template to PDF.
//
//   quorvel_report_timing [RUNS] [KEEP.docx]
//
// KEEP.docx, when given, receives the last report made, to look at.

#include "analyzer/core/office/report_document.h"
#include "platform/word/pdf_conversion.h"
#include "tests/analyzer/core/office/report_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

using namespace quorvel;

namespace {

// Takes a copy, so the caller's order survives the sort. The list must not be empty. For an even
// count it returns the upper of the two middle values: with 20 runs, the eleventh smallest.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    // A missing argument means 20 runs. Text that isn't a number converts to 0 and is raised to 1,
    // so the lists of times are never empty when the median is taken.
    const int runs = std::max(1, application.arguments().value(1, QStringLiteral("20")).toInt());
    const QString template_path =
        QStringLiteral(QUORVEL_APP_DIR) + QStringLiteral("/Quorvel表.docx");

    // The folder and everything in it are deleted when main returns, also on the error paths.
    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("频数分布.bmp"));
    if (!folder.isValid() || !report_fixture::write_histogram_bmp(picture)) {
        out << "cannot prepare the picture\n";
        return 1;
    }
    // Built once before the loop, so preparing the texts isn't part of the measured time.
    ReportTexts texts = report_texts(report_fixture::five_question_exam());
    texts.cause_text = QStringLiteral("第一，审题不清；\r\n第二，计算失误。");
    const QString target = folder.filePath(QStringLiteral("report.docx"));

    std::vector<double> fill_ms;
    std::vector<double> total_ms;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        ReportBuild build = make_report({template_path, picture, texts});
        // Read before saving while the timer keeps running, so the total recorded later covers
        // both filling and saving.
        const double filled = double(timer.nsecsElapsed()) / 1e6;
        // The save happens inside this condition, and only if the build succeeded, because value()
        // is needed for it.
        if (!build.ok() || !build.value()->save(target)) {
            out << "report failed: " << (build.ok() ? build.value()->error_string() : build.error())
                << "\n";
            return 1;
        }
        fill_ms.push_back(filled);
        total_ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        // The extra save follows both readings, so it doesn't count in the last run's time.
        // Argument 0 is the program, hence more than two arguments.
        if (run + 1 == runs && application.arguments().size() > 2 &&
            !build.value()->save(application.arguments().at(2))) {
            out << "cannot keep the report: " << build.value()->error_string() << "\n";
            return 1;
        }
    }
    out << "make and save the report (" << runs << " runs): median "
        << QString::number(median(total_ms), 'f', 2) << " ms, fastest "
        << QString::number(*std::min_element(total_ms.begin(), total_ms.end()), 'f', 2)
        << " ms, slowest "
        << QString::number(*std::max_element(total_ms.begin(), total_ms.end()), 'f', 2)
        << " ms (fill alone: median " << QString::number(median(fill_ms), 'f', 2) << " ms)\n";

    // A missing office suite still ends with exit code 0, since the report times have already been
    // printed.
    if (!office_suite_available()) {
        out << "LibreOffice not installed: no conversion timed\n";
        return 0;
    }
    // Both runs are printed separately, so a slower first start stays visible.
    for (int run = 1; run <= 2; ++run) {
        QElapsedTimer timer;
        timer.start();
        const Result<QString> pdf = convert_to_pdf(template_path, folder.path());
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        if (!pdf.ok()) {
            out << "conversion failed: " << pdf.error() << "\n";
            return 1;
        }
        out << "LibreOffice headless, template to PDF, run " << run << ": "
            << QString::number(elapsed, 'f', 0) << " ms\n";
    }
    return 0;
}
