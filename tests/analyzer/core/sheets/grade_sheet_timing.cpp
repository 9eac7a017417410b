// Loading time of a grade sheet, up to its score columns: the best of a few
// runs and the peak memory of the process. A timed command, not a test.
//   quorvel_grade_sheet_timing FILE [RUNS]

#include "analyzer/core/sheets/grade_sheet.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sys/resource.h>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [RUNS]\n", argv[0]);
        return 64;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    qint64 best = -1;
    QString outcome;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const Result<quorvel::GradeSheet> sheet = quorvel::read_grade_sheet(path);
        const qint64 elapsed = timer.nsecsElapsed();
        if (best < 0 || elapsed < best)
            best = elapsed;
        outcome = sheet.ok() ? QStringLiteral("%1 students, %2 questions")
                                   .arg(sheet.value().students)
                                   .arg(sheet.value().questions)
                             : QStringLiteral("refused: ") + sheet.error();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.1f ms  peak %ld MiB  %s\n", double(best) / 1e6, usage.ru_maxrss / 1024,
                qPrintable(outcome));
    return 0;
}
