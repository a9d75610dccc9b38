#include "calctemplate.h"

#include <algorithm>
#include <array>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

const QString kOperandName = u"quoroperand"_s;

bool isBoundary(QChar c)
{
    switch (plainFormulaChar(c).unicode()) {
    case u' ':
    case u'(':
    case u')':
    case u'+':
    case u'-':
    case u'*':
    case u'/':
    case u'^':
        return true;
    default:
        return false;
    }
}

// A plain decimal as formatFixed writes it: [-]digits[.digits].
bool isPlainDecimal(const QString &text)
{
    qsizetype i = text.startsWith(u'-') ? 1 : 0;
    const qsizetype start = i;
    while (i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9')
        ++i;
    if (i == start)
        return false;
    if (i < text.size() && text.at(i) == u'.') {
        const qsizetype fraction = ++i;
        while (i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9')
            ++i;
        if (i == fraction)
            return false;
    }
    return i == text.size();
}

} // namespace

TCalcTemplate::TCalcTemplate(QStringList pieces)
    : m_pieces(std::move(pieces))
{
    const qsizetype operands = m_pieces.size() - 1;
    for (const QString &piece : std::as_const(m_pieces))
        m_fixedLength += piece.size();
    // The tree's text names each operand ("-quoroperand12"): it must parse
    // wherever the written text would.
    m_usable = operands >= 0 && operands <= 64 && !m_pieces.join(QString()).contains(kOperandName, Qt::CaseInsensitive)
        && m_fixedLength + operands * (kOperandName.size() + 3) <= TCalcExpress::MaxFormulaLength;
    for (qsizetype i = 0; m_usable && i < operands; ++i) {
        const QString &before = m_pieces.at(i);
        const QString &after = m_pieces.at(i + 1);
        // Two operands side by side, or an operand against a digit, letter or
        // point, would be one token as text.
        if ((i > 0 && before.isEmpty()) || (!before.isEmpty() && !isBoundary(before.back()))
            || (i + 1 < operands && after.isEmpty()) || (!after.isEmpty() && !isBoundary(after.front()))) {
            m_usable = false;
            break;
        }
        // What the parser read last before the operand: nothing or "(" makes a
        // minus in front of digits part of the number; an earlier operand is a number.
        const auto lastBefore = [&](qsizetype end) -> QChar {
            for (qsizetype at = end - 1; at >= 0; --at) {
                if (plainFormulaChar(before.at(at)) != u' ')
                    return plainFormulaChar(before.at(at));
            }
            return i == 0 ? QChar() : QChar(u'0');
        };
        const QChar last = lastBefore(before.size());
        const bool literal = last.isNull() || last == u'(';
        if (!before.isEmpty() && plainFormulaChar(before.back()) == u'-') {
            // That minus begins a literal itself when it stands where a number
            // may start; after "e" it may be an exponent's sign.
            const QChar beforeMinus = lastBefore(before.size() - 1);
            const QChar adjacent = before.size() >= 2 ? before.at(before.size() - 2) : QChar();
            if (beforeMinus.isNull() || beforeMinus == u'(' || adjacent == u'e' || adjacent == u'E') {
                m_usable = false;
                break;
            }
        }
        if (!before.isEmpty() && plainFormulaChar(before.back()) == u'+') {
            const QChar adjacent = before.size() >= 2 ? before.at(before.size() - 2) : QChar();
            if (adjacent == u'e' || adjacent == u'E') {
                m_usable = false;
                break;
            }
        }
        m_literalContext.append(literal);
    }
}

QString TCalcTemplate::text(const QStringList &operands) const
{
    QString text = m_pieces.constFirst();
    for (qsizetype i = 0; i < operands.size(); ++i)
        text += operands.at(i) + m_pieces.at(i + 1);
    return text;
}

long double TCalcTemplate::Calc(const QStringList &operands)
{
    qsizetype length = m_fixedLength;
    quint64 signs = 0;
    bool plain = operands.size() == m_pieces.size() - 1;
    for (qsizetype i = 0; plain && i < operands.size(); ++i) {
        length += operands.at(i).size();
        plain = isPlainDecimal(operands.at(i));
        if (operands.at(i).startsWith(u'-'))
            signs |= quint64(1) << i;
    }
    // A text too long to parse fails as text.
    if (!m_usable || !plain || length > TCalcExpress::MaxFormulaLength) {
        TCalcExpress written;
        written.setFormula(text(operands));
        return written.Calc();
    }
    std::vector<long double> values(std::size_t(operands.size()));
    for (qsizetype i = 0; i < operands.size(); ++i) {
        const QString &operand = operands.at(i);
        const bool negative = operand.startsWith(u'-');
        // Past a minus the parser reads as an operator, the literal is what follows it.
        values[std::size_t(i)] = formulaLiteralValue(negative && !m_literalContext.at(i) ? operand.mid(1) : operand);
    }
    return tree(signs).Calc(values);
}

TCalcExpress &TCalcTemplate::tree(quint64 signs)
{
    std::shared_ptr<TCalcExpress> &tree = m_bySigns[signs];
    if (!tree) {
        QString shape = m_pieces.constFirst();
        QStringList names;
        for (qsizetype i = 0; i + 1 < m_pieces.size(); ++i) {
            const QString name = kOperandName + QString::number(i);
            names.append(name);
            const bool negative = signs & (quint64(1) << i);
            shape += (negative && !m_literalContext.at(i) ? u"-"_s : QString()) + name + m_pieces.at(i + 1);
        }
        tree = std::make_shared<TCalcExpress>();
        tree->setFormula(shape);
        tree->setVariables(names);
    }
    return *tree;
}

std::optional<long double> TCalcTemplate::CalcCents(std::span<const qint64> operands)
{
    if (!m_usable || qsizetype(operands.size()) != m_pieces.size() - 1)
        return std::nullopt;
    qsizetype length = m_fixedLength;
    quint64 signs = 0;
    std::array<long double, 64> values;
    for (std::size_t i = 0; i < operands.size(); ++i) {
        const qint64 n = operands[i];
        const quint64 magnitude = n < 0 ? quint64(0) - quint64(n) : quint64(n);
        // "-", the digits (at least three: "0.05"), the point.
        int digits = 1;
        for (quint64 rest = magnitude / 10; rest > 0; rest /= 10)
            ++digits;
        length += (n < 0 ? 1 : 0) + std::max(digits, 3) + 1;
        if (n < 0)
            signs |= quint64(1) << i;
        // Both exact, and the quotient rounded once: the nearest long double
        // to the decimal, as reading "12.34" gives.
        const long double literal = static_cast<long double>(magnitude) / 100.0L;
        values[i] = n < 0 && m_literalContext.at(qsizetype(i)) ? -literal : literal;
    }
    if (length > TCalcExpress::MaxFormulaLength)
        return std::nullopt;
    return tree(signs).Calc(std::span<const long double>(values.data(), operands.size()));
}

} // namespace quor
