#pragma once

#include "data/ui/commandset.h"

#include <functional>

class QTableView;

namespace quor {

// The list on screen, for printing it as it looks.
using GridViewSource = std::function<const QTableView *()>;

// The commands that print the record list as a table and as receipt-printer
// slips: "打印明细表", "POS工资条" and the popup's "列表打印-打印选定行".
class ListPrintCommands final : public CommandSet
{
    Q_OBJECT

public:
    ListPrintCommands(Session &session, WageListSource list, GridViewSource grid, QWidget *parent);

    // "打印明细表" (mnuPrintList): the list button and the toolbar menu.
    QAction *printList() const { return m_printList; }
    // "POS工资条" of the toolbar menu (mnuPosPrint): the slips of all rows.
    QAction *posPrint() const { return m_posPrint; }
    // "POS工资条" under the list (btnPosBill): the menu of all or the selected rows.
    QAction *posMenu() const { return m_posMenu; }
    // "列表打印-打印选定行" (mnuPrintSelected) of the list's popup menu.
    QAction *printSelected() const { return m_printSelected; }

    // Button7Click: the detail preview, item columns narrowed to their titles.
    void printDetailList();
    // MenuItem3Click, MenuItem4Click: slips of all rows or the selected ones.
    void printPosSlips(bool selectedOnly);
    // N6Click: the preview of the selected rows, all rows when none is selected.
    void printSelectedRows();

private:
    GridViewSource m_grid;
    QAction *m_printList;
    QAction *m_posPrint;
    QAction *m_posMenu;
    QAction *m_printSelected;
};

} // namespace quor
