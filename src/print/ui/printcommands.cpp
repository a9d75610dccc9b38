/*
 * Builds the toolbar menu of all printing and the 打印工资条 popup, and routes each wage-bill action to
 * printWageBills with a bill kind and a choice of rows.
 */
#include "printcommands.h"

#include "listprintcommands.h"
#include "printbills.h"

#include <QMenu>

using namespace Qt::Literals::StringLiterals;

namespace quor {

PrintCommands::PrintCommands(Session &session, WageListSource list, const ListPrintCommands &listPrint,
                             QWidget *parent)
    : CommandSet(session, std::move(list), parent)
{
    // The toolbar menu reuses listPrint's actions, so those entries run the ListPrintCommands
    // handlers; only mnuPrintBill is created here.
    m_printMenu = menuCommand(this, u"tbEditPrint"_s, u"工资编辑与打印"_s,
                              newMenu(parent, u"PopupPrint"_s,
                                      {listPrint.printList(), newCommand(this, u"mnuPrintBill"_s, u"打印工资条"_s),
                                       listPrint.posPrint()}),
                              QStyle::SP_FileDialogDetailedView);
    m_sheetsAll = newCommand(this, u"N7"_s, u"工资单-全部打印"_s);
    m_sheetsSelected = newCommand(this, u"N8"_s, u"工资单-打印选定行"_s);
    m_slipsAll = newCommand(this, u"N38"_s, u"工资条-全部打印"_s);
    m_slipsSelected = newCommand(this, u"N39"_s, u"工资条-打印选定行"_s);
    // Must run after the four actions above exist; it also finds mnuPrintBill by object name among
    // this object's children.
    connectBills();
    m_billMenu = menuCommand(this, u"btnPrintBill"_s, u"打印工资条"_s,
                             newMenu(parent, u"PopupBill"_s,
                                     {m_sheetsAll, m_sheetsSelected, nullptr, m_slipsAll, m_slipsSelected}));
}

// Wage sheets and wage slips.

void PrintCommands::connectBills()
{
    runs(m_sheetsAll, this, &PrintCommands::printSheets);
    // mnuPrintBill does the same as N7: wage sheets of all rows.
    runs(findChild<QAction *>(u"mnuPrintBill"_s), this, &PrintCommands::printSheets);
    runs(m_sheetsSelected, this, &PrintCommands::printSelectedSheets);
    runs(m_slipsAll, this, &PrintCommands::printSlips);
    runs(m_slipsSelected, this, &PrintCommands::printSelectedSlips);
}

void PrintCommands::printSheets()
{
    // The result is not used; each handler here only starts the print.
    printWageBills(session(), list(), BillKind::Sheets, PrintRows::All, parentWidget());
}

void PrintCommands::printSelectedSheets()
{
    printWageBills(session(), list(), BillKind::Sheets, PrintRows::Selected, parentWidget());
}

void PrintCommands::printSlips()
{
    printWageBills(session(), list(), BillKind::Slips, PrintRows::All, parentWidget());
}

void PrintCommands::printSelectedSlips()
{
    printWageBills(session(), list(), BillKind::Slips, PrintRows::Selected, parentWidget());
}

} // namespace quor
