#pragma once

#include "wagecalc.h"

#include "data/storedialect.h"
#include "data/wagerecord.h"

#include <QDateTime>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>

namespace quor {

class Messages;
class ProgramFolder;
class TDM;

// The items a record of a month shows: the enabled items in SortIdx order,
// name, target column (canonical "GZ7", "KK3") and formula; no values.
struct DisplayedItems
{
    QList<WageItem> earnings;   // at most kMaxEarningItems
    QList<WageItem> deductions; // at most kMaxDeductionItems

    const QList<WageItem> &items(ItemSide side) const
    {
        return side == ItemSide::Earning ? earnings : deductions;
    }
};

// Loads the displayed items of a month: the base set's when the month has no
// item rows at all. No value when a read failed or an item names no TGZ item column.
std::optional<DisplayedItems> loadDisplayedItems(const TDM &dm, const QString &month);

// The choices of the editor's drop-down lists: departments, names and job
// titles of the most recently created other month (the month itself when there
// is none); the job titles from the lines of ZW.txt when that file exists.
struct DetailLists
{
    QStringList departs;
    QStringList names;
    QStringList titles;
};
DetailLists loadDetailLists(const TDM &dm, const ProgramFolder &folder, const QString &month);

// Puts the values of the calculation's items (number-text rule) into their
// columns and its three totals into the record, as the editor stores them.
// A value that is not a number stops it and is returned; the record may then
// hold some of the values.
std::optional<ConversionError> takeCalculation(WageRecord &record, const WageCalculation &calculation);

// The columns saveDetailRecord writes of a record of these items, in the same
// order for every record, and their values: for a caller that writes many
// records through one statement.
class DetailColumns
{
public:
    explicit DetailColumns(const DisplayedItems &items);
    // False when an item names no column.
    bool isValid() const { return m_amounts.has_value(); }
    const QStringList &names() const { return m_names; }
    // The values of names(), " " for an empty job title as saved.
    QVariantList values(const WageRecord &record) const;

private:
    std::optional<std::map<QString, WageRecord::Amount>> m_amounts;
    QStringList m_names;
};

// What saving a record did.
struct DetailSave
{
    enum Status { Saved, Changed, Failed };
    Status status = Failed;
    QString failure; // why it failed, in Chinese

    explicit operator bool() const { return status == Saved; }
    // Another user changed the record since it was read; nothing was written.
    bool changed() const { return status == Changed; }
};

// "该记录在您打开后已被其他用户修改"
QString recordChangedMessage();

// Stores the record: " " for an empty job title; the header texts, the
// attendance figures, the columns of the displayed items only (the others keep
// what is stored) and the totals, in one transaction that advances the record's
// version. A found record is updated and keeps its LOGTime; with
// RecordWrite::IfUnchanged only while it is still at the version it was read
// with (Changed otherwise). A record not found is inserted, with LOGTime = now
// only when it is new (id below 1). A found row deleted since it was loaded is
// inserted too rather than lost, without LOGTime. On success the record holds
// its ID and its new version and counts as found. Failed when the database
// refused or the record's month is closed (or its state cannot be read), as
// the database says at the time of writing; the record is then unchanged.
DetailSave saveDetailRecord(TDM &dm, WageRecord &record, const DisplayedItems &items,
                            const QDateTime &now = QDateTime::currentDateTime(),
                            RecordWrite mode = RecordWrite::IfUnchanged);

// The record editor's save: as saveDetailRecord; when another user changed the
// record since it was read, "messages" asks whether to reload it (nothing is
// written; the caller shows the stored record), overwrite it or cancel. A
// failure is shown through "messages".
enum class SaveAnswer { Saved, Reload, NotSaved };
SaveAnswer saveDetailRecordAsking(TDM &dm, Messages &messages, WageRecord &record, const DisplayedItems &items);

// Saves many loaded records of one month as saveDetailRecord does, through one
// statement prepared once, for a caller that has found the month open inside
// the transaction it holds (the records were loaded in it too).
class DetailRecordWriter
{
public:
    DetailRecordWriter(TDM &dm, const DisplayedItems &items);
    bool save(WageRecord &record, QString *failure = nullptr);

private:
    TDM &m_dm;
    const DisplayedItems &m_items;
    DetailColumns m_columns;
    std::unique_ptr<PreparedWrite> m_update;
};

} // namespace quor
