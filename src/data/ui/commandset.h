#pragma once

#include "common/ui/commands.h"
#include "data/wagelistview.h"

#include <QObject>

class QWidget;

namespace quor {

struct Session;

// The commands of one subsystem as the main window shows them. A subsystem
// derives its class from this one, creates its commands in the constructor with
// newCommand() and connects those it can run to its openers with runs(); the
// main window only places them. The openers reach the session, the record list
// as the user sees it, and the window their dialogs belong to.
class CommandSet : public QObject
{
    Q_OBJECT

public:
    CommandSet(Session &session, WageListSource list, QWidget *parent);

protected:
    Session &session() const { return m_session; }
    // The record list at the moment of the call.
    WageListView list() const { return m_list(); }
    QWidget *parentWidget() const { return m_parent; }

private:
    Session &m_session;
    WageListSource m_list;
    QWidget *m_parent;
};

} // namespace quor
