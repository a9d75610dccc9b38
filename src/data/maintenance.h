#pragma once

#include "backup.h"

#include "common/messages.h"
#include "common/programfolder.h"

#include <QDate>
#include <QStringList>

namespace quor {

class TDM;
struct ProgramState;

// The database maintenance commands of the main window ("数据库维护" and the
// automatic backup), without widgets: each asks and shows through Messages and
// returns what the window has to do next.

namespace maintenancetext {
inline constexpr char16_t passwordPrompt[] = u"请输入登陆/管理密码：";
inline constexpr char16_t wrongPassword[] = u"密码错误！";
inline constexpr char16_t backupTitle[] = u" 存储工资条数据库";
inline constexpr char16_t backupFilter[] = u"工资条数据库备份(*.GZBK)|*.GZBK";
inline constexpr char16_t restoreTitle[] = u"选择工资条数据备份文件";
inline constexpr char16_t restoreFilter[] = u"工资条数据备份(*.GZBK)|*.GZBK";
inline constexpr char16_t confirmServerRestore[] =
    u"还原将用备份中的数据替换数据库服务器 %1 上的全部数据，所有用户在备份之后录入的数据都将丢失！\r是否继续还原？";
inline constexpr char16_t nothingToClear[] = u"至少需要选择一项清除项目！";
inline constexpr char16_t confirmClear[] = u"系统重建将清除所有数据，请确认您已经备份了数据库，是否继续？";
inline constexpr char16_t clearFailed[] = u"删除数据发生错误！";
inline constexpr char16_t cleared[] = u"系统重建完成！";
inline constexpr char16_t noAutoBackupFolder[] =
    u"您没有指定自动备份路径，或原来指定的自动备份路径位置已经不存在！\r"
    u"请指定自动备份路径，建议在非系统盘上建立专门的备份存放路径，以免重新装系统后数据丢失！";
inline constexpr char16_t chooseAutoBackupFolder[] = u"选择自动备份文件保存的目标路径";
inline constexpr char16_t autoBackupFolderNotSet[] = u"您没有成功指定自动备份路径，可下次登陆系统提示的时候再指定！";
} // namespace maintenancetext

// The read-only text of the box "警告！！！" of the clearing dialog TfrmReBulid.
QStringList rebuildWarningLines();

// The statements of the clearing dialog, in the order they run.
QStringList clearingStatements();

// The password check before restore and clearing: with a password in force,
// asks for it; a different answer shows "密码错误！" and returns false.
bool maintenancePasswordAccepted(const ProgramState &state, Messages &messages);

// "数据库备份": asks for the archive name (proposed Bak/yyyyMMdd.GZBK), writes it
// and says how it went. True when an archive was written.
bool runBackupCommand(TDM &dm, Messages &messages, const QDate &today);

// What the window does after a restore or a clearing.
enum class MaintenanceOutcome {
    Stay,       // nothing happened (cancelled, refused, failed before touching anything)
    EndProgram, // the database connection is closed; the program ends at once
};

// "数据库还原": password, archive choice, then the restore with its message. Once
// an archive was chosen the connection is closed and the program ends, as the
// message says, whether the restore succeeded or not; a failed restore leaves DB as it was.
MaintenanceOutcome runRestoreCommand(TDM &dm, const ProgramState &state, Messages &messages);

// "系统重建" in the clearing dialog (the password was asked before the dialog
// opened). Without "清除业务数据" ticked, or when the user declines, the dialog
// stays. Otherwise deletes all months and records in one transaction and the
// files under DB/ContractFile (folders stay), then ends the program.
MaintenanceOutcome runClearing(TDM &dm, Messages &messages, bool clearBusinessData);

// Deletes every file under "folder" at any depth; the folders remain and
// failures are ignored.
void deleteFilesRecursively(const QString &folder);

// The automatic backup folder of AutoBakPath.txt: its first line when that
// folder exists, empty otherwise (also when the file cannot be read).
QString readAutoBackupFolder(const ProgramFolder &folder);

// The check one second after login: reads AutoBakPath.txt into the state or,
// when no existing folder is named there, asks for one and stores it.
void checkAutoBackupFolder(const ProgramFolder &folder, ProgramState &state, Messages &messages);

// The question of the close command, for the backup folder and day.
QString closeBackupQuestion(const QString &backupFolder, const QDate &today);

// The close command ("关闭"): with a backup folder that exists, offers a dated
// backup into it. Returns whether the window closes: false only when the
// accepted backup failed (its message is shown).
bool offerBackupOnClose(TDM &dm, const ProgramState &state, Messages &messages, const QDate &today);

} // namespace quor
