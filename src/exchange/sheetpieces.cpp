#include "sheetpieces.h"

#include <QThread>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <system_error>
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
    return std::max(1, rule.maxPieces > 0 ? rule.maxPieces : std::min(QThread::idealThreadCount(), 4));
}

std::optional<SheetTable> readPieces(const QString &name, qsizetype maxColumns, int count, ReadBudget &budget,
                                     const std::function<bool(int piece, TableBuilder &out, ReadBudget &walked)> &read)
{
    CellPool pool(budget.cells);
    std::vector<std::unique_ptr<Piece>> pieces;
    for (int i = 0; i < count; ++i)
        pieces.push_back(std::make_unique<Piece>(name, maxColumns, budget, pool));
    const auto run = [&](int i) { pieces[i]->read = read(i, pieces[i]->table, pieces[i]->budget); };
    std::vector<std::future<void>> others;
    for (int i = 1; i < count; ++i) {
        try {
            others.push_back(std::async(std::launch::async, run, i));
        } catch (const std::system_error &) {
            run(i); // no thread to be had: this one reads it
        }
    }
    run(0);
    for (std::future<void> &other : others)
        other.get();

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
