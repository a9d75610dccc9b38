#include "common/safefile.h"
#include "exchange/docproperties.h"
#include "exchange/slipgenerator.h"
#include "exchange/slipnames.h"
#include "exchange/xlseditor.h"

#include "exchangetest.h"

#include "data/session.h"
#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kTemplates = QStringLiteral(QUOR_SLIP_TEMPLATES);

QString templatePath(const QString &name)
{
    return kTemplates + u'/' + name;
}

// The rows of "Sheet1" as xlrd reads them, every cell as text.
QList<QStringList> sheetRows(const QString &path)
{
    const QJsonObject book = exchangetest::readWith(u"xlrd"_s, path);
    QList<QStringList> rows;
    for (const QJsonValue &sheet : book.value(u"sheets"_s).toArray()) {
        if (sheet.toObject().value(u"name"_s).toString() != u"Sheet1"_s)
            continue;
        for (const QJsonValue &row : sheet.toObject().value(u"rows"_s).toArray()) {
            QStringList cells;
            for (const QJsonValue &cell : row.toArray())
                cells.append(cell.isString() ? cell.toString() : QString());
            rows.append(cells);
        }
    }
    return rows;
}

// Every cell text below the caption row, in reading order.
QStringList cellTexts(const QList<QStringList> &rows)
{
    QStringList texts;
    for (qsizetype r = 1; r < rows.size(); ++r) {
        for (const QString &cell : rows.at(r)) {
            if (!cell.isEmpty())
                texts.append(cell);
        }
    }
    return texts;
}

// The cell right of the first cell whose text is "label" (the value of a labelled field).
QString valueBeside(const QList<QStringList> &rows, const QString &label)
{
    for (const QStringList &row : rows) {
        const qsizetype at = row.indexOf(label);
        if (at >= 0 && at + 1 < row.size())
            return row.at(at + 1);
    }
    return u"<no "_s + label + u'>';
}

// The value under an item name (names in one row, values in the next).
QString valueUnder(const QList<QStringList> &rows, const QString &name)
{
    for (qsizetype r = 0; r + 1 < rows.size(); ++r) {
        const qsizetype at = rows.at(r).indexOf(name);
        if (at > 0)
            return rows.at(r + 1).value(at);
    }
    return u"<no "_s + name + u'>';
}

QStringList placeholders(int last, const QString &name, const QString &value)
{
    QStringList list;
    for (int k = 1; k <= last; ++k)
        list << u'[' + name + QString::number(k) + u']' << u'[' + value + QString::number(k) + u']';
    return list;
}

const QRegularExpression kPlaceholder(u"\\[[^\\]]+\\]"_s);

} // namespace

class TestSlipGenerator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void templatesHoldTheirPlaceholders_data();
    void templatesHoldTheirPlaceholders();
    void fillsEverySlip_data();
    void fillsEverySlip();
    void cellRules();
    void unwritableSlipIsNamed();
    void failedWriteLeavesNoOutdatedSlip();
    void missingTemplate();
    void itemWithoutPlaceIsReported();

private:
    void addRecords(TestFolder &tf);
    quor::SlipGenerationReport generate(TestFolder &tf, const QString &templateFile, const QString &folder,
                                        QStringList *progress = nullptr);
};

void TestSlipGenerator::templatesHoldTheirPlaceholders_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("expected");
    const QStringList common{u"[单位名称]"_s, u"[EmpName]"_s, u"[EmpCode]"_s, u"[Desp]"_s, u"[GZMonth]"_s,
                             u"[SortIdx]"_s, u"[YFTotal]"_s, u"[GZTotal]"_s};
    const QStringList kk{u"[KKTotal]"_s};
    const QStringList gz10 = placeholders(10, u"工资项目"_s, u"GZ"_s);
    const QStringList gz30 = placeholders(30, u"工资项目"_s, u"GZ"_s);
    const QStringList all = common + kk + gz30 + placeholders(15, u"扣款项目"_s, u"KK"_s);
    QTest::newRow("GZBillNoKK") << u"GZBillNoKK.xls"_s << common + gz30;
    QTest::newRow("GZBill") << u"GZBill.xls"_s << common + kk + gz10 + placeholders(5, u"扣款项目"_s, u"KK"_s);
    QTest::newRow("GZBill20_5") << u"GZBill20_5.xls"_s << common + kk + gz30 + placeholders(5, u"扣款项目"_s, u"KK"_s);
    QTest::newRow("GZBill10_10") << u"GZBill10_10.xls"_s
                                 << common + kk + gz10 + placeholders(10, u"扣款项目"_s, u"KK"_s);
    QTest::newRow("GZBill20_10") << u"GZBill20_10.xls"_s
                                 << common + kk + gz30 + placeholders(10, u"扣款项目"_s, u"KK"_s);
    QTest::newRow("GZBill30_15") << u"GZBill30_15.xls"_s << all;
    QTest::newRow("GZBillWithDay") << u"GZBillWithDay.xls"_s << all + QStringList{u"[WorkDays]"_s, u"[OneDayMOney]"_s};
    QTest::newRow("GZBillWithHour") << u"GZBillWithHour.xls"_s
                                    << all + QStringList{u"[WorkDays]"_s, u"[HourCount]"_s, u"[OneDayMOney]"_s};
}

// Each template the choice can name holds every placeholder of its layout
// once in "Sheet1" below the caption row, and no other.
void TestSlipGenerator::templatesHoldTheirPlaceholders()
{
    QFETCH(QString, file);
    QFETCH(QStringList, expected);
    const QList<QStringList> rows = sheetRows(templatePath(file));
    QVERIFY2(rows.size() > 2, qPrintable(file));
    QCOMPARE(QStringList(rows.first()).filter(kPlaceholder), QStringList());
    QStringList found;
    for (const QString &text : cellTexts(rows)) {
        for (auto it = kPlaceholder.globalMatch(text); it.hasNext();)
            found.append(it.next().captured());
    }
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(found, expected);
}

void TestSlipGenerator::addRecords(TestFolder &tf)
{
    addMonth(tf, u"202611"_s);
    // The month's own item set, BASE's with GZ2 hidden.
    copyBaseItems(tf, u"202611"_s);
    updateItems(tf, u"202611"_s, {{u"ShowStu"_s, 1}}, {u"GZ2"_s});
    const auto record = [&tf](const QString &depart, const QString &name, const QVariant &code, const QVariant &qm,
                              const QVariant &workDays, const QVariant &hours, const QVariant &dayRate,
                              const QVariantList &gz, const QVariant &kk1, const QVariantList &totals) {
        NewRecord r{u"202611"_s, depart, {}, name, gz, {kk1}, totals.at(0), totals.at(1), totals.at(2), {}};
        const std::pair<QString, QVariant> fields[] = {{u"EmpCode"_s, code}, {u"QM"_s, qm}, {u"WorkDays"_s, workDays},
                                                       {u"HourCount"_s, hours}, {u"OneDayMOney"_s, dayRate}};
        for (const auto &[column, value] : fields) {
            if (!value.isNull())
                r.fields.insert(column, value);
        }
        addRecord(tf, r);
    };
    // Two people of one name: the first stored comes first.
    record(u"销售部"_s, u"张三"_s, u"A001"_s, u"已核对"_s, 21.5, 8, 36.6, {5000.5, 300}, 120.25, {5300.5, 120.25, 5180.25});
    record(u"销售部"_s, u"张三"_s, {}, {}, 22, {}, 36.4, {4000, 0}, 0, {4000, 0, 4000});
    record(u"技术部"_s, u"A/B 组"_s, u"A003"_s, u"  "_s, {}, {}, {}, {0, 0}, 0, {0, 0, 0});
}

quor::SlipGenerationReport TestSlipGenerator::generate(TestFolder &tf, const QString &templateFile,
                                                       const QString &folder, QStringList *progress)
{
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    quor::SlipGenerationJob job;
    job.templatePath = templateFile;
    job.folder = folder;
    job.context = {u"岚舟科技有限公司"_s, u"202611"_s, true};
    return quor::generateSlips(session.dm, job, [progress](int n, int total, const QString &path) {
        if (progress)
            progress->append(u"%1/%2 %3"_s.arg(n).arg(total).arg(QFileInfo(path).fileName()));
    });
}

void TestSlipGenerator::fillsEverySlip_data()
{
    QTest::addColumn<QString>("file");
    for (const QString &file : QDir(kTemplates).entryList({u"GZBill*.xls"_s}, QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(file)) << file;
}

// Every template turned into slips: xlrd opens each, no placeholder is left,
// and the files are named by running number and name.
void TestSlipGenerator::fillsEverySlip()
{
    QFETCH(QString, file);
    TestFolder tf;
    addRecords(tf);
    QTemporaryDir out;
    QStringList progress;
    const quor::SlipGenerationReport report = generate(tf, templatePath(file), out.path(), &progress);
    QVERIFY(report.itemsRead && report.recordsRead);
    QCOMPARE(report.total, 3);
    QCOMPARE(report.written, 3);
    QVERIFY(report.failed.isEmpty());
    if (file == u"GZBillNoKK.xls"_s) {
        // Chosen only when no deduction is visible: here five are, and are named.
        QCOMPARE(report.itemsWithoutPlace.size(), 5);
        QCOMPARE(report.itemsWithoutPlace.first(), u"养老保险(KK1)"_s);
    } else {
        QCOMPARE(report.closingMessage(), u"生成工资条结束！"_s);
    }
    // Slip order: department, then name, then ID; "/" cannot stand in a file name.
    QCOMPARE(progress, (QStringList{u"1/3 0001_A_B 组.xls"_s, u"2/3 0002_张三.xls"_s, u"3/3 0003_张三.xls"_s}));

    for (int n = 1; n <= 3; ++n) {
        const QString path = out.filePath(quor::slipFileName(n, n == 1 ? u"A/B 组"_s : u"张三"_s));
        const QList<QStringList> rows = sheetRows(path);
        QVERIFY2(!rows.isEmpty(), qPrintable(path));
        QCOMPARE(cellTexts(rows).filter(kPlaceholder), QStringList());
        QCOMPARE(rows.value(1).value(0), u"岚舟科技有限公司"_s);
        QCOMPARE(valueBeside(rows, u"序号"_s), QString::number(n));
        QCOMPARE(valueBeside(rows, u"姓名"_s), n == 1 ? u"A/B 组"_s : u"张三"_s);
        QCOMPARE(valueBeside(rows, u"发放月份"_s), u"202611"_s);
        QCOMPARE(valueUnder(rows, u"基本工资"_s), n == 2 ? u"5000.50"_s : n == 3 ? u"4000.00"_s : u"0.00"_s);
    }
    // "rows" has every field; "bare" has no code, remark or hours.
    const QList<QStringList> rows = sheetRows(out.filePath(u"0002_张三.xls"_s));
    const QList<QStringList> bare = sheetRows(out.filePath(u"0003_张三.xls"_s));
    QCOMPARE(valueBeside(rows, u"工号"_s), u"A001"_s);
    QCOMPARE(valueBeside(bare, u"工号"_s), u"-"_s);
    QCOMPARE(valueBeside(rows, u"备注"_s), u"已核对"_s);
    QCOMPARE(valueBeside(bare, u"备注"_s), u"-"_s);
    QCOMPARE(valueBeside(rows, u"应发合计"_s), u"5300.50"_s);
    QCOMPARE(valueBeside(rows, u"实发工资"_s), u"5180.25"_s);
    if (file != u"GZBillNoKK.xls"_s)
        QCOMPARE(valueUnder(rows, u"养老保险"_s), u"120.25"_s);
    // The hidden GZ2 writes "-" for its name and its value.
    const qsizetype names = std::find_if(rows.cbegin(), rows.cend(),
                                         [](const QStringList &row) { return row.value(0) == u"应发项目"_s; })
                            - rows.cbegin();
    QCOMPARE(rows.value(names).value(1), u"基本工资"_s);
    QCOMPARE(rows.value(names).value(2), u"-"_s);
    QCOMPARE(rows.value(names + 1).value(2), u"-"_s);
    // A visible item worth nothing shows 0.00.
    QCOMPARE(valueUnder(rows, u"绩效工资"_s), u"0.00"_s);
    if (file == u"GZBillWithDay.xls"_s) {
        QCOMPARE(valueBeside(rows, u"出勤天数"_s), u"21.5"_s);
        QCOMPARE(valueBeside(rows, u"日工资"_s), u"37"_s); // 36.6: whole, whatever ShowFloat says
        QCOMPARE(valueBeside(bare, u"日工资"_s), u"36"_s);
    }
    if (file == u"GZBillWithHour.xls"_s) {
        QCOMPARE(valueBeside(rows, u"工时"_s), u"8"_s);
        QCOMPARE(valueBeside(bare, u"工时"_s), u"-"_s);
    }
}

// The rules of one cell: the same placeholder twice keeps the second, an
// unknown bracket stays, a value of blanks becomes "-". The template is a
// shipped one with its remark cell rewritten.
void TestSlipGenerator::cellRules()
{
    QTemporaryDir dir;
    quor::XlsStringEditor editor;
    QVERIFY(editor.open(templatePath(u"GZBill.xls"_s)));
    QCOMPARE(editor.replaceFirst(u"[Desp]"_s, u"[EmpName]/[EmpName] [备注] [Desp]"_s), 1);
    const QString custom = dir.filePath(u"custom.xls"_s);
    QVERIFY(editor.save(custom));

    TestFolder tf;
    addRecords(tf);
    const quor::SlipGenerationReport report = generate(tf, custom, dir.path());
    QCOMPARE(report.written, 3);
    QCOMPARE(valueBeside(sheetRows(dir.filePath(u"0002_张三.xls"_s)), u"备注"_s), u"张三/[EmpName] [备注] 已核对"_s);
    QCOMPARE(valueBeside(sheetRows(dir.filePath(u"0001_A_B 组.xls"_s)), u"备注"_s), u"A/B 组/[EmpName] [备注] -"_s);
}

// A slip that cannot be written is counted and named; the others are written.
void TestSlipGenerator::unwritableSlipIsNamed()
{
    TestFolder tf;
    addRecords(tf);
    QTemporaryDir out;
    QVERIFY(QDir(out.path()).mkdir(u"0002_张三.xls"_s)); // a folder where the file goes
    const quor::SlipGenerationReport report = generate(tf, templatePath(u"GZBill.xls"_s), out.path());
    QCOMPARE(report.total, 3);
    QCOMPARE(report.written, 2);
    QCOMPARE(report.failed.size(), 1);
    QCOMPARE(report.failed.first().number, 2);
    QCOMPARE(report.failed.first().file, u"0002_张三.xls"_s);
    QVERIFY(QFileInfo(out.filePath(u"0001_A_B 组.xls"_s)).isFile());
    QVERIFY(QFileInfo(out.filePath(u"0003_张三.xls"_s)).isFile());
    const QString message = report.closingMessage();
    QVERIFY2(message.startsWith(u"生成工资条结束！\n\n1 份工资条未能生成：\n0002_张三.xls："_s), qPrintable(message));
}

// Generating again after the wages changed: a slip that cannot be written
// takes its earlier file with it, which mail would otherwise send as this
// month's. Every written slip records its month.
void TestSlipGenerator::failedWriteLeavesNoOutdatedSlip()
{
    TestFolder tf;
    addRecords(tf);
    QTemporaryDir out;
    QCOMPARE(generate(tf, templatePath(u"GZBill.xls"_s), out.path()).written, 3);

    quor::injectFileFault(quor::FileFault::Write, ENOSPC); // the first slip's write
    const quor::SlipGenerationReport report = generate(tf, templatePath(u"GZBill.xls"_s), out.path());
    QCOMPARE(report.written, 2);
    QCOMPARE(report.failed.size(), 1);
    QCOMPARE(report.failed.first().reason,
             u"无法写入文件 %1：磁盘空间不足"_s.arg(out.filePath(u"0001_A_B 组.xls"_s)));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{u"0002_张三.xls"_s, u"0003_张三.xls"_s}));
    for (const QString &name : {u"0002_张三.xls"_s, u"0003_张三.xls"_s}) {
        QFile slip(out.filePath(name));
        QVERIFY(slip.open(QIODevice::ReadOnly));
        const std::optional<quor::CompoundFile> file = quor::CompoundFile::read(slip.readAll());
        QVERIFY(file);
        QCOMPARE(quor::documentProperty(*file, quor::slipMonthProperty()), std::optional<QString>(u"202611"_s));
    }
}

void TestSlipGenerator::missingTemplate()
{
    TestFolder tf;
    addRecords(tf);
    QTemporaryDir out;
    QStringList progress;
    const quor::SlipGenerationReport report = generate(tf, out.filePath(u"none.xls"_s), out.path(), &progress);
    QCOMPARE(report.written, 0);
    QCOMPARE(report.failed.size(), 3);
    QCOMPARE(progress.size(), 3); // the progress still counts every employee
    QVERIFY(report.closingMessage().contains(u"找不到工资条模板"_s));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList());
}

// A visible item whose field number the template has no place for is named
// in the closing message instead of silently missing from every slip.
void TestSlipGenerator::itemWithoutPlaceIsReported()
{
    TestFolder tf;
    addRecords(tf);
    updateItems(tf, u"202611"_s, {{u"ShowStu"_s, 0}, {u"GZName"_s, u"年终奖"_s}}, {u"GZ12"_s});
    QTemporaryDir out;
    const quor::SlipGenerationReport report = generate(tf, templatePath(u"GZBill.xls"_s), out.path());
    QCOMPARE(report.written, 3);
    QCOMPARE(report.itemsWithoutPlace, QStringList{u"年终奖(GZ12)"_s});
    QVERIFY(report.closingMessage().endsWith(u"年终奖(GZ12)"_s));
}

QTEST_GUILESS_MAIN(TestSlipGenerator)
#include "tst_slipgenerator.moc"
