#pragma once

#include "data/ui/commandset.h"
#include "exchange/listexport.h"
#include "exchange/slipwriter.h"

namespace quor {


// The Excel and mail commands of the main window: lists sent to Excel, the
// import of records, electronic wage slips and their mail.
class ExchangeCommands final : public CommandSet
{
    Q_OBJECT

public:
    // "slipWriters" makes the electronic slips (the window hands in PDF as well).
    ExchangeCommands(Session &session, WageListSource list, QWidget *parent,
                     SlipWriterFactory slipWriters = excelSlipWriters());

    // "发送Excel": the toolbar menu of the two ways of sending the list to Excel.
    QAction *excelMenu() const { return m_excelMenu; }
    // "从Excel导入" (tbImport).
    QAction *importExcel() const { return m_importExcel; }
    // "发送到&Excel" and "发送到Exce&l（临时文件方式）" of the list's popup menu.
    QAction *sendList() const { return m_sendList; }
    QAction *sendListTemporary() const { return m_sendListTemporary; }
    // "生成电子工资条并EMail" (btnEMail).
    QAction *electronicSlips() const { return m_electronicSlips; }
    // "导出个税扣缴申报表" (mnuDeclare), also in the menu of "发送Excel".
    QAction *declaration() const { return m_declaration; }

Q_SIGNALS:
    // The import dialog closed: the window reloads the month's records, the
    // name filter and the totals of what it lists.
    void recordsImported();

private:
    void openElectronicSlips(); // "生成电子工资条并EMail"
    void sendQuick(); // "发送到&Excel", "发送到Exce&l（临时文件方式）", "发送Excel2010以下版本(快速)"
    void sendPlain(); // "发送Excel （较慢）"
    void send(ListExportKind kind, const QString &title);
    void openImport(); // "从Excel导入"
    void exportTaxDeclaration(); // "导出个税扣缴申报表"

    QAction *m_excelMenu;
    QAction *m_importExcel;
    QAction *m_sendList;
    QAction *m_sendListTemporary;
    QAction *m_electronicSlips;
    QAction *m_declaration;
    SlipWriterFactory m_slipWriters;
};

} // namespace quor
