// Times making and saving each workbook (run by hand on a Release build):
//   quorvel_workbook_timing [runs]
// prints the fastest, median and slowest time in milliseconds.

#include "analyzer/core/office/chart_workbook.h"
#include "analyzer/core/office/grade_workbook.h"
#include "analyzer/core/state/exam_state.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <vector>

using namespace quorvel;

namespace {

// Times three workbook jobs on one made-up exam of 45 students and prints a line of figures for
// each. main hands every job to report as a callable that takes the run number, and report times
// each call separately and sorts the results. The run number goes into the file names, so runs do
// not overwrite each other. The third job reads the workbooks that the second one saved, so their
// order and their shared run count matter.
void report(const char* name, int runs, const std::function<bool(int)>& make) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        // One failed run drops the figures of this job, but main still goes on to the next.
        if (!make(i)) {
            QTextStream(stderr) << name << ": failed\n";
            return;
        }
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    // With 20 runs the median is times[10], the upper of the two middle values.
    QTextStream(stdout) << name << ": min " << times.front() << " ms, median "
                        << times[times.size() / 2] << " ms, max " << times.back() << " ms (" << runs
                        << " runs)\n";
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // Text that is not a number converts to 0 and is raised to 1, so report always has a time to
    // print.
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 20;
    QTemporaryDir folder;
    ExamState exam;
    exam.class_name = QStringLiteral("计科1班");
    exam.student_count = 45;
    exam.totals.assign(46, 0);
    // Spreads the totals over 40 to 100: k = 1 gives 77, k = 2 gives 53.
    for (int k = 1; k <= 45; ++k)
        exam.totals[std::size_t(k)] = 40 + (k * 37) % 61;
    // Set by hand, not counted from the totals; they add up to 45.
    exam.band_counts = {0, 0, 0, 0, 0, 3, 6, 10, 12, 9, 5};

    report("grade workbook, 45 students", runs, [&](int i) {
        return write_grade_workbook(exam,
                                    QDir(folder.path()).filePath(QStringLiteral("g%1.xlsx").arg(i)))
            .ok();
    });
    report("chart workbook with picture", runs, [&](int i) {
        return write_chart_workbook(exam,
                                    QDir(folder.path()).filePath(QStringLiteral("c%1.xlsx").arg(i)),
                                    QDir(folder.path()).filePath(QStringLiteral("c%1.bmp").arg(i)))
            .ok;
    });
    report("chart picture from saved workbook", runs, [&](int i) {
        return chart_picture_from_workbook(
                   QDir(folder.path()).filePath(QStringLiteral("c%1.xlsx").arg(i)),
                   QDir(folder.path()).filePath(QStringLiteral("r%1.bmp").arg(i)))
            .ok;
    });
    return 0;
}
