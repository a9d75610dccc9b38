/*
 * Edits the components of the open template's page Report1.Page1 before a report runs: texts,
 * field bindings, positions on a column grid starting kColumnGridLeft inches in, the page size and
 * the height of DataBand1. Column arguments are the column number i and its width w, both in
 * inches. PackBand then cuts the band's foot back to its lowest component that would print, so
 * each bill uses only the paper it needs.
 */
#include "ravops.h"

#include "ravreport.h"

#include "common/gbk.h"

#include <algorithm>

namespace quor {

using namespace Qt::Literals::StringLiterals;

RavComponent *ravPage(const RavProject &rv)
{
    return rv.findPage(u"Report1.Page1"_s);
}

static RavComponent *component(const RavProject &rv, const QString &name, RavKind kind)
{
    RavComponent *page = ravPage(rv);
    return page ? page->find(name, kind) : nullptr;
}

// Texts wider than four Chinese characters drop to 8 points so they keep to a column.
static void applyFontRule(RavComponent &text)
{
    // GBK takes two bytes per Chinese character, so five characters (10 bytes) drop to 8 points
    // while four (8 bytes) keep their size.
    if (gbkByteLength(text.text) > 8)
        text.font.size = 8;
}

void SetRavText(RavProject &rv, const QString &name, const QString &text, int i, double w,
                bool centre)
{
    RavComponent *c = component(rv, name, RavKind::Text);
    if (!c)
        return;
    c->text = text;
    if (centre)
        c->left = kColumnGridLeft + (i - 1) * w + (w - c->width) / 2;
    applyFontRule(*c);
}

void SetRavTextOnly(RavProject &rv, const QString &name, const QString &text)
{
    RavComponent *c = component(rv, name, RavKind::Text);
    if (!c)
        return;
    c->text = text;
    applyFontRule(*c);
}

void SetRavDataText(RavProject &rv, const QString &name, const QString &field, int i, double w,
                    bool align)
{
    RavComponent *c = component(rv, name, RavKind::DataText);
    if (!c)
        return;
    c->field = field;
    if (align)
        c->left = kColumnGridLeft + i * w - c->width;
}

void SetRavRectangle(RavProject &rv, const QString &name, int i, double w, bool visible, bool move)
{
    RavComponent *c = component(rv, name, RavKind::Rectangle);
    if (!c)
        return;
    if (move) {
        c->left = kColumnGridLeft + (i - 1) * w;
        c->width = w;
    }
    c->visible = visible;
}

void SetPageWidth(RavProject &rv, double width)
{
    RavComponent *page = ravPage(rv);
    if (!page)
        return;
    page->width = width;
    if (RavComponent *region = page->find(u"Region1"_s, RavKind::Region))
        region->left = (page->width - region->width) / 2;
}

void SetPageHeight(RavProject &rv, double heightMm, int topPos)
{
    RavComponent *page = ravPage(rv);
    if (!page)
        return;
    page->height = heightMm * kInchPerMm;
    if (RavComponent *region = page->find(u"Region1"_s, RavKind::Region)) {
        // topPos is in tenths of an inch, so 5 starts the region 0.5 inch down, and the height
        // loses the same amount so the region ends at the page bottom.
        region->top = topPos * 0.1;
        region->height = heightMm * kInchPerMm - topPos * 0.1;
    }
}

void SetBandHeight(RavProject &rv, double spacingMm)
{
    // The spacing is added to the band's current height, so a second call adds it again.
    if (RavComponent *band = component(rv, u"DataBand1"_s, RavKind::DataBand))
        band->height += spacingMm * kInchPerMm;
}

// What the painter draws of a component in "band": a rectangle framing a
// blank text or field draws nothing, as the painter has it.
static bool printsSomething(const RavComponent &band, const RavComponent &c)
{
    if (!c.visible)
        return false;
    switch (c.kind()) {
    case RavKind::Text:
        return !c.text.trimmed().isEmpty();
    case RavKind::DataText:
        return !c.field.trimmed().isEmpty();
    case RavKind::Rectangle: {
        // A rectangle that follows no component always counts as printing.
        if (c.follows.isEmpty())
            return true;
        const RavComponent *followed = band.find(c.follows, RavKind::Text);
        if (!followed)
            followed = band.find(c.follows, RavKind::DataText);
        // A frame following a name the band lacks counts as printing; otherwise it prints only
        // when the followed text does.
        return !followed || printsSomething(band, *followed);
    }
    default:
        return true;
    }
}

void PackBand(RavProject &rv)
{
    RavComponent *band = component(rv, u"DataBand1"_s, RavKind::DataBand);
    if (!band)
        return;
    double fullBottom = 0;
    double usedBottom = 0;
    for (const auto &child : band->children()) {
        // Lines are left out of both bottoms so that a cut line at the foot does not hold the band
        // open.
        if (child->kind() == RavKind::Line)
            continue;
        const double bottom = child->top + child->height;
        fullBottom = std::max(fullBottom, bottom);
        if (printsSomething(*band, *child))
            usedBottom = std::max(usedBottom, bottom);
    }
    const double shrink = fullBottom - usedBottom;
    // Nothing is done when nothing is blank below, or when nothing in the band prints at all; such
    // a band keeps its height.
    if (shrink <= 1e-6 || usedBottom <= 0)
        return;
    for (const auto &child : band->children()) {
        if (child->kind() == RavKind::Line) {
            // Only lines at or below the old foot move up. Lines within the band keep their place.
            if (child->top >= fullBottom - 1e-6)
                child->top -= shrink;
        } else if (child->top + child->height > usedBottom + 1e-6) {
            child->visible = false; // prints nothing, and no longer lies in the band
        }
    }
    band->height -= shrink;
}

} // namespace quor
