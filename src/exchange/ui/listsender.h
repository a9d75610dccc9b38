#pragma once

#include "exchange/listexport.h"

#include <optional>

class QAbstractItemModel;

namespace quor {

class Messages;

// Sends a list to Excel: asks where to save it (the proposed file name in the
// documents folder, never the database folder), writes it there and offers to
// open it or its folder. Returns the file written.
std::optional<QString> sendToExcel(Messages &messages, const QString &databaseFolder, const ExportList &list,
                                   ListExportKind kind, const QString &title, const QString &fileName);

// A grid's model as an export sees it: the horizontal titles and every row's
// shown texts, those that are plain numbers as numbers.
ExportList exportListOf(const QAbstractItemModel &model);

} // namespace quor
