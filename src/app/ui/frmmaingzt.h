#pragma once

#include <optional>
#include <QString>

#include "data/wagelistview.h"

#include <QMainWindow>

class QGroupBox;
class QTimer;
class QToolBar;

namespace quor {

class CalcCommands;
class ExchangeCommands;
class FilterBar;
class MaintenanceCommands;
class MonthBox;
class ListPrintCommands;
class PrintCommands;
class RecordGrid;
class RecordListModel;
class StatsCommands;
struct Session;

// The main window: toolbar, the month list on the left, the records of the
// selected month with their filter bar, footer sums and commands on the right.
// Each subsystem's commands come from its command class; the window places them.
class TfrmMainGZT final : public QMainWindow
{
    Q_OBJECT

public:
    // Runs the start-up sequence: branding, item set completion, parameters,
    // month list and skin. The first activation reads the month's records and
    // the filter lists, after the window's first paint when it is shown.
    explicit TfrmMainGZT(Session &session, QWidget *parent = nullptr);
    ~TfrmMainGZT() override;

    void ReadyPara();
    void LoadRegPara();
    void SetFloatFormat();
    // Titles from the month's item set, then its records with the filters.
    bool ReadyGZList(const QString &month);
    // Re-adds the enabled items of the month's item set into the totals of
    // the listed records.
    void recalcListTotals();

    // The selected month's key; empty when there is no month.
    QString selectedMonth() const;
    bool hasMonth() const;

    RecordListModel *records() const { return m_records; }
    RecordGrid *recordGrid() const { return m_grid; }
    // The record list as it is now, with the list's current and selected rows.
    WageListView listView() const;
    // The remembered sort, "field ASC" or "field DESC"; empty when none.
    QString sortText() const;
    bool recordsOpen() const { return m_recordsOpen; }
    bool firstActivationPending() const { return m_activationPending; }
    QTimer *backupTimer() const { return m_timer1; }

public Q_SLOTS:
    // Login and first-run handling; does something only the first time.
    void FormActivate();
    // Toolbar "关闭".
    void closeCommand();

    void applyFilters();   // a filter chosen, Enter in a filter field, or "清除条件"
    void addRecord();      // "增加明细"
    void editRecord();     // "修改明细"
    void deleteRecord();   // "删除明细"
    void deleteSelectedRecords(); // "批量删除-先鼠标拖选"
    void sortByTitle(int column);
    // "刷新" (F5): the months and the records again, as other users left them;
    // with "onlyIfChanged" (the window regained the focus) only when they changed
    // since they were shown. The sort, the selection and the scroll position stay.
    void refreshList(bool onlyIfChanged = false);

Q_SIGNALS:
    // The program must end now (a failed login).
    void programEnded();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildToolBar();
    QWidget *buildRecordBox();

    // The records of the selected month, after a move in the month list or a change.
    void loadSelectedMonth();
    void itemsChanged();
    void applySkin();
    void endProgram();
    // Timer1, a second after the first activation: the automatic backup check.
    void checkAutoBackup();
    void queueFirstActivation();
    // The first month's records, once the window has been painted.
    void loadAfterPaint();
    void fillStartFilterLists();
    bool ensureMonth();
    int currentRecordRow() const;
    void selectRecordRow(int row);
    void showSortIndicator();

    Session &m_session;
    RecordListModel *m_records;
    ListPrintCommands *m_listPrint;
    PrintCommands *m_print;
    ExchangeCommands *m_exchange;
    StatsCommands *m_stats;
    CalcCommands *m_calc;
    MaintenanceCommands *m_maintenance;

    QToolBar *m_toolBar = nullptr;
    MonthBox *m_monthBox = nullptr;
    QGroupBox *m_recordBox = nullptr;
    FilterBar *m_filters = nullptr;
    RecordGrid *m_grid = nullptr;
    QTimer *m_timer1 = nullptr;

    std::optional<QString> m_shownMark; // what the list shows, as shownDataMark() read it
    bool m_recordsOpen = false;
    bool m_listPainted = false;
    bool m_loadAfterPaint = false;
    bool m_activationPending = false;
    bool m_activationQueued = false;
};

} // namespace quor
