#pragma once

// What the Excel tests of the import dialog and of the main window's commands
// share: a control of a dialog by name, and the record list the commands act on.

#include "data/wagelistview.h"

#include <QString>
#include <QWidget>

template<typename T>
inline T *child(QWidget &d, const QString &name)
{
    T *widget = d.findChild<T *>(name);
    if (!widget)
        qFatal("no control %s", qPrintable(name));
    return widget;
}

// A record list of one month with two records, the columns the main window has.
inline quor::WageListView listOf(const QString &month)
{
    quor::WageListView view;
    view.month = month;
    view.columns = {{QStringLiteral("ID"), QStringLiteral("ID"), false},
                    {QStringLiteral("SortIdx"), QStringLiteral("序号")},
                    {QStringLiteral("DepartName"), QStringLiteral("部门")},
                    {QStringLiteral("EmpName"), QStringLiteral("姓名")},
                    {QStringLiteral("GZ1"), QStringLiteral("应发工资|基本工资")},
                    {QStringLiteral("GZ2"), QStringLiteral("应发工资|奖金"), false},
                    {QStringLiteral("YFTotal"), QStringLiteral("应发工资|合计")},
                    {QStringLiteral("EMail"), QStringLiteral("电子邮件地址")}};
    for (int i = 0; i < 2; ++i) {
        quor::WageRecord r;
        r.id = i + 1;
        r.departName = QStringLiteral("财务部");
        r.empName = i == 0 ? QStringLiteral("张三") : QStringLiteral("李四");
        r.gz[0] = 3500;
        r.yfTotal = 3500;
        view.records.append(r);
    }
    return view;
}

