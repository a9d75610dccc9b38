/*
 * Reads and edits the three income tax bracket tables and the tax-free threshold, computes the tax
 * on an income, and shows brackets in a grid. TaxRules holds a copy of one table's brackets,
 * writes each change straight to the database and reloads the copy after every write, so
 * brackets(), nextClassIdx and deleteLast see the stored rows in ClassIdx order. TaxBracketModel
 * only shows a list passed to setBrackets. takeTaxRulesSnapshot captures all three tables and the
 * threshold, so a caller can compare the state before and after a dialog.
 */
#include "taxrules.h"

#include "common/numtext.h"
#include "data/datamodule.h"

#include <QSqlQuery>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace quor {

QString taxTableName(TaxTable table)
{
    switch (table) {
    case TaxTable::Annual:
        return u"TGSModelLJ"_s;
    case TaxTable::Bonus:
        return u"TGSModelJJ"_s;
    // Monthly and any other value fall to the monthly table.
    default:
        return u"TGSModel"_s;
    }
}

QString taxBoundTitle(TaxTable table)
{
    switch (table) {
    case TaxTable::Annual:
        return u"累计应纳税所得额<="_s;
    case TaxTable::Bonus:
        return u"奖金除以12后<="_s;
    default:
        return u"全月应纳税所得额<="_s;
    }
}

QList<TaxBracket> loadTaxBrackets(const TDM &dm, bool *ok, TaxTable table)
{
    QList<TaxBracket> brackets;
    bool success = false;
    // With the database closed, the result is an empty list and *ok is false.
    if (dm.isOpen()) {
        QSqlQuery query(dm.ADOLocal());
        readForward(query);
        success = query.exec(u"select ID, ClassIdx, YNSTotal, SLRate, SQKCS from "_s + taxTableName(table)
                             + u" Order by ClassIdx"_s);
        // Rows read before a failing next() are kept. The values are taken by position in the
        // select's column order.
        while (success && query.next()) {
            brackets.append({query.value(0).toInt(), query.value(1).toInt(), query.value(2).toDouble(),
                             query.value(3).toDouble(), query.value(4).toDouble()});
        }
    }
    if (ok)
        *ok = success;
    return brackets;
}

long double taxForIncome(const QList<TaxBracket> &brackets, long double taxable)
{
    // Whole cents: an income at a bound must not fall in the next bracket by a
    // binary rounding error of its cents.
    taxable = std::round(taxable * 100) / 100;
    for (const TaxBracket &b : brackets) {
        // The brackets are taken in the order given, ascending ClassIdx as loaded, so the first
        // bound at or above the income decides.
        if (taxable <= static_cast<long double>(b.ynsTotal))
            return taxable * static_cast<long double>(b.slRate) / 100 - static_cast<long double>(b.sqkcs);
    }
    // An income above every bound, or an empty table, gives 0.
    return 0;
}

TaxRules::TaxRules(TDM &dm, TaxTable table)
    : m_dm(dm)
    , m_table(table)
{
    reload();
}

void TaxRules::reload()
{
    m_brackets = loadTaxBrackets(m_dm, nullptr, m_table);
}

Lookup TaxRules::thresholdText() const
{
    return m_dm.GetDataBySQL(u"Select GSLimit from TPara"_s);
}

bool TaxRules::storeThreshold(const QString &text)
{
    const std::optional<double> value = readNumberText(text);
    // Non-numeric text or a failed update returns false and leaves the cached parameter row open.
    if (!value || !m_dm.ExecSQL(u"Update TPara Set GSLimit=?"_s, {*value}))
        return false;
    // The cached parameter row is stale now: the next loading reads the database.
    m_dm.dsPara.close();
    return true;
}

int TaxRules::nextClassIdx() const
{
    const int next = int(m_brackets.size()) + 1;
    // With 9 brackets stored, next would be 10, which exceeds kMaxTaxBrackets, so the answer is 0.
    return next <= kMaxTaxBrackets ? next : 0;
}

bool TaxRules::add(const TaxBracket &bracket)
{
    // YNSTotalNJ is written with the same bound as YNSTotal.
    const WriteResult stored = m_dm.ExecSQL(u"Insert into "_s + taxTableName(m_table) + u" (ClassIdx, YNSTotal, YNSTotalNJ, SLRate, SQKCS) "
                                     "values (?, ?, ?, ?, ?)"_s,
                                     {bracket.classIdx, bracket.ynsTotal, bracket.ynsTotal, bracket.slRate, bracket.sqkcs});
    // The reload runs even after a failed write, so the copy matches the database either way.
    reload();
    return stored.ok;
}

bool TaxRules::update(const TaxBracket &bracket)
{
    const WriteResult stored = m_dm.ExecSQL(u"Update "_s + taxTableName(m_table) + u" Set ClassIdx=?, YNSTotal=?, YNSTotalNJ=?, SLRate=?, SQKCS=? "
                                     "where ID=?"_s,
                                     {bracket.classIdx, bracket.ynsTotal, bracket.ynsTotal, bracket.slRate,
                                      bracket.sqkcs, bracket.id});
    reload();
    return stored.ok;
}

bool TaxRules::deleteLast()
{
    if (m_brackets.isEmpty())
        return false;
    // The brackets are loaded in ClassIdx order, so the last one has the highest class number.
    const WriteResult deleted = m_dm.ExecSQL(u"Delete from "_s + taxTableName(m_table) + u" where ID=?"_s, {m_brackets.constLast().id});
    reload();
    return deleted.ok;
}

TaxBracketModel::TaxBracketModel(QObject *parent, TaxTable table)
    : QAbstractTableModel(parent)
    , m_table(table)
{
}

void TaxBracketModel::setBrackets(const QList<TaxBracket> &brackets)
{
    beginResetModel();
    m_brackets = brackets;
    endResetModel();
}

int TaxBracketModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: any valid parent has no rows.
    return parent.isValid() ? 0 : int(m_brackets.size());
}

int TaxBracketModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TaxBracketModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    const TaxBracket &b = m_brackets.at(index.row());
    switch (index.column()) {
    case ClassColumn:
        return b.classIdx;
    case TotalColumn:
        return numberText(b.ynsTotal);
    case RateColumn:
        return numberText(b.slRate);
    case DeductionColumn:
        return numberText(b.sqkcs);
    default:
        return {};
    }
}

QVariant TaxBracketModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A section outside the four titles gives an empty title. The second title follows the table
    // shown.
    const QStringList titles = {u"等级"_s, taxBoundTitle(m_table), u"税率(%)"_s, u"速算扣除数"_s};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return titles.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

TaxRulesSnapshot takeTaxRulesSnapshot(const TDM &dm)
{
    // A threshold that cannot be read compares as changed: the offer to recompute is the safe side.
    const Lookup threshold = dm.GetDataBySQL(u"Select GSLimit from TPara"_s);
    return {loadTaxBrackets(dm), loadTaxBrackets(dm, nullptr, TaxTable::Annual),
            loadTaxBrackets(dm, nullptr, TaxTable::Bonus), threshold.failed() ? u"?"_s : threshold.value};
}

} // namespace quor
