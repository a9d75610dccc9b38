#include "programfolder.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

QString withSlash(QString path)
{
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

// The entry of "dir" named "name" in any letter case; an exact match wins, then
// the first in sorted order so that the choice does not depend on the file system.
QString matchEntry(const QString &dir, const QString &name)
{
    if (QFileInfo::exists(dir + name))
        return name;
    QDir d(dir);
    if (!d.exists())
        return name;
    QStringList entries = d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
    for (const QString &entry : std::as_const(entries)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return name;
}

// Only the files the package ships read-only are shared; the database and
// everything the program writes stay the user's.
bool isSharedName(const QString &relative)
{
    const QString first = QString(relative).replace(u'\\', u'/').section(u'/', 0, 0, QString::SectionSkipEmpty);
    return first.compare("RPT"_L1, Qt::CaseInsensitive) == 0 || first.compare("Help"_L1, Qt::CaseInsensitive) == 0;
}

} // namespace

ProgramFolder::ProgramFolder(const QString &root)
    : m_root(withSlash(QDir::cleanPath(QFileInfo(root).absoluteFilePath())))
{
}

ProgramFolder::ProgramFolder(const QString &root, const QString &sharedRoot)
    : ProgramFolder(root)
{
    if (!sharedRoot.isEmpty())
        m_shared = withSlash(QDir::cleanPath(QFileInfo(sharedRoot).absoluteFilePath()));
}

QString ProgramFolder::path(const QString &relative) const
{
    const QString own = resolveCaseInsensitive(m_root, relative);
    if (m_shared.isEmpty() || QFileInfo::exists(own) || !isSharedName(relative))
        return own;
    const QString shared = resolveCaseInsensitive(m_shared, relative);
    return QFileInfo::exists(shared) ? shared : own;
}

bool ProgramFolder::exists(const QString &relative) const
{
    return QFileInfo::exists(path(relative));
}

QString resolveCaseInsensitive(const QString &base, const QString &relative)
{
    QString current = withSlash(base);
    const QStringList parts = QString(relative).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        if (part == "."_L1)
            continue;
        if (part == ".."_L1) {
            current = withSlash(QDir::cleanPath(current + ".."_L1));
            continue;
        }
        current += matchEntry(current, part);
        if (i + 1 < parts.size())
            current += u'/';
    }
    if (parts.isEmpty() || relative.endsWith(u'\\') || relative.endsWith(u'/'))
        return withSlash(current);
    return current;
}

} // namespace quor
