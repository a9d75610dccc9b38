/*
 * Reads one sheet as several pieces in parallel and joins them, with all pieces drawing their
 * cells from one shared pool. A global rule, guarded by a mutex, lets piecesFor pick a count of
 * pieces from a sheet's size. readPieces runs the caller's reader once per piece, each with its
 * own TableBuilder and budget. On success it charges the caller's budget and counts the sheet.
 */
#include "sheetpieces.h"

#include "common/parallel.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace quor {

namespace {

std::mutex ruleMutex;
PieceRule currentRule;
std::atomic<qint64> piecedSheets{0};

struct Piece
{
    Piece(const QString &name, qsizetype maxColumns, const ReadBudget &whole, CellPool &pool)
        : budget{0, whole.bytes, whole.stop, &pool}, table(name, maxColumns, budget)
    {
    }
    // Declared before table so that it is initialised first, since table is built from it.
    ReadBudget budget;
    TableBuilder table;
    bool read = false;
};

} // namespace

PieceRule pieceRule()
{
    const std::lock_guard lock(ruleMutex);
    return currentRule;
}

void setPieceRule(PieceRule rule)
{
    const std::lock_guard lock(ruleMutex);
    currentRule = rule;
}

qint64 sheetsReadInPieces()
{
    return piecedSheets.load();
}

int piecesFor(qint64 bytes)
{
    const PieceRule rule = pieceRule();
    if (bytes < rule.minBytes)
        return 1;
    return std::max(1, rule.maxPieces > 0 ? rule.maxPieces : coreParts());
}

std::optional<SheetTable> readPieces(const QString &name, qsizetype maxColumns, int count, ReadBudget &budget,
                                     const std::function<bool(int piece, TableBuilder &out, ReadBudget &walked)> &read)
{
    CellPool pool(budget.cells);
    std::vector<std::unique_ptr<Piece>> pieces;
    for (int i = 0; i < count; ++i)
        pieces.push_back(std::make_unique<Piece>(name, maxColumns, budget, pool));
    runParts(count, [&](int i) { pieces[i]->read = read(i, pieces[i]->table, pieces[i]->budget); });

    // Each piece started with the whole byte allowance, so only the sum of what all pieces used is
    // checked against it; cells left in the pool and in the pieces go back to the caller.
    qint64 unused = pool.left();
    qint64 bytes = 0;
    for (const auto &piece : pieces) {
        if (!piece->read || piece->table.overflowed())
            return std::nullopt;
        unused += piece->budget.cells;
        bytes += budget.bytes - piece->budget.bytes;
    }
    if (pool.dry() || budget.stopped() || bytes > budget.bytes)
        return std::nullopt;
    TableBuilder joined(name, maxColumns, budget);
    for (const auto &piece : pieces)
        joined.append(std::move(piece->table));
    budget.cells = unused;
    budget.bytes -= bytes;
    ++piecedSheets;
    return joined.take();
}

} // namespace quor
