#include "maintenancecommands.h"

#include "data/session.h"

#include <QMenu>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

const QString kHelpPage = u"Help\\VelGZ.htm"_s;

} // namespace

MaintenanceCommands::MaintenanceCommands(Session &session, WageListSource list, QWidget *parent)
    : CommandSet(session, std::move(list), parent)
    , m_passwords(newCommand(this, u"N28"_s, u"设置登陆密码"_s))
    , m_titleDictionary(newCommand(this, u"N30"_s, u"职务字典"_s))
    , m_onlineUpdate(newCommand(this, u"ToolButton11"_s, u"在线升级"_s, QStyle::SP_BrowserReload))
    , m_monthCopy(newCommand(this, u"Button9"_s, u"月度数据复制"_s))
    , m_employeeCopy(newCommand(this, u"Button10"_s, u"职员数据复制"_s))
{
    m_databaseMenu = menuCommand(this, u"TBDatabase"_s, u"数据库维护"_s,
                                 newMenu(parent, u"PopupDatabase"_s,
                                         {newCommand(this, u"MenuItem1"_s, u"数据库备份"_s),
                                          newCommand(this, u"MenuItem2"_s, u"数据库还原"_s),
                                          newCommand(this, u"N2"_s, u"数据清除"_s)}),
                                 QStyle::SP_DriveHDIcon);

    QMenu *skins = newMenu(parent, u"mnuSkin"_s, {});
    skins->setTitle(u"界面风格"_s);
    const QStringList skinNames = {u"沙漠"_s, u"夜色"_s, u"蓝天"_s, u"绿草"_s, u"柔和旧苹果界面"_s};
    for (int n = 1; n <= skinNames.size(); ++n) {
        QAction *skin = newCommand(this, u"N32_"_s + QString::number(n), skinNames.at(n - 1));
        skin->setData(n);
        skins->addAction(skin);
    }
    skins->menuAction()->setEnabled(false);
    QMenu *help = newMenu(parent, u"PopupHelp"_s,
                          {runs(newCommand(this, u"N13"_s, u"动画教程"_s), this, &MaintenanceCommands::showHelp),
                           skins->menuAction(), newCommand(this, u"N15"_s, u"关于.."_s)});
    m_helpMenu = menuCommand(this, u"TBHelp"_s, u"帮助"_s, help, QStyle::SP_DialogHelpButton);
}

void MaintenanceCommands::showHelp()
{
    session().messages.openExternal(session().folder.path(kHelpPage));
}

} // namespace quor
