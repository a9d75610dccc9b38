#pragma once

#include <QDateTime>
#include <QString>

namespace quor {

class TDM;

// The two copy commands under the record list. Both write new TGZ rows with a
// new ID and the given time as LOGTime; neither recalculates formulas.

namespace datacopytext {
inline constexpr char16_t noTargetMonth[] = u"请首先增加新的工资发放月度作为数据复制的目的月度！";
inline constexpr char16_t targetHasData[] =
    u"月度数据复制应针对新的月度！您确认继续复制吗？\r选定月度下已经有数据，可能会造成数据重复！";
inline constexpr char16_t noRecord[] = u"没有可复制的职员工资数据记录！";
inline constexpr char16_t confirmEmployeeCopy[] = u"您确认复制选定的工资记录为新记录吗？";
inline constexpr char16_t monthCaption[] = u"请输入新的月度";
inline constexpr char16_t monthPrompt[] = u"请输入新的月度:";
inline constexpr char16_t missingMonth[] = u"您输入的新月度不存在!";
inline constexpr char16_t reservedMonth[] = u"“BASE”是工资项目模板的保留名称，不能作为工资发放月度！";
inline constexpr char16_t copyFailed[] = u"复制数据失败！";
} // namespace datacopytext

enum class CopyResult {
    Copied,
    ReservedTarget, // the target is the item template key "BASE"
    MissingTarget,  // no month of that key
    ClosedTarget,   // the target month is closed
    Failed,         // nothing was written
};

enum class CopyKind { Month, Employee };

// The text the window shows for a result that is not Copied into "target";
// "cause" is the reason a failed copy was given.
QString copyResultMessage(CopyResult result, CopyKind kind, const QString &target = {}, const QString &cause = {});

// "月度数据复制": copies every record of "source" into "target" (ZWName " " when
// empty, SelectStu left NULL, values exact) and gives "target" the item set of
// "source" (of BASE when it has none), all in one transaction: a failure leaves
// the target as it was. Source and target may be the same month. "copied"
// receives the number of records written, "cause" the reason of a failure.
CopyResult copyMonthData(TDM &dm, const QString &target, const QString &source, const QDateTime &now,
                         int *copied = nullptr, QString *cause = nullptr);

// "职员数据复制": copies the record "recordId" (every column from GZMonth to
// LOGTime, ZWName unchanged) as a new record of the existing month "targetMonth".
// "newId" receives the ID of the new record, "cause" the reason of a failure.
CopyResult copyEmployeeData(TDM &dm, int recordId, const QString &targetMonth, const QDateTime &now,
                            int *newId = nullptr, QString *cause = nullptr);

} // namespace quor
