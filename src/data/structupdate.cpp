#include "structupdate.h"

#include "datamodule.h"
#include "monthkey.h"
#include "wageitems.h"

#include <QSet>
#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

QStringList itemFieldsOf(const TDM &dm, const QString &month, bool *ok)
{
    QStringList fields;
    QSqlQuery query(dm.ADOLocal());
    *ok = runQuery(query, u"Select GZField1 from TGZSet where GZMonth=?"_s, {month});
    while (*ok && query.next())
        fields.append(query.value(0).toString());
    return fields;
}

// Adds the missing rows of one item set in one batch; a set without any row is
// left alone when "onlyIfStarted" is set.
void completeItemSet(TDM &dm, const QString &month, bool onlyIfStarted)
{
    bool ok = false;
    const QStringList existing = itemFieldsOf(dm, month, &ok);
    if (!ok || (onlyIfStarted && existing.isEmpty()))
        return;
    QSet<QString> present;
    for (const QString &field : existing)
        present.insert(field.toUpper());

    // One batch: a failure writes none of the set's new rows.
    dm.inTransaction([&] {
        for (ItemSide side : kItemSides) {
            for (int n = 1; n <= maxItems(side); ++n) {
                const QString field = itemColumnName(side, n);
                if (!present.contains(field)
                    && !dm.ExecSQL(u"Insert into TGZSet (GZMonth, GZField1, GZName, GZType, SortIdx, ShowStu) "
                                   "values (?, ?, ?, ?, ?, 1)"_s,
                                   {month, field, u"工资项目"_s, static_cast<int>(side), n}))
                    return false;
            }
        }
        return true;
    });
}

// The tables of the cumulative withholding of income tax, for a database
// made before it existed; the annual brackets are filled when the table is new.
void addCumulativeTaxTables(TDM &dm)
{
    // A database whose tables cannot be listed is left alone.
    if (dm.GetDataBySQL(dm.dialect().tableExistsQuery(), {u"TGSModelLJ"_s}).status != Lookup::NoRow)
        return;
    dm.inTransaction([&] {
        const QStringList statements = {
            u"CREATE TABLE TGSModelLJ ({IDENTITY ID}, ClassIdx INTEGER, YNSTotal DOUBLE, "
            "YNSTotalNJ DOUBLE, SLRate DOUBLE, SQKCS DOUBLE)"_s,
            u"CREATE TABLE IF NOT EXISTS TZXKC ({IDENTITY ID}, EmpCode {CASEBLIND VARCHAR(20)}, GZYear INTEGER, "
            "FromMonth INTEGER, ZNJY DOUBLE, YEZH DOUBLE, JXJY DOUBLE, ZFDK DOUBLE, ZFZJ DOUBLE, SYLR DOUBLE)"_s,
            u"CREATE UNIQUE INDEX IF NOT EXISTS TZXKC_Key ON TZXKC ({CASEBLIND_KEY EmpCode}, GZYear, FromMonth)"_s,
            u"CREATE TABLE IF NOT EXISTS TZXKCEmp ({IDENTITY ID}, EmpCode {CASEBLIND VARCHAR(20)}, GZYear INTEGER, "
            "LJ6W INTEGER, FirstJob INTEGER)"_s,
            u"CREATE UNIQUE INDEX IF NOT EXISTS TZXKCEmp_Key ON TZXKCEmp ({CASEBLIND_KEY EmpCode}, GZYear)"_s,
            u"INSERT INTO TGSModelLJ (ClassIdx, YNSTotal, YNSTotalNJ, SLRate, SQKCS) VALUES "
            "(1, 36000, 36000, 3, 0), (2, 144000, 144000, 10, 2520), (3, 300000, 300000, 20, 16920), "
            "(4, 420000, 420000, 25, 31920), (5, 660000, 660000, 30, 52920), (6, 960000, 960000, 35, 85920), "
            "(7, 999999999, 999999999, 45, 181920)"_s,
        };
        for (const QString &statement : statements) {
            if (!dm.ExecSQL(dm.dialect().schemaText(statement)))
                return false;
        }
        return true;
    });
}

// A column of a table, for a database made before it existed.
void addColumn(TDM &dm, const QString &table, const QString &column, const QString &declaration)
{
    if (dm.GetDataBySQL(dm.dialect().columnExistsQuery(), {table, column}).status != Lookup::NoRow)
        return;
    dm.ExecSQL(dm.dialect().schemaText(u"ALTER TABLE "_s + table + u" ADD COLUMN "_s + column + u' ' + declaration));
}

// What withholding as the tax bureau computes it needs: the tax treatment of
// items, ID documents, the pension deduction and the bonus brackets.
void addWithholdingStructure(TDM &dm)
{
    addColumn(dm, u"TGZSet"_s, u"TaxStu"_s, u"INTEGER"_s);
    addColumn(dm, u"TGZSet"_s, u"DeclareCol"_s, u"{CASEBLIND VARCHAR(50)}"_s);
    addColumn(dm, u"TGZ"_s, u"IDType"_s, u"{CASEBLIND VARCHAR(20)} DEFAULT '居民身份证'"_s);
    addColumn(dm, u"TGZ"_s, u"IDNo"_s, u"{CASEBLIND VARCHAR(30)}"_s);
    addColumn(dm, u"TZXKC"_s, u"GRYL"_s, u"DOUBLE"_s);
    if (dm.GetDataBySQL(dm.dialect().tableExistsQuery(), {u"TGSModelJJ"_s}).status != Lookup::NoRow)
        return;
    dm.inTransaction([&] {
        return dm.ExecSQL(dm.dialect().schemaText(u"CREATE TABLE TGSModelJJ ({IDENTITY ID}, ClassIdx INTEGER, "
                                                  "YNSTotal DOUBLE, YNSTotalNJ DOUBLE, SLRate DOUBLE, SQKCS DOUBLE)"_s))
            && dm.ExecSQL(u"INSERT INTO TGSModelJJ (ClassIdx, YNSTotal, YNSTotalNJ, SLRate, SQKCS) VALUES "
                          "(1, 3000, 3000, 3, 0), (2, 12000, 12000, 10, 210), (3, 25000, 25000, 20, 1410), "
                          "(4, 35000, 35000, 25, 2660), (5, 55000, 55000, 30, 4410), (6, 80000, 80000, 35, 7160), "
                          "(7, 999999999, 999999999, 45, 15160)"_s);
    });
}

// The log of mailed slips, for a database made before it existed.
void addSlipSendTable(TDM &dm)
{
    dm.inTransaction([&] {
        const StoreDialect &dialect = dm.dialect();
        return dm.ExecSQL(dialect.schemaText(
                   u"CREATE TABLE IF NOT EXISTS TSlipSend ({IDENTITY ID}, GZMonth {CASEBLIND VARCHAR(50)}, GZID INTEGER, "
                   "EmpCode {CASEBLIND VARCHAR(20)}, EMail VARCHAR(100), SlipHash VARCHAR(64), SendTime DATETIME, "
                   "Sent INTEGER, Reply VARCHAR(500))"_s))
               && dm.ExecSQL(dialect.schemaText(
                   u"CREATE INDEX IF NOT EXISTS TSlipSend_Month ON TSlipSend ({CASEBLIND_KEY GZMonth}, GZID)"_s));
    });
}

} // namespace

void StructUpdate(TDM &dm)
{
    // A read-only module (a dry run) changes nothing, not even the structure.
    if (!dm.isOpen() || dm.access() == DataAccess::ReadOnly)
        return;
    addCumulativeTaxTables(dm);
    // The closed state of a month and the mark of a month awaiting recomputation.
    addColumn(dm, u"TGZMonth"_s, u"JZStu"_s, u"INTEGER DEFAULT 0"_s);
    addColumn(dm, u"TGZMonth"_s, u"CXJSStu"_s, u"INTEGER DEFAULT 0"_s);
    addSlipSendTable(dm);
    addWithholdingStructure(dm);
    // The version of a record, advanced by every change: clerks of one server
    // learn that a record they opened was changed by another.
    addColumn(dm, u"TGZ"_s, u"RowVer"_s, u"INTEGER NOT NULL DEFAULT 0"_s);
    completeItemSet(dm, baseMonthKey(), false);

    QSqlQuery months(dm.ADOLocal());
    readForward(months);
    if (!months.exec(u"select GZMonth from  TGZMonth"_s))
        return;
    QStringList keys;
    while (months.next())
        keys.append(months.value(0).toString());
    // A month without any item row stays so: it uses the base set wherever items are read.
    for (const QString &month : std::as_const(keys))
        completeItemSet(dm, month, true);
}

} // namespace quor
