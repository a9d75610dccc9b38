#pragma once

#include "calcexpress.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <span>

namespace quor {

// A formula whose operands are written into its text as numbers ("1234.00",
// "-5.00") and the text parsed, as the record's formulas are: evaluated
// without writing and parsing the text again for every record. The operands
// become variables of a tree parsed once for each pattern of their signs (a
// minus at the start or after "(" belongs to the literal), so the tree is the
// one the written text gives. Where an operand touches what would read it
// differently as a variable (a digit, a letter, a point, a literal minus in
// front), the template is not usable and the caller writes the text.
class TCalcTemplate
{
public:
    // pieces: the text around the operands, one more than there are operands.
    explicit TCalcTemplate(QStringList pieces);

    bool usable() const { return m_usable; }
    // The value of the formula with the operands written as "operands" (plain
    // decimals as formatFixed writes them). Throws CalcError as
    // TCalcExpress::Calc does for the written text.
    long double Calc(const QStringList &operands);
    // The same for operands written with two places, given as fixedScaled(…, 2)
    // gives them, without writing them: the value of each literal is the
    // nearest to the decimal, as reading its text gives. No value where the
    // template is not usable or the text would be too long to parse: the
    // caller writes the text then.
    std::optional<long double> CalcCents(std::span<const qint64> operands);
    // The written text, for a caller that evaluates it as text.
    QString text(const QStringList &operands) const;

private:
    QStringList m_pieces;
    QList<bool> m_literalContext; // a minus of the operand belongs to its literal
    qsizetype m_fixedLength = 0;
    bool m_usable = true;
    QHash<quint64, std::shared_ptr<TCalcExpress>> m_bySigns;

    // The tree for that pattern of negative operands.
    TCalcExpress &tree(quint64 signs);
};

} // namespace quor
