/*
 * Supports the wage record editor: it loads the displayed items and the editor's suggestion lists,
 * and writes a record to TGZ. DetailColumns fixes one column order (texts, figures, item columns
 * sorted by name, totals), and values() yields a record's values in that same order, so the two
 * always pair up. saveDetailRecord checks for closed months and then inserts, or updates guarded
 * by RowVer, all in one transaction. saveDetailRecordAsking lets the user reload or overwrite
 * after a conflict. DetailRecordWriter reuses one prepared update across many records and falls
 * back to saveDetailRecord whenever that update does not apply.
 */
#include "detailrecord.h"

#include "common/collation.h"
#include "common/messages.h"
#include "common/numtext.h"
#include "common/programfolder.h"
#include "data/datamodule.h"
#include "data/jobtitles.h"
#include "data/monthclose.h"

#include <QVariant>

#include <algorithm>

#include <map>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// An empty text is stored as empty text, not as NULL.
QVariant textValue(const QString &text)
{
    // QString(0, QChar()) is an empty string that is not null, so the QVariant carries empty text
    // instead of a null value.
    return text.isNull() ? QVariant(QString(0, QChar())) : QVariant(text);
}

// The month the editor's lists come from: the most recently created other
// month, or the month itself when there is none (or it cannot be read: the
// lists are only suggestions).
QString referenceMonth(const TDM &dm, const QString &month)
{
    // The query excludes the month itself and orders by descending ID, so it returns the row with
    // the highest ID among the other months.
    const Lookup reference =
        dm.GetDataBySQL(u"Select GZMonth from TGZMonth where GZMonth<>? Order by ID desc LIMIT 1"_s, {month});
    return reference.found() && !reference.value.isEmpty() ? reference.value : month;
}

// The item columns of the displayed items, each once, in the order of their
// names; no value when an item names no column.
// What the editor stores of a record besides its items.
constexpr WageRecord::Text kDetailTexts[] = {WageRecord::GZMonth,    WageRecord::DepartName, WageRecord::EmpCode,
                                             WageRecord::EMail,      WageRecord::EmpName,    WageRecord::ZWName,
                                             WageRecord::QM,         WageRecord::MobileCode, WageRecord::BankNo,
                                             WageRecord::IDType,     WageRecord::IDNo};
// These arrays fix the order of both names() and values(); changing one of them changes both lists
// together.
constexpr WageRecord::Amount kDetailFigures[] = {WageRecord::OneDayMOney, WageRecord::WorkDays, WageRecord::HourCount};
constexpr WageRecord::Amount kDetailTotals[] = {WageRecord::YFTotal, WageRecord::KKTotal, WageRecord::GZTotal};

// A std::map keyed by column name sorts the item columns and holds each column only once, even
// when two items share it. A single item with an empty or unparsable column makes the whole result
// empty.
std::optional<std::map<QString, WageRecord::Amount>> itemAmounts(const DisplayedItems &items)
{
    std::map<QString, WageRecord::Amount> amounts;
    for (ItemSide side : {ItemSide::Earning, ItemSide::Deduction}) {
        for (const WageItem &item : items.items(side)) {
            const QString column = itemColumn(item.field);
            const std::optional<ItemColumnRef> ref = parseItemColumn(column);
            if (column.isEmpty() || !ref)
                return std::nullopt;
            amounts[column] = WageRecord::itemAmount(ref->side, ref->number);
        }
    }
    return amounts;
}

} // namespace

DetailColumns::DetailColumns(const DisplayedItems &items)
    : m_amounts(itemAmounts(items))
{
    // The order of these appends must match the order of the appends in values(), or values would
    // be bound to the wrong columns.
    for (WageRecord::Text text : kDetailTexts)
        m_names.append(WageRecord::fieldName(text));
    for (WageRecord::Amount amount : kDetailFigures)
        m_names.append(WageRecord::fieldName(amount));
    if (m_amounts) {
        for (const auto &[column, amount] : *m_amounts)
            m_names.append(column);
    }
    for (WageRecord::Amount amount : kDetailTotals)
        m_names.append(WageRecord::fieldName(amount));
}

QVariantList DetailColumns::values(const WageRecord &record) const
{
    QVariantList values;
    values.reserve(m_names.size());
    for (WageRecord::Text text : kDetailTexts) {
        // An empty ZWName is written as a single space rather than as empty text.
        if (text == WageRecord::ZWName && record.zwName.isEmpty())
            values.append(u" "_s);
        else
            values.append(textValue(record.text(text)));
    }
    for (WageRecord::Amount amount : kDetailFigures)
        values.append(record.value(amount));
    if (m_amounts) {
        for (const auto &[column, amount] : *m_amounts)
            values.append(record.value(amount));
    }
    for (WageRecord::Amount amount : kDetailTotals)
        values.append(record.value(amount));
    return values;
}

std::optional<DisplayedItems> loadDisplayedItems(const TDM &dm, const QString &month)
{
    const std::optional<ItemSet> set = loadItemSet(dm, month);
    if (!set)
        return std::nullopt;
    DisplayedItems displayed;
    for (ItemSide side : kItemSides) {
        QList<WageItem> &items = side == ItemSide::Earning ? displayed.earnings : displayed.deductions;
        const QList<ItemDefinition> rows = set->enabledRows(side);
        // Only the first maxItems(side) enabled rows are shown; any further enabled rows are
        // ignored.
        for (const ItemDefinition &row : rows.first(std::min<qsizetype>(rows.size(), maxItems(side)))) {
            WageItem item;
            item.name = row.gzName;
            item.field = itemColumn(row.gzField1);
            item.formula = row.calcStr;
            item.taxStu = row.taxStu;
            // One item without a column fails the whole load rather than dropping just that item.
            if (item.field.isEmpty())
                return std::nullopt;
            items.append(item);
        }
    }
    return displayed;
}

DetailLists loadDetailLists(const TDM &dm, const ProgramFolder &folder, const QString &month)
{
    const QString reference = referenceMonth(dm, month);
    DetailLists lists;
    dm.GetDataBySQLToItems(u"Select Distinct DepartName from TGZ where GZMonth=? order by DepartName"_s,
                           lists.departs, true, {reference});
    dm.GetDataBySQLToItems(u"Select Distinct EmpName from TGZ where GZMonth=? order by EmpName"_s, lists.names, true,
                           {reference});
    sortForReader(lists.departs);
    sortForReader(lists.names);

    // The job-title dictionary read from the program folder takes precedence. Only titles from the
    // database fallback are sorted.
    if (std::optional<QStringList> dictionary = readJobTitles(folder)) {
        lists.titles = std::move(*dictionary);
    } else {
        dm.GetDataBySQLToItems(u"Select Distinct ZWName from TGZ where GZMonth=? order by ZWName"_s, lists.titles,
                               true, {reference});
        sortForReader(lists.titles); // the dictionary keeps the order the user gave it
    }
    return lists;
}

std::optional<ConversionError> takeCalculation(WageRecord &record, const WageCalculation &calculation)
{
    for (ItemSide side : kItemSides) {
        for (int i = 0; i < calculation.itemCount(side); ++i) {
            const std::optional<double> value = calculation.number({side, i});
            // Returns at the first item whose value is not a number; the amounts of the items
            // before it are already set in the record.
            if (!value)
                return ConversionError{{side, i}, calculation.value({side, i})};
            record.setAmount(calculation.field({side, i}), *value);
        }
    }
    // The totals are the engine's own formatted texts and so always numbers.
    const WageCalculation::Totals &totals = calculation.totals();
    record.yfTotal = totals.yf;
    record.kkTotal = totals.kk;
    record.gzTotal = totals.sf;
    return std::nullopt;
}

SaveAnswer saveDetailRecordAsking(TDM &dm, Messages &messages, WageRecord &record, const DisplayedItems &items)
{
    DetailSave saved = saveDetailRecord(dm, record, items);
    if (saved.changed()) {
        // Choice 0 reloads the record and choice 1 overwrites it; any other answer leaves the
        // record unsaved.
        const int choice = messages.askChoice(recordChangedMessage() + u"。"_s, {u"重新载入"_s, u"覆盖"_s, u"取消"_s});
        if (choice == 0)
            return SaveAnswer::Reload;
        if (choice != 1)
            return SaveAnswer::NotSaved;
        // The overwrite is attempted once. If it also fails, its failure text is shown below.
        saved = saveDetailRecord(dm, record, items, QDateTime::currentDateTime(), RecordWrite::Overwrite);
    }
    if (!saved)
        messages.showMessage(saved.failure, MessageIcon::Error);
    return saved ? SaveAnswer::Saved : SaveAnswer::NotSaved;
}

QString recordChangedMessage()
{
    return u"该记录在您打开后已被其他用户修改"_s;
}

namespace {

// Neither into a closed month nor out of one; read under the write lock, so a
// month another user closed a moment ago is refused.
std::optional<QString> closedRefusal(const TDM &dm, const WageRecord &record)
{
    // The record's target month is checked first; for a record that is already stored, the month
    // it is stored under is checked as well.
    if (const std::optional<QString> refusal = closedMonthRefusal(dm, record.month))
        return refusal;
    if (!record.found)
        return std::nullopt;
    const Lookup storedMonth = dm.GetDataBySQL(u"Select GZMonth from TGZ where ID=?"_s, {record.id});
    if (storedMonth.failed())
        return storedMonth.failureText();
    if (storedMonth.found())
        return closedMonthRefusal(dm, storedMonth.value);
    return std::nullopt;
}

} // namespace

DetailSave saveDetailRecord(TDM &dm, WageRecord &record, const DisplayedItems &items, const QDateTime &now,
                            RecordWrite mode)
{
    // All changes are made on a copy, and the caller's record is replaced only after a successful
    // write.
    WageRecord stored = record;
    if (stored.zwName.isEmpty())
        stored.zwName = u" "_s;

    const DetailColumns detail(items);
    if (!detail.isValid())
        return {DetailSave::Failed, u"存储数据库发生错误！"_s};
    const QStringList &columns = detail.names();
    const QVariantList values = detail.values(stored);

    DetailSave outcome;
    bool inserted = false;
    // LOGTime is set only when the lambda is told to. The main insert passes isNew(); the insert
    // after a vanished row passes false.
    const auto insert = [&](bool withLogTime) {
        QStringList insertColumns = columns;
        QVariantList insertValues = values;
        if (withLogTime) {
            insertColumns.append(u"LOGTime"_s);
            insertValues.append(storedDateTime(now));
        }
        // One placeholder for each column, the same count as the values bound.
        QStringList marks(insertColumns.size(), u"?"_s);
        const WriteResult added = dm.ExecSQL(
            u"Insert into TGZ ("_s + insertColumns.join(u',') + u") values ("_s + marks.join(u',') + u')', insertValues);
        if (!added)
            return false;
        inserted = true;
        stored.id = added.insertId.toInt();
        stored.logTime = withLogTime ? now : QDateTime();
        return true;
    };
    // One transaction: the closed state is read at the time of writing, and
    // nothing is half written when the connection is lost.
    const WriteResult written = dm.inTransaction([&] {
        if (const std::optional<QString> refusal = closedRefusal(dm, record)) {
            outcome.failure = *refusal;
            return false;
        }
        // A record that was never loaded from the database is inserted rather than updated.
        if (!stored.found)
            return insert(stored.isNew());
        const WriteResult updated = updateWageRecord(dm, stored.id, columns, values, stored.rowVer, mode);
        // The Changed status is what DetailSave::changed() reports, which is what makes
        // saveDetailRecordAsking offer a reload or an overwrite.
        if (updated.cause == StoreFailure::Conflict) {
            outcome.status = DetailSave::Changed;
            outcome.failure = recordChangedMessage();
            return false;
        }
        if (!updated)
            return false;
        // The row went away after loading: keep what was entered as a new row.
        if (updated.rowsAffected == 0)
            return insert(false);
        return true;
    });
    if (!written) {
        // A closed-month refusal or a conflict has already set the failure text; only otherwise is
        // the general storage error composed.
        if (outcome.failure.isEmpty()) {
            const QString cause = failureReason(written.cause);
            outcome.failure = u"存储数据库发生错误！"_s + (cause.isEmpty() ? QString() : cause + u"。"_s);
        }
        return outcome;
    }
    // An update of the version read makes the next one; an overwrite's is read back.
    if (inserted) {
        // A newly inserted row starts at version 0.
        stored.rowVer = 0;
    } else if (mode == RecordWrite::IfUnchanged) {
        ++stored.rowVer;
    } else {
        // After an overwrite the stored version is unknown, so it is read back. If the row cannot
        // be found, the version read plus one is used.
        const Lookup version = dm.GetDataBySQL(u"Select RowVer from TGZ where ID=?"_s, {stored.id});
        stored.rowVer = version.found() ? version.value.toLongLong() : stored.rowVer + 1;
    }
    stored.found = true;
    record = stored;
    return {DetailSave::Saved, {}};
}

} // namespace quor

namespace quor {

DetailRecordWriter::DetailRecordWriter(TDM &dm, const DisplayedItems &items)
    : m_dm(dm)
    , m_items(items)
    , m_columns(items)
{
}

bool DetailRecordWriter::save(WageRecord &record, QString *failure)
{
    // The editor's own path, for what the prepared update does not cover.
    const auto saveOne = [&] {
        const DetailSave saved = saveDetailRecord(m_dm, record, m_items, QDateTime::currentDateTime());
        if (!saved && failure)
            *failure = saved.failure;
        return bool(saved);
    };
    // New records, and records never stored, go through saveDetailRecord, which can insert.
    if (!record.found || record.isNew())
        return saveOne();
    WageRecord stored = record;
    if (stored.zwName.isEmpty())
        stored.zwName = u" "_s;
    if (!m_columns.isValid())
        return false;
    QVariantList values = m_columns.values(stored);
    if (!m_update) {
        // The update is prepared once and reused for later calls. If preparing fails it is reset,
        // so the next call tries to prepare it again.
        m_update = m_dm.prepareWrite(wageRecordUpdateSql(m_columns.names(), RecordWrite::IfUnchanged));
        if (!m_update->isValid()) {
            const QString cause = failureReason(m_dm.failedWrite(m_update->error()).cause);
            m_update.reset();
            if (failure)
                *failure = u"存储数据库发生错误！"_s + (cause.isEmpty() ? QString() : cause + u"。"_s);
            return false;
        }
    }
    // The row's ID and the version read are bound after the column values.
    values.append(stored.id);
    values.append(stored.rowVer);
    const WriteResult updated = m_dm.execPrepared(*m_update, values);
    if (!updated) {
        const QString cause = failureReason(updated.cause);
        if (failure)
            *failure = u"存储数据库发生错误！"_s + (cause.isEmpty() ? QString() : cause + u"。"_s);
        return false;
    }
    // The row went away or changed after loading: the editor's own path
    // keeps it as a new row or names the conflict.
    if (updated.rowsAffected == 0)
        return saveOne();
    // The update matched the version that was read, so the stored version is now one higher.
    ++stored.rowVer;
    record = stored;
    return true;
}

} // namespace quor
