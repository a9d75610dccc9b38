/*
 * One routine serves close and reopen. It requires --month and opens a session on that month, then
 * closes it, or reopens it with the session state and prompts so a password can be asked. Done and
 * AlreadyInState print to out with status 0; any other result prints a non-empty message to err
 * and returns 1.
 */
#include "closecommand.h"

#include "consolemessages.h"
#include "monthlist.h"

#include "data/monthclose.h"

using namespace Qt::Literals::StringLiterals;

namespace quor::cli {

namespace {

int run(const CommandContext &context, const QStringList &arguments, bool closing)
{
    const QLatin1StringView name = closing ? "close"_L1 : "reopen"_L1;
    const std::optional<QHash<QString, QString>> options =
        requiredOptions(context, name, arguments, {u"--month"_s});
    if (!options)
        return ExitUsage;
    ConsoleMessages messages(context.err);
    QString month;
    // openMonthSession fills month, and the close or reopen call below then acts on that value
    // rather than on the raw option.
    const std::unique_ptr<Session> session = openMonthSession(context, messages, options->value(u"--month"_s), &month);
    if (!session)
        return 1;
    QString cause;
    const MonthCloseResult result = closing ? closeMonth(session->dm, month, &cause)
                                            : reopenMonth(session->dm, session->state, messages, month, &cause);
    const QString text = monthCloseMessage(result, month, closing, cause);
    if (result == MonthCloseResult::Done || result == MonthCloseResult::AlreadyInState) {
        context.out << text << '\n';
        return 0;
    }
    if (!text.isEmpty())
        context.err << text << '\n';
    return 1;
}

} // namespace

int runClose(const CommandContext &context, const QStringList &arguments)
{
    return run(context, arguments, true);
}

int runReopen(const CommandContext &context, const QStringList &arguments)
{
    return run(context, arguments, false);
}

} // namespace quor::cli
