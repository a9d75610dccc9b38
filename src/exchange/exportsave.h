#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace quor {

class Messages;

// The folder an export is proposed in: the user's documents folder, or the
// home folder where there is none.
QString documentsFolder();

// The name proposed for an export: "工资明细_202611.xlsx", "stem_month.xlsx";
// without a month just "stem.xlsx".
QString exportFileName(const QString &stem, const QString &month, const QString &extension = QStringLiteral("xlsx"));

// "发送Excel": asks where to save through the save chooser (the proposed file
// in "folder"), writes the workbook there with "write", then names the file
// and offers to open it or its folder. The database folder is refused: a file
// there would go into every backup. Cancelling writes nothing. Returns the
// file written.
std::optional<QString> saveExport(Messages &messages, const QString &folder, const QString &fileName,
                                  const QString &databaseFolder,
                                  const std::function<bool(const QString &file, QString *error)> &write);

} // namespace quor
