#include "storedialect.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace quor {

QString StoreDialect::schemaText(const QString &portable) const
{
    static const QRegularExpression mark(u"\\{(IDENTITY|CASEBLIND_KEY|CASEBLIND)( [^}]+)?\\}"_s);
    QString text;
    qsizetype from = 0;
    for (const QRegularExpressionMatch &m : mark.globalMatch(portable)) {
        text += portable.mid(from, m.capturedStart() - from);
        const QString argument = m.captured(2).trimmed();
        if (m.captured(1) == "IDENTITY"_L1)
            text += identityColumn(argument);
        else if (m.captured(1) == "CASEBLIND_KEY"_L1)
            text += caseBlindKey(argument);
        else
            text += caseBlindType(argument);
        from = m.capturedEnd();
    }
    return text + portable.mid(from);
}

QString failureReason(StoreFailure failure)
{
    switch (failure) {
    case StoreFailure::Busy:
        return u"数据库正被其他程序使用"_s;
    case StoreFailure::DiskFull:
        return u"磁盘空间不足"_s;
    case StoreFailure::ReadOnly:
        return u"数据库文件是只读的"_s;
    case StoreFailure::DiskError:
        return u"读写磁盘时发生错误"_s;
    case StoreFailure::Damaged:
        return u"数据库文件已损坏"_s;
    case StoreFailure::MissingObject:
        return u"数据库缺少程序需要的表或字段"_s;
    case StoreFailure::ConnectionLost:
        return u"无法连接数据库服务器，请检查网络和服务器后重试"_s;
    case StoreFailure::Conflict:
        return u"该记录已被其他用户修改"_s;
    case StoreFailure::None:
    case StoreFailure::Other:
        break;
    }
    return {};
}

} // namespace quor
