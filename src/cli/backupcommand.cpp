/*
 * Runs the backup sub-command. It reads "--to FILE" or "--to=FILE" and opens a session on the
 * program folder's database. With no target it uses the Bak folder and a file name built from
 * today's date, then writes the archive. Both outcomes go through backupErrorMessage: a failure
 * goes to err with status 1, and success goes to out followed by the target in native form.
 */
#include "backupcommand.h"

#include "consolemessages.h"

#include "common/safefile.h"
#include "data/backup.h"
#include "data/session.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace quor::cli {

int runBackup(const CommandContext &context, const QStringList &arguments)
{
    QString target;
    QStringList args = arguments;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (option == "--to"_L1) {
            if (args.isEmpty() || args.first().isEmpty()) {
                context.err << "quor-cli backup: --to needs a file\n";
                return ExitUsage;
            }
            target = args.takeFirst();
        } else if (option.startsWith("--to="_L1) && option.size() > 5) {
            target = option.mid(5);
        } else {
            context.err << "quor-cli backup: unknown argument " << option << '\n';
            return ExitUsage;
        }
    }

    ConsoleMessages messages(context.err);
    Session session(context.folder, messages);
    if (!session.dm.isOpen())
        return 1; // the data module has said why
    if (target.isEmpty()) {
        const QString bak = context.folder.path(u"Bak"_s);
        makeFolder(bak, FileAccess::OwnerOnly); // a failure shows when the archive is written
        target = bak + u'/' + backupFileName(QDate::currentDate());
    }
    // The target is made absolute before writing, so the path printed on success names the file
    // independently of the working directory.
    target = QFileInfo(target).absoluteFilePath();

    QString detail;
    const BackupError error = writeBackup(session.dm, target, &detail);
    // Lines, not the carriage returns of a message box, which overprint on a terminal.
    const QString message = backupErrorMessage(error, detail).replace(u'\r', u'\n');
    if (error != BackupError::None) {
        context.err << message << '\n';
        return 1;
    }
    context.out << message << ' ' << QDir::toNativeSeparators(target) << '\n';
    return 0;
}

} // namespace quor::cli
