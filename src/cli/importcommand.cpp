#include "importcommand.h"

#include "consolemessages.h"
#include "monthlist.h"

#include "exchange/recordimport.h"

#include "data/monthkey.h"

using namespace Qt::Literals::StringLiterals;

namespace quor::cli {

namespace {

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
    qsizetype at = 0;
    for (qsizetype r = 0; r < sheet.rowCount(); ++r) {
        QString line;
        qsizetype column = 0; // of the next field
        for (; at < cells.size() && cells.at(at).row == r; ++at) {
            line += QString(cells.at(at).column - column, u',') + csvField(cells.at(at).text);
            column = cells.at(at).column;
        }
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
    bool dryRun = false;
    QStringList args = arguments;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (option == "--month"_L1 || option == "--file"_L1 || option == "--sheet"_L1) {
            if (args.isEmpty()) {
                context.err << "quor-cli import: " << option << " needs a value\n";
                return ExitUsage;
            }
            const QString value = args.takeFirst();
            if (option == "--month"_L1)
                month = value;
            else if (option == "--file"_L1)
                file = value;
            else
                sheetName = value;
        } else if (option == "--dry-run"_L1) {
            dryRun = true;
        } else {
            context.err << "quor-cli import: unknown argument " << option << '\n';
            return ExitUsage;
        }
    }
    if (month.isEmpty() || file.isEmpty()) {
        context.err << "quor-cli import: --month and --file are required\n";
        return ExitUsage;
    }
    if (isReservedMonthKey(month)) {
        context.err << "quor-cli import: " << reservedMonthKeyMessage(month) << '\n';
        return 1;
    }

    QString error;
    // Only the sheet to be imported is read.
    const std::optional<WorkbookFile> book = WorkbookFile::open(file, &error);
    if (!book || book->sheetNames().isEmpty()) {
        context.err << "确认选择的数据文件是正确的数据文件！\n" << file << ": " << error << '\n';
        return 1;
    }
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
        loadMonthList(context, messages, month, dryRun ? DataAccess::ReadOnly : DataAccess::ReadWrite);
    if (!list)
        return 1; // the data module or the month list has said why
    const QList<ImportTarget> targets = importTargets(list->model->listView(-1, {}));
    const QStringList mapping = autoMapColumns(targets, sheet->columnNames(), {});
    const RecordImport import(targets, mapping, month, QDateTime::currentDateTime());
    const QList<ImportedRow> rows = import.convertAll(*sheet);

    if (dryRun) {
        writeCsv(context.out, *sheet);
        context.err << "sheet " << sheet->name << ", " << sheet->dataRowCount() << " data rows\n";
        for (qsizetype t = 0; t < targets.size(); ++t) {
            if (!mapping.at(t).isEmpty())
                context.err << "  " << mapping.at(t) << " -> " << targets.at(t).field << '\n';
        }
        int wouldImport = 0;
        for (const ImportedRow &row : rows) {
            if (row.outcome == ImportedRow::Imported)
                ++wouldImport;
            else if (row.outcome == ImportedRow::Dropped)
                context.err << "  row " << row.sheetRow << " would be dropped: " << row.reason << '\n';
        }
        context.err << "dry run: " << wouldImport << " rows would be imported, nothing written\n";
        return 0;
    }

    const ImportOutcome outcome = storeImportedRows(*list->session, rows, month, import.fieldColumns());
    if (!outcome.stored) {
        context.err << importSummary(outcome) << '\n';
        return 1;
    }
    context.out << "imported " << outcome.imported << '\n' << "dropped " << outcome.dropped.size() << '\n';
    for (const ImportedRow &row : outcome.dropped)
        context.out << "  row " << row.sheetRow << ": " << row.reason << '\n';
    // The records arrive computed: the columns their formulas replaced, and what the calculation found.
    for (const QString &column : outcome.computedColumns)
        context.out << "computed " << column << '\n';
    if (!outcome.problems.isEmpty())
        context.err << recalcProblemsText(outcome.problems, int(outcome.problems.size())).replace(u'\r', u'\n')
                    << '\n';
    return 0;
}

} // namespace quor::cli
