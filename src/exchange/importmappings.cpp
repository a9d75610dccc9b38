#include "importmappings.h"

#include "common/inifile.h"

#include <QCryptographicHash>
#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// One group per set of captions as clerks vary them: blanks, width and case
// do not make a new set; the order of the columns does not either.
QString groupOf(const QStringList &captions)
{
    QStringList names;
    for (const QString &caption : captions) {
        const QString name = normalizedCaption(caption);
        if (!name.isEmpty())
            names.append(name);
    }
    names.sort();
    const QByteArray key = names.join(QChar(0x1F)).toUtf8();
    return u"map_"_s + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex());
}

} // namespace

QString ImportMappingStore::fileIn(const QString &dbFolder)
{
    return QDir(dbFolder).filePath(u"ImportMaps.ini"_s);
}

std::optional<QStringList> ImportMappingStore::recall(const QStringList &captions, const QList<ImportTarget> &targets,
                                                      const QStringList &fallback) const
{
    const IniFile ini(m_file);
    const QString section = groupOf(captions);
    QStringList mapping = fallback;
    mapping.resize(targets.size());
    bool any = false;
    for (int t = 0; t < targets.size(); ++t) {
        const QString key = targets.at(t).field;
        if (!ini.hasKey(section, key))
            continue;
        any = true;
        // The file keeps values trimmed: the caption is found again by its trimmed text.
        const QString column = ini.value(section, key);
        const auto found = std::find_if(captions.cbegin(), captions.cend(),
                                        [&](const QString &c) { return !column.isEmpty() && c.trimmed() == column; });
        if (column.isEmpty())
            mapping[t].clear();
        else if (found != captions.cend())
            mapping[t] = *found;
    }
    if (!any)
        return std::nullopt;
    return mapping;
}

bool ImportMappingStore::remember(const QStringList &captions, const QList<ImportTarget> &targets,
                                  const QStringList &mapping) const
{
    IniFile ini(m_file);
    const QString section = groupOf(captions);
    for (int t = 0; t < targets.size(); ++t)
        ini.setValue(section, targets.at(t).field, mapping.value(t));
    return ini.save(FileAccess::OwnerOnly);
}

} // namespace quor
