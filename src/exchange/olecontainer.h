#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace quor {

// The storages and streams of an OLE2 compound file, held in memory. libgsf
// reads and writes the container (including streams small enough to live in
// the mini stream); what the streams hold is the caller's.
class CompoundFile
{
public:
    struct Entry
    {
        QString name;
        bool storage = false;
        QByteArray data;       // a stream's bytes
        QList<Entry> children; // a storage's entries
    };

    static std::optional<CompoundFile> read(const QByteArray &file, QString *error = nullptr);

    // The stream of that name directly in the root storage; case is ignored, as
    // the format does.
    const QByteArray *stream(const QString &name) const;
    // Replaces or adds a stream of the root storage.
    void setStream(const QString &name, const QByteArray &data);

    QList<Entry> &entries() { return m_entries; }
    const QList<Entry> &entries() const { return m_entries; }

    // The whole compound file; no value when libgsf refused it.
    std::optional<QByteArray> write(QString *error = nullptr) const;

private:
    QList<Entry> m_entries;
    QByteArray m_classId; // 16 bytes of the root storage, or empty
};

// Writes workbook bytes to a file, replacing it as a whole only when every byte
// reached the disk; the file is its owner's alone (workbooks hold wage data).
bool saveFileBytes(const QString &path, const QByteArray &bytes, QString *error);

} // namespace quor
