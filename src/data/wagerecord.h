#pragma once

#include "wageitems.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

#include <array>
#include <bitset>
#include <optional>
#include <utility>

namespace quor {

class TDM;
struct WriteResult;

// One TGZ row: a wage record of an employee in a month.
struct WageRecord
{
    // The text and amount columns, in table order, for code that walks them.
    enum Text { GZMonth, DepartName, EmpCode, EmpName, ZWName, QM, MobileCode, BankNo, EMail, IDType, IDNo, TextCount };
    enum Amount {
        WorkDays,
        HourCount,
        OneDayMOney,
        GZ1,
        YFTotal = GZ1 + kMaxEarningItems,
        KK1,
        KKTotal = KK1 + kMaxDeductionItems,
        GZTotal,
        AmountCount
    };

    int id = -1;        // below 1: a new record
    bool found = false; // the row existed when it was loaded

    QString month;
    QString departName;
    QString empCode;
    QString empName;
    QString zwName;
    QString qm;
    QString mobileCode;
    QString bankNo;
    QString email;
    QString idType; // 证件类型
    QString idNo;   // 证件号码; printed and mailed slips show it masked only

    double workDays = 0;
    double hourCount = 0;
    double oneDayMoney = 0;
    std::array<double, kMaxEarningItems> gz{};
    double yfTotal = 0;
    std::array<double, kMaxDeductionItems> kk{};
    double kkTotal = 0;
    double gzTotal = 0;
    // The amounts that were NULL in the table when loaded (they read as 0);
    // setValue() clears the mark.
    std::bitset<AmountCount> nullAmounts;

    QDateTime logTime; // null when not set
    int selectStu = 0; // print mark
    qint64 rowVer = 0; // the version read: every change of the row advances it

    bool isNew() const { return id < 1; }

    const QString &text(Text column) const;
    QString &text(Text column);
    double value(Amount column) const;
    bool isNull(Amount column) const { return nullAmounts.test(column); }
    void setValue(Amount column, double value);

    // The amount of an item column ("GZ7", "kk3"); no value for a name that is none.
    std::optional<double> amount(const QString &field) const;
    bool setAmount(const QString &field, double value);

    // The TGZ column names.
    static QString fieldName(Text column);
    static QString fieldName(Amount column);
    static Amount itemAmount(ItemSide side, int n) { return Amount((side == ItemSide::Earning ? GZ1 : KK1) + n - 1); }

private:
    double &slot(Amount column);
};

// Reads rows of column values, as an insert stores them, as the records they
// become: a column the fields do not name keeps the table's default (NULL, the
// resident identity card for the ID type). Field names compare without regard
// to case, as the database does.
class WageRowReader
{
public:
    explicit WageRowReader(const QStringList &fields);
    WageRecord record(const QVariantList &values) const;

private:
    QList<std::pair<qsizetype, WageRecord::Text>> m_texts;
    QList<std::pair<qsizetype, WageRecord::Amount>> m_amounts;
    bool m_hasIdType = false;
};

// The filters of the record list: texts contained in department, name and code.
struct RecordFilters
{
    QString depart;
    QString name;
    QString code;
    // Nothing filtered: the whole month.
    bool isEmpty() const { return depart.isEmpty() && name.isEmpty() && code.isEmpty(); }
};

// The conditions of the filters that hold text, " and DepartName like ?" …,
// in the order department, name, code; each binds its text, matched anywhere
// with % and _ taken literally, to a value appended to "params".
QString recordFilterSql(const RecordFilters &filters, QVariantList &params);

// Orders two texts as the database file orders its case-blind keys, whichever
// store holds them: ASCII letters without regard to case, every other
// character by its code point, NULL before everything; <0, 0 or >0.
int compareKeys(const QString &a, const QString &b);

// The query loadWageRecords runs for a month's records, values bound to "params".
QString wageRecordsSql(const QString &month, const RecordFilters &filters, QVariantList &params);
// The records of a month that pass the filters, ordered by DepartName and
// EmpName as compareKeys() orders them, records of equal keys in the order
// the store read them. No value when the query failed.
std::optional<QList<WageRecord>> loadWageRecords(const TDM &dm, const QString &month, const RecordFilters &filters);

// The record with this ID: a row that does not exist gives a record with
// found = false and that id. No value when the query failed.
std::optional<WageRecord> loadWageRecord(const TDM &dm, int id);
// The records with these IDs in that order, as loadWageRecord gives each, read
// a few hundred at a time rather than one query a record.
std::optional<QList<WageRecord>> loadWageRecords(const TDM &dm, const QList<int> &ids);

// The assignment that advances a record's version, for every statement that
// changes a record (not its print mark): "RowVer=RowVer+1".
QString nextRowVersion();

// How a write treats a record another writer changed since it was read.
enum class RecordWrite {
    IfUnchanged, // only a row still at the version read is written
    Overwrite,   // written whatever its version
};

// The update updateWageRecord runs, for a caller that prepares it once:
// values of "columns", then the ID, then (IfUnchanged) the version read.
QString wageRecordUpdateSql(const QStringList &columns, RecordWrite mode);

// Writes "values" into the columns of the record with this id and advances
// its version. With IfUnchanged a row whose version is no longer "readVersion"
// is left alone and the result fails with the cause StoreFailure::Conflict; a
// row that no longer exists answers success with no row affected.
WriteResult updateWageRecord(TDM &dm, int id, const QStringList &columns, const QVariantList &values,
                             qint64 readVersion, RecordWrite mode = RecordWrite::IfUnchanged);

// The words of a failed read of a month's records: "读取数据库发生错误！", with
// the cause when the database cannot be read at all (a lost connection).
QString recordsReadFailure(const TDM &dm);

// A cheap mark of what the main window shows of a month as stored: it changes
// whenever a record of the month is added, changed or deleted, the month is
// closed, reopened or marked for recomputation, or a month is added, renamed
// or deleted. No value when it cannot be read.
std::optional<QString> shownDataMark(const TDM &dm, const QString &month);

// Sets the print marks (SelectStu) of every record of a month to 0; false when
// the database refused.
bool clearPrintMarks(TDM &dm, const QString &month);

} // namespace quor
