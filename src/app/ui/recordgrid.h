#pragma once

#include "common/ui/footerbar.h"
#include "common/ui/twolevelheaderview.h"

#include <QWidget>

class QMenu;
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
    // "显示的列": a tick for each column whose showing is the user's choice;
    // opened by a right click on the column titles.
    QMenu *columnMenu() const { return m_columnMenu; }
    // Widths of the item and total columns from their titles, the first few
    // hundred rows' values and the footer sums.
    void fitColumns();

Q_SIGNALS:
    // The user showed or hid a column through the chooser.
    void columnsChosen();

private:
    static constexpr int kMaxTitleChars = 16;

    void fitTextColumns();
    void fillColumnMenu();

    RecordListModel *m_model;
    QTableView *m_view;
    TwoLevelHeaderView *m_header;
    FooterBar *m_footer;
    QMenu *m_columnMenu;
    int m_minItemWidth = 0;
};

} // namespace quor
