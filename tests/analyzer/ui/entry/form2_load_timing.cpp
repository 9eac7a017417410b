// Times loading a complete 10,000-student, 9-question score file through the
// score-entry window, up to the complete state with every list filled.
// A timed command, not a test: quorvel_form2_load_timing [runs]
#include "analyzer/core/scorefile/score_file.h"
#include "analyzer/ui/entry/form2.h"
#include "analyzer/ui/startup/form1.h"
#include "tests/analyzer/ui/startup/form_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTextStream>

#include <algorithm>

using namespace quorvel;

// Builds the score file once in memory, then loads it into a new window for each run and prints
// the least, median and greatest time in milliseconds.
int main(int argc, char* argv[]) {
    // Has to be set before QApplication is constructed, which is when the platform is chosen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Text that is no number gives 0 from atoi, which is raised to one run, so times is not empty
    // below.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    constexpr int questions = 9;
    constexpr int students = 10000;

    QList<QStringList> texts;
    for (int p = 0; p < students; ++p) {
        QStringList line;
        // Scores stay within the full mark of 11: the remainder is at most 10, plus .5 for every
        // third student. Student 3, question 2 gives 27 % 11 = 5, so "5.5".
        for (int q = 0; q < questions; ++q)
            line << QString::number((p * 7 + q * 3) % 11) +
                        (p % 3 == 0 ? QStringLiteral(".5") : QString());
        texts << line;
    }
    const QByteArray bytes = score_file_bytes(QStringList(questions, QStringLiteral("11")), texts);

    QList<qint64> times;
    for (int run = 0; run < runs; ++run) {
        FormFixture fixture;
        Module1& module = *fixture.module;
        module.exam.question_count = questions;
        module.exam.student_count = students;
        Form2* form = fixture.open_windows().entry_form();
        FormFixture::show_active(form);
        const QString path = fixture.folder.filePath(QStringLiteral("10000.txt"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        file.close();
        fixture.dialogs.queue_text(path);

        // Only the click and the events it leaves behind are timed, not the window or the writing
        // of the file.
        QElapsedTimer timer;
        timer.start();
        form->indata_Click();
        QCoreApplication::processEvents();
        times << timer.elapsed();
        // An incomplete load would give a meaningless time, so the program ends with an error and
        // prints nothing.
        if (form->List1->count() != students || !form->analyse->isEnabled())
            return 1;
    }
    std::sort(times.begin(), times.end());
    // With an even number of runs the median is the upper of the middle two: of 4 sorted times,
    // the third.
    QTextStream(stdout) << "load of " << students << " students x " << questions
                        << " questions: min " << times.first() << " ms, median "
                        << times[times.size() / 2] << " ms, max " << times.last() << " ms\n";
    return 0;
}
