#include "restorecommand.h"

#include "clisession.h"
#include "consolemessages.h"

#include "data/backup.h"
#include "data/maintenance.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace quor::cli {

int runRestore(const CommandContext &context, const QStringList &arguments)
{
    QString archive;
    std::optional<QString> password;
    bool confirmed = false;
    QStringList args = arguments;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (option == "--from"_L1) {
            if (args.isEmpty() || args.first().isEmpty()) {
                context.err << "quor-cli restore: --from needs a file\n";
                return ExitUsage;
            }
            archive = args.takeFirst();
        } else if (option.startsWith("--from="_L1) && option.size() > 7) {
            archive = option.mid(7);
        } else if (option == "--password"_L1) {
            if (args.isEmpty()) {
                context.err << "quor-cli restore: --password needs a value\n";
                return ExitUsage;
            }
            password = args.takeFirst();
        } else if (option.startsWith("--password="_L1)) {
            password = option.mid(11);
        } else if (option == "--yes"_L1) {
            confirmed = true;
        } else {
            context.err << "quor-cli restore: unknown argument " << option << '\n';
            return ExitUsage;
        }
    }
    if (archive.isEmpty()) {
        context.err << "quor-cli restore: --from FILE is required\n";
        return ExitUsage;
    }

    // The login password of the database being replaced guards the restore,
    // as it does in the window; the database is closed again before the files
    // are replaced.
    const DatabaseChoice database = configuredDatabase(context.folder);
    if (database.usesServer() || QFileInfo::exists(context.folder.path(TDM::databaseFile()))) {
        ConsoleMessages messages(context.err);
        // Every clerk works on the server's data: without --yes the question
        // is answered "no", as every question of quor-cli is.
        if (database.usesServer() && !confirmed
            && !messages.askYesNo(
                QString::fromUtf16(maintenancetext::confirmServerRestore).arg(database.server->displayName()),
                MessageIcon::Warning)) {
            context.err << "没有还原数据（确认替换服务器上的数据请加 --yes）。\n";
            return 1;
        }
        // A database that cannot be opened has no password to ask for, and a
        // damaged one is what a restore is for.
        const std::unique_ptr<Session> session = openSession(context, messages);
        if (session && session->state.passwordInForce()) {
            const QString given = password ? *password : messages.inputPassword(u"还原数据"_s, u"请输入系统登录密码："_s);
            if (given != session->state.logPass) {
                context.err << "密码错误！没有还原数据。\n";
                return 1;
            }
        }
    }
    QString detail;
    const RestoreError error = restoreBackup(context.folder, QFileInfo(archive).absoluteFilePath(), &detail);
    if (error != RestoreError::None) {
        context.err << restoreErrorMessage(error, detail).replace(u'\r', u'\n') << '\n';
        return 1;
    }
    context.out << "还原数据成功：" << QDir::toNativeSeparators(context.folder.path(u"DB"_s)) << '\n';
    return 0;
}

} // namespace quor::cli
