#include "importmappings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSettings>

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
    QSettings ini(m_file, QSettings::IniFormat);
    ini.beginGroup(groupOf(captions));
    if (ini.childKeys().isEmpty())
        return std::nullopt;
    QStringList mapping = fallback;
    mapping.resize(targets.size());
    for (int t = 0; t < targets.size(); ++t) {
        const QString key = targets.at(t).field.toUpper();
        if (!ini.contains(key))
            continue;
        const QString column = ini.value(key).toString();
        if (column.isEmpty() || captions.contains(column))
            mapping[t] = column;
    }
    return mapping;
}

bool ImportMappingStore::remember(const QStringList &captions, const QList<ImportTarget> &targets,
                                  const QStringList &mapping) const
{
    QSettings ini(m_file, QSettings::IniFormat);
    ini.beginGroup(groupOf(captions));
    ini.remove(QString());
    for (int t = 0; t < targets.size(); ++t)
        ini.setValue(targets.at(t).field.toUpper(), mapping.value(t));
    ini.endGroup();
    ini.sync();
    return ini.status() == QSettings::NoError;
}

} // namespace quor
