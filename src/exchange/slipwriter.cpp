/*
 * Maps slip formats and password rules to their comm.ini keys, and derives a record's slip
 * password. Format keys are compared trimmed and lower-cased. Password rules, keys and mail hints
 * live in one static table that every lookup searches, so one entry there serves the key, the
 * parse and the hint.
 */
#include "slipwriter.h"

#include <QVariant>

using namespace Qt::Literals::StringLiterals;

namespace quor {

QString slipFormatKey(SlipFormat format)
{
    // Any value other than Pdf gives "xls".
    return format == SlipFormat::Pdf ? u"pdf"_s : u"xls"_s;
}

std::optional<SlipFormat> slipFormatFromKey(const QString &key)
{
    const QString k = key.trimmed().toLower();
    if (k == "xls"_L1)
        return SlipFormat::Xls;
    if (k == "pdf"_L1)
        return SlipFormat::Pdf;
    return std::nullopt;
}

namespace {

struct PasswordRule
{
    SlipPassword rule;
    QString key;
    QString hint;
};

const QList<PasswordRule> &passwordRules()
{
    // The function-local static is built once, on first use.
    static const QList<PasswordRule> rules{
        {SlipPassword::None, u"none"_s, u"工资条无需密码即可打开"_s},
        {SlipPassword::IdCard6, u"idcard6"_s, u"密码为您身份证号码后六位"_s},
        {SlipPassword::Mobile6, u"mobile6"_s, u"密码为您手机号码后六位"_s},
        {SlipPassword::EmpCode, u"empcode"_s, u"密码为您的员工编号"_s},
    };
    return rules;
}

const PasswordRule &passwordRule(SlipPassword rule)
{
    for (const PasswordRule &r : passwordRules()) {
        if (r.rule == rule)
            return r;
    }
    // A rule missing from the table falls back to the first entry, None.
    return passwordRules().first();
}

} // namespace

QString slipPasswordKey(SlipPassword rule)
{
    return passwordRule(rule).key;
}

std::optional<SlipPassword> slipPasswordFromKey(const QString &key)
{
    for (const PasswordRule &r : passwordRules()) {
        // Matching ignores case on the trimmed key, so " IDCard6 " parses as IdCard6.
        if (key.trimmed().compare(r.key, Qt::CaseInsensitive) == 0)
            return r.rule;
    }
    return std::nullopt;
}

QString slipPasswordHint(SlipPassword rule)
{
    return passwordRule(rule).hint;
}

std::optional<QString> slipPasswordOf(const QSqlRecord &record, SlipPassword rule, QString *missing)
{
    auto lacking = [missing](const QString &field) -> std::optional<QString> {
        if (missing)
            *missing = field;
        return std::nullopt;
    };
    switch (rule) {
    case SlipPassword::None:
        return QString();
    case SlipPassword::IdCard6: {
        const QString id = record.value(u"IDNo"_s).toString().trimmed();
        if (id.size() < 6)
            return lacking(u"没有身份证号码"_s);
        // Upper-casing makes a lowercase letter at the end match: "A12345x" gives "12345X".
        return id.right(6).toUpper();
    }
    case SlipPassword::Mobile6: {
        QString digits;
        // Non-digits are dropped before counting: "12-3456 789" keeps 9 digits and gives "456789".
        for (const QChar c : record.value(u"MobileCode"_s).toString()) {
            if (c >= u'0' && c <= u'9')
                digits += c;
        }
        if (digits.size() < 6)
            return lacking(u"没有手机号码（或不足六位）"_s);
        return digits.right(6);
    }
    case SlipPassword::EmpCode: {
        const QString code = record.value(u"EmpCode"_s).toString().trimmed();
        if (code.isEmpty())
            return lacking(u"没有员工编号"_s);
        return code;
    }
    }
    // Reached only for a value outside the enumerators; like None, it gives an empty password.
    return QString();
}

} // namespace quor
