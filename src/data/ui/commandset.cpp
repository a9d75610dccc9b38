/*
 * Keeps the session, record-list source and parent widget that subclass openers use.
 */
#include "commandset.h"

#include <QWidget>

namespace quor {

CommandSet::CommandSet(Session &session, WageListSource list, QWidget *parent)
    : QObject(parent)
    , m_session(session)
    , m_list(std::move(list))
    , m_parent(parent)
{
}

} // namespace quor
