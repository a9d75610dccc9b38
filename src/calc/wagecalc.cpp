/*
 * Evaluates one payroll record: earning and deduction items each hold a text value and the number
 * read from it. Formulas are bound once and evaluated in item order by recalcFormulas, and
 * AutoCalc keeps the earnings, deductions and net totals. A number can be stored without its text;
 * a TextState per item says whether the text is written or still owed (shortest or at two places),
 * and writeTexts writes owed texts when items() or value() reads them. Three tax formulas bypass
 * the evaluator: monthly tax (GetGS), cumulative tax (GetLJGS, with year-to-date data from
 * callbacks) and bonus tax (GetNJGS). Problems collect in m_problems, and errors are counted.
 */
#include "wagecalc.h"

#include "calcexpress.h"
#include "calctemplate.h"

#include "common/numtext.h"

#include <QMetaMethod>
#include <QScopeGuard>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// Hundredths below this many give their text back from the double.
constexpr qint64 kExactCents = 1'000'000'000'000'000;

// The whole number formatFixed writes, where its double gives the text back.
std::optional<qint64> exactScaled(double value, int places)
{
    // A value that cannot be scaled, or whose scaled magnitude reaches kExactCents, gives no
    // number. Callers then take the slower path through text.
    const std::optional<qint64> scaled = fixedScaled(value, places);
    if (!scaled || *scaled >= kExactCents || *scaled <= -kExactCents)
        return std::nullopt;
    return scaled;
}

} // namespace

QString CalcProblem::text() const
{
    // Three forms: the reason alone without an item; item and reason without a formula; and item,
    // formula and reason.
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
    // These copies share data with the caller's lists, which is what hasItemsOf tests.
    m_itemsOfEarnings = earnings;
    m_itemsOfDeductions = deductions;
    m_textsPending = false;
    // New items may have new names or formulas, so bound formulas must be bound again. Every
    // number is read afresh from its text, and every text counts as written.
    m_boundValid = false;
    m_evaluationErrors = 0;
    m_problems.clear();
    for (ItemSide side : kItemSides) {
        numbers(side).clear();
        for (const WageItem &item : list(side))
            numbers(side).append(readNumberText(item.value));
        m_textStates[int(side)].assign(std::size_t(list(side).size()), TextState::Written);
    }
    // Totals follow the new items at once.
    AutoCalc();
}

bool WageCalculation::hasItemsOf(const QList<WageItem> &earnings, const QList<WageItem> &deductions) const
{
    // A list shared with the one given has not changed: a change would have
    // made it a copy of its own.
    const auto same = [](const QList<WageItem> &a, const QList<WageItem> &b) {
        // Relies on Qt's implicit sharing. Two empty lists count as the same by size alone.
        return a.size() == b.size() && (a.isEmpty() || a.isSharedWith(b));
    };
    return same(m_itemsOfEarnings, earnings) && same(m_itemsOfDeductions, deductions);
}

void WageCalculation::setNumbers(std::span<const double> earnings, std::span<const double> deductions)
{
    Q_ASSERT(qsizetype(earnings.size()) == m_earnings.size() && qsizetype(deductions.size()) == m_deductions.size());
    m_evaluationErrors = 0;
    m_problems.clear();
    for (ItemSide side : kItemSides) {
        const std::span<const double> values = side == ItemSide::Earning ? earnings : deductions;
        QList<std::optional<double>> &read = numbers(side);
        // Only the overlapping part is copied when the assertion is compiled out and a span is
        // shorter.
        const std::size_t count = std::min(values.size(), std::size_t(read.size()));
        for (std::size_t i = 0; i < count; ++i) {
            // What reading the shortest text gives: the value itself, or no
            // number for "inf" and "nan".
            const double value = values[i];
            read[qsizetype(i)] = std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
            m_textStates[int(side)][i] = TextState::Shortest;
        }
    }
    // Texts are produced later by writeTexts, only if someone reads them.
    m_textsPending = true;
    AutoCalc();
}

void WageCalculation::writeTexts() const
{
    // Although const, this writes the items and states, which are therefore changed from a const
    // method.
    if (!m_textsPending)
        return;
    m_textsPending = false;
    for (ItemSide side : kItemSides) {
        QList<WageItem> &items = side == ItemSide::Earning ? m_earnings : m_deductions;
        std::vector<TextState> &states = m_textStates[int(side)];
        const QList<std::optional<double>> &read = numbers(side);
        for (qsizetype i = 0; i < items.size(); ++i) {
            // Each state is reset to Written as its text is produced, so a text is written at most
            // once per change.
            const TextState state = std::exchange(states[std::size_t(i)], TextState::Written);
            if (state == TextState::Written)
                continue;
            // A missing number is written as NaN. Fixed texts get two places; Shortest texts get
            // Qt's shortest round-tripping form.
            const double value = read.at(i).value_or(qQNaN());
            items[i].value = state == TextState::Fixed ? formatFixed(value, 2)
                                                       : QString::number(value, 'f', QLocale::FloatingPointShortest);
        }
    }
}

const QList<WageItem> &WageCalculation::items(ItemSide side) const
{
    writeTexts();
    return list(side);
}

QString WageCalculation::value(ItemRef item) const
{
    return items(item.side).at(item.index).value;
}

void WageCalculation::setValue(ItemRef item, const QString &text)
{
    QString &value = list(item.side)[item.index].value;
    TextState &state = m_textStates[int(item.side)][std::size_t(item.index)];
    // When the state is not Written, the stored text is stale, so an equal text must still be
    // stored and reread.
    if (state == TextState::Written && value == text)
        return;
    value = text;
    state = TextState::Written;
    numbers(item.side)[item.index] = readNumberText(text);
    Q_EMIT valueChanged(item, text);
    // Inside recalcFormulas, totals wait for its single AutoCalc at the end.
    if (!m_totalsDeferred)
        AutoCalc();
}

void WageCalculation::setFixedValue(ItemRef item, double value)
{
    // Up to 15 digits the number gives its text back at two places.
    const std::optional<qint64> cents = exactScaled(value, 2);
    // Past the exact range the value goes through its text like any typed value.
    if (!cents) {
        setValue(item, formatFixed(value, 2));
        return;
    }
    // Both exact, the quotient rounded once: what reading the text gives.
    numbers(item.side)[item.index] = double(*cents) / 100.0;
    m_textStates[int(item.side)][std::size_t(item.index)] = TextState::Fixed;
    m_textsPending = true;
    if (!m_totalsDeferred)
        AutoCalc();
}

// Earnings are searched before deductions, and the first item of that name wins.
std::optional<ItemRef> WageCalculation::FindEditCtrlByName(const QString &name) const
{
    for (ItemSide side : kItemSides) {
        const QList<WageItem> &items = list(side);
        for (int i = 0; i < items.size(); ++i) {
            if (items.at(i).name == name)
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
    // Every caller of a sum or a formula relies on this exception to stop at an unreadable field.
    // recalcFormulas, AutoCalc, scaleEarnings and cumulativeFigures catch it.
    if (!number)
        throw ConversionError{item, value(item)};
    return *number;
}

long double WageCalculation::sum(ItemSide side) const
{
    long double total = 0;
    for (int i = 0; i < list(side).size(); ++i)
        total += fieldValue({side, i});
    return total;
}

long double WageCalculation::taxableSum(ItemSide side) const
{
    long double total = 0;
    for (int i = 0; i < list(side).size(); ++i) {
        const WageItem &item = list(side).at(i);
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
    // Without a callback the bonus tax uses an empty bracket list.
    const QList<TaxBracket> brackets = m_cumulative.bonusBrackets ? m_cumulative.bonusBrackets() : QList<TaxBracket>();
    // The bonus total is rounded to cents before the bracket lookup.
    return bonusTax(brackets, double(toCents(bonusSum())));
}

void WageCalculation::report(const ConversionError &error)
{
    const WageItem &item = list(error.item.side).at(error.item.index);
    addProblem({CalcProblem::Error, item.name, {}, conversionMessage(error.text)});
}

void WageCalculation::addProblem(const CalcProblem &problem)
{
    // Every error is counted, but an equal problem is listed only once.
    if (problem.kind == CalcProblem::Error)
        ++m_evaluationErrors;
    if (!m_problems.contains(problem))
        m_problems.append(problem);
}

long double WageCalculation::GetCalcValue(const QString &typed, const QString &itemName)
{
    return boundValue(bind(typed), typed, itemName);
}

WageCalculation::BoundFormula WageCalculation::bind(const QString &typed)
{
    BoundFormula bound;
    const QString formula = withPlainBrackets(typed); // "［基本工资］" names the item too
    // Tax formulas are recognised after bracket normalisation, so both bracket forms select the
    // same special computation.
    if (formula == taxFormula()) {
        bound.kind = BoundFormula::Tax;
    } else if (formula == cumulativeTaxFormula()) {
        bound.kind = BoundFormula::CumulativeTax;
    } else if (formula == bonusTaxFormula()) {
        bound.kind = BoundFormula::BonusTax;
    } else {
        // For a plain formula, operands are resolved by name now. A name that matches no item
        // stays empty and reads as 0.
        bound.plan = formulaPlan(formula);
        for (const QString &name : std::as_const(bound.plan.names))
            bound.operands.push_back(FindEditCtrlByName(name));
    }
    return bound;
}

long double WageCalculation::planValue(const FormulaPlan &plan, std::span<const std::optional<ItemRef>> operands,
                                       const QString &typed, const QString &itemName)
{
    // Every "[name]" stands for the current value of that item written
    // "0.00", as hundredths; the text is written only where those will not do.
    QVarLengthArray<double, 64> values;
    QVarLengthArray<qint64, 64> cents;
    bool whole = true;
    for (const std::optional<ItemRef> &item : operands) {
        values.append(item ? double(fieldValue(*item)) : 0.0);
        // Once one operand cannot be scaled, the rest are not scaled either, and the whole formula
        // takes the text path.
        const std::optional<qint64> scaled = whole ? fixedScaled(values.back(), 2) : std::nullopt;
        whole = scaled.has_value();
        cents.append(scaled.value_or(0));
    }
    try {
        // A null result from CalcCents sends the same formula through Calc, with every operand
        // written at two places.
        std::optional<long double> value =
            whole ? plan.calc->CalcCents(std::span<const qint64>(cents.data(), std::size_t(cents.size())))
                  : std::nullopt;
        if (!value) {
            QStringList written;
            written.reserve(values.size());
            for (double operand : values)
                written.append(formatFixed(operand, 2));
            value = plan.calc->Calc(written);
        }
        // The evaluator works in extended precision; an item holds a double.
        if (!(std::fabs(*value) <= DBL_MAX))
            throw CalcError(u"计算结果超出数值范围"_s);
        return *value;
    } catch (const CalcError &error) {
        // An evaluation error becomes a problem for the item and yields 0. A ConversionError from
        // fieldValue is not caught here and ends the whole pass.
        addProblem({CalcProblem::Error, itemName, typed, error.reason() + u"，按0计算。"_s});
        return 0;
    }
}

const WageCalculation::FormulaPlan &WageCalculation::formulaPlan(const QString &formula)
{
    // Plans are cached by the normalised formula text. bind copies the plan it gets, so a later
    // insert or clear does not touch bound formulas.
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
    // E.g. "[A]+[B]*2" gives pieces "", "+", "*2" and names A, B, so there is always one more
    // piece than names. "1+[A" gives pieces "1+", "A" and one empty name.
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
    // The base is taxable earnings minus taxable deductions, rounded to cents. E.g. a base of 6000
    // with gsLimit 5000 applies the brackets to 1000. A base at or below the limit, or NaN, gives
    // 0.
    const long double taxBase = toCents(taxableSum(ItemSide::Earning) - taxableSum(ItemSide::Deduction));
    const long double threshold = m_settings.gsLimit;
    if (!(taxBase > threshold))
        return 0;
    return taxForIncome(m_brackets ? m_brackets() : QList<TaxBracket>(), taxBase - threshold);
}

void WageCalculation::setCumulativeSources(CumulativeSources sources)
{
    m_cumulative = std::move(sources);
    // New sources invalidate the cached year so far, so the next cumulative tax reads it again.
    m_yearToDate.reset();
    m_yearToDateRead = false;
}

void WageCalculation::setCumulativeRecord(const CumulativeRecord &record)
{
    // An equal record keeps the cache, so repeated calls for the same employee and month read the
    // year only once.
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
        // Only the first item with a tax formula is considered. Its value is added back only when
        // taxableSum subtracted it, e.g. earnings 10000, taxable deductions 500 including a tax of
        // 200 give 9700.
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
        // The year so far is read once until the record or sources change. Without a callback it
        // is an empty year, while a failed read stays cached as the failure.
        m_yearToDate = m_cumulative.yearToDate ? m_cumulative.yearToDate(m_cumulativeRecord, ym)
                                               : std::optional<YearToDate>(YearToDate{});
    }
    return m_yearToDate;
}

long double WageCalculation::GetLJGS()
{
    const std::optional<YearMonth> ym = parseYearMonth(m_cumulativeRecord.month);
    // A month that does not parse as year and month gives a warning and a tax of 0.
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
    // Only the tax is used here; cumulativeFigures returns the other figures.
    return cumulativeTax(*earlier, ym->month, double(taxable), brackets).tax;
}

std::optional<CumulativeFigures> WageCalculation::cumulativeFigures()
{
    const std::optional<YearMonth> ym = parseYearMonth(m_cumulativeRecord.month);
    // Figures exist only for a parseable month and a deduction item with the cumulative formula.
    // This adds no problems, since GetLJGS reports them.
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
            // The tax shown is the first tax item's stored value, which may differ from a freshly
            // computed one.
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

void WageCalculation::bindFormulas()
{
    // Bindings stay until setItems invalidates them.
    if (m_boundValid)
        return;
    m_bound.clear();
    for (ItemSide side : kItemSides) {
        for (int i = 0; i < list(side).size(); ++i) {
            const WageItem &item = list(side).at(i);
            if (item.formula.trimmed().isEmpty())
                continue;
            BoundFormula bound = bind(item.formula);
            bound.item = {side, i};
            // Duplicate names: the result lands in the first item of that name.
            bound.target = FindEditCtrlByName(item.name);
            // A tax item on the deduction side is zeroed before it is evaluated, so its previous
            // value does not enter its own base through taxableSum.
            bound.zeroFirst = side == ItemSide::Deduction && isAnyTaxFormula(item.formula);
            m_bound.push_back(std::move(bound));
        }
    }
    m_boundValid = true;
}

long double WageCalculation::boundValue(const BoundFormula &formula, const QString &typed, const QString &itemName)
{
    switch (formula.kind) {
    case BoundFormula::Tax:
        return GetGS();
    case BoundFormula::CumulativeTax:
        return GetLJGS();
    case BoundFormula::BonusTax:
        return GetNJGS();
    case BoundFormula::Plain:
        break;
    }
    return planValue(formula.plan, formula.operands, typed, itemName);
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
    bindFormulas();
    // Texts are written for someone who shows them as they change.
    const bool shown = isSignalConnected(QMetaMethod::fromSignal(&WageCalculation::valueChanged));
    try {
        // Formulas run in item order, earnings first, so a formula reads any item already updated
        // earlier in this pass.
        for (const BoundFormula &formula : std::as_const(m_bound)) {
            if (!formula.target)
                continue;
            if (formula.zeroFirst)
                setValue(*formula.target, u"0"_s);
            const WageItem &item = list(formula.item.side).at(formula.item.index);
            const double value = double(boundValue(formula, item.formula, item.name));
            if (shown)
                setValue(*formula.target, formatFixed(value, 2));
            else
                setFixedValue(*formula.target, value);
        }
    } catch (const ConversionError &error) {
        // The first unreadable field stops the pass, and the formulas after it keep their old
        // values.
        report(error);
        return false;
    }
    return true;
}

void WageCalculation::AutoCalc()
{
    try {
        // Totals are kept in hundredths with decimals shown, or in whole yuan without.
        const int places = m_settings.showDecimals ? 2 : 0;
        const double yf = double(sum(ItemSide::Earning));
        const double kk = double(sum(ItemSide::Deduction));
        // The totals as shown are whole numbers of hundredths (or yuan):
        // no text is written until one is read.
        const auto shownNumber = [&](double value) -> std::optional<std::pair<qint64, double>> {
            const std::optional<qint64> scaled = exactScaled(value, places);
            if (!scaled)
                return std::nullopt;
            return std::pair(*scaled, places == 2 ? double(*scaled) / 100.0 : double(*scaled));
        };
        const auto yfShown = shownNumber(yf);
        const auto kkShown = shownNumber(kk);
        // Net pay is the difference of the two totals as shown.
        const auto sfShown = yfShown && kkShown ? shownNumber(yfShown->second - kkShown->second) : std::nullopt;
        if (sfShown) {
            const ShownTotals shown{places, yfShown->first, kkShown->first, sfShown->first};
            // Unchanged shown totals emit nothing.
            if (m_shownTotals == shown)
                return;
            m_shownTotals = shown;
            m_totals = {yfShown->second, kkShown->second, sfShown->second};
            // The texts are built only when totalTexts is read.
            m_totalTextsPending = true;
        } else {
            // Totals beyond the exact range are formatted now, and the net comes from the two
            // texts as read back.
            const QString yfText = formatAmount(yf, m_settings.showDecimals);
            const QString kkText = formatAmount(kk, m_settings.showDecimals);
            const double net = readNumberText(yfText).value_or(0) - readNumberText(kkText).value_or(0);
            const TotalTexts texts{yfText, kkText, formatAmount(net, m_settings.showDecimals)};
            const TotalTexts &before = totalTexts();
            // Equal texts return early only when the previous totals also took this text path.
            if (!m_shownTotals && texts.yf == before.yf && texts.kk == before.kk && texts.sf == before.sf)
                return;
            m_shownTotals.reset();
            m_totalTexts = texts;
            m_totals = {readNumberText(texts.yf).value_or(0), readNumberText(texts.kk).value_or(0),
                        readNumberText(texts.sf).value_or(0)};
        }
        Q_EMIT totalsChanged();
    } catch (const ConversionError &) {
        // Totals stay as they were while a field is being typed.
    }
}

const WageCalculation::TotalTexts &WageCalculation::totalTexts() const
{
    // Scaled totals are turned back into text at the places they were kept in: hundredths, or
    // whole yuan.
    if (m_totalTextsPending && m_shownTotals) {
        m_totalTextsPending = false;
        const int places = m_shownTotals->places;
        const auto text = [&](qint64 scaled) {
            return formatFixed(places == 2 ? double(scaled) / 100.0 : double(scaled), places);
        };
        m_totalTexts = {text(m_shownTotals->yf), text(m_shownTotals->kk), text(m_shownTotals->sf)};
    }
    return m_totalTexts;
}

bool WageCalculation::scaleEarnings(double actualDays, double dueDays)
{
    try {
        for (int i = 0; i < m_earnings.size(); ++i) {
            // E.g. 3000 × 20 / 22 is written at two places. Items scaled before an unreadable one
            // keep their new values.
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
        // The message names the time text when it failed, else the rate text.
        addProblem({CalcProblem::Error, {}, {}, conversionMessage(time ? rateText : timeText)});
        return false;
    }
    // Without a displayed earning item there is no field to fill.
    if (!m_earnings.isEmpty())
        setValue({ItemSide::Earning, 0}, formatFixed(*time * *rate, 2));
    return recalcFormulas();
}

} // namespace quor
