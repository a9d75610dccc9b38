/*
 * Creates the print commands of the record list and runs them. Each handler reads the list through
 * the inherited list() source and the table on screen through m_grid, lets proceedWithStaleMonth
 * decide whether to go on, and hands a grid snapshot to a preview or written slips to the POS
 * form. The two actions of the btnPosBill popup share one handler and differ only in selectedOnly.
 */
#include "listprintcommands.h"

#include "frmposprint.h"
#include "frmpreview.h"
#include "tablepreviewwidget.h"

#include "print/posslip.h"

#include "data/monthstale.h"
#include "data/session.h"

#include <QTableView>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace quor {

ListPrintCommands::ListPrintCommands(Session &session, WageListSource list, GridViewSource grid, QWidget *parent)
    : CommandSet(session, std::move(list), parent)
    , m_grid(std::move(grid))
{
    m_printList = runs(newCommand(this, u"mnuPrintList"_s, u"打印明细表"_s), this, &ListPrintCommands::printDetailList);
    m_posPrint = runs(newCommand(this, u"mnuPosPrint"_s, u"POS工资条"_s), this, [this] { printPosSlips(false); });
    QAction *all = runs(newCommand(this, u"mnuPosAll"_s, u"全部打印"_s), this, [this] { printPosSlips(false); });
    QAction *selected = runs(newCommand(this, u"mnuPosSelected"_s, u"打印选定行"_s), this, [this] { printPosSlips(true); });
    m_posMenu = menuCommand(this, u"btnPosBill"_s, u"POS工资条"_s, newMenu(parent, u"PopupPos"_s, {all, selected}));
    m_printSelected = runs(newCommand(this, u"mnuPrintSelected"_s, u"列表打印-打印选定行"_s), this,
                           &ListPrintCommands::printSelectedRows);
}

void ListPrintCommands::printDetailList()
{
    const WageListView list = this->list();
    if (!proceedWithStaleMonth(session().dm, session().messages, list.month))
        return;
    const QTableView *view = m_grid();
    std::optional<GridSnapshot> grid;
    // With no month or no table, ShowGridPreview gets an empty grid.
    if (!list.month.isEmpty() && view) {
        // The widths apply to the printed copy only: the list keeps the
        // widths its user gave it.
        grid = gridOf(*view, true);
        applyDetailPrintWidths(*grid, list);
    }
    ShowGridPreview(session().messages, detailPrintTitle(session().state.entName, list.month), grid, parentWidget());
}

void ListPrintCommands::printPosSlips(bool selectedOnly)
{
    if (!proceedWithStaleMonth(session().dm, session().messages, list().month))
        return;
    QString error;
    // Each outcome ends the call; only Written opens the POS form.
    switch (writePosSlips(session().folder, list(), selectedOnly, &error)) {
    case PosSlipResult::NoList:
        session().messages.showMessage(u"没有用于打印的工资数据！"_s);
        return;
    case PosSlipResult::WriteFailed:
        session().messages.showMessage(u"存储数据发生错误！\n"_s + error, MessageIcon::Error);
        return;
    case PosSlipResult::Written:
        ShowPosPrint(session().folder, session().messages, parentWidget());
        return;
    }
}

void ListPrintCommands::printSelectedRows()
{
    const WageListView list = this->list();
    const QTableView *view = m_grid();
    // Checked before the stale-month question, so an empty list asks nothing.
    if (list.month.isEmpty() || !view) {
        session().messages.showMessage(u"无查询结果！"_s);
        return;
    }
    if (!proceedWithStaleMonth(session().dm, session().messages, list.month))
        return;
    QList<int> rows = list.selectedRows;
    std::sort(rows.begin(), rows.end());
    // Sorted and deduplicated, so a selection of rows 4, 2, 4 becomes 2, 4, and each row prints
    // once in list order.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // The footer sums all rows: it goes with the whole list only.
    const bool all = rows.isEmpty();
    const GridSnapshot grid = all ? gridOf(*view, true) : gridOf(*view, false, rows);
    TfrmPreview form(session().messages, parentWidget());
    fillSelectedRowsPreview(form.table(), grid, u"月度["_s + list.month + u"]工资发放明细表"_s);
    showTablePreview(form);
}

} // namespace quor
