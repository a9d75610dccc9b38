#pragma once

#include <QString>

namespace quor {

class RavProject;
class RavComponent;

// The adjustments the print commands make to an open template before running it.
// Each one works on the page "Report1.Page1" and quietly does nothing when the
// page or the named component (of the kind it expects) is missing.

// Left edge of column i (from 1) of width w on the shared column grid: columns
// start 0.7 inch from their container's left edge.
constexpr double kColumnGridLeft = 0.7;
// Millimetres to inches as the page height and band spacing are converted
// (the page width divides by 25.4 instead).
constexpr double kInchPerMm = 0.0394;

// The page every adjustment works on; nullptr when the template has none.
RavComponent *ravPage(const RavProject &rv);

// Sets the text; when "centre", centres the component in column i of width w.
// A text longer than 8 GBK bytes (more than four Chinese characters) is set in 8 points.
void SetRavText(RavProject &rv, const QString &name, const QString &text, int i, double w,
                bool centre);
// Sets the text with the same font rule, leaving the position.
void SetRavTextOnly(RavProject &rv, const QString &name, const QString &text);
// Binds the data text to "field" (a single blank prints nothing); when "align",
// puts its right edge on the right edge of column i of width w.
void SetRavDataText(RavProject &rv, const QString &name, const QString &field, int i, double w,
                    bool align);
// When "move", makes the rectangle cover column i of width w; then shows or hides it.
void SetRavRectangle(RavProject &rv, const QString &name, int i, double w, bool visible,
                     bool move);
// Page width in inches; Region1 is centred on it.
void SetPageWidth(RavProject &rv, double width);
// Page height in millimetres; Region1 starts "topPos" tenths of an inch from the
// top and reaches the bottom of the page.
void SetPageHeight(RavProject &rv, double heightMm, int topPos);
// Adds the spacing in millimetres to the height of DataBand1.
void SetBandHeight(RavProject &rv, double spacingMm);
// Pulls the foot of DataBand1 up by the rows below its lowest component that
// prints something (item slots left blank, frames hidden or framing a blank),
// so that a bill takes only the paper it uses; the lines below every other
// component (the cut line) move up with it, and the blank ones left below the
// new foot are hidden. Space the template leaves below its components stays.
void PackBand(RavProject &rv);

} // namespace quor
