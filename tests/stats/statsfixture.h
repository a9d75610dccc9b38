/*
 * Seeds a test folder with two pay months for the statistics tests. Each month gets the base item
 * set, its own name for GZ1 and the shown flag on GZ1 and KK1, then four records whose totals are
 * wage minus deduction (1000 − 100 = 900, for example). The tests rely on sums such as 900 + 1800
 * + 1450 + 800 = 4950 over both months.
 */
#pragma once

#include "data/monthkey.h"

#include "support/builders.h"
#include "support/testfolder.h"

#include <QString>

// Two months, 202401 created before 202402, each with its own copy of the base
// item set; 张三 has records in both, 李四 and O'Neil only in 202402.
inline void addStatsMonths(const TestFolder &tf)
{
    using namespace Qt::Literals::StringLiterals;
    for (const QString &month : {u"202401"_s, u"202402"_s}) {
        addMonth(tf, month);
        copyBaseItems(tf, month);
    }
    // Each month names GZ1 differently, so a test can tell which month's names lead the column
    // titles.
    updateItems(tf, u"202401"_s, {{u"GZName"_s, u"旧工资"_s}}, {u"GZ1"_s});
    updateItems(tf, u"202402"_s, {{u"GZName"_s, u"新工资"_s}}, {u"GZ1"_s});
    // ShowStu 0 on GZ1 and KK1 keeps these columns visible; the statistics tests hide items by
    // setting it to 1.
    for (const QString &month : {quor::baseMonthKey(), u"202401"_s, u"202402"_s})
        updateItems(tf, month, {{u"ShowStu"_s, 0}}, {u"GZ1"_s, u"KK1"_s});
    addRecords(tf, {{.month = u"202401"_s, .depart = u"生产部"_s, .code = u"E1"_s, .name = u"张三"_s, .gz = {1000},
                     .kk = {100}, .yfTotal = 1000, .kkTotal = 100, .gzTotal = 900,
                     .fields = {{u"WorkDays"_s, 20}, {u"HourCount"_s, 160}, {u"OneDayMOney"_s, 100}}},
                    {.month = u"202402"_s, .depart = u"生产部"_s, .code = u"E1"_s, .name = u"张三"_s, .gz = {2000},
                     .kk = {200}, .yfTotal = 2000, .kkTotal = 200, .gzTotal = 1800,
                     .fields = {{u"WorkDays"_s, 22}, {u"HourCount"_s, 176}, {u"OneDayMOney"_s, 120}}},
                    {.month = u"202402"_s, .depart = u"财务部"_s, .code = u"E2"_s, .name = u"李四"_s, .gz = {1500},
                     .kk = {50}, .yfTotal = 1500, .kkTotal = 50, .gzTotal = 1450,
                     .fields = {{u"WorkDays"_s, 21}, {u"HourCount"_s, 168}, {u"OneDayMOney"_s, 90}}},
                    {.month = u"202402"_s, .depart = u"财务部"_s, .code = u"E3"_s, .name = u"O'Neil"_s, .gz = {800},
                     .kk = {0}, .yfTotal = 800, .kkTotal = 0, .gzTotal = 800,
                     .fields = {{u"WorkDays"_s, 10}, {u"HourCount"_s, 80}, {u"OneDayMOney"_s, 80}}}});
}
