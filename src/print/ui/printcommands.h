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
};

} // namespace quor
