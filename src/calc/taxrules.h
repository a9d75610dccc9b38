#pragma once

#include "data/datamodule.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

namespace quor {

class TDM;

// One bracket of the monthly income tax table: the rate and quick deduction
// apply to a taxable income up to and including ynsTotal.
struct TaxBracket
{
    int id = 0;
    int classIdx = 0;
    double ynsTotal = 0;
    double slRate = 0; // percent
    double sqkcs = 0;

    bool operator==(const TaxBracket &) const = default;
};

inline constexpr int kMaxTaxBrackets = 9;

// The monthly table of "[&个税]" (TGSModel), the annual table of the
// cumulative withholding "[&累计个税]" (TGSModelLJ) and the monthly-converted
// table of the annual bonus "[&年终奖个税]" (TGSModelJJ), with the same columns.
enum class TaxTable { Monthly, Annual, Bonus };
QString taxTableName(TaxTable table);
// The grid title of the bound: "全月应纳税所得额<=", "累计应纳税所得额<=" or "奖金除以12后<=".
QString taxBoundTitle(TaxTable table);

// The brackets in ClassIdx order. A failing query gives the rows read before
// it (none when it could not run) and sets *ok to false.
QList<TaxBracket> loadTaxBrackets(const TDM &dm, bool *ok = nullptr, TaxTable table = TaxTable::Monthly);

// Tax on a taxable income: the first bracket whose bound is not below it,
// income (taken to whole cents) × rate ÷ 100 − quick deduction, unrounded; 0
// when no bracket fits.
long double taxForIncome(const QList<TaxBracket> &brackets, long double taxable);

// The bracket table and the tax-free threshold as the rules dialog edits them.
// Changes go to the database at once.
// The bracket tables and the threshold as stored, to tell whether a dialog changed them.
struct TaxRulesSnapshot
{
    QList<TaxBracket> monthly;
    QList<TaxBracket> annual;
    QList<TaxBracket> bonus;
    QString threshold;
};
TaxRulesSnapshot takeTaxRulesSnapshot(const TDM &dm);

class TaxRules
{
public:
    explicit TaxRules(TDM &dm, TaxTable table = TaxTable::Monthly);

    void reload();
    const QList<TaxBracket> &brackets() const { return m_brackets; }

    // "Select GSLimit from TPara" as text.
    Lookup thresholdText() const;
    // Stores a typed threshold read by the number-text rule.
    bool storeThreshold(const QString &text);

    // The class number a new bracket gets; 0 when the table is full.
    int nextClassIdx() const;
    bool add(const TaxBracket &bracket);
    bool update(const TaxBracket &bracket);
    // Deletes the bracket with the highest class number.
    bool deleteLast();

private:
    TDM &m_dm;
    TaxTable m_table;
    QList<TaxBracket> m_brackets;
};

// The brackets for a grid: 等级, 全月应纳税所得额<=, 税率(%), 速算扣除数.
class TaxBracketModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { ClassColumn, TotalColumn, RateColumn, DeductionColumn, ColumnCount };

    explicit TaxBracketModel(QObject *parent = nullptr, TaxTable table = TaxTable::Monthly);
    void setBrackets(const QList<TaxBracket> &brackets);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    TaxTable m_table;
    QList<TaxBracket> m_brackets;
};

} // namespace quor
