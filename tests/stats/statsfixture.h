#pragma once

#include "support/testfolder.h"

#include <QString>

// Two months, 202401 created before 202402, each with its own copy of the base
// item set; 张三 has records in both, 李四 and O'Neil only in 202402.
inline void addStatsMonths(const TestFolder &tf)
{
    using namespace Qt::Literals::StringLiterals;
    for (const QString &month : {u"202401"_s, u"202402"_s}) {
        tf.exec(u"insert into TGZMonth (GZMonth) values (?)"_s, {month});
        tf.exec(u"insert into TGZSet (GZMonth, GZField1, GZName, CalcStr, GZType, SortIdx, ShowStu) select "
                "?, GZField1, GZName, CalcStr, GZType, SortIdx, ShowStu from TGZSet where GZMonth='BASE'"_s,
                {month});
    }
    tf.exec(u"update TGZSet set GZName='旧工资' where GZMonth='202401' and GZField1='GZ1'"_s);
    tf.exec(u"update TGZSet set GZName='新工资' where GZMonth='202402' and GZField1='GZ1'"_s);
    tf.exec(u"update TGZSet set ShowStu=0 where GZField1 in ('GZ1', 'KK1')"_s);
    tf.exec(u"insert into TGZ (GZMonth, DepartName, EmpCode, EmpName, WorkDays, HourCount, OneDayMOney, GZ1, YFTotal, "
            "KK1, KKTotal, GZTotal) values "
            "('202401', '生产部', 'E1', '张三', 20, 160, 100, 1000, 1000, 100, 100, 900), "
            "('202402', '生产部', 'E1', '张三', 22, 176, 120, 2000, 2000, 200, 200, 1800), "
            "('202402', '财务部', 'E2', '李四', 21, 168, 90, 1500, 1500, 50, 50, 1450), "
            "('202402', '财务部', 'E3', 'O''Neil', 10, 80, 80, 800, 800, 0, 0, 800)"_s);
}
