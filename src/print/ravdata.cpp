/*
 * Holds rows of values under field names that are looked up without regard to case, and turns a
 * field of a row into its printed text. The index maps each lower-cased name to its column. List
 * rows are fitted to the field count when added, while hash rows may add new fields. fieldText
 * picks the text form from the value's type and the optional format.
 */
#include "ravdata.h"

#include "common/numtext.h"

#include <QDateTime>

namespace quor {

RavRowsConnection::RavRowsConnection(const QStringList &fields, int decimals)
    : m_decimals(decimals)
{
    for (const QString &field : fields) {
        // A name repeated in any case is kept once, at its first position, so {"ID", "id"} gives
        // one field.
        if (fieldIndex(field) >= 0)
            continue;
        m_index.insert(field.toLower(), int(m_fields.size()));
        m_fields.append(field);
    }
}

int RavRowsConnection::fieldIndex(const QString &field) const
{
    return m_index.value(field.toLower(), -1);
}

void RavRowsConnection::addRow(const QVariantList &values)
{
    QVariantList row = values;
    // A short row is padded with nulls and a long one is cut. Rows added before a hash row brought
    // new fields stay shorter, which value() reads as null.
    row.resize(m_fields.size());
    m_rows.append(row);
}

void RavRowsConnection::addRow(const QVariantHash &values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (fieldIndex(it.key()) < 0) {
            m_index.insert(it.key().toLower(), int(m_fields.size()));
            m_fields.append(it.key());
        }
    }
    QVariantList row(m_fields.size());
    // Every key has a column by now, because the loop above added the missing ones.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        row[fieldIndex(it.key())] = it.value();
    m_rows.append(row);
}

QVariant RavRowsConnection::value(int row, const QString &field) const
{
    const int column = fieldIndex(field);
    if (row < 0 || row >= m_rows.size() || column < 0)
        return {};
    const QVariantList &values = m_rows.at(row);
    return column < values.size() ? values.at(column) : QVariant();
}

static int decimalsOfFormat(const QString &format)
{
    const qsizetype point = format.indexOf(u'.');
    // Counts the characters after the first dot: "0.00" gives 2, and "0" or "#" gives 0.
    return point < 0 ? 0 : int(format.size() - point - 1);
}

QString RavRowsConnection::fieldText(int row, const QString &field, const QString &format) const
{
    const QVariant v = value(row, field);
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return formatFixed(v.toDouble(), format.isEmpty() ? m_decimals : decimalsOfFormat(format));
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Whole numbers print as they are unless a format is given, in which case "0.0" turns 5
        // into "5.0".
        return format.isEmpty() ? v.toString() : formatFixed(v.toDouble(), decimalsOfFormat(format));
    case QMetaType::QDateTime:
        // A date without a format prints as its day only.
        return v.toDateTime().toString(format.isEmpty() ? QStringLiteral("yyyy-MM-dd") : format);
    default:
        return v.toString();
    }
}

} // namespace quor
