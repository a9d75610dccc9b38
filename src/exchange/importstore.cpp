#include "recordimport.h"

#include "calc/detailrecord.h"
#include "calc/monthrecalc.h"
#include "data/bulkinsert.h"
#include "data/datamodule.h"
#include "data/monthclose.h"
#include "data/session.h"
#include "data/storedialect.h"
#include "data/wagerecord.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>

#include <algorithm>
#include <future>
#include <memory>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// The imported columns of items the month computes by a formula.
QStringList formulaColumns(const DisplayedItems &items, const QHash<QString, QString> &fieldColumns)
{
    QStringList columns;
    for (ItemSide side : kItemSides) {
        for (const WageItem &item : items.items(side)) {
            const QString column = fieldColumns.value(item.field.toUpper());
            if (!column.isEmpty() && !item.formula.trimmed().isEmpty())
                columns.append(u"“%1”列（工资项目[%2]，公式 %3）"_s.arg(column, item.name, item.formula));
        }
    }
    return columns;
}

} // namespace

namespace {

QString employeeKey(const QString &text)
{
    return text.trimmed().toCaseFolded();
}

} // namespace

std::optional<QList<DuplicateRow>> findDuplicates(const TDM &dm, const QString &month, const QList<ImportedRow> &rows)
{
    QSqlQuery query(dm.ADOLocal());
    if (!runQuery(query, u"select ID, EmpCode, EmpName from TGZ where GZMonth=? order by ID"_s, {month}))
        return std::nullopt;
    QHash<QString, QList<int>> byCode, byName;
    while (query.next()) {
        const int id = query.value(0).toInt();
        const QString code = employeeKey(query.value(1).toString());
        if (!code.isEmpty())
            byCode[code].append(id);
        const QString name = employeeKey(query.value(2).toString());
        if (!name.isEmpty())
            byName[name].append(id);
    }
    if (query.lastError().isValid())
        return std::nullopt;
    QList<DuplicateRow> found;
    if (byCode.isEmpty() && byName.isEmpty()) // a month without records: none to look for
        return found;
    for (const ImportedRow &row : rows) {
        if (row.outcome != ImportedRow::Imported)
            continue;
        const QString code = row.values.value(u"EmpCode"_s).toString().trimmed();
        const QString name = row.values.value(u"EmpName"_s).toString().trimmed();
        const QList<int> ids = !code.isEmpty() ? byCode.value(employeeKey(code)) : byName.value(employeeKey(name));
        if (!ids.isEmpty())
            found.append({row.sheetRow, !code.isEmpty() ? u"职员编码 "_s + code : u"姓名 "_s + name, ids});
    }
    return found;
}

ImportOutcome storeImportedRows(Session &session, const QList<ImportedRow> &rows, const QString &month,
                                const QHash<QString, QString> &fieldColumns,
                                const std::function<void(qsizetype, qsizetype)> &progress,
                                DuplicatePolicy duplicates)
{
    return storeImportedRows(session.dm, {session.state.gsLimit, session.state.showDecimals()}, rows, month,
                             fieldColumns, progress, duplicates);
}

namespace {

// A row as it goes into the insert, with what its calculation found.
struct PreparedRow
{
    QStringList fields;
    QVariantList values;
    QList<RecalcProblem> problems;
};

// Where a run of rows with the same fields puts what the calculation gives:
// every column the editor stores, then the row's others (the entry time …).
struct ComputedColumns
{
    QStringList sourceFields;     // the rows' fields this was made for
    QStringList names;            // of the insert
    QList<qsizetype> extraSlots;  // the rows' values after the editor's columns
    std::optional<WageRowReader> reader;

    void prepare(const QStringList &fields, const DetailColumns &detail)
    {
        sourceFields = fields;
        names = detail.names();
        extraSlots.clear();
        for (qsizetype at = 0; at < fields.size(); ++at) {
            if (!names.contains(fields.at(at), Qt::CaseInsensitive)) {
                names.append(fields.at(at));
                extraSlots.append(at);
            }
        }
        reader.emplace(fields);
    }
};

} // namespace

ImportOutcome storeImportedRows(TDM &dm, const WageCalculation::Settings &settings, const QList<ImportedRow> &rows,
                                const QString &month, const QHash<QString, QString> &fieldColumns,
                                const std::function<void(qsizetype, qsizetype)> &progress,
                                DuplicatePolicy duplicates, const StopFlag *stop)
{
    ImportOutcome outcome;
    const auto stopped = [&] {
        outcome.stopped = outcome.stopped || (stop && stop->requested());
        return outcome.stopped;
    };
    static const QRegularExpression fieldName(u"^[A-Za-z][A-Za-z0-9_]*$"_s);
    // Rows with the same fields share one prepared statement; it is prepared
    // again only if the fields change.
    std::unique_ptr<BulkInsert> insert;
    QStringList preparedFields;
    QSqlError insertFailure;
    QString computeFailure;
    QList<int> sheetRows;        // of the rows stored, in the order of their IDs
    QHash<int, QString> duplicateOf; // sheet row → employee
    // The rows the insert took, not yet known stored, with the range of the
    // problems their calculation found.
    struct Taken
    {
        const ImportedRow *row;
        qsizetype problemsFrom;
        qsizetype problemsTo;
    };
    QList<Taken> taken;
    const auto refusedRow = [&](const ImportedRow &row) {
        ImportedRow refused = row;
        refused.outcome = ImportedRow::Dropped;
        refused.reason = u"数据库拒绝保存这一行"_s;
        outcome.dropped.append(refused);
    };
    // The rows the insert took are stored once it finished, but for those
    // the store refused then (a server hears of them batch by batch); what
    // their calculation found concerns records that are not there.
    const auto finishInsert = [&] {
        if (!insert || !insert->isValid())
            return true;
        if (!insert->finish()) {
            insertFailure = insert->error();
            return false;
        }
        const QList<qsizetype> refused = insert->refusedRows();
        for (qsizetype i = taken.size() - 1, next = refused.size() - 1; i >= 0; --i) {
            if (next >= 0 && refused.at(next) == i) {
                --next;
                outcome.problems.remove(taken.at(i).problemsFrom, taken.at(i).problemsTo - taken.at(i).problemsFrom);
            }
        }
        qsizetype next = 0;
        for (qsizetype i = 0; i < taken.size(); ++i) {
            const ImportedRow &row = *taken.at(i).row;
            if (next < refused.size() && refused.at(next) == i) {
                ++next;
                refusedRow(row);
                continue;
            }
            ++outcome.imported;
            if (duplicates == DuplicatePolicy::Add && duplicateOf.contains(row.sheetRow))
                ++outcome.duplicates;
            sheetRows.append(row.sheetRow);
            if (!row.warning.isEmpty())
                outcome.idWarnings.append(u"第 %1 行：%2"_s.arg(row.sheetRow).arg(row.warning));
        }
        taken.clear();
        return true;
    };
    const WriteResult stored = dm.inTransaction([&] {
        // Rows not finished are given up before the transaction ends.
        const auto closeInsert = qScopeGuard([&] { insert.reset(); });
        // Read under the write lock: a month another user just closed is refused.
        if (const std::optional<QString> refusal = closedMonthRefusal(dm, month)) {
            outcome.refused = *refusal;
            return false;
        }
        const Lookup lastOld = dm.GetDataBySQL(u"select coalesce(max(ID),0) from TGZ"_s);
        if (lastOld.failed())
            return false;
        const std::optional<DisplayedItems> items = loadDisplayedItems(dm, month);
        if (!items) {
            computeFailure = u"读取数据库发生错误！"_s;
            return false;
        }
        const DetailColumns detail(*items);
        if (!detail.isValid()) {
            computeFailure = u"存储数据库发生错误！"_s;
            return false;
        }
        const std::unique_ptr<WageCalculation> calc = storedCalculation(dm, settings);
        // A record computes from its own values unless its tax adds up the
        // employee's year, which may include the other rows of this sheet: those
        // are stored first and computed where they stand, as before.
        const bool computeFirst = !usesCumulativeTax(items->deductions);
        // Read inside the transaction: what it finds is what the rows meet.
        const std::optional<QList<DuplicateRow>> found = findDuplicates(dm, month, rows);
        if (!found)
            return false;
        QList<int> replacedIds;
        for (const DuplicateRow &d : *found) {
            duplicateOf.insert(d.sheetRow, d.employee);
            for (int id : d.ids) {
                if (!replacedIds.contains(id))
                    replacedIds.append(id);
            }
        }
        if (duplicates == DuplicatePolicy::Replace && !replacedIds.isEmpty()) {
            QSqlQuery remove(dm.ADOLocal());
            bool ok = remove.prepare(u"delete from TGZ where ID=?"_s);
            for (int id : std::as_const(replacedIds)) {
                remove.addBindValue(id);
                ok = ok && remove.exec();
            }
            if (!ok) {
                insertFailure = remove.lastError();
                return false;
            }
            outcome.replaced = int(replacedIds.size());
        }
        // Computing and storing each row; with the year's tax, storing them all
        // and then computing each stored one.
        const qsizetype steps = computeFirst ? rows.size() : rows.size() * 2;
        qsizetype done = 0;
        const auto storable = [&](const ImportedRow &row) {
            return row.outcome == ImportedRow::Imported
                && !(duplicates == DuplicatePolicy::Skip && duplicateOf.contains(row.sheetRow));
        };
        // The rows are computed a run ahead on a thread of its own while this
        // one stores the run before: the store's connection stays on this
        // thread, the engine and the columns on the other (one at a time).
        ComputedColumns computed;
        const auto prepare = [&](qsizetype from, qsizetype to) {
            std::vector<PreparedRow> run(to - from);
            for (qsizetype i = from; i < to; ++i) {
                const ImportedRow &row = rows.at(i);
                if (!storable(row))
                    continue;
                PreparedRow &ready = run[i - from];
                ready.fields = row.values.fields();
                ready.values = row.values.values();
                if (!computeFirst)
                    continue;
                if (computed.sourceFields != ready.fields)
                    computed.prepare(ready.fields, detail);
                WageRecord record = computed.reader->record(ready.values);
                if (computeRecord(*calc, month, *items, RecordPass::Formulas, record, row.sheetRow, ready.problems)) {
                    QVariantList all = detail.values(record);
                    for (qsizetype at : std::as_const(computed.extraSlots))
                        all.append(ready.values.at(at));
                    ready.fields = computed.names;
                    ready.values = std::move(all);
                }
            }
            return run;
        };
        constexpr qsizetype runLength = 256;
        const auto prepareFrom = [&](qsizetype from) {
            return std::async(std::launch::async, prepare, from, std::min(from + runLength, rows.size()));
        };
        // Declared after what it reads: a run still being computed is waited for
        // before any of that goes.
        std::future<std::vector<PreparedRow>> nextRun;
        std::vector<PreparedRow> run;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (i % runLength == 0) {
                run = i == 0 ? prepare(0, std::min(runLength, rows.size())) : nextRun.get();
                if (i + runLength < rows.size())
                    nextRun = prepareFrom(i + runLength);
            }
            const ImportedRow &row = rows.at(i);
            PreparedRow &ready = run[i % runLength];
            if (++done % 256 == 0) {
                if (stopped())
                    return false;
                if (progress)
                    progress(done, steps);
            }
            if (row.outcome == ImportedRow::Empty) {
                ++outcome.emptyRows;
                continue;
            }
            if (row.outcome == ImportedRow::Dropped) {
                outcome.dropped.append(row);
                continue;
            }
            if (row.outcome == ImportedRow::Skipped) {
                outcome.skipped.append(row);
                continue;
            }
            if (duplicates == DuplicatePolicy::Skip && duplicateOf.contains(row.sheetRow)) {
                ImportedRow skipped = row;
                skipped.outcome = ImportedRow::Skipped;
                skipped.reason = u"：%1 本月已有记录，未导入"_s.arg(duplicateOf.value(row.sheetRow));
                outcome.skipped.append(skipped);
                continue;
            }
            const QStringList &fields = ready.fields;
            const QVariantList &values = ready.values;
            const qsizetype problemsBefore = outcome.problems.size();
            for (RecalcProblem &problem : ready.problems)
                addRecalcProblem(outcome.problems, std::move(problem));
            if (!insert || fields != preparedFields) {
                if (!finishInsert())
                    return false;
                preparedFields = fields;
                const bool valid = std::all_of(preparedFields.cbegin(), preparedFields.cend(), [](const QString &f) {
                    return fieldName.match(f).hasMatch();
                });
                insert = std::make_unique<BulkInsert>(dm, u"TGZ"_s, valid ? preparedFields : QStringList());
            }
            if (insert->isValid() && insert->insert(values)) {
                taken.append({&row, problemsBefore, outcome.problems.size()});
            } else if (!insert->isValid() || !insert->rowRefused()) {
                // The store may have rolled the transaction back already (a full
                // disk does): going on would store the later rows one by one.
                insertFailure = insert->error();
                return false;
            } else {
                // What its calculation found concerns a record that is not there.
                outcome.problems.resize(problemsBefore);
                refusedRow(row);
            }
        }
        // A store that sends rows in batches has the last ones still to send.
        if (!finishInsert())
            return false;
        // Rows refused with their batch are named after the rows dropped before it.
        std::stable_sort(outcome.dropped.begin(), outcome.dropped.end(),
                         [](const ImportedRow &a, const ImportedRow &b) { return a.sheetRow < b.sheetRow; });
        if (outcome.imported == 0)
            return true;
        // The month's earlier records get their totals as the editor shows them.
        QList<int> earlier, ids;
        const std::unique_ptr<RowReader> query =
            dm.dialect().rowReader(dm.ADOLocal(), u"select ID from TGZ where GZMonth=? order by ID"_s, {month});
        const double lastOldId = lastOld.value.toDouble();
        while (query->isValid() && query->next()) {
            const double id = query->number(0);
            (id > lastOldId ? ids : earlier).append(int(id));
        }
        if (!query->isValid() || query->error().isValid() || ids.size() != sheetRows.size()) {
            insertFailure = query->error();
            return false;
        }
        outcome.computedColumns = formulaColumns(*items, fieldColumns);
        MonthTotals totals;
        QList<RecalcProblem> totalsOnly; // no formula runs, so nothing to report
        const auto recordDone = [&] { return !stopped(); };
        if (!computeStoredRecords(dm, *calc, month, *items, RecordPass::TotalsOnly, earlier, {}, totals, totalsOnly,
                                  recordDone, &computeFailure))
            return false;
        if (computeFirst)
            return !stopped();
        done = rows.size();
        return computeStoredRecords(dm, *calc, month, *items, RecordPass::Formulas, ids, sheetRows, totals,
                                    outcome.problems, [&] {
                                        if (++done % 256 != 0)
                                            return true;
                                        if (progress)
                                            progress(done, steps);
                                        return !stopped();
                                    },
                                    &computeFailure) && !stopped();
    });
    outcome.stored = stored.ok;
    if (!outcome.stored) {
        // Nothing was kept: every row counts as not imported.
        outcome.imported = 0;
        outcome.replaced = 0;
        outcome.duplicates = 0;
        outcome.computedColumns.clear();
        outcome.problems.clear();
        outcome.idWarnings.clear();
        const WriteResult failed = insertFailure.isValid() ? dm.failedWrite(insertFailure) : stored;
        outcome.failure =
            !failed.error.isValid() && !computeFailure.isEmpty() ? computeFailure : failed.failureText();
    }
    return outcome;
}

} // namespace quor
