/*
 * Decides whether the database in a staged program folder is one of this program's. schemaOf opens
 * a file read-only on a throwaway connection, can run the store's integrity check, and collects
 * each object as a case-folded "type name" key and each table's folded column names; read turns
 * false when any listing fails. stagedDatabaseRefusal checks the staged file before writing to it,
 * brings it up to date with the structure update, then compares it with a newly created reference
 * database.
 */
#include "restorecheck.h"

#include "datamodule.h"
#include "newdatabase.h"
#include "structupdate.h"

#include "common/silentmessages.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// The objects of a database by type and folded name, and the folded columns of
// each table; the store's own objects left out.
struct Schema
{
    bool read = false;
    QSet<QString> objects; // "type name"
    QHash<QString, QSet<QString>> columns;
};

Schema schemaOf(const QString &file, bool check, QString *integrity)
{
    const StoreDialect &dialect = fileDialect();
    Schema schema;
    // A unique connection name keeps this check from clashing with any other connection on the
    // same driver.
    const QString name = u"restore-check-"_s + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(dialect.driverName(), name);
        dialect.configure(db, file, DataAccess::ReadOnly);
        if (db.open()) {
            if (check && integrity)
                *integrity = dialect.integrityCheck(db);
            const std::optional<QList<StoreObject>> objects = dialect.objects(db);
            // The read flag tells a listing that failed apart from a database that simply has no
            // objects.
            schema.read = objects.has_value();
            for (const StoreObject &object : objects.value_or(QList<StoreObject>())) {
                // Keys look like "table tgz"; folding makes "TGZ" and "tgz" the same entry.
                schema.objects.insert(object.type + u' ' + object.name.toCaseFolded());
                if (object.type != "table"_L1)
                    continue;
                const std::optional<QStringList> columns = dialect.columns(db, object.name);
                // A single table whose columns cannot be listed makes the whole schema unread.
                if (!columns) {
                    schema.read = false;
                    break;
                }
                QSet<QString> &folded = schema.columns[object.name.toCaseFolded()];
                for (const QString &column : *columns)
                    folded.insert(column.toCaseFolded());
            }
            db.close();
        }
    }
    // Removed only after the block has ended, so no QSqlDatabase handle to the connection is still
    // alive.
    QSqlDatabase::removeDatabase(name);
    return schema;
}

} // namespace

QString stagedDatabaseRefusal(const ProgramFolder &stage, const QString &reference)
{
    const QString file = stage.path(TDM::databaseFile());
    QString integrity;
    const Schema before = schemaOf(file, true, &integrity);
    // Anything but exactly "ok" is refused, including an empty result from a file that did not
    // open.
    if (!before.read || integrity != "ok"_L1)
        return u"数据库已损坏或不是数据库文件（完整性检查没有通过）"_s;
    // Checked before anything runs on it: a trigger would fire on the
    // structure update's own writes.
    for (const QString &object : before.objects) {
        if (!object.startsWith("table "_L1) && !object.startsWith("index "_L1))
            return u"数据库中有本系统不使用的对象（%1），可能被改动过"_s.arg(object);
    }
    // These names are folded, matching the keys of columns.
    for (const QString &table : {u"tgzmonth"_s, u"tgz"_s, u"tgzset"_s, u"tgsmodel"_s, u"tpara"_s}) {
        if (!before.columns.contains(table))
            return u"数据库不是本系统的数据库（缺少数据表 %1）"_s.arg(table);
    }

    // An older database gets what the program adds at start-up.
    {
        SilentMessages quiet;
        TDM dm(stage, quiet);
        if (!dm.isOpen())
            return u"无法打开备份中的数据库"_s;
        // Updating the staged copy makes the later comparison see the database as start-up would
        // leave it.
        StructUpdate(dm);
        // Closed before schemaOf reopens the same file read-only.
        dm.close();
    }

    QString error;
    if (!createDatabase(reference, &error))
        return u"无法建立用于比较的数据库：%1"_s.arg(error);
    const Schema expected = schemaOf(reference, false, nullptr);
    const Schema after = schemaOf(file, false, nullptr);
    if (!expected.read || !after.read)
        return u"无法读取数据库的结构"_s;
    for (const QString &object : after.objects) {
        if (!expected.objects.contains(object))
            return u"数据库中有本系统不使用的对象（%1），可能被改动过"_s.arg(object);
    }
    // Only the reference's tables and columns are required, so extra columns in a staged table
    // pass; extra tables are already refused by the object check.
    for (auto it = expected.columns.cbegin(); it != expected.columns.cend(); ++it) {
        const auto found = after.columns.constFind(it.key());
        if (found == after.columns.cend())
            return u"数据库缺少数据表 %1，无法升级到本版本"_s.arg(it.key());
        for (const QString &column : it.value()) {
            if (!found->contains(column))
                return u"数据库的数据表 %1 缺少列 %2，无法升级到本版本"_s.arg(it.key(), column);
        }
    }
    // An empty string means the database is accepted.
    return QString();
}

} // namespace quor
