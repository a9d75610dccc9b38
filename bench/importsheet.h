#pragma once

// The rows of the import benchmarks: by default 10,000 employees × 20 columns, the
// targets their captions map to, and the same rows as CSV for the stores' own loaders.
#include "exchange/recordimport.h"
#include "exchange/spreadsheet.h"

#include <QFile>
#include <QStringList>

struct ImportSheet
{
    quor::SheetOutput sheet;
    QList<quor::ImportTarget> targets;

    explicit ImportSheet(int rows = 10000, int items = 15)
    {
        using namespace Qt::Literals::StringLiterals;
        QVariantList captions{u"部门"_s, u"职员编码"_s, u"姓名"_s, u"职务"_s, u"出勤天数"_s};
        targets = {{u"部门"_s, u"DepartName"_s}, {u"职员编码"_s, u"EmpCode"_s}, {u"姓名"_s, u"EmpName"_s},
                   {u"职务"_s, u"ZWName"_s},     {u"出勤天数"_s, u"WorkDays"_s}};
        for (int c = 1; c <= items; ++c) {
            captions.append(u"应发工资|项目%1"_s.arg(c));
            targets.append({u"应发工资|项目%1"_s.arg(c), u"GZ%1"_s.arg(c)});
        }
        sheet.rows.append(captions);
        for (int r = 0; r < rows; ++r) {
            QVariantList row{u"部门%1"_s.arg(r % 12), QString::number(r).rightJustified(6, u'0'), u"员工%1"_s.arg(r),
                             u"职员"_s, 22};
            for (int c = 1; c <= items; ++c)
                row.append(1000 + r % 997 + c * 0.25);
            sheet.rows.append(row);
        }
    }

    // The rows with their caption line as CSV.
    bool writeCsv(const QString &path) const
    {
        QFile csv(path);
        if (!csv.open(QIODevice::WriteOnly))
            return false;
        for (const QVariantList &row : std::as_const(sheet.rows)) {
            QStringList cells;
            for (const QVariant &v : row)
                cells.append(v.toString());
            csv.write(cells.join(u',').toUtf8() + '\n');
        }
        return true;
    }
};
