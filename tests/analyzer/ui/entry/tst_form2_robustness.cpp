/*
 * Feeds randomly damaged score files through the window's import and checks the outcome against
 * parse_score_file, called directly on the same bytes and counts. A refused file must give one
 * message and leave the window untouched, so that window serves the next round. An accepted file
 * must reach the exam cell by cell, after which the window is thrown away.
 */
#include "analyzer/core/scorefile/score_file.h"
#include "analyzer/ui/entry/form2.h"
#include "analyzer/ui/startup/form1.h"
#include "tests/analyzer/core/scorefile/damaged_score_files.h"
#include "tests/analyzer/ui/startup/form_fixture.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace quorvel;

using namespace damaged_score_files;

// Thousands of damaged score files loaded through the import button: each
// either loads as the reader accepts it or is refused with the form as it was.
class TestForm2Robustness : public QObject {
    Q_OBJECT

  private slots:
    void damaged_files_load_or_leave_form_unchanged();
};

namespace {

// A course of the file's size with a fresh, untouched score-entry window.
struct Course {
    // The counts go into the exam before Form_Activate runs, the same order the test keeps when it
    // reuses a window.
    Course(int questions, int students) {
        Module1& module = *fixture.module;
        module.exam.question_count = questions;
        module.exam.student_count = students;
        form = fixture.open_windows().entry_form();
        form->Form_Activate();
    }
    FormFixture fixture;
    Form2* form = nullptr;
};

// Checks all ten slots, not just those the current question count uses, so traces of an import
// that stopped halfway show up anywhere in the form.
bool untouched(const Form2& form) {
    for (int k = 0; k < 10; ++k)
        if (!form.Text1[k]->text().isEmpty() ||
            Form2::box_colour(form.Text1[k]) != Form2::open_colour() ||
            form.Combo1[k]->count() != 0)
            return false;
    return form.indata->isEnabled() && form.sure_mf->isEnabled() && form.again_mf->isEnabled() &&
           form.Label5->text() == QStringLiteral("请输入各题的满分值！");
}

} // namespace

void TestForm2Robustness::damaged_files_load_or_leave_form_unchanged() {
    // The fixed seed repeats the same files in each run, so the round number in a failure message
    // is enough to find the file again.
    QRandomGenerator random(20261222);
    std::unique_ptr<Course> course;
    int accepted = 0;
    for (int round = 0; round < 2000; ++round) {
        ValidFile file = make_valid_file(random);
        // The upper bound is exclusive: one to three damages.
        const int damages = int(random.bounded(1, 4));
        for (int d = 0; d < damages; ++d)
            damage(random, file.bytes);
        if (!course) {
            course = std::make_unique<Course>(file.questions, file.students);
        } else {
            // an untouched window takes any counts, as if freshly confirmed
            ExamState& exam = course->fixture.module->exam;
            exam.question_count = file.questions;
            exam.student_count = file.students;
            course->form->Form_Activate();
        }
        Form2& form = *course->form;
        const ScoreFileRead expected = parse_score_file(file.bytes, file.questions, file.students);

        const QString path = course->fixture.folder.filePath(QStringLiteral("s.txt"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(file.bytes);
        out.close();
        course->fixture.dialogs.queue_text(path);
        form.indata_Click();

        if (!expected.ok) {
            const QList<MessageRequest> shown = course->fixture.dialogs.messages();
            QVERIFY2(shown.size() == 1 && shown[0].title == QStringLiteral("导入失败"),
                     qPrintable(QStringLiteral("round %1").arg(round)));
            QVERIFY2(untouched(form), qPrintable(QStringLiteral("round %1").arg(round)));
            // The check above wants exactly one message, so this round's must not be carried into
            // the next.
            course->fixture.dialogs.clear();
            continue;
        }
        ++accepted;
        const int loaded = expected.data.students;
        QCOMPARE(form.Combo1[0]->count(), loaded);
        QCOMPARE(Form2::box_colour(form.Text1[0]), Form2::confirmed_colour());
        // A file may be accepted with fewer students than the exam expects; the analysis button
        // then has to stay disabled.
        QCOMPARE(form.analyse->isEnabled(), loaded == file.students);
        const ExamState& exam = course->fixture.module->exam;
        // Students count from 1 and questions from 0 in both tables.
        for (int p = 1; p <= loaded; ++p)
            for (int q = 0; q < file.questions; ++q)
                QCOMPARE(exam.scores[std::size_t(q)][std::size_t(p)],
                         expected.data.columns[std::size_t(q)][std::size_t(p)]);
        course.reset();
    }
    // Without one accepted file the comparisons above would never have run.
    QVERIFY(accepted > 0);
}

QTEST_MAIN(TestForm2Robustness)
#include "tst_form2_robustness.moc"
