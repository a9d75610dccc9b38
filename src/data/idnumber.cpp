/*
 * Provides the accepted identity document types, with the resident identity card first, and checks
 * resident card numbers by their check character. It also builds a warning text on that check and
 * a masked form of a number for display. A blank document type counts as the resident card, so
 * records without a type are checked too.
 */
#include "idnumber.h"

using namespace Qt::Literals::StringLiterals;

namespace quor {

QString residentIdType()
{
    return u"居民身份证"_s;
}

QStringList idDocumentTypes()
{
    return {residentIdType(),
            u"中国护照"_s,
            u"港澳居民来往内地通行证"_s,
            u"台湾居民来往大陆通行证"_s,
            u"外国护照"_s,
            u"外国人永久居留身份证"_s,
            u"港澳居民居住证"_s,
            u"台湾居民居住证"_s};
}

bool isValidResidentId(const QString &number)
{
    if (number.size() != 18)
        return false;
    // Each of the first 17 digits is multiplied by its weight and added up. The sum mod 11 picks
    // the expected last character from checks; for example, a sum of 23 gives 1, and so '0'.
    static constexpr int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static constexpr char checks[] = "10X98765432";
    int sum = 0;
    for (int i = 0; i < 17; ++i) {
        const QChar c = number.at(i);
        // A non-digit anywhere in the first 17 characters fails at once, before any sum is used.
        if (c < u'0' || c > u'9')
            return false;
        sum += (c.unicode() - u'0') * weights[i];
    }
    // toUpper lets a lowercase x match 'X'.
    return number.at(17).toUpper() == QChar::fromLatin1(checks[sum % 11]);
}

QString idNumberWarning(const QString &type, const QString &number)
{
    const QString trimmed = number.trimmed();
    const bool resident = type.trimmed().isEmpty() || type.trimmed() == residentIdType();
    if (!resident || trimmed.isEmpty() || isValidResidentId(trimmed))
        return {};
    // A wrong length is reported with the actual count. Only at 18 characters is the fault put
    // down to the digits or the check character.
    const QString why = trimmed.size() != 18 ? u"应为18位，现为%1位"_s.arg(trimmed.size())
                                             : u"前17位应为数字，末位校验码应相符"_s;
    return u"证件号码["_s + trimmed + u"]不是有效的居民身份证号码（"_s + why + u"），请核对。"_s;
}

QString maskedIdNumber(const QString &number)
{
    const QString trimmed = number.trimmed();
    // Up to 8 characters nothing is shown. For example, 10 characters keep the first 4, give 2
    // stars, then keep the last 4.
    if (trimmed.size() <= 8)
        return QString(trimmed.size(), u'*');
    return trimmed.left(4) + QString(trimmed.size() - 8, u'*') + trimmed.right(4);
}

} // namespace quor
