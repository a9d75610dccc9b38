/*
 * Builds and runs the maintenance commands of the main window on top of CommandSet. The
 * constructor creates each QAction through newCommand and ties it to a private slot with runs. It
 * groups backup, restore and clearing into the "数据库维护" menu, and the guide, the skins and the
 * about box into the "帮助" menu. Most slots pass the session's database, state, folder or messages
 * to a dialog or a data function. Results come back as the signals programMustEnd, monthsChanged,
 * monthCopied and employeeCopied, for the window to act on. The two copy commands read the current
 * list through list() and check the target before anything is written.
 */
#include "maintenancecommands.h"

#include "frmabout.h"
#include "frmdbserver.h"
#include "frmpassset.h"
#include "frmrebulid.h"
#include "frmselecthismonth.h"
#include "frmzwdict.h"
#include "helpwindow.h"

#include "calc/ui/recalcoffer.h"
#include "data/datacopy.h"
#include "data/maintenance.h"
#include "data/monthclose.h"
#include "data/session.h"
#include "data/skins.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

QString text(const char16_t *t)
{
    // Turns the UTF-16 message constants of datacopytext into QString.
    return QString::fromUtf16(t);
}

} // namespace

std::optional<QString> updaterProgram(const ProgramFolder &folder)
{
    // The ".exe" name is tried first; the first name that exists and is an executable file wins,
    // and its absolute path is returned.
    for (const QString &name : {u"Nobrun.exe"_s, u"Nobrun"_s}) {
        if (!folder.exists(name))
            continue;
        const QFileInfo file(folder.path(name));
        if (file.isFile() && file.isExecutable())
            return file.absoluteFilePath();
    }
    return std::nullopt;
}

MaintenanceCommands::MaintenanceCommands(Session &session, WageListSource list, QWidget *parent)
    : CommandSet(session, std::move(list), parent)
    , m_passwords(newCommand(this, u"N28"_s, u"设置登陆密码"_s))
    , m_titleDictionary(newCommand(this, u"N30"_s, u"职务字典"_s))
    , m_databaseServer(newCommand(this, u"mnuDBServer"_s, u"数据库服务器"_s))
    , m_onlineUpdate(newCommand(this, u"ToolButton11"_s, u"在线升级"_s, QStyle::SP_BrowserReload))
    , m_monthCopy(newCommand(this, u"Button9"_s, u"月度数据复制"_s))
    , m_employeeCopy(newCommand(this, u"Button10"_s, u"职员数据复制"_s))
{
    runs(m_passwords, this, &MaintenanceCommands::openPasswords);
    runs(m_titleDictionary, this, &MaintenanceCommands::openTitleDictionary);
    runs(m_databaseServer, this, &MaintenanceCommands::openDatabaseServer);
    runs(m_onlineUpdate, this, &MaintenanceCommands::startUpdater);
    runs(m_monthCopy, this, &MaintenanceCommands::copyMonth);
    runs(m_employeeCopy, this, &MaintenanceCommands::copyEmployee);

    m_databaseMenu = menuCommand(
        this, u"TBDatabase"_s, u"数据库维护"_s,
        newMenu(parent, u"PopupDatabase"_s,
                {runs(newCommand(this, u"MenuItem1"_s, u"数据库备份"_s), this, &MaintenanceCommands::backup),
                 runs(newCommand(this, u"MenuItem2"_s, u"数据库还原"_s), this, &MaintenanceCommands::restore),
                 runs(newCommand(this, u"N2"_s, u"数据清除"_s), this, &MaintenanceCommands::clearData)}),
        QStyle::SP_DriveHDIcon);

    QMenu *skins = newMenu(parent, u"mnuSkin"_s, {});
    skins->setTitle(u"界面风格"_s);
    const QStringList names = skinNames();
    // Entries are numbered from 1: the Nth name gets the object name "N32_N" and the data N, which
    // chooseSkin passes to runSkinChoice; for example, the second skin is "N32_2" with data 2.
    for (int n = 1; n <= names.size(); ++n) {
        QAction *skin = newCommand(this, u"N32_"_s + QString::number(n), names.at(n - 1));
        skin->setData(n);
        skins->addAction(runs(skin, this, &MaintenanceCommands::chooseSkin));
    }
    // The skins submenu sits between the guide and the about entry, added through its menuAction.
    QMenu *help = newMenu(parent, u"PopupHelp"_s,
                          {runs(newCommand(this, u"N13"_s, u"使用帮助"_s), this, &MaintenanceCommands::showHelp),
                           skins->menuAction(),
                           runs(newCommand(this, u"N15"_s, u"关于.."_s), this, &MaintenanceCommands::showAbout)});
    m_helpMenu = menuCommand(this, u"TBHelp"_s, u"帮助"_s, help, QStyle::SP_DialogHelpButton);
}

void MaintenanceCommands::showHelp()
{
    openHelp(session().folder);
}

void MaintenanceCommands::checkAutoBackup()
{
    checkAutoBackupFolder(session().folder, session().state, session().messages);
}

bool MaintenanceCommands::offerBackupOnClose()
{
    return quor::offerBackupOnClose(session().dm, session().state, session().messages, QDate::currentDate());
}

void MaintenanceCommands::openPasswords()
{
    ShowPassSet(session(), parentWidget());
}

void MaintenanceCommands::openTitleDictionary()
{
    ShowZWDict(session(), parentWidget());
}

void MaintenanceCommands::openDatabaseServer()
{
    ShowDBServer(session(), parentWidget());
}

void MaintenanceCommands::backup()
{
    runBackupCommand(session().dm, session().messages, QDate::currentDate());
}

void MaintenanceCommands::restore()
{
    // Only EndProgram ends the program; every other outcome leaves the window as it is.
    if (runRestoreCommand(session().dm, session().state, session().messages) == MaintenanceOutcome::EndProgram)
        Q_EMIT programMustEnd();
}

void MaintenanceCommands::clearData()
{
    // Any outcome but EndProgram, a cancelled dialog included, makes the month list be read again.
    if (ShowReBulid(session(), parentWidget()) == MaintenanceOutcome::EndProgram)
        Q_EMIT programMustEnd();
    else
        Q_EMIT monthsChanged();
}

void MaintenanceCommands::startUpdater()
{
    // The updater runs on its own; a missing one is no error.
    if (const std::optional<QString> program = updaterProgram(session().folder))
        QProcess::startDetached(*program, {}, session().folder.root());
}

void MaintenanceCommands::chooseSkin()
{
    // All skin entries share this slot, so sender() tells which one fired; a call that did not
    // come from an action does nothing.
    const auto *entry = qobject_cast<QAction *>(sender());
    if (!entry)
        return;
    // The chosen sheet is applied to the whole application through the callback.
    runSkinChoice(session().folder, entry->data().toInt(), session().messages,
                  [](const QString &sheet) { qApp->setStyleSheet(sheet); });
}

void MaintenanceCommands::showAbout()
{
    ShowAbout(session(), parentWidget());
}

void MaintenanceCommands::copyMonth()
{
    Messages &messages = session().messages;
    const WageListView view = list();
    // An empty month key means no month is selected, so there is nothing to copy into.
    if (view.month.isEmpty()) {
        messages.showMessage(text(datacopytext::noTargetMonth), MessageIcon::Warning);
        return;
    }
    if (refuseClosedMonth(session().dm, messages, view.month))
        return;
    // Asks only when the target already has records; an empty target is copied into without a
    // question.
    if (!view.records.isEmpty() && !messages.askYesNo(text(datacopytext::targetHasData)))
        return;
    const std::optional<QString> source = SelectHisMonth(session(), parentWidget());
    if (!source)
        return;
    QString cause;
    const CopyResult result =
        copyMonthData(session().dm, view.month, *source, QDateTime::currentDateTime(), nullptr, &cause);
    // Any result but Copied is shown through copyResultMessage with the target month and the
    // cause, and no signal is emitted.
    if (result != CopyResult::Copied) {
        messages.showMessage(copyResultMessage(result, CopyKind::Month, view.month, cause), MessageIcon::Error);
        return;
    }
    // The copies carry the source month's tax and totals, computed with its items and its year.
    offerRecalc(session(),
                u"月度["_s + *source + u"]的数据已复制到月度["_s + view.month + u"]，复制来的计算项目、个人所得税和合计还是月度["_s
                    + *source + u"]的。"_s,
                withLaterCumulativeMonths(session(), {view.month}));
    // Emitted only after a successful copy.
    Q_EMIT monthCopied();
}

void MaintenanceCommands::copyEmployee()
{
    Messages &messages = session().messages;
    const WageListView view = list();
    // At least one record is needed to take the copy from.
    if (view.records.isEmpty()) {
        messages.showMessage(text(datacopytext::noRecord), MessageIcon::Warning);
        return;
    }
    if (!messages.askYesNo(text(datacopytext::confirmEmployeeCopy)))
        return;
    // Only the current record, also when several rows are selected.
    const WageRecord &record = view.records.at(view.currentRow >= 0 && view.currentRow < view.records.size()
                                                   ? view.currentRow
                                                   : 0);
    // 取消 copies nothing.
    const std::optional<QString> target =
        messages.inputText(text(datacopytext::monthCaption), text(datacopytext::monthPrompt), record.month);
    if (!target)
        return;
    // The typed month is not checked here; copyEmployeeData decides, and its result is reported
    // below.
    const QString month = *target;
    QString cause;
    const CopyResult result =
        copyEmployeeData(session().dm, record.id, month, QDateTime::currentDateTime(), nullptr, &cause);
    if (result != CopyResult::Copied) {
        messages.showMessage(copyResultMessage(result, CopyKind::Employee, month, cause), MessageIcon::Error);
        return;
    }
    Q_EMIT employeeCopied();
}

} // namespace quor
