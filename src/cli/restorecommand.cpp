#include "restorecommand.h"

#include "data/backup.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace quor::cli {

int runRestore(const CommandContext &context, const QStringList &arguments)
{
    QString archive;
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
        } else {
            context.err << "quor-cli restore: unknown argument " << option << '\n';
            return ExitUsage;
        }
    }
    if (archive.isEmpty()) {
        context.err << "quor-cli restore: --from FILE is required\n";
        return ExitUsage;
    }

    // The database is not opened here: the files are replaced while nothing holds them.
    const RestoreError error = restoreBackup(context.folder, QFileInfo(archive).absoluteFilePath());
    if (error != RestoreError::None) {
        context.err << restoreErrorMessage(error).replace(u'\r', u'\n') << '\n';
        return 1;
    }
    context.out << "还原数据成功：" << QDir::toNativeSeparators(context.folder.path(u"DB"_s)) << '\n';
    return 0;
}

} // namespace quor::cli
