#include "backup.h"

#include "datamodule.h"
#include "restorecheck.h"
#include "serverrestore.h"
#include "ziphandle.h"

#include "common/safefile.h"
#include "common/textfile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

constexpr qint64 maxEntries = maxRestoreEntries();
constexpr qint64 maxTotalSize = maxRestoreBytes();

// Beside DB in the program folder, so that every move is a rename on one disk.
const QString journalName = u"RestoreJournal.txt"_s;
// Held through a restore and its recovery: a start of the program while a
// restore runs must not take that restore's journal for one that was cut short.
const QString lockName = u"RestoreJournal.lock"_s;
const QString stagingPrefix = u".restore-"_s;
const QString journalHeader = u"QUOR-RESTORE 1"_s;

struct Entry
{
    zip_uint64_t index = 0;
    QString relative; // '/' separated, without "." parts
    bool folder = false;
    zip_uint64_t size = 0;
};

struct Refusal
{
    RestoreError error = RestoreError::None;
    QString detail;
};

// An entry name that stays inside the target folder: relative, no "..", no
// drive letter. Both separators count, since archives made on Windows may use '\'.
std::optional<QString> safeEntryName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(u'/') || name.startsWith(u'\\'))
        return std::nullopt;
    if (name.size() >= 2 && name.at(1) == u':')
        return std::nullopt;
    QStringList parts;
    static const QRegularExpression separators(u"[/\\\\]"_s);
    for (const QString &part : name.split(separators)) {
        if (part == ".."_L1)
            return std::nullopt;
        if (part.isEmpty() || part == "."_L1)
            continue;
        // Control characters have no place in a file name (and would break the journal's lines).
        if (std::any_of(part.cbegin(), part.cend(), [](QChar c) { return c.unicode() < 0x20; }))
            return std::nullopt;
        parts.append(part);
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(u'/');
}

// The entries of the archive, checked as a whole before anything is written:
// safe names, no two that the program's case-blind lookup would take for one
// file (nor a file where another entry needs a folder), at most so many
// entries and bytes.
std::optional<QList<Entry>> listEntries(zip_t *zip, Refusal &refusal)
{
    const auto refuse = [&](RestoreError error, const QString &detail = {}) -> std::optional<QList<Entry>> {
        refusal = {error, detail};
        return std::nullopt;
    };
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    if (count < 0)
        return refuse(RestoreError::NotAnArchive);
    if (count > maxEntries)
        return refuse(RestoreError::TooLarge);
    QList<Entry> entries;
    entries.reserve(qsizetype(count));
    QHash<QString, QString> files;  // folded path, as written
    QSet<QString> folders;          // folded, every parent of every entry too
    qint64 total = 0;
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(zip, i, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            return refuse(RestoreError::NotAnArchive);
        const char *raw = zip_get_name(zip, i, ZIP_FL_ENC_RAW);
        if (!raw)
            return refuse(RestoreError::NotAnArchive);
        // Names are UTF-8 in our archives; archives made on Chinese Windows carry GBK.
        const QString name = decodeText(QByteArray(raw));
        const std::optional<QString> relative = safeEntryName(name);
        if (!relative)
            return refuse(RestoreError::UnsafeEntry, name);
        const bool isFolder = name.endsWith(u'/') || name.endsWith(u'\\');
        // A journal beside the database would be rolled into the restored one at
        // its next opening; it is never part of a backup of ours.
        const QStringList companions = fileDialect().companionSuffixes();
        if (std::any_of(companions.begin(), companions.end(), [&](const QString &suffix) {
                return relative->compare(u"ZYDB.dat"_s + suffix, Qt::CaseInsensitive) == 0;
            }))
            continue;
        if (stat.size > zip_uint64_t(maxTotalSize - total))
            return refuse(RestoreError::TooLarge);
        total += qint64(stat.size);

        const QString folded = relative->toCaseFolded();
        for (qsizetype slash = folded.indexOf(u'/'); slash >= 0; slash = folded.indexOf(u'/', slash + 1)) {
            const QString parent = folded.left(slash);
            if (files.contains(parent))
                return refuse(RestoreError::UnsafeEntry, *relative);
            folders.insert(parent);
        }
        if (isFolder) {
            if (files.contains(folded))
                return refuse(RestoreError::UnsafeEntry, *relative);
            folders.insert(folded);
        } else {
            if (files.contains(folded) || folders.contains(folded))
                return refuse(RestoreError::UnsafeEntry, *relative);
            files.insert(folded, *relative);
        }
        entries.append({i, *relative, isFolder, stat.size});
    }
    return entries;
}

// One entry into the staging folder, stopping at the size the archive
// declares. Each write and the close are checked; the flush to the disk is
// one syncfs() for the whole staging folder (syncing 20,000 files one by one
// would take minutes). "detail" gets the cause of a failed write.
bool extractEntry(zip_t *zip, const Entry &entry, const QString &path, QString *detail)
{
    zip_file_t *in = zip_fopen_index(zip, entry.index, 0);
    if (!in)
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    bool writeFailed = !ok;
    zip_uint64_t total = 0;
    char buffer[65536];
    while (ok) {
        const zip_int64_t n = zip_fread(in, buffer, sizeof buffer);
        if (n < 0) { // a read error or a wrong checksum
            ok = false;
            break;
        }
        if (n == 0)
            break;
        total += zip_uint64_t(n);
        if (total > entry.size) {
            ok = false;
            break;
        }
        for (zip_int64_t done = 0; ok && done < n;) {
            const ssize_t written = ::write(fd, buffer + done, size_t(n - done));
            ok = written > 0 || (written < 0 && errno == EINTR);
            writeFailed = !ok;
            done += std::max<ssize_t>(written, 0);
        }
    }
    if (writeFailed && detail)
        *detail = u"无法写入文件 %1：%2"_s.arg(QDir::toNativeSeparators(path), systemErrorText(errno));
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        ok = false;
        if (detail)
            *detail = u"无法写入文件 %1：%2"_s.arg(QDir::toNativeSeparators(path), systemErrorText(errno));
    }
    if (zip_fclose(in) != 0)
        ok = false;
    return ok && total == entry.size;
}

// Flushes the staged files to the disk; false (with the cause) when any of
// their writes failed there.
bool syncStaging(const QString &dir, QString *detail)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::syncfs(fd) == 0;
    if (!ok && detail)
        *detail = u"无法写入 %1：%2"_s.arg(QDir::toNativeSeparators(dir), systemErrorText(errno));
    if (fd >= 0)
        ::close(fd);
    return ok;
}

// The existing files and folders of DB by their folded relative path, read
// once: each entry then finds its case-blind target without a folder listing.
class TargetResolver
{
public:
    explicit TargetResolver(const QString &dbDir) : m_dbDir(dbDir)
    {
        QDirIterator it(dbDir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        const QDir base(dbDir);
        while (it.hasNext()) {
            const QString relative = base.relativeFilePath(it.next());
            m_existing.insert(relative.toCaseFolded(), relative);
        }
    }

    // The relative path on disk: the existing spelling of each part found, the
    // archive's for the rest.
    QString resolve(const QString &relative) const
    {
        const QStringList parts = relative.split(u'/');
        QString resolved;
        bool found = true;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const QString candidate = resolved.isEmpty() ? parts.at(i) : resolved + u'/' + parts.at(i);
            if (found) {
                const auto at = m_existing.constFind(candidate.toCaseFolded());
                found = at != m_existing.cend();
                resolved = found ? *at : candidate;
            } else {
                resolved = candidate;
            }
        }
        return resolved;
    }

    QString absolute(const QString &relative) const { return m_dbDir + u'/' + resolve(relative); }

private:
    QString m_dbDir;
    QHash<QString, QString> m_existing;
};

// One step of the swap as the journal records it: the file at "target" goes
// to "aside" (when there is one) and "staged" takes its place (when given).
struct Move
{
    QString target;
    QString staged;
    QString aside;
};

struct Journal
{
    QString stagingDir;
    QStringList folders; // made by the swap, parents first
    QList<Move> moves;
};

QString journalText(const Journal &journal)
{
    QStringList lines{journalHeader, u"stage\t"_s + journal.stagingDir};
    for (const QString &folder : journal.folders)
        lines.append(u"folder\t"_s + folder);
    for (const Move &move : journal.moves)
        lines.append(u"move\t%1\t%2\t%3"_s.arg(move.target, move.staged, move.aside));
    lines.append(u"end"_s);
    return lines.join(u'\n') + u'\n';
}

std::optional<Journal> parseJournal(const QString &text)
{
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    if (lines.size() < 3 || lines.first() != journalHeader || lines.last() != "end"_L1)
        return std::nullopt;
    Journal journal;
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QStringList fields = lines.at(i).split(u'\t');
        if (fields.first() == "stage"_L1 && fields.size() == 2)
            journal.stagingDir = fields.at(1);
        else if (fields.first() == "folder"_L1 && fields.size() == 2)
            journal.folders.append(fields.at(1));
        else if (fields.first() == "move"_L1 && fields.size() == 4)
            journal.moves.append({fields.at(1), fields.at(2), fields.at(3)});
        else
            return std::nullopt;
    }
    return journal;
}

bool exists(const QString &path)
{
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

// Puts DB back as it was before the swap, whatever step the swap reached;
// running it again after it was itself cut short does no harm.
bool rollBack(const Journal &journal)
{
    bool ok = true;
    for (auto it = journal.moves.crbegin(); it != journal.moves.crend(); ++it) {
        if (!it->aside.isEmpty()) {
            // The old file went aside: whatever is at the target now is new.
            if (exists(it->aside)) {
                if (exists(it->target))
                    ok = QFile::remove(it->target) && ok;
                ok = QFile::rename(it->aside, it->target) && ok;
            }
        } else if (!it->staged.isEmpty() && !exists(it->staged) && exists(it->target)) {
            // There was no old file and the new one was put in place.
            ok = QFile::remove(it->target) && ok;
        }
    }
    for (auto it = journal.folders.crbegin(); it != journal.folders.crend(); ++it)
        QDir().rmdir(*it); // only when empty: a folder that holds files stays
    return ok;
}

void removeStagingFolders(const ProgramFolder &folder)
{
    const QDir root(folder.root());
    for (const QString &name : root.entryList({stagingPrefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        QDir(root.filePath(name)).removeRecursively();
}

// Holds the database with an exclusive lock, so that no other process is in
// the middle of writing it while it is replaced; waits a few seconds for one
// that is.
class DatabaseLock
{
public:
    explicit DatabaseLock(const QString &file) : m_name(u"restore-lock-"_s + QUuid::createUuid().toString(QUuid::Id128))
    {
        if (file.isEmpty() || !QFileInfo(file).isFile()) {
            m_held = true; // nothing to hold
            return;
        }
        const StoreDialect &dialect = fileDialect();
        QSqlDatabase db = QSqlDatabase::addDatabase(dialect.driverName(), m_name);
        dialect.configure(db, file, DataAccess::ReadWrite);
        // Only a lock of another process stops the restore: a damaged
        // database is what a restore is for.
        if (!db.open()) {
            m_held = dialect.failureOf(db.lastError()) != StoreFailure::Busy;
            return;
        }
        QSqlQuery query(db);
        m_held = query.exec(dialect.lockWholeDatabase()) || dialect.failureOf(query.lastError()) != StoreFailure::Busy;
    }
    ~DatabaseLock()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen()) {
                QSqlQuery(db).exec(u"ROLLBACK"_s);
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    DatabaseLock(const DatabaseLock &) = delete;
    DatabaseLock &operator=(const DatabaseLock &) = delete;

    bool held() const { return m_held; }

private:
    QString m_name;
    bool m_held = false;
};

int stopAfterRenames = -1;

RestoreError restore(const ProgramFolder &folder, const QString &archive, QString *detail)
{
    const auto fail = [detail](RestoreError error, const QString &why = {}) {
        if (detail)
            *detail = why;
        return error;
    };
    const DatabaseChoice choice = configuredDatabase(folder);
    if (!choice.error.isEmpty())
        return fail(RestoreError::WriteFailed, choice.error);
    const std::optional<DatabaseUrl> &server = choice.server;
    int zipError = 0;
    ZipHandle zip(zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &zipError));
    if (!zip)
        return fail(RestoreError::NotAnArchive);
    Refusal refusal;
    const std::optional<QList<Entry>> listed = listEntries(zip.get(), refusal);
    if (!listed)
        return fail(refusal.error, refusal.detail);
    const QList<Entry> &entries = *listed;
    const auto database = std::find_if(entries.cbegin(), entries.cend(), [](const Entry &e) {
        return !e.folder && e.relative.compare(u"ZYDB.dat"_s, Qt::CaseInsensitive) == 0;
    });
    if (database == entries.cend())
        return fail(RestoreError::NoDatabase);
    qint64 total = 0;
    for (const Entry &entry : entries)
        total += qint64(entry.size);
    const QStorageInfo disk(folder.root());
    if (disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < total + (qint64(8) << 20))
        return fail(RestoreError::WriteFailed, systemErrorText(ENOSPC));

    // The staging folder is laid out as a program folder: DB\ holds the
    // archive's files, so the start-up's own code can open the database there.
    QTemporaryDir staging(folder.root() + stagingPrefix + u"XXXXXX"_s);
    if (!staging.isValid())
        return fail(RestoreError::WriteFailed, staging.errorString());
    const QString stagedDb = staging.filePath(u"DB"_s);
    QSet<QString> madeFolders;
    const auto ensureFolder = [&](const QString &path) {
        if (madeFolders.contains(path))
            return true;
        if (!makeFolder(path, FileAccess::OwnerOnly))
            return false;
        madeFolders.insert(path);
        return true;
    };
    if (!ensureFolder(stagedDb))
        return fail(RestoreError::WriteFailed);
    for (const Entry &entry : entries) {
        const QString path = stagedDb + u'/' + entry.relative;
        QString why;
        if (entry.folder ? !ensureFolder(path)
                         : !ensureFolder(QFileInfo(path).absolutePath()) || !extractEntry(zip.get(), entry, path, &why))
            return why.isEmpty() ? fail(RestoreError::NotAnArchive) : fail(RestoreError::WriteFailed, why);
    }
    zip.reset();
    if (QString why; !syncStaging(staging.path(), &why))
        return fail(RestoreError::WriteFailed, why);
    // The program opens "DB\ZYDB.dat": the archive's spelling must not hide it.
    if (database->relative != u"ZYDB.dat"_s && !QFile::rename(stagedDb + u'/' + database->relative, stagedDb + u"/ZYDB.dat"_s))
        return fail(RestoreError::WriteFailed);

    const ProgramFolder stage(staging.path());
    if (const QString why = stagedDatabaseRefusal(stage, staging.filePath(u"reference.dat"_s)); !why.isEmpty())
        return fail(RestoreError::NotADatabase, why);

    const QString dbDir = QDir::cleanPath(folder.path(u"DB"_s));
    const QString oldDatabase = folder.path(TDM::databaseFile());
    // On a server the database is loaded there; the other files of DB are
    // swapped as they are beside the file.
    if (server) {
        QString why;
        const ServerLoad loaded = loadIntoServer(*server, stage.path(TDM::databaseFile()), &why);
        if (loaded != ServerLoad::Loaded)
            return fail(loaded == ServerLoad::Busy ? RestoreError::DatabaseInUse : RestoreError::WriteFailed, why);
    }
    const DatabaseLock lock(server ? QString() : oldDatabase);
    if (!lock.held())
        return fail(RestoreError::DatabaseInUse);

    // The whole swap is planned and recorded before the first file moves.
    const TargetResolver resolver(dbDir);
    const QString asideDir = staging.filePath(u"old"_s);
    Journal journal;
    journal.stagingDir = staging.path();
    QSet<QString> plannedFolders;
    const auto planFolder = [&](const QString &path) {
        QStringList missing;
        for (QString p = path; !plannedFolders.contains(p) && !exists(p); p = QFileInfo(p).absolutePath())
            missing.prepend(p);
        for (const QString &p : std::as_const(missing)) {
            plannedFolders.insert(p);
            journal.folders.append(p);
        }
    };
    const auto planMove = [&](const QString &target, const QString &staged) {
        const bool hadOld = exists(target);
        if (hadOld && QFileInfo(target).isDir())
            return false;
        journal.moves.append({target, staged, hadOld ? asideDir + u'/' + QString::number(journal.moves.size()) : QString()});
        return true;
    };
    planFolder(dbDir);
    // The journal of the database being replaced must not be applied to the new one.
    for (const QString &suffix : fileDialect().companionSuffixes()) {
        if (!server && exists(oldDatabase + suffix))
            planMove(oldDatabase + suffix, QString());
    }
    for (const Entry &entry : entries) {
        const bool isDatabase = &entry == &*database;
        if (isDatabase && server)
            continue;
        const QString target = isDatabase ? oldDatabase : resolver.absolute(entry.relative);
        if (entry.folder) {
            planFolder(target);
            continue;
        }
        planFolder(QFileInfo(target).absolutePath());
        if (!planMove(target, stagedDb + u'/' + (isDatabase ? u"ZYDB.dat"_s : entry.relative)))
            return fail(RestoreError::WriteFailed, QDir::toNativeSeparators(target));
    }
    if (!makeFolder(asideDir, FileAccess::OwnerOnly))
        return fail(RestoreError::WriteFailed);
    const QString journalPath = folder.root() + journalName;
    QString why;
    if (!writeFileSafely(journalPath, journalText(journal).toUtf8(), FileAccess::OwnerOnly, &why))
        return fail(RestoreError::WriteFailed, why);

    bool ok = true;
    for (const QString &path : std::as_const(journal.folders)) {
        if (ok && !QFileInfo(path).isDir())
            ok = QDir().mkdir(path);
    }
    int renames = 0;
    // For tests: as if the process were killed here, everything stays as it is.
    const auto stopsHere = [&] {
        if (renames != stopAfterRenames)
            return false;
        stopAfterRenames = -1;
        staging.setAutoRemove(false);
        return true;
    };
    const auto rename = [&](const QString &from, const QString &to) {
        if (stopsHere())
            return false;
        ++renames;
        return QFile::rename(from, to);
    };
    for (const Move &move : std::as_const(journal.moves)) {
        if (!ok)
            break;
        if (!move.aside.isEmpty())
            ok = rename(move.target, move.aside);
        if (ok && !move.staged.isEmpty())
            ok = rename(move.staged, move.target);
    }
    if ((ok && stopsHere()) || !staging.autoRemove())
        return fail(RestoreError::WriteFailed, u"stopped"_s);
    if (!ok) {
        const QString cause = systemErrorText(errno);
        // Only a journal that was carried out may go: else the next start rolls back.
        if (rollBack(journal))
            QFile::remove(journalPath);
        return fail(RestoreError::WriteFailed, cause);
    }
    QFile::remove(journalPath);
    return RestoreError::None;
}

RestoreRecovery recover(const ProgramFolder &folder)
{
    const QString journalPath = folder.root() + journalName;
    RestoreRecovery result = RestoreRecovery::Nothing;
    if (QFileInfo::exists(journalPath)) {
        QFile file(journalPath);
        const std::optional<Journal> journal =
            file.open(QIODevice::ReadOnly) ? parseJournal(QString::fromUtf8(file.readAll())) : std::nullopt;
        file.close();
        // The journal is published whole, so one that cannot be read is no
        // record of ours; DB was never touched under it.
        if (journal && !rollBack(*journal))
            return RestoreRecovery::Failed;
        if (!QFile::remove(journalPath))
            return RestoreRecovery::Failed;
        result = RestoreRecovery::RolledBack;
    }
    removeStagingFolders(folder);
    return result;
}

} // namespace

void stopRestoreAfterRenames(int renames)
{
    stopAfterRenames = renames;
}

RestoreError restoreBackup(const ProgramFolder &folder, const QString &archive, QString *detail)
{
    QLockFile lock(folder.root() + lockName);
    if (!lock.tryLock(5000)) {
        if (detail)
            *detail = u"另一个还原正在进行"_s;
        return RestoreError::DatabaseInUse;
    }
    // A restore cut short before is undone before another one starts.
    if (recover(folder) == RestoreRecovery::Failed) {
        if (detail)
            *detail = u"上次中断的还原无法撤销"_s;
        return RestoreError::WriteFailed;
    }
    return restore(folder, archive, detail);
}

RestoreRecovery recoverInterruptedRestore(const ProgramFolder &folder)
{
    if (!QFileInfo::exists(folder.root() + journalName)
        && QDir(folder.root()).entryList({stagingPrefix + u'*'}, QDir::Dirs | QDir::Hidden).isEmpty())
        return RestoreRecovery::Nothing;
    QLockFile lock(folder.root() + lockName);
    if (!lock.tryLock(0))
        return RestoreRecovery::Nothing; // a restore is running now
    return recover(folder);
}

} // namespace quor
