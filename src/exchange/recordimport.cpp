/*
 * Turns mapped worksheet rows into the field values of new wage records, and turns an import's
 * outcome into its closing report. importTargets and autoMapColumns give the targets and mapping a
 * RecordImport is built from. planFor resolves that mapping against one sheet's captions into a
 * Plan of column indexes and value slots, which convert applies row by row and convertAll shares
 * among cores. refusals and uncomputedCells check a mapping before any row converts, and
 * importReport words an ImportOutcome as a summary with detail lines.
 */
#include "recordimport.h"

#include "cellformat.h"

#include "calc/detailrecord.h"
#include "common/numtext.h"
#include "common/parallel.h"
#include "data/idnumber.h"
#include "data/datamodule.h"
#include "data/wageitems.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace quor {

// The range is found by field name, so columns outside DepartName…EMail never become targets; when
// either end is missing or the two are out of order, no target is offered at all.
QList<ImportTarget> importTargets(const WageListView &view)
{
    QList<ImportTarget> targets;
    const int first = view.columnOf(u"DepartName"_s);
    const int last = view.columnOf(u"EMail"_s);
    if (first < 0 || last < first)
        return targets;
    for (int c = first; c <= last; ++c) {
        const WageListColumn &column = view.columns.at(c);
        const bool total = QStringList{u"YFTotal"_s, u"KKTotal"_s, u"GZTotal"_s}.contains(column.field,
                                                                                          Qt::CaseInsensitive);
        if (column.visible && !total)
            targets.append({column.caption, column.field});
    }
    // The ID document, whether or not the list shows it: the tax declaration needs it.
    for (const QString &field : {u"IDType"_s, u"IDNo"_s}) {
        if (const int c = view.columnOf(field); c >= 0)
            targets.append({view.columns.at(c).caption, field});
    }
    return targets;
}

int findField(const QStringList &columnNames, const QString &name)
{
    for (int i = 0; i < columnNames.size(); ++i) {
        if (columnNames.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Columns are taken in sheet order and a target keeps the first one that matches: captions "姓名",
// "部门", "姓名" give the name target column 0 and leave the second "姓名" unused. A target that no
// caption matches keeps its entry from "current", or an empty one when "current" is shorter than
// the targets.
QStringList autoMapColumns(const QList<ImportTarget> &targets, const QStringList &columnNames,
                           const QStringList &current)
{
    QStringList mapping = current;
    mapping.resize(targets.size());
    QList<bool> found(targets.size(), false);
    for (const QString &name : columnNames) {
        const int t = matchingTarget(targets, name);
        if (t >= 0 && !found.at(t)) {
            found[t] = true;
            mapping[t] = name;
        }
    }
    return mapping;
}

const QSet<QString> &wageNumberFields()
{
    // Built once, on the first call: the fixed number fields plus the item columns of both sides,
    // from 1 up to each side's maxItems.
    static const QSet<QString> fields = [] {
        QSet<QString> f{u"WorkDays"_s, u"HourCount"_s, u"OneDayMOney"_s,
                        u"YFTotal"_s, u"KKTotal"_s,  u"GZTotal"_s};
        for (ItemSide side : kItemSides) {
            for (int n = 1; n <= maxItems(side); ++n)
                f.insert(itemColumnName(side, n));
        }
        return f;
    }();
    return fields;
}

RecordImport::RecordImport(QList<ImportTarget> targets, QStringList mapping, QString month, QDateTime now,
                           QSet<QString> numberFields)
    : m_targets(std::move(targets))
    , m_mapping(std::move(mapping))
    , m_month(std::move(month))
    , m_now(std::move(now))
    , m_numberFields(std::move(numberFields))
{
    // Field names are compared without regard to case, as the database does.
    QSet<QString> lower;
    for (const QString &f : std::as_const(m_numberFields))
        lower.insert(f.toLower());
    m_numberFields = lower;
}

// Fields match exactly, with case, so "EmpName" and "empname" would become two entries; the two
// lists stay parallel because they always grow or change together.
void RowValues::insert(const QString &field, const QVariant &value)
{
    const qsizetype at = m_fields.indexOf(field);
    if (at >= 0) {
        m_values[at] = value;
        return;
    }
    m_fields.append(field);
    m_values.append(value);
}

void RowValues::clear()
{
    m_fields.clear();
    m_values.clear();
}

namespace {

const QString kMonthField = u"GZMonth"_s;
const QString kJobField = u"ZWName"_s;
const QString kTimeField = u"LOGTime"_s;

} // namespace

// Resolves the mapping against this sheet's captions once, so rows convert by index lookups alone.
// Targets DepartName, EmpName and GZ1, mapped to "部门", "姓名" and nothing, give the fields
// DepartName, EmpName, GZMonth, ZWName, LOGTime, YFTotal, KKTotal, GZTotal, with totalsAt 5 and no
// earning slot.
RecordImport::Plan RecordImport::planFor(const SheetTable &sheet) const
{
    const SheetCaptions captions = findCaptions(sheet, m_targets);
    const QStringList &names = captions.names;
    Plan plan;
    plan.firstDataRow = captions.firstDataRow;
    for (int t = 0; t < m_targets.size(); ++t) {
        // value() gives an empty name for a target past the end of the mapping, so that target
        // counts as not imported.
        const QString column = m_mapping.value(t);
        const int index = findField(names, column);
        const QString &field = m_targets.at(t).field;
        plan.columns.append(column.isEmpty() ? -1 : index >= 0 ? index : -2);
        plan.numeric.append(m_numberFields.contains(field.toLower()));
        // A field mapped twice keeps the value of its last column.
        if (!column.isEmpty() && !plan.fields.contains(field))
            plan.fields.append(field);
    }
    // Month, job and time are set for every record, so their slots always exist and convert
    // indexes them without a check.
    for (const QString &field : {kMonthField, kJobField, kTimeField}) {
        if (!plan.fields.contains(field))
            plan.fields.append(field);
    }
    // The totals move to the end whatever was mapped, so the three computed sums sit at totalsAt,
    // totalsAt + 1 and totalsAt + 2.
    for (const QString &field : {u"YFTotal"_s, u"KKTotal"_s, u"GZTotal"_s})
        plan.fields.removeAll(field);
    plan.totalsAt = plan.fields.size();
    plan.fields.append({u"YFTotal"_s, u"KKTotal"_s, u"GZTotal"_s});
    // Only fields before the totals are searched, and items are visited in number order, so the
    // sums add GZ1, GZ2, … in that order; an item that is not mapped has no slot.
    const auto itemSlots = [&](ItemSide side) {
        QList<qsizetype> slots;
        for (int n = 1; n <= maxItems(side); ++n) {
            const QString field = itemColumnName(side, n);
            for (qsizetype at = 0; at < plan.totalsAt; ++at) {
                if (plan.fields.at(at).compare(field, Qt::CaseInsensitive) == 0)
                    slots.append(at);
            }
        }
        return slots;
    };
    plan.earningSlots = itemSlots(ItemSide::Earning);
    plan.deductionSlots = itemSlots(ItemSide::Deduction);
    // A target whose field is not among fields gets -1; convert never reads that slot, because
    // such a target's column is -1 and it is skipped first.
    for (const ImportTarget &target : m_targets)
        plan.slots.append(plan.fields.indexOf(target.field));
    for (int t = 0; t < m_targets.size(); ++t) {
        const QString &field = m_targets.at(t).field;
        // Only naming columns that the sheet has are searched for totals words.
        const bool naming = QStringList{u"EmpName"_s, u"EmpCode"_s, u"DepartName"_s}.contains(field, Qt::CaseInsensitive);
        if (naming && plan.columns.at(t) >= 0)
            plan.nameColumns.append(plan.columns.at(t));
    }
    // IDType, IDNo, EmpName and EmpCode are -1 when not mapped; month, job and time are always
    // found.
    plan.idTypeAt = plan.fields.indexOf(u"IDType"_s);
    plan.idNumberAt = plan.fields.indexOf(u"IDNo"_s);
    plan.nameAt = plan.fields.indexOf(u"EmpName"_s);
    plan.codeAt = plan.fields.indexOf(u"EmpCode"_s);
    plan.monthAt = plan.fields.indexOf(kMonthField);
    plan.jobAt = plan.fields.indexOf(kJobField);
    plan.timeAt = plan.fields.indexOf(kTimeField);
    return plan;
}

// Builds a new plan on every call; convertAll builds one plan and reuses it for every row.
ImportedRow RecordImport::convert(const SheetTable &sheet, qsizetype dataRow) const
{
    return convert(sheet, dataRow, planFor(sheet));
}

namespace {

bool isBlank(QStringView text)
{
    return text.trimmed().isEmpty();
}

// The ID document of a row as the tax declaration wants it: without blanks
// around, the resident identity card for an empty type or its short name, and
// a resident number that is not well formed named for the clerk to check.
void checkIdDocument(qsizetype typeAt, qsizetype numberAt, QVariantList &values, ImportedRow &row)
{
    QString type = typeAt < 0 ? QString() : values.at(typeAt).toString().trimmed();
    // An empty cell takes the column's default, as a sheet without the column does.
    if (type.isEmpty() || type == u"身份证"_s)
        type = residentIdType();
    // Without an IDType field, the default type still judges the number but is not stored.
    if (typeAt >= 0)
        values[typeAt] = type;
    // A missing or empty number cell gives no warning; only a number that is given is trimmed and
    // checked.
    if (numberAt < 0 || values.at(numberAt).isNull())
        return;
    const QString number = values.at(numberAt).toString().trimmed();
    values[numberAt] = number;
    row.warning = idNumberWarning(type, number);
}

} // namespace

// The checks run in a fixed order, each one ending the row: totals words first, then, target by
// target, a mapped column the sheet lacks or text that is no number, then no text at all, then
// neither name nor code. So a totals row is skipped even under a broken mapping, while an
// otherwise empty row under one is dropped rather than reported empty.
ImportedRow RecordImport::convert(const SheetTable &sheet, qsizetype dataRow, const Plan &plan) const
{
    ImportedRow result;
    const qsizetype tableRow = plan.firstDataRow + dataRow;
    // tableRow counts from 0 and includes the caption rows: firstDataRow 1 and dataRow 0 give
    // tableRow 1, shown to the user as row 2.
    result.sheetRow = int(tableRow) + 1;
    const std::pair<qsizetype, qsizetype> cells = sheet.rowSpan(tableRow);
    const bool totals = std::any_of(plan.nameColumns.cbegin(), plan.nameColumns.cend(), [&](int column) {
        const SheetCell *cell = sheet.cellIn(cells, column);
        return cell && isTotalsText(cell->text);
    });
    if (totals) {
        result.outcome = ImportedRow::Skipped;
        result.reason = u"是合计行，未导入"_s;
        return result;
    }
    QVariantList values(plan.fields.size());
    bool anyText = false;
    for (int t = 0; t < m_targets.size(); ++t) {
        const int index = plan.columns.at(t);
        if (index == -1)
            continue;
        if (index < 0) {
            result.outcome = ImportedRow::Dropped;
            result.reason = u"工作表中没有“%1”列"_s.arg(m_mapping.value(t));
            return result;
        }
        const SheetCell *cell = sheet.cellIn(cells, index);
        const qsizetype at = plan.slots.at(t);
        // A missing or empty cell leaves the field null, and the sums below skip it as 0.
        if (!cell || cell->text.isEmpty()) {
            values[at] = QVariant();
            continue;
        }
        const QString &text = cell->text;
        // Text made only of blanks does not count toward anyText, though the cell is still
        // converted below.
        anyText = anyText || !isBlank(text);
        if (plan.numeric.at(t)) {
            // A number cell brings its value; text goes through the rule for
            // numbers as people type them.
            const std::optional<double> number = cell->number ? cell->number : readTypedNumber(text);
            if (!number) {
                result.outcome = ImportedRow::Dropped;
                result.reason = u"“%1”列的“%2”不是数字"_s.arg(m_mapping.value(t), text);
                return result;
            }
            values[at] = *number;
        } else {
            values[at] = text;
        }
    }
    if (!anyText) {
        result.outcome = ImportedRow::Empty;
        return result;
    }
    // An absent field (slot -1) counts as blank, so under a mapping with neither name nor code
    // every row that has text is skipped.
    const auto blank = [&](qsizetype at) { return at < 0 || isBlank(values.at(at).toString()); };
    if (blank(plan.nameAt) && blank(plan.codeAt)) {
        result.outcome = ImportedRow::Skipped;
        result.reason = u"没有姓名和职员编码，未导入"_s;
        return result;
    }
    values[plan.monthAt] = m_month;
    if (values.at(plan.jobAt).toString().isEmpty())
        values[plan.jobAt] = u" "_s;
    values[plan.timeAt] = m_now;
    // Runs after the values are placed, so the trimmed type and number replace what the cells
    // held.
    checkIdDocument(plan.idTypeAt, plan.idNumberAt, values, result);
    // Summed in item order with empty items as 0, as the statement does.
    const auto sum = [&](const QList<qsizetype> &slots) {
        double total = 0;
        for (qsizetype at : slots) {
            if (!values.at(at).isNull())
                total += values.at(at).toDouble();
        }
        return total;
    };
    const double earnings = sum(plan.earningSlots);
    const double deductions = sum(plan.deductionSlots);
    // GZ1 1000, GZ2 empty and KK1 200 give YFTotal 1000, KKTotal 200 and GZTotal 800.
    values[plan.totalsAt] = earnings;
    values[plan.totalsAt + 1] = deductions;
    values[plan.totalsAt + 2] = earnings - deductions;
    result.values = RowValues(plan.fields, std::move(values));
    return result;
}

// Keys are upper-cased so that lookups by field ignore case; a field mapped by two targets keeps
// the later column.
QHash<QString, QString> RecordImport::fieldColumns() const
{
    QHash<QString, QString> columns;
    for (int t = 0; t < m_targets.size(); ++t) {
        if (!m_mapping.value(t).isEmpty())
            columns.insert(m_targets.at(t).field.toUpper(), m_mapping.at(t));
    }
    return columns;
}

QList<ImportedRow> RecordImport::convertAll(const SheetTable &sheet) const
{
    const Plan plan = planFor(sheet);
    // Clamped at 0 for a sheet that ends within its captions.
    const qsizetype count = std::max<qsizetype>(0, sheet.rowCount() - plan.firstDataRow);
    QList<ImportedRow> rows(count);
    // Each row converts on its own: a large sheet is shared among the cores
    // (the sheet, the plan and the mapping are only read).
    ImportedRow *const out = rows.data();
    // A sheet of under 4096 data rows converts as a single part.
    const int parts = count < 4096 ? 1 : coreParts();
    runParts(parts, [&](int part) {
        // Part p covers rows count*p/parts up to count*(p+1)/parts: 10000 rows in 4 parts give
        // 0–2499, 2500–4999, 5000–7499 and 7500–9999, with no gap or overlap, and each part writes
        // only its own slots of rows.
        for (qsizetype r = count * part / parts; r < count * (part + 1) / parts; ++r)
            out[r] = convert(sheet, r, plan);
    });
    return rows;
}

// Only mapped targets count; an item is a field of GZ or KK followed by digits, in any case.
QStringList RecordImport::refusals() const
{
    bool name = false;
    bool item = false;
    static const QRegularExpression itemField(u"^(GZ|KK)\\d+$"_s, QRegularExpression::CaseInsensitiveOption);
    for (int t = 0; t < m_targets.size(); ++t) {
        if (m_mapping.value(t).isEmpty())
            continue;
        name = name || m_targets.at(t).field.compare(u"EmpName"_s, Qt::CaseInsensitive) == 0;
        item = item || itemField.match(m_targets.at(t).field).hasMatch();
    }
    QStringList refusals;
    if (!name)
        refusals.append(u"没有为“姓名”指定对应的Excel列。"_s);
    if (!item)
        refusals.append(u"没有为任何工资项目（应发工资或应扣/代扣工资）指定对应的Excel列。"_s);
    return refusals;
}

// Only formulas at or below the first data row, in a column some target is mapped to, are listed;
// the -1 and -2 in plan.columns never match a real column. Rows are shown from 1, and a column
// beyond the captions gets an empty name.
QStringList RecordImport::uncomputedCells(const SheetTable &sheet) const
{
    const Plan plan = planFor(sheet);
    const SheetCaptions captions = findCaptions(sheet, m_targets);
    QStringList cells;
    for (const SheetCell &cell : sheet.uncomputedFormulas) {
        if (cell.row < plan.firstDataRow || !plan.columns.contains(int(cell.column)))
            continue;
        cells.append(u"第 %1 行 %2 列（%3）"_s.arg(cell.row + 1).arg(columnLetters(cell.column),
                                                        captions.names.value(cell.column)));
    }
    return cells;
}

// A refusal, a stop or a storage failure, checked in that order, ends the report with its own
// summary; only a stored import gets counts and lines.
ImportReport importReport(const ImportOutcome &outcome)
{
    ImportReport report;
    if (!outcome.refused.isEmpty()) {
        report.summary = outcome.refused;
        return report;
    }
    if (outcome.stopped) {
        report.summary = u"导入已停止，没有导入任何记录。"_s;
        return report;
    }
    report.summary = u"导入数据结束！"_s;
    if (!outcome.stored) {
        report.summary += u"\n"_s + (outcome.failure.isEmpty() ? u"存储数据发生错误！"_s : outcome.failure)
            + u"\n没有导入任何记录。"_s;
        return report;
    }
    report.summary += u"\n共导入 %1 条记录。"_s.arg(outcome.imported);
    if (outcome.replaced > 0)
        report.summary += u"\n替换了本月原有的 %1 条记录。"_s.arg(outcome.replaced);
    if (outcome.duplicates > 0)
        report.summary += u"\n其中 %1 条记录的职员本月已有记录，已另行添加。"_s.arg(outcome.duplicates);
    if (!outcome.dropped.isEmpty()) {
        report.summary += u"\n%1 行因数据有误没有导入（见下表）。"_s.arg(outcome.dropped.size());
        for (const ImportedRow &row : outcome.dropped)
            report.lines.append(u"第 %1 行：%2"_s.arg(row.sheetRow).arg(row.reason));
    }
    if (!outcome.skipped.isEmpty()) {
        report.summary += u"\n跳过 %1 行，不是职员的记录或按所选方式跳过（见下表）。"_s.arg(outcome.skipped.size());
        for (const ImportedRow &row : outcome.skipped)
            report.lines.append(u"第 %1 行%2"_s.arg(row.sheetRow).arg(row.reason));
    }
    if (outcome.emptyRows > 0)
        report.summary += u"\n跳过空行 %1 行。"_s.arg(outcome.emptyRows);
    if (!outcome.idWarnings.isEmpty()) {
        report.summary += u"\n%1 条记录的证件号码有误，已照样导入，请核对（见下表）。"_s.arg(outcome.idWarnings.size());
        report.lines += outcome.idWarnings;
    }
    if (!outcome.computedColumns.isEmpty()) {
        report.lines.append(u"以下列对应的工资项目有计算公式，表中的数值没有采用，已按公式计算："_s);
        report.lines += outcome.computedColumns;
    }
    if (!outcome.problems.isEmpty()) {
        report.lines.append(u"计算工资时发现以下问题（行号为表中的行）："_s);
        // The problems' text may break lines with carriage returns; both kinds become line breaks
        // and empty pieces are dropped, so a "\r\n" pair leaves no blank line in the report.
        report.lines += recalcProblemsText(outcome.problems, int(outcome.problems.size()))
                            .replace(u'\r', u'\n')
                            .split(u'\n', Qt::SkipEmptyParts);
    }
    return report;
}

QString importSummary(const ImportOutcome &outcome)
{
    return importReport(outcome).text();
}

} // namespace quor
