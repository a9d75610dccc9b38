/*
 * Shows the statistics dialog: a checkable month list, three tabbed pages that each pair a
 * StatsListModel with a table view, a two-level header and a footer bar, and buttons to print,
 * send to Excel and close. Ticking a month, picking a filter or pressing Enter in one stores the
 * months, filters and attendance mode in m_request and marks every page stale. Only the shown page
 * is queried then; the others are queried when their tab is shown. Column captions start from the
 * base item set. Each header change on a model makes applyColumns hide columns and size them.
 */
#include "frmgztj.h"

#include "common/headerlayout.h"
#include "common/ui/dialogrunner.h"
#include "common/ui/footerbar.h"
#include "common/ui/twolevelheaderview.h"
#include "data/monthkey.h"
#include "data/monthops.h"
#include "data/session.h"
#include "exchange/exportsave.h"
#include "print/ui/frmpreview.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// Editable with NoInsert, so a typed name filters the list without being added to the items; the
// box stays wide enough for eight characters.
QComboBox *filterCombo(QWidget *parent, const QString &name)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMinimumContentsLength(8);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return combo;
}

// The new items start with no selection and empty text, so filling a list does not set a filter.
void setFilterItems(QComboBox *combo, const QStringList &items)
{
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(-1);
    combo->clearEditText();
}

// The filter is the combos' current text, whether picked from the list or typed.
RecordFilters filtersOf(const auto &boxes)
{
    return {boxes.depart->currentText(), boxes.emp->currentText(), boxes.empCode->currentText()};
}

} // namespace

TfrmGZTJ::TfrmGZTJ(Session &session, QWidget *parent)
    : FormDialog(parent)
    , m_session(session)
    , m_chkList(new QListWidget(this))
    , m_pages(new QTabWidget(this))
{
    setObjectName(u"TfrmGZTJ"_s);
    setWindowTitle(u"工资统计"_s);
    setSizeGripEnabled(true);

    // The months, newest created first, all unticked.
    auto *monthBox = new QGroupBox(u"工资月度选择"_s, this);
    monthBox->setObjectName(u"GroupBox1"_s);
    m_chkList->setObjectName(u"chkList"_s);
    // When the month query fails, the window opens with an empty month list.
    for (const QString &month : statsMonths(m_session.dm).value_or(QStringList())) {
        auto *item = new QListWidgetItem(month, m_chkList);
        // Checkable but not selectable: a click only ticks or unticks the month.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Each tick starts the query of the shown page again.
    connect(m_chkList, &QListWidget::itemChanged, this, &TfrmGZTJ::chkListClick);
    QPushButton *tickAll = namedButton(this, u"Button4"_s, u"全选"_s);
    QPushButton *tickNone = namedButton(this, u"Button5"_s, u"全不选"_s);
    connect(tickAll, &QPushButton::clicked, this, [this] { setAllTicked(true); });
    connect(tickNone, &QPushButton::clicked, this, [this] { setAllTicked(false); });
    auto *monthLayout = new QVBoxLayout(monthBox);
    monthLayout->addWidget(m_chkList, 1);
    auto *tickRow = new QHBoxLayout;
    tickRow->addWidget(tickAll);
    tickRow->addWidget(tickNone);
    monthLayout->addLayout(tickRow);
    // Caps the month box at the width of thirteen digits plus 40 pixels.
    monthBox->setMaximumWidth(fontMetrics().horizontalAdvance(u"0000000000000"_s) + 40);

    m_pages->setObjectName(u"PageControl1"_s);
    m_pages->addTab(newPage(StatsPage::Records, {}, true), statsPageCaption(StatsPage::Records));
    m_pages->addTab(newPage(StatsPage::Departments, {}, false), statsPageCaption(StatsPage::Departments));
    // Only page 3 gives its combos the suffix "1", so the two pages' combo names differ; page 2
    // gets no filters.
    m_pages->addTab(newPage(StatsPage::Employees, u"1"_s, true), statsPageCaption(StatsPage::Employees));

    QPushButton *print = namedButton(this, u"Button7"_s, u"打印明细表"_s);
    QPushButton *excel = namedButton(this, u"Button1"_s, u"发送Excel"_s);
    QPushButton *close = namedButton(this, u"Button2"_s, u"关闭(&X)"_s);
    connect(print, &QPushButton::clicked, this, &TfrmGZTJ::printList);
    connect(excel, &QPushButton::clicked, this, &TfrmGZTJ::sendToExcel);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *body = new QHBoxLayout;
    body->addWidget(monthBox);
    body->addWidget(m_pages, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttonRow({print, excel, close}));

    // Captions before any month is ticked: the base set's items.
    const AttendanceMode mode(m_session.state.printDays);
    const std::optional<ItemSet> base = loadItemSet(m_session.dm, baseMonthKey());
    for (StatsPage page : kStatsPages) {
        // When the base set cannot be read, the columns keep neutral captions and all show.
        model(page)->setColumns(statsColumns(page, base ? &*base : nullptr, mode));
        applyColumns(page);
    }
    // Must follow newPage, which stores the combos this fills.
    fillFilterLists();
    // Connected only after the tabs exist, so adding the first tab, which makes it current, does
    // not start a refresh during construction.
    connect(m_pages, &QTabWidget::currentChanged, this, &TfrmGZTJ::refreshShownPage);
    // Most of the screen: the lists are wide.
    const QRect screen = this->screen()->availableGeometry();
    // Example: on a 1920×1080 free area, 1766 and 950 are capped to 1280×800; on 1366×728 the size
    // is 1256×640.
    resize(std::min(1280, screen.width() * 92 / 100), std::min(800, screen.height() * 88 / 100));
}

QWidget *TfrmGZTJ::newPage(StatsPage page, const QString &suffix, bool withFilters)
{
    // The page's enum value is its index in m_models, m_views and m_headers and the number in its
    // object names: TabSheet1, DBGridEh1, Footer1 for the first page.
    const int index = int(page);
    auto *widget = new QWidget(this);
    widget->setObjectName(u"TabSheet"_s + QString::number(index + 1));
    auto *layout = new QVBoxLayout(widget);

    if (withFilters) {
        PageFilters boxes{filterCombo(widget, u"cmbDepart"_s + suffix), filterCombo(widget, u"cmbEmp"_s + suffix),
                          filterCombo(widget, u"cmbEmpCode"_s + suffix)};
        auto *row = new QHBoxLayout;
        for (const auto &[caption, combo] : {std::pair{u"部门："_s, boxes.depart}, {u"职员："_s, boxes.emp},
                                             {u"职员编码："_s, boxes.empCode}}) {
            auto *label = new QLabel(caption, widget);
            label->setBuddy(combo);
            row->addWidget(label);
            row->addWidget(combo);
            row->addSpacing(6);
            // A pick from the list or Enter re-queries; typing alone does not.
            connect(combo, &QComboBox::activated, this, &TfrmGZTJ::chkListClick);
            connect(combo->lineEdit(), &QLineEdit::returnPressed, this, &TfrmGZTJ::chkListClick);
        }
        // Page 1 clears with Button15, page 3 with Button3.
        QPushButton *clear =
            namedButton(widget, page == StatsPage::Records ? u"Button15"_s : u"Button3"_s, u"清除条件"_s);
        // The combo pointers are copied into the lambda, so each page's button clears only its own
        // three boxes.
        connect(clear, &QPushButton::clicked, this, [this, boxes] { clearFilters(boxes); });
        row->addWidget(clear);
        row->addStretch();
        layout->addLayout(row);
        (page == StatsPage::Records ? m_recordFilters : m_employeeFilters) = boxes;
    }

    auto *model = new StatsListModel(this);
    auto *view = new QTableView(widget);
    auto *header = new TwoLevelHeaderView(view);
    view->setObjectName(u"DBGridEh"_s + QString::number(index + 1));
    view->setHorizontalHeader(header);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
    view->setAlternatingRowColors(true);
    connect(header, &QHeaderView::sectionClicked, this, [this, page](int column) { sortByTitle(page, column); });
    // setColumns, setRows and close all emit this, so new captions, visibility and footer texts
    // re-size the columns.
    connect(model, &QAbstractItemModel::headerDataChanged, this, [this, page] { applyColumns(page); });
    auto *footer = new FooterBar(view, widget);
    footer->setObjectName(u"Footer"_s + QString::number(index + 1));
    layout->addWidget(view, 1);
    layout->addWidget(footer);
    layout->setSpacing(0);

    // Stored by page index; model(page), view(page) and applyColumns rely on newPage having run
    // for every page.
    m_models[index] = model;
    m_views[index] = view;
    m_headers[index] = header;
    return widget;
}

QTableView *TfrmGZTJ::view(StatsPage page) const
{
    return m_views.at(std::size_t(page));
}

void TfrmGZTJ::applyColumns(StatsPage page)
{
    const int index = int(page);
    QTableView *view = m_views.at(index);
    const StatsListModel *model = m_models.at(index);
    const QFontMetrics fm = view->fontMetrics();
    QFont bold = view->font();
    bold.setBold(true);
    const QFontMetrics footerFm(bold); // the footer bar writes bold
    for (int column = 0; column < model->columnCount(); ++column) {
        const StatsColumn &c = model->column(column);
        const QStringList levels = titleLevels(c.title, 2);
        // The default fits a number such as 000000.00 plus padding; the cases below replace it for
        // other column kinds.
        int width = fm.horizontalAdvance(u"000000.00"_s) + 16;
        if (c.kind == StatsColumn::RowNumber)
            width = fm.horizontalAdvance(u"00000"_s) + 16;
        else if (c.field == u"IDNo"_s)
            width = fm.horizontalAdvance(u"00000000000000000X"_s) + 12; // a resident ID number whole
        else if (c.field == u"IDType"_s)
            width = fm.horizontalAdvance(u"居民身份证证"_s) + 12;
        else if (c.kind == StatsColumn::Text)
            width = fm.horizontalAdvance(u"职员编码编码"_s) + 12;
        // The own caption stays whole; later captions only widen a column the user may have sized.
        width = std::max({width, fm.horizontalAdvance(levels.last()) + 16,
                          footerFm.horizontalAdvance(model->footerText(column)) + 16});
        // Hidden columns keep whatever size they had.
        view->setColumnHidden(column, !c.visible);
        // The first call sizes every shown column; later calls only widen one narrower than its
        // need, so widths the user set wider survive a new query.
        if (c.visible && (!m_sized.at(index) || m_headers.at(index)->sectionSize(column) < width))
            m_headers.at(index)->resizeSection(column, width);
    }
    m_sized[index] = true;
    // The two-level header paints captions itself, so its viewport is redrawn for new captions.
    m_headers.at(index)->viewport()->update();
}

QStringList TfrmGZTJ::tickedMonths() const
{
    // In list order, newest created first; the first ticked month is the leading one that captions
    // pages 1 and 3.
    QStringList months;
    for (int row = 0; row < m_chkList->count(); ++row) {
        if (m_chkList->item(row)->checkState() == Qt::Checked)
            months.append(m_chkList->item(row)->text());
    }
    return months;
}

void TfrmGZTJ::chkListClick()
{
    m_request.months = tickedMonths();
    m_request.recordFilters = filtersOf(m_recordFilters);
    m_request.employeeFilters = filtersOf(m_employeeFilters);
    m_request.printDays = m_session.state.printDays;
    // New rows arrive in the query's order, so any earlier sort indicator would be wrong.
    for (TwoLevelHeaderView *header : m_headers)
        header->setSortIndicatorShown(false);
    // Only the shown page is counted now; the others when they are shown.
    m_stale.fill(true);
    refreshShownPage();
}

void TfrmGZTJ::refreshShownPage()
{
    const StatsPage page = shownPage();
    // A page already counted for this request is not queried again when its tab returns.
    if (!m_stale.at(std::size_t(page)))
        return;
    // Cleared before the query, so a failed page is not retried on each tab switch; it stays
    // closed until the request changes.
    m_stale[std::size_t(page)] = false;
    const StatsRefresh refresh = refreshStatsPage(m_session.dm, m_request, *model(page), page);
    // Only an unreadable item set is reported; a failed query just leaves the list closed.
    if (!refresh.itemsRead)
        m_session.messages.showMessage(u"读取数据库发生错误！"_s, MessageIcon::Error);
}

void TfrmGZTJ::fillFilterLists()
{
    // Statistics span months: the lists of every month.
    const std::optional<FilterLists> lists = filterLists(m_session.dm, QString());
    // When the lists cannot be read, the combos stay empty and typed filters still work.
    if (!lists)
        return;
    // The employee code combos are not filled and take only typed codes.
    for (const PageFilters &boxes : {m_recordFilters, m_employeeFilters}) {
        setFilterItems(boxes.depart, lists->departments);
        setFilterItems(boxes.emp, lists->names);
    }
}

void TfrmGZTJ::setAllTicked(bool ticked)
{
    {
        // Blocks itemChanged, which would otherwise run one query per month; chkListClick runs
        // once afterwards.
        const QSignalBlocker blocker(m_chkList);
        for (int row = 0; row < m_chkList->count(); ++row)
            m_chkList->item(row)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    chkListClick();
}

// Empties all three boxes, then rebuilds the request, so every page is counted again without those
// filters.
void TfrmGZTJ::clearFilters(const PageFilters &filters)
{
    for (QComboBox *combo : {filters.depart, filters.emp, filters.empCode}) {
        combo->setCurrentIndex(-1);
        combo->clearEditText();
    }
    chkListClick();
}

void TfrmGZTJ::sortByTitle(StatsPage page, int column)
{
    StatsListModel *model = this->model(page);
    if (!model->isOpen())
        return;
    // One direction for every list of the program: each click flips it.
    ProgramState &state = m_session.state;
    // The shared direction flips before sorting. Example: if it was descending, this click sorts
    // ascending and leaves ascending for the next list sorted anywhere in the program.
    state.sortAscending = !state.sortAscending;
    const Qt::SortOrder order = state.sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder;
    model->sortBy(column, order);
    TwoLevelHeaderView *header = m_headers.at(std::size_t(page));
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column, order);
}

StatsPage TfrmGZTJ::shownPage() const
{
    // Tabs were added in enum order, so the tab index is the page.
    return StatsPage(m_pages->currentIndex());
}

void TfrmGZTJ::printList()
{
    const StatsPage page = shownPage();
    std::optional<GridSnapshot> grid;
    // A closed list goes to the preview with no grid.
    if (model(page)->isOpen())
        grid = gridOf(*view(page), true);
    // The heading is the window caption and page caption, then the ticked months in full-width
    // brackets when there are any, after the enterprise name and a space when that is set.
    QString heading = windowTitle() + u'－' + statsPageCaption(page);
    const QString months = statsMonthsCaption(tickedMonths());
    if (!months.isEmpty())
        heading += u'（' + months + u'）';
    const QString title = m_session.state.entName.isEmpty() ? heading : m_session.state.entName + u' ' + heading;
    ShowGridPreview(m_session.messages, title, grid, this);
}

void TfrmGZTJ::sendToExcel()
{
    const StatsListModel &list = *model(shownPage());
    // Only an open list has rows to send.
    if (!list.isOpen()) {
        m_session.messages.showMessage(u"查询过程没有执行，没有数据库可以发送！"_s);
        return;
    }
    // "工资统计_202601-202612.xlsx": the months the page counts, first to last.
    QStringList months = tickedMonths();
    // Sorted as text, so the span runs from the smallest key to the largest; one month gives that
    // key alone, none gives an empty span.
    std::sort(months.begin(), months.end());
    const QString span = months.isEmpty() ? QString()
        : months.size() == 1              ? months.constFirst()
                                          : months.constFirst() + u'-' + months.constLast();
    QTableView *grid = view(shownPage());
    // The grid is disabled while the file is written and enabled again once saveExport returns.
    grid->setEnabled(false);
    saveExport(m_session.messages, documentsFolder(), exportFileName(u"工资统计"_s, span),
               m_session.folder.path(u"DB"_s), [&](const QString &file, QString *error) {
                   return sendStatsToExcel(list, windowTitle(), file, {}, error);
               });
    grid->setEnabled(true);
}

void showStatistics(Session &session, QWidget *parent)
{
    // Modal; the form lives on the stack and is destroyed when runDialog returns.
    TfrmGZTJ form(session, parent);
    runDialog(form);
}

} // namespace quor
