// Sheet names the spreadsheet accepts, and workbook names that never replace
// a file we did not write.

#include "platform/sheet/sheet_names.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// Checks how a class name and a suffix become a sheet name, and how a workbook path is picked in a
// folder. Qt Test runs valid_names once for each row of valid_names_data, which it finds by the
// _data ending. free_path fills one temporary folder step by step, so its checks depend on their
// order.
class TestSheetNames : public QObject {
    Q_OBJECT

  private slots:
    void valid_names_data();
    void valid_names();
    void free_path();
};

void TestSheetNames::valid_names_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("valid_as_given");

    const QString long_class = QString(40, u'班');
    QTest::newRow("ordinary") << u"计科1班"_s << u"成绩表"_s << u"计科1班成绩表"_s << true;
    QTest::newRow("empty class") << QString() << u"成绩表"_s << u"成绩表"_s << true;
    QTest::newRow("refused characters")
        << u"a:b\\c/d?e*f[g]h"_s << u"成绩表"_s << u"a_b_c_d_e_f_g_h成绩表"_s << false;
    // 40 + 3 characters exceed the limit of 31, so the class is cut to 31 - 3 = 28 and the suffix
    // stays whole.
    QTest::newRow("too long keeps the suffix")
        << long_class << u"成绩表"_s << QString(28, u'班') + u"成绩表"_s << false;
    QTest::newRow("exactly 31") << QString(28, u'x') << u"成绩表"_s
                                << QString(28, u'x') + u"成绩表"_s << true;
    // The emoji takes two UTF-16 units, so 27 + 2 + 3 = 32 is one too many. A cut at 28 would
    // leave half a pair, so the whole emoji goes and 30 units remain.
    QTest::newRow("cut does not split a pair")
        << QString(27, u'x') + u"😀"_s << u"成绩表"_s << QString(27, u'x') + u"成绩表"_s << false;
    QTest::newRow("apostrophe at the start")
        << u"'08级"_s << u"成绩表"_s << u"_08级成绩表"_s << false;
    QTest::newRow("control character") << u"a\tb"_s << QString() << u"a_b"_s << false;
    QTest::newRow("nothing left") << QString() << QString() << u"Sheet1"_s << false;
}

void TestSheetNames::valid_names() {
    QFETCH(QString, name);
    QFETCH(QString, suffix);
    QFETCH(QString, expected);
    QFETCH(bool, valid_as_given);
    const QString result = valid_sheet_name(name, suffix);
    QCOMPARE(result, expected);
    // A repaired name must pass the same check that judges the raw text below.
    QVERIFY(sheet_name_problem(result).isEmpty());
    QCOMPARE(sheet_name_problem(name + suffix).isEmpty(), valid_as_given);
}

void TestSheetNames::free_path() {
    QTemporaryDir folder;
    const QDir dir(folder.path());
    QCOMPARE(free_workbook_path(folder.path(), u"book1"_s), dir.filePath(u"book1.xlsx"_s));

    // A workbook left by someone else, and a dangling link, both block a name.
    QFile other(dir.filePath(u"book1.xlsx"_s));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("not ours");
    other.close();
    QCOMPARE(free_workbook_path(folder.path(), u"book1"_s), dir.filePath(u"book1 (2).xlsx"_s));
    // The link's target does not exist, so QFile::exists would report this name as free; the
    // search has to notice the link itself.
    QVERIFY(QFile::link(dir.filePath(u"gone"_s), dir.filePath(u"book1 (2).xlsx"_s)));
    QCOMPARE(free_workbook_path(folder.path(), u"book1"_s), dir.filePath(u"book1 (3).xlsx"_s));
    QCOMPARE(free_workbook_path(folder.path(), u"book2"_s), dir.filePath(u"book2.xlsx"_s));
}

QTEST_APPLESS_MAIN(TestSheetNames)
#include "tst_sheet_names.moc"
