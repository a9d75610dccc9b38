/*
 * Builds the widgets and the dialog base that the program's forms share: named buttons, masked
 * fields, read-only fields, a button row and labels that shrink their font to fit. FormDialog lays
 * a form out above that row and handles Enter itself, so buttons made by namedButton are never
 * auto-default.
 */
#include "dialogwidgets.h"

#include <QAbstractButton>
#include <QDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace quor {

QPushButton *namedButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Not auto-default: a button does not turn into the dialog's default one when it gets the
    // focus.
    button->setAutoDefault(false);
    return button;
}

QLineEdit *maskedEdit(QWidget *parent, const QString &name, const QString &mask, int digits)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setInputMask(mask);
    // Room for the digits plus four zero widths, so with 6 digits the minimum is 10 times the
    // advance of "0".
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(u"0"_s) * (digits + 4));
    return edit;
}

QPlainTextEdit *readOnlyLines(QWidget *parent, const QString &name, const QStringList &lines)
{
    auto *box = new QPlainTextEdit(lines.join(u'\n'), parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    // Never focused, so the tab order and Enter both skip the box.
    box->setFocusPolicy(Qt::NoFocus);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    int width = 0;
    for (const QString &line : lines)
        width = std::max(width, box->fontMetrics().horizontalAdvance(line));
    // The width is the widest line plus 28 and the height is the line spacing times the line count
    // plus 16. For three lines, 120 px at the widest with 15 px spacing, that gives 148 by 61.
    box->setFixedSize(width + 28, box->fontMetrics().lineSpacing() * int(lines.size()) + 16);
    return box;
}

FormDialog::FormDialog(QWidget *parent)
    : QDialog(parent)
{
}

FormDialog::FormButtons FormDialog::setFormLayout(QLayout *form, const ButtonText &ok, const ButtonText &cancel,
                                                  Size size)
{
    // Both buttons are children of this dialog, which owns them.
    FormButtons buttons{namedButton(this, ok.name, ok.text), namedButton(this, cancel.name, cancel.text)};
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addSpacing(8);
    layout->addLayout(buttonRow({buttons.ok, buttons.cancel}));
    if (size == Size::FitContent)
        layout->setSizeConstraint(QLayout::SetFixedSize);
    return buttons;
}

void FormDialog::keyPressEvent(QKeyEvent *event)
{
    // Every other key, Escape among them, goes to QDialog as usual.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Enter never reaches QDialog, so no default button fires. A focused button is clicked, and
    // any other control hands the focus on.
    if (auto *button = qobject_cast<QAbstractButton *>(focusWidget()))
        button->click();
    else
        focusNextChild();
}

QHBoxLayout *buttonRow(std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *button : buttons)
        row->addWidget(button);
    return row;
}

void setFieldsReadOnly(QWidget *root)
{
    for (QComboBox *combo : root->findChildren<QComboBox *>()) {
        // Disabled, so that no choice changes it, but in the colours of an enabled one.
        QPalette palette = combo->palette();
        for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
            palette.setColor(QPalette::Disabled, role, palette.color(QPalette::Active, role));
        combo->setPalette(palette);
        combo->setEnabled(false);
    }
    // Only line edits: a QPlainTextEdit is not a QLineEdit and keeps its state.
    for (QLineEdit *edit : root->findChildren<QLineEdit *>())
        edit->setReadOnly(true);
}

// A name wider than its place gets a smaller font, and only when even that
// does not do, an ellipsis in the middle: names that share a long start still
// differ by their ends. The full name stays in the tool tip.
void fitLabelText(QLabel *label, const QString &text)
{
    QFont font = label->parentWidget()->font();
    // The floor is 7 points, or the starting size when that is already smaller, so the font never
    // grows.
    const double minimum = std::min(font.pointSizeF(), 7.0);
    const int room = label->width() - 1;
    // Shrinks in half-point steps until the text fits or the floor is reached; from 10 points with
    // no fit, that is 9.5, 9 and so on down to 7.
    while (font.pointSizeF() > minimum && QFontMetricsF(font).horizontalAdvance(text) > room)
        font.setPointSizeF(std::max(minimum, font.pointSizeF() - 0.5));
    label->setFont(font);
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideMiddle, room);
    label->setText(shown);
    // The tool tip is cleared only when the text shows whole in the parent's own font.
    label->setToolTip(shown == text && font == label->parentWidget()->font() ? QString() : text);
}

} // namespace quor
