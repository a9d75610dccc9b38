/*
 * Builds and reads back the archives and databases that the backup tests hand to restore. writeZip
 * stores entries verbatim with libzip, and fileBytes and scalar read back a file or one query
 * result. programDatabase yields a changed program database as bytes, and withDeclaredSize
 * rewrites the size fields of a zip.
 */
#include "backuptest.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>
#include <QtEndian>

#include "support/testfolder.h"

#include <zip.h>

using namespace Qt::Literals::StringLiterals;

// A zip with the given entries, written as they are (also unsafe names).
void writeZip(const QString &path, const QList<std::pair<QByteArray, QByteArray>> &entries)
{
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QVERIFY(zip);
    for (const auto &[name, bytes] : entries) {
        // libzip takes the buffer at close; keep a copy alive until then.
        char *copy = static_cast<char *>(malloc(size_t(bytes.size())));
        memcpy(copy, bytes.constData(), size_t(bytes.size()));
        // With the last argument 1, libzip frees the copy itself once the archive is written.
        zip_source_t *source = zip_source_buffer(zip, copy, zip_uint64_t(bytes.size()), 1);
        // ZIP_FL_ENC_RAW stores the name bytes as given, so GBK names, backslashes and unsafe
        // paths reach the archive unchanged.
        QVERIFY(zip_file_add(zip, name.constData(), source, ZIP_FL_ENC_RAW) >= 0);
    }
    QVERIFY(zip_close(zip) == 0);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString scalar(const QString &databaseFile, const QString &sql)
{
    // A fresh connection name per call keeps this connection apart from any other.
    const QString name = QUuid::createUuid().toString();
    QString value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(databaseFile);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                value = q.value(0).toString();
        }
    }
    // The inner block has already destroyed the handle and the query, as removeDatabase needs.
    QSqlDatabase::removeDatabase(name);
    return value;
}


QByteArray programDatabase(const QStringList &statements)
{
    TestFolder source;
    for (const QString &statement : statements)
        source.exec(statement);
    return fileBytes(source.databasePath());
}

QByteArray withDeclaredSize(QByteArray zip, quint32 size)
{
    // Every match of the signature is patched, and the search resumes 4 bytes on. Offsets 22 and
    // 24 are the uncompressed-size fields of a local header and of a central directory header.
    const auto patch = [&](const char *signature, int offset) {
        for (qsizetype at = zip.indexOf(signature); at >= 0; at = zip.indexOf(signature, at + 4))
            qToLittleEndian(size, zip.data() + at + offset);
    };
    patch("PK\x03\x04", 22);
    patch("PK\x01\x02", 24);
    return zip;
}
