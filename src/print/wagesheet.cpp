#include "wagesheet.h"

#include "ravops.h"

#include "common/numtext.h"

#include <algorithm>

namespace quor {

using namespace Qt::Literals::StringLiterals;

QString sheetTemplateFor(const QString &printDays, int earnings, int deductions)
{
    const QString mode = printDays.isEmpty() ? u"0"_s : printDays;
    const int e = earnings;
    const int k = deductions;
    if (mode == "0"_L1) {
        if (k == 0)
            return u"RPT\\GZBillNoKK.RAV"_s;
        if (k <= 5)
            return e <= 10 ? u"RPT\\GZBill.RAV"_s : u"RPT\\GZBill20_5.RAV"_s;
        if (k <= 10)
            return e <= 10 ? u"RPT\\GZBill10_10.RAV"_s : u"RPT\\GZBill20_10.RAV"_s;
        return u"RPT\\GZBill30_15.RAV"_s;
    }
    if (mode == "1"_L1)
        return k <= 5 && e <= 10 ? u"RPT\\GZBillWithDay.RAV"_s : u"RPT\\GZBillWithDay20_10.RAV"_s;
    if (mode == "2"_L1)
        return u"RPT\\GZBillWithHour.RAV"_s;
    return u"RPT\\GZBillWithDay.RAV"_s;
}

// A parameter read as text: its number, or "fallback" when it is empty, not a
// number, or not positive where a size is meant.
static double numberOr(const QString &text, double fallback, bool positive)
{
    if (text.trimmed().isEmpty())
        return fallback;
    const std::optional<double> v = readNumberText(text);
    if (!v || (positive && *v <= 0))
        return fallback;
    return *v;
}

// The enabled items of a side: the month's own rows, or the base set's when
// the month has no item row at all.
static QList<ItemDefinition> enabledItems(const ItemSet &items, ItemSide side)
{
    QList<ItemDefinition> rows = items.hasOwnRows() ? items.monthRows(side) : items.baseRows(side);
    rows.removeIf([](const ItemDefinition &row) { return !row.enabled(); });
    return rows;
}

namespace {

// The sheet templates from the smallest to the largest.
const QStringList kSheetTemplates = {
    u"RPT\\GZBillNoKK.RAV"_s,     u"RPT\\GZBill.RAV"_s,      u"RPT\\GZBillWithDay.RAV"_s,
    u"RPT\\GZBillWithHour.RAV"_s, u"RPT\\GZBill20_5.RAV"_s,  u"RPT\\GZBill10_10.RAV"_s,
    u"RPT\\GZBill20_10.RAV"_s,    u"RPT\\GZBillWithDay20_10.RAV"_s, u"RPT\\GZBill30_15.RAV"_s};

QStringList namesFrom(const QList<ItemDefinition> &items, int room)
{
    QStringList names;
    for (qsizetype i = room; i < items.size(); ++i)
        names.append(items.at(i).gzName);
    return names;
}

} // namespace

void WageSheetPrint::findShortfall(const QList<ItemDefinition> &earnings, const QList<ItemDefinition> &deductions)
{
    m_shortfall = {};
    m_shortfall.templateName = templateName();
    m_shortfall.earningRoom = templateRoom(project(), u"TextA"_s, kMaxEarningItems);
    m_shortfall.deductionRoom = templateRoom(project(), u"TextC"_s, kMaxDeductionItems);
    m_shortfall.earnings = namesFrom(earnings, m_shortfall.earningRoom);
    m_shortfall.deductions = namesFrom(deductions, m_shortfall.deductionRoom);
    if (m_shortfall.isEmpty())
        return;
    for (const QString &candidate : kSheetTemplates) {
        if (candidate.compare(templateName(), Qt::CaseInsensitive) == 0)
            continue;
        RavProject other;
        other.setProjectFile(folder().path(candidate));
        if (other.open() && templateRoom(other, u"TextA"_s, kMaxEarningItems) >= earnings.size()
            && templateRoom(other, u"TextC"_s, kMaxDeductionItems) >= deductions.size()) {
            m_shortfall.largerTemplate = candidate;
            return;
        }
    }
}

bool WageSheetPrint::prepare(const PrintMonth &month, PrintRows rows)
{
    // Earnings in their item order, deductions in the order they were defined
    // (the rows come in ID order).
    QList<ItemDefinition> earnings = enabledItems(month.items, ItemSide::Earning);
    const QList<ItemDefinition> deductions = enabledItems(month.items, ItemSide::Deduction);
    std::stable_sort(earnings.begin(), earnings.end(),
                     [](const ItemDefinition &a, const ItemDefinition &b) { return a.sortIdx < b.sortIdx; });
    m_earnings = int(earnings.size());
    m_deductions = int(deductions.size());

    const ProgramState &state = month.state;
    const double billHeight = numberOr(month.billHeight, 296.78, true);
    const double paragraph = numberOr(month.paragraph, 0, false);
    const QString printDays = month.printDaysText.isEmpty() ? u"0"_s : month.printDaysText;

    const RavOrientation orientation = state.printOrientation != 0 ? RavOrientation::Landscape
                                                                   : RavOrientation::Portrait;
    if (!openTemplate(m_template.isEmpty() ? sheetTemplateFor(printDays, m_earnings, m_deductions) : m_template,
                      &orientation))
        return false;
    RavProject &rv = project();
    findShortfall(earnings, deductions);

    // A page width never saved would make an empty page: A4 width instead.
    double pageWidthMm = state.pageWidth > 0 ? state.pageWidth : 210.0;
    double pageHeightMm = billHeight;
    // Landscape turns upright paper: its longer side runs across. A short form
    // wider than high stays as it is.
    if (orientation == RavOrientation::Landscape && pageWidthMm < pageHeightMm)
        std::swap(pageWidthMm, pageHeightMm);
    SetPageWidth(rv, pageWidthMm / 25.4);
    SetPageHeight(rv, pageHeightMm, state.topPos);
    SetBandHeight(rv, paragraph);

    SetRavTextOnly(rv, u"TextTitle"_s, month.entName() + u"工资单"_s);
    if (state.nameOnTitle == 1) {
        SetRavTextOnly(rv, u"Text61"_s, u"-"_s);
    } else {
        SetRavTextOnly(rv, u"Text61"_s, u" "_s);
        SetRavDataText(rv, u"DataText91"_s, u" "_s, 0, 0, false);
        SetRavDataText(rv, u"DataText92"_s, u" "_s, 0, 0, false);
    }

    const bool compact = isCompact();
    // The columns of one side: the names in TextX, the values in DataTextX and
    // the frames of both rows; unused columns print nothing and lose their
    // frames where "hideUnused".
    const auto setColumns = [&](const QList<ItemDefinition> &items, const QString &stem, const QString &frames,
                                const QString &frames2, int limit, double span, bool hideUnused) {
        const double w = items.isEmpty() ? span : span / double(items.size());
        for (int i = 1; i <= limit; ++i) {
            const QString n = QString::number(i);
            const bool used = i <= items.size();
            const bool fit = used && compact;
            SetRavText(rv, u"Text"_s + stem + n, used ? items.at(i - 1).gzName : u" "_s, i, w, fit);
            SetRavDataText(rv, u"DataText"_s + stem + n, used ? items.at(i - 1).gzField1 : u" "_s, i, w, fit);
            if (used || hideUnused) {
                SetRavRectangle(rv, u"Rectangle"_s + frames + n, i, w, used, fit);
                SetRavRectangle(rv, u"Rectangle"_s + frames2 + n, i, w, used, fit);
            }
        }
    };
    // Wide sheets keep the template's frames of unused earning columns.
    setColumns(earnings, u"A"_s, u"A"_s, u"B"_s, kMaxEarningItems, 6.0, compact);

    if (!deductions.isEmpty()) {
        setColumns(deductions, u"C"_s, u"C"_s, u"D"_s, kMaxDeductionItems, 3.0, true);

        // The number column and the rate titles; without deductions the template's stay.
        if (state.showXH == 0) {
            SetRavText(rv, u"Text2"_s, u" "_s, 0, 0, false);
            SetRavDataText(rv, u"DataText3"_s, u" "_s, 0, 0, false);
        } else if (state.showXH == 2) {
            SetRavText(rv, u"Text2"_s, u"职员编码"_s, 0, 0, false);
            SetRavDataText(rv, u"DataText3"_s, u"EmpCode"_s, 0, 0, false);
        }
        if (state.printDays == 1) {
            SetRavText(rv, u"Text6"_s, u"工资标准"_s, 0, 0, false);
        } else if (state.printDays == 2) {
            SetRavText(rv, u"Text6"_s, u"工资/小时"_s, 0, 0, false);
        } else if (state.printDays == 3) {
            SetRavText(rv, u"Text1"_s, u"完工件数"_s, 0, 0, false);
            SetRavText(rv, u"Text6"_s, u"工资/"_s + state.jjUnit, 0, 0, false);
        }
    }

    // Rows of item slots left empty (an earnings-only month of up to ten items
    // fills one row of three) take no paper: more bills to the page.
    PackBand(rv);

    bindData(month, rows);
    setDocumentName(u"工资单_"_s + month.list.month);
    m_month = month;
    m_rows = rows;
    return true;
}

bool WageSheetPrint::billTallerThanPage() const
{
    const RavComponent *page = ravPage(project());
    const RavComponent *region = page ? page->find(u"Region1"_s, RavKind::Region) : nullptr;
    const RavComponent *band = region ? region->find(u"DataBand1"_s, RavKind::DataBand) : nullptr;
    return band && band->height > region->height + 1e-6;
}

bool WageSheetPrint::reorient(RavOrientation orientation)
{
    if (!m_month)
        return false;
    PrintMonth month = *m_month;
    month.state.printOrientation = orientation == RavOrientation::Landscape ? 1 : 0;
    return prepare(month, m_rows);
}

} // namespace quor
