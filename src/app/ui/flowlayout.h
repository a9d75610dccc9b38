#pragma once

#include <QLayout>
#include <QList>

namespace quor {

// Lays its items out left to right and starts a new row when the width runs
// out, so a row of command buttons fits a small screen on two rows.
class FlowLayout final : public QLayout
{
public:
    explicit FlowLayout(int spacing = -1);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Places the items in "rect" (only measures when "apply" is false); returns the height used.
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
};

} // namespace quor
