/*
 * Builds the main window's Excel, import, tax-declaration and electronic-slip actions and connects
 * each one to a handler on this object. Every handler first reads the current list view and stops
 * with a message when it has no month. The export handlers then let proceedWithStaleMonth decide
 * whether to continue, while the import checks refuseClosedMonth instead. After that, each handler
 * passes the session's data module, messages and folder to a free function or a modal dialog.
 */
#include "exchangecommands.h"

#include "frmeleelegzbill.h"
#include "frmexcelloadin.h"
#include "listsender.h"

#include "exchange/declarationexport.h"
#include "exchange/recordimport.h"
#include "exchange/exportsave.h"
#include "exchange/slipcapacity.h"
#include "exchange/slipnames.h"

#include "common/messages.h"
#include "data/monthclose.h"
#include "data/monthstale.h"
#include "data/session.h"

#include <QMenu>

using namespace Qt::Literals::StringLiterals;

namespace quor {

ExchangeCommands::ExchangeCommands(Session &session, WageListSource list, QWidget *parent,
                                   SlipWriterFactory slipWriters)
    : CommandSet(session, std::move(list), parent)
    , m_slipWriters(std::move(slipWriters))
{
    // "fast" and "plain" are only locals. They are reachable only through the popup menu built
    // below, so no accessor returns them.
    QAction *fast = newCommand(this, u"mnuExcelFast"_s, u"发送Excel2010以下版本(快速)"_s);
    QAction *plain = newCommand(this, u"mnuExcelStyled"_s, u"发送Excel （较慢）"_s);
    m_declaration = newCommand(this, u"mnuDeclare"_s, u"导出个税扣缴申报表"_s);
    m_excelMenu = menuCommand(this, u"tbExcel"_s, u"发送Excel"_s,
                              newMenu(parent, u"PopupExcel"_s, {fast, plain, nullptr, m_declaration}),
                              QStyle::SP_DialogSaveButton);
    m_importExcel = newCommand(this, u"tbImport"_s, u"从Excel导入"_s, QStyle::SP_DialogOpenButton);
    m_sendList = newCommand(this, u"mnuSendExcel"_s, u"发送到&Excel"_s);
    m_sendListTemporary = newCommand(this, u"mnuSendExcelTmp"_s, u"发送到Exce&l（临时文件方式）"_s);
    m_electronicSlips = newCommand(this, u"btnEMail"_s, u"生成电子工资条并EMail"_s);
    // Three actions share sendQuick, so the two popup-list entries and the toolbar's fast entry
    // all produce the same quick export.
    for (QAction *quick : {fast, m_sendList, m_sendListTemporary})
        runs(quick, this, &ExchangeCommands::sendQuick);
    runs(plain, this, &ExchangeCommands::sendPlain);
    runs(m_importExcel, this, &ExchangeCommands::openImport);
    runs(m_electronicSlips, this, &ExchangeCommands::openElectronicSlips);
    runs(m_declaration, this, &ExchangeCommands::exportTaxDeclaration);
}

void ExchangeCommands::exportTaxDeclaration()
{
    // An empty month means no wage month has been created or selected, so there is nothing to
    // declare.
    const QString month = list().month;
    if (month.isEmpty()) {
        session().messages.showMessage(u"请首先建立/选择工资发放月度！"_s, MessageIcon::Warning);
        return;
    }
    // A false return from proceedWithStaleMonth ends the command before any file dialog is shown.
    if (!proceedWithStaleMonth(session().dm, session().messages, month))
        return;
    FileDialogOptions options;
    options.title = u"导出个税扣缴申报表"_s;
    options.filter = u"Excel文件(*.xlsx)|*.xlsx"_s;
    options.defaultSuffix = u"xlsx"_s;
    // The month string is appended as it is, so for month M the suggested name is 个税扣缴申报表M.xlsx.
    options.fileName = u"个税扣缴申报表"_s + month + u".xlsx"_s;
    const std::optional<QString> path = session().messages.saveFileName(options);
    // A cancelled save dialog gives no path, and the command ends silently.
    if (!path)
        return;
    const DeclarationExport result = exportDeclaration(session().dm, month, *path);
    // On failure only result.error is reported, and the counts are not shown.
    if (!result.written) {
        session().messages.showMessage(u"无法导出个税扣缴申报表："_s + result.error, MessageIcon::Error);
        return;
    }
    const QString summary = u"已导出月度["_s + month + u"]的个税扣缴申报表：正常工资薪金所得 "_s
        + QString::number(result.employees) + u" 人，全年一次性奖金收入 "_s + QString::number(result.bonuses)
        + u" 人。"_s;
    // Employees without an ID number do not stop the export. They are listed in a warning report
    // after the counts; when there are none, the counts appear as a plain message.
    if (result.withoutId.isEmpty())
        session().messages.showMessage(summary);
    else
        session().messages.showReport(summary + u"以下职员没有证件号码，请在工资记录中填写后再导出："_s,
                                      result.withoutId, MessageIcon::Warning);
}

// Electronic slips: the template suits the month's visible items and PrintDays.
void ExchangeCommands::openElectronicSlips()
{
    const QString month = list().month;
    if (month.isEmpty()) {
        session().messages.showMessage(u"请首先建立/选择工资发放月度！"_s);
        return;
    }
    if (!proceedWithStaleMonth(session().dm, session().messages, month))
        return;
    QString failure;
    // On failure slipTemplateForMonth returns an empty name and writes the reason into "failure",
    // which is then shown.
    QString slipTemplate = slipTemplateForMonth(session().dm, month, &failure);
    if (slipTemplate.isEmpty()) {
        session().messages.showMessage(failure, MessageIcon::Error);
        return;
    }
    // Items the workbook template has no place for are named before any slip is written.
    const std::optional<ItemShortfall> shortfall = slipShortfall(session().dm, session().folder, month, slipTemplate);
    // A shortfall that could not be worked out (nullopt), or an empty one, goes straight on to
    // generation. If a larger template exists, the user may switch to it, and declining keeps the
    // current template and still generates. Without a larger template, declining cancels the
    // command.
    if (shortfall && !shortfall->isEmpty()) {
        const QString summary = u"Excel工资条模板“%1”容纳不下本月的全部项目："_s.arg(slipTemplate);
        if (!shortfall->largerTemplate.isEmpty()) {
            if (session().messages.askReport(summary, shortfall->lines(),
                                             u"是否改用能容纳全部项目的模板“%1”？"_s.arg(shortfall->largerTemplate)))
                slipTemplate = shortfall->largerTemplate;
        } else if (!session().messages.askReport(summary, shortfall->lines(), u"是否仍然生成？"_s)) {
            return;
        }
    }
    // The template name is resolved to a full path inside the session folder before the dialog
    // opens.
    ShowEleGZBill(session(), month, session().folder.path(slipTemplate), parentWidget(), m_slipWriters);
}

void ExchangeCommands::sendQuick()
{
    // The quick export gets an empty title, while the plain export below gets the title 工资表.
    send(ListExportKind::Quick, QString());
}

void ExchangeCommands::sendPlain()
{
    send(ListExportKind::Plain, u"工资表"_s);
}

void ExchangeCommands::send(ListExportKind kind, const QString &title)
{
    // The view is copied once, so the month that is checked and the rows that are exported come
    // from the same snapshot.
    const WageListView view = list();
    if (view.month.isEmpty()) {
        session().messages.showMessage(u"查询过程没有执行，没有数据库可以发送！"_s, MessageIcon::Warning);
        return;
    }
    if (!proceedWithStaleMonth(session().dm, session().messages, view.month))
        return;
    // The quick export is meant for the Excel versions before 2010.
    const QString fileName =
        exportFileName(u"工资明细"_s, view.month, kind == ListExportKind::Quick ? u"xls"_s : u"xlsx"_s);
    // The path of "DB" in the session folder is passed with the rows built by wageExportList, the
    // export kind, the title and the suffixed file name.
    sendToExcel(session().messages, session().folder.path(u"DB"_s), wageExportList(view), kind, title, fileName);
}

void ExchangeCommands::openImport()
{
    const WageListView view = list();
    if (view.month.isEmpty()) {
        session().messages.showMessage(u"请首先建立/选择工资发放月度！"_s, MessageIcon::Warning);
        return;
    }
    // Import checks that the month is not closed, rather than asking about a stale month; a true
    // return means refused.
    if (refuseClosedMonth(session().dm, session().messages, view.month))
        return;
    ShowExcelLoadIn(session(), view.month, importTargets(view), parentWidget());
    // The signal is emitted whenever the import dialog returns, whatever was done in it, so the
    // window always reloads.
    Q_EMIT recordsImported();
}

} // namespace quor
