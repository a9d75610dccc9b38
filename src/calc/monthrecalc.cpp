/*
 * recomputeMonths drives recalculation inside one transaction: it first checks every month
 * (present and not closed) and collects its displayed items and its record IDs in list order.
 * computeStoredRecords then loads the records in batches, computeRecord feeds each record's stored
 * amounts into a single shared WageCalculation and takes the results back, and DetailRecordWriter
 * saves them. Problems are gathered in one list, with repeats removed by addRecalcProblem, and any
 * Error fails the whole transaction so nothing is stored. recalcMonths and recalcMonth wrap this
 * with a plain error text.
 */
#include "monthrecalc.h"

#include "taxmonths.h"
#include "yeartodate.h"
#include "detailrecord.h"
#include "taxrules.h"
#include "common/collation.h"
#include "data/monthclose.h"
#include "data/monthops.h"
#include "data/monthstale.h"
#include "data/session.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlQuery>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <numeric>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace quor {

bool RecalcOutcome::hasErrors() const
{
    // Only problems of kind Error block storing; other kinds are reported without stopping
    // anything.
    return std::any_of(problems.cbegin(), problems.cend(),
                       [](const RecalcProblem &p) { return p.problem.kind == CalcProblem::Error; });
}

std::unique_ptr<WageCalculation> storedCalculation(const TDM &dm, const WageCalculation::Settings &settings)
{
    // The tax brackets are read once here; the lambda hands out the captured copy each time the
    // calculation asks.
    auto calc = std::make_unique<WageCalculation>([brackets = loadTaxBrackets(dm)] { return brackets; });
    calc->setSettings(settings);
    calc->setCumulativeSources(databaseCumulativeSources(dm));
    return calc;
}

bool computeRecord(WageCalculation &calc, const QString &month, const DisplayedItems &items, RecordPass pass,
                   WageRecord &record, int row, QList<RecalcProblem> &problems)
{
    // The stored values exactly, not as rounded for display; the items are
    // set once for the records of a month.
    if (!calc.hasItemsOf(items.earnings, items.deductions))
        calc.setItems(items.earnings, items.deductions);
    QVarLengthArray<double, 30> earnings;
    QVarLengthArray<double, 15> deductions;
    for (const WageItem &item : items.earnings)
        earnings.append(record.amount(item.field).value_or(0));
    for (const WageItem &item : items.deductions)
        deductions.append(record.amount(item.field).value_or(0));
    calc.setCumulativeRecord({month, record.empCode, record.empName, record.id});
    calc.setNumbers(earnings, deductions);
    // TotalsOnly skips the formulas but still takes the results, so only the totals are refreshed.
    const bool computed = pass == RecordPass::TotalsOnly || calc.recalcFormulas();
    const std::optional<ConversionError> unreadable = computed ? takeCalculation(record, calc) : std::nullopt;
    // On a value that is not a number, the calculation's own problems for this record are dropped
    // and only the conversion error is listed; the function then returns false, so the partly
    // filled record is not saved.
    if (unreadable) {
        const QString name = calc.items(unreadable->item.side).at(unreadable->item.index).name;
        calc.takeProblems();
        problems.append({month, row, record.empName,
                         {CalcProblem::Error, name, {}, WageCalculation::conversionMessage(unreadable->text)}});
    }
    // After a conversion error this list is already empty.
    for (CalcProblem &problem : calc.takeProblems())
        addRecalcProblem(problems, {month, row, record.empName, std::move(problem)});
    // True only when the record holds the new values and may be saved.
    return computed && !unreadable;
}

void addRecalcProblem(QList<RecalcProblem> &problems, RecalcProblem problem)
{
    // What concerns the month, not the record (two people of one name), is
    // listed once a month; a note once in all.
    const bool again = problem.problem.item.isEmpty()
        && std::any_of(problems.cbegin(), problems.cend(), [&](const RecalcProblem &p) {
               return p.problem == problem.problem
                   && (p.month == problem.month || problem.problem.kind == CalcProblem::Note);
           });
    if (!again)
        problems.append(std::move(problem));
}

bool computeStoredRecords(TDM &dm, WageCalculation &calc, const QString &month, const DisplayedItems &items,
                          RecordPass pass, const QList<int> &ids, const QList<int> &rows, MonthTotals &totals,
                          QList<RecalcProblem> &problems, const std::function<bool()> &recordDone, QString *failure)
{
    // Read a few hundred at a time and written through one prepared statement:
    // a record's row changes only when it is itself saved, so reading ahead
    // reads what it would read then.
    constexpr qsizetype kBatch = 256;
    DetailRecordWriter writer(dm, items);
    std::optional<QList<WageRecord>> batch;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        // At i = 0, 256, 512, … the next slice is loaded; mid stops at the end of the list.
        if (i % kBatch == 0)
            batch = loadWageRecords(dm, ids.mid(i, kBatch));
        // A failed batch load gives no record and stops the run with a read error.
        WageRecord *record = batch ? &(*batch)[i % kBatch] : nullptr;
        if (!record || !record->found) {
            if (failure)
                *failure = u"读取数据库发生错误！"_s;
            return false;
        }
        // The totals are copied before computing so they can be compared with the results
        // afterwards.
        const std::array<double, 3> storedTotals{record->yfTotal, record->kkTotal, record->gzTotal};
        const bool totalsStored = !record->isNull(WageRecord::YFTotal) && !record->isNull(WageRecord::KKTotal)
            && !record->isNull(WageRecord::GZTotal);
        // Without a row number for this record, its 1-based position is used.
        if (computeRecord(calc, month, items, pass, *record, rows.value(i, int(i) + 1), problems)) {
            // Totals that stand as stored are not written again: a record
            // another clerk has open stays unchanged for him.
            const bool unchanged = pass == RecordPass::TotalsOnly && totalsStored
                && storedTotals == std::array<double, 3>{record->yfTotal, record->kkTotal, record->gzTotal};
            if (!unchanged && !writer.save(*record, failure)) {
                return false;
            }
            // Records that were computed count toward the month's totals whether or not they were
            // written; records that were not computed are neither saved nor counted, and the loop
            // goes on.
            ++totals.records;
            totals.yfTotal += record->yfTotal;
            totals.kkTotal += record->kkTotal;
            totals.gzTotal += record->gzTotal;
        }
        // A callback returning false stops the run without setting failure.
        if (recordDone && !recordDone())
            return false;
    }
    return true;
}

namespace {

// The records of a month (of the employee, with one) in the order the record
// list shows them after loading: department, then name, as a Chinese reader
// sorts them; a problem's row is then the row the user sees.
std::optional<QList<int>> idsInListOrder(const TDM &dm, const QString &month, const CumulativeRecord *employee,
                                         QString *failure)
{
    QSqlQuery query(dm.ADOLocal());
    QString sql = u"Select ID, DepartName, EmpName from TGZ where GZMonth=?"_s;
    QVariantList params{month};
    if (employee)
        sql += employeeCondition(dm.dialect(), *employee, params);
    // Ordering by ID in SQL gives equal names a fixed order, which stable_sort then keeps.
    if (!runQuery(query, sql + u" Order by DepartName, EmpName, ID"_s, params)) {
        *failure = dm.failedRead(query.lastError()).failureText();
        return std::nullopt;
    }
    QList<int> ids;
    QStringList departs, names;
    while (query.next()) {
        ids.append(query.value(0).toInt());
        departs.append(query.value(1).toString());
        names.append(query.value(2).toString());
    }
    // An error raised while stepping through rows fails the read too.
    if (query.lastError().isValid()) {
        *failure = dm.failedRead(query.lastError()).failureText();
        return std::nullopt;
    }
    const QList<int> departRanks = collationRanks(departs);
    const QList<int> nameRanks = collationRanks(names);
    QList<int> order(ids.size());
    std::iota(order.begin(), order.end(), 0);
    // Records are compared by department rank first, then by name rank.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return std::pair(departRanks.at(a), nameRanks.at(a)) < std::pair(departRanks.at(b), nameRanks.at(b));
    });
    QList<int> sorted;
    sorted.reserve(ids.size());
    for (int i : std::as_const(order))
        sorted.append(ids.at(i));
    return sorted;
}

} // namespace

std::optional<QStringList> monthsThroughYear(Session &session, const QString &month, QString *failure)
{
    // The month itself comes first, followed by the later months of its year; a failure passes
    // through as no value.
    const std::optional<QStringList> later = laterMonthsOfYear(session.dm, month, failure);
    if (!later)
        return std::nullopt;
    return QStringList{month} + *later;
}

RecalcOutcome recomputeMonths(Session &session, const QStringList &months, const CumulativeRecord *employee,
                              const RecalcProgress &progress)
{
    TDM &dm = session.dm;
    RecalcOutcome outcome;
    // This default text marks that no step gave a reason; it is replaced at the end by the
    // transaction's own failure text.
    QString failure = u"存储数据发生错误！"_s;
    if (!dm.isOpen()) {
        outcome.error = u"无法打开数据库 DB\\ZYDB.dat。"_s;
        return outcome;
    }
    // One calculation serves every month, so the cumulative sources and tax brackets are set up
    // once.
    const std::unique_ptr<WageCalculation> calc =
        storedCalculation(dm, {session.state.gsLimit, session.state.showDecimals()});

    QList<MonthTotals> result;
    const WriteResult written = dm.inTransaction([&] {
        // Every month is checked and its records counted before any is computed.
        QList<QList<int>> ids;
        QList<DisplayedItems> items;
        int total = 0;
        for (const QString &month : months) {
            const Lookup stored = storedMonthKey(dm, month);
            if (!stored.found()) {
                failure = stored.failed() ? stored.failureText() : u"月度["_s + month + u"]不存在。"_s;
                return false;
            }
            if (const std::optional<QString> refusal = closedMonthRefusal(dm, month)) {
                failure = *refusal;
                return false;
            }
            QString listedFailure;
            const std::optional<DisplayedItems> shown = loadDisplayedItems(dm, month);
            const std::optional<QList<int>> listed = idsInListOrder(dm, month, employee, &listedFailure);
            if (!shown || !listed) {
                // When the IDs were listed, the items must have failed, which gets the generic
                // read text.
                failure = listed ? u"读取数据库发生错误！"_s : listedFailure;
                return false;
            }
            items.append(*shown);
            ids.append(*listed);
            total += int(listed->size());
        }
        int done = 0;
        // The callback always returns true, so progress reporting never cancels the run.
        const auto recordDone = [&] {
            if (progress)
                progress(++done, total);
            return true;
        };
        for (qsizetype m = 0; m < months.size(); ++m) {
            MonthTotals totals;
            totals.month = months.at(m);
            // The empty row list makes each problem's row the record's position in list order.
            if (!computeStoredRecords(dm, *calc, totals.month, items.at(m), RecordPass::Formulas, ids.at(m), {}, totals,
                                      outcome.problems, recordDone, &failure))
                return false;
            // The whole month follows its formulas again; one employee's records do not make it so.
            if (!employee && !clearMonthStale(dm, totals.month))
                return false;
            result.append(totals);
        }
        // Errors are checked only after all months are computed, so every problem is listed while
        // nothing is stored.
        if (outcome.hasErrors()) {
            failure = u"工资计算发生错误，没有任何改动。"_s;
            return false;
        }
        return true;
    });
    if (!written) {
        // Only the default text is replaced; a specific reason set inside the transaction is kept.
        if (failure == u"存储数据发生错误！"_s)
            failure = written.failureText();
        outcome.error = failure;
        return outcome;
    }
    outcome.months = result;
    return outcome;
}

std::optional<QList<MonthTotals>> recalcMonths(Session &session, const QStringList &months, QString *error,
                                               const CumulativeRecord *employee)
{
    const RecalcOutcome outcome = recomputeMonths(session, months, employee);
    if (!outcome.stored()) {
        if (error) {
            *error = outcome.error;
            // The problem lines follow the error, after a carriage return, only when there are
            // Errors among them.
            if (outcome.hasErrors())
                *error += u"\r"_s + recalcProblemsText(outcome.problems);
        }
        return std::nullopt;
    }
    return outcome.months;
}

std::optional<MonthTotals> recalcMonth(Session &session, const QString &month, QString *error)
{
    const std::optional<QList<MonthTotals>> totals = recalcMonths(session, {month}, error);
    if (!totals)
        return std::nullopt;
    // On success one month was asked for, so the list holds exactly its totals.
    return totals->constFirst();
}

QString recalcProblemsText(const QList<RecalcProblem> &problems, int limit)
{
    QStringList lines;
    for (const RecalcProblem &p : problems) {
        // With limit 3 and 5 problems, three lines are written and then "……另有 2 处问题未列出。".
        if (lines.size() == limit) {
            lines.append(u"……另有 %1 处问题未列出。"_s.arg(problems.size() - limit));
            break;
        }
        QString line = u"月度[%1] 第%2行 职员[%3]"_s.arg(p.month).arg(p.row).arg(p.empName);
        if (!p.problem.item.isEmpty())
            line += u" 工资项目[%1]"_s.arg(p.problem.item);
        if (!p.problem.formula.isEmpty())
            line += u" 公式“%1”"_s.arg(p.problem.formula);
        lines.append(line + u"："_s + p.problem.reason);
    }
    // Lines are separated by carriage returns, as recalcMonths joins them to the error.
    return lines.join(u'\r');
}

} // namespace quor
