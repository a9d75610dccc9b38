#include "monthkey.h"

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

} // namespace quor
