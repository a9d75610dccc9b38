/*
 * Helpers shared by the commands: opening a session for an existing month, reading options, the
 * stale-month check and loading a month's list model with or without its records. openMonthSession
 * runs the structure update and loads the parameters before looking up the month, and both list
 * loaders build on it.
 */
#include "monthlist.h"

#include "data/monthops.h"
#include "data/monthstale.h"
#include "data/structupdate.h"

using namespace Qt::Literals::StringLiterals;

namespace quor::cli {

std::unique_ptr<Session> openMonthSession(const CommandContext &context, Messages &messages, const QString &month,
                                          QString *found, DataAccess access)
{
    auto session = std::make_unique<Session>(context.folder, messages, access);
    if (!session->dm.isOpen())
        return nullptr; // the data module has said why
    // The structure update and the parameters come first, so the session's state is ready before
    // the month is looked up.
    StructUpdate(session->dm);
    loadParameters(session->dm, session->state);
    const Lookup key = storedMonthKey(session->dm, month);
    // A failed lookup prints the database's text, and an absent month prints its own message;
    // either way no session is returned.
    if (key.failed()) {
        context.err << key.failureText() << '\n';
        return nullptr;
    }
    if (!key.found()) {
        context.err << "no month " << month << '\n';
        return nullptr;
    }
    // found receives the key as stored, which callers use for their later queries.
    if (found)
        *found = key.value;
    return session;
}

std::optional<QHash<QString, QString>> requiredOptions(const CommandContext &context, QLatin1StringView command,
                                                       const QStringList &arguments, const QStringList &names)
{
    // Every name is required; none is optional and there are no flags.
    return commandOptions(context, command, arguments, names);
}

std::optional<QHash<QString, QString>> commandOptions(const CommandContext &context, QLatin1StringView command,
                                                      const QStringList &arguments, const QStringList &required,
                                                      const QStringList &optional, const QStringList &flags)
{
    QHash<QString, QString> values;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &option = arguments.at(i);
        const bool flag = flags.contains(option);
        // An unknown option, or any option seen a second time, is refused.
        if ((!flag && !required.contains(option) && !optional.contains(option)) || values.contains(option)) {
            context.err << "quor-cli " << command << ": unexpected argument " << option << '\n';
            return std::nullopt;
        }
        if (flag) {
            values.insert(option, u"1"_s);
            continue;
        }
        // An option at the end, or one followed by an empty argument, lacks a value. Otherwise the
        // next argument is taken as the value even when it starts with --.
        if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty()) {
            context.err << "quor-cli " << command << ": " << option << " needs a value\n";
            return std::nullopt;
        }
        values.insert(option, arguments.at(++i));
    }
    // The required names are checked after the whole list is read, so their order does not matter.
    for (const QString &name : required) {
        if (!values.contains(name)) {
            context.err << "quor-cli " << command << ": " << name << " is required\n";
            return std::nullopt;
        }
    }
    return values;
}

bool takeAllowStale(QStringList &arguments)
{
    // Every occurrence is removed; the result is true if there was at least one.
    return arguments.removeAll(u"--allow-stale"_s) > 0;
}

bool refuseStaleMonth(const CommandContext &context, const Session &session, const QString &month, bool allowStale)
{
    const std::optional<QString> stale = staleMonthRefusal(session.dm, month);
    // With no refusal, or with one the caller allows, the command goes on.
    if (!stale || allowStale)
        return false;
    context.err << *stale << '\n'
                << u"请先执行 quor-cli recalc --month "_s << month
                << u"，或加 --allow-stale 按现存数据输出。"_s << '\n';
    return true;
}

namespace {

std::optional<MonthList> openMonthList(const CommandContext &context, Messages &messages, const QString &month,
                                       DataAccess access, bool withRecords)
{
    MonthList list;
    QString found;
    list.session = openMonthSession(context, messages, month, &found, access);
    if (!list.session)
        return std::nullopt;
    Session &session = *list.session;
    list.model = std::make_unique<RecordListModel>();
    list.model->setShowDecimals(session.state.showDecimals());
    // ReadyGrid sets up the columns for the stored month key, and records are loaded only when
    // withRecords is true.
    if (!list.model->ReadyGrid(session.dm, found, session.state.printDays)
        || (withRecords && !list.model->load(session.dm, found, {}))) {
        context.err << "读取数据库发生错误！\n";
        return std::nullopt;
    }
    return list;
}

} // namespace

std::optional<MonthList> loadMonthList(const CommandContext &context, Messages &messages, const QString &month,
                                       DataAccess access)
{
    return openMonthList(context, messages, month, access, true);
}

std::optional<MonthList> loadMonthColumns(const CommandContext &context, Messages &messages, const QString &month,
                                          DataAccess access)
{
    return openMonthList(context, messages, month, access, false);
}

} // namespace quor::cli
