#pragma once

#include <Qt>

namespace quor {

// Horizontal header data a list model gives its views beyond the title: the
// text of a column's footer cell (a sum, a count) and how it is aligned.
enum ListHeaderRole : int {
    FooterTextRole = Qt::UserRole + 1,
    FooterAlignmentRole,
};

} // namespace quor
