#pragma once

#include "data/ui/commandset.h"

namespace quor {

class ListPrintCommands;

// The print commands of the main window: wage sheets and wage slips over the
// record list as the window shows it, and the toolbar menu of all printing.
class PrintCommands final : public CommandSet
{
    Q_OBJECT

public:
    PrintCommands(Session &session, WageListSource list, const ListPrintCommands &listPrint, QWidget *parent);

    // "工资编辑与打印": the toolbar menu of "打印明细表", "打印工资条", "POS工资条".
    QAction *printMenu() const { return m_printMenu; }
    // "打印工资条": the menu of wage sheets and wage slips, all or the selected rows.
    QAction *billMenu() const { return m_billMenu; }

private:
    QAction *m_printMenu;
    QAction *m_billMenu;

    // Wage sheets and wage slips; selected rows print the current row when none is selected.
    void connectBills();
    void printSheets();         // "工资单-全部打印" (N7), "打印工资条" (mnuPrintBill)
    void printSelectedSheets(); // "工资单-打印选定行" (N8)
    void printSlips();          // "工资条-全部打印" (N38)
    void printSelectedSlips();  // "工资条-打印选定行" (N39)

    QAction *m_sheetsAll;
    QAction *m_sheetsSelected;
    QAction *m_slipsAll;
    QAction *m_slipsSelected;
};

} // namespace quor
