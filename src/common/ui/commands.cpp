/*
 * Builds the program's commands as QActions, and the menus and buttons that show them. A command
 * starts disabled. Each button made for a command follows its enabled state through
 * QAction::changed. A click triggers the command, or the button opens the command's menu when it
 * has one. A command made from a menu is enabled while any entry in it is enabled, looking into
 * submenus too.
 */
#include "commands.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

namespace quor {

namespace {

bool anyEnabled(const QMenu *menu)
{
    const QList<QAction *> actions = menu->actions();
    for (const QAction *action : actions) {
        // Separators never count as enabled entries.
        if (action->isSeparator())
            continue;
        // A submenu entry counts by its own entries, recursively, not by its own enabled flag.
        if (action->menu() ? anyEnabled(action->menu()) : action->isEnabled())
            return true;
    }
    return false;
}

// The button is usable when the command is; clicking it runs the command.
template<typename Button>
void bind(Button *button, QAction *command)
{
    button->setEnabled(command->isEnabled());
    // The button is the connection's context, so the connection ends when the button is destroyed.
    QObject::connect(command, &QAction::changed, button, [button, command] { button->setEnabled(command->isEnabled()); });
    // A command with a menu gets no click connection: the button opens the menu instead of
    // triggering the command.
    if (QMenu *menu = command->menu<QMenu *>())
        button->setMenu(menu);
    else
        QObject::connect(button, &QAbstractButton::clicked, command, &QAction::trigger);
}

} // namespace

QAction *newCommand(QObject *owner, const QString &name, const QString &caption, CommandIcon icon)
{
    auto *command = new QAction(caption, owner);
    command->setObjectName(name);
    if (icon)
        command->setIcon(QApplication::style()->standardIcon(*icon));
    // Disabled until runs() connects a handler, so a command with no handler cannot be clicked.
    command->setEnabled(false);
    return command;
}

QMenu *newMenu(QWidget *parent, const QString &name, const QList<QAction *> &commands)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(name);
    for (QAction *command : commands) {
        if (command)
            menu->addAction(command);
        else
            menu->addSeparator();
    }
    return menu;
}

QAction *menuCommand(QObject *owner, const QString &name, const QString &caption, QMenu *menu, CommandIcon icon)
{
    QAction *command = newCommand(owner, name, caption, icon);
    command->setMenu(menu);
    // Only the entries present now are watched; an entry added to the menu later does not change
    // this command's state.
    const auto update = [command, menu] { command->setEnabled(anyEnabled(menu)); };
    const QList<QAction *> entries = menu->actions();
    for (QAction *entry : entries)
        QObject::connect(entry, &QAction::changed, command, update);
    // Sets the first state here, since no change signal has fired yet.
    update();
    return command;
}

QToolButton *addToolButton(QToolBar *toolBar, QAction *command)
{
    auto *button = new QToolButton(toolBar);
    button->setObjectName(command->objectName());
    button->setIcon(command->icon());
    button->setText(command->text());
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // 64 pixels for a plain button; a button with a menu gets a width from its caption below
    // instead.
    button->setMinimumWidth(64);
    bind(button, command);
    if (button->menu()) {
        // InstantPopup opens the menu on a press of the whole button.
        button->setPopupMode(QToolButton::InstantPopup);
        // Room on both sides of the centred caption keeps the menu arrow off it.
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(command->text()) + 36);
    }
    toolBar->addWidget(button);
    return button;
}

QPushButton *commandButton(QWidget *parent, const QString &name, QAction *command, const QString &caption)
{
    // An empty caption takes the command's text.
    auto *button = new QPushButton(caption.isEmpty() ? command->text() : caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false); // Enter moves between fields, as with every named button
    bind(button, command);
    return button;
}

} // namespace quor
