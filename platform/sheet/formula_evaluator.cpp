/*
 * Computes a formula while reading its text from left to right, without building a tree: each
 * precedence level calls the next tighter one for its operands and folds them into a running
 * value, down to primary(), which reads a literal, a cell, an IF or a parenthesised comparison().
 * The levels share the read position m_pos, so an operand has to be read even when its value will
 * not matter. Faults take two routes: a spreadsheet error is an ordinary value that operators pass
 * on, while fail() records a message that makes run() drop the value.
 */
#include "platform/sheet/formula_evaluator.h"

#include "common/numeric.h"

#include <cmath>

namespace {

using Kind = SheetValue::Kind;

SheetValue value_error() {
    return SheetValue::error(QStringLiteral("#VALUE!"));
}

// A value as a number for arithmetic; a text that is not a number is #VALUE!.
SheetValue as_number(const SheetValue& v) {
    switch (v.kind) {
    case Kind::empty:
        return SheetValue::of(0.0);
    case Kind::number:
        return v;
    case Kind::boolean:
        return SheetValue::of(v.number);
    case Kind::text:
        return counts_as_numeric(v.text) ? SheetValue::of(numeric_value(v.text)) : value_error();
    case Kind::error:
        return v;
    }
    return value_error();
}

// Errors do not get here, since concatenation() passes them on first; an empty cell gives an empty
// text. Fifteen digits hide binary rounding, so 0.1+0.2 joins as 0.3.
QString as_text(const SheetValue& v) {
    switch (v.kind) {
    case Kind::number:
        return QString::number(v.number, 'g', 15);
    case Kind::boolean:
        return v.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Kind::text:
        return v.text;
    default:
        return {};
    }
}

// Order of kinds when compared: numbers, then texts, then truth values.
int kind_rank(Kind kind) {
    return kind == Kind::number ? 0 : kind == Kind::text ? 1 : 2;
}

// -1, 0 or 1; an empty side takes the other side's kind.
int compare_values(SheetValue a, SheetValue b) {
    if (a.kind == Kind::empty && b.kind == Kind::empty)
        return 0;
    // The substitute is the other kind's zero, so an empty cell equals 0, "" and FALSE alike.
    if (a.kind == Kind::empty)
        a = b.kind == Kind::text ? SheetValue::of(QString()) : SheetValue{b.kind, 0, {}};
    if (b.kind == Kind::empty)
        b = a.kind == Kind::text ? SheetValue::of(QString()) : SheetValue{a.kind, 0, {}};
    // Different kinds are ordered without looking at their contents: the text "5" is above the
    // number 10, and FALSE is above both.
    if (kind_rank(a.kind) != kind_rank(b.kind))
        return kind_rank(a.kind) < kind_rank(b.kind) ? -1 : 1;
    if (a.kind == Kind::text) {
        const int c = a.text.compare(b.text, Qt::CaseInsensitive);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
}

// Recursive-descent reader that computes while it reads. Precedence from low
// to high: comparison, &, + -, * /, ^, unary sign.
class Evaluator {
  public:
    Evaluator(const QString& text, const CellLookup& cell) : m_text(text), m_cell(cell) {}

    Result<SheetValue> run() {
        if (m_text.startsWith(u'='))
            ++m_pos;
        SheetValue v = comparison();
        skip_blanks();
        // Whatever the loosest level leaves behind is a fault: in "1 2" the value 1 is complete
        // and "2" remains.
        if (m_error.isEmpty() && m_pos < m_text.size())
            fail(QStringLiteral("无法识别“%1”").arg(m_text.mid(m_pos)));
        if (!m_error.isEmpty())
            return failure(QStringLiteral("公式 %1 无法计算：%2").arg(m_text, m_error));
        return success(v);
    }

  private:
    // Both are references, so the formula and the lookup must outlive the evaluator;
    // evaluate_formula() uses it within one expression.
    const QString& m_text;
    const CellLookup& m_cell;
    qsizetype m_pos = 0;
    QString m_error;

    // Keeps the first message, since later ones are only its consequences. Moving to the end of
    // the text makes later take() calls return false, so the loops stop and the recursion unwinds
    // without a check after each call.
    void fail(const QString& message) {
        if (m_error.isEmpty())
            m_error = message;
        m_pos = m_text.size();
    }

    void skip_blanks() {
        while (m_pos < m_text.size() && m_text[m_pos] == u' ')
            ++m_pos;
    }

    bool take(QStringView op) {
        skip_blanks();
        if (QStringView(m_text).mid(m_pos).startsWith(op)) {
            m_pos += op.size();
            return true;
        }
        return false;
    }

    SheetValue comparison() {
        SheetValue left = concatenation();
        for (;;) {
            int op = 0;
            // The two-character operators are tried first; if "<" came before "<=", primary()
            // would be left with the "=" and fail.
            if (take(u"<="))
                op = 1;
            else if (take(u">="))
                op = 2;
            else if (take(u"<>"))
                op = 3;
            else if (take(u"<"))
                op = 4;
            else if (take(u">"))
                op = 5;
            else if (take(u"="))
                op = 6;
            else
                return left;
            const SheetValue right = concatenation();
            // The right side has been read by now, so skipping the comparison leaves the position
            // correct. The leftmost error wins.
            if (left.kind == Kind::error)
                continue;
            if (right.kind == Kind::error) {
                left = right;
                continue;
            }
            const int c = compare_values(left, right);
            // Indexed by op; entry 0 is unused. Chains go left to right: 1<2<3 becomes TRUE<3,
            // which is FALSE because truth values rank above numbers.
            const bool results[] = {false, c <= 0, c >= 0, c != 0, c<0, c> 0, c == 0};
            left = SheetValue::of_bool(results[op]);
        }
    }

    SheetValue concatenation() {
        SheetValue left = additive();
        while (take(u"&")) {
            const SheetValue right = additive();
            if (left.kind == Kind::error)
                continue;
            left =
                right.kind == Kind::error ? right : SheetValue::of(as_text(left) + as_text(right));
        }
        return left;
    }

    static SheetValue arithmetic(const SheetValue& a, const SheetValue& b, QChar op) {
        const SheetValue x = as_number(a);
        if (x.kind == Kind::error)
            return x;
        const SheetValue y = as_number(b);
        if (y.kind == Kind::error)
            return y;
        double r = 0;
        switch (op.unicode()) {
        case u'+':
            r = x.number + y.number;
            break;
        case u'-':
            r = x.number - y.number;
            break;
        case u'*':
            r = x.number * y.number;
            break;
        case u'/':
            if (y.number == 0)
                return SheetValue::error(QStringLiteral("#DIV/0!"));
            r = x.number / y.number;
            break;
        default:
            r = std::pow(x.number, y.number);
            break;
        }
        // Catches overflow as well as undefined powers: (-8)^0.5 is NaN and becomes #NUM!.
        if (!std::isfinite(r))
            return SheetValue::error(QStringLiteral("#NUM!"));
        // Negative zero compares equal to 0 and is replaced by plain 0; otherwise 0*-5 joined to a
        // text would show as "-0".
        return SheetValue::of(r == 0 ? 0.0 : r);
    }

    SheetValue additive() {
        SheetValue left = multiplicative();
        for (;;) {
            QChar op;
            if (take(u"+"))
                op = u'+';
            else if (take(u"-"))
                op = u'-';
            else
                return left;
            // The right operand is read whole first, so 1+2*3 adds 6; folding into left makes
            // 10-4-3 give 3.
            left = arithmetic(left, multiplicative(), op);
        }
    }

    SheetValue multiplicative() {
        SheetValue left = power();
        for (;;) {
            QChar op;
            if (take(u"*"))
                op = u'*';
            else if (take(u"/"))
                op = u'/';
            else
                return left;
            left = arithmetic(left, power(), op);
        }
    }

    SheetValue power() {
        SheetValue left = unary();
        // Folds from the left, so 2^3^2 is 8^2 = 64. Operands come from unary(), so -2^2 is (-2)^2
        // = 4.
        while (take(u"^"))
            left = arithmetic(left, unary(), u'^');
        return left;
    }

    SheetValue unary() {
        // Subtracting from 0 lets arithmetic() convert texts and pass errors on; the recursion
        // accepts repeated signs such as --5.
        if (take(u"-"))
            return arithmetic(SheetValue::of(0.0), unary(), u'-');
        if (take(u"+"))
            return unary();
        return primary();
    }

    SheetValue primary() {
        skip_blanks();
        if (m_pos >= m_text.size()) {
            fail(QStringLiteral("公式不完整"));
            return {};
        }
        const QChar ch = m_text[m_pos];
        if (ch == u'(') {
            ++m_pos;
            SheetValue v = comparison();
            if (!take(u")"))
                fail(QStringLiteral("缺少右括号"));
            return v;
        }
        if (ch == u'"')
            return text_literal();
        if (ch.isDigit() || ch == u'.')
            return number_literal();
        if (ch.isLetter() || ch == u'$' || ch == u'_')
            return name();
        fail(QStringLiteral("无法识别“%1”").arg(m_text.mid(m_pos)));
        return {};
    }

    SheetValue text_literal() {
        QString text;
        ++m_pos;
        for (;;) {
            if (m_pos >= m_text.size()) {
                fail(QStringLiteral("文字缺少结尾的引号"));
                return {};
            }
            const QChar ch = m_text[m_pos++];
            if (ch != u'"') {
                text += ch;
            } else if (m_pos < m_text.size() && m_text[m_pos] == u'"') {
                // A doubled quote stands for one, so "a""b" reads as a"b; a single quote ends the
                // text.
                text += ch;
                ++m_pos;
            } else {
                return SheetValue::of(text);
            }
        }
    }

    SheetValue number_literal() {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == u'.'))
            ++m_pos;
        if (m_pos < m_text.size() && m_text[m_pos].toUpper() == u'E') {
            qsizetype j = m_pos + 1;
            if (j < m_text.size() && (m_text[j] == u'+' || m_text[j] == u'-'))
                ++j;
            // An exponent is taken only when a digit follows; otherwise the number ends before the
            // E.
            if (j < m_text.size() && m_text[j].isDigit()) {
                m_pos = j;
                while (m_pos < m_text.size() && m_text[m_pos].isDigit())
                    ++m_pos;
            }
        }
        bool ok = false;
        const double v = m_text.mid(start, m_pos - start).toDouble(&ok);
        if (!ok || !std::isfinite(v))
            fail(QStringLiteral("数字有误：%1").arg(m_text.mid(start, m_pos - start)));
        return SheetValue::of(v);
    }

    SheetValue name() {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() &&
               (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == u'$' ||
                m_text[m_pos] == u'_' || m_text[m_pos] == u'.'))
            ++m_pos;
        const QString word = m_text.mid(start, m_pos - start);
        skip_blanks();
        const bool call = m_pos < m_text.size() && m_text[m_pos] == u'(';
        if (call) {
            if (word.compare(u"IF", Qt::CaseInsensitive) == 0)
                return if_call();
            fail(QStringLiteral("不支持函数 %1").arg(word));
            return {};
        }
        if (m_pos < m_text.size() && (m_text[m_pos] == u':' || m_text[m_pos] == u'!')) {
            fail(QStringLiteral("不支持区域或其他工作表的引用"));
            return {};
        }
        if (word.compare(u"TRUE", Qt::CaseInsensitive) == 0)
            return SheetValue::of_bool(true);
        if (word.compare(u"FALSE", Qt::CaseInsensitive) == 0)
            return SheetValue::of_bool(false);
        const std::optional<CellRef> cell = parse_a1(word);
        if (!cell) {
            fail(QStringLiteral("无法识别的名称 %1").arg(word));
            return {};
        }
        // Without a lookup, references read as empty cells.
        return m_cell ? m_cell(*cell) : SheetValue{};
    }

    // Both branches are computed, because reading them is what moves the position: cells in the
    // unused branch are looked up too and a syntax fault there fails the formula, but its
    // spreadsheet error is discarded. IF(1>0,5,1/0) gives 5.
    SheetValue if_call() {
        ++m_pos; // "("
        const SheetValue condition = comparison();
        // These cover omitted branches: IF(2>1) is TRUE and IF(1>2,5) is FALSE.
        SheetValue when_true = SheetValue::of_bool(true);
        SheetValue when_false = SheetValue::of_bool(false);
        if (take(u",")) {
            when_true = comparison();
            if (take(u","))
                when_false = comparison();
        }
        if (!take(u")")) {
            fail(QStringLiteral("IF 缺少右括号"));
            return {};
        }
        switch (condition.kind) {
        case Kind::error:
            return condition;
        // A text condition is refused even when it holds a number, unlike in as_number().
        case Kind::text:
            return value_error();
        default:
            return condition.number != 0 ? when_true : when_false;
        }
    }
};

} // namespace

Result<SheetValue> evaluate_formula(const QString& formula, const CellLookup& cell) {
    return Evaluator(formula, cell).run();
}
