#pragma once

#include "common/programfolder.h"
#include "data/wageitems.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quor {

class TDM;

// The enabled items of a month whose value placeholders ("[GZ12]", "[KK3]") a
// slip workbook template lacks (their slips would leave them off) form its
// ItemShortfall; largerTemplate names a slip template holding every item.
// Checks the template (relative to the program folder) against the month's
// enabled items (its own set, or the base set when it has none). No value,
// with the cause in "failure", when the items or the template cannot be read.
std::optional<ItemShortfall> slipShortfall(const TDM &dm, const ProgramFolder &folder, const QString &month,
                                            const QString &templateName, QString *failure = nullptr);

} // namespace quor
