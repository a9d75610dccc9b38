/*
 * Turns a formula string into a flat vector of nodes and evaluates it in long double. setFormula
 * lowers ASCII letters; both it and setVariables call parse. parse maps full-width input
 * characters to plain ones and runs CalcParser, a recursive-descent parser that appends each node
 * after its children and returns the root index. Variables are bound to positions in the variable
 * list at parse time. Calc walks the tree from the root and throws CalcError with a Chinese reason
 * when a step gives NaN, infinity or a zero divisor. A parse failure only leaves the tree empty.
 */
#include "calcexpress.h"

#include <QtGlobal>

#include <cmath>
#include <locale.h>
#include <stdlib.h>
#include <numbers>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// Token and node kinds; one numbering serves both.
enum Kind : int {
    // End also stands for "no token read yet", so the start of the text is treated like the
    // position right after "(".
    End = 0,
    LParen = 1,
    RParen = 2,
    Plus = 3,
    Minus = 4,
    Mul = 5,
    Div = 6,
    Number = 7,
    Variable = 8,
    Negate = 9,
    // Cos through Heaviside must stay one contiguous range, because isFunction tests membership by
    // comparing against these two ends.
    Cos = 10,
    Sin = 11,
    Tg = 12,
    Ctg = 13,
    Abs = 14,
    Sgn = 15,
    Sqrt = 16,
    Ln = 17,
    Exp = 18,
    ArcSin = 19,
    ArcCos = 20,
    ArcTg = 21,
    ArcCtg = 22,
    Sh = 23,
    Ch = 24,
    Th = 25,
    Cth = 26,
    Heaviside = 27,
    // Power lies outside the function range, so isFunction never takes it for a function.
    Power = 31,
};

struct FunctionName
{
    QLatin1StringView name;
    int kind;
};

// These are matched exactly against names from the lowered formula, so any ASCII case works. They
// are checked before variables, so a variable named, for example, h or sin can never be
// referenced.
constexpr FunctionName functionNames[] = {
    {"cos"_L1, Cos},       {"sin"_L1, Sin},       {"tg"_L1, Tg},           {"ctg"_L1, Ctg},
    {"abs"_L1, Abs},       {"sgn"_L1, Sgn},       {"sign"_L1, Sgn},        {"sqrt"_L1, Sqrt},
    {"ln"_L1, Ln},         {"exp"_L1, Exp},       {"arcsin"_L1, ArcSin},   {"arccos"_L1, ArcCos},
    {"arctg"_L1, ArcTg},   {"arctan"_L1, ArcTg},  {"arcctg"_L1, ArcCtg},   {"sh"_L1, Sh},
    {"sinh"_L1, Sh},       {"ch"_L1, Ch},         {"cosh"_L1, Ch},         {"th"_L1, Th},
    {"tanh"_L1, Th},       {"cth"_L1, Cth},       {"coth"_L1, Cth},        {"heaviside"_L1, Heaviside},
    {"h"_L1, Heaviside},
};

bool isFunction(int kind)
{
    return kind >= Cos && kind <= Heaviside;
}

bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Only ASCII letters and underscore start a name. Any other character that is not an operator,
// digit or space makes next throw.
bool isNameStart(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'_';
}

bool isNameChar(QChar c)
{
    return isNameStart(c) || isDigit(c);
}

// The full-width forms an input method types, read as the plain characters.
QChar plainChar(QChar c)
{
    const char16_t u = c.unicode();
    // The full-width digits are contiguous, so 0xFF13 maps to '3'.
    if (u >= 0xFF10 && u <= 0xFF19) // ０..９
        return QChar(char16_t(u'0' + (u - 0xFF10)));
    switch (u) {
    case 0xFF08: return u'(';  // （
    case 0xFF09: return u')';  // ）
    case 0xFF3B: return u'[';  // ［
    case 0xFF3D: return u']';  // ］
    case 0xFF0B: return u'+';  // ＋
    case 0xFF0D: return u'-';  // －
    case 0x00D7: return u'*';  // ×
    case 0xFF0A: return u'*';  // ＊
    case 0x00F7: return u'/';  // ÷
    case 0xFF0F: return u'/';  // ／
    case 0xFF3E: return u'^';  // ＾
    case 0xFF0E: return u'.';  // ．
    case 0x3000: return u' ';  // the ideographic space
    default: return c;
    }
}

// Only ASCII letters: double-byte characters and letters such as the Kelvin sign,
// which Unicode lowers to an ASCII "k", stay as they are.
QString lowerAscii(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        if (c.unicode() >= u'A' && c.unicode() <= u'Z')
            c = QChar(char16_t(c.unicode() + 32));
    }
    return result;
}

// The literal has been checked by the tokenizer, so only the C locale's "." can
// stand in it; strtold_l keeps the process locale out. An overflowing literal
// comes back infinite and fails when evaluated, an underflowing one as 0 or denormal.
long double toLongDouble(const QString &literal)
{
    // Created on the first call and kept for the life of the process.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const QByteArray bytes = literal.toLatin1();
    return strtold_l(bytes.constData(), nullptr, cLocale);
}

const QString reasonDivByZero = u"除数为零"_s;
const QString reasonInvalid = u"无效的浮点运算"_s;
const QString reasonOverflow = u"浮点运算溢出"_s;

[[noreturn]] void fail(const QString &reason)
{
    throw CalcError(reason);
}

long double checked(long double value)
{
    if (std::isnan(value))
        fail(reasonInvalid);
    if (std::isinf(value))
        fail(reasonOverflow);
    return value;
}

long double checkedExp(long double x)
{
    return checked(std::exp(x));
}

long double power(long double x, long double y)
{
    // This test comes first, so 0^0 gives 1.
    if (y == 0)
        return 1;
    if (x == 0 && y > 0)
        return 0;
    // Integer exponents within the quint32 range use square-and-multiply, which also lets a
    // negative base work: (-2)^3 = -8. For y = 5 (n = 101b): result = x and base = x², then base =
    // x⁴, then result = x·x⁴.
    if (y == std::trunc(y) && std::fabs(y) <= 2147483647.0L) {
        auto n = static_cast<quint32>(std::fabs(y));
        long double base = x;
        long double result = 1;
        while (n != 0) {
            if (n & 1)
                result *= base;
            n >>= 1;
            // Skipping the final squaring keeps an unused base from overflowing to infinity.
            if (n != 0)
                base *= base;
        }
        if (y < 0) {
            if (result == 0) {
                // 0 to a negative power divides by zero; any other base only
                // underflowed on the way to a value too large to hold.
                fail(x == 0 ? reasonDivByZero : reasonOverflow);
            }
            result = 1 / result; // an infinite power gives 0: an underflow, not an error
        }
        return checked(result);
    }
    // A non-integer power of a negative base has no real value, for example (-8)^0.5.
    if (x < 0)
        fail(reasonInvalid);
    if (x == 0)
        fail(reasonDivByZero); // ln 0
    // Here x > 0, and the power is computed as exp(y·ln x).
    return checkedExp(y * std::log(x));
}

// Thrown by the parser and caught only in TCalcExpress::parse. It carries nothing, because callers
// only learn hasError().
struct ParseFailure
{
};

} // namespace

// Recursive descent over the lowered formula. Each level reads its tokens itself;
// "current" is the token read last and "previous" the one before it.
class CalcParser
{
public:
    // Holds references, so it must not outlive the text, the variable list or the node vector.
    // TCalcExpress::parse uses it within a single call.
    CalcParser(const QString &text, const QStringList &variables, std::vector<TCalcExpress::Node> &nodes)
        : m_text(text)
        , m_variables(variables)
        , m_nodes(nodes)
    {
    }

    int parse()
    {
        const int root = expression();
        if (m_depth != 0) // a stray ")" leaves -1, an unclosed "(" more than 0
            throw ParseFailure();
        return root;
    }

private:
    // Appends a node and returns its index. Children are always added before their parent, so
    // every child index is lower than its parent's.
    int add(int kind, int left = -1, int right = -1)
    {
        TCalcExpress::Node node;
        node.kind = kind;
        node.left = left;
        node.right = right;
        m_nodes.push_back(std::move(node));
        return int(m_nodes.size()) - 1;
    }

    void next()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos) == u' ')
            ++m_pos;
        int kind = End;
        if (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            switch (c.unicode()) {
            case u'(': kind = LParen; ++m_pos; break;
            case u')': kind = RParen; ++m_pos; break;
            case u'+': kind = Plus; ++m_pos; break;
            case u'*': kind = Mul; ++m_pos; break;
            case u'/': kind = Div; ++m_pos; break;
            case u'^': kind = Power; ++m_pos; break;
            case u'-':
                // At the start and after "(" a minus before a digit belongs to the literal.
                if ((m_current == End || m_current == LParen) && m_pos + 1 < m_text.size()
                    && isDigit(m_text.at(m_pos + 1))) {
                    readNumber();
                    kind = Number;
                } else {
                    kind = Minus;
                    ++m_pos;
                }
                break;
            default:
                if (isDigit(c)) {
                    readNumber();
                    kind = Number;
                } else if (isNameStart(c)) {
                    kind = readName();
                } else {
                    throw ParseFailure();
                }
            }
        }
        m_previous = m_current;
        m_current = kind;
    }

    void requireDigit(qsizetype p) const
    {
        if (p >= m_text.size() || !isDigit(m_text.at(p)))
            throw ParseFailure(); // a malformed number
    }

    void readNumber()
    {
        const qsizetype start = m_pos;
        // next keeps a leading minus in the literal only when a digit follows it.
        qsizetype p = m_text.at(m_pos) == u'-' ? m_pos + 1 : m_pos;
        auto skipDigits = [&] {
            while (p < m_text.size() && isDigit(m_text.at(p)))
                ++p;
        };
        skipDigits();
        if (p < m_text.size() && m_text.at(p) == u'.') {
            // A digit must follow the decimal point and the exponent mark, so "1." and "1e" fail.
            // A literal never starts with ".", because next only reads a number from a digit or a
            // minus.
            requireDigit(++p);
            skipDigits();
        }
        if (p < m_text.size() && (m_text.at(p) == u'e' || m_text.at(p) == u'E')) {
            ++p;
            if (p < m_text.size() && (m_text.at(p) == u'+' || m_text.at(p) == u'-'))
                ++p;
            requireDigit(p);
            skipDigits();
        }
        m_pos = p;
        m_number = toLongDouble(m_text.mid(start, p - start));
    }

    int readName()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && isNameChar(m_text.at(m_pos)))
            ++m_pos;
        m_name = m_text.mid(start, m_pos - start);
        // A name runs until the first non-name character, so "cos2" is a single name and becomes a
        // variable, not cos applied to 2.
        for (const FunctionName &f : functionNames) {
            if (m_name == f.name)
                return f.kind;
        }
        m_index = -1;
        for (qsizetype i = 0; i < m_variables.size(); ++i) {
            // The comparison ignores case because the formula was lowered but the variable list
            // keeps its own case.
            if (m_variables.at(i).compare(m_name, Qt::CaseInsensitive) == 0) {
                m_index = int(i);
                break;
            }
        }
        // An unknown name still parses, with index -1. It only fails when evaluated, and
        // undefinedNames lists it.
        return Variable;
    }

    // Expression := Term { ("+" | "-") Term }, ended by the end of the text or ")".
    int expression()
    {
        // term reads its own first token. When it returns, m_current is the token after the term.
        int node = term();
        for (;;) {
            switch (m_current) {
            case Plus:
            case Minus: {
                const int op = m_current;
                const int right = term();
                node = add(op, node, right);
                break;
            }
            case End:
                return node;
            case RParen:
                // Pairs with the increment in primary, which then checks that this ")" is the one
                // it expected.
                --m_depth;
                return node;
            default:
                // Any other token after a complete term is a syntax error, for example the 3 in "2
                // 3".
                throw ParseFailure();
            }
        }
    }

    // Term := [sign] Factor { ("*" | "/") Factor }; a sign only at the start of the
    // formula or right after "(", and it negates the whole product.
    int term()
    {
        next();
        bool negate = false;
        // m_previous is the token before the one just read, so a sign is accepted only as the
        // first token of the formula or of a group. "(-a*b)" becomes Negate(a*b).
        if (m_previous == End || m_previous == LParen) {
            if (m_current == Minus) {
                negate = true;
                next();
            }
            if (m_current == Plus)
                next();
        }
        int node = factor();
        while (m_current == Mul || m_current == Div) {
            const int op = m_current;
            next();
            const int right = factor();
            node = add(op, node, right);
        }
        return negate ? add(Negate, node) : node;
    }

    // Factor := Primary { "^" Exponent }, left-associative.
    int factor()
    {
        int node = primary();
        // Left-associative: 2^3^2 is (2^3)^2 = 64.
        while (m_current == Power) {
            const int exponent = this->exponent();
            node = add(Power, node, exponent);
        }
        return node;
    }

    // The current token starts the primary; on return the token after it is current.
    int primary()
    {
        if (m_current == Number || m_current == Variable) {
            const int node = leaf();
            next();
            return node;
        }
        int function = -1;
        // A function name and a bare "(" both lead into a parenthesised expression. A function
        // wraps the result in a one-child node; a plain group returns it directly.
        if (isFunction(m_current)) {
            function = m_current;
            next();
        } else if (m_current != LParen) {
            throw ParseFailure();
        }
        if (m_current != LParen)
            throw ParseFailure(); // a function name needs "(" right after it
        // Each nesting level recurses through expression, term, factor and primary, and this limit
        // turns overly deep input into a parse failure.
        if (++m_depth > TCalcExpress::MaxDepth)
            throw ParseFailure();
        const int inner = expression();
        if (m_current != RParen)
            throw ParseFailure(); // unclosed at the end of the text
        next();
        return function < 0 ? inner : add(function, inner);
    }

    // Exponent := number | variable | "(" (number | variable) ")"; these
    // parentheses are not a group and do not count in the depth.
    int exponent()
    {
        // The exponent cannot carry its own sign or an expression. "2^-1" fails, while "2^(-1)"
        // works because a minus right after "(" joins the literal.
        next();
        if (m_current == Number || m_current == Variable) {
            const int node = leaf();
            next();
            return node;
        }
        if (m_current != LParen)
            throw ParseFailure();
        next();
        if (m_current != Number && m_current != Variable)
            throw ParseFailure();
        const int node = leaf();
        next();
        if (m_current != RParen)
            throw ParseFailure();
        next();
        return node;
    }

    int leaf()
    {
        const int node = add(m_current);
        if (m_current == Number) {
            m_nodes[node].value = m_number;
        } else {
            m_nodes[node].index = m_index;
            m_nodes[node].name = m_name;
        }
        return node;
    }

    const QString &m_text;
    const QStringList &m_variables;
    std::vector<TCalcExpress::Node> &m_nodes;
    qsizetype m_pos = 0;
    int m_previous = End;
    int m_current = End;
    int m_depth = 0;
    long double m_number = 0; // of the current number token
    int m_index = -1;         // of the current variable token
    QString m_name;
};

// m_reason is declared before m_what, so it is already set when toUtf8 runs. what() therefore
// returns a pointer that lives as long as the object.
CalcError::CalcError(QString reason)
    : m_reason(std::move(reason))
    , m_what(m_reason.toUtf8())
{
}

const char *CalcError::what() const noexcept
{
    return m_what.constData();
}

TCalcExpress::TCalcExpress()
{
    // Starting from "0" gives a default-constructed object a valid tree that evaluates to 0.
    setFormula(u"0"_s);
}

QString withPlainBrackets(const QString &formula)
{
    QString result = formula;
    // Only the two brackets change here; other full-width characters are left for the parser to
    // map.
    for (QChar &c : result) {
        if (c.unicode() == 0xFF3B || c.unicode() == 0xFF3D)
            c = plainChar(c);
    }
    return result;
}

QStringList TCalcExpress::undefinedNames() const
{
    QStringList names;
    for (const Node &node : m_nodes) {
        // Names come in node order, each listed once, in their lowered spelling.
        if (node.kind == Variable && node.index < 0 && !names.contains(node.name))
            names.append(node.name);
    }
    return names;
}

void TCalcExpress::setFormula(const QString &formula)
{
    // Lowering happens before storing, so formula() returns the lowered text. The full-width
    // mapping is applied in parse, on a copy only.
    m_formula = lowerAscii(formula);
    parse();
}

void TCalcExpress::setVariables(const QStringList &names)
{
    // Variable indices are bound during parsing, so a new list needs a fresh parse.
    m_variables = names;
    parse();
}

void TCalcExpress::parse()
{
    // Reset first, so a failed parse never leaves behind the tree of the previous formula.
    m_nodes.clear();
    m_root = -1;
    m_error = false;
    try {
        // The length is measured before the full-width mapping, which replaces characters one for
        // one.
        if (m_formula.size() > MaxFormulaLength)
            throw ParseFailure();
        QString plain = m_formula;
        for (QChar &c : plain)
            c = plainChar(c);
        CalcParser parser(plain, m_variables, m_nodes);
        m_root = parser.parse();
    } catch (const ParseFailure &) {
        m_error = true;
        // Nodes appended before the failure are dropped, keeping the rule that a parse error means
        // an empty tree.
        m_nodes.clear();
        m_root = -1;
    }
}

QChar plainFormulaChar(QChar c)
{
    return plainChar(c);
}

long double formulaLiteralValue(const QString &literal)
{
    return toLongDouble(literal);
}

long double TCalcExpress::Calc(std::span<const long double> values) const
{
    // m_root is -1 only after a failed parse.
    if (m_root < 0)
        fail(u"公式错误，无法计算"_s);
    return checked(evaluate(m_root, values));
}

long double TCalcExpress::evaluate(int index, std::span<const long double> values) const
{
    const Node &node = m_nodes[std::size_t(index)];
    switch (node.kind) {
    case Number:
        // Catches literals that overflowed to infinity in toLongDouble.
        return checked(node.value);
    case Variable:
        // An index beyond the supplied values is reported the same way as an unknown name.
        if (node.index < 0 || std::size_t(node.index) >= values.size())
            fail(u"未定义的名称："_s + node.name);
        return values[std::size_t(node.index)];
    default:
        break;
    }

    // The left child is evaluated first for every operator; unary nodes keep their operand on the
    // left.
    const long double x = evaluate(node.left, values);
    switch (node.kind) {
    case Plus:
        return checked(x + evaluate(node.right, values));
    case Minus:
        return checked(x - evaluate(node.right, values));
    case Mul:
        return checked(x * evaluate(node.right, values));
    case Div: {
        const long double y = evaluate(node.right, values);
        if (y == 0)
            fail(x == 0 ? reasonInvalid : reasonDivByZero);
        return checked(x / y);
    }
    case Power:
        return power(x, evaluate(node.right, values));
    case Negate:
        return -x;
    case Cos:
        return checked(std::cos(x));
    case Sin:
        return checked(std::sin(x));
    case Tg:
        return checked(std::tan(x));
    case Ctg: {
        const long double t = std::tan(x);
        // Only an exact zero tangent is caught here. Any other result goes through checked.
        if (t == 0)
            fail(reasonDivByZero);
        return checked(1 / t);
    }
    case Abs:
        return std::fabs(x);
    case Sgn:
        return x < 0 ? -1 : (x > 0 ? 1 : 0);
    case Sqrt:
        if (x < 0)
            fail(reasonInvalid);
        return std::sqrt(x);
    case Ln:
        if (x < 0)
            fail(reasonInvalid);
        if (x == 0)
            fail(reasonDivByZero);
        return std::log(x);
    case Exp:
        return checkedExp(x);
    case ArcSin:
        if (std::fabs(x) > 1)
            fail(reasonInvalid);
        // atan2 with the cosine as its second argument gives the principal value; x = 1 yields
        // atan2(1, 0) = pi/2.
        return std::atan2(x, std::sqrt(1 - x * x));
    case ArcCos:
        if (std::fabs(x) > 1)
            fail(reasonInvalid);
        // For example, x = -1 yields atan2(0, -1) = pi.
        return std::atan2(std::sqrt(1 - x * x), x);
    case ArcTg:
        return std::atan(x);
    case ArcCtg:
        // The range is (0, pi); x = 0 gives pi/2.
        return std::numbers::pi_v<long double> / 2 - std::atan(x);
    case Sh:
        // Each exponential is checked, so an argument whose exp exceeds the long double range
        // throws an overflow. The same holds for Ch, Th and Cth.
        return checked((checkedExp(x) - checkedExp(-x)) / 2);
    case Ch:
        return checked((checkedExp(x) + checkedExp(-x)) / 2);
    case Th: {
        const long double p = checkedExp(x);
        const long double m = checkedExp(-x);
        return checked((p - m) / (p + m));
    }
    case Cth: {
        const long double p = checkedExp(x);
        const long double m = checkedExp(-x);
        // p equals m at x = 0, and wherever rounding makes the two exponentials equal.
        if (p - m == 0)
            fail(reasonDivByZero);
        return checked((p + m) / (p - m));
    }
    case Heaviside:
        // The step is 1 at 0 itself.
        return x >= 0 ? 1 : 0;
    default:
        // Every node kind the parser creates is handled above.
        Q_UNREACHABLE();
        return 0;
    }
}

} // namespace quor
