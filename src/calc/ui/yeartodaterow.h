#pragma once

#include "calc/cumulativetax.h"

#include <QWidget>

#include <optional>

class QLineEdit;

namespace quor {

// The record editor's row of the cumulative withholding: the year's taxable
// pay so far and the tax withheld so far, this month included (pnlLJGS).
class YearToDateRow final : public QWidget
{
    Q_OBJECT

public:
    // "spacing" between the two figures, in pixels.
    YearToDateRow(int spacing, QWidget *parent);

    QLineEdit *taxableEdit() const { return m_taxable; }
    QLineEdit *withheldEdit() const { return m_withheld; }
    // Empty fields without figures.
    void showFigures(const std::optional<CumulativeFigures> &figures);
    // Shows the row at "top" of its fixed-size parent, whose other children from
    // there down move down by "height" as the parent grows by it.
    void insertAt(int top, int height);

private:
    QLineEdit *m_taxable;
    QLineEdit *m_withheld;
};

} // namespace quor
