#pragma once

#include "data/ui/commandset.h"

namespace quor {


// The Excel and mail commands of the main window: lists sent to Excel, the
// import of records, electronic wage slips and their mail.
class ExchangeCommands final : public CommandSet
{
    Q_OBJECT

public:
    ExchangeCommands(Session &session, WageListSource list, QWidget *parent);

    // "发送Excel": the toolbar menu of the two ways of sending the list to Excel.
    QAction *excelMenu() const { return m_excelMenu; }
    // "从Excel导入" (tbImport).
    QAction *importExcel() const { return m_importExcel; }
    // "发送到&Excel" and "发送到Exce&l（临时文件方式）" of the list's popup menu.
    QAction *sendList() const { return m_sendList; }
    QAction *sendListTemporary() const { return m_sendListTemporary; }
    // "生成电子工资条并EMail" (btnEMail).
    QAction *electronicSlips() const { return m_electronicSlips; }

private:
    void openElectronicSlips(); // "生成电子工资条并EMail"

    QAction *m_excelMenu;
    QAction *m_importExcel;
    QAction *m_sendList;
    QAction *m_sendListTemporary;
    QAction *m_electronicSlips;
};

} // namespace quor
