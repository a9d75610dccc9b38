/*
 * Helpers for the record editor's fields: number fields shaped by a regular-expression validator,
 * with the decimals kept on the edit, exact-match combo text, and Return/Enter detection.
 */
#include "detailfields.h"

#include "common/numtext.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

using namespace Qt::Literals::StringLiterals;

namespace quor {

void setNumberShape(QLineEdit *edit, NumberShape shape)
{
    // For kDaysShape {3, 2} the pattern is ^ *\d{0,3}(\.\d{0,2})? *$, so " 12.5" is accepted and
    // "1234" is not.
    const QString pattern = u"^ *\\d{0,"_s + QString::number(shape.whole) + u"}(\\.\\d{0,"_s
        + QString::number(shape.decimals) + u"})? *$"_s;
    // Any earlier validator is deleted first, so reshaping the same edit does not pile up
    // validators.
    delete edit->validator();
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
    // shapedNumber reads this property back; on an edit never shaped it reads as 0 decimals.
    edit->setProperty("decimals", shape.decimals);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

QString shapedNumber(double value, const QLineEdit *edit)
{
    return formatFixed(value, edit->property("decimals").toInt());
}

void setComboText(QComboBox *combo, const QString &text)
{
    // findText gives -1 when no entry matches, which leaves no entry current, as the header
    // describes.
    combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    combo->setEditText(text);
}

bool isEnterKey(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace quor
