#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace quor {

class TDM;

// The import sheets of the tax bureau's withholding client for a month. Its
// template changes from year to year: the column lists live in this one table.
struct DeclarationSheetLayout
{
    QString sheetName;
    QStringList columns;
};
// 正常工资薪金所得: one row per employee.
const DeclarationSheetLayout &wageDeclarationLayout();
// 全年一次性奖金收入: one row per employee with a bonus taxed apart.
const DeclarationSheetLayout &bonusDeclarationLayout();

// The columns of the wage sheet a deduction item before tax may feed.
const QStringList &declarationDeductionColumns();
// The column a deduction feeds when none is chosen: by its name (养老, 医疗,
// 失业, 公积金), otherwise 其他.
QString defaultDeclarationColumn(const QString &itemName);
// The chosen column when it is one of the list, otherwise the default by name.
QString declarationColumnFor(const QString &chosen, const QString &itemName);

// One row of a sheet: the employee and the amounts by column title.
struct DeclarationRow
{
    QString empCode;
    QString empName;
    QString idType;
    QString idNo;
    QMap<QString, double> amounts; // to cents
};

struct Declaration
{
    QList<DeclarationRow> wages;
    QList<DeclarationRow> bonuses;
    // "工号 姓名" of the employees without an ID number.
    QStringList withoutId;
};

// The declaration of a month: the records of one employee (by code, by name
// without a code) added together. 本期收入 is the sum of the taxable and
// tax-free earnings, 本期免税收入 the tax-free ones; each deduction before tax
// feeds its column; the 累计 columns are the special additional deductions of
// the year up to the month. No value, and *failure says why, when the month
// cannot be read.
std::optional<Declaration> monthDeclaration(const TDM &dm, const QString &month, QString *failure = nullptr);

} // namespace quor
