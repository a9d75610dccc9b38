/*
 * Opens a Session on the program folder and loads its parameters, or returns null when the
 * database did not open.
 */
#include "clisession.h"

namespace quor::cli {

std::unique_ptr<Session> openSession(const CommandContext &context, Messages &messages)
{
    auto session = std::make_unique<Session>(context.folder, messages);
    if (!session->dm.isOpen())
        return nullptr;
    loadParameters(session->dm, session->state);
    return session;
}

} // namespace quor::cli
