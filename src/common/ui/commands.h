#pragma once

#include <QAction>
#include <QList>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QStyle>
#include <QToolButton>

#include <optional>

class QMenu;
class QToolBar;
class QWidget;

namespace quor {

using CommandIcon = std::optional<QStyle::StandardPixmap>;

// A command of the program: an action with its caption, object name and icon.
// It is disabled until a handler is connected with runs().
QAction *newCommand(QObject *owner, const QString &name, const QString &caption, CommandIcon icon = {});

// Connects the handler to the command and enables it.
template<typename Receiver, typename Handler>
QAction *runs(QAction *command, const Receiver *receiver, Handler handler)
{
    command->setEnabled(true);
    QObject::connect(command, &QAction::triggered, receiver, handler);
    return command;
}

// A menu named "name" holding the commands in order; a null entry is a separator.
QMenu *newMenu(QWidget *parent, const QString &name, const QList<QAction *> &commands);

// A command that opens a menu; it is enabled while one of the menu's entries is.
QAction *menuCommand(QObject *owner, const QString &name, const QString &caption, QMenu *menu,
                     CommandIcon icon = {});

// A toolbar button for a command, named as the command: caption under the
// icon, enabled with the command; a command with a menu opens it at once.
QToolButton *addToolButton(QToolBar *toolBar, QAction *command);

// A push button named "name" for a command: its caption (or "caption"),
// enabled with it; a command with a menu opens it.
QPushButton *commandButton(QWidget *parent, const QString &name, QAction *command, const QString &caption = {});

} // namespace quor
