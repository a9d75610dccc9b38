/*
 * Maps a worksheet, reached through a cell callback, onto SpecialDeduction rows. The header row is
 * scanned once to find the code, month and kind columns. Each later row is then converted. The
 * first bad cell aborts the whole import with a message naming its row, so nothing partial is
 * returned.
 */
#include "additionaldeductionsheet.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace quor {

std::optional<QList<SpecialDeduction>>
specialDeductionsFromSheet(qsizetype rowCount, qsizetype columnCount,
                           const std::function<QString(qsizetype row, qsizetype column)> &cell, int year,
                           QString *problem)
{
    // Returns std::nullopt so that every failure path can hand it back as the function's empty
    // optional.
    const auto fail = [problem](const QString &text) {
        if (problem)
            *problem = text;
        return std::nullopt;
    };
    static const QStringList kindKeys = {u"子女教育"_s, u"婴幼儿"_s, u"继续教育"_s,
                                         u"住房贷款"_s, u"住房租金"_s, u"赡养老人"_s, u"养老金"_s};
    QStringList titles;
    for (qsizetype c = 0; c < columnCount; ++c)
        titles.append(cell(0, c));
    int codeColumn = -1;
    int monthColumn = -1;
    std::array<int, SpecialDeduction::kKinds> kindColumns;
    kindColumns.fill(-1);
    for (int c = 0; c < titles.size(); ++c) {
        // Titles are compared with all whitespace removed. Code and month need an exact title, a
        // kind only needs a title containing its key, and for each the first matching column wins.
        const QString title = titles.at(c).simplified().remove(u' ');
        if (codeColumn < 0 && (title == u"编码"_s || title == u"职员编码"_s || title == u"工号"_s))
            codeColumn = c;
        else if (monthColumn < 0 && title == u"起始月份"_s)
            monthColumn = c;
        // A column is tested against the kinds even when it was already taken as the code or month
        // column.
        for (int k = 0; k < SpecialDeduction::kKinds; ++k) {
            if (kindColumns[k] < 0 && title.contains(kindKeys.at(k)))
                kindColumns[k] = c;
        }
    }
    if (codeColumn < 0)
        return fail(u"工作表的第一行没有“编码”列，无法导入专项附加扣除。"_s);

    QList<SpecialDeduction> result;
    for (qsizetype r = 1; r < rowCount; ++r) {
        SpecialDeduction row;
        row.empCode = cell(r, codeColumn).trimmed();
        if (row.empCode.isEmpty())
            continue;
        row.year = year;
        // Returns true without writing when the column is absent, so a missing kind column leaves
        // the amount as constructed and a missing month column keeps from at 1. An empty cell
        // reads as 0; text that is not a number, or is negative, fails.
        const auto number = [&](int column, double *value) {
            if (column < 0)
                return true;
            const QString text = cell(r, column).trimmed();
            bool ok = true;
            *value = text.isEmpty() ? 0 : text.toDouble(&ok);
            return ok && *value >= 0;
        };
        double from = 1;
        // For example, 2.5 fails the floor test and 13 fails the range test.
        if (!number(monthColumn, &from) || from < 1 || from > 12 || from != std::floor(from))
            return fail(u"第"_s + QString::number(r + 1) + u"行的起始月份不是1到12的整数。"_s);
        row.fromMonth = int(from);
        for (int k = 0; k < SpecialDeduction::kKinds; ++k) {
            if (!number(kindColumns[k], &row.amounts[k]))
                return fail(u"第"_s + QString::number(r + 1) + u"行的“"_s + titles.value(kindColumns[k])
                            + u"”不是有效的金额。"_s);
        }
        result.append(row);
    }
    return result;
}

} // namespace quor
