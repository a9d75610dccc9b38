/*
 * Works out which enabled wage items of a month a slip workbook template cannot show.
 * slipShortfall loads the month's item set and keeps the enabled rows whose gzField1 parses as an
 * item column. It then joins every cell text of the template's Sheet1 through templateText. An
 * item counts as placed when that text contains its placeholder from valuePlaceholder, and room
 * counts the placeholders present on each side. When some item is missing, the other templates of
 * kSlipTemplates are read in list order, and the first that holds every enabled item becomes
 * largerTemplate.
 */
#include "slipcapacity.h"

#include "spreadsheet.h"

#include "data/datamodule.h"
#include "data/wageitems.h"

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// The slip workbook templates from the smallest to the largest.
const QStringList kSlipTemplates = {u"RPT\\GZBillNoKK.xls"_s,       u"RPT\\GZBill.xls"_s,
                                    u"RPT\\GZBillWithDay.xls"_s,    u"RPT\\GZBillWithHour.xls"_s,
                                    u"RPT\\GZBill20_5.xls"_s,       u"RPT\\GZBill10_10.xls"_s,
                                    u"RPT\\GZBill20_10.xls"_s,      u"RPT\\GZBill30_15.xls"_s};

// Every cell text of the template's sheet "Sheet1", joined.
std::optional<QString> templateText(const QString &path, QString *failure)
{
    // The same failure pointer is handed on, so a file or sheet that cannot be read leaves its
    // cause to WorkbookFile.
    const std::optional<WorkbookFile> file = WorkbookFile::open(path, failure);
    if (!file)
        return std::nullopt;
    const qsizetype index = file->indexOf(u"Sheet1"_s);
    if (index < 0) {
        if (failure)
            *failure = u"工资条模板 %1 中没有工作表 Sheet1"_s.arg(path);
        return std::nullopt;
    }
    const std::optional<SheetTable> sheet = file->readSheet(index, failure);
    if (!sheet)
        return std::nullopt;
    QString text;
    for (const SheetCell &cell : sheet->cells())
        text += cell.text + u'\n';
    return text;
}

QString valuePlaceholder(const ItemColumnRef &item)
{
    // Earning items read "[GZn]" and every other side "[KKn]": item {Earning, 12} gives "[GZ12]".
    return (item.side == ItemSide::Earning ? u"[GZ"_s : u"[KK"_s) + QString::number(item.number) + u']';
}

// Counts the numbers 1 to maxItems(side) whose placeholder appears; a placeholder written twice
// counts once, and the closing bracket keeps "[GZ1]" from matching inside "[GZ12]".
int room(const QString &text, ItemSide side)
{
    int count = 0;
    for (int n = 1; n <= maxItems(side); ++n)
        count += text.contains(valuePlaceholder({side, n})) ? 1 : 0;
    return count;
}

} // namespace

std::optional<ItemShortfall> slipShortfall(const TDM &dm, const ProgramFolder &folder, const QString &month,
                                           const QString &templateName, QString *failure)
{
    const std::optional<ItemSet> items = loadItemSet(dm, month);
    // An unreadable item set reports a fixed database message, not its cause.
    if (!items) {
        if (failure)
            *failure = u"读取数据库发生错误！"_s;
        return std::nullopt;
    }
    QList<std::pair<ItemColumnRef, QString>> enabled;
    // Uses the month's own rows when it has any, otherwise the base rows; an enabled row whose
    // gzField1 is no item column is dropped.
    for (const ItemDefinition &row : items->hasOwnRows() ? items->monthRows() : items->baseRows()) {
        const std::optional<ItemColumnRef> item = parseItemColumn(row.gzField1);
        if (row.enabled() && item)
            enabled.append({*item, row.gzName});
    }
    const std::optional<QString> text = templateText(folder.path(templateName), failure);
    if (!text)
        return std::nullopt;
    ItemShortfall shortfall;
    shortfall.templateName = templateName;
    shortfall.earningRoom = room(*text, ItemSide::Earning);
    shortfall.deductionRoom = room(*text, ItemSide::Deduction);
    // Each missing item's name goes to earnings or deductions by its side.
    for (const auto &[item, name] : std::as_const(enabled))
        if (!text->contains(valuePlaceholder(item)))
            (item.side == ItemSide::Earning ? shortfall.earnings : shortfall.deductions).append(name);
    // With nothing missing, no other template is read and largerTemplate stays empty.
    if (shortfall.isEmpty())
        return shortfall;
    for (const QString &candidate : kSlipTemplates) {
        // Skips the checked template itself, comparing names without regard to case.
        if (candidate.compare(templateName, Qt::CaseInsensitive) == 0)
            continue;
        // A candidate that cannot be read is passed over without a message, since no failure
        // pointer is given.
        const std::optional<QString> other = templateText(folder.path(candidate), nullptr);
        if (other && std::all_of(enabled.cbegin(), enabled.cend(),
                                 [&](const auto &entry) { return other->contains(valuePlaceholder(entry.first)); })) {
            shortfall.largerTemplate = candidate;
            break;
        }
    }
    return shortfall;
}

} // namespace quor
