#include "slipwriter.h"

#include <QVariant>

using namespace Qt::Literals::StringLiterals;

namespace quor {

QString slipFormatKey(SlipFormat format)
{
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

QString slipPasswordKey(SlipPassword rule)
{
    switch (rule) {
    case SlipPassword::IdCard6:
        return u"idcard6"_s;
    case SlipPassword::Mobile6:
        return u"mobile6"_s;
    case SlipPassword::EmpCode:
        return u"empcode"_s;
    case SlipPassword::None:
        break;
    }
    return u"none"_s;
}

std::optional<SlipPassword> slipPasswordFromKey(const QString &key)
{
    for (SlipPassword rule : {SlipPassword::None, SlipPassword::IdCard6, SlipPassword::Mobile6, SlipPassword::EmpCode}) {
        if (key.trimmed().compare(slipPasswordKey(rule), Qt::CaseInsensitive) == 0)
            return rule;
    }
    return std::nullopt;
}

QString slipPasswordHint(SlipPassword rule)
{
    switch (rule) {
    case SlipPassword::IdCard6:
        return u"密码为您身份证号码后六位"_s;
    case SlipPassword::Mobile6:
        return u"密码为您手机号码后六位"_s;
    case SlipPassword::EmpCode:
        return u"密码为您的员工编号"_s;
    case SlipPassword::None:
        break;
    }
    return u"工资条无需密码即可打开"_s;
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
        // The records keep no ID number yet; a column of that name is used when present.
        const QString id = record.value(u"IDCard"_s).toString().trimmed();
        if (id.size() < 6)
            return lacking(u"没有身份证号码"_s);
        return id.right(6).toUpper();
    }
    case SlipPassword::Mobile6: {
        QString digits;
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
    return QString();
}

} // namespace quor
