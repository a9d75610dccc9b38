/*
 * Builds slip file names and paths and chooses the slip workbook template. slipFilePath builds on
 * slipFileName. slipTemplateForMonth counts the enabled deduction and earning items of the month's
 * item set, reads PrintDays from TPara, and passes all three to slipTemplateName.
 */
#include "slipnames.h"

#include "data/datamodule.h"
#include "data/wageitems.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace quor {

QString slipFileName(int number, const QString &empName, const QString &extension)
{
    QString name = empName;
    for (QChar &c : name) {
        // Control characters below 0x20 and each listed character become '_' one for one, so the
        // name keeps its length: "A:B" gives "A_B".
        if (c.unicode() < 0x20 || u"/\\:*?\"<>|"_s.contains(c))
            c = u'_';
    }
    // The number is padded to at least four digits, and larger numbers keep all their digits: 7
    // gives "0007" and 12345 gives "12345". Example: 7, "A:B", "pdf" gives "0007_A_B.pdf".
    return QString::number(number).rightJustified(4, u'0') + u'_' + name + u'.' + extension;
}

QString slipFilePath(const QString &folder, int number, const QString &empName, const QString &extension)
{
    QString base = folder;
    // Backslashes become '/', so "C:\out" and "C:/out/" both lead to "C:/out/0001_…". An empty
    // folder adds no separator and leaves the bare file name.
    base.replace(u'\\', u'/');
    if (!base.isEmpty() && !base.endsWith(u'/'))
        base += u'/';
    return base + slipFileName(number, empName, extension);
}

QString slipTemplateName(int printDays, int visibleDeductions, int visibleEarnings)
{
    // PrintDays decides first. A value of 1 and any other non-zero value each pick their own
    // template whatever the item counts; only 0 looks at the counts.
    if (printDays == 1)
        return u"RPT\\GZBillWithDay.xls"_s;
    if (printDays != 0)
        return u"RPT\\GZBillWithHour.xls"_s;
    if (visibleDeductions <= 0)
        return u"RPT\\GZBillNoKK.xls"_s;
    // Example: 4 deductions and 12 earnings pass the first test and fall in the band up to 5.
    // Since 12 > 10, they take GZBill20_5. Above 10 deductions, earnings are not consulted.
    if (visibleDeductions <= 5)
        return visibleEarnings <= 10 ? u"RPT\\GZBill.xls"_s : u"RPT\\GZBill20_5.xls"_s;
    if (visibleDeductions <= 10)
        return visibleEarnings <= 10 ? u"RPT\\GZBill10_10.xls"_s : u"RPT\\GZBill20_10.xls"_s;
    return u"RPT\\GZBill30_15.xls"_s;
}

} // namespace quor

namespace quor {

QString slipTemplateForMonth(const TDM &dm, const QString &month, QString *failure)
{
    // The month's own set, or the base set when it has no row at all.
    const std::optional<ItemSet> items = loadItemSet(dm, month);
    const auto enabled = [&items](ItemSide side) {
        if (!items)
            return 0;
        // A set with rows of its own is counted alone; otherwise its base rows count. With no item
        // set at all, both counts are 0, which picks GZBillNoKK when PrintDays is 0.
        const QList<ItemDefinition> rows = items->hasOwnRows() ? items->monthRows() : items->baseRows();
        return int(std::count_if(rows.cbegin(), rows.cend(),
                                 [side](const ItemDefinition &d) { return d.side() == side && d.enabled(); }));
    };
    const int deductions = enabled(ItemSide::Deduction);
    const int earnings = enabled(ItemSide::Earning);
    const Lookup printDays = dm.GetDataBySQL(u"Select PrintDays from TPara"_s);
    // The counts already made are dropped here, and the empty name tells the caller that no
    // template could be chosen.
    if (printDays.failed()) {
        if (failure)
            *failure = printDays.failureText();
        return {};
    }
    return slipTemplateName(printDays.value.toInt(), deductions, earnings);
}

} // namespace quor
