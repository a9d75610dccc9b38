#include "bulkinsert.h"

#include "datamodule.h"

using namespace Qt::Literals::StringLiterals;

namespace quor {

BulkInsert::BulkInsert(TDM &dm, const QString &table, const QStringList &fields)
    : m_closed(u"Unable to prepare the insert"_s, {}, QSqlError::ConnectionError)
{
    if (dm.isOpen())
        m_inserter = dm.dialect().bulkInserter(dm.ADOLocal(), table, fields);
}

} // namespace quor
