#pragma once

#include <QWidget>

class QTableView;

namespace quor {

// One row under a table view with the footer of each column, kept aligned with
// the columns when they are scrolled, resized or hidden. The texts and their
// alignment come from the model's horizontal header data (FooterTextRole,
// FooterAlignmentRole), so the bar works with any model.
class FooterBar final : public QWidget
{
    Q_OBJECT

public:
    explicit FooterBar(QTableView *view, QWidget *parent = nullptr);

    // The text and rectangle (in this widget) of a column's footer cell.
    QRect cellRect(int column) const;
    QString cellText(int column) const;

protected:
    QSize sizeHint() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    int viewportLeft() const;

    QTableView *m_view;
};

} // namespace quor
