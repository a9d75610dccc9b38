#include "backup.h"

#include "datamodule.h"

#include "common/safefile.h"
#include "common/textfile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

#include <zip.h>

#include <algorithm>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// The journal files SQLite keeps beside a database while it writes: never
// archived (the snapshot is complete without them) and never left beside a
// restored database, which they would spoil.
const QStringList sidecarSuffixes = {u"-journal"_s, u"-wal"_s, u"-shm"_s};

QByteArray fileSystemName(const QString &path)
{
    return QFile::encodeName(path);
}

// "ok" for a sound database; "damaged" when SQLite finds the file malformed
// while checking it; empty when the check could not run (busy, closed).
QString integrityCheck(QSqlDatabase db)
{
    QSqlQuery query(db);
    if (query.exec(u"PRAGMA integrity_check"_s) && query.next())
        return query.value(0).toString();
    const QString code = query.lastError().nativeErrorCode();
    // SQLITE_CORRUPT and SQLITE_NOTADB
    return code == "11"_L1 || code == "26"_L1 ? u"damaged"_s : QString();
}

struct ZipCloser
{
    void operator()(zip_t *archive) const
    {
        if (archive)
            zip_discard(archive);
    }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

struct SourceFile
{
    QString path;     // on disk
    QString relative; // inside the archive, '/' separated
};

} // namespace

QString backupFileName(const QDate &date)
{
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
    return detail.isEmpty() ? failed : failed + u'\r' + detail;
}

QString restoreErrorMessage(RestoreError error)
{
    return error == RestoreError::None ? QString::fromUtf16(backuptext::restored)
                                       : QString::fromUtf16(backuptext::restoreFailed);
}

BackupError writeBackup(const TDM &dm, const QString &archive, QString *detail)
{
    const QString targetPath = QFileInfo(archive).absoluteFilePath();
    const auto failed = [&](const QString &reason) {
        if (detail)
            *detail = reason;
        return BackupError::WriteFailed;
    };
    if (!dm.isOpen())
        return BackupError::DatabaseClosed;
    const QString ok = integrityCheck(dm.ADOLocal());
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
        if (path == databaseFile || path == targetPath)
            continue;
        if (std::any_of(sidecarSuffixes.begin(), sidecarSuffixes.end(),
                        [&](const QString &s) { return path == databaseFile + s; }))
            continue;
        files.append({path, relative});
    }

    // The snapshot: VACUUM INTO reads the database in one read transaction.
    QTemporaryDir snapshotDir;
    const QString snapshot = snapshotDir.filePath(u"ZYDB.dat"_s);
    {
        QSqlQuery query(dm.ADOLocal());
        if (!snapshotDir.isValid() || !runQuery(query, u"VACUUM INTO ?"_s, {snapshot}))
            return failed(u"无法在临时文件夹 %1 中建立数据库快照：%2"_s.arg(
                QDir::toNativeSeparators(QDir::tempPath()), query.lastError().text()));
    }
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
        zip_error_t *why = zip ? zip_get_error(zip.get()) : &opening;
        const QString reason = zip_error_system_type(why) == ZIP_ET_SYS
                                   ? systemErrorText(zip_error_code_system(why))
                                   : QString::fromUtf8(zip_error_strerror(why));
        zip_error_fini(&opening);
        return failed(u"无法写入文件 %1：%2"_s.arg(QDir::toNativeSeparators(targetPath), reason));
    };
    if (!zip)
        return zipFailed();
    std::sort(folders.begin(), folders.end());
    for (const QString &folder : std::as_const(folders)) {
        if (zip_dir_add(zip.get(), folder.toUtf8().constData(), ZIP_FL_ENC_UTF_8) < 0)
            return zipFailed();
    }
    for (const SourceFile &file : std::as_const(files)) {
        zip_source_t *source = zip_source_file(zip.get(), fileSystemName(file.path).constData(), 0, -1);
        if (!source)
            return zipFailed();
        if (zip_file_add(zip.get(), file.relative.toUtf8().constData(), source,
                         ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE)
            < 0) {
            zip_source_free(source);
            return zipFailed();
        }
    }
    // zip_close writes everything (through a temporary file of its own) and
    // frees the handle only on success.
    if (zip_close(zip.get()) != 0)
        return zipFailed();
    zip.release();
    if (!part.commit())
        return failed(part.errorString());
    return BackupError::None;
}

namespace {

struct Entry
{
    zip_uint64_t index = 0;
    QString relative; // '/' separated, without "." parts
    bool folder = false;
    zip_uint64_t size = 0;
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
    for (const QString &part : name.split(QRegularExpression(u"[/\\\\]"_s))) {
        if (part == ".."_L1)
            return std::nullopt;
        if (part.isEmpty() || part == "."_L1)
            continue;
        if (part.contains(QChar(0)))
            return std::nullopt;
        parts.append(part);
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(u'/');
}

bool extractEntry(zip_t *zip, const Entry &entry, const QString &path)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    zip_file_t *in = zip_fopen_index(zip, entry.index, 0);
    if (!in)
        return false;
    QFile out(path);
    bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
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
        ok = out.write(buffer, n) == n;
    }
    if (zip_fclose(in) != 0)
        ok = false;
    out.close();
    return ok && out.error() == QFile::NoError && total == entry.size;
}

bool isProgramDatabase(const QString &file)
{
    const QString name = u"restore-check-"_s + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setConnectOptions(u"QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"_s);
        db.setDatabaseName(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + u"?mode=ro"_s);
        if (db.open()) {
            QSet<QString> tables;
            QSqlQuery query(db);
            if (query.exec(u"select name from sqlite_master where type='table'"_s)) {
                while (query.next())
                    tables.insert(query.value(0).toString().toLower());
            }
            query.finish();
            const QStringList required = {u"tgzmonth"_s, u"tgz"_s, u"tgzset"_s, u"tgsmodel"_s, u"tpara"_s};
            ok = std::all_of(required.begin(), required.end(), [&](const QString &t) { return tables.contains(t); })
                && integrityCheck(db) == "ok"_L1;
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Puts the staged files into DB. Every file it replaces is first moved aside,
// so that a failure half way can put everything back.
class Mover
{
public:
    explicit Mover(const QString &asideDir) : m_asideDir(asideDir) {}

    bool ensureFolder(const QString &path)
    {
        if (QFileInfo(path).isDir())
            return true;
        if (QFileInfo::exists(path))
            return false;
        QStringList missing;
        for (QString p = path; !QFileInfo::exists(p); p = QFileInfo(p).absolutePath())
            missing.prepend(p);
        for (const QString &p : std::as_const(missing)) {
            if (!QDir().mkdir(p))
                return false;
            m_created.prepend(p);
        }
        return true;
    }

    bool moveAside(const QString &path)
    {
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return true;
        if (QFileInfo(path).isDir())
            return false;
        const QString aside = m_asideDir + u'/' + QString::number(m_aside.size());
        if (!QFile::rename(path, aside))
            return false;
        m_aside.append({path, aside});
        return true;
    }

    bool place(const QString &staged, const QString &path)
    {
        if (!ensureFolder(QFileInfo(path).absolutePath()) || !moveAside(path) || !QFile::rename(staged, path))
            return false;
        m_placed.append(path);
        return true;
    }

    void undo()
    {
        for (const QString &path : std::as_const(m_placed))
            QFile::remove(path);
        for (auto it = m_aside.crbegin(); it != m_aside.crend(); ++it)
            QFile::rename(it->second, it->first);
        for (const QString &folder : std::as_const(m_created))
            QDir().rmdir(folder);
    }

private:
    QString m_asideDir;
    QList<std::pair<QString, QString>> m_aside; // original path, where it went
    QStringList m_placed;
    QStringList m_created; // deepest first
};

} // namespace

RestoreError restoreBackup(const ProgramFolder &folder, const QString &archive)
{
    int zipError = 0;
    ZipHandle zip(zip_open(fileSystemName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &zipError));
    if (!zip)
        return RestoreError::NotAnArchive;

    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    if (count < 0)
        return RestoreError::NotAnArchive;
    QList<Entry> entries;
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(zip.get(), i, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            return RestoreError::NotAnArchive;
        const char *raw = zip_get_name(zip.get(), i, ZIP_FL_ENC_RAW);
        if (!raw)
            return RestoreError::NotAnArchive;
        // Names are UTF-8 in our archives; archives made on Chinese Windows carry GBK.
        const QString name = decodeText(QByteArray(raw));
        const std::optional<QString> relative = safeEntryName(name);
        if (!relative)
            return RestoreError::UnsafeEntry;
        const bool isFolder = name.endsWith(u'/') || name.endsWith(u'\\');
        // A journal beside the database would be rolled into the restored one at
        // its next opening; it is never part of a backup of ours.
        if (std::any_of(sidecarSuffixes.begin(), sidecarSuffixes.end(), [&](const QString &suffix) {
                return relative->compare(u"ZYDB.dat"_s + suffix, Qt::CaseInsensitive) == 0;
            }))
            continue;
        entries.append({i, *relative, isFolder, stat.size});
    }

    const auto database = std::find_if(entries.cbegin(), entries.cend(), [](const Entry &e) {
        return !e.folder && e.relative.compare(u"ZYDB.dat"_s, Qt::CaseInsensitive) == 0;
    });
    if (database == entries.cend())
        return RestoreError::NoDatabase;

    // Staging and the set-aside folder live in the program folder, on the same
    // disk as DB, so that the final moves are renames.
    QTemporaryDir staging(folder.root() + u".restore-XXXXXX"_s);
    if (!staging.isValid())
        return RestoreError::WriteFailed;
    for (const Entry &entry : std::as_const(entries)) {
        const QString path = staging.filePath(entry.relative);
        if (entry.folder) {
            if (!QDir().mkpath(path))
                return RestoreError::NotAnArchive;
        } else if (!extractEntry(zip.get(), entry, path)) {
            // Out of space shows as a write failure too; either way nothing in DB changed.
            return RestoreError::NotAnArchive;
        }
    }
    zip.reset();

    if (!isProgramDatabase(staging.filePath(database->relative)))
        return RestoreError::NotADatabase;

    const QString dbDir = QDir::cleanPath(folder.path(u"DB"_s));
    QTemporaryDir aside(folder.root() + u".restore-old-XXXXXX"_s);
    if (!aside.isValid())
        return RestoreError::WriteFailed;
    Mover mover(aside.path());
    bool ok = mover.ensureFolder(dbDir);

    // The journal of the database being replaced must not be applied to the new one.
    const QString oldDatabase = resolveCaseInsensitive(dbDir, database->relative);
    for (const QString &suffix : sidecarSuffixes) {
        if (ok)
            ok = mover.moveAside(oldDatabase + suffix);
    }
    for (const Entry &entry : std::as_const(entries)) {
        if (!ok)
            break;
        const QString target = resolveCaseInsensitive(dbDir, entry.relative);
        ok = entry.folder ? mover.ensureFolder(target) : mover.place(staging.filePath(entry.relative), target);
    }
    if (!ok) {
        mover.undo();
        return RestoreError::WriteFailed;
    }
    return RestoreError::None;
}

} // namespace quor
