#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace quor {

// A record set a report binds to by name: rows of named fields.
class RavDataConnection
{
public:
    virtual ~RavDataConnection() = default;
    virtual int recordCount() const = 0;
    // The printed text of a field of record "row" ("format" as a data text gives
    // it, may be empty); empty for a field the record set does not have.
    virtual QString fieldText(int row, const QString &field, const QString &format) const = 0;
};

// Rows of values under one list of field names, looked up without regard to case.
// Amounts (floating-point values) print with "decimals" places unless the data
// text names a format; whole numbers and texts print as they are.
class RavRowsConnection : public RavDataConnection
{
public:
    explicit RavRowsConnection(const QStringList &fields = {}, int decimals = 2);

    void setDecimals(int decimals) { m_decimals = decimals; }
    void addRow(const QVariantList &values);
    // A row given as field -> value; fields the connection lacks are added.
    void addRow(const QVariantHash &values);

    QStringList fields() const { return m_fields; }
    int fieldIndex(const QString &field) const;
    QVariant value(int row, const QString &field) const;

    int recordCount() const override { return int(m_rows.size()); }
    QString fieldText(int row, const QString &field, const QString &format) const override;

private:
    QStringList m_fields;
    QHash<QString, int> m_index; // lower-case name -> column
    QList<QVariantList> m_rows;
    int m_decimals;
};

} // namespace quor
