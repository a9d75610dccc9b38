/*
 * Builds a month's declaration for the tax bureau's import sheets out of the stored wage records.
 * monthDeclaration first decides, for each enabled item, whether it is an earning, a bonus,
 * tax-free income or a deduction feeding a column. It then reads the month's TGZ records in ID
 * order and adds them up per employee key, keeping the order in which employees first appear.
 * Last, each employee's sums are taken to cents, the year's cumulative special deductions are
 * added through YearToDateReader, and any bonus is split into a row of its own. The layout and
 * column-choice functions supply the sheet columns and the rule by which a deduction picks its
 * column.
 */
#include "taxdeclaration.h"

#include "cumulativetax.h"
#include "yeartodate.h"

#include "data/datamodule.h"
#include "data/wageitems.h"

#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

const QString kIncome = u"本期收入"_s;
const QString kTaxFree = u"本期免税收入"_s;
const QString kOther = u"其他"_s;
const QString kBonus = u"全年一次性奖金额"_s;

// The 累计 columns, in the order of the special deduction kinds.
const QStringList &cumulativeColumns()
{
    // Indexed by the SpecialDeduction kind k in monthDeclaration, so this order must follow the
    // kinds. The wage layout lists the same titles in another order, which is harmless because
    // amounts are keyed by title.
    static const QStringList columns = {u"累计子女教育"_s,         u"累计3岁以下婴幼儿照护"_s, u"累计继续教育"_s,
                                        u"累计住房贷款利息"_s,     u"累计住房租金"_s,          u"累计赡养老人"_s,
                                        u"累计个人养老金"_s};
    return columns;
}

// The employee a record belongs to: the code (case and blanks aside), or the
// name among records without a code.
QString employeeKey(const QString &code, const QString &name)
{
    const QString trimmed = code.trimmed();
    // Codes " a12 " and "A12" give the same key, so their records merge. A blank code falls back
    // to the trimmed name behind a control-character prefix, which sets name keys apart from
    // codes.
    return trimmed.isEmpty() ? u"\x01"_s + name.trimmed() : trimmed.toUpper();
}

// One enabled item as the declaration reads it: its TGZ field, its tax kind, whether it is on the
// earning side, and, only for taxable deductions, the declaration column it feeds.
struct ItemColumn
{
    QString field;
    QString column; // the declaration column it feeds; empty: none
    int taxStu = 0;
    bool earning = false;
};

} // namespace

const DeclarationSheetLayout &wageDeclarationLayout()
{
    // The column list is the sheet's column order, and rows are matched to it by title.
    static const DeclarationSheetLayout layout{
        u"正常工资薪金所得"_s,
        {u"工号"_s,
         u"姓名"_s,
         u"证件类型"_s,
         u"证件号码"_s,
         kIncome,
         kTaxFree,
         u"基本养老保险费"_s,
         u"基本医疗保险费"_s,
         u"失业保险费"_s,
         u"住房公积金"_s,
         u"累计子女教育"_s,
         u"累计继续教育"_s,
         u"累计住房贷款利息"_s,
         u"累计住房租金"_s,
         u"累计赡养老人"_s,
         u"累计3岁以下婴幼儿照护"_s,
         u"累计个人养老金"_s,
         u"企业(职业)年金"_s,
         u"商业健康保险"_s,
         u"税延养老保险"_s,
         kOther,
         u"准予扣除的捐赠额"_s,
         u"减免税额"_s,
         u"备注"_s}};
    return layout;
}

const DeclarationSheetLayout &bonusDeclarationLayout()
{
    static const DeclarationSheetLayout layout{
        u"全年一次性奖金收入"_s,
        {u"工号"_s, u"姓名"_s, u"证件类型"_s, u"证件号码"_s, kBonus, u"免税收入"_s, kOther, u"准予扣除的捐赠额"_s,
         u"减免税额"_s, u"备注"_s}};
    return layout;
}

const QStringList &declarationDeductionColumns()
{
    static const QStringList columns = {u"基本养老保险费"_s, u"基本医疗保险费"_s,  u"失业保险费"_s,
                                        u"住房公积金"_s,     u"企业(职业)年金"_s,   u"商业健康保险"_s,
                                        u"税延养老保险"_s,   u"准予扣除的捐赠额"_s, kOther};
    return columns;
}

QString defaultDeclarationColumn(const QString &itemName)
{
    static const QList<std::pair<QString, QString>> byName = {{u"养老"_s, u"基本养老保险费"_s},
                                                              {u"医疗"_s, u"基本医疗保险费"_s},
                                                              {u"失业"_s, u"失业保险费"_s},
                                                              {u"公积金"_s, u"住房公积金"_s}};
    // A substring match tried in list order, so the first word found decides. A name containing
    // none of the words goes to 其他.
    for (const auto &[word, column] : byName) {
        if (itemName.contains(word))
            return column;
    }
    return kOther;
}

QString declarationColumnFor(const QString &chosen, const QString &itemName)
{
    // Any choice outside the list, an empty one included, falls back to the name rule, so a stored
    // choice that is not a sheet column still lands in one.
    return declarationDeductionColumns().contains(chosen) ? chosen : defaultDeclarationColumn(itemName);
}

std::optional<Declaration> monthDeclaration(const TDM &dm, const QString &month, QString *failure)
{
    // failure may be null. The returned nullopt converts to an empty optional<Declaration>.
    const auto fail = [failure](const QString &text) {
        if (failure)
            *failure = text;
        return std::nullopt;
    };
    const std::optional<ItemSet> set = loadItemSet(dm, month);
    if (!set)
        return fail(u"读取月度["_s + month + u"]的工资项目发生错误！"_s);
    QList<ItemColumn> items;
    for (ItemSide side : kItemSides) {
        for (const ItemDefinition &row : set->enabledRows(side)) {
            const QString field = itemColumn(row.gzField1);
            // An item that maps to no record field cannot be read from TGZ, so it is left out.
            if (field.isEmpty())
                continue;
            ItemColumn item{field, {}, row.taxStu, side == ItemSide::Earning};
            // The tax items are what is declared against, not deductions of the income.
            if (!item.earning && row.taxStu == int(ItemTax::Taxable) && !isAnyTaxFormula(row.calcStr))
                item.column = declarationColumnFor(row.declareColumn, row.gzName);
            items.append(item);
        }
    }

    QSqlQuery query(dm.ADOLocal());
    // With the records in ID order, employees appear in their order of first record, and a
    // "latest" record is the one with the highest ID.
    if (!runQuery(query, u"Select * from TGZ where GZMonth=? Order by ID"_s, {month}))
        return fail(u"读取月度["_s + month + u"]的工资记录发生错误！"_s);
    QStringList order;
    QMap<QString, DeclarationRow> wages;
    QMap<QString, long double> bonuses;
    QMap<QString, QMap<QString, long double>> sums;
    while (query.next()) {
        const QString code = valueText(query.value(u"EmpCode"_s));
        const QString name = valueText(query.value(u"EmpName"_s));
        const QString key = employeeKey(code, name);
        if (!wages.contains(key)) {
            order.append(key);
            // The first record of an employee fixes the code and name shown on the row.
            wages.insert(key, DeclarationRow{code.trimmed(), name.trimmed(), {}, {}, {}});
        }
        DeclarationRow &row = wages[key];
        // The ID of the latest record that has one.
        const QString idNo = valueText(query.value(u"IDNo"_s)).trimmed();
        const QString idType = valueText(query.value(u"IDType"_s)).trimmed();
        // A later record with an ID number replaces both number and type. A type without a number
        // is kept only while no number has been seen.
        if (!idNo.isEmpty()) {
            row.idNo = idNo;
            row.idType = idType;
        } else if (row.idNo.isEmpty() && !idType.isEmpty()) {
            row.idType = idType;
        }
        QMap<QString, long double> &amounts = sums[key];
        for (const ItemColumn &item : items) {
            // A null or non-numeric field reads as 0. The sums are kept in long double and taken
            // to cents only once, after all records are added.
            const long double amount = query.value(item.field).toDouble();
            // Bonus earnings feed only the bonus sheet and not 本期收入. Outside earnings count in
            // both 本期收入 and 本期免税收入. Deductions count only when a column was assigned.
            if (item.earning && item.taxStu == int(ItemTax::Bonus))
                bonuses[key] += amount;
            else if (item.earning) {
                amounts[kIncome] += amount;
                if (item.taxStu == int(ItemTax::Outside))
                    amounts[kTaxFree] += amount;
            } else if (!item.column.isEmpty())
                amounts[item.column] += amount;
        }
    }

    // A month key that does not parse skips the cumulative columns but still yields rows.
    const std::optional<YearMonth> ym = parseYearMonth(month);
    YearToDateReader reader(dm);
    Declaration declaration;
    for (const QString &key : std::as_const(order)) {
        DeclarationRow row = wages.value(key);
        if (row.idType.isEmpty())
            row.idType = u"居民身份证"_s;
        for (auto it = sums[key].cbegin(); it != sums[key].cend(); ++it)
            row.amounts.insert(it.key(), double(toCents(it.value())));
        // The special deductions of the year up to the month, as the cumulative tax counts them.
        if (ym && !row.empCode.isEmpty()) {
            const std::optional<YearToDate> earlier = reader.read({month, row.empCode, row.empName, 0}, *ym);
            if (!earlier)
                return fail(u"读取职员["_s + row.empCode + u"]的专项附加扣除发生错误！"_s);
            // first is the earliest month among those read for the year, capped at this month. For
            // example, months {3, 4} read for month 6 give first = 3.
            int first = ym->month;
            for (int m : earlier->months)
                first = std::min(first, m);
            const auto kinds = cumulativeSpecialDeductions(earlier->deductions, first, ym->month);
            for (int k = 0; k < SpecialDeduction::kKinds; ++k) {
                // Zero kinds are left out, so the row has no entry for that column.
                if (kinds[k] != 0)
                    row.amounts.insert(cumulativeColumns().at(k), kinds[k]);
            }
        }
        if (row.idNo.isEmpty())
            declaration.withoutId.append(QString(row.empCode + u' ' + row.empName).trimmed());
        if (bonuses.value(key) != 0) {
            // A copy of the employee's identity, with the bonus as its only amount. The wage row
            // is appended in either case.
            DeclarationRow bonus = row;
            bonus.amounts = {{kBonus, double(toCents(bonuses.value(key)))}};
            declaration.bonuses.append(bonus);
        }
        declaration.wages.append(row);
    }
    return declaration;
}

} // namespace quor
