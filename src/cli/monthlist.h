#pragma once

#include "command.h"

#include "app/recordlistmodel.h"
#include "data/session.h"

#include <memory>

namespace quor::cli {

// A month's record list as the main window loads it, for the commands that
// print it: the session (parameters loaded) and the list model.
struct MonthList
{
    std::unique_ptr<Session> session;
    std::unique_ptr<RecordListModel> model;
};

// Opens the folder's database and loads the month's list. No value (after
// saying why on the error stream) when the database or the month is not there.
std::optional<MonthList> loadMonthList(const CommandContext &context, Messages &messages, const QString &month);

} // namespace quor::cli
