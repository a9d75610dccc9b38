#include "printcommands.h"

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
    m_billMenu = menuCommand(this, u"btnPrintBill"_s, u"打印工资条"_s,
                             newMenu(parent, u"PopupBill"_s,
                                     {newCommand(this, u"mnuSheetAll"_s, u"工资单-全部打印"_s),
                                      newCommand(this, u"mnuSheetSelected"_s, u"工资单-打印选定行"_s),
                                      newCommand(this, u"mnuSlipAll"_s, u"工资条-全部打印"_s),
                                      newCommand(this, u"mnuSlipSelected"_s, u"工资条-打印选定行"_s)}));
    m_posMenu = menuCommand(this, u"btnPosBill"_s, u"POS工资条"_s,
                            newMenu(parent, u"PopupPos"_s,
                                    {newCommand(this, u"mnuPosAll"_s, u"全部打印"_s),
                                     newCommand(this, u"mnuPosSelected"_s, u"打印选定行"_s)}));
    m_printSelected = newCommand(this, u"mnuPrintSelected"_s, u"列表打印-打印选定行"_s);
}

} // namespace quor
