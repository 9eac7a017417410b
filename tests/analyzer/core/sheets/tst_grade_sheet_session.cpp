// A grade sheet loaded into the entry window's session: it goes in as a
// score file does, or is refused with nothing changed.

#include "analyzer/core/session/exam_session.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

// Each test builds an ExamSession with course(), loads a sheet or score file into it and judges
// the session by what it reports: counts, texts, identifiers and score file bytes. For refusals,
// those bytes are compared with a snapshot taken before the load.
class TestGradeSheetSession : public QObject {
    Q_OBJECT

  private slots:
    void loads_like_a_score_file_data();
    void loads_like_a_score_file();
    void refused_sheets_change_nothing_data();
    void refused_sheets_change_nothing();
    void a_score_file_load_forgets_the_identifiers();
};

namespace {

// QUORVEL_SOURCE_DIR has to be defined as a string literal by the build, because it is joined to
// the path at compile time.
QString fixture(const QString& name) {
    return QStringLiteral(QUORVEL_SOURCE_DIR "/tests/platform/sheet/fixtures/") + name;
}

// Makes a session ready for loading: the counts go in before the record is sized, and the full
// marks after it. With no typed marks the boxes stay as they start.
ExamSession course(int questions, int students, const QStringList& typed_full_marks = {}) {
    ExamSession session;
    session.set_counts(questions, students);
    session.size_record();
    for (int k = 0; k < typed_full_marks.size(); ++k)
        session.set_full_mark_text(k, typed_full_marks[k]);
    return session;
}

} // namespace

void TestGradeSheetSession::loads_like_a_score_file_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("students");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("full_marks");
    QTest::newRow("complete, 满分 row wins over the boxes")
        << u"libreoffice-class.xlsx"_s << 5 << QStringList{u"1"_s, u"2"_s, u"3"_s}
        << QStringList{u"10"_s, u"20"_s, u"30"_s};
    // Five students in a course of 30: a sheet may hold fewer students than the course.
    QTest::newRow("partial: entry goes on")
        << u"class.tsv"_s << 30 << QStringList() << QStringList{u"10"_s, u"20"_s, u"30"_s};
}

void TestGradeSheetSession::loads_like_a_score_file() {
    QFETCH(QString, file);
    QFETCH(int, students);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, full_marks);
    ExamSession session = course(3, students, typed);
    const Result<ScoreFileLoad> loaded = session.load_grade_sheet(fixture(file));
    QVERIFY2(loaded.ok(), qPrintable(loaded.error()));
    QCOMPARE(loaded.value().students, 5);
    QCOMPARE(loaded.value().full_mark_texts, full_marks);
    QVERIFY(session.full_marks_confirmed());
    QCOMPARE(session.students_entered(), 5);
    // True for five of 5, false for five of 30.
    QCOMPARE(session.entry_complete(), students == 5);
    QCOMPARE(session.identifiers(),
             (QStringList{u"张三"_s, u"李四"_s, u"王五"_s, u"赵六"_s, u"钱七"_s}));
    // The question index starts at 0 and the student number at 1, so this is question 2 of the
    // fifth student, 钱七.
    QCOMPARE(session.score_text(1, 5), u"18.5"_s);
    QVERIFY(!session.scores_unsaved());
}

void TestGradeSheetSession::refused_sheets_change_nothing_data() {
    QTest::addColumn<QByteArray>("sheet"); // a .csv file's bytes
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("students");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("error");
    // Three questions and two students; the 满分 line is not counted as a student.
    const QByteArray with_full_marks = "姓名,1,2,3\n满分,10,20,30\n张三,8,15,27\n李四,10,20,30\n";
    QTest::newRow("other question count") << with_full_marks << 4 << 30 << QStringList()
                                          << u"表中有3题、2名学生，与输入的题数和考生数不符。"_s;
    QTest::newRow("more students than the course")
        << with_full_marks << 3 << 1 << QStringList()
        << u"表中有3题、2名学生，与输入的题数和考生数不符。"_s;
    // The counts fit here, so only the empty second box stands in the way, and the message calls
    // it question 2.
    QTest::newRow("no 满分 row, a box without a full mark")
        << QByteArray("姓名,1,2,3\n张三,8,15,27\n") << 3 << 5 << QStringList{u"10"_s, u""_s, u"5"_s}
        << u"成绩表中没有满分行，请先输入第2题的满分。"_s;
}

void TestGradeSheetSession::refused_sheets_change_nothing() {
    QFETCH(QByteArray, sheet);
    QFETCH(int, questions);
    QFETCH(int, students);
    QFETCH(QStringList, typed);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"一班.csv"_s);
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(sheet) == sheet.size());
    // Closing flushes the bytes before the session opens the file by its path.
    out.close();
    ExamSession session = course(questions, students, typed);
    // Taken after course() has typed its marks, so only the load itself can make a difference.
    const QByteArray before = session.score_file_bytes();
    const Result<ScoreFileLoad> loaded = session.load_grade_sheet(path);
    QVERIFY(!loaded.ok());
    QCOMPARE(loaded.error(), error);
    QVERIFY(!session.full_marks_confirmed());
    QCOMPARE(session.students_entered(), 0);
    QCOMPARE(session.score_file_bytes(), before);
    QVERIFY(session.identifiers().isEmpty());
}

void TestGradeSheetSession::a_score_file_load_forgets_the_identifiers() {
    // The boxes' own full marks are confirmed when the sheet has none.
    QTemporaryDir dir;
    const QString sheet = dir.filePath(u"no-full-marks.csv"_s);
    QFile out(sheet);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("学号,1,2\n2023001,8,15\n");
    out.close();
    // The course has room for two students and the sheet brings one; the typed 10 and 20 become
    // the full marks the load returns.
    ExamSession session = course(2, 2, {u"10"_s, u"20"_s});
    const Result<ScoreFileLoad> loaded = session.load_grade_sheet(sheet);
    QVERIFY2(loaded.ok(), qPrintable(loaded.error()));
    QCOMPARE(loaded.value().full_mark_texts, (QStringList{u"10"_s, u"20"_s}));
    QCOMPARE(session.identifiers(), QStringList{u"2023001"_s});
    const QString saved = dir.filePath(u"成绩.txt"_s);
    QVERIFY(session.save_score_file(saved).ok());

    ExamSession again = course(2, 2);
    QVERIFY(again.load_grade_sheet(sheet).ok() == false); // no full marks typed
    QVERIFY(again.load_score_file(saved).ok());
    // The saved score file brings the scores but no identifiers.
    QVERIFY(again.identifiers().isEmpty());
    // Question 2 of student 1, the 15 of the sheet, read back through the saved file.
    QCOMPARE(again.score_text(1, 1), u"15"_s);
}

QTEST_GUILESS_MAIN(TestGradeSheetSession)
#include "tst_grade_sheet_session.moc"
