#include "wagecalc.h"

#include "calcexpress.h"
#include "calctemplate.h"

#include "common/numtext.h"

#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace quor {

QString CalcProblem::text() const
{
    if (item.isEmpty())
        return reason;
    if (formula.isEmpty())
        return u"工资项目["_s + item + u"]的"_s + reason;
    return u"工资项目["_s + item + u"]的计算公式“"_s + formula + u"”发生错误："_s + reason;
}

WageCalculation::WageCalculation(BracketSource brackets, QObject *parent)
    : QObject(parent)
    , m_brackets(std::move(brackets))
{
}

WageCalculation::~WageCalculation() = default;

void WageCalculation::setItems(const QList<WageItem> &earnings, const QList<WageItem> &deductions)
{
    m_earnings = earnings;
    m_deductions = deductions;
    m_evaluationErrors = 0;
    m_problems.clear();
    for (ItemSide side : {ItemSide::Earning, ItemSide::Deduction}) {
        numbers(side).clear();
        for (const WageItem &item : items(side))
            numbers(side).append(readNumberText(item.value));
    }
    AutoCalc();
}

const QList<WageItem> &WageCalculation::items(ItemSide side) const
{
    return side == ItemSide::Earning ? m_earnings : m_deductions;
}

QString WageCalculation::value(ItemRef item) const
{
    return items(item.side).at(item.index).value;
}

void WageCalculation::setValue(ItemRef item, const QString &text)
{
    QString &value = list(item.side)[item.index].value;
    if (value == text)
        return;
    value = text;
    numbers(item.side)[item.index] = readNumberText(text);
    Q_EMIT valueChanged(item, text);
    if (!m_totalsDeferred)
        AutoCalc();
}

std::optional<ItemRef> WageCalculation::FindEditCtrlByName(const QString &name) const
{
    for (ItemSide side : {ItemSide::Earning, ItemSide::Deduction}) {
        const QList<WageItem> &list = items(side);
        for (int i = 0; i < list.size(); ++i) {
            if (list.at(i).name == name)
                return ItemRef{side, i};
        }
    }
    return std::nullopt;
}

QString WageCalculation::conversionMessage(const QString &text)
{
    return u"“"_s + text + u"”不是有效的数值！"_s;
}

long double WageCalculation::fieldValue(ItemRef item) const
{
    const std::optional<double> &number = numbers(item.side).at(item.index);
    if (!number)
        throw ConversionError{item, value(item)};
    return *number;
}

long double WageCalculation::sum(ItemSide side) const
{
    long double total = 0;
    for (int i = 0; i < items(side).size(); ++i)
        total += fieldValue({side, i});
    return total;
}

long double WageCalculation::taxableSum(ItemSide side) const
{
    long double total = 0;
    for (int i = 0; i < items(side).size(); ++i) {
        const WageItem &item = items(side).at(i);
        // The bonus and its tax are taxed apart; tax-free and after-tax items not at all.
        if (item.taxStu == int(ItemTax::Taxable) && item.formula != bonusTaxFormula())
            total += fieldValue({side, i});
    }
    return total;
}

long double WageCalculation::bonusSum() const
{
    long double total = 0;
    for (int i = 0; i < m_earnings.size(); ++i) {
        if (m_earnings.at(i).taxStu == int(ItemTax::Bonus))
            total += fieldValue({ItemSide::Earning, i});
    }
    return total;
}

long double WageCalculation::GetNJGS()
{
    const QList<TaxBracket> brackets = m_cumulative.bonusBrackets ? m_cumulative.bonusBrackets() : QList<TaxBracket>();
    return bonusTax(brackets, double(toCents(bonusSum())));
}

void WageCalculation::report(const ConversionError &error)
{
    const WageItem &item = items(error.item.side).at(error.item.index);
    addProblem({CalcProblem::Error, item.name, {}, conversionMessage(error.text)});
}

void WageCalculation::addProblem(const CalcProblem &problem)
{
    if (problem.kind == CalcProblem::Error)
        ++m_evaluationErrors;
    if (!m_problems.contains(problem))
        m_problems.append(problem);
}

long double WageCalculation::GetCalcValue(const QString &typed, const QString &itemName)
{
    const QString formula = withPlainBrackets(typed); // "［基本工资］" names the item too
    if (formula == taxFormula())
        return GetGS();
    if (formula == cumulativeTaxFormula())
        return GetLJGS();
    if (formula == bonusTaxFormula())
        return GetNJGS();

    // Every "[name]" becomes the current value of that item, written "0.00";
    // the text is parsed once per formula, not once per record.
    const FormulaPlan &plan = formulaPlan(formula);
    QStringList operands;
    operands.reserve(plan.names.size());
    for (const QString &name : plan.names) {
        const std::optional<ItemRef> item = FindEditCtrlByName(name);
        operands.append(formatFixed(item ? double(fieldValue(*item)) : 0.0, 2));
    }
    try {
        const long double value = plan.calc->Calc(operands);
        // The evaluator works in extended precision; an item holds a double.
        if (!(std::fabs(value) <= DBL_MAX))
            throw CalcError(u"计算结果超出数值范围"_s);
        return value;
    } catch (const CalcError &error) {
        addProblem({CalcProblem::Error, itemName, typed, error.reason() + u"，按0计算。"_s});
        return 0;
    }
}

const WageCalculation::FormulaPlan &WageCalculation::formulaPlan(const QString &formula)
{
    if (const auto found = m_formulaPlans.constFind(formula); found != m_formulaPlans.cend())
        return *found;
    // Formulas typed to try them out would pile up.
    if (m_formulaPlans.size() >= 256)
        m_formulaPlans.clear();
    // An unclosed "[" names nothing: 0 stands there and the rest stays text.
    QStringList pieces;
    QStringList names;
    QString piece;
    QString rest = formula;
    qsizetype open;
    while ((open = rest.indexOf(u'[')) >= 0) {
        piece += rest.left(open);
        rest.remove(0, open + 1);
        QString name;
        const qsizetype close = rest.indexOf(u']');
        if (close >= 0) {
            name = rest.left(close);
            rest.remove(0, close + 1);
        }
        pieces.append(std::exchange(piece, {}));
        names.append(name);
    }
    pieces.append(piece + rest);
    return *m_formulaPlans.insert(formula, {std::make_shared<TCalcTemplate>(pieces), names});
}

long double WageCalculation::GetGS()
{
    const long double taxBase = toCents(taxableSum(ItemSide::Earning) - taxableSum(ItemSide::Deduction));
    const long double threshold = m_settings.gsLimit;
    if (!(taxBase > threshold))
        return 0;
    return taxForIncome(m_brackets ? m_brackets() : QList<TaxBracket>(), taxBase - threshold);
}

void WageCalculation::setCumulativeSources(CumulativeSources sources)
{
    m_cumulative = std::move(sources);
    m_yearToDate.reset();
    m_yearToDateRead = false;
}

void WageCalculation::setCumulativeRecord(const CumulativeRecord &record)
{
    if (record == m_cumulativeRecord)
        return;
    m_cumulativeRecord = record;
    m_yearToDate.reset();
    m_yearToDateRead = false;
}

bool usesCumulativeTax(const QList<WageItem> &deductions)
{
    return std::any_of(deductions.cbegin(), deductions.cend(),
                       [](const WageItem &item) { return item.formula == cumulativeTaxFormula(); });
}

bool WageCalculation::usesCumulativeTax() const
{
    return quor::usesCumulativeTax(m_deductions);
}

QString WageCalculation::cumulativeMonthMessage(const QString &month)
{
    return u"月度["_s + month + u"]不是“年年年年月月”（如202601）形式，累计预扣法无法确定所属年度和月份，"_s
        + u"个人所得税按0计算。"_s;
}

QString WageCalculation::byNameMessage(const QString &name)
{
    return u"职员["_s + name + u"]没有编码，累计预扣个税按姓名查找本年其他月份的工资记录，"_s
        + u"不扣除专项附加扣除。"_s;
}

long double WageCalculation::taxablePay() const
{
    long double tax = 0;
    for (int i = 0; i < m_deductions.size(); ++i) {
        const WageItem &item = m_deductions.at(i);
        if (isTaxFormula(item.formula)) {
            // Only a tax item among the counted deductions is taken back out.
            if (item.taxStu == int(ItemTax::Taxable))
                tax = fieldValue({ItemSide::Deduction, i});
            break;
        }
    }
    return toCents(taxableSum(ItemSide::Earning) - taxableSum(ItemSide::Deduction) + tax);
}

const std::optional<YearToDate> &WageCalculation::yearToDate(YearMonth ym)
{
    if (!m_yearToDateRead) {
        m_yearToDateRead = true;
        m_yearToDate = m_cumulative.yearToDate ? m_cumulative.yearToDate(m_cumulativeRecord, ym)
                                               : std::optional<YearToDate>(YearToDate{});
    }
    return m_yearToDate;
}

long double WageCalculation::GetLJGS()
{
    const std::optional<YearMonth> ym = parseYearMonth(m_cumulativeRecord.month);
    if (!ym) {
        addProblem({CalcProblem::Warning, {}, {}, cumulativeMonthMessage(m_cumulativeRecord.month)});
        return 0;
    }
    const long double taxable = taxablePay();
    const std::optional<YearToDate> &earlier = yearToDate(*ym);
    if (!earlier) {
        addProblem({CalcProblem::Error, {}, {}, u"读取本年其他月份的工资记录发生错误，累计预扣个税按0计算。"_s});
        return 0;
    }
    if (!earlier->problem.isEmpty()) {
        addProblem({CalcProblem::Error, {}, {}, earlier->problem});
        return 0;
    }
    // A record still without code and name (a new one being typed) has no year so far to find.
    if (m_cumulativeRecord.byName() && !m_cumulativeRecord.empName.trimmed().isEmpty())
        addProblem({CalcProblem::Note, {}, {}, byNameMessage(m_cumulativeRecord.empName)});
    const QList<TaxBracket> brackets = m_cumulative.annualBrackets ? m_cumulative.annualBrackets() : QList<TaxBracket>();
    return cumulativeTax(*earlier, ym->month, double(taxable), brackets).tax;
}

std::optional<CumulativeFigures> WageCalculation::cumulativeFigures()
{
    const std::optional<YearMonth> ym = parseYearMonth(m_cumulativeRecord.month);
    if (!ym || !usesCumulativeTax())
        return std::nullopt;
    try {
        const long double taxable = taxablePay();
        const std::optional<YearToDate> &earlier = yearToDate(*ym);
        if (!earlier || !earlier->problem.isEmpty())
            return std::nullopt;
        const QList<TaxBracket> brackets =
            m_cumulative.annualBrackets ? m_cumulative.annualBrackets() : QList<TaxBracket>();
        CumulativeFigures figures = cumulativeTax(*earlier, ym->month, double(taxable), brackets);
        // The tax of this record as it stands, not as it would be recomputed.
        for (int i = 0; i < m_deductions.size(); ++i) {
            if (isTaxFormula(m_deductions.at(i).formula)) {
                figures.tax = double(fieldValue({ItemSide::Deduction, i}));
                break;
            }
        }
        return figures;
    } catch (const ConversionError &) {
        return std::nullopt;
    }
}

bool WageCalculation::recalcFormulas()
{
    // The totals of the last value set are all anyone sees: formulas read
    // items, never totals.
    m_totalsDeferred = true;
    const auto totals = qScopeGuard([this] {
        m_totalsDeferred = false;
        AutoCalc();
    });
    try {
        for (ItemSide side : {ItemSide::Earning, ItemSide::Deduction}) {
            for (int i = 0; i < items(side).size(); ++i) {
                const QString formula = items(side).at(i).formula;
                if (formula.trimmed().isEmpty())
                    continue;
                // Duplicate names: the result lands in the first item of that name.
                const std::optional<ItemRef> target = FindEditCtrlByName(items(side).at(i).name);
                if (!target)
                    continue;
                if (side == ItemSide::Deduction && isAnyTaxFormula(formula))
                    setValue(*target, u"0"_s);
                setValue(*target, formatFixed(double(GetCalcValue(formula, items(side).at(i).name)), 2));
            }
        }
    } catch (const ConversionError &error) {
        report(error);
        return false;
    }
    return true;
}

void WageCalculation::AutoCalc()
{
    try {
        const bool decimals = m_settings.showDecimals;
        const QString yf = formatAmount(double(sum(ItemSide::Earning)), decimals);
        const QString kk = formatAmount(double(sum(ItemSide::Deduction)), decimals);
        // Net pay is the difference of the two totals as shown.
        const double net = readNumberText(yf).value_or(0) - readNumberText(kk).value_or(0);
        const QString sf = formatAmount(net, decimals);
        if (yf == m_yf && kk == m_kk && sf == m_sf)
            return;
        m_yf = yf;
        m_kk = kk;
        m_sf = sf;
        Q_EMIT totalsChanged();
    } catch (const ConversionError &) {
        // Totals stay as they were while a field is being typed.
    }
}

bool WageCalculation::scaleEarnings(double actualDays, double dueDays)
{
    try {
        for (int i = 0; i < m_earnings.size(); ++i) {
            const long double scaled = fieldValue({ItemSide::Earning, i}) * actualDays / dueDays;
            setValue({ItemSide::Earning, i}, formatFixed(double(scaled), 2));
        }
    } catch (const ConversionError &error) {
        report(error);
        return false;
    }
    AutoCalc();
    return true;
}

bool WageCalculation::setFirstEarning(const QString &timeText, const QString &rateText)
{
    const std::optional<double> time = readNumberText(timeText);
    const std::optional<double> rate = readNumberText(rateText);
    if (!time || !rate) {
        addProblem({CalcProblem::Error, {}, {}, conversionMessage(time ? rateText : timeText)});
        return false;
    }
    // Without a displayed earning item there is no field to fill.
    if (!m_earnings.isEmpty())
        setValue({ItemSide::Earning, 0}, formatFixed(*time * *rate, 2));
    return recalcFormulas();
}

} // namespace quor
