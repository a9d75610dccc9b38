#include "printcommands.h"

#include "listprintcommands.h"

#include <QMenu>

using namespace Qt::Literals::StringLiterals;

namespace quor {

PrintCommands::PrintCommands(Session &session, WageListSource list, const ListPrintCommands &listPrint,
                             QWidget *parent)
    : CommandSet(session, std::move(list), parent)
{
    m_printMenu = menuCommand(this, u"tbEditPrint"_s, u"工资编辑与打印"_s,
                              newMenu(parent, u"PopupPrint"_s,
                                      {listPrint.printList(), newCommand(this, u"mnuPrintBill"_s, u"打印工资条"_s),
                                       listPrint.posPrint()}),
                              QStyle::SP_FileDialogDetailedView);
    m_billMenu = menuCommand(this, u"btnPrintBill"_s, u"打印工资条"_s,
                             newMenu(parent, u"PopupBill"_s,
                                     {newCommand(this, u"mnuSheetAll"_s, u"工资单-全部打印"_s),
                                      newCommand(this, u"mnuSheetSelected"_s, u"工资单-打印选定行"_s),
                                      newCommand(this, u"mnuSlipAll"_s, u"工资条-全部打印"_s),
                                      newCommand(this, u"mnuSlipSelected"_s, u"工资条-打印选定行"_s)}));
}

} // namespace quor
