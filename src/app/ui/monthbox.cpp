/*
 * Shows the wage months in a group box: a single-selection table over MonthListModel, with a
 * context menu and buttons to add, rename, delete, and close or reopen a month. Every change of
 * the current row emits monthSelected, which the owner uses to load that month, and refreshes the
 * close command. Each command first checks against the session database and writes through the
 * month functions. It then updates the model in place and selects a row so the owner reloads.
 * selectMonthRow emits directly when the row is already current, so a reload happens even without
 * a row change.
 */
#include "monthbox.h"

#include "frmselecthismonth.h"
#include "toolbaricons.h"

#include "app/monthlistmodel.h"
#include "common/ui/commands.h"
#include "data/monthclose.h"
#include "data/monthkey.h"
#include "data/monthops.h"
#include "data/session.h"
#include "data/wageitems.h"

#include <QDate>
#include <QGridLayout>
#include <QHeaderView>
#include <QMenu>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace quor {

MonthBox::MonthBox(Session &session, QWidget *parent)
    : QGroupBox(u"工资发放月度"_s, parent)
    , m_session(session)
    , m_months(new MonthListModel(this))
    , m_grid(new QTableView(this))
{
    setObjectName(u"gbMonth"_s);
    m_grid->setObjectName(u"DBGridEh1"_s);
    m_grid->setModel(m_months);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(MonthListModel::NumberColumn, 48);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Each move of the current row both announces the month and refreshes the 结账/取消结账 caption.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &MonthBox::monthSelected);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &MonthBox::updateCloseCommand);
    m_months->setClosedIcon(toolbarIcon(u"mnuCloseMonth"_s));

    QAction *add = runs(newCommand(this, u"mnuAddMonth"_s, u"增加月度"_s), this, &MonthBox::addMonth);
    QAction *rename = runs(newCommand(this, u"mnuEditMonth"_s, u"修改月度"_s), this, &MonthBox::renameMonth);
    QAction *remove = runs(newCommand(this, u"mnuDeleteMonth"_s, u"删除月度"_s), this, &MonthBox::deleteMonth);
    m_close = runs(newCommand(this, u"mnuCloseMonth"_s, u"结账"_s), this, &MonthBox::toggleClosed);
    m_close->setIcon(toolbarIcon(m_close->objectName()));
    QMenu *popup = newMenu(this, u"PopupMonth"_s, {add, rename, remove, nullptr, m_close});
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint &pos) { popup->popup(m_grid->viewport()->mapToGlobal(pos)); });

    // The buttons carry shorter captions than the menu entries; closing has a row of its own.
    auto *buttons = new QGridLayout;
    buttons->addWidget(commandButton(this, u"Button1"_s, add), 0, 0);
    buttons->addWidget(commandButton(this, u"Button2"_s, rename, u"修改"_s), 0, 1);
    buttons->addWidget(commandButton(this, u"Button3"_s, remove, u"删除"_s), 0, 2);
    m_closeButton = commandButton(this, u"btnCloseMonth"_s, m_close);
    m_closeButton->setIcon(m_close->icon());
    buttons->addWidget(m_closeButton, 1, 0, 1, 3);
    // Runs once here, so the close command starts disabled while no row is current.
    updateCloseCommand();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    // At least as wide as the buttons need under any skin.
    m_grid->setMinimumWidth(176);
}

void MonthBox::ReadyMonth()
{
    // Selecting the first row emits monthSelected; an empty list selects nothing and emits
    // nothing.
    m_months->load(m_session.dm);
    if (m_months->rowCount() > 0)
        selectMonthRow(0);
}

void MonthBox::reloadMonths()
{
    // The key is kept rather than the row, so the same month is found again after the reload even
    // if its position changed; a month that has gone gives a negative row, which falls back to row
    // 0.
    const QString key = selectedMonth();
    m_months->load(m_session.dm);
    if (m_months->rowCount() > 0)
        selectMonthRow(std::max(m_months->rowOf(key), 0));
    else
        Q_EMIT monthSelected();
}

void MonthBox::addMonth()
{
    QStringList keys;
    // The existing keys feed both the proposed key and the structure choice below.
    for (int row = 0; row < m_months->rowCount(); ++row)
        keys.append(m_months->month(row).key);
    const QString proposed = proposedMonthKey(keys, QDate::currentDate());
    // Cancelling the input yields the proposed key, so cancel still adds the proposed month; only
    // a cleared field stops here.
    const QString key = m_session.messages.inputText(u"请输入新的工资发放月度"_s, u"请输入新的工资发放月度："_s, proposed)
                            .value_or(proposed);
    if (key.isEmpty())
        return;
    if (isReservedMonthKey(key)) {
        m_session.messages.showMessage(reservedMonthKeyMessage(key), MessageIcon::Warning);
        return;
    }
    const int existing = m_months->rowOf(key);
    // A duplicate key moves the selection to the existing month before the warning.
    if (existing >= 0) {
        selectMonthRow(existing);
        m_session.messages.showMessage(u"名称为["_s + key + u"]的月度已经存在！"_s, MessageIcon::Warning);
        return;
    }
    const std::optional<int> id = insertMonth(m_session.dm, key);
    if (!id) {
        m_session.messages.showMessage(u"保存数据发生错误！"_s, MessageIcon::Error);
        return;
    }
    // The month is appended to the model instead of reloading it, so the new month is the last row
    // until the next load.
    m_months->appendMonth({*id, key});

    m_session.messages.showMessage(u"注意，需要选择复制哪个月度的工资结构，如果不选择，则采用系统默认工资结构！"_s);
    // Newest first, as the month list shows them.
    QStringList others = keys;
    // Descending string order; for example, "03", "01", "02" become "03", "02", "01".
    std::sort(others.begin(), others.end(), std::greater<>());
    // Cancelling the choice takes the default structure, baseMonthKey().
    const QString source = SelectItemStructure(others, this).value_or(baseMonthKey());
    QString failure;
    // A failed structure copy is reported, but the month stays added and is still selected.
    if (!AddBaseGZSet(m_session.dm, key, source, &failure))
        m_session.messages.showMessage(u"增加新月度的工资项目模板失败！"_s + failure, MessageIcon::Error);
    selectMonthRow(m_months->rowCount() - 1);
}

void MonthBox::renameMonth()
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return;
    const MonthListModel::Month month = m_months->month(current.row());
    // A closed month cannot be renamed.
    if (refuseClosedMonth(m_session.dm, m_session.messages, month.key))
        return;
    // Cancel returns the current key, which then goes through the checks below unchanged.
    const QString newKey =
        m_session.messages.inputText(u"请输入新的工资发放月度名称"_s, u"请输入新的工资发放月度名称："_s, month.key)
            .value_or(month.key);
    if (newKey.isEmpty())
        return;
    if (isReservedMonthKey(newKey)) {
        m_session.messages.showMessage(reservedMonthKeyMessage(newKey), MessageIcon::Warning);
        return;
    }
    // The lookup leaves out this month's own id, so keeping the same key is no clash; a failed
    // lookup is reported apart from a found one.
    const Lookup taken = otherMonthWithKey(m_session.dm, newKey, month.id);
    if (taken.failed()) {
        m_session.messages.showMessage(taken.failureText(), MessageIcon::Error);
        return;
    }
    if (taken.found()) {
        m_session.messages.showMessage(u"名称为："_s + newKey + u"的月度已经存在！"_s, MessageIcon::Warning);
        return;
    }
    QString failure;
    if (!quor::renameMonth(m_session.dm, month.id, month.key, newKey, &failure)) {
        m_session.messages.showMessage(failure.isEmpty() ? u"保存数据发生错误！"_s : failure, MessageIcon::Error);
        return;
    }
    // Renames the row in place and then emits monthSelected, so the owner reloads under the new
    // key.
    m_months->renameMonth(current.row(), newKey);
    Q_EMIT monthSelected();
}

void MonthBox::deleteMonth()
{
    const QModelIndex current = m_grid->currentIndex();
    if (!hasMonth() || !current.isValid())
        return;
    if (refuseClosedMonth(m_session.dm, m_session.messages, m_months->month(current.row()).key))
        return;
    if (!m_session.messages.askYesNo(u"您确认删除选定月度的数据吗？相应的工资发放明细也将一并删除！"_s))
        return;
    // The month is read again after the question, just before deleting it.
    const MonthListModel::Month month = m_months->month(current.row());
    QString failure;
    if (!quor::deleteMonth(m_session.dm, month.id, month.key, &failure)) {
        m_session.messages.showMessage(failure.isEmpty() ? u"删除数据发生错误！"_s : failure, MessageIcon::Error);
        return;
    }
    const int row = current.row();
    {
        // The month that becomes current is loaded once, below.
        const QSignalBlocker blocker(m_grid->selectionModel());
        // Without the blocker, removing the row and clearing the index could each emit
        // currentRowChanged for an interim row.
        m_months->removeMonth(row);
        m_grid->setCurrentIndex({});
    }
    // Example: deleting row 2 of 3 leaves rows 0 and 1, and min(2, 1) selects row 1; deleting row
    // 0 of 3 selects the new row 0.
    if (hasMonth())
        selectMonthRow(std::min(row, m_months->rowCount() - 1));
    else
        Q_EMIT monthSelected(); // no month left: no records, under the base set's titles
}

void MonthBox::toggleClosed()
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return;
    const MonthListModel::Month month = m_months->month(current.row());
    Messages &messages = m_session.messages;
    // The direction follows the month's stored state: an open month is closed, a closed one is
    // reopened.
    const bool closing = !month.closed;
    const QString question = closing
        ? QString(u"结账后，月度["_s + month.key + u"]的工资记录不能再增加、修改、删除、导入、复制进来或重新计算；"_s
                  + u"打印、导出、工资条、邮件和统计不受影响。\r是否结账？"_s)
        : QString(u"取消结账后，月度["_s + month.key + u"]的工资记录可以再修改。\r是否取消结账？"_s);
    if (!messages.askYesNo(question))
        return;
    QString cause;
    // Reopening also gets the session state and messages, which closing does not.
    const MonthCloseResult result = closing
        ? closeMonth(m_session.dm, month.key, &cause)
        : reopenMonth(m_session.dm, m_session.state, messages, month.key, &cause);
    // AlreadyInState also updates the model, so a month whose state was already the wanted one
    // shows it correctly.
    if (result == MonthCloseResult::Done || result == MonthCloseResult::AlreadyInState) {
        m_months->setClosed(current.row(), closing);
        updateCloseCommand();
        Q_EMIT monthSelected(); // the list shows the month's state
    }
    // Done is silent, and WrongPassword gets no message here; every other result, AlreadyInState
    // included, is shown as a warning.
    if (result != MonthCloseResult::Done && result != MonthCloseResult::WrongPassword)
        messages.showMessage(monthCloseMessage(result, month.key, closing, cause), MessageIcon::Warning);
}

void MonthBox::updateCloseCommand()
{
    const QModelIndex current = m_grid->currentIndex();
    // The row bound guards against a current index the model no longer covers.
    const bool closed = current.isValid() && current.row() < m_months->rowCount()
        && m_months->month(current.row()).closed;
    m_close->setText(closed ? u"取消结账"_s : u"结账"_s);
    // Disabled while no month is current.
    m_close->setEnabled(current.isValid());
    m_closeButton->setText(m_close->text());
}

void MonthBox::selectMonthRow(int row)
{
    const QModelIndex index = m_months->index(row, MonthListModel::MonthColumn);
    if (m_grid->currentIndex() == index)
        Q_EMIT monthSelected(); // same row: load it again, as a move to it would
    else
        m_grid->setCurrentIndex(index);
}

QString MonthBox::selectedMonth() const
{
    const QModelIndex current = m_grid->currentIndex();
    // An invalid or out-of-range index gives an empty key.
    if (!current.isValid() || current.row() >= m_months->rowCount())
        return {};
    return m_months->month(current.row()).key;
}

bool MonthBox::hasMonth() const
{
    return m_months->rowCount() > 0;
}

} // namespace quor
