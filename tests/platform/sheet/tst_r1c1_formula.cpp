// r1c1_to_a1: row-column formulas as the program sends them become A1 formulas.

#include "platform/sheet/r1c1_formula.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestR1C1Formula : public QObject {
    Q_OBJECT

  private slots:
    void translates_data();
    void translates();
    void refuses_data();
    void refuses();
};

void TestR1C1Formula::translates_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("expected");

    // Row and column count from 0, so 1 and 6 mean G2, and RC[-4] is column 6 - 4 = 2, which is C.
    // The result carries no leading equals sign.
    QTest::newRow("final grade in G2")
        << u"=RC[-4]+RC[-3]+RC[-2]+RC[-1]"_s << 1 << 6 << u"C2+D2+E2+F2"_s;
    QTest::newRow("final grade in G35")
        << u"=RC[-4]+RC[-3]+RC[-2]+RC[-1]"_s << 34 << 6 << u"C35+D35+E35+F35"_s;
    QTest::newRow("five levels in H2")
        << u"=IF(RC[-1]>=90,\"优\",IF(RC[-1]>=60,\"及格\",\"不及格\"))"_s << 1 << 7
        << u"IF(G2>=90,\"优\",IF(G2>=60,\"及格\",\"不及格\"))"_s;
    // Quoted text is copied as it is, while R[1]C outside the quotes, seen from A1, becomes A2.
    QTest::newRow("text that looks like a reference stays")
        << u"=\"RC[-1]\"&R[1]C"_s << 0 << 0 << u"\"RC[-1]\"&A2"_s;
    // The doubled quote does not end the text, so the RC after it is still text.
    QTest::newRow("doubled quote inside a text")
        << u"=\"a\"\"RC\"&RC[1]"_s << 4 << 0 << u"\"a\"\"RC\"&B5"_s;
    // Numbers without brackets count from 1 and ignore the formula's own cell: row 2, column 3 is
    // $C$2.
    QTest::newRow("absolute") << u"=R2C3*2"_s << 9 << 9 << u"$C$2*2"_s;
    // Seen from A6, R[-1] is row 5 and stays relative while C2 is fixed, giving $B5; R1C[1] gives
    // B$1.
    QTest::newRow("mixed") << u"=R[-1]C2+R1C[1]"_s << 5 << 0 << u"$B5+B$1"_s;
    // Column 1 + 25 = 26 is the first with two letters, AA.
    QTest::newRow("lower case, no equals sign") << u"rc[25]"_s << 0 << 1 << u"AA1"_s;
    // ROUND and COUNT begin with the letters R and C but must not be taken for references.
    QTest::newRow("function names are kept")
        << u"=ROUND(RC[-1],0)+COUNT(R1C1:R2C2)"_s << 0 << 3 << u"ROUND(C1,0)+COUNT($A$1:$B$2)"_s;
}

void TestR1C1Formula::translates() {
    QFETCH(QString, formula);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, expected);
    const Result<QString> result = r1c1_to_a1(formula, {row, column});
    QVERIFY2(result.ok(), qPrintable(result.error()));
    QCOMPARE(result.value(), expected);
}

void TestR1C1Formula::refuses_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");

    // Column 2 - 4 = -2 lies off the sheet, and must not wrap round to the far side.
    QTest::newRow("left of column A") << u"=RC[-4]"_s << 1 << 2;
    QTest::newRow("above row 1") << u"=R[-1]C"_s << 0 << 0;
    // 1048575, counted from 0, is the last of the 1048576 rows of an .xlsx sheet.
    QTest::newRow("below the last row") << u"=R[1]C"_s << 1048575 << 0;
    QTest::newRow("absolute row 0") << u"=R0C1"_s << 0 << 0;
    // A row without a column, and a column without a row below, name no single cell.
    QTest::newRow("whole row") << u"=R[1]"_s << 0 << 0;
    QTest::newRow("whole column") << u"=C[1]"_s << 0 << 0;
    QTest::newRow("unclosed text") << u"=IF(RC[-1]>1,\"优)"_s << 0 << 3;
}

void TestR1C1Formula::refuses() {
    QFETCH(QString, formula);
    QFETCH(int, row);
    QFETCH(int, column);
    const Result<QString> result = r1c1_to_a1(formula, {row, column});
    QVERIFY(!result.ok());
    QVERIFY(!result.error().isEmpty());
}

QTEST_APPLESS_MAIN(TestR1C1Formula)
#include "tst_r1c1_formula.moc"
