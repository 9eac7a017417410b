// Times the reading of a complete score file of 10,000 students on 9
// questions. Not a test: run it by hand from a Release build.
#include "analyzer/core/scorefile/score_file.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace quorvel;

int main() {
    constexpr int questions = 9;
    constexpr int students = 10000;
    constexpr int runs = 9;

    // The fixed seed gives the same scores on each run, so timings of two builds compare like with
    // like.
    QRandomGenerator random(10000);
    const QStringList full_marks(questions, QStringLiteral("100"));
    QList<QStringList> texts;
    for (int k = 0; k < students; ++k) {
        QStringList line;
        // Scores run from 0 to 100 in steps of 0.1, so whole numbers and numbers with a decimal
        // are mixed.
        for (int q = 0; q < questions; ++q)
            line.append(QString::number(random.bounded(1001) / 10.0));
        texts.append(line);
    }

    QElapsedTimer timer;
    timer.start();
    const QByteArray bytes = score_file_bytes(full_marks, texts);
    const double write_ms = double(timer.nsecsElapsed()) / 1e6;

    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        timer.restart();
        // Parses bytes already in memory, so the disk plays no part in the figures.
        const ScoreFileRead read = parse_score_file(bytes, questions, students);
        // The time is taken before the result is checked, which keeps the check out of the
        // measurement.
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!read.ok || read.data.students != students) {
            std::fprintf(stderr, "file refused: %s\n", qPrintable(read.error));
            return 1;
        }
    }
    // Sorting puts the minimum first and the maximum last. With 9 runs, index 4 is the true
    // median; an even number of runs would give the upper of the two middle times.
    std::sort(times.begin(), times.end());
    std::printf("file: %lld bytes; writing: %.2f ms\n", static_cast<long long>(bytes.size()),
                write_ms);
    std::printf("parse, %d runs: min %.2f ms, median %.2f ms, max %.2f ms\n", runs, times.front(),
                times[times.size() / 2], times.back());
    return 0;
}
