/*
 * Carries out the database maintenance commands without widgets, asking and reporting through
 * Messages. The commands are a password check, a backup to a chosen archive, a restore from one,
 * and clearing all business data. It also reads, chooses and uses the automatic backup folder kept
 * in AutoBakPath.txt. Restore and clearing close the connection of dm and return EndProgram, so
 * the caller must end the program and not use dm again. Backups go through writeBackup and
 * restores through restoreBackup, and their error codes and detail text become the message shown.
 */
#include "maintenance.h"

#include "datamodule.h"
#include "programstate.h"

#include "common/safefile.h"
#include "common/textfile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// Turns the UTF-16 constants of maintenancetext into QString.
QString text(const char16_t *t)
{
    return QString::fromUtf16(t);
}

// Adds a trailing slash when missing, so that a file name can be appended directly.
QString withSeparator(const QString &path)
{
    return path.endsWith(u'/') ? path : path + u'/';
}

} // namespace

QStringList rebuildWarningLines()
{
    return {u"    系统重建将会将系统中所有信息清除，本功能仅用"_s, u"于对期初测试、熟悉系统所产生的测试数据的清除。"_s,
            u"    在执行本功能之前，建议首先在服务端备份数据库"_s, u"。若由于没有备份数据而造成损失，开发商概不负责。"_s};
}

QStringList clearingStatements()
{
    return {u"Delete from TGZMonth"_s, u"Delete from TGZ"_s, u"Delete from TSlipSend"_s};
}

bool maintenancePasswordAccepted(const ProgramState &state, Messages &messages)
{
    // With no password in force nothing is asked and the command goes on.
    if (!state.passwordInForce())
        return true;
    const QString prompt = text(maintenancetext::passwordPrompt);
    // The answer must match logPass exactly; it is not trimmed. The same prompt serves as both
    // title and label.
    if (messages.inputPassword(prompt, prompt) == state.logPass)
        return true;
    messages.showMessage(text(maintenancetext::wrongPassword), MessageIcon::Warning);
    return false;
}

bool runBackupCommand(TDM &dm, Messages &messages, const QDate &today)
{
    const ProgramFolder &folder = dm.folder();
    const QString bakFolder = folder.path(u"Bak"_s);
    makeFolder(bakFolder, FileAccess::OwnerOnly); // a failure shows when the archive is written
    FileDialogOptions options;
    options.title = text(maintenancetext::backupTitle);
    options.filter = text(maintenancetext::backupFilter);
    options.defaultSuffix = u"GZBK"_s;
    options.directory = bakFolder;
    // The proposed path is the Bak folder plus the dated name from backupFileName.
    options.fileName = withSeparator(bakFolder) + backupFileName(today);
    options.confirmOverwrite = true;
    const std::optional<QString> file = messages.saveFileName(options);
    // A cancelled dialog or an empty name ends with nothing written.
    if (!file || file->isEmpty())
        return false;
    QString detail;
    const BackupError error = writeBackup(dm, *file, &detail);
    // The message comes from the error code and detail in both cases. It is shown as information
    // only when there is no error.
    messages.showMessage(backupErrorMessage(error, detail),
                         error == BackupError::None ? MessageIcon::Information : MessageIcon::Error);
    return error == BackupError::None;
}

MaintenanceOutcome runRestoreCommand(TDM &dm, const ProgramState &state, Messages &messages)
{
    if (!maintenancePasswordAccepted(state, messages))
        return MaintenanceOutcome::Stay;
    FileDialogOptions options;
    options.title = text(maintenancetext::restoreTitle);
    options.filter = text(maintenancetext::restoreFilter);
    options.defaultSuffix = u"GZBK"_s;
    options.confirmOverwrite = false;
    const std::optional<QString> file = messages.openFileName(options);
    if (!file || file->isEmpty())
        return MaintenanceOutcome::Stay;
    // Every clerk works on the server's data: they all lose what they entered since the backup.
    if (!dm.serverName().isEmpty()
        && !messages.askYesNo(text(maintenancetext::confirmServerRestore).arg(dm.serverName()), MessageIcon::Warning))
        return MaintenanceOutcome::Stay;
    // The connection is closed before restoreBackup replaces the database files. It stays closed
    // whatever the result, which is why every path from here returns EndProgram.
    dm.close();
    QString detail;
    const RestoreError error = restoreBackup(dm.folder(), *file, &detail);
    messages.showMessage(restoreErrorMessage(error, detail),
                         error == RestoreError::None ? MessageIcon::Information : MessageIcon::Error);
    return MaintenanceOutcome::EndProgram;
}

void deleteFilesRecursively(const QString &folder)
{
    // Hidden and system files are included. Directories are not listed, so the folders stay, and
    // the results of remove are ignored.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        QFile::remove(it.next());
}

MaintenanceOutcome runClearing(TDM &dm, Messages &messages, bool clearBusinessData)
{
    // Nothing is asked or deleted unless the business-data option is ticked.
    if (!clearBusinessData) {
        messages.showMessage(text(maintenancetext::nothingToClear), MessageIcon::Warning);
        return MaintenanceOutcome::Stay;
    }
    if (!messages.askYesNo(text(maintenancetext::confirmClear), MessageIcon::Warning))
        return MaintenanceOutcome::Stay;
    // All or nothing: months without records or records without a month would
    // be a database nobody can clean up from the window.
    const WriteResult cleared = dm.inTransaction([&] {
        const QStringList statements = clearingStatements();
        // all_of stops at the first statement that fails, so later deletes do not run. The false
        // result then rolls back the ones already run.
        return std::all_of(statements.begin(), statements.end(),
                           [&](const QString &sql) { return dm.ExecSQL(sql).ok; });
    });
    if (!cleared) {
        // When failureReason gives empty text, only the plain failure message is shown, without a
        // cause.
        const QString cause = failureReason(cleared.cause);
        messages.showMessage(text(maintenancetext::clearFailed) + (cause.isEmpty() ? QString() : cause + u"。"_s),
                             MessageIcon::Error);
        return MaintenanceOutcome::Stay;
    }
    // The contract files are deleted only after the delete statements have committed, so a failed
    // clearing keeps them too.
    deleteFilesRecursively(dm.folder().path(u"DB\\ContractFile\\"_s));
    // The connection is closed before the message, matching the EndProgram outcome.
    dm.close();
    messages.showMessage(text(maintenancetext::cleared));
    return MaintenanceOutcome::EndProgram;
}

QString readAutoBackupFolder(const ProgramFolder &folder)
{
    if (!folder.exists(u"AutoBakPath.txt"_s))
        return {};
    const std::optional<QString> content = readTextFile(folder.path(u"AutoBakPath.txt"_s));
    if (!content)
        return {};
    const QStringList lines = splitLines(*content);
    // Only the first line is read. An empty or missing first line means no folder.
    if (lines.isEmpty() || lines.first().isEmpty())
        return {};
    // A named path that is not an existing directory counts as no entry, so the check after login
    // asks again.
    return QFileInfo(lines.first()).isDir() ? lines.first() : QString();
}

void checkAutoBackupFolder(const ProgramFolder &folder, ProgramState &state, Messages &messages)
{
    // The state is overwritten even with empty text, so an earlier folder that no longer exists is
    // dropped.
    state.autoBakPath = readAutoBackupFolder(folder);
    if (!state.autoBakPath.isEmpty())
        return;
    messages.showMessage(text(maintenancetext::noAutoBackupFolder));
    const std::optional<QString> chosen = messages.chooseFolder(text(maintenancetext::chooseAutoBackupFolder));
    if (!chosen || chosen->isEmpty()) {
        messages.showMessage(text(maintenancetext::autoBackupFolderNotSet));
        return;
    }
    // The chosen folder gets a trailing slash before it is kept in the state and written to the
    // file.
    state.autoBakPath = withSeparator(*chosen);
    writeLines(folder.path(u"AutoBakPath.txt"_s), {state.autoBakPath}); // a failure only means asking again next time
}

QString closeBackupQuestion(const QString &backupFolder, const QDate &today)
{
    // The \r puts the advice about copying backups to another computer or a USB drive on a new
    // line.
    return u"是否立即备份文件到："_s + backupFolder + backupFileName(today) + u" ?\r"_s
        + u"由于磁盘存在整体损坏的可能性，建议定期将备份的数据文件，复制到其他电脑或U盘进行异机备份。"_s;
}

bool offerBackupOnClose(TDM &dm, const ProgramState &state, Messages &messages, const QDate &today)
{
    // With no folder, or one that has gone, the window closes without asking.
    if (state.autoBakPath.isEmpty() || !QFileInfo(state.autoBakPath).isDir())
        return true;
    // Declining the backup still lets the window close.
    if (!messages.askYesNo(closeBackupQuestion(state.autoBakPath, today), MessageIcon::Information))
        return true;
    QString detail;
    // withSeparator covers a folder read from the file without a trailing slash.
    const BackupError error = writeBackup(dm, withSeparator(state.autoBakPath) + backupFileName(today), &detail);
    if (error == BackupError::None)
        return true;
    // The user asked for this backup: say that it failed rather than stay open without a word.
    messages.showMessage(backupErrorMessage(error, detail), MessageIcon::Error);
    return false;
}

} // namespace quor
