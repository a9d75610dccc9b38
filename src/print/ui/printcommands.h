#pragma once

#include "data/ui/commandset.h"

namespace quor {

// The print commands of the main window: the list, wage sheets, wage slips and
// receipt-printer slips, over the record list as the window shows it.
class PrintCommands final : public CommandSet
{
    Q_OBJECT

public:
    PrintCommands(Session &session, WageListSource list, QWidget *parent);

    // "工资编辑与打印": the toolbar menu of "打印明细表", "打印工资条", "POS工资条".
    QAction *printMenu() const { return m_printMenu; }
    // "打印明细表" (mnuPrintList), also the button under the list.
    QAction *printList() const { return m_printList; }
    // "打印工资条": the menu of wage sheets and wage slips, all or the selected rows.
    QAction *billMenu() const { return m_billMenu; }
    // "POS工资条": the menu of receipt-printer slips, all or the selected rows.
    QAction *posMenu() const { return m_posMenu; }
    // "列表打印-打印选定行" (mnuPrintSelected) of the list's popup menu.
    QAction *printSelected() const { return m_printSelected; }

private:
    // Wage sheets and wage slips; selected rows print the current row when none is selected.
    void connectBills();
    void printSheets();         // "工资单-全部打印" (N7), "打印工资条" (mnuPrintBill)
    void printSelectedSheets(); // "工资单-打印选定行" (N8)
    void printSlips();          // "工资条-全部打印" (N38)
    void printSelectedSlips();  // "工资条-打印选定行" (N39)

    QAction *m_printList;
    QAction *m_printMenu;
    QAction *m_billMenu;
    QAction *m_posMenu;
    QAction *m_printSelected;

    QAction *m_sheetsAll;
    QAction *m_sheetsSelected;
    QAction *m_slipsAll;
    QAction *m_slipsSelected;
};

} // namespace quor
