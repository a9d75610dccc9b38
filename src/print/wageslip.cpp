#include "wageslip.h"

#include "ravops.h"


namespace quor {

using namespace Qt::Literals::StringLiterals;

// A visible column of the list that shows an item of the side.
static bool showsItem(const WageListColumn &column, ItemSide side)
{
    const std::optional<ItemColumnRef> item = parseItemColumn(column.field);
    return column.visible && item && item->side == side;
}

bool WageSlipPrint::prepare(const PrintMonth &month, PrintRows rows)
{
    m_filled = 0;
    if (!openTemplate(u"RPT\\GZTiao.RAV"_s, nullptr))
        return false;
    RavProject &rv = project();

    int p = 0;
    for (const WageListColumn &column : month.list.columns) {
        if (!showsItem(column, ItemSide::Earning))
            continue;
        ++p;
        SetRavTextOnly(rv, u"TextA"_s + QString::number(p), column.lowerCaption());
        SetRavDataText(rv, u"DataTextA"_s + QString::number(p), column.field, 0, 0, false);
    }

    RavComponent *page = ravPage(rv);
    if (!page)
        return fail(u"报表模板“%1”中没有页面 Report1.Page1"_s.arg(templateName()));

    const auto slotText = [page](int slot) {
        return slot > 0 ? page->find(u"TextA"_s + QString::number(slot), RavKind::Text) : nullptr;
    };
    if (RavComponent *last = slotText(p))
        if (RavComponent *title = page->find(u"TextYFTitle"_s, RavKind::Text))
            title->left = last->left - 0.3;

    SetRavTextOnly(rv, u"TextTitle"_s, month.entName() + u"工资单"_s);

    bool first = true;
    for (const WageListColumn &column : month.list.columns) {
        if (!showsItem(column, ItemSide::Deduction))
            continue;
        ++p;
        if (first) {
            first = false;
            if (RavComponent *slot = slotText(p))
                if (RavComponent *title = page->find(u"TextYKTitle"_s, RavKind::Text))
                    title->left = slot->left + 0.2;
        }
        SetRavTextOnly(rv, u"TextA"_s + QString::number(p), column.lowerCaption());
        SetRavDataText(rv, u"DataTextA"_s + QString::number(p), column.field, 0, 0, false);
    }
    m_filled = p;

    // Earnings take the slots first: what is left off are the last items.
    m_shortfall = {};
    m_shortfall.templateName = templateName();
    m_shortfall.shared = true;
    m_shortfall.earningRoom = templateRoom(rv, u"TextA"_s, kSlots);
    int n = 0;
    for (ItemSide side : {ItemSide::Earning, ItemSide::Deduction})
        for (const WageListColumn &column : month.list.columns)
            if (showsItem(column, side) && ++n > m_shortfall.earningRoom)
                (side == ItemSide::Earning ? m_shortfall.earnings : m_shortfall.deductions)
                    .append(column.lowerCaption());

    for (int slot = p + 1; slot <= kSlots; ++slot) {
        SetRavTextOnly(rv, u"TextA"_s + QString::number(slot), u" "_s);
        SetRavDataText(rv, u"DataTextA"_s + QString::number(slot), u" "_s, 0, 0, false);
    }
    SetRavDataText(rv, u"DataTextYFTotal"_s, u"GZTotal"_s, 0, 0, false);

    // A slip handed out is signed for: the first free slot, where there is one,
    // becomes the 签收 cell with an empty box below it.
    if (p < templateRoom(rv, u"TextA"_s, kSlots))
        SetRavTextOnly(rv, u"TextA"_s + QString::number(p + 1), u"签收"_s);

    // An arrow over no item of its side would point at the other side's items.
    int earnings = 0;
    for (const WageListColumn &column : month.list.columns)
        earnings += showsItem(column, ItemSide::Earning) ? 1 : 0;
    if (RavComponent *title = page->find(u"TextYFTitle"_s, RavKind::Text))
        title->visible = earnings > 0;
    if (RavComponent *title = page->find(u"TextYKTitle"_s, RavKind::Text))
        title->visible = p > earnings;

    bindData(month, rows);
    setDocumentName(u"工资条_"_s + month.list.month);
    return true;
}

} // namespace quor
