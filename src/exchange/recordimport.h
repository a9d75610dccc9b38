#pragma once

#include "importsheet.h"
#include "spreadsheet.h"

#include "data/wagelistview.h"

#include "calc/monthrecalc.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace quor {

// The targets the record list offers: its visible columns from "部门" to
// "电子邮件地址" in list order, without the three totals.
QList<ImportTarget> importTargets(const WageListView &view);

// The index of the worksheet column of that name, compared without regard to
// case; -1 when there is none.
int findField(const QStringList &columnNames, const QString &name);

// The automatic mapping: every target that a worksheet caption names
// (matchingTarget) gets the first such column; the others keep what "current"
// holds for them. The result has one entry per target, empty for "not imported".
QStringList autoMapColumns(const QList<ImportTarget> &targets, const QStringList &columnNames,
                           const QStringList &current);

// The TGZ columns that hold numbers; every other column holds text.
const QSet<QString> &wageNumberFields();

// The fields of one new record and their values, in the order they were set.
// Rows of one import share one list of field names.
class RowValues
{
public:
    RowValues() = default;
    RowValues(QStringList fields, QVariantList values) : m_fields(std::move(fields)), m_values(std::move(values)) {}

    QVariant value(const QString &field) const { return m_values.value(m_fields.indexOf(field)); }
    bool contains(const QString &field) const { return m_fields.contains(field); }
    // Sets the value of a field, adding it when it has none.
    void insert(const QString &field, const QVariant &value);
    void clear();
    qsizetype size() const { return m_fields.size(); }
    const QStringList &fields() const { return m_fields; }
    const QVariantList &values() const { return m_values; }

private:
    QStringList m_fields;
    QVariantList m_values;
};

// One worksheet row made into a new wage record.
struct ImportedRow
{
    // A skipped row is no employee's (a totals row, a row without name and
    // code); a dropped one is an employee's that could not be read.
    enum Outcome { Imported, Empty, Dropped, Skipped };
    Outcome outcome = Imported;
    int sheetRow = 0;     // the row number the user sees, counted from 1 with the captions
    RowValues values;     // for an imported row
    QString reason;       // why a dropped or skipped row was left out
    QString warning;      // what to check in an imported row: an ID number not well formed
};

// Turns the data rows of a worksheet (below its captions, findCaptions) into
// wage records of a month, each mapped column into its field: a number cell's
// value or numbers as people type them (readTypedNumber; an empty cell leaves
// the field empty, letters drop the row), text as the sheet shows it. Each record gets
// its totals from all its items, as the totals statement computes them.
// A row without any text in its mapped columns is reported as empty; a totals
// row (合计/总计/小计 in its name, code or department) and a row without name
// and code are skipped; a mapping that names a column the sheet lacks drops
// every row.
class RecordImport
{
public:
    RecordImport(QList<ImportTarget> targets, QStringList mapping, QString month, QDateTime now,
                 QSet<QString> numberFields = wageNumberFields());

    // Why the mapping cannot make records (no name column, no item column);
    // empty when it can.
    QStringList refusals() const;
    // The mapped cells of the data rows that hold a formula without a value,
    // as "第 5 行 D 列（应发工资|基本工资）".
    QStringList uncomputedCells(const SheetTable &sheet) const;

    ImportedRow convert(const SheetTable &sheet, qsizetype dataRow) const;
    QList<ImportedRow> convertAll(const SheetTable &sheet) const;
    // The worksheet column mapped to each TGZ column, by the column's name in capitals.
    QHash<QString, QString> fieldColumns() const;

private:
    // For each target: the worksheet column (-1 for none mapped, -2 for a
    // mapped name the sheet lacks) and whether its field holds numbers.
    struct Plan
    {
        QList<int> columns;
        QList<bool> numeric;
        QList<qsizetype> slots; // where each target's value goes among "fields"
        QStringList fields;     // the mapped targets' fields, then those every record gets
        qsizetype monthAt = -1;
        qsizetype jobAt = -1;
        qsizetype timeAt = -1;
        QList<qsizetype> earningSlots;   // GZ1 … GZ30 in item order, where mapped
        QList<qsizetype> deductionSlots; // KK1 … KK15
        qsizetype totalsAt = -1;         // YFTotal, KKTotal, GZTotal follow each other
        qsizetype firstDataRow = 1;
        QList<int> nameColumns;   // EmpName, EmpCode, DepartName columns: a totals row says so there
        qsizetype idTypeAt = -1;  // IDType among "fields"
        qsizetype idNumberAt = -1; // IDNo
        qsizetype nameAt = -1;    // EmpName
        qsizetype codeAt = -1;    // EmpCode
    };
    Plan planFor(const SheetTable &sheet) const;
    ImportedRow convert(const SheetTable &sheet, qsizetype dataRow, const Plan &plan) const;

    QList<ImportTarget> m_targets;
    QStringList m_mapping;
    QString m_month;
    QDateTime m_now;
    QSet<QString> m_numberFields;
};

struct Session;

// What becomes of rows whose employee already has a record in the month.
enum class DuplicatePolicy { Add, Skip, Replace };

// A converted row whose employee the month already has: by code, or by name
// for a row without a code.
struct DuplicateRow
{
    int sheetRow = 0;
    QString employee; // "职员编码 001" or "姓名 张三"
    QList<int> ids;   // the month's records of that employee
};

// The imported rows of the sheet whose employees the month already has. No
// value when the month's records cannot be read.
std::optional<QList<DuplicateRow>> findDuplicates(const TDM &dm, const QString &month,
                                                  const QList<ImportedRow> &rows);

// What an import did: the rows stored, and the rows left out with why.
struct ImportOutcome
{
    bool stored = false; // the transaction went through
    bool stopped = false; // the user stopped it: nothing was stored
    QString refused;     // why nothing was tried (a closed month)
    QString failure;     // why nothing was stored, naming the cause ("…磁盘空间不足。")
    int imported = 0;
    int emptyRows = 0;
    int replaced = 0;    // earlier records removed for the rows that replace them
    int duplicates = 0;  // imported rows whose employee the month had (added beside them)
    QList<ImportedRow> dropped;
    QList<ImportedRow> skipped; // totals rows, rows without name and code, duplicates skipped
    // The worksheet columns whose values gave way to their item's formula, as
    // "“养老”列（工资项目[养老]，公式 …）".
    QStringList computedColumns;
    // What the calculation of the imported records found; the row is the sheet's.
    QList<RecalcProblem> problems;
    // The imported rows whose ID number is not well formed, by the sheet's row
    // ("第 5 行：证件号码[…]…"): stored all the same, for the clerk to check.
    QStringList idWarnings;
};

// Stores the imported rows as new TGZ records and computes them as the record
// editor does (formula items, income tax, the three totals, over the month's
// displayed items), in one transaction, in which the records of the month
// there before get their totals as the editor shows them. A worksheet value of an item with a
// formula gives way to the formula; "fieldColumns" (RecordImport::fieldColumns)
// names those columns in the outcome. A problem of the calculation does not
// stop the import: the item counts 0, as in the editor, and the outcome lists
// it. A row the database refuses for its own values is dropped like a row that
// did not convert; any other failure (a full disk, a lock, a read-only file)
// stores nothing at all. A closed month takes nothing. Rows of employees the
// month already has are added, skipped or replace those records, as "duplicates"
// says. "progress" hears of every few hundred rows stored and computed (steps
// done, steps in all).
ImportOutcome storeImportedRows(Session &session, const QList<ImportedRow> &rows, const QString &month,
                                const QHash<QString, QString> &fieldColumns = {},
                                const std::function<void(qsizetype, qsizetype)> &progress = {},
                                DuplicatePolicy duplicates = DuplicatePolicy::Add);
// The same on a data module of its own (a worker thread's connection) with
// the calculation's settings; "stop", when requested from another thread,
// rolls everything back and the outcome says it was stopped.
ImportOutcome storeImportedRows(TDM &dm, const WageCalculation::Settings &settings, const QList<ImportedRow> &rows,
                                const QString &month, const QHash<QString, QString> &fieldColumns,
                                const std::function<void(qsizetype, qsizetype)> &progress,
                                DuplicatePolicy duplicates, const StopFlag *stop = nullptr);

// The closing report: "导入数据结束！" and how many rows were imported as the
// summary; each row left out by its number with the reason, the columns
// computed by their formulas and the problems of the calculation as lines.
struct ImportReport
{
    QString summary;
    QStringList lines;
    QString text() const { return lines.isEmpty() ? summary : summary + u'\n' + lines.join(u'\n'); }
};
ImportReport importReport(const ImportOutcome &outcome);
QString importSummary(const ImportOutcome &outcome);

} // namespace quor
