/*
 * Builds the record editor's row of two read-only figures and fills them from CumulativeFigures.
 * insertAt makes room for the row inside a fixed-size parent by pushing the lower siblings down
 * and growing the parent.
 */
#include "yeartodaterow.h"

#include "common/numtext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

QLineEdit *figure(QWidget *row, const QString &name, const QString &caption)
{
    auto *label = new QLabel(caption, row);
    // The label's name drops the first four characters of the edit's name, e.g. "EditLJYNS" gives
    // "lblLJYNS".
    label->setObjectName(u"lbl"_s + name.mid(4));
    auto *edit = new QLineEdit(row);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    // Click focus keeps tabbing from stopping on these read-only fields.
    edit->setFocusPolicy(Qt::ClickFocus);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->layout()->addWidget(label);
    row->layout()->addWidget(edit);
    return edit;
}

void showText(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    // The whole figure, however long: the field grows with it.
    const int needed = edit->fontMetrics().horizontalAdvance(text) + 16;
    edit->setMinimumWidth(std::max(needed, edit->fontMetrics().horizontalAdvance(u"0000000.00"_s) + 16));
    // Cursor at 0 keeps the start of the text in view.
    edit->setCursorPosition(0);
}

} // namespace

YearToDateRow::YearToDateRow(int spacing, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"pnlLJGS"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_taxable = figure(this, u"EditLJYNS"_s, u"本年累计应纳税所得额"_s);
    row->addSpacing(spacing);
    m_withheld = figure(this, u"EditLJYKS"_s, u"本年累计已扣税额(含本月)"_s);
    row->addStretch();
}

void YearToDateRow::showFigures(const std::optional<CumulativeFigures> &figures)
{
    showText(m_taxable, figures ? formatFixed(figures->taxable, 2) : QString());
    // The withheld figure includes this month, e.g. 1200 withheld before plus a tax of 300 shows
    // "1500.00". Without figures both fields are emptied.
    showText(m_withheld, figures ? formatFixed(figures->withheldBefore + figures->tax, 2) : QString());
}

void YearToDateRow::insertAt(int top, int height)
{
    QWidget *parent = parentWidget();
    // Only direct children whose top is at or below "top" move. Their positions are read before
    // moving, so none is moved twice.
    for (QWidget *child : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child != this && child->geometry().top() >= top)
            child->move(child->pos() + QPoint(0, height));
    }
    move(x(), top);
    // A parent widget is required: its height grows by exactly the height the siblings moved.
    parent->setFixedSize(parent->width(), parent->height() + height);
    show();
}

} // namespace quor
