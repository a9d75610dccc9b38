#pragma once

#include "common/ui/dialogwidgets.h"
#include "stats/statistics.h"

class QComboBox;
class QListWidget;
class QTabWidget;
class QTableView;

namespace quor {

struct Session;
class TwoLevelHeaderView;

// "工资统计": the records of the ticked months as every record, the net pay
// per department and the sums per employee. Only reads the database.
class TfrmGZTJ final : public FormDialog
{
    Q_OBJECT

public:
    TfrmGZTJ(Session &session, QWidget *parent = nullptr);

    StatsListModel *model(StatsPage page) const { return pageModel(m_models, page); }
    QTableView *view(StatsPage page) const;
    // The months in list order and whether each is ticked.
    QStringList tickedMonths() const;

    // Any click in the month list or a filter: runs the query of the shown
    // page, and of each other page when it is first shown.
    void chkListClick();

private:
    struct PageFilters
    {
        QComboBox *depart;
        QComboBox *emp;
        QComboBox *empCode;
    };

    QWidget *newPage(StatsPage page, const QString &suffix, bool withFilters);
    void fillFilterLists();
    void setAllTicked(bool ticked);                   // "全选" / "全不选"
    void clearFilters(const PageFilters &filters);    // "清除条件"
    void sortByTitle(StatsPage page, int column);
    void printList();                                 // "打印明细表"
    void sendToExcel();                               // "发送Excel"
    void applyColumns(StatsPage page);
    StatsPage shownPage() const;
    void refreshShownPage();

    Session &m_session;
    QListWidget *m_chkList;
    QTabWidget *m_pages;
    StatsModels m_models{};
    std::array<QTableView *, 3> m_views{};
    std::array<TwoLevelHeaderView *, 3> m_headers{};
    std::array<bool, 3> m_sized{};
    StatsRequest m_request;
    std::array<bool, 3> m_stale{}; // the request changed since the page was counted
    PageFilters m_recordFilters{};
    PageFilters m_employeeFilters{};
};

// Shows the statistics window modally.
void showStatistics(Session &session, QWidget *parent);

} // namespace quor
