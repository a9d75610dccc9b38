/*
 * Builders that write test rows straight into the fixture folder's database through
 * TestFolder::exec and rows. Column and table names supplied by a test are checked against a plain
 * identifier pattern, or against the WageRecord field list for TGZ, before they are spliced into
 * the statement, while values always travel as bound parameters. Closing a month and marking it
 * stale go through the data module instead, and any failure aborts the test with qFatal.
 * refuseWrites and allowWrites derive the same trigger name from a Refusal's write kind and table,
 * so dropping a refusal needs the Refusal that created it.
 */
#include "builders.h"

#include "fakemessages.h"

#include "data/datamodule.h"
#include "data/databaseurl.h"
#include "data/monthclose.h"
#include "data/monthkey.h"
#include "data/monthstale.h"
#include "data/wagerecord.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// The columns of TGZ a record may set: only these names enter the statement.
const QSet<QString> &recordColumns()
{
    // Built once on first use; names are upper-cased so that the lookup in addRecord ignores case.
    static const QSet<QString> columns = [] {
        QSet<QString> names;
        for (int t = 0; t < quor::WageRecord::TextCount; ++t)
            names.insert(quor::WageRecord::fieldName(quor::WageRecord::Text(t)).toUpper());
        for (int a = 0; a < quor::WageRecord::AmountCount; ++a)
            names.insert(quor::WageRecord::fieldName(quor::WageRecord::Amount(a)).toUpper());
        for (const char *name : {"ID", "LOGTime", "SelectStu"})
            names.insert(QString::fromLatin1(name).toUpper());
        return names;
    }();
    return columns;
}

// A column name given by a test: letters, digits and "_" only ever enter the statement.
QString column(const QString &name)
{
    // The name must start with a letter, so "Emp Code" or "A;B" abort the test instead of reaching
    // SQL.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    if (!plain.match(name).hasMatch())
        qFatal("builders: no column %s", qPrintable(name));
    return name;
}

// "A=?, B=?" over the names of "values", their values appended to "params".
QString assignments(const QVariantMap &values, QVariantList &params)
{
    // QVariantMap iterates in key order, so placeholder n and params entry n always belong to the
    // same key; an empty map aborts because "set" would have nothing after it.
    QStringList parts;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        parts.append(column(it.key()) + QStringLiteral("=?"));
        params.append(it.value());
    }
    if (parts.isEmpty())
        qFatal("builders: nothing to set");
    return parts.join(QStringLiteral(", "));
}

// " where A=? and B=?" over the names of "match" (nothing when it is empty),
// their values appended to "params".
QString where(const QVariantMap &match, QVariantList &params)
{
    // Values are appended after whatever params already holds, so callers must build the set
    // clause first.
    QStringList conditions;
    for (auto it = match.cbegin(); it != match.cend(); ++it) {
        conditions.append(column(it.key()) + QStringLiteral("=?"));
        params.append(it.value());
    }
    return conditions.isEmpty() ? QString() : QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
}

void updateWhere(const TestFolder &tf, const QString &table, const QVariantMap &values, const QVariantMap &match)
{
    QVariantList params;
    // This order matches the statement: values {Sent:1} with match {GZMonth:"202402"} give "update
    // T set Sent=? where GZMonth=?" with params [1, "202402"].
    const QString set = assignments(values, params);
    const QString condition = where(match, params);
    tf.exec(QStringLiteral("update %1 set %2%3").arg(table, set, condition), params);
}

QString placeholders(qsizetype count)
{
    // A count of 3 gives "?,?,?"; a count of 0 gives an empty string.
    return QStringList(count, QStringLiteral("?")).join(QLatin1Char(','));
}

} // namespace

void addMonth(const TestFolder &tf, const QString &key)
{
    // Only the key is written; every other TGZMonth column keeps its table default.
    tf.exec(QStringLiteral("insert into TGZMonth (GZMonth) values (?)"), {key});
}

void addMonths(const TestFolder &tf, const QStringList &keys)
{
    for (const QString &key : keys)
        addMonth(tf, key);
}

void removeMonth(const TestFolder &tf, const QString &key)
{
    tf.exec(QStringLiteral("delete from TGZMonth where GZMonth=?"), {key});
}

void updateMonth(const TestFolder &tf, const QString &key, const QVariantMap &values)
{
    updateWhere(tf, QStringLiteral("TGZMonth"), values, {{QStringLiteral("GZMonth"), key}});
}

void closeMonth(const TestFolder &tf, const QString &key)
{
    // A data module is opened over the folder's configured database, so the close applies the same
    // checks and writes as the application; any result other than Done aborts with the message
    // built from the result, key and cause.
    FakeMessages messages;
    quor::TDM dm(tf.folder(), messages, quor::configuredDatabase(tf.folder()));
    QString cause;
    const quor::MonthCloseResult result = quor::closeMonth(dm, key, &cause);
    if (result != quor::MonthCloseResult::Done)
        qFatal("closeMonth: %s", qPrintable(quor::monthCloseMessage(result, key, true, cause)));
}

void markStale(const TestFolder &tf, const QString &key)
{
    FakeMessages messages;
    quor::TDM dm(tf.folder(), messages, quor::configuredDatabase(tf.folder()));
    // A false return for the one-key list aborts the test.
    if (!quor::markMonthsStale(dm, {key}))
        qFatal("markStale: %s not marked", qPrintable(key));
}

void addRecord(const TestFolder &tf, const NewRecord &record)
{
    QStringList columns;
    QVariantList values;
    // Each column must be a known TGZ column, compared case-insensitively, and unknown names
    // abort. Names and values are appended in step, so placeholder i always binds values[i].
    const auto set = [&](const QString &column, const QVariant &value) {
        if (!recordColumns().contains(column.toUpper()))
            qFatal("addRecord: TGZ has no column %s", qPrintable(column));
        columns.append(column);
        values.append(value);
    };
    set(QStringLiteral("GZMonth"), record.month);
    // Only null strings are skipped and keep the column default; an empty but non-null string is
    // written.
    if (!record.depart.isNull())
        set(QStringLiteral("DepartName"), record.depart);
    if (!record.code.isNull())
        set(QStringLiteral("EmpCode"), record.code);
    if (!record.name.isNull())
        set(QStringLiteral("EmpName"), record.name);
    const auto setAmounts = [&](quor::ItemSide side, const QVariantList &amounts) {
        // Item numbers are 1-based: {100, null, 50} sets the columns of items 1 and 3 and leaves
        // item 2 unset.
        for (int n = 1; n <= amounts.size(); ++n) {
            if (!amounts.at(n - 1).isNull())
                set(quor::itemColumnName(side, n), amounts.at(n - 1));
        }
    };
    setAmounts(quor::ItemSide::Earning, record.gz);
    setAmounts(quor::ItemSide::Deduction, record.kk);
    // The pairs refer to the record's own QVariants; a null total is left out like any other unset
    // field.
    const std::pair<const char *, const QVariant &> totals[] = {
        {"YFTotal", record.yfTotal}, {"KKTotal", record.kkTotal}, {"GZTotal", record.gzTotal}};
    for (const auto &[column, value] : totals) {
        if (!value.isNull())
            set(QLatin1String(column), value);
    }
    // Any other TGZ column can be given by name here, and it passes the same check.
    for (auto it = record.fields.cbegin(); it != record.fields.cend(); ++it)
        set(it.key(), it.value());
    tf.exec(QStringLiteral("insert into TGZ (%1) values (%2)")
                .arg(columns.join(QStringLiteral(", ")), placeholders(columns.size())),
            values);
}

void addRecords(const TestFolder &tf, const QList<NewRecord> &records)
{
    for (const NewRecord &record : records)
        addRecord(tf, record);
}

void addItems(const TestFolder &tf, const QList<NewItem> &items)
{
    for (const NewItem &item : items) {
        // The side follows the field's prefix, ignoring case; a field without the deduction prefix
        // counts as an earning, and GZType stores the side's int value.
        const bool deduction = item.field.startsWith(quor::itemPrefix(quor::ItemSide::Deduction), Qt::CaseInsensitive);
        const quor::ItemSide side = deduction ? quor::ItemSide::Deduction : quor::ItemSide::Earning;
        tf.exec(QStringLiteral("insert into TGZSet (GZMonth, GZField1, GZName, CalcStr, GZType, SortIdx, ShowStu) "
                               "values (?, ?, ?, ?, ?, ?, ?)"),
                {item.month, item.field, item.name, item.formula, int(side), item.sortIdx, item.showStu});
    }
}

void copyBaseItems(const TestFolder &tf, const QString &month)
{
    // Every item row of the base month is copied under the new month key, with its other columns
    // unchanged.
    tf.exec(QStringLiteral("insert into TGZSet (GZMonth, GZField1, GZName, CalcStr, GZType, SortIdx, ShowStu) "
                           "select ?, GZField1, GZName, CalcStr, GZType, SortIdx, ShowStu from TGZSet "
                           "where GZMonth=?"),
            {month, quor::baseMonthKey()});
}

void updateItems(const TestFolder &tf, const QString &month, const QVariantMap &values, const QStringList &fields)
{
    QVariantList params;
    // Params hold the set values, then the month, then the fields, in placeholder order; with no
    // fields, every item of the month is updated.
    QString sql = QStringLiteral("update TGZSet set %1 where GZMonth=?").arg(assignments(values, params));
    params.append(month);
    if (!fields.isEmpty()) {
        sql += QStringLiteral(" and GZField1 in (%1)").arg(placeholders(fields.size()));
        for (const QString &field : fields)
            params.append(field);
    }
    tf.exec(sql, params);
}

void removeItems(const TestFolder &tf, const QString &month, const QStringList &fields)
{
    // With no fields, every item row of the month is deleted.
    QString sql = QStringLiteral("delete from TGZSet where GZMonth=?");
    QVariantList params = {month};
    if (!fields.isEmpty()) {
        sql += QStringLiteral(" and GZField1 in (%1)").arg(placeholders(fields.size()));
        for (const QString &field : fields)
            params.append(field);
    }
    tf.exec(sql, params);
}

void updateRecords(const TestFolder &tf, const QVariantMap &values, const QList<int> &ids)
{
    // An empty id list aborts rather than producing an empty in-list.
    if (ids.isEmpty())
        qFatal("updateRecords: no record named");
    QVariantList params;
    const QString set = assignments(values, params);
    for (int id : ids)
        params.append(id);
    tf.exec(QStringLiteral("update TGZ set %1 where ID in (%2)").arg(set, placeholders(ids.size())), params);
}

void updateRecordsWhere(const TestFolder &tf, const QVariantMap &values, const QVariantMap &match)
{
    updateWhere(tf, QStringLiteral("TGZ"), values, match);
}

void editRecords(const TestFolder &tf, const QVariantMap &match, const QStringList &columns, const RecordEdit &edit)
{
    // ID comes first, so row.at(0) is the record id and requested column c sits at c + 1.
    QStringList names = {QStringLiteral("ID")};
    for (const QString &name : columns)
        names.append(column(name));
    QVariantList params;
    const QString condition = where(match, params);
    // Rows are read in ID order, so the edit callback sees records in that order.
    const QList<QVariantList> rows =
        tf.rows(QStringLiteral("select %1 from TGZ%2 order by ID").arg(names.join(QStringLiteral(", ")), condition),
                params);
    for (const QVariantList &row : rows) {
        QVariantMap values;
        for (qsizetype c = 0; c < columns.size(); ++c)
            values.insert(columns.at(c), row.at(c + 1));
        const QVariantMap before = values;
        edit(row.at(0).toInt(), values);
        QVariantMap changed;
        // Only keys the edit added or changed are written; if the edit changes nothing for a
        // record, that record gets no update statement.
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (!before.contains(it.key()) || before.value(it.key()) != it.value())
                changed.insert(it.key(), it.value());
        }
        if (!changed.isEmpty())
            updateRecords(tf, changed, {row.at(0).toInt()});
    }
}

void removeRecords(const TestFolder &tf, const QString &month)
{
    // An empty month gives no condition, so every TGZ row is deleted.
    removeRecordsWhere(tf, month.isEmpty() ? QVariantMap() : QVariantMap{{QStringLiteral("GZMonth"), month}});
}

void removeRecordsWhere(const TestFolder &tf, const QVariantMap &match)
{
    QVariantList params;
    const QString condition = where(match, params);
    tf.exec(QStringLiteral("delete from TGZ") + condition, params);
}

void setParameters(const TestFolder &tf, const QVariantMap &values)
{
    QVariantList params;
    // There is no where clause, so every TPara row receives the values.
    tf.exec(QStringLiteral("update TPara set %1").arg(assignments(values, params)), params);
}

void addSpecialDeductions(const TestFolder &tf, const QList<NewSpecialDeduction> &rows)
{
    for (const NewSpecialDeduction &row : rows) {
        // The three fixed columns come first, then the amount columns in the map's key order, each
        // name checked.
        QStringList columns = {QStringLiteral("EmpCode"), QStringLiteral("GZYear"), QStringLiteral("FromMonth")};
        QVariantList values = {row.code, row.year, row.fromMonth};
        for (auto it = row.amounts.cbegin(); it != row.amounts.cend(); ++it) {
            columns.append(column(it.key()));
            values.append(it.value());
        }
        tf.exec(QStringLiteral("insert into TZXKC (%1) values (%2)")
                    .arg(columns.join(QStringLiteral(", ")), placeholders(columns.size())),
                values);
    }
}

void updateSpecialDeductions(const TestFolder &tf, const QVariantMap &values, const QVariantMap &match)
{
    updateWhere(tf, QStringLiteral("TZXKC"), values, match);
}

void addTaxChoices(const TestFolder &tf, const QList<NewTaxChoice> &rows)
{
    for (const NewTaxChoice &row : rows) {
        // The two flags are stored as 0 or 1.
        tf.exec(QStringLiteral("insert into TZXKCEmp (EmpCode, GZYear, LJ6W, FirstJob) values (?, ?, ?, ?)"),
                {row.code, row.year, int(row.sixtyThousand), int(row.firstJob)});
    }
}

void addSlipSend(const TestFolder &tf, const QString &month, int recordId, bool sent)
{
    tf.exec(QStringLiteral("insert into TSlipSend (GZMonth, GZID, Sent) values (?, ?, ?)"), {month, recordId, int(sent)});
}

void setTaxBrackets(const TestFolder &tf, const QList<NewTaxBracket> &brackets)
{
    // The table is emptied first, so the list replaces all brackets rather than adding to them.
    tf.exec(QStringLiteral("delete from TGSModel"));
    for (const NewTaxBracket &b : brackets) {
        tf.exec(QStringLiteral("insert into TGSModel (ClassIdx, YNSTotal, YNSTotalNJ, SLRate, SQKCS) values (?, ?, ?, ?, ?)"),
                {b.classIdx, b.upTo, b.upToYear, b.rate, b.quickDeduction});
    }
}

namespace {

QLatin1String writeWord(Refusal::Write write)
{
    // The array is indexed by the write kind itself, so the words follow the enum's order.
    static const char *const words[] = {"insert", "update", "delete"};
    return QLatin1String(words[write]);
}

QString triggerName(const Refusal &refusal)
{
    // An update refusal on TGZ is named "refuse_update_TGZ"; the table name passes the identifier
    // check.
    return QStringLiteral("refuse_%1_%2").arg(writeWord(refusal.write), column(refusal.table));
}

// A text in single quotes, as a statement's literal.
QString quoted(const QString &text)
{
    // Quotes are doubled: O'Ne becomes 'O''Ne'.
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

} // namespace

void refuseWrites(const TestFolder &tf, const Refusal &refusal)
{
    if (refusal.why.contains(u'\''))
        qFatal("refuseWrites: no quote in the cause");
    // The statement grows as "create trigger refuse_update_TGZ before update", then an optional
    // "of" column, the table, and an optional row condition.
    QString sql = QStringLiteral("create trigger %1 before %2").arg(triggerName(refusal), writeWord(refusal.write));
    if (!refusal.ofColumn.isEmpty())
        sql += QStringLiteral(" of ") + column(refusal.ofColumn);
    sql += QStringLiteral(" on ") + column(refusal.table);
    if (!refusal.column.isEmpty()) {
        // The row being inserted, or the one as it was.
        const QString row = refusal.write == Refusal::Insert ? QStringLiteral("new.") : QStringLiteral("old.");
        // Casting to text lets LIKE patterns such as '2024%' also match numeric columns.
        sql += QStringLiteral(" when cast(%1%2 as text) like %3").arg(row, column(refusal.column), quoted(refusal.pattern));
    }
    // TestFolder::exec() makes the server's trigger of this one.
    tf.exec(sql + QStringLiteral(" begin select raise(abort, %1); end").arg(quoted(refusal.why)));
}

void allowWrites(const TestFolder &tf, const Refusal &refusal)
{
    const QString name = triggerName(refusal);
    // An empty server URL means the local database, where the trigger can be dropped alone; on the
    // server the trigger is dropped from its table, and then its function named after the trigger
    // is dropped.
    if (tf.serverUrl().isEmpty()) {
        tf.exec(QStringLiteral("drop trigger %1").arg(name));
    } else {
        tf.exec(QStringLiteral("drop trigger \"%1\" on %2").arg(name, column(refusal.table)));
        tf.exec(QStringLiteral("drop function %1_refuses()").arg(name));
    }
}

void dropTable(const TestFolder &tf, const QString &table)
{
    // The table name passes the same identifier check as column names.
    tf.exec(QStringLiteral("drop table ") + column(table));
}
