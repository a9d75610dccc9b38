/*
 * Turns a grid's model into an ExportList, converting text that reads as a plain number into a
 * number, and writes a list through saveExport, proposing the file name in the documents folder.
 * writeListExport is the writer saveExport calls with the chosen file.
 */
#include "listsender.h"

#include "exchange/cellformat.h"
#include "exchange/exportsave.h"

#include "common/messages.h"

#include <QAbstractItemModel>

using namespace Qt::Literals::StringLiterals;

namespace quor {

std::optional<QString> sendToExcel(Messages &messages, const QString &databaseFolder, const ExportList &list,
                                   ListExportKind kind, const QString &title, const QString &fileName)
{
    return saveExport(messages, documentsFolder(), fileName, databaseFolder,
                      [&](const QString &file, QString *error) { return writeListExport(list, kind, title, file, error); });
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
