/*
 * Loads, orders, writes and fingerprints TGZ wage records. Reads go through the dialect's
 * RowReader with a select list built from WageRecord's text and amount columns, which wageRecordOf
 * reads back position by position; a month's records are then ordered in memory by department and
 * name under compareKeys. WageRowReader maps the columns of other row sources onto record fields
 * by name. Updates always advance RowVer and can demand the version read earlier, so a change by
 * another writer shows as a conflict. shownDataMark folds counts and sums of the month's records
 * and of TGZMonth into one text.
 */
#include "wagerecord.h"

#include "datamodule.h"
#include "idnumber.h"

#include "common/permute.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <numeric>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// The columns read for a record, in the order wageRecordOf reads them.
QString selectList()
{
    // Order: ID, the texts GZMonth..ZWName, every amount, the texts from QM on, then LOGTime,
    // SelectStu and RowVer; wageRecordOf walks the same positions, so the two change together.
    QStringList fields{u"ID"_s};
    for (int text = WageRecord::GZMonth; text <= WageRecord::ZWName; ++text)
        fields.append(WageRecord::fieldName(WageRecord::Text(text)));
    for (int amount = 0; amount < WageRecord::AmountCount; ++amount)
        fields.append(WageRecord::fieldName(WageRecord::Amount(amount)));
    for (int text = WageRecord::QM; text < WageRecord::TextCount; ++text)
        fields.append(WageRecord::fieldName(WageRecord::Text(text)));
    fields << u"LOGTime"_s << u"SelectStu"_s << u"RowVer"_s;
    return fields.join(u',');
}

// The entry time last read: the records of one import share theirs.
struct TimeCache
{
    QString text;
    QDateTime time;
};

WageRecord wageRecordOf(const RowReader &row, TimeCache &cache)
{
    WageRecord r;
    r.found = true;
    r.id = int(row.number(0));
    int index = 1;
    for (int text = WageRecord::GZMonth; text <= WageRecord::ZWName; ++text)
        r.text(WageRecord::Text(text)) = row.text(index++);
    for (int amount = 0; amount < WageRecord::AmountCount; ++amount) {
        r.setValue(WageRecord::Amount(amount), row.number(index));
        // Set after setValue, which clears the flag, so the flag ends up showing whether the
        // column was NULL.
        r.nullAmounts.set(amount, row.isNull(index++));
    }
    for (int text = WageRecord::QM; text < WageRecord::TextCount; ++text)
        r.text(WageRecord::Text(text)) = row.text(index++);
    const QString time = row.text(index);
    // A null cache text means nothing is cached yet, so a first row is always converted; equal
    // texts after that reuse the converted time.
    if (!cache.text.isNull() && time == cache.text) {
        r.logTime = cache.time;
    } else {
        r.logTime = row.dateTime(index);
        // Only consecutive equal times profit: a row with a new time replaces the cache.
        cache = {time, r.logTime};
    }
    ++index;
    r.selectStu = int(row.number(index++));
    r.rowVer = qint64(row.number(index));
    return r;
}

// The records ordered by department, then name, as compareKeys() orders them;
// records of equal keys keep their order. Sorted here rather than by the
// store: a server compares its case-blind texts far slower than it sends them.
QList<WageRecord> sortedByDepartmentAndName(QList<WageRecord> records)
{
    // Ranks of the distinct texts: a month repeats few departments and names.
    const auto ranks = [&records](QString WageRecord::*member) {
        QHash<QString, int> rankOf;
        for (const WageRecord &record : std::as_const(records)) {
            // NULLs stay out of the hash, so the empty text gets a rank like any other text and
            // only NULL gets -1.
            if (!(record.*member).isNull())
                rankOf.insert(record.*member, 0);
        }
        QStringList distinct = rankOf.keys();
        std::sort(distinct.begin(), distinct.end(),
                  [](const QString &a, const QString &b) { return compareKeys(a, b) < 0; });
        int rank = 0;
        for (qsizetype i = 0; i < distinct.size(); ++i) {
            // Texts compareKeys calls equal share a rank: "Admin", "sales", "Sales" rank 0, 1, 1.
            if (i > 0 && compareKeys(distinct.at(i - 1), distinct.at(i)) != 0)
                ++rank;
            rankOf[distinct.at(i)] = rank;
        }
        QList<int> byRow;
        byRow.reserve(records.size());
        for (const WageRecord &record : std::as_const(records))
            byRow.append((record.*member).isNull() ? -1 : rankOf.value(record.*member)); // NULL first
        return byRow;
    };
    const QList<int> departs = ranks(&WageRecord::departName);
    const QList<int> names = ranks(&WageRecord::empName);
    QList<int> rows(records.size());
    std::iota(rows.begin(), rows.end(), 0);
    // Indexes are sorted instead of records, so each comparison is two integer lookups; stability
    // keeps the store's order among equal keys.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        return departs.at(a) != departs.at(b) ? departs.at(a) < departs.at(b) : names.at(a) < names.at(b);
    });
    permuteInPlace(records, rows);
    return records;
}

// "like" text matching the typed text anywhere, with % and _ taken literally.
QString containsPattern(const QString &text)
{
    QString escaped = text;
    // Backslash is escaped first, so the backslashes added for % and _ are not doubled: "5%_a"
    // becomes "%5\%\_a%", for the escape character recordFilterSql declares.
    escaped.replace(u'\\', "\\\\"_L1).replace(u'%', "\\%"_L1).replace(u'_', "\\_"_L1);
    return u'%' + escaped + u'%';
}

} // namespace

const QString &WageRecord::text(Text column) const
{
    return const_cast<WageRecord *>(this)->text(column);
}

QString &WageRecord::text(Text column)
{
    // Member pointers by Text position: the order must match the enum and fieldName's names.
    static constexpr std::array<QString WageRecord::*, TextCount> members = {
        &WageRecord::month, &WageRecord::departName, &WageRecord::empCode,    &WageRecord::empName, &WageRecord::zwName,
        &WageRecord::qm,    &WageRecord::mobileCode, &WageRecord::bankNo, &WageRecord::email, &WageRecord::idType,
        &WageRecord::idNo};
    return this->*members.at(column);
}

double &WageRecord::slot(Amount column)
{
    switch (column) {
    case WorkDays:
        return workDays;
    case HourCount:
        return hourCount;
    case OneDayMOney:
        return oneDayMoney;
    case YFTotal:
        return yfTotal;
    case KKTotal:
        return kkTotal;
    case GZTotal:
        return gzTotal;
    default:
        // Item columns by range: below YFTotal an earning, counted from GZ1, otherwise a
        // deduction, counted from KK1.
        return column < YFTotal ? gz.at(column - GZ1) : kk.at(column - KK1);
    }
}

double WageRecord::value(Amount column) const
{
    return const_cast<WageRecord *>(this)->slot(column);
}

void WageRecord::setValue(Amount column, double value)
{
    slot(column) = value;
    nullAmounts.reset(column);
}

std::optional<double> WageRecord::amount(const QString &field) const
{
    // Only item columns: "WorkDays" or "YFTotal" give no value, although they are amounts; "kk3"
    // gives KK3.
    const std::optional<ItemColumnRef> column = parseItemColumn(field);
    if (!column)
        return std::nullopt;
    return value(itemAmount(column->side, column->number));
}

bool WageRecord::setAmount(const QString &field, double value)
{
    const std::optional<ItemColumnRef> column = parseItemColumn(field);
    if (!column)
        return false;
    setValue(itemAmount(column->side, column->number), value);
    return true;
}

QString WageRecord::fieldName(Text column)
{
    static const std::array<QString, TextCount> names = {u"GZMonth"_s, u"DepartName"_s, u"EmpCode"_s,
                                                         u"EmpName"_s, u"ZWName"_s,     u"QM"_s,
                                                         u"MobileCode"_s, u"BankNo"_s,  u"EMail"_s,
                                                         u"IDType"_s,     u"IDNo"_s};
    return names.at(column);
}

QString WageRecord::fieldName(Amount column)
{
    if (column >= GZ1 && column < YFTotal)
        return itemColumnName(ItemSide::Earning, column - GZ1 + 1);
    if (column >= KK1 && column < KKTotal)
        return itemColumnName(ItemSide::Deduction, column - KK1 + 1);
    static const QHash<int, QString> names = {{WorkDays, u"WorkDays"_s}, {HourCount, u"HourCount"_s},
                                              {OneDayMOney, u"OneDayMOney"_s}, {YFTotal, u"YFTotal"_s},
                                              {KKTotal, u"KKTotal"_s}, {GZTotal, u"GZTotal"_s}};
    return names.value(column);
}

WageRowReader::WageRowReader(const QStringList &fields)
{
    // Each field is matched case-blind against every text and amount name; a column named twice in
    // the source is kept twice, and the later one wins in record().
    for (qsizetype at = 0; at < fields.size(); ++at) {
        const QString &field = fields.at(at);
        for (int text = 0; text < WageRecord::TextCount; ++text) {
            if (field.compare(WageRecord::fieldName(WageRecord::Text(text)), Qt::CaseInsensitive) == 0) {
                m_texts.append({at, WageRecord::Text(text)});
                m_hasIdType = m_hasIdType || text == WageRecord::IDType;
            }
        }
        for (int amount = 0; amount < WageRecord::AmountCount; ++amount) {
            if (field.compare(WageRecord::fieldName(WageRecord::Amount(amount)), Qt::CaseInsensitive) == 0)
                m_amounts.append({at, WageRecord::Amount(amount)});
        }
    }
}

WageRecord WageRowReader::record(const QVariantList &values) const
{
    WageRecord r;
    // Every amount starts as NULL; only the non-null cells of matched columns clear it.
    r.nullAmounts.set();
    if (!m_hasIdType)
        r.idType = residentIdType();
    for (const auto &[at, text] : m_texts)
        r.text(text) = valueText(values.value(at));
    for (const auto &[at, amount] : m_amounts) {
        // values.at needs an entry for every matched amount column, where the texts take an empty
        // value from a short list.
        const QVariant &value = values.at(at);
        if (!value.isNull())
            r.setValue(amount, value.toDouble());
    }
    return r;
}

QString wageRecordsSql(const QString &month, const RecordFilters &filters, QVariantList &params)
{
    // The month is bound first, then the filter patterns in the order their conditions are added.
    params.append(month);
    return u"Select "_s + selectList() + u" from TGZ where GZMonth=?"_s + recordFilterSql(filters, params);
}

int compareKeys(const QString &a, const QString &b)
{
    if (a.isNull() || b.isNull())
        return int(b.isNull()) - int(a.isNull());
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        char16_t x = a.at(i).unicode();
        char16_t y = b.at(i).unicode();
        if (x == y)
            continue;
        // Only ASCII letters are folded; "abc" and "ABD" compare as c against d, giving -1.
        if (x >= u'A' && x <= u'Z')
            x += u'a' - u'A';
        if (y >= u'A' && y <= u'Z')
            y += u'a' - u'A';
        if (x == y)
            continue;
        // Surrogates (characters past U+FFFF) sort after the rest, in code point order.
        const auto codePointOrder = [](char16_t unit) {
            // Units D800..DFFF map to F800..FFFF and E000..FFFF to D800..F7FF: U+E000 becomes
            // D800, the high surrogate D83D becomes F83D, so U+E000 sorts first, as in code point
            // order.
            return unit >= 0xD800 ? char16_t(unit >= 0xE000 ? unit - 0x800 : unit + 0x2000) : unit;
        };
        return codePointOrder(x) < codePointOrder(y) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::optional<QList<WageRecord>> loadWageRecords(const TDM &dm, const QString &month, const RecordFilters &filters)
{
    if (!dm.isOpen())
        return std::nullopt;
    QVariantList params;
    const QString sql = wageRecordsSql(month, filters, params);

    // Many thousands of rows: read through the store's own means, not a
    // QVariant per cell.
    const std::unique_ptr<RowReader> reader = dm.dialect().rowReader(dm.ADOLocal(), sql, params);
    if (!reader || !reader->isValid())
        return std::nullopt;
    // The list takes its room once: grown record by record, a large month
    // would hold its old and its new copy at once.
    QList<WageRecord> records;
    // A negative count means the reader does not know it; a separate Count(*) with the same
    // filters fills it in.
    qsizetype count = reader->rowCount();
    if (count < 0) {
        QSqlQuery query(dm.ADOLocal());
        // A fresh list starting with the month, since recordFilterSql appends its patterns to the
        // list it is given.
        QVariantList countParams{month};
        if (runQuery(query, u"Select Count(*) from TGZ where GZMonth=?"_s + recordFilterSql(filters, countParams),
                     countParams)
            && query.next())
            count = query.value(0).toLongLong();
    }
    records.reserve(std::max<qsizetype>(count, 0));
    // The month, departments, titles and ID types repeat over the records:
    // equal texts share one string.
    QSet<QString> repeated;
    const auto share = [&repeated](QString &text) {
        if (text.isEmpty())
            return;
        const auto known = repeated.constFind(text);
        if (known != repeated.cend())
            text = *known;
        else if (repeated.size() < 4096)
            repeated.insert(text);
    };
    TimeCache cache;
    while (reader->next()) {
        WageRecord record = wageRecordOf(*reader, cache);
        for (QString *text : {&record.month, &record.departName, &record.zwName, &record.idType})
            share(*text);
        records.append(std::move(record));
    }
    // An error after some rows fails the load instead of returning a partial month.
    if (reader->error().isValid())
        return std::nullopt;
    return sortedByDepartmentAndName(std::move(records));
}

QString recordFilterSql(const RecordFilters &filters, QVariantList &params)
{
    const std::pair<QString, QString> conditions[] = {
        {filters.depart, u" and DepartName like ? escape '\\'"_s},
        {filters.name, u" and EmpName like ? escape '\\'"_s},
        {filters.code, u" and EmpCode like ? escape '\\'"_s},
    };
    QString sql;
    // Each non-empty filter adds its condition and its pattern in the same order; empty filters
    // add nothing, and with none the text is empty.
    for (const auto &[text, condition] : conditions) {
        if (!text.isEmpty()) {
            sql += condition;
            params.append(containsPattern(text));
        }
    }
    return sql;
}

std::optional<WageRecord> loadWageRecord(const TDM &dm, int id)
{
    if (!dm.isOpen())
        return std::nullopt;
    const std::unique_ptr<RowReader> reader =
        dm.dialect().rowReader(dm.ADOLocal(), u"Select "_s + selectList() + u" from TGZ where ID=?"_s, {id});
    if (!reader || !reader->isValid())
        return std::nullopt;
    TimeCache cache;
    if (reader->next())
        return wageRecordOf(*reader, cache);
    if (reader->error().isValid())
        return std::nullopt;
    // No row and no error: a record with only the id set, not one from wageRecordOf with its found
    // flag.
    WageRecord record;
    record.id = id;
    return record;
}

QString nextRowVersion()
{
    // Every update carries this, so a version read earlier no longer matches once the row is
    // written.
    return u"RowVer=RowVer+1"_s;
}

QString wageRecordUpdateSql(const QStringList &columns, RecordWrite mode)
{
    QStringList assignments;
    for (const QString &column : columns)
        assignments.append(column + u"=?"_s);
    assignments.append(nextRowVersion());
    // Columns {GZ1, KK2} in IfUnchanged mode give "Update TGZ set GZ1=?,KK2=?,RowVer=RowVer+1
    // where ID=? and RowVer=?"; column names enter the text as given.
    return u"Update TGZ set "_s + assignments.join(u',') + u" where ID=?"_s
        + (mode == RecordWrite::IfUnchanged ? u" and RowVer=?"_s : QString());
}

WriteResult updateWageRecord(TDM &dm, int id, const QStringList &columns, const QVariantList &values,
                             qint64 readVersion, RecordWrite mode)
{
    // Bound in the order of the statement: the values, the ID, then in IfUnchanged mode the
    // version read.
    QVariantList params = values;
    params.append(id);
    if (mode == RecordWrite::IfUnchanged)
        params.append(readVersion);
    WriteResult result = dm.ExecSQL(wageRecordUpdateSql(columns, mode), params);
    // A failure, a written row or Overwrite mode returns the result as it is; only an IfUnchanged
    // write that touched nothing looks further.
    if (!result || result.rowsAffected > 0 || mode == RecordWrite::Overwrite)
        return result;
    // Nothing written: the row is gone, or another writer changed it.
    const Lookup stored = dm.GetDataBySQL(u"Select RowVer from TGZ where ID=?"_s, {id});
    if (stored.failed())
        return dm.failedWrite(stored.error);
    // A row still there had its version moved by another writer; a row gone leaves the result with
    // no row affected and no conflict.
    if (stored.found()) {
        result.ok = false;
        result.cause = StoreFailure::Conflict;
    }
    return result;
}

QString recordsReadFailure(const TDM &dm)
{
    // The failed statement is gone; the simplest one tells whether the
    // database answers at all.
    const Lookup probe = dm.GetDataBySQL(u"Select 1"_s);
    return probe.failed() ? probe.failureText() : u"读取数据库发生错误！"_s;
}

std::optional<QString> shownDataMark(const TDM &dm, const QString &month)
{
    // Every change of a record advances its version and every insert takes a
    // new ID, so the count and the sums of both move with any change; the
    // months' IDs and states likewise. Keys change with a rename, so their
    // IDs and states stand for them.
    const auto text = [](const QString &expression) -> QString {
        // Coalesce keeps a sum over no rows from turning the whole concatenation NULL.
        return u"Cast(Coalesce("_s + expression + u", 0) as VARCHAR(24))"_s;
    };
    // The text joins, with ':', the month's record count, RowVer sum and ID sum, then over all of
    // TGZMonth the row count, ID sum and state sum, and the month's own ID and states. The first ?
    // is in the subquery, the second in the outer where; both are the month.
    const Lookup mark = dm.GetDataBySQL(
        u"Select "_s + text(u"Count(*)"_s) + u" || ':' || "_s + text(u"Sum(RowVer)"_s) + u" || ':' || "_s
            + text(u"Sum(ID)"_s) + u" || ':' || (Select "_s + text(u"Count(*)"_s) + u" || ':' || "_s
            + text(u"Sum(ID)"_s) + u" || ':' || "_s + text(u"Sum(Coalesce(JZStu, 0) * 2 + Coalesce(CXJSStu, 0))"_s)
            + u" || ':' || "_s + text(u"Max(Case when GZMonth=? then ID * 4 + Coalesce(JZStu, 0) * 2 "
                                     "+ Coalesce(CXJSStu, 0) end)"_s)
            + u" from TGZMonth) from TGZ where GZMonth=?"_s,
        {month, month});
    if (!mark.found())
        return std::nullopt;
    return mark.value;
}

std::optional<QList<WageRecord>> loadWageRecords(const TDM &dm, const QList<int> &ids)
{
    if (!dm.isOpen())
        return std::nullopt;
    constexpr qsizetype kChunk = 500; // below every store's limit of bound values
    QList<WageRecord> records;
    records.reserve(ids.size());
    TimeCache cache;
    for (qsizetype first = 0; first < ids.size(); first += kChunk) {
        const qsizetype count = std::min(kChunk, ids.size() - first);
        QVariantList params;
        params.reserve(count);
        for (qsizetype i = first; i < first + count; ++i)
            params.append(ids.at(i));
        const QString sql = u"Select "_s + selectList() + u" from TGZ where ID in ("_s
            + QStringList(count, u"?"_s).join(u',') + u')';
        const std::unique_ptr<RowReader> reader = dm.dialect().rowReader(dm.ADOLocal(), sql, params);
        if (!reader || !reader->isValid())
            return std::nullopt;
        QHash<int, WageRecord> byId;
        while (reader->next()) {
            WageRecord record = wageRecordOf(*reader, cache);
            byId.insert(record.id, std::move(record));
        }
        if (reader->error().isValid())
            return std::nullopt;
        // Results come back in the order of ids, not of the store; an ID with no row gets a record
        // with only its id, and a repeated ID gets a copy each time.
        for (qsizetype i = first; i < first + count; ++i) {
            WageRecord missing;
            missing.id = ids.at(i);
            records.append(byId.value(ids.at(i), missing));
        }
    }
    return records;
}

// The condition also catches NULL marks, which "SelectStu<>0" alone would not, as a comparison
// with NULL is not true.
bool clearPrintMarks(TDM &dm, const QString &month)
{
    // Only the rows that carry a mark: a list shown again rewrites nothing.
    return dm.ExecSQL(u"Update TGZ Set SelectStu=0 where GZMonth=? and (SelectStu is null or SelectStu<>0)"_s, {month})
        .ok;
}

} // namespace quor
