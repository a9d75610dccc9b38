#pragma once

#include "common/programfolder.h"

#include <QDate>
#include <QString>

namespace quor {

class TDM;

// Backup archives (*.GZBK): a standard zip of the DB folder, every file under its
// path relative to DB. The database inside is a snapshot the store takes in one
// read transaction, so it is consistent even while the program has the database open.

enum class BackupError {
    None,
    DatabaseClosed,  // no database to snapshot
    DatabaseDamaged, // the integrity check failed: a damaged database is never archived
    WriteFailed,     // the snapshot or the archive could not be written
};

enum class RestoreError {
    None,
    NotAnArchive,  // not a zip, or a damaged one
    UnsafeEntry,   // an entry with an absolute path or ".."
    NoDatabase,    // no ZYDB.dat at the top of the archive
    NotADatabase,  // ZYDB.dat is not a database of this program, or is damaged
    WriteFailed,   // the files could not be put into DB (DB is left as it was)
    TooLarge,      // more entries or unpacked bytes than a backup may hold
    DatabaseInUse, // another process holds the database (or restores) and did not let go
};

// What an archive may hold at most: more is no backup of ours but a zip bomb.
constexpr qint64 maxRestoreEntries() { return 100000; }
constexpr qint64 maxRestoreBytes() { return qint64(1) << 30; }

// What the start of the program found of a restore that was cut short.
enum class RestoreRecovery {
    Nothing,    // none
    RolledBack, // DB is back as it was before that restore
    Failed,     // its journal could not be carried back; DB may be mixed
};

// "yyyyMMdd.GZBK", the name the program gives a backup of that day.
QString backupFileName(const QDate &date);

// Writes the archive of the database module's DB folder to "archive". The
// archive is written under a temporary name beside the target and renamed over
// it only when complete: a failure never leaves a partial file under "archive"
// and never spoils an earlier archive of that name. The archive is readable by
// its owner only. A failed write names the file and the cause in "detail".
BackupError writeBackup(const TDM &dm, const QString &archive, QString *detail = nullptr);

// Checks the whole archive before anything is written: safe entry names, no
// two entries that are one file to the case-blind lookup, at most so many
// entries and unpacked bytes, and a ZYDB.dat of this program (see
// stagedDatabaseRefusal; an older one is brought up to date). The archive is
// extracted through the checked writer into a staging folder of the program
// folder; then, with the database locked against other processes, the whole
// swap is recorded in a journal and carried out: files of the same name (in
// any letter case) are replaced, other files of DB stay. On any failure DB is
// left exactly as it was; a restore killed midway is rolled back by the next
// start (recoverInterruptedRestore). "detail" gets the cause when known.
RestoreError restoreBackup(const ProgramFolder &folder, const QString &archive, QString *detail = nullptr);

// Run at each start of quor and quor-cli before the database is opened: rolls
// back the swap of a restore that was killed midway, by its journal, so that
// DB is wholly as it was, and removes staging folders left by killed runs.
// Leaves a restore running in another process alone.
RestoreRecovery recoverInterruptedRestore(const ProgramFolder &folder);

// For tests: the next restore stops, as if killed, before that rename of its
// swap (counted from 0), leaving the journal and the staging folder; -1 never.
void stopRestoreAfterRenames(int renames);

// The texts shown for a failure; a detail of writeBackup follows on a line of its own.
QString backupErrorMessage(BackupError error, const QString &detail = {});
QString restoreErrorMessage(RestoreError error, const QString &detail = {});
QString restoreRecoveryMessage(RestoreRecovery recovery);

namespace backuptext {
inline constexpr char16_t succeeded[] = u"数据文件备份成功！";
inline constexpr char16_t failed[] = u"备份文件发生错误，确认目标位置可写入！";
inline constexpr char16_t damaged[] =
    u"数据库完整性检查没有通过，数据库文件可能已经损坏，本次没有进行备份！\r原有的备份文件没有被覆盖。";
inline constexpr char16_t restored[] = u"还原数据成功，软件将关闭，请手工重新启动系统。";
inline constexpr char16_t restoreFailed[] =
    u"数据文件还原失败，确认选择的文件是本系统自动升级文件，或该自动升级文件已损坏！\r软件将关闭，请手工重新启动系统。";
} // namespace backuptext

} // namespace quor
