/*
 * Writes a backup archive and builds the texts shown for backup and restore results. writeBackup
 * refuses a closed or damaged database and lists every file and folder of DB. It puts a snapshot
 * taken in a temporary folder in place of the live database file, then adds everything to a zip
 * written into a SafeFile's temporary file. That file is committed over the target only after
 * zip_close succeeds.
 */
#include "backup.h"

#include "datamodule.h"
#include "restorecheck.h"
#include "ziphandle.h"

#include "common/safefile.h"
#include "common/textfile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

QByteArray fileSystemName(const QString &path)
{
    // libzip takes file names as bytes in the local file system encoding.
    return QFile::encodeName(path);
}

struct SourceFile
{
    QString path;     // on disk
    QString relative; // inside the archive, '/' separated
};

} // namespace

QString backupFileName(const QDate &date)
{
    // Year, month and day as eight digits, followed by the .GZBK suffix.
    return date.toString(u"yyyyMMdd"_s) + u".GZBK"_s;
}

QString backupErrorMessage(BackupError error, const QString &detail)
{
    switch (error) {
    case BackupError::None:
        return QString::fromUtf16(backuptext::succeeded);
    case BackupError::DatabaseDamaged:
        return QString::fromUtf16(backuptext::damaged);
    case BackupError::DatabaseClosed:
    case BackupError::WriteFailed:
        break;
    }
    const QString failed = QString::fromUtf16(backuptext::failed);
    // A given detail goes on a line of its own, after a carriage return.
    return detail.isEmpty() ? failed : failed + u'\r' + detail;
}

QString restoreErrorMessage(RestoreError error, const QString &detail)
{
    QString cause;
    switch (error) {
    case RestoreError::None:
        return QString::fromUtf16(backuptext::restored);
    case RestoreError::NotAnArchive:
    case RestoreError::NoDatabase:
        break;
    case RestoreError::UnsafeEntry:
        cause = u"备份文件中有不安全的文件名（绝对路径、“..”或只有大小写不同的重名文件）"_s;
        break;
    case RestoreError::NotADatabase:
        cause = u"备份文件中的数据库不是本系统的数据库"_s;
        break;
    case RestoreError::WriteFailed:
        cause = u"无法把文件写入数据文件夹，原有数据没有改变"_s;
        break;
    case RestoreError::TooLarge:
        // Shifting the byte limit right by 20 gives mebibytes, so 1 << 30 shows as 1024.
        cause = u"备份文件解压后过大（超过 %1 个文件或 %2 MB），不是本系统的备份"_s.arg(maxRestoreEntries())
                    .arg(maxRestoreBytes() >> 20);
        break;
    case RestoreError::DatabaseInUse:
        cause = u"数据库正被其他程序使用，请关闭其他正在运行的本系统后再还原，原有数据没有改变"_s;
        break;
    }
    if (!detail.isEmpty())
        cause = cause.isEmpty() ? detail : cause + u"：" + detail;
    const QString failed = QString::fromUtf16(backuptext::restoreFailed);
    // The cause and the detail come first, joined by a full-width colon, and the general failure
    // text follows on the next line. NotAnArchive and NoDatabase show only the detail, if there is
    // one.
    return cause.isEmpty() ? failed : cause + u'\r' + failed;
}

QString restoreRecoveryMessage(RestoreRecovery recovery)
{
    switch (recovery) {
    case RestoreRecovery::Nothing:
        break;
    case RestoreRecovery::RolledBack:
        return u"上次还原数据没有完成（程序被中断），数据文件已恢复为还原前的状态。"_s;
    case RestoreRecovery::Failed:
        return u"上次还原数据没有完成，且无法恢复为还原前的状态！请检查数据文件夹的写入权限后重新启动。"_s;
    }
    return QString();
}

BackupError writeBackup(const TDM &dm, const QString &archive, QString *detail)
{
    const QString targetPath = QFileInfo(archive).absoluteFilePath();
    // Every write failure goes through here: it stores the reason when detail is not null and
    // returns WriteFailed.
    const auto failed = [&](const QString &reason) {
        if (detail)
            *detail = reason;
        return BackupError::WriteFailed;
    };
    if (!dm.isOpen())
        return BackupError::DatabaseClosed;
    const QString ok = dm.dialect().integrityCheck(dm.ADOLocal());
    // An empty result means the check could not run at all. Any result other than ok means damage,
    // and then nothing is written.
    if (ok.isEmpty())
        return failed(u"无法检查数据库（数据库正被其他程序使用？）"_s);
    if (ok != "ok"_L1)
        return BackupError::DatabaseDamaged;

    const QString dbDir = QDir::cleanPath(dm.folder().path(u"DB"_s));
    const QString databaseFile = QFileInfo(dm.folder().path(TDM::databaseFile())).absoluteFilePath();

    // Every file of DB at any depth; the folders too, so that an empty one comes back.
    QList<SourceFile> files;
    QStringList folders;
    QDirIterator it(dbDir, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString path = info.absoluteFilePath();
        const QString relative = QDir(dbDir).relativeFilePath(path);
        if (info.isDir()) {
            folders.append(relative);
            continue;
        }
        // The live database file is left out, since the snapshot stands in for it. So is the
        // target itself when it lies inside DB.
        if (path == databaseFile || path == targetPath)
            continue;
        const QStringList companions = dm.dialect().companionSuffixes();
        // Files named as the database file plus any of the dialect's companion suffixes are left
        // out as well.
        if (std::any_of(companions.begin(), companions.end(), [&](const QString &s) { return path == databaseFile + s; }))
            continue;
        files.append({path, relative});
    }

    // The snapshot, read in one read transaction.
    QTemporaryDir snapshotDir;
    // snapshotDir must outlive zip_close, because that is when libzip reads the source files.
    const QString snapshot = snapshotDir.filePath(u"ZYDB.dat"_s);
    QSqlError snapshotError;
    if (!snapshotDir.isValid() || !dm.dialect().snapshot(dm.ADOLocal(), snapshot, &snapshotError))
        return failed(u"无法在临时文件夹 %1 中建立数据库快照：%2"_s.arg(QDir::toNativeSeparators(QDir::tempPath()),
                                                                    snapshotError.text()));
    // Placed first, under the database file's name, at the top of the archive.
    files.prepend({snapshot, QFileInfo(databaseFile).fileName()});

    // libzip writes by name: into a private temporary file, checked before it
    // takes the archive's name, so an earlier archive is never spoilt.
    SafeFile part(targetPath, FileAccess::OwnerOnly);
    const QString partPath = part.open() ? part.temporaryPath() : QString();
    if (partPath.isEmpty())
        return failed(part.errorString());
    int zipError = 0;
    ZipHandle zip(zip_open(fileSystemName(partPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &zipError));
    const auto zipFailed = [&] {
        zip_error_t opening;
        zip_error_init_with_code(&opening, zipError);
        // Uses the handle's own error once the open has succeeded, and otherwise the code zip_open
        // returned. A system error is shown in the system's own words.
        zip_error_t *why = zip ? zip_get_error(zip.get()) : &opening;
        const QString reason = zip_error_system_type(why) == ZIP_ET_SYS
                                   ? systemErrorText(zip_error_code_system(why))
                                   : QString::fromUtf8(zip_error_strerror(why));
        zip_error_fini(&opening);
        return failed(u"无法写入文件 %1：%2"_s.arg(QDir::toNativeSeparators(targetPath), reason));
    };
    if (!zip)
        return zipFailed();
    // After sorting, a parent folder such as "a" comes before "a/b", so each folder is added after
    // its parent.
    std::sort(folders.begin(), folders.end());
    for (const QString &folder : std::as_const(folders)) {
        if (zip_dir_add(zip.get(), folder.toUtf8().constData(), ZIP_FL_ENC_UTF_8) < 0)
            return zipFailed();
    }
    for (const SourceFile &file : std::as_const(files)) {
        // Offset 0 and length -1 take the whole file, which is read only at zip_close.
        zip_source_t *source = zip_source_file(zip.get(), fileSystemName(file.path).constData(), 0, -1);
        if (!source)
            return zipFailed();
        if (zip_file_add(zip.get(), file.relative.toUtf8().constData(), source,
                         ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE)
            < 0) {
            // A source that zip_file_add refused still has to be freed by the caller.
            zip_source_free(source);
            return zipFailed();
        }
    }
    // zip_close writes everything (through a temporary file of its own) and
    // frees the handle only on success.
    if (zip_close(zip.get()) != 0)
        return zipFailed();
    // zip_close has freed the handle, so ZipHandle must not touch it again.
    zip.release();
    // Only now does the complete archive take the target's name.
    if (!part.commit())
        return failed(part.errorString());
    return BackupError::None;
}

} // namespace quor
