#pragma once

#include "exchange/listexport.h"

class QAbstractItemModel;

namespace quor {

class Messages;

// Sends a list to Excel: writes the export into the database folder and opens
// it with the desktop's program for the file. Says so when the file cannot be
// written or nothing on the desktop opens it. Returns the file written.
std::optional<QString> sendToExcel(Messages &messages, const QString &databaseFolder, const ExportList &list,
                                   ListExportKind kind, const QString &title);

// A grid's model as an export sees it: the horizontal titles and every row's
// shown texts, those that are plain numbers as numbers.
ExportList exportListOf(const QAbstractItemModel &model);

} // namespace quor
