/*
 * Tests the wage-sheet import. autoMapColumns pairs sheet headings with import targets, and
 * RecordImport turns each sheet row into an ImportedRow marked Imported, Dropped or Empty.
 * storeImportedRows then writes the imported rows to TGZ, computes formula items, tax and totals,
 * and returns an ImportOutcome that importSummary and importReport turn into text. Tests that
 * store data first open a Session over a TestFolder and call loadParameters. Each data-driven slot
 * reads its cases through QFETCH columns filled by its _data method.
 */
#include "exchange/recordimport.h"
#include "exchangetest.h"
#include "calc/cumulativetax.h"
#include "calc/monthrecalc.h"
#include "data/programstate.h"
#include "data/recordlistmodel.h"
#include "data/session.h"
#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <bit>

using namespace Qt::Literals::StringLiterals;
using namespace exchangetest;
using quor::ImportedRow;

// The column mapping and row conversion of the import, over worksheets that
// LibreOffice wrote with the wage list's captions.
class TestRecordImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void automaticMapping_data();
    void automaticMapping();
    void rowsOfALibreOfficeSheet_data();
    void rowsOfALibreOfficeSheet();
    void numberCellsImportAsTheirText_data();
    void numberCellsImportAsTheirText();
    void staleMappingDropsEveryRow();
    void storesRowsAndTotalsInOneGo();
    void importedRecordsArriveComputed_data();
    void importedRecordsArriveComputed();
    void earlierRecordsKeepVersionWhenTotalsStand();
    void largeSheetKeepsEachRowItsOwn();
    void idDocumentImported_data();
    void idDocumentImported();
};

namespace {

// Built once from importTargets() with no list view. Every expected mapping below has ten entries,
// one per target and in target order.
const QList<quor::ImportTarget> targets = importTargets();

// Fixed clock handed to every RecordImport. Rows carry it as LOGTime, and the store test reads it
// back from SQL.
const QDateTime now(QDate(2024, 2, 1), QTime(9, 30));

} // namespace

void TestRecordImport::automaticMapping_data()
{
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<QStringList>("current");
    QTest::addColumn<QStringList>("expected");

    // Entry i of an expected mapping is the heading chosen for target i, or empty when none
    // matches. Here the three captions land at indexes 0, 2 and 4.
    QTest::newRow("captions map themselves")
        << QStringList{u"部门"_s, u"姓名"_s, u"出勤天数"_s} << QStringList()
        << QStringList{u"部门"_s, QString(), u"姓名"_s, QString(), u"出勤天数"_s, QString(), QString(), QString(), QString(), QString()};
    // A lower-case heading still fills the last target, so the comparison ignores case.
    QTest::newRow("letter case does not matter")
        << QStringList{u"email"_s} << QStringList()
        << QStringList{QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(), u"email"_s};
    // Headings without a group prefix still reach the item targets at indexes 5 and 6.
    QTest::newRow("an item name alone matches its caption")
        << QStringList{u"基本工资"_s, u"养老保险"_s} << QStringList()
        << QStringList{QString(), QString(), QString(), QString(), QString(), u"基本工资"_s, u"养老保险"_s, QString(), QString(), QString()};
    // The current mapping has only six entries and comes back padded to ten. Index 2 moves from 名字
    // to the matching 姓名, while index 5 keeps 工资, a sheet heading that matches no caption.
    QTest::newRow("unmatched rows keep their mapping")
        << QStringList{u"姓名"_s, u"工资"_s} << QStringList{QString(), QString(), u"名字"_s, QString(), QString(), u"工资"_s}
        << QStringList{QString(), QString(), u"姓名"_s, QString(), QString(), u"工资"_s, QString(), QString(), QString(), QString()};
}

void TestRecordImport::automaticMapping()
{
    QFETCH(QStringList, headings);
    QFETCH(QStringList, current);
    QFETCH(QStringList, expected);
    // The expected list is compared whole, so its length must equal the target count.
    QCOMPARE(quor::autoMapColumns(targets, headings, current), expected);
    // findField matches regardless of case, since an upper-cased heading is still found at its
    // index. A heading that is absent gives -1.
    QCOMPARE(quor::findField(headings, headings.last().toUpper()), headings.size() - 1);
    QCOMPARE(quor::findField(headings, u"没有"_s), -1);
}

void TestRecordImport::rowsOfALibreOfficeSheet_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xls") << u"import.xls"_s;
    QTest::newRow("xlsx") << u"import.xlsx"_s;
}

void TestRecordImport::rowsOfALibreOfficeSheet()
{
    QFETCH(QString, file);
    QString error;
    // fixture resolves the name to the test data folder. On failure, error holds the text QVERIFY2
    // prints.
    const auto book = quor::readWorkbook(fixture(file), &error);
    QVERIFY2(book, qPrintable(error));
    const quor::SheetTable &sheet = book->sheets.first();
    QCOMPARE(sheet.name, u"导入"_s);
    const QStringList mapping = quor::autoMapColumns(targets, sheet.columnNames(), {});
    // count(QString()) counts the targets left unmapped.
    QCOMPARE(mapping.count(QString()), 1); // all but EMail
    // The period string and the timestamp are stamped on every imported row as GZMonth and
    // LOGTime.
    const quor::RecordImport import(targets, mapping, u"202401"_s, now);
    const QList<ImportedRow> rows = import.convertAll(sheet);
    // Every data row below the caption yields one ImportedRow, Empty and Dropped ones included, so
    // five sheet rows give five entries.
    QCOMPARE(rows.size(), 5);

    const ImportedRow &first = rows.at(0);
    QCOMPARE(first.outcome, ImportedRow::Imported);
    // sheetRow counts from 1 and includes the caption row, so the first data row is row 2.
    QCOMPARE(first.sheetRow, 2);
    // The code keeps its leading zeros as text, and money and day columns become doubles. Long
    // phone and bank numbers stay text, so no digit is lost to a double.
    QCOMPARE(first.values.value(u"EmpCode"_s), QVariant(u"001"_s));
    QCOMPARE(first.values.value(u"WorkDays"_s), QVariant(22.0));
    QCOMPARE(first.values.value(u"GZ1"_s), QVariant(3500.0));
    QCOMPARE(first.values.value(u"MobileCode"_s), QVariant(u"13812345678"_s));
    QCOMPARE(first.values.value(u"BankNo"_s), QVariant(u"6222021234567890"_s));
    QCOMPARE(first.values.value(u"GZMonth"_s), QVariant(u"202401"_s));
    QCOMPARE(first.values.value(u"LOGTime"_s), QVariant(now));
    // An unmapped target is missing from values altogether, not present as null.
    QVERIFY(!first.values.contains(u"EMail"_s));

    const ImportedRow &second = rows.at(1);
    QCOMPARE(second.outcome, ImportedRow::Imported);
    QCOMPARE(second.values.value(u"ZWName"_s), QVariant(u" "_s)); // no job title: one blank
    QVERIFY(second.values.contains(u"KK1"_s));
    QVERIFY(second.values.value(u"KK1"_s).isNull()); // an empty money cell leaves the field empty
    QCOMPARE(second.values.value(u"WorkDays"_s), QVariant(21.5));
    QCOMPARE(second.values.value(u"BankNo"_s), QVariant(u"6222021234567890123"_s));

    const ImportedRow &letters = rows.at(2);
    // Text that is not a number in a money column drops the whole row. The reason names both the
    // heading and the offending cell text.
    QCOMPARE(letters.outcome, ImportedRow::Dropped);
    QCOMPARE(letters.sheetRow, 4);
    QVERIFY2(letters.reason.contains(u"应发工资|基本工资"_s) && letters.reason.contains(u"三千"_s),
             qPrintable(letters.reason));

    // A blank row is reported as Empty but still takes up a sheet row: the next row is sheet row
    // 6, not 5.
    QCOMPARE(rows.at(3).outcome, ImportedRow::Empty);
    QCOMPARE(rows.at(4).outcome, ImportedRow::Imported);
    QCOMPARE(rows.at(4).values.value(u"KK1"_s), QVariant(250.25));
    QCOMPARE(rows.at(4).sheetRow, 6);
}

void TestRecordImport::numberCellsImportAsTheirText_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<double>("value");
    // Columns per case: the file format, the number written, the text the cell should show, and
    // whether the read cell still holds the number.
    QTest::addColumn<QString>("shown");   // the text a text column takes
    QTest::addColumn<bool>("carried");    // the cell brings its number
    // Every case runs for both formats. The lambda prefixes the row name with the format and adds
    // the format as the first column.
    for (const QString &suffix : {u"xls"_s, u"xlsx"_s}) {
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::addRow("%s %s", name, qPrintable(suffix)) << suffix;
        };
        row("amount") << 3500.25 << u"3500.25"_s << true;
        row("whole") << 22.0 << u"22"_s << true;
        row("negative") << -12.5 << u"-12.5"_s << true;
        // Negative zero shows as plain "0", with no sign.
        row("negative zero") << -0.0 << u"0"_s << true;
        // A tiny fraction shows in positional notation, not with an exponent.
        row("small fraction") << 1.5e-7 << u"0.00000015"_s << true;
        // Shown with 15 digits as spreadsheets do: the number is what that text says.
        row("more digits than shown") << 1234.567890123456 << u"1234.56789012346"_s << false;
    }
    // A whole number past 15 digits: .xls holds the double, shown with all its
    // digits; .xlsx as the file writes it (16 digits and an exponent), not rounded further.
    QTest::newRow("19-digit whole xls") << u"xls"_s << 6222021234567890123.0 << u"6222021234567889920"_s << true;
    // The shown text carries fewer significant digits than the double written, so the cell keeps
    // no number and the import must work from the text.
    QTest::newRow("19-digit whole xlsx") << u"xlsx"_s << 6222021234567890123.0 << u"6222021234567890000"_s << false;
}

// A number cell gives every column what its text would: the text column the
// text, the number column the number that text reads as.
void TestRecordImport::numberCellsImportAsTheirText()
{
    QFETCH(QString, suffix);
    QFETCH(double, value);
    QFETCH(QString, shown);
    QFETCH(bool, carried);
    // Writes a one-row sheet with the same value in a text column, a money column and the bank
    // column, then reads it back through the importer's reader.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"numbers."_s + suffix);
    quor::SheetOutput out;
    out.rows = {{u"姓名"_s, u"应发工资|基本工资"_s, u"银行帐号"_s}, {value, value, value}};
    QString error;
    QVERIFY2(quor::writeWorkbook(path, out, &error), qPrintable(error));
    const auto book = quor::readWorkbook(path, &error);
    QVERIFY2(book, qPrintable(error));
    const quor::SheetTable &sheet = book->sheets.first();
    // Every cell of the data row holds the same value, so checking one cell's text and number is
    // enough.
    const quor::SheetCell *cell = sheet.cellAt(1, 1);
    QVERIFY(cell);
    QCOMPARE(cell->text, shown);
    QCOMPARE(cell->number.has_value(), carried);

    // Mapping by caption sends the three headings to EmpName, GZ1 and BankNo.
    const QList<ImportedRow> rows =
        quor::RecordImport(targets, quor::autoMapColumns(targets, sheet.columnNames(), {}), u"202401"_s, now)
            .convertAll(sheet);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().outcome, ImportedRow::Imported);
    const quor::RowValues &values = rows.first().values;
    // Both text targets take the shown text, not a formatting of the raw double.
    QCOMPARE(values.value(u"EmpName"_s), QVariant(shown));
    QCOMPARE(values.value(u"BankNo"_s), QVariant(shown));
    // readTypedNumber parses the shown text the way a typed entry would be parsed. GZ1 must equal
    // that parse, not the cell's double: for the 1234.567890123456 case the stored amount is
    // 1234.56789012346.
    const std::optional<double> read = quor::readTypedNumber(shown);
    QVERIFY(read);
    QCOMPARE(values.value(u"GZ1"_s).typeId(), QMetaType::Double);
    // Bit for bit: the stored amount must not differ in its last digit either.
    QCOMPARE(std::bit_cast<quint64>(values.value(u"GZ1"_s).toDouble()), std::bit_cast<quint64>(*read));
    // GZ1 is the only income item, so the computed YFTotal equals it.
    QCOMPARE(values.value(u"YFTotal"_s).toDouble(), *read);
}

void TestRecordImport::staleMappingDropsEveryRow()
{
    const auto book = quor::readWorkbook(fixture(u"import.xls"_s));
    QVERIFY(book);
    // A list constructed with a size holds that many empty strings, one per target, so only the
    // two indexes set below are mapped.
    QStringList mapping(targets.size());
    mapping[2] = u"姓名"_s;
    // No heading of this name exists in the fixture, so every row that is not blank must fail on
    // it.
    mapping[4] = u"天数"_s; // from an earlier worksheet
    const quor::RecordImport import(targets, mapping, u"202401"_s, now);
    for (const ImportedRow &row : import.convertAll(book->sheets.first())) {
        if (row.outcome == ImportedRow::Empty)
            continue;
        QCOMPARE(row.outcome, ImportedRow::Dropped);
        // The drop reason names the heading that cannot be found.
        QVERIFY(row.reason.contains(u"天数"_s));
    }
}

void TestRecordImport::storesRowsAndTotalsInOneGo()
{
    TestFolder tf;
    // A record of the month that no list shows, with totals out of date.
    NewRecord old{u"202401"_s, {}, {}, u"旧记录"_s, {100}, {30}, 0, 0, 0, {}};
    // If these two fields counted, the totals would be 150/35/115. The expected 100/30/70 shows
    // they are left out.
    old.fields = {{u"GZ30"_s, 50}, {u"KK15"_s, 5}};
    addRecord(tf, old);
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QVERIFY(session.dm.isOpen());
    // loadParameters must succeed before storing, because it fills session.state from the
    // database.
    QVERIFY(quor::loadParameters(session.dm, session.state));
    const auto book = quor::readWorkbook(fixture(u"import.xlsx"_s));
    QVERIFY(book);
    const quor::SheetTable &sheet = book->sheets.first();
    const quor::RecordImport import(targets, quor::autoMapColumns(targets, sheet.columnNames(), {}), u"202401"_s, now);
    // Called without field columns, unlike the computation tests further down.
    const quor::ImportOutcome outcome = quor::storeImportedRows(session, import.convertAll(sheet), u"202401"_s);
    QVERIFY(outcome.stored);
    // Same shape as the xls fixture's rows: three imported, one blank, one dropped at sheet row 4.
    QCOMPARE(outcome.imported, 3);
    QCOMPARE(outcome.emptyRows, 1);
    QCOMPARE(outcome.dropped.size(), 1);
    QCOMPARE(outcome.dropped.first().sheetRow, 4);
    // The summary must report the imported count and quote the dropped row's number and its bad
    // text.
    const QString summary = quor::importSummary(outcome);
    QVERIFY2(summary.startsWith(u"导入数据结束！"_s) && summary.contains(u"共导入 3 条记录"_s)
                 && summary.contains(u"第 4 行"_s) && summary.contains(u"三千"_s),
             qPrintable(summary));

    // Returns the first cell of a query's result as text.
    const auto value = [&](const QString &sql) { return session.dm.GetDataBySQL(sql).value; };
    // Joins YFTotal, KKTotal and GZTotal with '/' for the first record of the given name, binding
    // the name as a parameter.
    const auto totals = [&](const QString &name) {
        QStringList t;
        for (const QString &column : {u"YFTotal"_s, u"KKTotal"_s, u"GZTotal"_s})
            t.append(session.dm.GetDataBySQL(u"select %1 from TGZ where EmpName=?"_s.arg(column), {name}).value);
        return t.join(u'/');
    };
    // Four records: the earlier one plus the three imported.
    QCOMPARE(value(u"select count(*) from TGZ where GZMonth='202401'"_s), u"4"_s);
    // The old record gets its totals as the editor shows them: of the shown items only, its
    // formula items as they stand.
    QCOMPARE(totals(u"旧记录"_s), u"100/30/70"_s);
    // The new records computed as the editor computes them: insurances from the formulas, totals of the shown items.
    QCOMPARE(totals(u"张三"_s), u"3500/612.5/2887.5"_s);
    // The blank job title is stored as one space, and the 19-digit bank number is stored whole as
    // text.
    QCOMPARE(value(u"select ZWName||'|'||BankNo from TGZ where EmpName='李四'"_s), u" |6222021234567890123"_s);
    // LOGTime is stored as date text with seconds and a space between date and time.
    QCOMPARE(value(u"select LOGTime from TGZ where EmpName='赵六'"_s), u"2024-02-01 09:30:00"_s);

    // The same sheet again gives every employee a second record.
    QCOMPARE(quor::storeImportedRows(session, import.convertAll(sheet), u"202401"_s).imported, 3);
    // Records are never matched against existing ones, so importing again adds a second row for
    // each person.
    QCOMPARE(value(u"select count(*) from TGZ where GZMonth='202401' and EmpName='张三'"_s), u"2"_s);
}

// Every stored figure of the records, in ID order, at full precision.
QList<QVariantList> storedFigures(const quor::TDM &dm)
{
    // ID comes first so the rows of two snapshots line up.
    QStringList columns{u"ID"_s};
    // Every item column of each side up to its maximum, then the three totals, so any changed
    // figure shows up in the comparison.
    for (quor::ItemSide side : quor::kItemSides) {
        for (int n = 1; n <= quor::maxItems(side); ++n)
            columns.append(quor::itemColumnName(side, n));
    }
    columns += {u"YFTotal"_s, u"KKTotal"_s, u"GZTotal"_s};
    QSqlQuery query(dm.ADOLocal());
    QList<QVariantList> figures;
    // A failed query returns an empty list. The caller's check for three rows then fails.
    if (!query.exec(u"select "_s + columns.join(u',') + u" from TGZ order by ID"_s))
        return figures;
    while (query.next()) {
        QVariantList row;
        // Values are kept as QVariant, so snapshots are compared exactly, not after rounding.
        for (int c = 0; c < columns.size(); ++c)
            row.append(query.value(c));
        figures.append(row);
    }
    return figures;
}

// An imported sheet that has only the typed items arrives with its formula
// items, its income tax and its totals computed, as the editor computes them:
// a recomputation afterwards changes nothing. A month whose tax adds up the
// year stores the rows first; any other computes them before storing.
void TestRecordImport::importedRecordsArriveComputed_data()
{
    QTest::addColumn<QString>("taxFormula");
    QTest::addColumn<QString>("first");  // 张三's deductions | totals
    QTest::addColumn<QString>("second"); // 李四's
    // The two rows differ only in KK5 and the totals. 张三's KK total is 3845 against 4440, a gap of
    // 595 = 940 − 345.
    QTest::newRow("cumulative tax: stored, then computed")
        << quor::cumulativeTaxFormula() << u"1600.00/400.00/100.00/1400.00/345.00|20000.00/3845.00/16155.00"_s
        << u"280.01/70.00/17.50/245.01/0.00|3500.10/612.52/2887.58"_s;
    // 李四 is the same in both cases: 3500.10 is under the threshold, so no tax. 8 % is 280.008 →
    // 280.01, 2 % is 70.002 → 70.00, 0.5 % is 17.5005 → 17.50, 7 % is 245.007 → 245.01. They sum
    // to 612.52, leaving 2887.58.
    QTest::newRow("monthly tax: computed, then stored")
        << quor::WageCalculation::taxFormula() << u"1600.00/400.00/100.00/1400.00/940.00|20000.00/4440.00/15560.00"_s
        << u"280.01/70.00/17.50/245.01/0.00|3500.10/612.52/2887.58"_s;
}

void TestRecordImport::importedRecordsArriveComputed()
{
    QFETCH(QString, taxFormula);
    QFETCH(QString, first);
    QFETCH(QString, second);
    TestFolder tf;
    addMonth(tf, u"202401"_s);
    copyBaseItems(tf, u"202401"_s);
    // Only KK5 gets the tax formula under test. The other items keep the month's copied base
    // settings.
    updateItems(tf, u"202401"_s, {{u"CalcStr"_s, taxFormula}}, {u"KK5"_s});
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QVERIFY(quor::loadParameters(session.dm, session.state));
    // The typed 养老保险 values are replaced by the formula: 999 becomes 20000 × 0.08 = 1600.
    const quor::SheetTable sheet(QString(), {{u"部门"_s, u"职员编码"_s, u"姓名"_s, u"应发工资|基本工资"_s, u"应扣/代扣工资|养老保险"_s},
                  {u"财务部"_s, u"001"_s, u"张三"_s, u"20000"_s, u"999"_s},
                  {u"人事部"_s, u"002"_s, u"李四"_s, u"3500.10"_s, QString()},
                  {u"人事部"_s, u"003"_s, u"王五"_s, u"0.1"_s, u"0.2"_s}});
    const quor::RecordImport import(targets, quor::autoMapColumns(targets, sheet.columnNames(), {}), u"202401"_s, now);
    // With the import's field columns passed in, the outcome lists the mapped column whose item is
    // computed from a formula.
    const quor::ImportOutcome outcome =
        quor::storeImportedRows(session, import.convertAll(sheet), u"202401"_s, import.fieldColumns());
    QVERIFY(outcome.stored);
    QCOMPARE(outcome.imported, 3);
    QVERIFY(outcome.problems.isEmpty());
    const QString column = u"“应扣/代扣工资|养老保险”列（工资项目[养老保险]，公式 ([基本工资]+[岗位工资])*0.08）"_s;
    QCOMPARE(outcome.computedColumns, QStringList{column});
    QVERIFY2(quor::importSummary(outcome).contains(column), qPrintable(quor::importSummary(outcome)));
    // FakeMessages collects anything the store shows the user. Nothing may be shown here.
    QVERIFY(messages.entries.isEmpty());

    // 20,000 less 8 %, 2 %, 0.5 % and 7 % leaves 16,500; of the 11,500 above the
    // threshold January withholds 3 %, a month's table 10 % less 210.
    const auto figures = [&](const QString &name) -> QString {
        QSqlQuery query(session.dm.ADOLocal());
        query.prepare(u"select KK1, KK2, KK3, KK4, KK5, YFTotal, KKTotal, GZTotal from TGZ where EmpName=?"_s);
        query.addBindValue(name);
        QStringList deductions, totals;
        if (query.exec() && query.next()) {
            // The first five values are KK1 to KK5, the last three the totals, each formatted with
            // two decimals.
            for (int c = 0; c < 8; ++c)
                (c < 5 ? deductions : totals).append(QString::number(query.value(c).toDouble(), 'f', 2));
        }
        return deductions.join(u'/') + u'|' + totals.join(u'/');
    };
    QCOMPARE(figures(u"张三"_s), first);
    QCOMPARE(figures(u"李四"_s), second);

    // Snapshot of all three records at full precision, the third one included.
    const QList<QVariantList> before = storedFigures(session.dm);
    QCOMPARE(before.size(), 3);
    const quor::RecalcOutcome recomputed = quor::recomputeMonths(session, {u"202401"_s});
    QVERIFY2(recomputed.stored(), qPrintable(recomputed.error));
    // A recomputation of the month must leave every stored figure exactly as the import wrote it.
    QCOMPARE(storedFigures(session.dm), before);
}

// An import brings the month's earlier records to the totals the editor
// shows; one whose totals already stand is not written again, so a clerk who
// has it open is not told it was changed.
void TestRecordImport::earlierRecordsKeepVersionWhenTotalsStand()
{
    TestFolder tf;
    addMonth(tf, u"202401"_s);
    copyBaseItems(tf, u"202401"_s);
    // Clears every item formula, so only the totals can change.
    updateItems(tf, u"202401"_s, {{u"CalcStr"_s, u""_s}});
    // Stored totals already agree with its single 1000 pay item.
    addRecord(tf, {.month = u"202401"_s, .name = u"对"_s, .gz = {1000}, .yfTotal = 1000, .kkTotal = 0, .gzTotal = 1000});
    // Same pay, but totals stored as zero, so the import must rewrite them.
    addRecord(tf, {.month = u"202401"_s, .name = u"旧"_s, .gz = {1000}, .yfTotal = 0, .kkTotal = 0, .gzTotal = 0});
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QVERIFY(quor::loadParameters(session.dm, session.state));
    // Returns "RowVer|YFTotal" for a name, or "missing" when no row is found.
    const auto stored = [&](const QString &name) -> QString {
        QSqlQuery query(session.dm.ADOLocal());
        query.prepare(u"select RowVer, YFTotal from TGZ where EmpName=?"_s);
        query.addBindValue(name);
        if (!query.exec() || !query.next())
            return u"missing"_s;
        return query.value(0).toString() + u'|' + QString::number(query.value(1).toDouble(), 'f', 2);
    };
    // Taken before the import, so an unchanged RowVer afterwards shows the row was not written.
    const QString standing = stored(u"对"_s);
    const quor::SheetTable sheet(QString(), {{u"姓名"_s, u"应发工资|基本工资"_s}, {u"新"_s, u"3000"_s}});
    const quor::RecordImport import(targets, quor::autoMapColumns(targets, sheet.columnNames(), {}), u"202401"_s, now);
    const quor::ImportOutcome outcome = quor::storeImportedRows(session, import.convertAll(sheet), u"202401"_s);
    QVERIFY(outcome.stored);
    QCOMPARE(stored(u"对"_s), standing);
    QCOMPARE(stored(u"旧"_s).section(u'|', 1), u"1000.00"_s);
    // The rewritten record ends up with a positive RowVer.
    QVERIFY(stored(u"旧"_s).section(u'|', 0, 0).toInt() > 0);
}

void TestRecordImport::idDocumentImported_data()
{
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("stored"); // IDType|IDNo
    QTest::addColumn<bool>("warned");

    // Blanks around the type and the number are trimmed before storing.
    QTest::newRow("证件类型 and 身份证号码, blanks around")
        << QStringList{u"姓名"_s, u"证件类型"_s, u"身份证号码"_s}
        << QStringList{u"张三"_s, u" 居民身份证 "_s, u" 11010519491231002X "_s} << u"居民身份证|11010519491231002X"_s
        << false;
    // Without a type column, the 身份证号 heading supplies 居民身份证 as the type.
    QTest::newRow("身份证号 alone: the column's default type")
        << QStringList{u"姓名"_s, u"身份证号"_s} << QStringList{u"张三"_s, u"440524188001010014"_s}
        << u"居民身份证|440524188001010014"_s << false;
    // A malformed resident number is still stored, with a warning added.
    QTest::newRow("证件号码 with a wrong check digit: warned, imported")
        << QStringList{u"姓名"_s, u"证件号码"_s} << QStringList{u"张三"_s, u"110101199003070012"_s}
        << u"居民身份证|110101199003070012"_s << true;
    // A number shown with an exponent is stored as that text and warned about.
    QTest::newRow("a number cell that lost its last digits: warned")
        << QStringList{u"姓名"_s, u"身份证号码"_s} << QStringList{u"张三"_s, u"1.10105194912310E+17"_s}
        << u"居民身份证|1.10105194912310E+17"_s << true;
    // The short type 身份证 is stored under its full name, and the lower-case x is kept as typed.
    QTest::newRow("身份证 as the type: the full name")
        << QStringList{u"姓名"_s, u"证件类型"_s, u"证件号码"_s}
        << QStringList{u"张三"_s, u"身份证"_s, u"11010519491231002x"_s} << u"居民身份证|11010519491231002x"_s << false;
    QTest::newRow("empty type cell: the resident identity card")
        << QStringList{u"姓名"_s, u"证件类型"_s, u"证件号码"_s} << QStringList{u"张三"_s, QString(), u"440524188001010014"_s}
        << u"居民身份证|440524188001010014"_s << false;
    // Numbers under other document types are not checked, so they never warn.
    QTest::newRow("foreign passport: not checked")
        << QStringList{u"姓名"_s, u"证件类型"_s, u"证件号码"_s} << QStringList{u"张三"_s, u"外国护照"_s, u"0012345678"_s}
        << u"外国护照|0012345678"_s << false;
}

// The ID document comes in under the names clerks give its columns, whether or
// not the list shows it, and is stored as text; a resident number that is not
// well formed is imported and named in the closing report.
void TestRecordImport::idDocumentImported()
{
    QFETCH(QStringList, headings);
    QFETCH(QStringList, cells);
    QFETCH(QString, stored);
    QFETCH(bool, warned);
    TestFolder tf;
    addMonth(tf, u"202401"_s);
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QVERIFY(quor::loadParameters(session.dm, session.state));
    // The list as it starts: 证件类型 and 证件号码 hidden.
    const QList<quor::ImportTarget> listTargets = quor::importTargets(quor::RecordListModel().listView());
    const quor::SheetTable sheet(QString(), {headings, cells});
    const QStringList mapping = quor::autoMapColumns(listTargets, sheet.columnNames(), {});
    // Each heading fills exactly one target, and every other target stays empty.
    QCOMPARE(mapping.count(QString()), listTargets.size() - headings.size());
    const quor::RecordImport import(listTargets, mapping, u"202401"_s, now);
    const quor::ImportOutcome outcome = quor::storeImportedRows(session, import.convertAll(sheet), u"202401"_s);
    QVERIFY(outcome.stored);
    QCOMPARE(outcome.imported, 1);
    // The month holds only the one imported record, so this query reads it.
    QCOMPARE(session.dm.GetDataBySQL(u"select IDType || '|' || IDNo from TGZ"_s).value, stored);
    const quor::ImportReport report = quor::importReport(outcome);
    QCOMPARE(outcome.idWarnings.size(), warned ? 1 : 0);
    if (warned) {
        QVERIFY2(report.summary.contains(u"1 条记录的证件号码有误"_s), qPrintable(report.summary));
        // The warning cites sheet row 2, the only data row, and also appears among the report
        // lines.
        QVERIFY2(report.lines.contains(outcome.idWarnings.first()) && outcome.idWarnings.first().startsWith(u"第 2 行：证件号码["_s),
                 qPrintable(report.lines.join(u'\n')));
    } else {
        QVERIFY2(!report.summary.contains(u"证件号码"_s), qPrintable(report.summary));
    }
}

// A sheet of thousands of rows is converted and computed in parts on other
// threads while rows are stored: every record still gets its own figures, and
// the problems and skipped rows come in sheet order with their row numbers.
void TestRecordImport::largeSheetKeepsEachRowItsOwn()
{
    TestFolder tf;
    addMonth(tf, u"202401"_s);
    copyBaseItems(tf, u"202401"_s);
    // Clears all formulas first, then gives KK2 alone a base/post quotient.
    updateItems(tf, u"202401"_s, {{u"CalcStr"_s, u""_s}});
    updateItems(tf, u"202401"_s, {{u"CalcStr"_s, u"[基本工资]/[岗位工资]"_s}}, {u"KK2"_s});
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QVERIFY(quor::loadParameters(session.dm, session.state));
    QList<QStringList> cells{{u"姓名"_s, u"应发工资|基本工资"_s, u"应发工资|岗位工资"_s}};
    QList<int> zeroRows, skippedRows;
    // 4600 rows, two of which become 合计 rows, leaving 4598 records.
    for (int i = 0; i < 4600; ++i) {
        // Taken before the append, with the caption at sheet row 1, so the first data row is row
        // 2.
        const int sheetRow = int(cells.size()) + 1;
        if (i == 300 || i == 3000) {
            cells.append({u"合计"_s, u"1"_s, u"1"_s});
            skippedRows.append(sheetRow);
            continue;
        }
        // post is 0 for i = 0, 700, 1400, 2100, 2800, 3500 and 4200, seven rows that divide by
        // zero. Otherwise it runs from 1 to 50.
        const int post = i % 700 == 0 ? 0 : 1 + i % 50;
        if (post == 0)
            zeroRows.append(sheetRow);
        cells.append({u"员工%1"_s.arg(i), QString::number(1000 + i), QString::number(post)});
    }
    const quor::SheetTable sheet(QString(), cells);
    // Only three targets, so the mapping covers just these headings.
    const QList<quor::ImportTarget> three{
        {u"姓名"_s, u"EmpName"_s}, {u"应发工资|基本工资"_s, u"GZ1"_s}, {u"应发工资|岗位工资"_s, u"GZ2"_s}};
    const quor::RecordImport import(three, quor::autoMapColumns(three, sheet.columnNames(), {}), u"202401"_s, now);
    const QList<ImportedRow> rows = import.convertAll(sheet);
    QCOMPARE(rows.size(), cells.size() - 1);
    // Every 97th row converted on its own must match the batch result, row number, outcome and
    // values alike.
    for (qsizetype r = 0; r < rows.size(); r += 97) {
        const ImportedRow one = import.convert(sheet, r);
        QCOMPARE(rows.at(r).sheetRow, one.sheetRow);
        QCOMPARE(rows.at(r).outcome, one.outcome);
        // values() lists the values in key order, so the two maps compare field by field.
        QCOMPARE(rows.at(r).values.values(), one.values.values());
    }

    const quor::ImportOutcome outcome = quor::storeImportedRows(session, rows, u"202401"_s, import.fieldColumns());
    QVERIFY(outcome.stored);
    // 4600 rows less the two 合计 rows.
    QCOMPARE(outcome.imported, 4598);
    QList<int> skipped;
    for (const ImportedRow &row : outcome.skipped)
        skipped.append(row.sheetRow);
    QCOMPARE(skipped, skippedRows);
    QList<int> problemRows;
    for (const quor::RecalcProblem &problem : outcome.problems)
        problemRows.append(problem.row);
    // Problems come in sheet order: exactly the seven zero-post rows.
    QCOMPARE(problemRows, zeroRows);
    QVERIFY(outcome.problems.first().problem.reason.contains(u"除数为零"_s));

    // Each record holds the figures of its own row: its name gives its base pay.
    QSqlQuery query(session.dm.ADOLocal());
    QVERIFY(query.exec(u"select EmpName, GZ1, GZ2, KK2, YFTotal, GZTotal from TGZ order by ID"_s));
    int checked = 0;
    while (query.next()) {
        // mid(2) drops the two-character 员工 prefix to recover i.
        const int i = query.value(0).toString().mid(2).toInt();
        const double base = 1000 + i;
        const double post = i % 700 == 0 ? 0 : 1 + i % 50;
        QCOMPARE(query.value(1).toDouble(), base);
        QCOMPARE(query.value(2).toDouble(), post);
        // For example, i = 2 gives base 1002 and post 3, so share = 334.00. A zero post leaves KK2
        // at 0.
        const double share = post == 0 ? 0 : std::round(base * 100 / post) / 100; // rounded half up from the exact quotient
        QVERIFY2(qAbs(query.value(3).toDouble() - share) < 0.005, qPrintable(query.value(0).toString()));
        QCOMPARE(query.value(4).toDouble(), base + post);
        // KK2 is the only deduction, so GZTotal = base + post − share.
        QVERIFY(qAbs(query.value(5).toDouble() - (base + post - share)) < 0.005);
        ++checked;
    }
    // Every stored record was checked, none missing.
    QCOMPARE(checked, 4598);
}

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(TestRecordImport)
#include "tst_recordimport.moc"
