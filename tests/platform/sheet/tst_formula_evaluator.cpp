// evaluate_formula: the formula shapes of our workbooks computed as a
// spreadsheet computes them, against results worked out by hand.

#include "platform/sheet/formula_evaluator.h"

#include <QtTest>

#include <map>

using namespace Qt::StringLiterals;

// Lets SheetValue travel through a QTest data column and QFETCH, which pass values by their
// registered type.
Q_DECLARE_METATYPE(SheetValue)

namespace {

// The five-level formula of the grade sheet, reading the final grade from %1.
QString five_levels(const QString& grade) {
    // One arg call fills all four %1. The limits fall from the outside in, so the first one
    // reached decides: 89.99 fails 90, passes 80 and gives 良.
    return u"=IF(%1>=90,\"优\",IF(%1>=80,\"良\",IF(%1>=70,\"中\",IF(%1>=60,\"及格\",\"不及格\"))))"_s
        .arg(grade);
}

// Column A of a small sheet; A9 and everything else is empty.
SheetValue cell(CellRef ref) {
    // Keys are rows counted from 0: A1 is 0 and A10 is 9, with 8 left out for the empty A9. A5
    // holds 0.7 * 85 as an expression, and the expected result repeats it, so both sides round
    // alike and can be compared exactly.
    static const std::map<int, SheetValue> column_a = {
        {0, SheetValue::of(90.0)},        {1, SheetValue::of(89.99)},
        {2, SheetValue::of(60.0)},        {3, SheetValue::of(59.99)},
        {4, SheetValue::of(0.7 * 85)},    {5, SheetValue::of(u"abc"_s)},
        {6, SheetValue::of(u"12"_s)},     {7, SheetValue::of_bool(true)},
        {9, SheetValue::of(u"不及格"_s)},
    };
    const auto found = column_a.find(ref.row);
    return ref.column == 0 && found != column_a.end() ? found->second : SheetValue{};
}

// Names the kind along with the value, so a failure message tells the number 12 from the text
// "12".
QString describe(const SheetValue& v) {
    switch (v.kind) {
    case SheetValue::Kind::empty:
        return u"empty"_s;
    case SheetValue::Kind::number:
        // 17 significant digits are enough to tell any two different doubles apart.
        return u"number %1"_s.arg(v.number, 0, 'g', 17);
    case SheetValue::Kind::text:
        return u"text \"%1\""_s.arg(v.text);
    case SheetValue::Kind::boolean:
        // A truth value is kept in the number field, with 0 for false.
        return v.number != 0 ? u"TRUE"_s : u"FALSE"_s;
    case SheetValue::Kind::error:
        return u"error %1"_s.arg(v.text);
    }
    return {};
}

} // namespace

class TestFormulaEvaluator : public QObject {
    Q_OBJECT

  private slots:
    void computes_data();
    void computes();
    void refuses_data();
    void refuses();
};

void TestFormulaEvaluator::computes_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<SheetValue>("expected");

    const auto text = [](const QString& t) { return SheetValue::of(t); };
    // Integer literals such as 19 become doubles here, so the rows below can be written without a
    // decimal point.
    const auto number = [](double v) { return SheetValue::of(v); };
    const auto truth = [](bool b) { return SheetValue::of_bool(b); };
    const auto error = [](const QString& e) { return SheetValue::error(e); };

    QTest::newRow("five levels: exactly 90") << five_levels(u"A1"_s) << text(u"优"_s);
    QTest::newRow("five levels: 89.99") << five_levels(u"A2"_s) << text(u"良"_s);
    // A literal grade in place of a reference tests the limit itself, without a cell lookup.
    QTest::newRow("five levels: 80") << five_levels(u"80"_s) << text(u"良"_s);
    QTest::newRow("five levels: 70") << five_levels(u"70"_s) << text(u"中"_s);
    QTest::newRow("five levels: exactly 60") << five_levels(u"A3"_s) << text(u"及格"_s);
    QTest::newRow("five levels: 59.99") << five_levels(u"A4"_s) << text(u"不及格"_s);
    // An empty cell counts as 0 in the comparisons, so it falls through all four limits.
    QTest::newRow("five levels: empty grade") << five_levels(u"A9"_s) << text(u"不及格"_s);
    QTest::newRow("final grade with empty parts") << u"=A5+A9+A9+A9"_s << number(0.7 * 85);
    // A bare reference hands on the empty value itself; the empty cell becomes 0 when arithmetic
    // or a comparison uses it, as in the row above.
    QTest::newRow("a lone empty cell") << u"=A9"_s << SheetValue{};
    QTest::newRow("condition formula") << u"=A10=\"不及格\""_s << truth(true);

    QTest::newRow("precedence") << u"1+2*3^2"_s << number(19);
    // The sign belongs to the operand: (-2)^2 is 4, where -(2^2) would be -4.
    QTest::newRow("sign binds before power") << u"-2^2"_s << number(4);
    // (2^3)^2 = 64; grouping from the right would give 2^9 = 512.
    QTest::newRow("power from the left") << u"2^3^2"_s << number(64);
    QTest::newRow("parentheses and blanks") << u"( 1 + 2 ) * 3"_s << number(9);
    QTest::newRow("division") << u"10/4-1"_s << number(1.5);
    QTest::newRow("exponent literal") << u"1.5E2+.5"_s << number(150.5);

    // Values of different kinds compare by kind: numbers lie below texts, and texts below truth
    // values. So "abc" is greater than 90 and TRUE greater than "abc".
    QTest::newRow("text above every number") << u"A6>A1"_s << truth(true);
    QTest::newRow("truth value above text") << u"A8>A6"_s << truth(true);
    QTest::newRow("texts ignore case") << u"\"ABC\"=A6"_s << truth(true);
    // An empty cell takes the kind of the other side, so it equals both 0 and the empty text.
    QTest::newRow("empty equals 0") << u"A9=0"_s << truth(true);
    QTest::newRow("empty equals empty text") << u"A9=\"\""_s << truth(true);
    QTest::newRow("not equal") << u"A1<>90"_s << truth(false);
    QTest::newRow("less or equal") << u"A4<=A3"_s << truth(true);

    QTest::newRow("joining") << u"A6&A1"_s << text(u"abc90"_s);
    QTest::newRow("doubled quote") << u"\"a\"\"b\""_s << text(u"a\"b"_s);
    // Text that reads as a number is converted, so "12" + 1 is 13; "abc" further down gives
    // #VALUE! instead.
    QTest::newRow("number typed as text") << u"A7+1"_s << number(13);
    QTest::newRow("truth value in arithmetic") << u"A8+1"_s << number(2);
    // A9 > 1 is false and there is no third argument, so the result is the truth value FALSE, not
    // an empty value.
    QTest::newRow("IF without else") << u"IF(A9>1,1)"_s << truth(false);

    QTest::newRow("text in arithmetic") << u"A6+1"_s << error(u"#VALUE!"_s);
    // The empty A9 counts as 0 in the divisor.
    QTest::newRow("division by zero") << u"1/A9"_s << error(u"#DIV/0!"_s);
    QTest::newRow("text as condition") << u"IF(A6,1,2)"_s << error(u"#VALUE!"_s);
    // The error arises inside the comparison and must come out unchanged, with neither branch
    // chosen.
    QTest::newRow("error passes through IF") << u"IF(1/0>1,1,2)"_s << error(u"#DIV/0!"_s);
}

void TestFormulaEvaluator::computes() {
    QFETCH(QString, formula);
    QFETCH(SheetValue, expected);
    // The evaluator gets its cell values by calling cell for the references it meets.
    const Result<SheetValue> result = evaluate_formula(formula, cell);
    // An error value such as #DIV/0! is still a successful result; a failed Result means that the
    // formula could not be evaluated at all.
    QVERIFY2(result.ok(), qPrintable(result.error()));
    QVERIFY2(result.value() == expected,
             qPrintable(u"%1 instead of %2"_s.arg(describe(result.value()), describe(expected))));
}

void TestFormulaEvaluator::refuses_data() {
    QTest::addColumn<QString>("formula");

    // A spreadsheet would accept this formula and the next two; the evaluator must refuse them
    // rather than return a wrong value.
    QTest::newRow("other function") << u"=SUM(A1,A2)"_s;
    QTest::newRow("range") << u"=A1:A2"_s;
    QTest::newRow("other sheet") << u"=Sheet2!A1"_s;
    // Letters without a row number are not a cell reference.
    QTest::newRow("unknown name") << u"=ABC"_s;
    QTest::newRow("operand missing") << u"=1+"_s;
    QTest::newRow("parenthesis missing") << u"=(1+2"_s;
    QTest::newRow("IF not closed") << u"=IF(1,2"_s;
    QTest::newRow("two numbers") << u"=1 2"_s;
    QTest::newRow("text not closed") << u"=\"abc"_s;
    QTest::newRow("empty") << u"="_s;
}

void TestFormulaEvaluator::refuses() {
    QFETCH(QString, formula);
    const Result<SheetValue> result = evaluate_formula(formula, cell);
    QVERIFY(!result.ok());
    // The message has to quote the whole formula, including its equals sign, so that the user can
    // find it.
    QVERIFY(result.error().contains(formula));
}

QTEST_APPLESS_MAIN(TestFormulaEvaluator)
#include "tst_formula_evaluator.moc"
