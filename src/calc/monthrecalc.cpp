#include "monthrecalc.h"

#include "cumulativetax.h"
#include "detailrecord.h"
#include "taxrules.h"
#include "wagecalc.h"
#include "data/monthclose.h"
#include "data/monthops.h"
#include "data/monthstale.h"
#include "data/session.h"

#include <QLocale>
#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace quor {

std::optional<MonthTotals> recalcMonth(Session &session, const QString &month, QString *error)
{
    const std::optional<QList<MonthTotals>> totals = recalcMonths(session, {month}, error);
    if (!totals)
        return std::nullopt;
    return totals->constFirst();
}

QStringList monthsThroughYear(Session &session, const QString &month)
{
    return QStringList{month} + laterMonthsOfYear(session.dm, month);
}

std::optional<QList<MonthTotals>> recalcMonths(Session &session, const QStringList &months, QString *error,
                                               const CumulativeRecord *employee)
{
    TDM &dm = session.dm;
    QString failure = u"存储数据发生错误！"_s;
    const auto fail = [error, &failure] {
        if (error)
            *error = failure;
        return std::nullopt;
    };
    if (!dm.isOpen()) {
        failure = u"无法打开数据库 DB\\ZYDB.dat。"_s;
        return fail();
    }

    const QList<TaxBracket> brackets = loadTaxBrackets(dm);
    WageCalculation calc(session.messages, [&brackets] { return brackets; });
    calc.setSettings({session.state.gsLimit, session.state.showDecimals()});
    calc.setCumulativeSources(databaseCumulativeSources(dm));

    QList<MonthTotals> result;
    clearStoreError();
    const bool written = dm.inTransaction([&] {
        for (const QString &month : months) {
            if (storedMonthKey(dm, month).isEmpty()) {
                failure = u"月度["_s + month + u"]不存在。"_s;
                return false;
            }
            if (const std::optional<QString> refusal = closedMonthRefusal(dm, month)) {
                failure = *refusal;
                return false;
            }
            const std::optional<DisplayedItems> items = loadDisplayedItems(dm, month);
            QList<int> ids;
            QSqlQuery query(dm.ADOLocal());
            QString sql = u"Select ID from TGZ where GZMonth=?"_s;
            QVariantList params{month};
            if (employee)
                sql += employeeCondition(*employee, params);
            if (!items || !runQuery(query, sql + u" Order by ID"_s, params)) {
                failure = u"读取数据库发生错误！"_s;
                return false;
            }
            while (query.next())
                ids.append(query.value(0).toInt());

            MonthTotals totals;
            totals.month = month;
            for (int id : std::as_const(ids)) {
                std::optional<WageRecord> record = loadWageRecord(dm, id);
                if (!record || !record->found) {
                    failure = u"读取数据库发生错误！"_s;
                    return false;
                }
                // The stored values exactly, not as rounded for display, and plain
                // decimals as the number-text rule reads them.
                QList<WageItem> earnings = items->earnings;
                QList<WageItem> deductions = items->deductions;
                for (QList<WageItem> *list : {&earnings, &deductions}) {
                    for (WageItem &item : *list)
                        item.value = QString::number(record->amount(item.field).value_or(0), 'f',
                                                     QLocale::FloatingPointShortest);
                }
                calc.setCumulativeRecord({month, record->empCode, record->empName, record->id});
                calc.setItems(earnings, deductions);
                if (!calc.ReCalcAll() || calc.evaluationErrors() > 0 || takeCalculation(*record, calc)) {
                    failure = u"职员["_s + record->empName + u"]的工资计算发生错误，月度["_s + month
                        + u"]没有任何改动。"_s;
                    return false;
                }
                if (!saveDetailRecord(dm, *record, *items))
                    return false;
                ++totals.records;
                totals.yfTotal += record->yfTotal;
                totals.kkTotal += record->kkTotal;
                totals.gzTotal += record->gzTotal;
            }
            // The whole month follows its formulas again; one employee's records do not make it so.
            if (!employee && !clearMonthStale(dm, month))
                return false;
            result.append(totals);
        }
        return true;
    });
    if (!written) {
        const QString reason = storeErrorReason(lastStoreError());
        if (failure == u"存储数据发生错误！"_s && !reason.isEmpty())
            failure += reason + u"。"_s;
        return fail();
    }
    return result;
}

} // namespace quor
