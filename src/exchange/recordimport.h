#pragma once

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

// A list column that a worksheet column can be imported into.
struct ImportTarget
{
    QString caption; // as the list shows it, "应发工资|基本工资" for items
    QString field;   // the TGZ column
};

// The targets the record list offers: its visible columns from "部门" to
// "电子邮件地址" in list order, without the three totals.
QList<ImportTarget> importTargets(const WageListView &view);

// The index of the worksheet column of that name, compared without regard to
// case; -1 when there is none.
int findField(const QStringList &columnNames, const QString &name);

// The automatic mapping: every target whose caption names a worksheet column
// gets that column; the others keep what "current" holds for them. The result
// has one entry per target, empty for "not imported".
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
    enum Outcome { Imported, Empty, Dropped };
    Outcome outcome = Imported;
    int sheetRow = 0;     // the row number the user sees, counted from 1 with the captions
    RowValues values;     // for an imported row
    QString reason;       // why a dropped row was dropped
};

// Turns the data rows of a worksheet into wage records of a month, each
// mapped column read as text into its field: numbers by the number-text rule
// (an empty cell leaves the field empty, letters drop the row), text as it is.
// Each record gets its totals from all its items, as the totals statement
// computes them.
// A row without any text in its mapped columns is reported as empty; a
// mapping that names a column the sheet lacks drops every row.
class RecordImport
{
public:
    RecordImport(QList<ImportTarget> targets, QStringList mapping, QString month, QDateTime now,
                 QSet<QString> numberFields = wageNumberFields());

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

// What an import did: the rows stored, and the rows left out with why.
struct ImportOutcome
{
    bool stored = false; // the transaction went through
    QString refused;     // why nothing was tried (a closed month)
    QString failure;     // why nothing was stored, naming the cause ("…磁盘空间不足。")
    int imported = 0;
    int emptyRows = 0;
    QList<ImportedRow> dropped;
    // The worksheet columns whose values gave way to their item's formula, as
    // "“养老”列（工资项目[养老]，公式 …）".
    QStringList computedColumns;
    // What the calculation of the imported records found; the row is the sheet's.
    QList<RecalcProblem> problems;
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
// stores nothing at all. A closed month takes nothing. "progress" hears of
// every few hundred rows stored and computed (steps done, steps in all).
ImportOutcome storeImportedRows(Session &session, const QList<ImportedRow> &rows, const QString &month,
                                const QHash<QString, QString> &fieldColumns = {},
                                const std::function<void(qsizetype, qsizetype)> &progress = {});

// The closing message: "导入数据结束！", how many rows were imported, each
// dropped row by its number with the reason, the columns computed by their
// formulas and the problems of the calculation.
QString importSummary(const ImportOutcome &outcome);

} // namespace quor
