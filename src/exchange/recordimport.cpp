#include "recordimport.h"

#include "common/numtext.h"

using namespace Qt::Literals::StringLiterals;

namespace quor {

int findField(const QStringList &columnNames, const QString &name)
{
    for (int i = 0; i < columnNames.size(); ++i) {
        if (columnNames.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QStringList autoMapColumns(const QList<ImportTarget> &targets, const QStringList &columnNames,
                           const QStringList &current)
{
    QStringList mapping;
    for (int t = 0; t < targets.size(); ++t) {
        const int column = findField(columnNames, targets.at(t).caption);
        mapping.append(column >= 0 ? columnNames.at(column) : current.value(t));
    }
    return mapping;
}

const QSet<QString> &wageNumberFields()
{
    static const QSet<QString> fields = [] {
        QSet<QString> f{u"WorkDays"_s, u"HourCount"_s, u"OneDayMOney"_s,
                        u"YFTotal"_s, u"KKTotal"_s,  u"GZTotal"_s};
        for (int i = 1; i <= 30; ++i)
            f.insert(u"GZ"_s + QString::number(i));
        for (int i = 1; i <= 15; ++i)
            f.insert(u"KK"_s + QString::number(i));
        return f;
    }();
    return fields;
}

RecordImport::RecordImport(QList<ImportTarget> targets, QStringList mapping, QString month, QDateTime now,
                           QSet<QString> numberFields)
    : m_targets(std::move(targets))
    , m_mapping(std::move(mapping))
    , m_month(std::move(month))
    , m_now(std::move(now))
    , m_numberFields(std::move(numberFields))
{
    // Field names are compared without regard to case, as the database does.
    QSet<QString> lower;
    for (const QString &f : std::as_const(m_numberFields))
        lower.insert(f.toLower());
    m_numberFields = lower;
}

ImportedRow RecordImport::convert(const SheetTable &sheet, qsizetype dataRow) const
{
    ImportedRow result;
    result.sheetRow = int(dataRow) + 2;
    const QStringList columns = sheet.columnNames();
    bool anyText = false;
    for (int t = 0; t < m_targets.size(); ++t) {
        const QString column = m_mapping.value(t);
        if (column.isEmpty())
            continue;
        const int index = findField(columns, column);
        if (index < 0) {
            result.outcome = ImportedRow::Dropped;
            result.reason = u"工作表中没有“%1”列"_s.arg(column);
            return result;
        }
        const QString text = sheet.cell(dataRow + 1, index);
        anyText = anyText || !text.trimmed().isEmpty();
        const QString &field = m_targets.at(t).field;
        if (text.isEmpty()) {
            result.values.insert(field, QVariant());
        } else if (m_numberFields.contains(field.toLower())) {
            const std::optional<double> number = readNumberText(text);
            if (!number) {
                result.outcome = ImportedRow::Dropped;
                result.reason = u"“%1”列的“%2”不是数字"_s.arg(column, text);
                return result;
            }
            result.values.insert(field, *number);
        } else {
            result.values.insert(field, text);
        }
    }
    if (!anyText) {
        result.outcome = ImportedRow::Empty;
        result.values.clear();
        return result;
    }
    result.values.insert(u"GZMonth"_s, m_month);
    const QString job = result.values.value(u"ZWName"_s).toString();
    if (job.isEmpty())
        result.values.insert(u"ZWName"_s, u" "_s);
    result.values.insert(u"LOGTime"_s, m_now);
    return result;
}

QList<ImportedRow> RecordImport::convertAll(const SheetTable &sheet) const
{
    QList<ImportedRow> rows;
    rows.reserve(sheet.dataRowCount());
    for (qsizetype r = 0; r < sheet.dataRowCount(); ++r)
        rows.append(convert(sheet, r));
    return rows;
}

QString importTotalsStatement()
{
    QString earnings;
    for (int i = 1; i <= 30; ++i)
        earnings += (i > 1 ? u"+"_s : QString()) + u"ifnull(GZ%1,0)"_s.arg(i);
    QString deductions;
    for (int i = 1; i <= 15; ++i)
        deductions += (i > 1 ? u"+"_s : QString()) + u"ifnull(KK%1,0)"_s.arg(i);
    return u"update TGZ set YFTotal=%1, KKTotal=%2, GZTotal=(%1)-(%2) where GZMonth=?"_s.arg(earnings, deductions);
}

} // namespace quor
