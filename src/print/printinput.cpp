#include "printinput.h"

#include "data/datamodule.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace quor {

using namespace Qt::Literals::StringLiterals;

QString PrintMonth::entName() const
{
    for (auto it = para.cbegin(); it != para.cend(); ++it) {
        if (it.key().compare("EntName"_L1, Qt::CaseInsensitive) == 0)
            return it.value().toString();
    }
    return state.entName;
}

std::optional<PrintMonth> loadPrintMonth(const TDM &dm, const ProgramState &state, WageListView list)
{
    std::optional<ItemSet> items = loadItemSet(dm, list.month);
    if (!items)
        return std::nullopt;

    PrintMonth month;
    // The grid shows no current cell until it is clicked, but its record set
    // stands on the first record.
    if (list.currentRow < 0 && !list.records.isEmpty())
        list.currentRow = 0;
    month.list = std::move(list);
    month.items = std::move(*items);
    month.state = state;

    QSqlQuery para(dm.ADOLocal());
    if (runQuery(para, u"select * from TPara"_s) && para.next()) {
        const QSqlRecord record = para.record();
        for (int i = 0; i < record.count(); ++i)
            month.para.insert(record.fieldName(i), record.value(i));
    }
    // Measures that cannot be read would print on a wrong page.
    const Lookup billHeight = dm.GetDataBySQL(u"Select BillHeight from TPara"_s);
    const Lookup paragraph = dm.GetDataBySQL(u"Select Paragraph from TPara"_s);
    const Lookup printDays = dm.GetDataBySQL(u"Select PrintDays from TPara"_s);
    if (billHeight.failed() || paragraph.failed() || printDays.failed())
        return std::nullopt;
    month.billHeight = billHeight.value;
    month.paragraph = paragraph.value;
    month.printDaysText = printDays.value;
    return month;
}

} // namespace quor
