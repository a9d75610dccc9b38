#include "monthops.h"

#include "datamodule.h"
#include "monthclose.h"
#include "monthkey.h"
#include "wageitems.h"
#include "wagerecord.h"

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// Whether the month may change; "failure" says why not when it may not.
bool monthOpen(const TDM &dm, const QString &key, QString *failure)
{
    const MonthClosed closed = isMonthClosed(dm, key);
    if (closed && failure)
        *failure = closed.failure.isEmpty() ? closedMonthMessage(key) : closed.failure;
    return !closed;
}

bool written(const WriteResult &result, QString *failure)
{
    if (!result && failure)
        *failure = result.failureText();
    return bool(result);
}

} // namespace

bool AddBaseGZSet(TDM &dm, const QString &target, const QString &source, QString *failure)
{
    // Replacing the template's rows by a copy of themselves would lose them on any failure.
    if (isReservedMonthKey(target))
        return false;
    bool open = true;
    const WriteResult result = dm.inTransaction([&] {
        // Read under the write lock: a month another user just closed is refused.
        open = monthOpen(dm, target, failure);
        if (!open)
            return false;
        const std::optional<ItemSet> set = loadItemSet(dm, source);
        if (!set)
            return false;
        const QList<ItemDefinition> rows = set->hasOwnRows() ? set->monthRows() : set->baseRows();
        if (!dm.ExecSQL(u"Delete from TGZSet where GZMonth=?"_s, {target}))
            return false;
        for (const ItemDefinition &r : rows) {
            // An empty formula is stored as one blank, as the program has always done.
            const QString formula = r.calcStr.isEmpty() ? u" "_s : r.calcStr;
            if (!dm.ExecSQL(u"Insert into TGZSet (GZMonth, GZField1, GZName, CalcStr, GZType, SortIdx, ShowStu, "
                            "TaxStu, DeclareCol) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                            {target, r.gzField1, r.gzName, formula, r.gzType, r.sortIdx, r.showStu, r.taxStu,
                             r.declareColumn}))
                return false;
        }
        return true;
    });
    return !open ? false : written(result, failure);
}

std::optional<QStringList> monthsWithRecords(const TDM &dm)
{
    if (!dm.isOpen())
        return std::nullopt;
    QSqlQuery query(dm.ADOLocal());
    if (!runQuery(query, u"select Distinct GZMonth from TGZ Order by GZMonth Desc"_s))
        return std::nullopt;
    QStringList months;
    while (query.next())
        months.append(valueText(query.value(0)));
    return months;
}

std::optional<FilterLists> filterLists(const TDM &dm, const QString &month)
{
    if (!dm.isOpen())
        return std::nullopt;
    const auto distinct = [&](const QString &sql, const QVariantList &values) -> std::optional<QStringList> {
        QSqlQuery query(dm.ADOLocal());
        if (!runQuery(query, sql, values))
            return std::nullopt;
        QStringList items;
        while (query.next()) {
            const QString item = valueText(query.value(0));
            if (!item.trimmed().isEmpty())
                items.append(item);
        }
        return items;
    };
    const std::optional<QStringList> departments =
        distinct(u"select Distinct DepartName from TGZ order by DepartName"_s, {});
    const bool allMonths = month.isEmpty();
    const std::optional<QStringList> names = allMonths
        ? distinct(u"select Distinct EmpName from TGZ order by EmpName"_s, {})
        : distinct(u"select Distinct EmpName from TGZ where GZMonth=? order by EmpName"_s, {month});
    const std::optional<QStringList> codes = allMonths
        ? distinct(u"select Distinct EmpCode from TGZ order by EmpCode"_s, {})
        : distinct(u"select Distinct EmpCode from TGZ where GZMonth=? order by EmpCode"_s, {month});
    if (!departments || !names || !codes)
        return std::nullopt;
    return FilterLists{*departments, *names, *codes};
}

std::optional<int> insertMonth(TDM &dm, const QString &key)
{
    // The store refuses a key wider than its column.
    if (isReservedMonthKey(key) || !monthKeyFits(key))
        return std::nullopt;
    const WriteResult inserted = dm.ExecSQL(u"Insert into TGZMonth (GZMonth) values (?)"_s, {key});
    if (!inserted)
        return std::nullopt;
    return inserted.insertId.toInt();
}

Lookup storedMonthKey(const TDM &dm, const QString &key)
{
    if (isReservedMonthKey(key))
        return {};
    return dm.GetDataBySQL(u"Select GZMonth from TGZMonth where GZMonth=?"_s, {key});
}

Lookup otherMonthWithKey(const TDM &dm, const QString &key, int exceptId)
{
    return dm.GetDataBySQL(u"Select GZMonth from TGZMonth where GZMonth=? and ID<>?"_s, {key, exceptId});
}

bool renameMonth(TDM &dm, int id, const QString &oldKey, const QString &newKey, QString *failure)
{
    if (isReservedMonthKey(newKey) || !monthKeyFits(newKey))
        return false;
    // A month once called BASE (older databases allowed it) has the template's
    // rows under its key; they stay with the template.
    const bool moveItems = !isReservedMonthKey(oldKey);
    // Rows left under the new key by a rename of an older version belong to no
    // month; the moved set replaces them. Not when only the letter case changes:
    // the store compares keys without regard to case, so they are the month's own.
    const bool dropStale = moveItems && !sameMonthKey(oldKey, newKey);
    bool open = true;
    const WriteResult result = dm.inTransaction([&] {
        open = monthOpen(dm, oldKey, failure);
        return open && dm.ExecSQL(u"Update TGZMonth Set GZMonth=? where ID=?"_s, {newKey, id})
            && dm.ExecSQL(u"Update TGZ Set GZMonth=?, "_s + nextRowVersion() + u" where GZMonth=?"_s, {newKey, oldKey})
            && (!dropStale || dm.ExecSQL(u"Delete from TGZSet where GZMonth=?"_s, {newKey}))
            && (!moveItems || dm.ExecSQL(u"Update TGZSet Set GZMonth=? where GZMonth=?"_s, {newKey, oldKey}));
    });
    return open && written(result, failure);
}

bool deleteMonth(TDM &dm, int id, const QString &key, QString *failure)
{
    bool open = true;
    const WriteResult result = dm.inTransaction([&] {
        open = monthOpen(dm, key, failure);
        return open && dm.ExecSQL(u"Delete from TGZ where GZMonth=?"_s, {key})
            && (isReservedMonthKey(key) || dm.ExecSQL(u"Delete from TGZSet where GZMonth=?"_s, {key}))
            && dm.ExecSQL(u"Delete from TGZMonth where ID=?"_s, {id});
    });
    return open && written(result, failure);
}

} // namespace quor
