#pragma once

#include <QString>

class QComboBox;
class QEvent;
class QLineEdit;

namespace quor {

// The attendance figures take this many digits before and after the point.
// A validator rather than an input mask: the value reads as a number, right-aligned.
struct NumberShape
{
    int whole;
    int decimals;
};
inline constexpr NumberShape kDaysShape{3, 2};
inline constexpr NumberShape kHoursShape{4, 1};
inline constexpr NumberShape kPiecesShape{4, 1};

void setNumberShape(QLineEdit *edit, NumberShape shape);
// A value for an attendance field, rounded to the decimals it takes.
QString shapedNumber(double value, const QLineEdit *edit);

// Shows "text" in an editable drop-down with the list's entry of exactly that
// text current, or none: an entry left current under another text is what the
// combo box falls back on.
void setComboText(QComboBox *combo, const QString &text);

// A press of Return or Enter.
bool isEnterKey(const QEvent *event);

} // namespace quor
