// Times opening the results window for a class of 60: loading, the grid,
// and both charts painted. A timed command, not a test.
#include "analyzer/core/stats/totals_and_ranks.h"
#include "analyzer/ui/entry/form2.h"
#include "analyzer/ui/results/chart_picture.h"
#include "analyzer/ui/results/form3.h"
#include "analyzer/ui/startup/form1.h"
#include "tests/analyzer/ui/startup/form_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>

using namespace quorvel;

int main(int argc, char* argv[]) {
    // Must precede QApplication, which picks its platform plugin while being constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi gives 0 for text that is no number, and max turns that into one run, so the list of
    // times is never empty.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    QList<qint64> times;
    for (int run = 0; run < runs; ++run) {
        FormFixture fixture;
        ExamState& exam = fixture.module->exam;
        exam.course_name = QStringLiteral("高等数学");
        exam.question_count = 9;
        exam.student_count = 60;
        exam.size_arrays();
        exam.full_marks.assign(9, 11);
        exam.total_full_mark = 99;
        // The remainder keeps each mark within 0 to 11, the full mark: student 5 on question 0
        // gets 35 % 12 = 11.
        for (int q = 0; q < 9; ++q)
            for (int s = 1; s <= 60; ++s)
                exam.scores[std::size_t(q)][std::size_t(s)] =
                    exam.sorted_scores[std::size_t(q)][std::size_t(s)] = (s * 7 + q * 3) % 12;
        refresh_totals_and_ranks(exam);
        Form2* entry = fixture.open_windows().entry_form();
        entry->show();
        QCoreApplication::processEvents();

        // Started once the entry window has handled its pending events, so its own opening is not
        // counted.
        QElapsedTimer timer;
        timer.start();
        entry->analyse_Click();
        // Painting waits for the event loop; without this call the charts could still be undrawn
        // at the check below.
        QCoreApplication::processEvents();
        form3* results = fixture.windows->results_form();
        if (!results || !results->Picture1->drawn() || !results->Picture2->drawn())
            return 1;
        times << timer.elapsed();
    }
    // Sorting puts the minimum first and the maximum last; with nine runs the median is index 4,
    // with an even count the upper of the middle two.
    std::sort(times.begin(), times.end());
    QTextStream(stdout) << "open the results window (60 students, 9 questions): min "
                        << times.first() << " ms, median " << times[times.size() / 2] << " ms, max "
                        << times.last() << " ms\n";
    return 0;
}
