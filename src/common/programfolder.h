#pragma once

#include <QString>

namespace quor {

// The folder the program runs from. The program names its files the Windows way
// ("DB\ZYDB.dat", "rpt\Skin.Skn") and not always in the same letter case, so a
// relative name is resolved against what exists on disk without regard to case.
class ProgramFolder
{
public:
    ProgramFolder() = default;
    explicit ProgramFolder(const QString &root);
    // A folder of one user beside the installed program's shared files: the
    // templates (RPT) and help (Help) the user has no own copy of are read
    // from "sharedRoot".
    ProgramFolder(const QString &root, const QString &sharedRoot);

    // Absolute path, ending with '/'.
    QString root() const { return m_root; }
    // The installed program's shared files, ending with '/'; empty for a
    // self-contained folder.
    QString sharedRoot() const { return m_shared; }
    bool isNull() const { return m_root.isEmpty(); }

    // Absolute path of a relative name; parts that do not exist yet keep the
    // letters as written, so a new file is created with the program's own name.
    // A template or help file only the shared files hold is found there.
    QString path(const QString &relative) const;
    bool exists(const QString &relative) const;

private:
    QString m_root;
    QString m_shared;
};

// Joins "relative" (separated by '\' or '/') to "base", matching every part
// against the directory entries without regard to case.
QString resolveCaseInsensitive(const QString &base, const QString &relative);

} // namespace quor
