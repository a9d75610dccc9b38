/*
 * Reads and writes one year's special additional deductions (table TZXKC) and per-employee
 * cumulative options (table TZXKCEmp) through the data module's local connection. The loaders
 * return whatever they read and report success through an optional ok flag, so an empty result
 * with ok true means the year has no rows. The store functions delete the matching rows and then
 * insert, both inside dm.inTransaction, so a row is replaced rather than updated in place. Codes
 * are trimmed when written, and trimmed and upper-cased when used as map keys.
 */
#include "additionaldeductions.h"

#include "data/datamodule.h"

#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace quor {

QMap<QString, QString> employeeNamesOfYear(const TDM &dm, int year)
{
    QMap<QString, QString> names;
    QSqlQuery query(dm.ADOLocal());
    // The LIKE pattern is the year plus two single-character wildcards: 2024 gives "2024__", which
    // matches any six-character GZMonth beginning with 2024.
    if (!runQuery(query, u"Select EmpCode, EmpName from TGZ where GZMonth like ? Order by GZMonth, ID"_s,
                  {QString(QString::number(year) + u"__"_s)}))
        return names;
    // Rows arrive in month order and insert overwrites an existing key, so the name from the
    // latest month wins for each code.
    while (query.next())
        names.insert(query.value(0).toString().trimmed().toUpper(), query.value(1).toString());
    return names;
}

QList<SpecialDeduction> loadSpecialDeductions(const TDM &dm, int year, bool *ok)
{
    QList<SpecialDeduction> rows;
    QSqlQuery query(dm.ADOLocal());
    const bool success = runQuery(query,
                                  u"Select ID, EmpCode, GZYear, FromMonth, "_s + specialDeductionColumns().join(u',')
                                      + u" from TZXKC where GZYear=? Order by EmpCode, FromMonth"_s,
                                  {year});
    while (success && query.next()) {
        SpecialDeduction row;
        row.id = query.value(0).toInt();
        row.empCode = query.value(1).toString();
        row.year = query.value(2).toInt();
        row.fromMonth = query.value(3).toInt();
        for (int k = 0; k < SpecialDeduction::kKinds; ++k)
            row.amounts[k] = query.value(4 + k).toDouble();
        rows.append(row);
    }
    if (ok)
        *ok = success;
    return rows;
}

QMap<QString, CumulativeOptions> loadCumulativeOptions(const TDM &dm, int year, bool *ok)
{
    QMap<QString, CumulativeOptions> options;
    QSqlQuery query(dm.ADOLocal());
    const bool success =
        runQuery(query, u"Select EmpCode, LJ6W, FirstJob from TZXKCEmp where GZYear=?"_s, {year});
    while (success && query.next()) {
        options.insert(query.value(0).toString().trimmed().toUpper(),
                       {query.value(1).toInt() != 0, query.value(2).toInt() != 0});
    }
    if (ok)
        *ok = success;
    return options;
}

bool storeSpecialDeduction(TDM &dm, const SpecialDeduction &row)
{
    return dm.inTransaction([&] {
        // Deleting by ID or by (code, year, fromMonth) lets an edited row whose month changed
        // replace both its old row and any row already at the new key.
        if (!dm.ExecSQL(u"Delete from TZXKC where (ID=? or (EmpCode=? and GZYear=? and FromMonth=?))"_s,
                        {row.id, row.empCode.trimmed(), row.year, row.fromMonth}))
            return false;
        QVariantList values = {row.empCode.trimmed(), row.year, row.fromMonth};
        for (double amount : row.amounts)
            values.append(amount);
        // There is one placeholder per value: the three key fields plus one per kind. ID is left
        // to the database.
        return dm.ExecSQL(u"Insert into TZXKC (EmpCode, GZYear, FromMonth, "_s + specialDeductionColumns().join(u',')
                              + u") values ("_s + QStringList(values.size(), u"?"_s).join(u',') + u')',
                          values).ok;
    }).ok;
}

bool deleteSpecialDeduction(TDM &dm, int id)
{
    return dm.ExecSQL(u"Delete from TZXKC where ID=?"_s, {id}).ok;
}

bool storeCumulativeOptions(TDM &dm, const QString &empCode, int year, const CumulativeOptions &options)
{
    return dm.inTransaction([&] {
        if (!dm.ExecSQL(u"Delete from TZXKCEmp where EmpCode=? and GZYear=?"_s, {empCode.trimmed(), year}))
            return false;
        // With both options off no row is written, so a missing row means both options are off.
        if (!options.sixtyThousand && !options.firstJob)
            return true;
        return dm.ExecSQL(u"Insert into TZXKCEmp (EmpCode, GZYear, LJ6W, FirstJob) values (?, ?, ?, ?)"_s,
                          {empCode.trimmed(), year, int(options.sixtyThousand), int(options.firstJob)}).ok;
    }).ok;
}

} // namespace quor
