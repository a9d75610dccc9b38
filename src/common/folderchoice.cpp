/*
 * Decides which folder the program works from and, for an installed program, prepares a per-user
 * folder. FolderPlaces gathers the executable folder, the given folder, the data home and the
 * shared install folder. isInstalledProgram judges from these whether the executable folder can
 * serve as the program folder. chooseProgramFolder prefers a given folder, then the executable
 * folder. Otherwise it uses a user folder under the data home, copying the initial database into
 * it on first use.
 */
#include "folderchoice.h"

#include "safefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

const QString kDatabase = u"DB/ZYDB.dat"_s;

// The user's folder on the first start: the database from the shipped one
// (private, as every database), and an RPT folder for the chosen skin.
bool prepareUserFolder(const ProgramFolder &userFolder, const ProgramFolder &shared, QString *error)
{
    // Built from the root alone, so the exists and path calls below look only in the user's own
    // folder.
    const ProgramFolder user(userFolder.root()); // its own files, never the shared ones
    if (!makeFolder(user.root(), FileAccess::OwnerOnly, error) || !makeFolder(user.path(u"DB"_s), FileAccess::OwnerOnly, error)
        || !makeFolder(user.path(u"RPT"_s), FileAccess::Default, error))
        return false;
    // The folders are made on every call, but an existing database is never overwritten.
    if (user.exists(kDatabase))
        return true;
    QFile initial(shared.path(kDatabase));
    if (!initial.open(QIODevice::ReadOnly)) {
        if (error)
            *error = u"无法读取初始数据库 "_s + initial.fileName() + u"："_s + initial.errorString();
        return false;
    }
    const QByteArray bytes = initial.readAll();
    // readAll returns no error of its own, so the file's error state is checked after it.
    if (initial.error() != QFile::NoError) {
        if (error)
            *error = u"无法读取初始数据库 "_s + initial.fileName() + u"："_s + initial.errorString();
        return false;
    }
    // The copy of the initial database is written with owner-only access.
    return writeFileSafely(user.path(kDatabase), bytes, FileAccess::OwnerOnly, error);
}

} // namespace

FolderPlaces FolderPlaces::ofRunningProgram(const QString &given)
{
    FolderPlaces places;
    places.executableFolder = QCoreApplication::applicationDirPath();
    places.given = given;
    places.dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is treated as unset, and the program falls back to ~/.local/share.
    if (places.dataHome.isEmpty() || QDir::isRelativePath(places.dataHome))
        places.dataHome = QDir::homePath() + u"/.local/share"_s;
    // For example, an executable in /usr/bin gives /usr/share/quor.
    places.sharedFolder = QDir::cleanPath(places.executableFolder + u"/../share/quor"_s);
    return places;
}

bool isInstalledProgram(const FolderPlaces &places)
{
    const QFileInfo executable(places.executableFolder);
    // An executable folder that cannot be written counts as installed, whatever else is there.
    if (!executable.isWritable())
        return true;
    // A writable executable folder counts as installed only when the shared folder exists and the
    // executable folder has no DB folder of its own.
    return QFileInfo(places.sharedFolder).isDir() && !ProgramFolder(places.executableFolder).exists(u"DB"_s);
}

std::optional<ProgramFolder> chooseProgramFolder(const FolderPlaces &places, QString *error)
{
    // A given folder is used as it is, with no checks and no preparation.
    if (!places.given.isEmpty())
        return ProgramFolder(places.given);
    if (!isInstalledProgram(places))
        return ProgramFolder(places.executableFolder);
    // A read-only copy without an installation beside it shares its own files.
    const QString shared = QFileInfo(places.sharedFolder).isDir() ? places.sharedFolder : places.executableFolder;
    const ProgramFolder user(places.dataHome + u"/quor"_s, shared);
    if (!prepareUserFolder(user, ProgramFolder(shared), error))
        return std::nullopt;
    return user;
}

} // namespace quor
