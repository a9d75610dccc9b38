/*
 * Names, checks and proposes month keys. sameMonthKey, a case-insensitive comparison, underlies
 * both the reserved-key test and the duplicate test in proposedMonthKey. monthKeyRefusal applies
 * its checks in a fixed order: empty, then reserved, then too long. parseYearMonth and
 * yearMonthKey convert between yyyyMM text and numbers.
 */
#include "monthkey.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace quor {

QString baseMonthKey()
{
    return u"BASE"_s;
}

bool sameMonthKey(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isReservedMonthKey(const QString &key)
{
    return sameMonthKey(key, baseMonthKey());
}

bool monthKeyFits(const QString &key)
{
    // QString::size counts UTF-16 code units, so a character outside the Basic Multilingual Plane
    // uses two of the 50.
    return key.size() <= kMonthKeyLength;
}

QString monthKeyRefusal(const QString &key)
{
    if (key.isEmpty())
        return u"月度名称不能为空。"_s;
    if (isReservedMonthKey(key))
        return reservedMonthKeyMessage(key);
    if (!monthKeyFits(key))
        return u"月度名称不能超过"_s + QString::number(kMonthKeyLength) + u"个字符。"_s;
    return {};
}

QString reservedMonthKeyMessage(const QString &key)
{
    return u"["_s + key + u"]是系统默认工资结构的保留名称，不能作为月度名称！"_s;
}

bool isRecordMonthKey(const QString &key)
{
    return !key.isEmpty() && !isReservedMonthKey(key);
}

std::optional<YearMonth> parseYearMonth(const QString &key)
{
    // Only exactly six digits match. "2026-11" and "20261" give no value, and month 00 or 13 and
    // year 0000 are rejected just below.
    static const QRegularExpression pattern(u"^(\\d{4})(\\d{2})$"_s);
    const QRegularExpressionMatch match = pattern.match(key);
    if (!match.hasMatch())
        return std::nullopt;
    const YearMonth ym{match.captured(1).toInt(), match.captured(2).toInt()};
    if (ym.year < 1 || ym.month < 1 || ym.month > 12)
        return std::nullopt;
    return ym;
}

QString yearMonthKey(int year, int month)
{
    // Pads to at least four and two digits: yearMonthKey(987, 3) gives "098703". A five-digit year
    // is not shortened.
    return QString::number(year).rightJustified(4, u'0') + QString::number(month).rightJustified(2, u'0');
}

QString proposedMonthKey(const QStringList &existing, const QDate &today)
{
    QDate newest;
    for (const QString &key : existing) {
        if (const std::optional<YearMonth> ym = parseYearMonth(key.trimmed())) {
            const QDate month(ym->year, ym->month, 1);
            if (!newest.isValid() || month > newest)
                newest = month;
        }
    }
    // Keys such as "202611" and "abc" give a newest month of November 2026, so the first candidate
    // is "202612". Without any yyyyMM key, the candidate is the first day of today's month.
    QDate candidate = newest.isValid() ? newest.addMonths(1) : QDate(today.year(), today.month(), 1);
    const auto taken = [&](const QDate &month) {
        const QString key = yearMonthKey(month.year(), month.month());
        return std::any_of(existing.cbegin(), existing.cend(),
                           [&](const QString &k) { return sameMonthKey(k.trimmed(), key); });
    };
    // The loop ends because "existing" is finite. Each comparison trims the stored key and ignores
    // letter case.
    while (taken(candidate))
        candidate = candidate.addMonths(1);
    return yearMonthKey(candidate.year(), candidate.month());
}

} // namespace quor
