#pragma once

#include <QGroupBox>

class QAction;
class QPushButton;
class QTableView;

namespace quor {

class MonthListModel;
struct Session;

// The box "工资发放月度": the month list with its popup menu and buttons, and
// the month commands add, rename and delete.
class MonthBox final : public QGroupBox
{
    Q_OBJECT

public:
    MonthBox(Session &session, QWidget *parent = nullptr);

    MonthListModel *months() const { return m_months; }
    QTableView *grid() const { return m_grid; }

    // Loads the months and selects the newest.
    void ReadyMonth();
    // Loads the months again and selects the one selected before (the newest
    // when it is gone); the selected month is loaded again.
    void reloadMonths();
    // The selected month's key; empty when there is no month.
    QString selectedMonth() const;
    bool hasMonth() const;
    // Makes a row current; the same row again is loaded again.
    void selectMonthRow(int row);

public Q_SLOTS:
    void addMonth();    // "增加月度"
    void renameMonth(); // "修改月度"
    void deleteMonth(); // "删除月度"
    // "结账" or, for a closed month, "取消结账" (with the login password when one is set).
    void toggleClosed();

Q_SIGNALS:
    // The selected month is to be (re)loaded; selectedMonth() is empty when no month is left.
    void monthSelected();

private:
    // The close command names what it will do for the selected month.
    void updateCloseCommand();

    Session &m_session;
    MonthListModel *m_months;
    QTableView *m_grid;
    QAction *m_close = nullptr;
    QPushButton *m_closeButton = nullptr;
};

} // namespace quor
