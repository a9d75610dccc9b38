#pragma once

#include <QHeaderView>

#include <tuple>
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
    // Where the merged upper cell of a column is drawn, in viewport
    // coordinates: its span cut to the visible part. Empty for a one-row title.
    QRect upperCellRect(int section) const;
    // The group caption as that cell shows it.
    struct UpperCaption
    {
        QString text;
        Qt::Alignment align;
    };
    UpperCaption upperCaption(int section) const;

protected:
    QSize sizeHint() const override;
    QSize sectionSizeFromContents(int section) const override;
    void paintSection(QPainter *painter, const QRect &rect, int section) const override;
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr int kCutOverhang = 2;
    // Room the style leaves between a caption and the cell's sides.
    static constexpr int kCaptionMargin = 6;

    QString upperText(int section) const;
    QString lowerText(int section) const;

    std::tuple<int, int, int> m_paintedGeometry{-1, -1, -1}; // offset, length and width the header was last painted with
};

} // namespace quor
