/*
 * Formula text is handled by one scanner, mapNames, which passes each bracketed name through a
 * callback; listing names, renaming items and validating formulas are all built on it. Edits go
 * through ItemDefinitionModel::setItem, so they become pending changes that
 * ItemDefinitionSet::save writes later. Validation checks each enabled formula's names against the
 * enabled item names, then replaces every name by 1 so that TCalcExpress parses only the
 * arithmetic left over. The two month queries read the database to find which months a change to
 * the item set or to a tax formula affects.
 */
#include "itemsetchange.h"

#include "calcexpress.h"
#include "cumulativetax.h"
#include "detailrecord.h"
#include "itemset.h"

#include "data/datamodule.h"
#include "data/monthkey.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

bool opens(QChar c)
{
    // U+FF3B is the full-width left bracket; either bracket style opens a name.
    return c == u'[' || c.unicode() == 0xFF3B;
}

bool closes(QChar c)
{
    return c == u']' || c.unicode() == 0xFF3D;
}

// The formula with every bracketed name passed through "name", the brackets
// kept as typed or left out; "*unclosed" tells of a "[" without its "]".
template<typename Map>
QString mapNames(const QString &formula, Map &&name, bool keepBrackets = true, bool *unclosed = nullptr)
{
    QString result;
    qsizetype i = 0;
    while (i < formula.size()) {
        if (!opens(formula.at(i))) {
            result += formula.at(i++);
            continue;
        }
        // Any closing style ends a name, so "[x］" counts as closed; a second "[" before the close
        // is part of the name, as in "[a[b]" giving "a[b".
        qsizetype close = i + 1;
        while (close < formula.size() && !closes(formula.at(close)))
            ++close;
        // With no close the name runs to the end of the formula: "a[b" gives the name "b", sets
        // *unclosed and, with brackets kept, still yields "a[b".
        if (close >= formula.size() && unclosed)
            *unclosed = true;
        if (keepBrackets)
            result += formula.at(i);
        result += name(formula.mid(i + 1, close - i - 1));
        // A closing bracket is only written back when one was found.
        if (keepBrackets && close < formula.size())
            result += formula.at(close);
        // Moves past the closing bracket, or past the end of the formula when the name was
        // unclosed, ending the loop.
        i = close + 1;
    }
    return result;
}

QStringList monthsWhere(const TDM &dm, const QString &sql)
{
    QStringList months;
    QSqlQuery query(dm.ADOLocal());
    // A failed query gives an empty list, the same as finding no months.
    if (!runQuery(query, sql, {}))
        return months;
    while (query.next())
        months.append(query.value(0).toString());
    return months;
}

} // namespace

QStringList formulaNames(const QString &formula)
{
    QStringList names;
    // The callback returns each name unchanged; only the collected list is used.
    mapNames(formula, [&names](const QString &name) {
        names.append(name);
        return name;
    });
    return names;
}

QList<ItemRename> renamedItems(ItemDefinitionSet &set)
{
    QList<ItemRename> renames;
    for (ItemSide side : kItemSides) {
        const ItemDefinitionModel &model = set.model(side);
        for (int row = 0; row < model.rowCount(); ++row) {
            const QString from = model.storedItem(row).gzName;
            const QString to = model.item(row).gzName;
            // A row whose stored name was empty is skipped, so naming an unnamed item is not a
            // rename.
            if (from != to && !from.isEmpty())
                renames.append({from, to});
        }
    }
    return renames;
}

QStringList itemsWithFormulaNaming(ItemDefinitionSet &set, const QString &name)
{
    QStringList items;
    for (ItemSide side : kItemSides) {
        for (const ItemDefinition &item : set.model(side).items()) {
            if (formulaNames(item.calcStr).contains(name))
                items.append(item.gzName);
        }
    }
    return items;
}

int rewriteFormulas(ItemDefinitionSet &set, const QList<ItemRename> &renames)
{
    // With two renames from the same name, the later one wins, since insert replaces the earlier
    // entry.
    QHash<QString, QString> to;
    for (const ItemRename &rename : renames)
        to.insert(rename.from, rename.to);
    int changed = 0;
    for (ItemSide side : kItemSides) {
        ItemDefinitionModel &model = set.model(side);
        for (int row = 0; row < model.rowCount(); ++row) {
            const ItemDefinition &item = model.item(row);
            // Each name is looked up once in the original mapping, so swapping A and B turns [A]
            // into [B] and [B] into [A] without chaining.
            const QString formula =
                mapNames(item.calcStr, [&to](const QString &name) { return to.value(name, name); });
            if (formula != item.calcStr) {
                // Passing the row's own name and enabled index changes only its formula.
                model.setItem(row, item.gzName, formula, item.enabledIndex());
                ++changed;
            }
        }
    }
    return changed;
}

std::optional<FormulaProblem> findFormulaProblem(ItemDefinitionSet &set)
{
    // The record editor finds items among the enabled ones by their exact name.
    QSet<QString> known;
    for (ItemSide side : kItemSides) {
        for (const ItemDefinition &item : set.model(side).items()) {
            if (item.enabled())
                known.insert(item.gzName);
        }
    }
    TCalcExpress express;
    for (ItemSide side : kItemSides) {
        for (const ItemDefinition &item : set.model(side).items()) {
            const QString formula = withPlainBrackets(item.calcStr);
            // Disabled items, empty formulas and income tax formulas are not checked at all; the
            // brackets are made plain first so full-width names are found too.
            if (!item.enabled() || formula.trimmed().isEmpty() || isAnyTaxFormula(formula))
                continue;
            for (const QString &name : formulaNames(formula)) {
                if (!known.contains(name))
                    return FormulaProblem{item.gzName, item.calcStr, name};
            }
            // Every item counts as a number; what is left must be arithmetic.
            bool unclosed = false;
            // For example "[基本工资]*0.1" becomes "1*0.1", which must parse as an expression.
            express.setFormula(mapNames(formula, [](const QString &) { return u"1"_s; }, false, &unclosed));
            if (unclosed || express.hasError())
                return FormulaProblem{item.gzName, item.calcStr, {}};
            // Names still left are words outside brackets that the expression does not know; the
            // first one is reported.
            if (const QStringList unknown = express.undefinedNames(); !unknown.isEmpty())
                return FormulaProblem{item.gzName, item.calcStr, unknown.constFirst()};
        }
    }
    return std::nullopt;
}

QString formulaProblemMessage(const FormulaProblem &problem)
{
    const QString head = u"工资项目["_s + problem.item + u"]的计算公式“"_s + problem.formula + u"”"_s;
    // An empty unknownName means the formula did not parse.
    if (problem.unknownName.isEmpty())
        return head + u"无法解析，请检查括号、运算符和数字。工资项目设置没有保存。"_s;
    return head + u"中的“"_s + problem.unknownName
        + u"”不是本月度启用的工资项目（工资项目须写在方括号中，名称与项目名称完全相同）。工资项目设置没有保存。"_s;
}

void plainFormulaBrackets(ItemDefinitionSet &set)
{
    for (ItemSide side : kItemSides) {
        ItemDefinitionModel &model = set.model(side);
        for (int row = 0; row < model.rowCount(); ++row) {
            const ItemDefinition &item = model.item(row);
            const QString plain = withPlainBrackets(item.calcStr);
            // Only rows whose text changes are touched, so an untouched empty formula stays NULL
            // when saved.
            if (plain != item.calcStr)
                model.setItem(row, item.gzName, plain, item.enabledIndex());
        }
    }
}

QStringList monthsUsingItemSet(const TDM &dm, const QString &setMonth)
{
    // A month without items of its own edits the base set, as the set-up shows.
    // One whose items cannot be counted is offered itself: its recomputation
    // then says why it fails.
    if (!isReservedMonthKey(setMonth)) {
        // A real month with at least one item row edits only itself; a failed count also gives
        // just that month.
        const Lookup own = dm.GetDataBySQL(u"Select Count(*) from TGZSet where GZMonth=?"_s, {setMonth});
        if (own.failed() || own.value.toInt() > 0)
            return {setMonth};
    }
    // The base set, or a month with no item rows, affects every month that has no item rows of its
    // own.
    return monthsWhere(dm, u"Select GZMonth from TGZMonth where GZMonth not in (Select GZMonth from TGZSet) "
                           "Order by GZMonth"_s);
}

QStringList monthsComputing(const TDM &dm, const QString &formula)
{
    QStringList months;
    for (const QString &month : monthsWhere(dm, u"Select GZMonth from TGZMonth Order by GZMonth"_s)) {
        const std::optional<DisplayedItems> items = loadDisplayedItems(dm, month);
        // A month whose items cannot be loaded is skipped without notice.
        if (!items)
            continue;
        for (const QList<WageItem> *list : {&items->earnings, &items->deductions}) {
            if (std::any_of(list->cbegin(), list->cend(),
                            [&formula](const WageItem &item) { return withPlainBrackets(item.formula) == formula; })) {
                months.append(month);
                // The break adds a month only once even when both sides hold the formula.
                break;
            }
        }
    }
    return months;
}

} // namespace quor
