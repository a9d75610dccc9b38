#include "datacopy.h"

#include "datamodule.h"
#include "monthclose.h"
#include "monthkey.h"
#include "monthops.h"
#include "wageitems.h"

#include <QStringList>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// The columns of a wage record from GZMonth through LOGTime, without GZMonth
// and LOGTime themselves, which a copy sets.
QStringList copiedColumns()
{
    QStringList columns = {u"DepartName"_s, u"EmpCode"_s, u"EmpName"_s, u"ZWName"_s,
                           u"WorkDays"_s,   u"HourCount"_s, u"OneDayMOney"_s};
    for (int n = 1; n <= 30; ++n)
        columns.append(u"GZ"_s + QString::number(n));
    columns.append(u"YFTotal"_s);
    for (int n = 1; n <= 15; ++n)
        columns.append(u"KK"_s + QString::number(n));
    columns << u"KKTotal"_s << u"GZTotal"_s << u"QM"_s << u"MobileCode"_s << u"BankNo"_s << u"EMail"_s << u"IDType"_s
            << u"IDNo"_s;
    return columns;
}

CopyResult failed(const QString &text, QString *cause)
{
    if (cause)
        *cause = text;
    return CopyResult::Failed;
}

// The target must exist and be open; a state that cannot be read is a failure.
std::optional<CopyResult> targetRefusal(const TDM &dm, const QString &key, QString *cause)
{
    const Lookup month = dm.GetDataBySQL(u"Select ID from TGZMonth where GZMonth=?"_s, {key});
    if (month.failed())
        return failed(month.failureText(), cause);
    if (!month.found())
        return CopyResult::MissingTarget;
    const MonthClosed closed = isMonthClosed(dm, key);
    if (!closed.failure.isEmpty())
        return failed(closed.failure, cause);
    if (closed)
        return CopyResult::ClosedTarget;
    return std::nullopt;
}

} // namespace

QString copyResultMessage(CopyResult result, CopyKind kind, const QString &target, const QString &cause)
{
    switch (result) {
    case CopyResult::Copied:
        return {};
    case CopyResult::ReservedTarget:
        return QString::fromUtf16(datacopytext::reservedMonth);
    case CopyResult::MissingTarget:
        return QString::fromUtf16(kind == CopyKind::Month ? datacopytext::noTargetMonth : datacopytext::missingMonth);
    case CopyResult::ClosedTarget:
        return closedMonthMessage(target);
    case CopyResult::Failed:
        break;
    }
    return QString::fromUtf16(datacopytext::copyFailed) + cause;
}

CopyResult copyMonthData(TDM &dm, const QString &target, const QString &source, const QDateTime &now, int *copied,
                         QString *cause)
{
    if (isReservedMonthKey(target.trimmed()))
        return CopyResult::ReservedTarget;
    if (!dm.isOpen())
        return CopyResult::Failed;

    const QStringList columns = copiedColumns();
    QStringList selected = columns;
    selected.replace(columns.indexOf(u"ZWName"_s), u"case when ZWName is null or ZWName='' then ' ' else ZWName end"_s);
    // One statement reads all source rows before writing, also when the source
    // is the target itself.
    const QString sql = u"Insert into TGZ (GZMonth, "_s + columns.join(u", "_s) + u", LOGTime) select ?, "_s
        + selected.join(u", "_s) + u", ? from TGZ where GZMonth=? order by ID"_s;
    int rows = 0;
    QString setFailure;
    std::optional<CopyResult> refusal;
    const WriteResult ok = dm.inTransaction([&] {
        // Read under the write lock: a month another user just closed is refused.
        refusal = targetRefusal(dm, target, cause);
        if (refusal)
            return false;
        const WriteResult inserted = dm.ExecSQL(sql, {target, storedDateTime(now), source});
        rows = inserted.rowsAffected;
        return inserted && AddBaseGZSet(dm, target, source, &setFailure);
    });
    if (refusal)
        return *refusal;
    if (!ok)
        return failed(setFailure.isEmpty() ? ok.failureText() : setFailure, cause);
    if (copied)
        *copied = rows;
    return CopyResult::Copied;
}

CopyResult copyEmployeeData(TDM &dm, int recordId, const QString &targetMonth, const QDateTime &now, int *newId,
                            QString *cause)
{
    if (isReservedMonthKey(targetMonth.trimmed()))
        return CopyResult::ReservedTarget;
    if (!dm.isOpen())
        return CopyResult::Failed;

    const QStringList columns = copiedColumns();
    const QString sql = u"Insert into TGZ (GZMonth, "_s + columns.join(u", "_s) + u", LOGTime) select ?, "_s
        + columns.join(u", "_s) + u", ? from TGZ where ID=?"_s;
    QVariant id;
    std::optional<CopyResult> refusal;
    const WriteResult ok = dm.inTransaction([&] {
        refusal = targetRefusal(dm, targetMonth, cause);
        if (refusal)
            return false;
        const WriteResult inserted = dm.ExecSQL(sql, {targetMonth, storedDateTime(now), recordId});
        id = inserted.insertId;
        return inserted && inserted.rowsAffected == 1;
    });
    if (refusal)
        return *refusal;
    if (!ok)
        return failed(ok.failureText(), cause);
    if (newId)
        *newId = id.toInt();
    return CopyResult::Copied;
}

} // namespace quor
