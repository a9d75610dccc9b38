#pragma once

#include "print/printinput.h"

#include <QStringList>

// A month of sample wage data for the print tests: "earnings" and "deductions"
// enabled items (the rest of the 45 disabled), "records" employees.
namespace printfixture {

inline const QStringList kEarningNames = {
    QStringLiteral("基本工资"), QStringLiteral("岗位工资"), QStringLiteral("绩效工资"),
    QStringLiteral("加班工资"), QStringLiteral("津贴补贴"), QStringLiteral("奖金"),
    QStringLiteral("工龄工资"), QStringLiteral("全勤奖"), QStringLiteral("交通补贴"),
    QStringLiteral("餐费补贴"), QStringLiteral("通讯补贴"), QStringLiteral("住房补贴"),
    QStringLiteral("高温补贴"), QStringLiteral("夜班津贴"), QStringLiteral("技能津贴"),
    QStringLiteral("职称津贴"), QStringLiteral("出差补助"), QStringLiteral("销售提成"),
    QStringLiteral("季度奖"), QStringLiteral("年终奖"), QStringLiteral("保密津贴"),
    QStringLiteral("安全奖"), QStringLiteral("考核奖"), QStringLiteral("伙食补贴"),
    QStringLiteral("降温费"), QStringLiteral("取暖费"), QStringLiteral("独生子女费"),
    QStringLiteral("其他补贴"), QStringLiteral("补发工资"), QStringLiteral("项目奖金")};

inline const QStringList kDeductionNames = {
    QStringLiteral("养老保险"), QStringLiteral("医疗保险"), QStringLiteral("失业保险"),
    QStringLiteral("住房公积金"), QStringLiteral("个人所得税"), QStringLiteral("事假扣款"),
    QStringLiteral("病假扣款"), QStringLiteral("迟到扣款"), QStringLiteral("工会会费"),
    QStringLiteral("借款扣回"), QStringLiteral("水电费"), QStringLiteral("房租"),
    QStringLiteral("罚款"), QStringLiteral("企业年金"), QStringLiteral("其他扣款")};

inline QList<quor::PrintItem> items(int earnings, int deductions)
{
    QList<quor::PrintItem> result;
    int id = 0;
    for (int n = 1; n <= 30; ++n)
        result.append({++id, QStringLiteral("GZ%1").arg(n), kEarningNames.at(n - 1), 0, n,
                       n <= earnings ? 0 : 1});
    for (int n = 1; n <= 15; ++n)
        result.append({++id, QStringLiteral("KK%1").arg(n), kDeductionNames.at(n - 1), 1, n,
                       n <= deductions ? 0 : 1});
    return result;
}

inline quor::PrintMonth month(int earnings, int deductions, int records)
{
    static const QStringList departments = {QStringLiteral("行政部"), QStringLiteral("财务部"),
                                            QStringLiteral("销售部"), QStringLiteral("生产部"),
                                            QStringLiteral("人力资源部")};
    static const QStringList names = {QStringLiteral("王伟"), QStringLiteral("李秀英"),
                                      QStringLiteral("张建华"), QStringLiteral("刘芳"),
                                      QStringLiteral("欧阳晓东"), QStringLiteral("陈静"),
                                      QStringLiteral("杨志强"), QStringLiteral("黄海燕")};
    quor::PrintMonth m;
    m.monthKey = QStringLiteral("202611");
    m.items = items(earnings, deductions);
    m.columns = quor::listColumnsOf(m.items);
    m.para = {{QStringLiteral("EntName"), QStringLiteral("华宇精密机械有限公司")},
              {QStringLiteral("PrintDays"), 0}};
    m.state.entName = QStringLiteral("华宇精密机械有限公司");
    m.state.pageWidth = 210;
    m.state.topPos = 2;
    m.state.showXH = 1;
    m.state.showFloat = 1;
    m.state.jjUnit = QStringLiteral("件");
    for (int r = 0; r < records; ++r) {
        QVariantHash v;
        v.insert(QStringLiteral("ID"), r + 1);
        v.insert(QStringLiteral("GZMonth"), m.monthKey);
        v.insert(QStringLiteral("DepartName"), departments.at(r % departments.size()));
        v.insert(QStringLiteral("EmpCode"), QStringLiteral("E%1").arg(1001 + r));
        v.insert(QStringLiteral("EmpName"), names.at(r % names.size()));
        v.insert(QStringLiteral("ZWName"), QStringLiteral("工程师"));
        v.insert(QStringLiteral("WorkDays"), 21.5);
        v.insert(QStringLiteral("HourCount"), 172.0);
        v.insert(QStringLiteral("OneDayMOney"), 260.0);
        double yf = 0;
        double kk = 0;
        for (int n = 1; n <= 30; ++n) {
            const double value = n == 1 ? 6800 + 100 * r : 100.0 * n + r + 0.5;
            v.insert(QStringLiteral("GZ%1").arg(n), value);
            if (n <= earnings)
                yf += value;
        }
        for (int n = 1; n <= 15; ++n) {
            const double value = 10.0 * n + r + 0.25;
            v.insert(QStringLiteral("KK%1").arg(n), value);
            if (n <= deductions)
                kk += value;
        }
        v.insert(QStringLiteral("YFTotal"), yf);
        v.insert(QStringLiteral("KKTotal"), kk);
        v.insert(QStringLiteral("GZTotal"), yf - kk);
        v.insert(QStringLiteral("QM"), QString());
        m.records.append({v, r + 1, false});
    }
    return m;
}

} // namespace printfixture
