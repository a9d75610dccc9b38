#include "listsender.h"

#include "exchange/cellformat.h"

#include "common/messages.h"

#include <QAbstractItemModel>
#include <QDateTime>

using namespace Qt::Literals::StringLiterals;

namespace quor {

std::optional<QString> sendToExcel(Messages &messages, const QString &databaseFolder, const ExportList &list,
                                   ListExportKind kind, const QString &title)
{
    QString error;
    const std::optional<QString> file =
        writeListExport(list, kind, title, databaseFolder, QDateTime::currentDateTime(), &error);
    if (!file) {
        messages.showMessage(u"存储数据发生错误！\n"_s + error, MessageIcon::Error);
        return std::nullopt;
    }
    if (!messages.openExternal(*file))
        messages.showMessage(u"系统不能连接到Excel,请确认Excel是否安装！"_s, MessageIcon::Warning);
    return file;
}

ExportList exportListOf(const QAbstractItemModel &model)
{
    ExportList list;
    for (int c = 0; c < model.columnCount(); ++c)
        list.columns.append({model.headerData(c, Qt::Horizontal).toString(), QString(), true, {}});
    for (int r = 0; r < model.rowCount(); ++r) {
        QVariantList row;
        for (int c = 0; c < model.columnCount(); ++c) {
            const QVariant value = model.data(model.index(r, c));
            const QString text = value.toString();
            // "007" is a code, not the number 7.
            const bool leadingZero = text.size() > 1 && text.at(0) == u'0' && text.at(1).isDigit();
            const std::optional<double> number =
                value.typeId() == QMetaType::QString && !leadingZero ? parsePlainNumber(text) : std::nullopt;
            row.append(number ? QVariant(*number) : value);
        }
        list.rows.append(row);
    }
    return list;
}

} // namespace quor
