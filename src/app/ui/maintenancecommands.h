#pragma once

#include "data/ui/commandset.h"

namespace quor {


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
    // "数据库维护": the toolbar menu of backup, restore and clearing.
    QAction *databaseMenu() const { return m_databaseMenu; }
    // "在线升级" (ToolButton11).
    QAction *onlineUpdate() const { return m_onlineUpdate; }
    // "帮助": the toolbar menu of the guide, the skins and the about box.
    QAction *helpMenu() const { return m_helpMenu; }
    // "月度数据复制" (Button9) and "职员数据复制" (Button10) under the list.
    QAction *monthCopy() const { return m_monthCopy; }
    QAction *employeeCopy() const { return m_employeeCopy; }

    // "动画教程": opens the help page.
    void showHelp();

private:
    QAction *m_passwords;
    QAction *m_titleDictionary;
    QAction *m_databaseMenu;
    QAction *m_onlineUpdate;
    QAction *m_helpMenu;
    QAction *m_monthCopy;
    QAction *m_employeeCopy;
};

} // namespace quor
