#pragma once

#include "importsheet.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quor {

// The mappings chosen in the import window, remembered per set of worksheet
// captions in an ini file of the DB folder: it goes into every backup and
// comes back with a restore, and needs no change of the database.
class ImportMappingStore
{
public:
    explicit ImportMappingStore(QString file) : m_file(std::move(file)) {}
    // The file in the DB folder.
    static QString fileIn(const QString &dbFolder);

    // The mapping remembered for these captions, one entry per target (a
    // target the remembered mapping does not name keeps "fallback"; a column
    // the captions no longer hold is not taken). No value when none is remembered.
    std::optional<QStringList> recall(const QStringList &captions, const QList<ImportTarget> &targets,
                                      const QStringList &fallback) const;
    // Remembers the mapping for these captions; false when the file cannot be written.
    bool remember(const QStringList &captions, const QList<ImportTarget> &targets, const QStringList &mapping) const;

private:
    QString m_file;
};

} // namespace quor
