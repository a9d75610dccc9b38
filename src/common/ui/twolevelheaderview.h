#pragma once

#include <QHeaderView>

#include <utility>

namespace quor {

// Column titles written "upper|lower" are drawn on two rows; neighbouring
// visible columns with the same upper line share one merged cell.
class TwoLevelHeaderView final : public QHeaderView
{
    Q_OBJECT

public:
    explicit TwoLevelHeaderView(QWidget *parent = nullptr);

    // The visual span [first, last] of the merged upper cell of a column.
    std::pair<int, int> upperSpan(int section) const;

protected:
    QSize sizeHint() const override;
    QSize sectionSizeFromContents(int section) const override;
    void paintSection(QPainter *painter, const QRect &rect, int section) const override;

private:
    QString upperText(int section) const;
    QString lowerText(int section) const;
};

} // namespace quor
