#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quor {

class ItemDefinitionSet;
class TDM;

// The item names a formula uses: the text inside each "[…]" (or "［…］"), in order.
QStringList formulaNames(const QString &formula);

struct ItemRename
{
    QString from;
    QString to;
};

// The items of the set whose name was edited since loading or the last save.
QList<ItemRename> renamedItems(ItemDefinitionSet &set);
// The items whose formulas name "name", in the set's order.
QStringList itemsWithFormulaNaming(ItemDefinitionSet &set, const QString &name);
// Puts each rename into every formula of the set that names the old item, all
// renames at once (two items that swap names stay apart); returns how many
// formulas changed.
int rewriteFormulas(ItemDefinitionSet &set, const QList<ItemRename> &renames);

// An enabled item's formula that cannot be computed: it does not parse
// ("unknownName" empty) or names something the month has no enabled item of.
struct FormulaProblem
{
    QString item;
    QString formula;
    QString unknownName;
};

// The first problem among the set's enabled formulas, earnings first.
std::optional<FormulaProblem> findFormulaProblem(ItemDefinitionSet &set);
QString formulaProblemMessage(const FormulaProblem &problem);

// Writes the full-width brackets of the set's edited formulas as "[" and "]",
// so that the income tax formulas are known as such wherever they are looked for.
void plainFormulaBrackets(ItemDefinitionSet &set);

// The months whose records compute with the item set edited for "setMonth": the
// month itself, or for the base set (and a month without item rows, which edits
// it) every month without item rows of its own; in key order.
QStringList monthsUsingItemSet(const TDM &dm, const QString &setMonth);

// The months whose displayed items hold "formula" exactly (an income tax
// formula), in key order.
QStringList monthsComputing(const TDM &dm, const QString &formula);

} // namespace quor
