#pragma once

#include "yeartodate.h"
#include "taxrules.h"

#include "data/wageitems.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace quor {

class TCalcTemplate;

// One displayed wage item of the record editor: its name, the record column it
// fills, its formula, and the text of its value field.
struct WageItem
{
    QString name;
    QString field;   // GZ1..GZ30, KK1..KK15
    QString formula; // blank: typed by hand; "[&个税]": income tax
    QString value;
    int taxStu = 0;  // ItemTax
};

struct ItemRef
{
    ItemSide side = ItemSide::Earning;
    int index = -1;
    bool operator==(const ItemRef &) const = default;
};

} // namespace quor

Q_DECLARE_METATYPE(quor::ItemRef)

namespace quor {

// A value field whose text is not a number stopped a calculation.
struct ConversionError
{
    ItemRef item;
    QString text;
};

// Something a calculation could not do as set up, in Chinese. An error gave
// the item 0 (or stopped the pass); a warning or a note changed nothing.
struct CalcProblem
{
    enum Kind { Error, Warning, Note };
    Kind kind = Error;
    QString item;    // the item's name; empty when the problem concerns the record
    QString formula; // the formula as set up
    QString reason;
    bool operator==(const CalcProblem &) const = default;
    // The whole problem as one message.
    QString text() const;
};

// Whether one of these deduction items computes "[&累计个税]": its record's
// tax then adds up the employee's other records of the year.
bool usesCumulativeTax(const QList<WageItem> &deductions);

// The calculation of one wage record as the editor shows it: formula items,
// income tax and the three totals, over the texts of the item fields. The
// editor binds its fields to the values and mirrors valueChanged/totalsChanged.
class WageCalculation final : public QObject
{
    Q_OBJECT

public:
    using BracketSource = std::function<QList<TaxBracket>()>;

    struct Settings
    {
        int gsLimit = 0;        // tax-free threshold, whole number
        bool showDecimals = true;
    };

    explicit WageCalculation(BracketSource brackets, QObject *parent = nullptr);
    ~WageCalculation() override;

    void setSettings(const Settings &settings) { m_settings = settings; }
    const Settings &settings() const { return m_settings; }

    // Where "[&累计个税]" takes the annual brackets and the employee's year so far.
    void setCumulativeSources(CumulativeSources sources);
    // The record being computed: month, employee and ID. A different record
    // reads its year so far again.
    void setCumulativeRecord(const CumulativeRecord &record);
    const CumulativeRecord &cumulativeRecord() const { return m_cumulativeRecord; }
    // Whether a displayed deduction item computes "[&累计个税]".
    bool usesCumulativeTax() const;
    // The year-to-date figures of the record as shown (the tax item as it
    // stands): no value when the record has no "[&累计个税]" item, its month is
    // not yyyyMM or the earlier records cannot be read. Says nothing.
    std::optional<CumulativeFigures> cumulativeFigures();

    // The displayed items, in SortIdx order; the totals are computed at once.
    void setItems(const QList<WageItem> &earnings, const QList<WageItem> &deductions);
    // Whether the items were set from these very lists, unchanged since.
    bool hasItemsOf(const QList<WageItem> &earnings, const QList<WageItem> &deductions) const;
    // New values for the items set, in their order, as if each were typed
    // as its shortest text, for a pass over many records of one item set:
    // no text is written until one is read. Problems start afresh; the
    // totals are computed at once.
    void setNumbers(std::span<const double> earnings, std::span<const double> deductions);
    const QList<WageItem> &items(ItemSide side) const;
    qsizetype itemCount(ItemSide side) const { return list(side).size(); }
    const QString &field(ItemRef item) const { return list(item.side).at(item.index).field; }
    QString value(ItemRef item) const;
    // The value as the number-text rule reads it; no value for a text that is no number.
    std::optional<double> number(ItemRef item) const { return numbers(item.side).at(item.index); }
    // A changed text recomputes the totals.
    void setValue(ItemRef item, const QString &text);

    QString yfText() const { return totalTexts().yf; }
    QString kkText() const { return totalTexts().kk; }
    QString sfText() const { return totalTexts().sf; }
    // The three totals as their texts read (0 for one that is no number).
    struct Totals
    {
        double yf = 0;
        double kk = 0;
        double sf = 0;
    };
    const Totals &totals() const { return m_totals; }

    // The first displayed item of exactly that name, earnings first.
    std::optional<ItemRef> FindEditCtrlByName(const QString &name) const;

    // The value of one formula; an error of the evaluation is a problem and gives 0.
    // Throws ConversionError when a referenced field holds no number.
    long double GetCalcValue(const QString &typed, const QString &itemName = {});
    // Income tax of the record as shown. Throws ConversionError.
    long double GetGS();
    // Income tax by the cumulative withholding; 0 (and a warning) for a month
    // that is not yyyyMM; 0 and an error when the year so far cannot be read or
    // tells two people apart only by name. Throws ConversionError.
    long double GetLJGS();
    // Tax of the record's annual one-off bonus (its ItemTax::Bonus earnings), taxed apart.
    // Throws ConversionError.
    long double GetNJGS();
    // Recomputes every formula item once, in order. False when a field that is
    // not a number stopped it; that is a problem and the values written stay.
    bool recalcFormulas();
    // Recomputes the three totals; a field that is not a number leaves them as they were.
    void AutoCalc();
    // Formulas that failed to evaluate (and gave 0) since the items were set.
    int evaluationErrors() const { return m_evaluationErrors; }
    // What went wrong since the items were set, each problem once, in order.
    // The calculation says nothing itself: its front end shows these.
    const QList<CalcProblem> &problems() const { return m_problems; }
    QList<CalcProblem> takeProblems() { return std::exchange(m_problems, {}); }

    // Every earning item × actual ÷ due days. False (a problem) when a field is not a number.
    bool scaleEarnings(double actualDays, double dueDays);
    // The first earning item = time × rate, then recalcFormulas. False (a problem) when a figure is not a number.
    bool setFirstEarning(const QString &timeText, const QString &rateText);

    static QString taxFormula() { return QStringLiteral("[&个税]"); }
    static QString cumulativeMonthMessage(const QString &month);
    static QString byNameMessage(const QString &name);
    // The text shown for a field that is not a number.
    static QString conversionMessage(const QString &text);

Q_SIGNALS:
    void valueChanged(quor::ItemRef item, const QString &text);
    void totalsChanged();

private:
    QList<WageItem> &list(ItemSide side) { return side == ItemSide::Earning ? m_earnings : m_deductions; }
    const QList<WageItem> &list(ItemSide side) const { return side == ItemSide::Earning ? m_earnings : m_deductions; }
    QList<std::optional<double>> &numbers(ItemSide side)
    {
        return side == ItemSide::Earning ? m_earningNumbers : m_deductionNumbers;
    }
    const QList<std::optional<double>> &numbers(ItemSide side) const
    {
        return side == ItemSide::Earning ? m_earningNumbers : m_deductionNumbers;
    }
    long double fieldValue(ItemRef item) const; // throws ConversionError
    long double sum(ItemSide side) const;       // throws ConversionError
    // The items of a side that count toward the taxable pay. Throws ConversionError.
    long double taxableSum(ItemSide side) const;
    long double bonusSum() const;               // throws ConversionError
    // Gross − (deductions − the tax item): the taxable pay of this month.
    long double taxablePay() const;             // throws ConversionError
    const std::optional<YearToDate> &yearToDate(YearMonth ym);
    void report(const ConversionError &error);
    void addProblem(const CalcProblem &problem);

    // A formula's text around its "[name]" operands, parsed once.
    struct FormulaPlan
    {
        std::shared_ptr<TCalcTemplate> calc;
        QStringList names;
    };
    const FormulaPlan &formulaPlan(const QString &formula);
    // The value of a formula whose operands are those items (none: 0).
    long double planValue(const FormulaPlan &plan, std::span<const std::optional<ItemRef>> operands,
                          const QString &typed, const QString &itemName);
    // A formula item of the items set, its kind, target and operands found once.
    struct BoundFormula
    {
        enum Kind { Plain, Tax, CumulativeTax, BonusTax };
        Kind kind = Plain;
        ItemRef item;
        std::optional<ItemRef> target;
        bool zeroFirst = false; // a tax item among the deductions counts as 0 while computed
        FormulaPlan plan;
        std::vector<std::optional<ItemRef>> operands;
    };
    // The kind and operands of a formula as typed; the caller sets the rest.
    BoundFormula bind(const QString &typed);
    void bindFormulas();
    long double boundValue(const BoundFormula &formula, const QString &typed, const QString &itemName);
    // Sets the value formatFixed(value, 2) gives, without writing the text
    // until it is read.
    void setFixedValue(ItemRef item, double value);
    // How an item's text stands to its number: written, or still to be
    // written from the number (shortest or with two places).
    enum class TextState : quint8 { Written, Shortest, Fixed };
    void writeTexts() const;
    struct TotalTexts
    {
        QString yf, kk, sf;
    };
    const TotalTexts &totalTexts() const;

    BracketSource m_brackets;
    QHash<QString, FormulaPlan> m_formulaPlans;
    Settings m_settings;
    // The texts of the values are written when read (see TextState).
    mutable QList<WageItem> m_earnings;
    mutable QList<WageItem> m_deductions;
    QList<WageItem> m_itemsOfEarnings; // as given, to know them again
    QList<WageItem> m_itemsOfDeductions;
    mutable std::array<std::vector<TextState>, 2> m_textStates;
    mutable bool m_textsPending = false;
    std::vector<BoundFormula> m_bound;
    bool m_boundValid = false;
    // The values read by the number-text rule, kept with the texts: the totals
    // are recomputed on every keystroke.
    QList<std::optional<double>> m_earningNumbers;
    QList<std::optional<double>> m_deductionNumbers;
    // The totals as shown: places and the whole numbers formatFixed writes
    // (their texts written when read); none where those would not do.
    struct ShownTotals
    {
        int places = 2;
        qint64 yf = 0, kk = 0, sf = 0;
        bool operator==(const ShownTotals &) const = default;
    };
    std::optional<ShownTotals> m_shownTotals;
    Totals m_totals;
    mutable TotalTexts m_totalTexts;
    mutable bool m_totalTextsPending = false;
    int m_evaluationErrors = 0;
    CumulativeSources m_cumulative;
    CumulativeRecord m_cumulativeRecord;
    std::optional<YearToDate> m_yearToDate;
    bool m_yearToDateRead = false;
    QList<CalcProblem> m_problems;
    bool m_totalsDeferred = false; // while a pass sets many values
};

} // namespace quor
