#include "printcommands.h"

#include "printbills.h"

#include <QMenu>

using namespace Qt::Literals::StringLiterals;

namespace quor {

PrintCommands::PrintCommands(Session &session, WageListSource list, QWidget *parent)
    : CommandSet(session, std::move(list), parent)
{
    m_printList = newCommand(this, u"mnuPrintList"_s, u"打印明细表"_s);
    m_printMenu = menuCommand(this, u"tbEditPrint"_s, u"工资编辑与打印"_s,
                              newMenu(parent, u"PopupPrint"_s,
                                      {m_printList, newCommand(this, u"mnuPrintBill"_s, u"打印工资条"_s),
                                       newCommand(this, u"mnuPosPrint"_s, u"POS工资条"_s)}),
                              QStyle::SP_FileDialogDetailedView);
    m_sheetsAll = newCommand(this, u"N7"_s, u"工资单-全部打印"_s);
    m_sheetsSelected = newCommand(this, u"N8"_s, u"工资单-打印选定行"_s);
    m_slipsAll = newCommand(this, u"N38"_s, u"工资条-全部打印"_s);
    m_slipsSelected = newCommand(this, u"N39"_s, u"工资条-打印选定行"_s);
    connectBills();
    m_billMenu = menuCommand(this, u"btnPrintBill"_s, u"打印工资条"_s,
                             newMenu(parent, u"PopupBill"_s,
                                     {m_sheetsAll, m_sheetsSelected, nullptr, m_slipsAll, m_slipsSelected}));
    m_posMenu = menuCommand(this, u"btnPosBill"_s, u"POS工资条"_s,
                            newMenu(parent, u"PopupPos"_s,
                                    {newCommand(this, u"mnuPosAll"_s, u"全部打印"_s),
                                     newCommand(this, u"mnuPosSelected"_s, u"打印选定行"_s)}));
    m_printSelected = newCommand(this, u"mnuPrintSelected"_s, u"列表打印-打印选定行"_s);
}

// Wage sheets and wage slips.

void PrintCommands::connectBills()
{
    runs(m_sheetsAll, this, &PrintCommands::printSheets);
    runs(findChild<QAction *>(u"mnuPrintBill"_s), this, &PrintCommands::printSheets);
    runs(m_sheetsSelected, this, &PrintCommands::printSelectedSheets);
    runs(m_slipsAll, this, &PrintCommands::printSlips);
    runs(m_slipsSelected, this, &PrintCommands::printSelectedSlips);
}

void PrintCommands::printSheets()
{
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
