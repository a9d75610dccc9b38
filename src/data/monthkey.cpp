#include "monthkey.h"

#include <algorithm>

#include "wageitems.h"

using namespace Qt::Literals::StringLiterals;

namespace quor {

bool isReservedMonthKey(const QString &key)
{
    return key.compare(baseMonthKey(), Qt::CaseInsensitive) == 0;
}

bool monthKeyFits(const QString &key)
{
    return key.size() <= kMonthKeyLength;
}

QString reservedMonthKeyMessage(const QString &key)
{
    return u"["_s + key + u"]是系统默认工资结构的保留名称，不能作为月度名称！"_s;
}

QString proposedMonthKey(const QStringList &existing, const QDate &today)
{
    QDate newest;
    for (const QString &key : existing) {
        const QDate month = QDate::fromString(key.trimmed() + u"01"_s, u"yyyyMMdd"_s);
        if (key.trimmed().size() == 6 && month.isValid() && (!newest.isValid() || month > newest))
            newest = month;
    }
    QDate candidate = newest.isValid() ? newest.addMonths(1) : QDate(today.year(), today.month(), 1);
    const auto taken = [&](const QDate &month) {
        const QString key = month.toString(u"yyyyMM"_s);
        return std::any_of(existing.cbegin(), existing.cend(),
                           [&](const QString &k) { return k.trimmed().compare(key, Qt::CaseInsensitive) == 0; });
    };
    while (taken(candidate))
        candidate = candidate.addMonths(1);
    return candidate.toString(u"yyyyMM"_s);
}

} // namespace quor
