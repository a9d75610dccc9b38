#include "builders.h"

#include "data/monthkey.h"
#include "data/wagerecord.h"

#include <QSet>

namespace {

// The columns of TGZ a record may set: only these names enter the statement.
const QSet<QString> &recordColumns()
{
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

} // namespace

void addMonth(const TestFolder &tf, const QString &key)
{
    tf.exec(QStringLiteral("insert into TGZMonth (GZMonth) values (?)"), {key});
}

void addMonths(const TestFolder &tf, const QStringList &keys)
{
    for (const QString &key : keys)
        addMonth(tf, key);
}

void addRecord(const TestFolder &tf, const NewRecord &record)
{
    QStringList columns;
    QVariantList values;
    const auto set = [&](const QString &column, const QVariant &value) {
        if (!recordColumns().contains(column.toUpper()))
            qFatal("addRecord: TGZ has no column %s", qPrintable(column));
        columns.append(column);
        values.append(value);
    };
    set(QStringLiteral("GZMonth"), record.month);
    if (!record.depart.isNull())
        set(QStringLiteral("DepartName"), record.depart);
    if (!record.code.isNull())
        set(QStringLiteral("EmpCode"), record.code);
    if (!record.name.isNull())
        set(QStringLiteral("EmpName"), record.name);
    const auto setAmounts = [&](quor::ItemSide side, const QVariantList &amounts) {
        for (int n = 1; n <= amounts.size(); ++n) {
            if (!amounts.at(n - 1).isNull())
                set(quor::itemColumnName(side, n), amounts.at(n - 1));
        }
    };
    setAmounts(quor::ItemSide::Earning, record.gz);
    setAmounts(quor::ItemSide::Deduction, record.kk);
    const std::pair<const char *, const QVariant &> totals[] = {
        {"YFTotal", record.yfTotal}, {"KKTotal", record.kkTotal}, {"GZTotal", record.gzTotal}};
    for (const auto &[column, value] : totals) {
        if (!value.isNull())
            set(QLatin1String(column), value);
    }
    for (auto it = record.fields.cbegin(); it != record.fields.cend(); ++it)
        set(it.key(), it.value());
    const QString placeholders = QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','));
    tf.exec(QStringLiteral("insert into TGZ (%1) values (%2)").arg(columns.join(QStringLiteral(", ")), placeholders),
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
        const bool deduction = item.field.startsWith(quor::itemPrefix(quor::ItemSide::Deduction), Qt::CaseInsensitive);
        const quor::ItemSide side = deduction ? quor::ItemSide::Deduction : quor::ItemSide::Earning;
        tf.exec(QStringLiteral("insert into TGZSet (GZMonth, GZField1, GZName, CalcStr, GZType, SortIdx, ShowStu) "
                               "values (?, ?, ?, ?, ?, ?, ?)"),
                {item.month, item.field, item.name, item.formula, int(side), item.sortIdx, item.showStu});
    }
}

void copyBaseItems(const TestFolder &tf, const QString &month)
{
    tf.exec(QStringLiteral("insert into TGZSet (GZMonth, GZField1, GZName, CalcStr, GZType, SortIdx, ShowStu) "
                           "select ?, GZField1, GZName, CalcStr, GZType, SortIdx, ShowStu from TGZSet "
                           "where GZMonth=?"),
            {month, quor::baseMonthKey()});
}
