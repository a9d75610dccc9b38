#include "frmmaingzt.h"

#include "filterbar.h"
#include "flowlayout.h"
#include "maintenancecommands.h"
#include "monthbox.h"
#include "recordgrid.h"
#include "toolbaricons.h"

#include "app/branding.h"
#include "app/monthlistmodel.h"
#include "data/recordlistmodel.h"
#include "calc/ui/calccommands.h"
#include "calc/ui/frmgzdetailedit.h"
#include "calc/ui/yearrecalc.h"
#include "common/textfile.h"
#include "common/ui/commands.h"
#include "data/databasesetting.h"
#include "data/listtotals.h"
#include "data/monthclose.h"
#include "data/monthkey.h"
#include "data/monthstale.h"
#include "data/monthops.h"
#include "data/wagerecord.h"
#include "data/session.h"
#include "data/skins.h"
#include "data/structupdate.h"
#include "exchange/ui/exchangecommands.h"
#include "print/ui/listprintcommands.h"
#include "print/ui/printcommands.h"
#include "slippdf/pdfslipwriter.h"
#include "stats/ui/statscommands.h"

#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

const QString kFirstRunMarker = u"NotFirst.txt"_s;

// A delete refused for a cause the user can act on (a month closed meanwhile,
// a lost connection) says so; any other keeps the window's own words.
QString deleteFailure(const QString &failure, const QString &plain)
{
    return failure.isEmpty() ? plain : failure;
}

} // namespace

TfrmMainGZT::TfrmMainGZT(Session &session, QWidget *parent)
    : QMainWindow(parent)
    , m_session(session)
    , m_records(new RecordListModel(this))
{
    setObjectName(u"TfrmMainGZT"_s);
    const WageListSource list = [this] { return listView(); };
    m_listPrint = new ListPrintCommands(session, list, [this] { return m_grid ? m_grid->view() : nullptr; }, this);
    m_print = new PrintCommands(session, list, *m_listPrint, this);
    m_exchange = new ExchangeCommands(session, list, this, allSlipWriters());
    m_stats = new StatsCommands(session, list, this);
    m_calc = new CalcCommands(session, list, this);
    m_maintenance = new MaintenanceCommands(session, list, this);
    connect(m_calc, &CalcCommands::itemsChanged, this, &TfrmMainGZT::itemsChanged);
    connect(m_calc, &CalcCommands::taxRulesChanged, this, &TfrmMainGZT::LoadRegPara);
    connect(m_calc, &CalcCommands::recordsRecomputed, this, &TfrmMainGZT::loadSelectedMonth);
    connect(m_exchange, &ExchangeCommands::recordsImported, this, [this] {
        loadSelectedMonth(); // the import computed the records and the month's totals
        // Imported pay changes the cumulative tax of the later months of the year.
        if (offerYearRecalc(m_session, selectedMonth()))
            loadSelectedMonth();
    });
    connect(m_stats, &StatsCommands::parametersChanged, this, [this] {
        LoadRegPara();
        loadSelectedMonth();
    });
    connect(m_maintenance, &MaintenanceCommands::programMustEnd, this, &TfrmMainGZT::endProgram);
    connect(m_maintenance, &MaintenanceCommands::monthsChanged, this, [this] { m_monthBox->ReadyMonth(); });
    connect(m_maintenance, &MaintenanceCommands::monthCopied, this, &TfrmMainGZT::loadSelectedMonth);
    connect(m_maintenance, &MaintenanceCommands::employeeCopied, this, [this] {
        loadSelectedMonth();
        recalcListTotals();
    });
    buildToolBar();

    m_monthBox = new MonthBox(session);
    m_monthBox->grid()->viewport()->installEventFilter(this);
    connect(m_monthBox, &MonthBox::monthSelected, this, &TfrmMainGZT::loadSelectedMonth);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(u"Splitter1"_s);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(m_monthBox);
    splitter->addWidget(buildRecordBox());
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({210, 1100});
    setCentralWidget(splitter);

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(u"Timer1"_s);
    m_timer1->setInterval(1000);
    m_timer1->setSingleShot(true);
    connect(m_timer1, &QTimer::timeout, this, &TfrmMainGZT::checkAutoBackup);

    // The start-up sequence.
    m_session.state.topPos = 2;
    ReadyPara();
    // Clerks of one office may use several databases: the title names the one in use.
    m_session.state.databaseName = databaseInUse(m_session.folder);
    setWindowTitle(m_session.state.windowTitle() + u" - "_s + m_session.state.databaseName);
    QCoreApplication::setApplicationName(m_session.state.windowTitle());
    m_session.state.logPass.clear();
    StructUpdate(m_session.dm);
    LoadRegPara();
    m_monthBox->ReadyMonth();
    if (!hasMonth() && m_session.dm.isOpen())
        m_records->ReadyGrid(m_session.dm, baseMonthKey(), m_session.state.printDays);
    applySkin();
    m_activationPending = true;
    m_filters->clearTexts();
}

TfrmMainGZT::~TfrmMainGZT() = default;

void TfrmMainGZT::buildToolBar()
{
    m_toolBar = addToolBar(u"工具栏"_s);
    m_toolBar->setObjectName(u"ToolBar1"_s);
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setIconSize(QSize(24, 24));
    m_toolBar->setContextMenuPolicy(Qt::PreventContextMenu);

    // The month's figures are recomputed where they are edited and printed.
    if (QMenu *printMenu = m_print->printMenu()->menu()) {
        printMenu->addSeparator();
        printMenu->addAction(m_calc->recomputeMonth());
    }
    QMenu *paraMenu = newMenu(this, u"PopupPara"_s,
                              {m_stats->parameters(), m_maintenance->passwords(), m_maintenance->titleDictionary(),
                               m_calc->taxRules(), m_calc->specialDeductions(), m_maintenance->databaseServer()});
    QAction *close = newCommand(this, u"ToolButton2"_s, u"关闭"_s, QStyle::SP_DialogCloseButton);
    for (QAction *command : {m_print->printMenu(), m_stats->statistics(), m_calc->itemSetUp(),
                             menuCommand(this, u"ToolButton1"_s, u"系统参数设置"_s, paraMenu, QStyle::SP_ComputerIcon),
                             m_exchange->excelMenu(), m_exchange->importExcel(), m_maintenance->databaseMenu(),
                             m_maintenance->onlineUpdate(), m_maintenance->helpMenu(),
                             runs(close, this, &TfrmMainGZT::closeCommand)}) {
        // One drawn set instead of the style's assorted stock icons.
        if (const QIcon icon = toolbarIcon(command->objectName()); !icon.isNull())
            command->setIcon(icon);
        addToolButton(m_toolBar, command);
    }
}

QWidget *TfrmMainGZT::buildRecordBox()
{
    m_recordBox = new QGroupBox(u"月度[XXXX]工资发放明细表"_s);
    m_recordBox->setObjectName(u"gbDetail"_s);

    m_filters = new FilterBar(m_recordBox);
    connect(m_filters, &FilterBar::filtersChanged, this, &TfrmMainGZT::applyFilters);

    m_grid = new RecordGrid(m_records, m_recordBox);
    // The columns the clerk chose stay chosen; a file that cannot be written
    // only costs the choice at the next start.
    const QString chosenColumns = m_session.folder.path(u"DB/ListColumns.ini"_s);
    m_records->recallChosenColumns(chosenColumns);
    connect(m_grid, &RecordGrid::columnsChosen, this,
            [this, chosenColumns] { m_records->rememberChosenColumns(chosenColumns); });
    QTableView *view = m_grid->view();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    connect(view, &QTableView::doubleClicked, this, &TfrmMainGZT::editRecord);
    connect(m_grid->header(), &QHeaderView::sectionClicked, this, &TfrmMainGZT::sortByTitle);

    QAction *add = runs(newCommand(this, u"mnuAddDetail"_s, u"增加明细"_s), this, &TfrmMainGZT::addRecord);
    QAction *edit = runs(newCommand(this, u"mnuEditDetail"_s, u"修改明细"_s), this, &TfrmMainGZT::editRecord);
    QAction *remove = runs(newCommand(this, u"mnuDeleteDetail"_s, u"删除明细"_s), this, &TfrmMainGZT::deleteRecord);
    QAction *removeSelected =
        runs(newCommand(this, u"N4"_s, u"批量删除-先鼠标拖选"_s), this, &TfrmMainGZT::deleteSelectedRecords);
    QAction *refresh = runs(newCommand(this, u"mnuRefresh"_s, u"刷新"_s), this, [this] { refreshList(); });
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    refresh->setShortcutContext(Qt::WindowShortcut);
    addAction(refresh);
    QMenu *popup = newMenu(this, u"PopupDetail"_s,
                           {add, edit, remove, refresh, nullptr, m_exchange->sendList(), m_exchange->sendListTemporary(),
                            nullptr, removeSelected, m_listPrint->printSelected()});
    popup->addSeparator();
    popup->addMenu(m_grid->columnMenu());
    connect(view, &QWidget::customContextMenuRequested, this,
            [view, popup](const QPoint &pos) { popup->popup(view->viewport()->mapToGlobal(pos)); });

    // The buttons run on to a second row on a small screen.
    auto *buttons = new FlowLayout;
    const auto place = [&](std::initializer_list<std::pair<QString, QAction *>> commands) {
        for (const auto &[name, command] : commands)
            buttons->addWidget(commandButton(m_recordBox, name, command));
        buttons->addItem(new QSpacerItem(6, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
    };
    place({{u"Button4"_s, add}, {u"Button5"_s, edit}, {u"Button6"_s, remove},
           {u"btnRecalcMonth"_s, m_calc->recomputeMonth()}, {u"btnRefresh"_s, refresh}});
    place({{u"btnPrintList"_s, m_listPrint->printList()}, {u"btnPrintBill"_s, m_print->billMenu()},
           {u"btnPosBill"_s, m_listPrint->posMenu()}});
    place({{u"Button9"_s, m_maintenance->monthCopy()}, {u"Button10"_s, m_maintenance->employeeCopy()}});
    buttons->addWidget(commandButton(m_recordBox, u"btnEMail"_s, m_exchange->electronicSlips()));

    auto *layout = new QVBoxLayout(m_recordBox);
    layout->addWidget(m_filters);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    return m_recordBox;
}

void TfrmMainGZT::ReadyPara()
{
    readBranding(m_session.folder, m_session.state);
}

void TfrmMainGZT::LoadRegPara()
{
    if (loadParameters(m_session.dm, m_session.state))
        SetFloatFormat();
}

void TfrmMainGZT::SetFloatFormat()
{
    m_records->setShowDecimals(m_session.state.showDecimals());
}

QString TfrmMainGZT::selectedMonth() const
{
    return m_monthBox->selectedMonth();
}

bool TfrmMainGZT::hasMonth() const
{
    return m_monthBox->hasMonth();
}

WageListView TfrmMainGZT::listView() const
{
    QList<int> selected;
    const QModelIndexList rows = m_grid->view()->selectionModel()->selectedRows();
    for (const QModelIndex &index : rows)
        selected.append(index.row());
    return m_records->listView(currentRecordRow(), selected);
}

void TfrmMainGZT::loadSelectedMonth()
{
    const QString month = selectedMonth();
    ReadyGZList(month);
    if (!m_recordsOpen)
        return; // before the login the start-up gives the lists of every month
    // Departments, and the month's names and codes, as the records now are: a
    // first month's records show up in the lists at once, not after a restart.
    if (const std::optional<FilterLists> lists = filterLists(m_session.dm, month))
        m_filters->setLists(*lists);
}

bool TfrmMainGZT::ReadyGZList(const QString &month)
{
    if (!m_records->ReadyGrid(m_session.dm, month, m_session.state.printDays))
        m_session.messages.showMessage(recordsReadFailure(m_session.dm), MessageIcon::Error);
    if (!m_recordsOpen)
        return false; // nothing is shown before the login
    const RecordFilters filters = m_filters->filters();
    if (!m_records->load(m_session.dm, month, filters)) {
        // A lost connection is named; a plain failure keeps the list as it was.
        if (const QString failure = recordsReadFailure(m_session.dm); failure != u"读取数据库发生错误！"_s)
            m_session.messages.showMessage(failure, MessageIcon::Error);
        return false;
    }
    // A list shown starts without print marks, in the table as in the list; a
    // database that refuses the write (read-only) still shows its records. A
    // whole month read without a mark has none to clear: no write, no scan.
    if (!filters.isEmpty() || m_records->loadedPrintMarks())
        clearPrintMarks(m_session.dm, month);
    m_grid->header()->setSortIndicatorShown(false); // loaded in department and name order
    m_grid->fitColumns();
    // A freshly loaded list stands on its first record, which the commands act on.
    selectRecordRow(0);
    m_shownMark = shownDataMark(m_session.dm, month);
    const MonthClosed closed = isMonthClosed(m_session.dm, month);
    m_recordBox->setTitle(u"月度["_s + month + u"]工资发放明细表"_s
                          + (!closed                  ? QString()
                                 : closed.failure.isEmpty() ? u"（已结账）"_s
                                                            : u"（结账状态无法读取，不能修改）"_s)
                          + (isMonthStale(m_session.dm, month) ? u"（需重新计算）"_s : QString()));
    return true;
}

void TfrmMainGZT::recalcListTotals()
{
    // A failed read or write is not reported; the list then keeps its totals.
    if (m_records->rowCount() == 0)
        return;
    const std::optional<ItemSet> items = loadItemSet(m_session.dm, m_records->month());
    if (!items)
        return;
    QList<WageRecord> records = m_records->records();
    if (quor::recalcListTotals(m_session.dm, *items, records))
        m_records->showTotals(records);
}

void TfrmMainGZT::itemsChanged()
{
    m_filters->clearTexts();
    if (hasMonth())
        loadSelectedMonth();
    else if (!m_records->ReadyGrid(m_session.dm, baseMonthKey(), m_session.state.printDays))
        m_session.messages.showMessage(u"读取数据库发生错误！"_s, MessageIcon::Error);
    recalcListTotals();
}

void TfrmMainGZT::applyFilters()
{
    if (hasMonth())
        loadSelectedMonth();
}

bool TfrmMainGZT::ensureMonth()
{
    if (hasMonth())
        return true;
    m_session.messages.showMessage(u"请首先增加月度！"_s, MessageIcon::Warning);
    return false;
}

int TfrmMainGZT::currentRecordRow() const
{
    const QModelIndex current = m_grid->view()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TfrmMainGZT::selectRecordRow(int row)
{
    if (row < 0 || row >= m_records->rowCount())
        return;
    // The current record is not a selected one: printing and deleting the
    // selected rows must not take it along unless the user selects it.
    QTableView *view = m_grid->view();
    const QModelIndex index = m_records->index(row, RecordListModel::ColEmpName);
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    view->scrollTo(index);
}

void TfrmMainGZT::addRecord()
{
    if (!ensureMonth())
        return;
    if (EditGZDetail(m_session, -1, selectedMonth(), this))
        loadSelectedMonth();
}

void TfrmMainGZT::editRecord()
{
    if (!ensureMonth())
        return;
    const int row = currentRecordRow();
    const int id = row >= 0 ? m_records->record(row).id : 0;
    if (!EditGZDetail(m_session, id, selectedMonth(), this))
        return;
    loadSelectedMonth();
    // The sort of the last title click comes back after the reload.
    if (m_records->sort().column >= 0) {
        m_records->applySort(m_records->sort());
        showSortIndicator();
    }
    selectRecordRow(m_records->rowOfId(id));
}

void TfrmMainGZT::deleteRecord()
{
    const int row = currentRecordRow();
    if (m_records->rowCount() == 0 || row < 0)
        return;
    if (refuseClosedMonth(m_session.dm, m_session.messages, selectedMonth()))
        return;
    if (!m_session.messages.askYesNo(u"您确认删除选定的工资记录吗？"_s))
        return;
    if (QString failure; !m_records->deleteRows(m_session.dm, {row}, &failure)) {
        m_session.messages.showMessage(deleteFailure(failure, u"删除数据发生错误！"_s), MessageIcon::Error);
        return;
    }
    selectRecordRow(std::min(row, m_records->rowCount() - 1)); // the next record, or the last
}

void TfrmMainGZT::deleteSelectedRecords()
{
    if (refuseClosedMonth(m_session.dm, m_session.messages, selectedMonth()))
        return;
    if (!m_session.messages.askYesNo(u"您确认删除选定的工资记录吗？\r批量删除一般用于期初批量导入数据出错的情况！"_s))
        return;
    QList<int> rows;
    const QModelIndexList selected = m_grid->view()->selectionModel()->selectedRows();
    for (const QModelIndex &index : selected)
        rows.append(index.row());
    if (QString failure; !m_records->deleteRows(m_session.dm, rows, &failure))
        m_session.messages.showMessage(deleteFailure(failure, u"删除数据过程中出现错误！"_s), MessageIcon::Error);
}

void TfrmMainGZT::sortByTitle(int column)
{
    ProgramState &state = m_session.state;
    state.sortAscending = !state.sortAscending;
    m_records->sortBy(column, state.sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    showSortIndicator();
}

void TfrmMainGZT::showSortIndicator()
{
    const RecordListModel::Sort sort = m_records->sort();
    m_grid->header()->setSortIndicatorShown(true);
    m_grid->header()->setSortIndicator(sort.column, sort.order);
}

QString TfrmMainGZT::sortText() const
{
    const RecordListModel::Sort sort = m_records->sort();
    if (sort.column < 0)
        return {};
    return RecordListModel::fieldName(sort.column) + (sort.order == Qt::AscendingOrder ? u" ASC"_s : u" DESC"_s);
}

void TfrmMainGZT::applySkin()
{
    // The skin is a style sheet; a missing or unreadable file keeps the default look.
    const std::optional<QString> sheet = activeSkin(m_session.folder);
    if (sheet && qApp)
        qApp->setStyleSheet(*sheet);
}

bool TfrmMainGZT::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate) {
        queueFirstActivation();
        // Other clerks may have changed the month meanwhile.
        if (!m_activationPending)
            QTimer::singleShot(0, this, [this] { refreshList(true); });
    }
    return QMainWindow::event(event);
}

void TfrmMainGZT::refreshList(bool onlyIfChanged)
{
    // Never under a dialog or a menu that works on the rows as they are.
    // Nor before the first load after the first paint: that reads the month afresh.
    if (!m_recordsOpen || m_loadAfterPaint || !m_session.dm.isOpen() || QApplication::activeModalWidget()
        || QApplication::activePopupWidget())
        return;
    if (onlyIfChanged && (!hasMonth() || shownDataMark(m_session.dm, selectedMonth()) == m_shownMark))
        return;
    QTableView *view = m_grid->view();
    const int currentRow = currentRecordRow();
    const int currentId = currentRow >= 0 ? m_records->record(currentRow).id : 0;
    QList<int> selectedIds;
    for (const QModelIndex &index : view->selectionModel()->selectedRows())
        selectedIds.append(m_records->record(index.row()).id);
    const int top = view->verticalScrollBar()->value();
    const int left = view->horizontalScrollBar()->value();
    const QString month = selectedMonth();
    const RecordListModel::Sort sort = m_records->sort();

    m_monthBox->reloadMonths(); // loads the selected month's records again
    if (selectedMonth() != month)
        return; // the month went away: the list starts afresh
    if (sort.column >= 0) {
        m_records->applySort(sort);
        showSortIndicator();
    }
    QItemSelection selection;
    for (int id : std::as_const(selectedIds)) {
        const int row = m_records->rowOfId(id);
        if (row >= 0)
            selection.select(m_records->index(row, 0), m_records->index(row, m_records->columnCount() - 1));
    }
    view->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (const int row = m_records->rowOfId(currentId); row >= 0)
        view->selectionModel()->setCurrentIndex(m_records->index(row, RecordListModel::ColEmpName),
                                                QItemSelectionModel::NoUpdate);
    view->verticalScrollBar()->setValue(top);
    view->horizontalScrollBar()->setValue(left);
}

bool TfrmMainGZT::eventFilter(QObject *watched, QEvent *event)
{
    // A mouse press in the month list forgets the remembered sort.
    if (m_monthBox && watched == m_monthBox->grid()->viewport() && event->type() == QEvent::MouseButtonPress)
        m_records->forgetSort();
    if (m_grid && watched == m_grid->view()->viewport() && event->type() == QEvent::Paint && !m_listPainted) {
        m_listPainted = true;
        if (m_loadAfterPaint)
            QTimer::singleShot(0, this, &TfrmMainGZT::loadAfterPaint);
    }
    // Enter in the record list edits the current record.
    if (m_grid && watched == m_grid->view() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            editRecord();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMainGZT::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Without a window manager a window may never be activated; the login must
    // still come before any data is shown.
    queueFirstActivation();
}

void TfrmMainGZT::queueFirstActivation()
{
    if (!m_activationPending || m_activationQueued)
        return;
    m_activationQueued = true;
    QTimer::singleShot(0, this, &TfrmMainGZT::FormActivate);
}

void TfrmMainGZT::FormActivate()
{
    if (!m_activationPending)
        return;
    m_activationPending = false;
    m_recordsOpen = false;
    m_records->clear();

    ProgramState &state = m_session.state;
    if (!state.logPass.isEmpty()) {
        const QString typed = m_session.messages.inputPassword(u"请输入登陆密码："_s, u"请输入登陆密码："_s);
        if (typed != state.logPass) {
            m_session.messages.showMessage(u"密码错误！"_s, MessageIcon::Error);
            endProgram();
            return;
        }
    }
    m_recordsOpen = true;
    // A large month takes a while to read: the window shows first and the
    // list fills as soon as it is read.
    if (isVisible() && !m_listPainted) {
        m_loadAfterPaint = true;
    } else {
        if (hasMonth())
            ReadyGZList(selectedMonth());
        fillStartFilterLists();
    }

    if (!m_session.folder.exists(kFirstRunMarker)) {
        m_session.messages.showMessage(u"您是首次运行本软件，点击确认按钮然后查看软件使用说明！"_s);
        m_maintenance->showHelp();
        // The marker's content does not matter; it keeps the month list's column widths.
        writeLines(m_session.folder.path(kFirstRunMarker),
                   {u"[DBGridEh1]"_s,
                    u"编号="_s + QString::number(m_monthBox->grid()->columnWidth(MonthListModel::NumberColumn)),
                    u"发放月度="_s + QString::number(m_monthBox->grid()->columnWidth(MonthListModel::MonthColumn))});
        return;
    }
    m_timer1->start();
}

void TfrmMainGZT::loadAfterPaint()
{
    if (!m_loadAfterPaint)
        return;
    m_loadAfterPaint = false;
    if (hasMonth())
        ReadyGZList(selectedMonth());
    // The lists read every record of every month: after the filled list is shown.
    QTimer::singleShot(0, this, &TfrmMainGZT::fillStartFilterLists);
}

void TfrmMainGZT::fillStartFilterLists()
{
    // At start the lists cover every month.
    if (const std::optional<FilterLists> lists = filterLists(m_session.dm, QString()))
        m_filters->setLists(*lists);
}

void TfrmMainGZT::checkAutoBackup()
{
    m_timer1->stop();
    m_maintenance->checkAutoBackup();
}

void TfrmMainGZT::closeCommand()
{
    if (m_maintenance->offerBackupOnClose())
        close();
}

void TfrmMainGZT::endProgram()
{
    qApp->setStyleSheet(QString());
    m_session.dm.close();
    close();
    Q_EMIT programEnded();
}

} // namespace quor
