#pragma once

#include <QString>
#include <QStringList>

namespace quor {

class TDM;

// What writing a month's withholding declaration came to.
struct DeclarationExport
{
    bool written = false;
    QString error;            // why nothing was written
    int employees = 0;        // rows of the wage sheet
    int bonuses = 0;          // rows of the bonus sheet
    QStringList withoutId;    // "工号 姓名" of the employees without an ID number
};

// Writes the import workbook of the tax bureau's withholding client for the
// month to "path" (.xlsx): the sheet 正常工资薪金所得 and the sheet
// 全年一次性奖金收入, ID numbers as text. Employees without an ID number are
// listed in the result; the file is written all the same.
DeclarationExport exportDeclaration(const TDM &dm, const QString &month, const QString &path);

} // namespace quor
