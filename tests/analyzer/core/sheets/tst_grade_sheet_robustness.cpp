// The grade-sheet reader against damaged .csv and .xlsx files, made from
// valid random classes with fixed seeds: every file is either refused with
// a message naming the file, or accepted with data a session can take.
// Never a crash, never a half-read sheet.

#include "analyzer/core/scorefile/score_file.h"
#include "analyzer/core/sheets/grade_sheet.h"
#include "damaged_grade_sheets.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::damaged_grade_sheets;

// One seeded random stream makes a ValidSheet, written() puts its bytes on disk and
// read_grade_sheet reads the file back. Undamaged sheets must come back equal, which difference()
// decides. Damaged ones have no expected content, so broken_rule() only asks whether the refusal
// or the accepted data is consistent.
class TestGradeSheetRobustness : public QObject {
    Q_OBJECT

  private slots:
    void valid_sheets_read_back_data();
    void valid_sheets_read_back();
    void damaged_csv_files();
    void damaged_xlsx_files();

  private:
    QString written(const QString& name, const QByteArray& bytes);
    QTemporaryDir m_dir;
};

namespace {

// What breaks the reader's promise; empty when the outcome is sound.
QString broken_rule(const Result<GradeSheet>& read) {
    // A refusal is sound when its message opens with the words before the quoted file name.
    // value() is read only after this branch.
    if (!read.ok())
        return read.error().startsWith(u"成绩表“"_s)
                   ? QString()
                   : u"refused without naming the file: "_s + read.error();
    const GradeSheet& sheet = read.value();
    if (sheet.questions < 1 || sheet.questions > grade_sheet_max_questions)
        return QStringLiteral("%1 questions").arg(sheet.questions);
    if (sheet.students < 1 || sheet.students > grade_sheet_max_students)
        return QStringLiteral("%1 students").arg(sheet.students);
    if (sheet.columns.size() != std::size_t(sheet.questions))
        return QStringLiteral("%1 columns").arg(sheet.columns.size());
    for (const std::vector<double>& column : sheet.columns) {
        // A column has one slot more than there are students, because student 1 is at index 1: 30
        // students need 31 entries.
        if (column.size() != std::size_t(sheet.students) + 1)
            return QStringLiteral("a column of %1").arg(column.size());
        for (double score : column)
            if (!std::isfinite(score))
                return QStringLiteral("score %1").arg(score);
    }
    // One identifier per student is required whatever has_identifiers says.
    if (sheet.identifiers.size() != sheet.students)
        return QStringLiteral("%1 identifiers").arg(sheet.identifiers.size());
    // An empty list is sound, as for a sheet without a full-mark row; otherwise each question
    // needs one valid mark.
    if (!sheet.full_mark_texts.isEmpty()) {
        if (sheet.full_mark_texts.size() != sheet.questions)
            return QStringLiteral("%1 full marks").arg(sheet.full_mark_texts.size());
        for (const QString& mark : sheet.full_mark_texts)
            if (!is_full_mark(mark))
                return u"full mark "_s + mark;
    }
    return QString();
}

// Names the first mismatch, or returns an empty string when the sheet holds what was generated.
// The counts are compared first because the loops below use the valid sheet's counts to index the
// columns read.
QString difference(const ValidSheet& valid, const GradeSheet& sheet) {
    if (sheet.questions != valid.questions || sheet.students != valid.students)
        return QStringLiteral("%1 x %2, expected %3 x %4")
            .arg(sheet.questions)
            .arg(sheet.students)
            .arg(valid.questions)
            .arg(valid.students);
    if (sheet.has_identifiers != valid.identifiers || sheet.identifiers != valid.names)
        return u"other identifiers"_s;
    if (sheet.full_mark_texts != (valid.full_mark_row ? valid.full_marks : QStringList()))
        return u"other full marks"_s;
    // The two sides are laid out differently: the score of student 2 on question 3 is
    // columns[2][2] in the sheet read and scores[1][2] in the valid one. The values must match
    // exactly, without tolerance.
    for (int i = 0; i < valid.students; ++i)
        for (int q = 0; q < valid.questions; ++q)
            if (sheet.columns[std::size_t(q)][std::size_t(i + 1)] !=
                valid.scores[std::size_t(i)][std::size_t(q)])
                return QStringLiteral("student %1 question %2").arg(i + 1).arg(q + 1);
    return QString();
}

} // namespace

// Failure ends the program through qFatal, because QVERIFY returns without a value and cannot be
// used in a method returning QString. The QFile closes as the method returns, so the bytes are
// flushed before the caller uses the path.
QString TestGradeSheetRobustness::written(const QString& name, const QByteArray& bytes) {
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write the test file");
    return path;
}

void TestGradeSheetRobustness::valid_sheets_read_back_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("csv") << u"csv"_s;
    QTest::newRow("xlsx") << u"xlsx"_s;
}

void TestGradeSheetRobustness::valid_sheets_read_back() {
    QFETCH(QString, kind);
    // Each row starts its own generator from a fixed seed, so a failing variant number comes up
    // again with the same sheet.
    QRandomGenerator random(kind == u"csv"_s ? 15 : 1515);
    for (int variant = 0; variant < 300; ++variant) {
        const ValidSheet valid = make_valid_sheet(random);
        QByteArray bytes;
        if (kind == u"csv"_s) {
            bytes = csv_bytes(random, valid);
        } else {
            const auto [sheet_xml, shared] = xlsx_parts(random, valid);
            bytes =
                xlsx_bytes(sheet_xml, shared.isEmpty() ? QByteArray()
                                                       : sheet_packages::shared_strings(shared));
        }
        const Result<GradeSheet> read = read_grade_sheet(written(u"valid."_s + kind, bytes));
        QVERIFY2(read.ok(), qPrintable(QStringLiteral("variant %1: %2\n%3")
                                           .arg(variant)
                                           .arg(read.error(), QString::fromUtf8(bytes.left(300)))));
        const QString differs = difference(valid, read.value());
        QVERIFY2(differs.isEmpty(),
                 qPrintable(QStringLiteral("variant %1: %2").arg(variant).arg(differs)));
    }
}

void TestGradeSheetRobustness::damaged_csv_files() {
    QRandomGenerator random(4180);
    int accepted = 0;
    int refused = 0;
    for (int variant = 0; variant < 2000; ++variant) {
        // The same generator goes on to draw the damage and the file name, so an added draw shifts
        // the variants after it.
        QByteArray bytes = csv_bytes(random, make_valid_sheet(random));
        // The upper bound is exclusive: one to three damages.
        const int damages = int(random.bounded(1, 4));
        for (int d = 0; d < damages; ++d)
            damage_text(random, bytes);
        // The same kind of content comes under either name, one with an upper-case extension.
        const Result<GradeSheet> read =
            read_grade_sheet(written(random.bounded(2) ? u"d.csv"_s : u"d.TSV"_s, bytes));
        const QString broken = broken_rule(read);
        // Shown in hex, since damaged bytes may no longer be readable text.
        QVERIFY2(broken.isEmpty(),
                 qPrintable(QStringLiteral("variant %1: %2\n%3")
                                .arg(variant)
                                .arg(broken, QString::fromLatin1(bytes.left(300).toHex(' ')))));
        (read.ok() ? accepted : refused) += 1;
    }
    // The damage must reach both outcomes, or this test proves little.
    QVERIFY2(accepted > 200 && refused > 200,
             qPrintable(QStringLiteral("%1 accepted, %2 refused").arg(accepted).arg(refused)));
}

void TestGradeSheetRobustness::damaged_xlsx_files() {
    QRandomGenerator random(2007);
    int accepted = 0;
    int refused = 0;
    for (int variant = 0; variant < 1500; ++variant) {
        auto [sheet_xml, shared] = xlsx_parts(random, make_valid_sheet(random));
        // Made into XML before the damage, so that the shared strings can be hit as well as the
        // sheet.
        QByteArray strings_xml =
            shared.isEmpty() ? QByteArray() : sheet_packages::shared_strings(shared);
        const int damages = int(random.bounded(1, 4));
        // Three draws in four hit the sheet and the fourth the shared strings; without shared
        // strings, the sheet takes them all.
        for (int d = 0; d < damages; ++d)
            damage_xml(random,
                       random.bounded(4) || strings_xml.isEmpty() ? sheet_xml : strings_xml);
        QByteArray bytes = xlsx_bytes(sheet_xml, strings_xml);
        if (random.bounded(6) == 0) // the package itself damaged
            damage_text(random, bytes);
        const Result<GradeSheet> read = read_grade_sheet(written(u"d.xlsx"_s, bytes));
        const QString broken = broken_rule(read);
        QVERIFY2(broken.isEmpty(),
                 qPrintable(QStringLiteral("variant %1: %2\n%3")
                                .arg(variant)
                                .arg(broken, QString::fromUtf8(sheet_xml.left(600)))));
        (read.ok() ? accepted : refused) += 1;
    }
    // All 1500 variants have been counted here, so the acceptances must lie between 151 and 1349.
    QVERIFY2(accepted > 150 && refused > 150,
             qPrintable(QStringLiteral("%1 accepted, %2 refused").arg(accepted).arg(refused)));
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestGradeSheetRobustness)
#include "tst_grade_sheet_robustness.moc"
