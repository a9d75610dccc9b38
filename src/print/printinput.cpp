#include "printinput.h"

#include "data/datamodule.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace quor {

using namespace Qt::Literals::StringLiterals;

QString PrintMonth::entName() const
{
    for (auto it = para.cbegin(); it != para.cend(); ++it)
        if (it.key().compare("EntName"_L1, Qt::CaseInsensitive) == 0)
            return it.value().toString();
    return state.entName;
}

QList<PrintColumn> listColumnsOf(const QList<PrintItem> &items)
{
    QList<PrintColumn> columns;
    for (int type : {0, 1}) {
        QList<PrintItem> ofType;
        for (const PrintItem &item : items)
            if (item.type == type)
                ofType.append(item);
        std::stable_sort(ofType.begin(), ofType.end(),
                         [](const PrintItem &a, const PrintItem &b) { return a.sortIdx < b.sortIdx; });
        const QString group = type == 0 ? u"应发工资|"_s : u"应扣/代扣工资|"_s;
        for (const PrintItem &item : ofType)
            columns.append({item.field, group + item.name, item.showStu == 0});
    }
    return columns;
}

static QVariantHash rowOf(const QSqlRecord &record)
{
    QVariantHash row;
    for (int i = 0; i < record.count(); ++i)
        row.insert(record.fieldName(i), record.value(i));
    return row;
}

bool loadPrintMonth(const TDM &dm, const ProgramState &state, const QString &month,
                    PrintMonth &out, QString *error)
{
    out = PrintMonth();
    out.monthKey = month;
    out.state = state;
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QSqlDatabase db = dm.ADOLocal();
    if (!db.isOpen())
        return fail(u"读取数据库发生错误！"_s);

    const QString count = dm.GetDataBySQL(u"Select Count(*) from TGZSet where GZMonth=?"_s, {month});
    const QString setKey = count.isEmpty() || count == "0"_L1 ? u"BASE"_s : month;
    QSqlQuery items(db);
    if (!runQuery(items, u"Select ID, GZField1, GZName, GZType, SortIdx, ShowStu from TGZSet "
                          "where GZMonth=? Order by SortIdx, ID"_s, {setKey}))
        return fail(u"读取数据库发生错误！"_s);
    while (items.next())
        out.items.append({items.value(0).toInt(), items.value(1).toString(), items.value(2).toString(),
                          items.value(3).toInt(), items.value(4).toInt(), items.value(5).toInt()});
    out.columns = listColumnsOf(out.items);

    QSqlQuery para(db);
    if (runQuery(para, u"select * from TPara"_s) && para.next())
        out.para = rowOf(para.record());
    out.billHeight = dm.GetDataBySQL(u"Select [BillHeight] from TPara"_s);
    out.paragraph = dm.GetDataBySQL(u"Select Paragraph from TPara"_s);
    out.printDaysText = dm.GetDataBySQL(u"Select PrintDays from TPara"_s);

    QSqlQuery records(db);
    if (!runQuery(records, u"Select * from TGZ where GZMonth=? order by DepartName,EmpName"_s, {month}))
        return fail(u"读取数据库发生错误！"_s);
    int number = 0;
    while (records.next())
        out.records.append({rowOf(records.record()), ++number, false});
    return true;
}

void markForPrint(QList<PrintRecord> &records, const QList<int> &selectedRows, int currentRow)
{
    bool marked = false;
    for (int row : selectedRows) {
        if (row >= 0 && row < records.size()) {
            records[row].selectStu = true;
            marked = true;
        }
    }
    if (!marked && selectedRows.isEmpty() && currentRow >= 0 && currentRow < records.size())
        records[currentRow].selectStu = true;
}

void clearPrintMarks(QList<PrintRecord> &records)
{
    for (PrintRecord &record : records)
        record.selectStu = false;
}

} // namespace quor
