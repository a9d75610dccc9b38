/*
 * Checks the statistics layer without widgets. refreshStatistics fills three StatsListModel pages
 * (records, departments, employees) from the two-month data, and refreshStatsPage fills a single
 * page. The tests compare cell, title, visibility and footer texts, and also cover the helpers
 * around them: the month condition, the months caption, text output and the Excel export.
 * groupedInSqlAsInMemory builds its own richer folder and checks the database grouping against a
 * plain in-memory sum over every record. The other tests share one folder and data module and run
 * in declaration order, so flags or rows one test changes are seen by later ones unless it clears
 * them.
 */
#include "statsfixture.h"

#include "data/datamodule.h"
#include "exchange/listexport.h"
#include "stats/statistics.h"

#include "support/fakemessages.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <cmath>
#include <map>

using namespace Qt::Literals::StringLiterals;
using namespace quor;

namespace {

int columnOf(const StatsListModel &model, const QString &field)
{
    // Looks a column up by field name and gives -1 when none carries it.
    for (int column = 0; column < model.columnCount(); ++column) {
        if (model.column(column).field == field)
            return column;
    }
    return -1;
}

QString cell(const StatsListModel &model, int row, const QString &field)
{
    // Returns the text the model displays, formatted amounts included.
    return model.cellText(row, columnOf(model, field));
}

QStringList columnTexts(const StatsListModel &model, const QString &field)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.append(cell(model, row, field));
    return texts;
}

// Three months, three departments, empty items (NULL) beside filled ones, an
// employee in two departments, amounts whose sums carry binary noise.
void addGroupingMonths(const TestFolder &tf)
{
    addMonths(tf, {u"202501"_s, u"202502"_s, u"202503"_s});
    // Days, hours and day rate; GZ1, GZ2 and GZ30; KK1 and KK15. An empty value stays NULL.
    const auto row = [](const QString &month, const QString &depart, const QString &code, const QString &name,
                        const QVariantList &days, const QVariantList &gz, const QVariant &yf, const QVariantList &kk,
                        const QVariant &kkTotal, const QVariant &gzTotal) {
        // GZ1 and GZ2 go into the record's item list; GZ30 and KK15, like the attendance values,
        // go through fields.
        NewRecord r{.month = month, .depart = depart, .code = code, .name = name, .gz = {gz.at(0), gz.at(1)},
                    .kk = {kk.at(0)}, .yfTotal = yf, .kkTotal = kkTotal, .gzTotal = gzTotal, .fields = {}};
        const std::pair<QString, QVariant> fields[] = {{u"WorkDays"_s, days.at(0)}, {u"HourCount"_s, days.at(1)},
                                                       {u"OneDayMOney"_s, days.at(2)}, {u"GZ30"_s, gz.at(2)},
                                                       {u"KK15"_s, kk.at(1)}};
        for (const auto &[column, value] : fields) {
            if (!value.isNull())
                r.fields.insert(column, value);
        }
        return r;
    };
    // The data holds several traps: 张三 (E1) works in both 生产部 and 销售部 in 202503, 王五 has zeros
    // where 赵六 has only NULLs, and 生产部's GZ2 sums 0.1 + 0.2.
    addRecords(tf, {
        row(u"202501"_s, u"生产部"_s, u"E1"_s, u"张三"_s, {20, 160, 100}, {1000.1, {}, {}}, 1000.1,
            {100, {}}, 100, 900.1),
        row(u"202502"_s, u"生产部"_s, u"E1"_s, u"张三"_s, {22, 176, 120}, {2000.2, 0.1, {}}, 2000.3,
            {200, {}}, 200, 1800.3),
        row(u"202503"_s, u"生产部"_s, u"E1"_s, u"张三"_s, {{}, {}, {}}, {{}, 0.2, {}}, 0.2,
            {{}, {}}, {}, 0.2),
        row(u"202502"_s, u"财务部"_s, u"E2"_s, u"李四"_s, {21, 168, 90}, {1500, {}, 3.3}, 1503.3,
            {50, 0.01}, 50.01, 1453.29),
        row(u"202503"_s, u"财务部"_s, u"E2"_s, u"李四"_s, {21, 168, 95}, {1500, {}, 3.3}, 1503.3,
            {50, 0.02}, 50.02, 1453.28),
        row(u"202503"_s, u"销售部"_s, u"E1"_s, u"张三"_s, {5, 40, 80}, {400, {}, {}}, 400,
            {{}, {}}, {}, 400),
        row(u"202503"_s, u"销售部"_s, u"E4"_s, u"王五"_s, {0, 0, 0}, {0, 0, 0}, 0,
            {0, 0}, 0, 0),
        row(u"202503"_s, u"销售部"_s, u"E5"_s, u"赵六"_s, {{}, {}, {}}, {{}, {}, {}}, {},
            {{}, {}}, {}, {})
    });
}

// The old way of counting, kept as the reference: every record of the months
// read and summed per group in memory; a group whose values are all NULL stays
// NULL (NaN), the daily rate is the highest.
std::map<QStringList, QList<double>> groupedInMemory(const TDM &dm, const QStringList &months,
                                                     const QStringList &groupBy, const QStringList &fields,
                                                     const QString &departFilter)
{
    std::map<QStringList, QList<double>> groups;
    QSqlQuery query(dm.ADOLocal());
    // Every TGZ row is read and filtered here rather than in SQL, so the reference does not share
    // the query under test.
    query.exec(u"select * from TGZ"_s);
    while (query.next()) {
        // The department test is a substring match, like the page filter: 生产 matches 生产部.
        if (!months.contains(query.value(u"GZMonth"_s).toString())
            || !query.value(u"DepartName"_s).toString().contains(departFilter))
            continue;
        QStringList key;
        for (const QString &field : groupBy)
            key.append(query.value(field).toString());
        // The group key lists the text columns' values in column order, the same way the test
        // builds keys from the model.
        QList<double> &sums = groups[key];
        // resize only fills new slots, so a group's sums survive later records.
        sums.resize(fields.size(), std::nan(""));
        for (int i = 0; i < fields.size(); ++i) {
            const QVariant value = query.value(fields.at(i));
            if (value.isNull())
                continue;
            const double v = value.toDouble();
            double &sum = sums[i];
            // NaN marks a sum not yet started: the first value replaces it, OneDayMOney keeps the
            // larger value, and other fields add. 张三's rate in 生产部 over 202501 and 202502 is
            // max(100, 120) = 120.
            sum = std::isnan(sum) ? v : fields.at(i) == u"OneDayMOney"_s ? std::max(sum, v) : sum + v;
        }
    }
    return groups;
}

// An empty value shows as an empty cell, except a sum over an item empty in
// every record of its group, which is 0.00.
QString cents(double value, bool sum = false)
{
    // A GZ30 group empty in every record gives 0.00 as a sum, while an all-empty rate gives an
    // empty cell.
    if (std::isnan(value))
        return sum ? u"0.00"_s : QString();
    return QString::number(value, 'f', 2);
}

} // namespace

class TestStatistics : public QObject
{
    Q_OBJECT

    TestFolder tf;
    FakeMessages messages;
    std::unique_ptr<TDM> dm;
    StatsListModel records;
    StatsListModel departments;
    StatsListModel employees;
    // The three models, in page order, are refreshed together by refresh();
    // untickingAllEmptiesEveryPage also iterates them.
    StatsModels models{&records, &departments, &employees};

    StatsRefresh refresh(const StatsRequest &request) { return refreshStatistics(*dm, request, models); }

private Q_SLOTS:
    void initTestCase()
    {
        addStatsMonths(tf);
        dm = std::make_unique<TDM>(tf.folder(), messages);
        // The module is opened once on the shared data and kept for every test.
        QVERIFY(dm->isOpen());
    }

    void groupedInSqlAsInMemory_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("months");
        QTest::addColumn<QString>("depart");
        QTest::newRow("departments, every month") << 2 << QStringList{u"202503"_s, u"202502"_s, u"202501"_s} << QString();
        // 202503 holds 赵六's all-NULL record, so some groups have only NULLs.
        QTest::newRow("departments, one month with an all-NULL record") << 2 << QStringList{u"202503"_s} << QString();
        QTest::newRow("employees, every month") << 3 << QStringList{u"202503"_s, u"202502"_s, u"202501"_s} << QString();
        QTest::newRow("employees, two months") << 3 << QStringList{u"202502"_s, u"202503"_s} << QString();
        QTest::newRow("employees, department filter") << 3 << QStringList{u"202503"_s, u"202501"_s} << u"生产"_s;
    }

    // The grouped sums of pages 2 and 3 come from the database; to the cent
    // they are what summing every record in memory gives, footers included.
    void groupedInSqlAsInMemory()
    {
        QFETCH(int, page);
        QFETCH(QStringList, months);
        QFETCH(QString, depart);
        TestFolder folder;
        addGroupingMonths(folder);
        FakeMessages quiet;
        const TDM db(folder.folder(), quiet);
        QVERIFY(db.isOpen());
        StatsListModel model;
        // Pages are numbered from 1 in the table data, StatsPage from 0.
        const StatsPage statsPage = StatsPage(page - 1);
        RecordFilters filters;
        filters.depart = depart;
        // The filter goes in the request's third member, the one page 3 uses; the page 2 cases
        // pass no department, since that page ignores filters.
        const StatsRefresh result = refreshStatsPage(db, {months, {}, filters, 1}, model, statsPage);
        QVERIFY(result.queriesRan);

        QStringList groupBy;
        QStringList fields;
        QList<int> columns;
        for (int column = 0; column < model.columnCount(); ++column) {
            const StatsColumn &c = model.column(column);
            // Text columns form the group key; visible numeric columns are checked as sums.
            if (c.kind == StatsColumn::Text) {
                groupBy.append(c.field);
            } else if (c.kind == StatsColumn::Number && !c.visible) {
                // A hidden column is not read: it shows nothing.
                for (int row = 0; row < model.rowCount(); ++row)
                    QCOMPARE(model.cellText(row, column), QString());
            } else if (c.kind == StatsColumn::Number) {
                // Page 3 names its sums "A" + field.
                fields.append(page == 3 && c.field.startsWith(u'A') ? c.field.mid(1) : c.field);
                columns.append(column);
            }
        }
        const std::map<QStringList, QList<double>> expected =
            groupedInMemory(db, months, groupBy, fields, depart);
        QCOMPARE(model.rowCount(), int(expected.size()));
        // Footers add up the group values but skip NaN groups, so an all-NULL group adds nothing.
        QList<double> footer(fields.size(), 0);
        for (int row = 0; row < model.rowCount(); ++row) {
            QStringList key;
            for (const QString &field : std::as_const(groupBy))
                key.append(cell(model, row, field));
            const auto group = expected.find(key);
            QVERIFY2(group != expected.end(), qPrintable(key.join(u',')));
            for (int i = 0; i < columns.size(); ++i) {
                // The day rate of page 3 is shown as stored, not summed.
                const bool sum = fields.at(i).compare(u"OneDayMOney"_s, Qt::CaseInsensitive) != 0;
                QCOMPARE(model.cellText(row, columns.at(i)), cents(group->second.at(i), sum));
                if (!std::isnan(group->second.at(i)))
                    footer[i] += group->second.at(i);
            }
        }
        for (int i = 0; i < columns.size(); ++i) {
            // Only columns whose footer is a sum are compared.
            if (model.column(columns.at(i)).footer == StatsFooter::Sum)
                QCOMPARE(model.footerText(columns.at(i)), cents(footer.at(i)));
        }
    }

    // Each page is counted on its own: refreshing one leaves the others as they were.
    void onePageAtATime()
    {
        StatsListModel page2;
        StatsListModel page3;
        const StatsRequest request{{u"202402"_s, u"202401"_s}, {}, {}, 1};
        QVERIFY(refreshStatsPage(*dm, request, page2, StatsPage::Departments).queriesRan);
        QVERIFY(page2.isOpen());
        QVERIFY(!page3.isOpen());
        QCOMPARE(columnTexts(page2, u"DepartName"_s), QStringList({u"财务部"_s, u"生产部"_s}));
        QVERIFY(refreshStatsPage(*dm, request, page3, StatsPage::Employees).queriesRan);
        QCOMPARE(columnTexts(page3, u"EmpName"_s), QStringList({u"李四"_s, u"O'Neil"_s, u"张三"_s}));
        // Page 3 lists 张三 once, with 900 + 1800 = 2700.
        QCOMPARE(columnTexts(page3, u"AGZTotal"_s), QStringList({u"1450.00"_s, u"800.00"_s, u"2700.00"_s}));
        refreshStatsPage(*dm, {{}, {}, {}, 1}, page2, StatsPage::Departments);
        QVERIFY(!page2.isOpen());
        QVERIFY(page3.isOpen());
    }

    void monthConditionBindsEveryMonth()
    {
        QVariantList params;
        // Each month becomes a placeholder and its key is bound, so the quote in b'c never reaches
        // the SQL text.
        QCOMPARE(monthCondition({u"a"_s, u"b'c"_s}, params), u"( GZMonth=? Or GZMonth=?)"_s);
        QCOMPARE(params, QVariantList({u"a"_s, u"b'c"_s}));
        params.clear();
        // With no months there is no condition and nothing is bound.
        QCOMPARE(monthCondition({}, params), QString());
        QVERIFY(params.isEmpty());
    }

    // The newer month comes first and leads the captions; page 1 lists both
    // months by month key, department and name.
    void monthsInListOrderLeadTheCaptions()
    {
        const QStringList months = statsMonths(*dm).value();
        QCOMPARE(months, QStringList({u"202402"_s, u"202401"_s}));
        QVERIFY(refresh({months, {}, {}, 1}).queriesRan);
        // Page 1 runs by month ascending even though the month list is newest first.
        QCOMPARE(columnTexts(records, u"GZMonth"_s),
                 QStringList({u"202401"_s, u"202402"_s, u"202402"_s, u"202402"_s}));
        // Within the month, departments in pinyin order: 财务部 (cai) before 生产部 (sheng);
        // names in pinyin order, Chinese before Latin.
        QCOMPARE(columnTexts(records, u"EmpName"_s), QStringList({u"张三"_s, u"李四"_s, u"O'Neil"_s, u"张三"_s}));
        // SortIdx numbers the rows from 1 in display order.
        QCOMPARE(columnTexts(records, u"SortIdx"_s), QStringList({u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
        QCOMPARE(records.column(columnOf(records, u"GZ1"_s)).title, u"应发工资|新工资"_s);
        QCOMPARE(employees.column(columnOf(employees, u"AGZ1"_s)).title, u"应发工资|新工资"_s);

        // With only the older month ticked its own names are used.
        refresh({{u"202401"_s}, {}, {}, 1});
        QCOMPARE(records.column(columnOf(records, u"GZ1"_s)).title, u"应发工资|旧工资"_s);
        QCOMPARE(records.rowCount(), 1);
    }

    // One row per employee: days, hours and items summed, the highest rate.
    void employeeSumsAcrossMonths()
    {
        refresh({{u"202402"_s, u"202401"_s}, {}, {}, 1});
        QCOMPARE(employees.rowCount(), 3);
        const int row = int(columnTexts(employees, u"EmpName"_s).indexOf(u"张三"_s));
        QVERIFY(row >= 0);
        // 张三's two months: 20 + 22 = 42 days, rate max(100, 120) = 120, wage 1000 + 2000 = 3000,
        // deduction 100 + 200 = 300.
        QCOMPARE(cell(employees, row, u"WorkDays"_s), u"42.00"_s);
        QCOMPARE(cell(employees, row, u"OneDayMOney"_s), u"120.00"_s);
        QCOMPARE(cell(employees, row, u"AGZ1"_s), u"3000.00"_s);
        QCOMPARE(cell(employees, row, u"AKK1"_s), u"300.00"_s);
        QCOMPARE(cell(employees, row, u"AGZTotal"_s), u"2700.00"_s);
        // Hidden columns (the hours, items not in use) are not summed.
        QVERIFY(!employees.column(columnOf(employees, u"HourCount"_s)).visible);
        QVERIFY(!employees.column(columnOf(employees, u"AGZ30"_s)).visible);
        QCOMPARE(cell(employees, row, u"HourCount"_s), QString());
        QCOMPARE(cell(employees, row, u"AGZ30"_s), QString());
        // Shown, the hours are summed, and a sum over an item empty in every
        // record is 0, not an empty cell.
        QList<StatsColumn> shown = employees.columns();
        for (StatsColumn &column : shown)
            column.visible = true;
        // A copy of the columns with every one made visible is loaded into a separate model; its
        // rows come in the same order, so row still points at 张三, as the next check confirms.
        std::optional<QList<StatsRow>> rows =
            loadStatsRows(*dm, StatsPage::Employees, {u"202402"_s, u"202401"_s}, {}, shown);
        QVERIFY(rows);
        StatsListModel all;
        all.setColumns(shown);
        all.setRows(std::move(*rows));
        QCOMPARE(cell(all, row, u"EmpName"_s), u"张三"_s);
        // 160 + 176 = 336 hours.
        QCOMPARE(cell(all, row, u"HourCount"_s), u"336.00"_s);
        QCOMPARE(cell(all, row, u"AGZ30"_s), u"0.00"_s);
        QCOMPARE(cell(all, row, u"AKK15"_s), u"0.00"_s);
        // Footers: the count under the name, sums with two decimals, none under rate and hours.
        QCOMPARE(employees.footerText(columnOf(employees, u"EmpName"_s)), u"3"_s);
        // Footer sums: totals 2700 + 1450 + 800 = 4950, days 42 + 21 + 10 = 73.
        QCOMPARE(employees.footerText(columnOf(employees, u"AGZTotal"_s)), u"4950.00"_s);
        QCOMPARE(employees.footerText(columnOf(employees, u"WorkDays"_s)), u"73.00"_s);
        QCOMPARE(employees.footerText(columnOf(employees, u"OneDayMOney"_s)), QString());
        // Page 1's footer under SortIdx is the caption 合计, not a count.
        QCOMPARE(records.footerText(columnOf(records, u"SortIdx"_s)), u"合计"_s);
        QCOMPARE(records.footerText(columnOf(records, u"HourCount"_s)), QString());
        QCOMPARE(records.footerText(columnOf(records, u"GZTotal"_s)), u"4950.00"_s);
    }

    // The employee page lists each employee's ID document beside the name, as the
    // tax reconciliation of the year needs it: the one entered in any month.
    void employeeIdDocument()
    {
        // 张三's ID is filled in 202402 and blank in 202401; the page shows the filled one.
        updateRecordsWhere(tf, {{u"IDType"_s, u"居民身份证"_s}, {u"IDNo"_s, u"440524188001010014"_s}},
                           {{u"EmpName"_s, u"张三"_s}, {u"GZMonth"_s, u"202402"_s}});
        updateRecordsWhere(tf, {{u"IDType"_s, u"居民身份证"_s}, {u"IDNo"_s, u""_s}},
                           {{u"EmpName"_s, u"张三"_s}, {u"GZMonth"_s, u"202401"_s}});
        updateRecordsWhere(tf, {{u"IDType"_s, u"外国护照"_s}, {u"IDNo"_s, u"0012345678"_s}}, {{u"EmpName"_s, u"李四"_s}});
        refresh({{u"202402"_s, u"202401"_s}, {}, {}, 1});
        // Cleared after the refresh so later tests see no IDs; the model keeps what it has already
        // loaded.
        updateRecordsWhere(tf, {{u"IDType"_s, QVariant()}, {u"IDNo"_s, QVariant()}}, {});
        QCOMPARE(employees.rowCount(), 3);
        const int zhang = int(columnTexts(employees, u"EmpName"_s).indexOf(u"张三"_s));
        const int li = int(columnTexts(employees, u"EmpName"_s).indexOf(u"李四"_s));
        QCOMPARE(cell(employees, zhang, u"IDType"_s), u"居民身份证"_s);
        QCOMPARE(cell(employees, zhang, u"IDNo"_s), u"440524188001010014"_s);
        QCOMPARE(cell(employees, li, u"IDType"_s), u"外国护照"_s);
        QCOMPARE(cell(employees, li, u"IDNo"_s), u"0012345678"_s);
        QCOMPARE(columnOf(employees, u"IDType"_s), columnOf(employees, u"EmpName"_s) + 1);
        QVERIFY(employees.column(columnOf(employees, u"IDNo"_s)).visible);
        QCOMPARE(employees.column(columnOf(employees, u"IDNo"_s)).title, u"证件号码"_s);
        // Sent to Excel as text: the digits whole, the leading zeros kept.
        const ExportList list = employees.exportList();
        const int number = columnOf(employees, u"IDNo"_s);
        QCOMPARE(list.columns.at(number).caption, u"证件号码"_s);
        QCOMPARE(list.rows.at(zhang).at(number), QVariant(u"440524188001010014"_s));
        // exportCellValue keeps the ID as text, so 0012345678 does not become a number and keeps
        // its zeros.
        QCOMPARE(exportCellValue(list.columns.at(number), list.rows.at(li).at(number)), QVariant(u"0012345678"_s));
    }

    void monthsCaption_data()
    {
        QTest::addColumn<QStringList>("months");
        QTest::addColumn<QString>("caption");
        // Tick order does not matter: the span runs from the lowest month to the highest.
        QTest::newRow("half a year, ticked newest first")
            << QStringList{u"202606"_s, u"202603"_s, u"202601"_s} << u"2026年1月—2026年6月"_s;
        QTest::newRow("across a year") << QStringList{u"202511"_s, u"202602"_s} << u"2025年11月—2026年2月"_s;
        QTest::newRow("one month") << QStringList{u"202610"_s} << u"2026年10月"_s;
        // Keys not of the YYYYMM form are listed in the order given, joined with 、.
        QTest::newRow("keys of another form") << QStringList{u"2026上"_s, u"202601"_s} << u"2026上、202601"_s;
        QTest::newRow("none") << QStringList{} << QString();
    }

    // The title of a statistics printout names the months it sums.
    void monthsCaption()
    {
        QFETCH(QStringList, months);
        QFETCH(QString, caption);
        QCOMPARE(statsMonthsCaption(months), caption);
    }

    void filters_data()
    {
        QTest::addColumn<RecordFilters>("recordFilters");
        QTest::addColumn<RecordFilters>("employeeFilters");
        QTest::addColumn<QStringList>("recordNames");
        QTest::addColumn<QStringList>("employeeNames");

        // Unfiltered name orders of page 1 and page 3; page 1 lists 张三 once per month.
        const QStringList all1 = {u"张三"_s, u"李四"_s, u"O'Neil"_s, u"张三"_s};
        const QStringList all3 = {u"李四"_s, u"O'Neil"_s, u"张三"_s};
        // RecordFilters take department, name and code, in that order.
        QTest::newRow("department substring") << RecordFilters{u"财务"_s, {}, {}} << RecordFilters{}
                                              << QStringList({u"李四"_s, u"O'Neil"_s}) << all3;
        QTest::newRow("page 3 code leaves page 1")
            << RecordFilters{} << RecordFilters{{}, {}, u"E1"_s} << all1 << QStringList({u"张三"_s});
        // Name filters keep the quote as a plain character, and on page 3 o'n also finds O'Neil,
        // ignoring case.
        QTest::newRow("name with a quote") << RecordFilters{{}, u"O'N"_s, {}} << RecordFilters{{}, u"o'n"_s, {}}
                                           << QStringList({u"O'Neil"_s}) << QStringList({u"O'Neil"_s});
        // % is matched as a character, not a wildcard, so no department matches and page 1 is
        // empty.
        QTest::newRow("percent taken literally") << RecordFilters{u"%"_s, {}, {}} << RecordFilters{} << QStringList()
                                                 << all3;
    }

    void filters()
    {
        QFETCH(RecordFilters, recordFilters);
        QFETCH(RecordFilters, employeeFilters);
        QFETCH(QStringList, recordNames);
        QFETCH(QStringList, employeeNames);
        const StatsRefresh result = refresh({{u"202402"_s, u"202401"_s}, recordFilters, employeeFilters, 1});
        QVERIFY(result.queriesRan);
        QCOMPARE(columnTexts(records, u"EmpName"_s), recordNames);
        QCOMPARE(columnTexts(employees, u"EmpName"_s), employeeNames);
        // Page 2 ignores every filter.
        QCOMPARE(columnTexts(departments, u"DepartName"_s), QStringList({u"财务部"_s, u"生产部"_s}));
        // Departments over both months: 财务部 1450 + 800 = 2250, 生产部 900 + 1800 = 2700, footer 4950.
        QCOMPARE(columnTexts(departments, u"GZTotal"_s), QStringList({u"2250.00"_s, u"2700.00"_s}));
        QCOMPARE(departments.footerText(0), u"合计"_s);
        QCOMPARE(departments.footerText(1), u"4950.00"_s);
    }

    void attendanceColumns_data()
    {
        QTest::addColumn<int>("printDays");
        QTest::addColumn<QString>("daysTitle");
        QTest::addColumn<bool>("days");
        QTest::addColumn<bool>("hours");
        QTest::newRow("none") << 0 << u"出勤天数"_s << false << false;
        QTest::newRow("day rate") << 1 << u"出勤天数"_s << true << false;
        QTest::newRow("hour rate") << 2 << u"出勤天数"_s << true << true;
        // Piece rate keeps the days column but titles it 出勤数.
        QTest::newRow("piece rate") << 3 << u"出勤数"_s << true << false;
        // A PrintDays outside 0 to 3 hides days, rate and hours, as 0 does.
        QTest::newRow("unknown") << 7 << u"出勤天数"_s << false << false;
    }

    void attendanceColumns()
    {
        QFETCH(int, printDays);
        QFETCH(QString, daysTitle);
        QFETCH(bool, days);
        QFETCH(bool, hours);
        refresh({{u"202402"_s}, {}, {}, printDays});
        const StatsColumn &workDays = records.column(columnOf(records, u"WorkDays"_s));
        QCOMPARE(workDays.visible, days);
        if (days)
            QCOMPARE(workDays.title, daysTitle);
        QCOMPARE(records.column(columnOf(records, u"OneDayMOney"_s)).visible, days);
        QCOMPARE(records.column(columnOf(records, u"HourCount"_s)).visible, hours);
        // Page 3 always shows days and rate, never hours.
        QVERIFY(employees.column(columnOf(employees, u"WorkDays"_s)).visible);
        QVERIFY(employees.column(columnOf(employees, u"OneDayMOney"_s)).visible);
        QVERIFY(!employees.column(columnOf(employees, u"HourCount"_s)).visible);
    }

    // Disabled items hide their columns; with no deduction shown the deduction total goes too.
    void itemVisibility()
    {
        QStringList deductions;
        for (int n = 1; n <= quor::kMaxDeductionItems; ++n)
            deductions.append(quor::itemColumnName(quor::ItemSide::Deduction, n));
        // Every deduction item of 202402 gets ShowStu 1, which hides it.
        updateItems(tf, u"202402"_s, {{u"ShowStu"_s, 1}}, deductions);
        refresh({{u"202402"_s}, {}, {}, 1});
        QVERIFY(records.column(columnOf(records, u"GZ1"_s)).visible);
        QVERIFY(!records.column(columnOf(records, u"KK1"_s)).visible);
        // With no deduction item visible, the deduction totals of pages 1 and 3 are hidden as
        // well, while the wage total stays.
        QVERIFY(!records.column(columnOf(records, u"KKTotal"_s)).visible);
        QVERIFY(!employees.column(columnOf(employees, u"AKKTotal"_s)).visible);
        QVERIFY(records.column(columnOf(records, u"YFTotal"_s)).visible);
        // Showing KK1 alone brings the deduction total back; the other deduction items stay hidden
        // for the tests after this one.
        updateItems(tf, u"202402"_s, {{u"ShowStu"_s, 0}}, {u"KK1"_s});
        refresh({{u"202402"_s}, {}, {}, 1});
        QVERIFY(records.column(columnOf(records, u"KKTotal"_s)).visible);
    }

    void untickingAllEmptiesEveryPage()
    {
        refresh({{u"202402"_s}, {}, {}, 1});
        QVERIFY(records.isOpen() && records.rowCount() > 0);
        refresh({{}, {}, {}, 1});
        for (StatsListModel *model : models) {
            QVERIFY(!model->isOpen());
            QCOMPARE(model->rowCount(), 0);
        }
        // A closed list shows no count in its footer.
        QCOMPARE(records.footerText(columnOf(records, u"EmpName"_s)), QString());
    }

    void sortingInMemory()
    {
        refresh({{u"202402"_s, u"202401"_s}, {}, {}, 1});
        records.sortBy(columnOf(records, u"GZTotal"_s), Qt::DescendingOrder);
        QCOMPARE(columnTexts(records, u"GZTotal"_s),
                 QStringList({u"1800.00"_s, u"1450.00"_s, u"900.00"_s, u"800.00"_s}));
        // SortIdx follows display position, so it stays 1 to 4 after the sort.
        QCOMPARE(columnTexts(records, u"SortIdx"_s), QStringList({u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
        // Names in pinyin order (li, zhang), Chinese before Latin.
        records.sortBy(columnOf(records, u"EmpName"_s), Qt::AscendingOrder);
        QCOMPARE(columnTexts(records, u"EmpName"_s), QStringList({u"李四"_s, u"张三"_s, u"张三"_s, u"O'Neil"_s}));
    }

    void textOutput()
    {
        refresh({{u"202402"_s}, {}, {}, 1});
        // This call gives comma-separated lines with header and footer: for 202402, 财务部 1450 + 800
        // = 2250, 生产部 1800, 合计 4050.
        const QStringList lines = statsListText(departments, true).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines, QStringList({u"部门,实发工资"_s, u"财务部,2250.00"_s, u"生产部,1800.00"_s, u"合计,4050.00"_s}));
        // This call separates cells with tabs, and titles keep their two-level form.
        const QString page1 = statsListText(records, false);
        QVERIFY(page1.startsWith(u"序号\t月度\t部门\t职员编码\t姓名\t职务\t出勤天数\t工资标准\t应发工资|新工资\t"_s));
    }

    void excelExport()
    {
        refresh({{u"202402"_s}, {}, {}, 1});
        const QString file = tf.path(u"DB/out.xlsx"_s);
        QStringList opened;
        // The callback receives the written path once, which opened records.
        QVERIFY(sendStatsToExcel(employees, u"工资统计"_s, file, [&](const QString &f) {
            opened.append(f);
            return true;
        }));
        QCOMPARE(opened, QStringList({file}));
        QVERIFY(QFileInfo(file).size() > 0);
        QString error;
        // A .txt target is refused, and the export returns false.
        QVERIFY(!sendStatsToExcel(employees, u"工资统计"_s, tf.path(u"DB/out.txt"_s), {}, &error));
    }

    // A sum of stored amounts carries binary noise (0.1 + 0.2); the workbook gets the cents shown.
    void exportedSumsToTheCent()
    {
        addMonth(tf, u"202403"_s);
        addRecords(tf, {{.month = u"202403"_s, .depart = u"生产部"_s, .code = u"E1"_s, .name = u"张三"_s, .gzTotal = 0.1},
                        {.month = u"202403"_s, .depart = u"生产部"_s, .code = u"E9"_s, .name = u"王五"_s, .gzTotal = 0.2}});
        // 202403 holds only these two 生产部 records, so page 2 has one row.
        refresh({{u"202403"_s}, {}, {}, 1});
        const ExportList list = departments.exportList();
        QCOMPARE(list.rows.size(), 1);
        const double total = list.rows.at(0).constLast().toDouble();
        // 0.1 + 0.2 in doubles is not exactly 0.3; the exported total must equal 0.3, the cents
        // shown.
        QVERIFY2(total == 0.3, qPrintable(QString::number(total, 'g', 17)));
        // Removed again so the shared folder keeps its two months.
        removeRecords(tf, u"202403"_s);
        removeMonth(tf, u"202403"_s);
    }
};

QTEST_GUILESS_MAIN(TestStatistics)
#include "tst_statistics.moc"
