#pragma once

#include "tablebuilder.h"

#include <functional>

namespace quor {

// A large sheet is read in pieces, one thread each, joined in order: the
// bytes of its XML (.xlsx) or of its records (.xls) from which it is, and into
// how many pieces at most (0: as many as the machine has cores, up to 4).
struct PieceRule
{
    qint64 minBytes = 512 * 1024;
    int maxPieces = 0;
};

PieceRule pieceRule();
// For the whole program; tests read small sheets in pieces this way.
void setPieceRule(PieceRule rule);

// How many sheets were read in pieces since the program started (each
// sheet read whole after a piece failed does not count).
qint64 sheetsReadInPieces();

// How many pieces a sheet of that many bytes is read in; 1 reads it whole.
int piecesFor(qint64 bytes);

// Reads "count" pieces of a sheet, the first on this thread and each other on
// a thread of its own, each into a table of its own, and joins them in order.
// "read" fills one piece, taking what it walks from a budget of its own, and
// says whether it read to the piece's end; the pieces draw their cells from
// what "budget" has left, and their bytes together must fit in it. No table,
// and the budget untouched, when a piece fails, the budget runs out or the
// reading is stopped: the caller reads the sheet whole then, which gives
// exactly its result or error.
std::optional<SheetTable> readPieces(const QString &name, qsizetype maxColumns, int count, ReadBudget &budget,
                                     const std::function<bool(int piece, TableBuilder &out, ReadBudget &walked)> &read);

} // namespace quor
