#pragma once

#include "common/ui/footerbar.h"
#include "common/ui/twolevelheaderview.h"

#include <QWidget>

class QTableView;

namespace quor {

class RecordListModel;

// The record list: the table with its two-row titles and the footer row.
class RecordGrid final : public QWidget
{
    Q_OBJECT

public:
    explicit RecordGrid(RecordListModel *model, QWidget *parent = nullptr);

    QTableView *view() const { return m_view; }
    TwoLevelHeaderView *header() const { return m_header; }
    FooterBar *footer() const { return m_footer; }

    // Hides and shows the columns as the model says.
    void applyColumnVisibility();
    // Widths of the item and total columns from their titles, the first few
    // hundred rows' values and the footer sums.
    void fitColumns();

private:
    static constexpr int kMaxTitleChars = 16;

    void fitTextColumns();

    RecordListModel *m_model;
    QTableView *m_view;
    TwoLevelHeaderView *m_header;
    FooterBar *m_footer;
    int m_minItemWidth = 0;
};

} // namespace quor
