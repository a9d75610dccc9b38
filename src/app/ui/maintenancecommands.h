#pragma once

#include "data/ui/commandset.h"

#include <optional>

namespace quor {

class ProgramFolder;

// The commands that keep the program and its data: passwords, the job-title
// dictionary, backup and restore, data copies between months, the updater,
// help, skins and the about box.
class MaintenanceCommands final : public CommandSet
{
    Q_OBJECT

public:
    MaintenanceCommands(Session &session, WageListSource list, QWidget *parent);

    // "设置登陆密码" (N28) and "职务字典" (N30) of the menu "系统参数设置".
    QAction *passwords() const { return m_passwords; }
    QAction *titleDictionary() const { return m_titleDictionary; }
    // "数据库服务器" (mnuDBServer) of the same menu.
    QAction *databaseServer() const { return m_databaseServer; }
    // "数据库维护": the toolbar menu of backup, restore and clearing.
    QAction *databaseMenu() const { return m_databaseMenu; }
    // "在线升级" (ToolButton11).
    QAction *onlineUpdate() const { return m_onlineUpdate; }
    // "帮助": the toolbar menu of the guide, the skins and the about box.
    QAction *helpMenu() const { return m_helpMenu; }
    // "月度数据复制" (Button9) and "职员数据复制" (Button10) under the list.
    QAction *monthCopy() const { return m_monthCopy; }
    QAction *employeeCopy() const { return m_employeeCopy; }

    // "使用帮助": opens the help window at its start page.
    void showHelp();
    // Timer1 after the login: reads or asks for the automatic backup folder.
    void checkAutoBackup();
    // "关闭": offers the dated backup; false when the window must stay open.
    bool offerBackupOnClose();

Q_SIGNALS:
    // A restore or a clearing ran: the connection is closed, the program ends now.
    void programMustEnd();
    // The month list must be read again (the clearing dialog was cancelled).
    void monthsChanged();
    // Records were copied into the selected month: reload it.
    void monthCopied();
    // A record was copied: reload the selected month and re-add its totals.
    void employeeCopied();

private:
    void openPasswords();      // "设置登陆密码"
    void openTitleDictionary(); // "职务字典"
    void openDatabaseServer();  // "数据库服务器"
    void backup();             // "数据库备份"
    void restore();            // "数据库还原"
    void clearData();          // "数据清除"
    void startUpdater();       // "在线升级"
    void chooseSkin();         // an entry of "界面风格"
    void showAbout();          // "关于.."
    void copyMonth();          // "月度数据复制"
    void copyEmployee();       // "职员数据复制"

    QAction *m_passwords;
    QAction *m_titleDictionary;
    QAction *m_databaseServer;
    QAction *m_databaseMenu;
    QAction *m_onlineUpdate;
    QAction *m_helpMenu;
    QAction *m_monthCopy;
    QAction *m_employeeCopy;
};

// The updater of the program folder: "Nobrun.exe", or "Nobrun" where programs
// carry no extension; no value when neither can be run.
std::optional<QString> updaterProgram(const ProgramFolder &folder);

} // namespace quor
