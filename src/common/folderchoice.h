#pragma once

#include "programfolder.h"

#include <optional>

namespace quor {

// Where a program may keep its data. The program names these for the running
// executable; tests name temporary folders.
struct FolderPlaces
{
    QString executableFolder; // the folder of quor / quor-cli
    QString given;            // --folder, empty when not given
    QString dataHome;         // $XDG_DATA_HOME, or ~/.local/share
    QString sharedFolder;     // the installed program's files: <prefix>/share/quor

    static FolderPlaces ofRunningProgram(const QString &given = {});
};

// The program folder. --folder wins; a portable copy (an executable folder the
// user may write to, not an installed program) is its own program folder;
// an installed program keeps each user's data in dataHome/quor, reading
// templates and help from the shared folder, and the user's database is
// copied from the shipped initial one at the first start. No value, and the
// reason in "error", when that folder cannot be made.
std::optional<ProgramFolder> chooseProgramFolder(const FolderPlaces &places, QString *error = nullptr);

// Whether the executable folder is an installed program's: read-only, or
// beside a shared folder and without a database of its own (root running
// /usr/bin/quor must not put a database into /usr/bin).
bool isInstalledProgram(const FolderPlaces &places);

} // namespace quor
