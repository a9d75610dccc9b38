#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quor {

class TDM;

// A month's item set holds at most this many items of each side: earnings go
// to the TGZ columns GZ1..GZ30, deductions to KK1..KK15.
inline constexpr int kMaxEarningItems = 30;
inline constexpr int kMaxDeductionItems = 15;

// The two sides of the item set; the value is the GZType column.
enum class ItemSide { Earning = 0, Deduction = 1 };

inline constexpr ItemSide kItemSides[] = {ItemSide::Earning, ItemSide::Deduction};

inline constexpr int maxItems(ItemSide side)
{
    return side == ItemSide::Earning ? kMaxEarningItems : kMaxDeductionItems;
}

// "GZ" or "KK".
QString itemPrefix(ItemSide side);
// The column of the n-th item of a side (1-based): "GZ7", "KK3".
QString itemColumnName(ItemSide side, int n);

// "GZ1".."GZ30" or "KK1".."KK15" for a column name in any letter case; empty
// for anything else, so only real item columns ever reach a SQL text.
QString itemColumn(const QString &field);

// The side and 1-based number of an item column; no value for anything else.
struct ItemColumnRef
{
    ItemSide side = ItemSide::Earning;
    int number = 0;
};
std::optional<ItemColumnRef> parseItemColumn(const QString &field);

// The group captions of the two-level column titles.
QString itemGroupCaption(ItemSide side); // "应发工资" or "应扣/代扣工资"

// How an item counts for income tax (TaxStu).
enum class ItemTax {
    Taxable = 0, // an earning of the taxable pay, a deduction before tax
    Outside = 1, // a tax-free earning, an after-tax deduction
    Bonus = 2,   // an annual one-off bonus, taxed apart (earnings only)
};
// "应税/税前扣除", "免税/税后扣除", "全年一次性奖金", by TaxStu.
QString itemTaxText(int taxStu);

// One TGZSet row: a wage item of a month's item set.
struct ItemDefinition
{
    int id = 0;
    QString gzMonth;
    QString gzField1; // GZ1..GZ30, KK1..KK15
    int gzType = 0;   // ItemSide
    int sortIdx = 0;
    QString gzName;
    int showStu = 0;  // 0 enabled, otherwise disabled
    QString calcStr;  // null when the column is NULL
    int taxStu = 0;   // ItemTax; NULL reads as 0
    QString declareColumn; // DeclareCol: the declaration column of a deduction; empty: by its name

    ItemSide side() const { return gzType == 1 ? ItemSide::Deduction : ItemSide::Earning; }
    bool enabled() const { return showStu == 0; }
    // Index into the list "启用", "禁用".
    int enabledIndex() const { return showStu == 0 ? 0 : 1; }

    bool operator==(const ItemDefinition &) const = default;
};

// The item rows of a month together with those of the base set, which stand
// in for the month when it has no item rows at all. Rows are kept in ID order.
class ItemSet
{
public:
    ItemSet() = default;
    ItemSet(const QString &month, QList<ItemDefinition> monthRows, QList<ItemDefinition> baseRows);

    const QString &month() const { return m_month; }

    // The month's rows of a side in SortIdx order, or the base set's when the
    // month has no rows. These title the columns of the record list.
    QList<ItemDefinition> rows(ItemSide side) const;
    // The month's enabled rows of a side in SortIdx order, or the base set's
    // when the month has no rows: the items a record shows. A side whose items
    // are all switched off shows none.
    QList<ItemDefinition> enabledRows(ItemSide side) const;

    // Whether the month has rows of its own (of one side, when given).
    bool hasOwnRows(std::optional<ItemSide> side = std::nullopt) const;
    // The rows of the month, or of the base set, in ID order; of one side when given.
    QList<ItemDefinition> monthRows(std::optional<ItemSide> side = std::nullopt) const;
    QList<ItemDefinition> baseRows(std::optional<ItemSide> side = std::nullopt) const;

private:
    QString m_month;
    QList<ItemDefinition> m_monthRows;
    QList<ItemDefinition> m_baseRows;
};

// Reads the item rows of a month and of the base set; no value when the
// database is closed or a query failed.
std::optional<ItemSet> loadItemSet(const TDM &dm, const QString &month);

// The visible items a template has no place for, so that none is left off
// without a word.
// The enabled items a print or slip template has no place for, so that none is
// left off without a word.
struct ItemShortfall
{
    QString templateName;  // "RPT\GZBillWithHour.RAV", "RPT\GZBill.xls"
    int earningRoom = 0;   // item columns of each side; with "shared", the slots of both
    int deductionRoom = 0;
    bool shared = false;   // earnings and deductions share the slots (wage slips)
    QStringList earnings;  // names of the items not printed
    QStringList deductions;
    QString largerTemplate; // a template that holds every item; empty when there is none

    bool isEmpty() const { return earnings.isEmpty() && deductions.isEmpty(); }
    // "模板只能容纳 10 个应发项目，以下项目不会打印：…", a line per side short of room.
    QStringList lines() const;
};

// The attendance mode (the PrintDays parameter): which attendance figures a
// record shows and how they are titled.
class AttendanceMode
{
public:
    enum Mode { None = 0, DayRate = 1, HourRate = 2, PieceRate = 3 };

    explicit AttendanceMode(int printDays, const QString &pieceUnit = {});

    int printDays() const { return m_printDays; }
    // Modes 1..3 show the attendance columns in the record list.
    bool listsAttendance() const;
    // The hours column is listed only in the hourly mode.
    bool listsHours() const { return m_printDays == HourRate; }
    // Title of the WorkDays column of the record list.
    QString listDaysTitle() const;

    // The editor: days field caption, rate caption, whether hours are entered,
    // and whether the days field counts pieces.
    QString daysCaption() const;
    QString rateCaption() const;
    bool entersHours() const;
    bool countsPieces() const { return m_printDays == PieceRate; }
    // The time the rate is paid for: hours in the hourly mode, otherwise days or pieces.
    bool paysByHour() const { return m_printDays == HourRate; }

private:
    int m_printDays;
    QString m_pieceUnit;
};

} // namespace quor
