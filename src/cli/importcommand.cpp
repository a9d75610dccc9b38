/*
 * Runs the import command. It parses the options, opens the workbook, reads only the chosen sheet,
 * loads the month's column layout (read-only for a dry run) and maps the sheet's captions onto
 * those columns automatically. A RecordImport built from that mapping converts every row once. A
 * dry run then prints the sheet as CSV, the mapping and each row's outcome, and writes nothing.
 * Otherwise the rows are stored under the chosen duplicate policy and the counts are printed.
 * Formula cells without saved results stop a real import unless --allow-empty-formulas is given.
 */
#include "importcommand.h"

#include "consolemessages.h"
#include "monthlist.h"

#include "exchange/recordimport.h"

#include "data/monthkey.h"

using namespace Qt::Literals::StringLiterals;

namespace quor::cli {

namespace {

// Quotes a field only when it holds a comma, a quote or a line break, doubling the inner quotes:
// 5,"x" becomes "5,""x""".
QString csvField(const QString &text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    return u'"' + QString(text).replace(u"\""_s, u"\"\""_s) + u'"';
}

// The header row as wide as the sheet, each data row up to its last filled cell:
// one stray cell far out (XFD1048576) must not pad a million rows to 16,384 fields.
// Written from the cells held, the gaps as runs of commas.
void writeCsv(QTextStream &out, const SheetTable &sheet)
{
    const QList<SheetCell> &cells = sheet.cells();
    // at walks the cells once across all rows. This relies on cells() being ordered by row and
    // then by column.
    qsizetype at = 0;
    for (qsizetype r = 0; r < sheet.rowCount(); ++r) {
        QString line;
        qsizetype column = 0; // of the next field
        for (; at < cells.size() && cells.at(at).row == r; ++at) {
            // Adds one comma per column stepped over. After a cell in column 0, a cell in column 3
            // adds three commas, leaving two empty fields.
            line += QString(cells.at(at).column - column, u',') + csvField(cells.at(at).text);
            column = cells.at(at).column;
        }
        // Only the header row is padded to the sheet's width: with 5 columns and the last header
        // cell in column 2, two commas are added.
        if (r == 0 && sheet.columnCount() > column + 1)
            line += QString(sheet.columnCount() - column - 1, u',');
        out << line << '\n';
    }
}

} // namespace

int runImport(const CommandContext &context, const QStringList &arguments)
{
    QString month;
    QString file;
    QString sheetName;
    // Used when --on-duplicate is not given.
    QString onDuplicate = u"add"_s;
    bool dryRun = false;
    bool allowEmptyFormulas = false;
    QStringList args = arguments;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (option == "--month"_L1 || option == "--file"_L1 || option == "--sheet"_L1 || option == "--on-duplicate"_L1) {
            if (args.isEmpty()) {
                context.err << "quor-cli import: " << option << " needs a value\n";
                return ExitUsage;
            }
            const QString value = args.takeFirst();
            if (option == "--month"_L1)
                month = value;
            else if (option == "--file"_L1)
                file = value;
            else if (option == "--sheet"_L1)
                sheetName = value;
            else
                onDuplicate = value;
        } else if (option == "--dry-run"_L1) {
            dryRun = true;
        } else if (option == "--allow-empty-formulas"_L1) {
            allowEmptyFormulas = true;
        } else {
            context.err << "quor-cli import: unknown argument " << option << '\n';
            return ExitUsage;
        }
    }
    if (month.isEmpty() || file.isEmpty()) {
        context.err << "quor-cli import: --month and --file are required\n";
        return ExitUsage;
    }
    // Maps each accepted --on-duplicate word to a policy; any other word is a usage error.
    static const QHash<QString, DuplicatePolicy> policies = {
        {u"add"_s, DuplicatePolicy::Add}, {u"skip"_s, DuplicatePolicy::Skip}, {u"replace"_s, DuplicatePolicy::Replace}};
    if (!policies.contains(onDuplicate)) {
        context.err << "quor-cli import: --on-duplicate takes skip, replace or add\n";
        return ExitUsage;
    }
    // A reserved key is refused before any file is opened, with exit status 1 rather than a usage
    // error.
    if (isReservedMonthKey(month)) {
        context.err << "quor-cli import: " << reservedMonthKeyMessage(month) << '\n';
        return 1;
    }

    QString error;
    // Only the sheet to be imported is read.
    const std::optional<WorkbookFile> book = WorkbookFile::open(file, &error);
    // A workbook that opens but holds no sheets is treated like one that failed to open.
    if (!book || book->sheetNames().isEmpty()) {
        context.err << "确认选择的数据文件是正确的数据文件！\n" << file << ": " << error << '\n';
        return 1;
    }
    // Without --sheet the first sheet is taken; an unknown name gives a negative index and is
    // reported with the sheets available.
    const qsizetype sheetIndex = sheetName.isEmpty() ? 0 : book->indexOf(sheetName);
    if (sheetIndex < 0) {
        context.err << "读取数据表发生错误！\nno sheet " << sheetName << " (sheets: "
                    << book->sheetNames().join(u", "_s) << ")\n";
        return 1;
    }
    const std::optional<SheetTable> sheet = book->readSheet(sheetIndex, &error);
    if (!sheet) {
        context.err << "读取数据表发生错误！\n" << file << ": " << error << '\n';
        return 1;
    }

    ConsoleMessages messages(context.err);
    // A dry run opens the database read-only: it cannot change the file.
    const std::optional<MonthList> list =
        loadMonthColumns(context, messages, month, dryRun ? DataAccess::ReadOnly : DataAccess::ReadWrite);
    if (!list)
        return 1; // the data module or the month list has said why
    // The targets come from the list's columns alone, since loadMonthColumns loads no records.
    const QList<ImportTarget> targets = importTargets(list->model->listView(-1, {}));
    // The same mapping the window makes before anyone touches it.
    const SheetCaptions captions = findCaptions(*sheet, targets);
    // The mapping holds one entry per target, empty where no caption matched; the dry-run printout
    // indexes it that way.
    const QStringList mapping = autoMapColumns(targets, captions.names, {});
    const RecordImport import(targets, mapping, month, QDateTime::currentDateTime());
    // Any refusal stops the command before any row is converted.
    if (const QStringList refusals = import.refusals(); !refusals.isEmpty()) {
        context.err << "不能导入：\n" << refusals.join(u"\n"_s) << '\n';
        return 1;
    }
    const QStringList uncomputed = import.uncomputedCells(*sheet);
    if (!uncomputed.isEmpty()) {
        context.err << "以下单元格是公式，但文件中没有保存计算结果，导入后为空：\n";
        for (const QString &cell : uncomputed)
            context.err << "  " << cell << '\n';
        // A dry run only warns, since it writes nothing.
        if (!allowEmptyFormulas && !dryRun) {
            context.err << "quor-cli import: nothing imported; --allow-empty-formulas imports them empty\n";
            return 1;
        }
    }
    // The rows are converted once and serve both the dry-run report and the store.
    const QList<ImportedRow> rows = import.convertAll(*sheet);

    if (dryRun) {
        writeCsv(context.out, *sheet);
        // headerRow counts from zero, so adding 1 prints the sheet's row number.
        context.err << "sheet " << sheet->name << ", captions in row " << captions.headerRow + 1 << ", "
                    << captions.dataRowCount(*sheet) << " data rows\n";
        for (qsizetype t = 0; t < targets.size(); ++t) {
            if (!mapping.at(t).isEmpty())
                context.err << "  " << mapping.at(t) << " -> " << targets.at(t).field << '\n';
        }
        int wouldImport = 0;
        for (const ImportedRow &row : rows) {
            // Rows with any other outcome are neither counted nor listed.
            if (row.outcome == ImportedRow::Imported)
                ++wouldImport;
            else if (row.outcome == ImportedRow::Dropped)
                context.err << "  row " << row.sheetRow << " would be dropped: " << row.reason << '\n';
            else if (row.outcome == ImportedRow::Skipped)
                context.err << "  row " << row.sheetRow << " would be skipped: " << row.reason << '\n';
        }
        context.err << "dry run: " << wouldImport << " rows would be imported, nothing written\n";
        return 0;
    }

    // A failed store prints the summary and exits with 1. After a successful one, every count
    // below comes from the outcome.
    const ImportOutcome outcome =
        storeImportedRows(*list->session, rows, month, import.fieldColumns(), {}, policies.value(onDuplicate));
    if (!outcome.stored) {
        context.err << importSummary(outcome) << '\n';
        return 1;
    }
    context.out << "imported " << outcome.imported << '\n' << "dropped " << outcome.dropped.size() << '\n';
    for (const ImportedRow &row : outcome.dropped)
        context.out << "  row " << row.sheetRow << ": " << row.reason << '\n';
    context.out << "skipped " << outcome.skipped.size() << '\n';
    for (const ImportedRow &row : outcome.skipped)
        context.out << "  第 " << row.sheetRow << " 行" << row.reason << '\n';
    // Replacements and duplicates are printed only when non-zero.
    if (outcome.replaced > 0)
        context.out << "replaced " << outcome.replaced << '\n';
    if (outcome.duplicates > 0)
        context.out << "added beside earlier records of the same employee " << outcome.duplicates << '\n';
    // The records arrive computed: the columns their formulas replaced, and what the calculation found.
    for (const QString &column : outcome.computedColumns)
        context.out << "computed " << column << '\n';
    // Calculation problems are printed, with any \r turned into \n, but the exit status stays 0.
    if (!outcome.problems.isEmpty())
        context.err << recalcProblemsText(outcome.problems, int(outcome.problems.size())).replace(u'\r', u'\n')
                    << '\n';
    return 0;
}

} // namespace quor::cli
