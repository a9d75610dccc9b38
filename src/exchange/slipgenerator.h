#pragma once

#include "slipplaceholders.h"
#include "slipwriter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quor {

class StopFlag;
class TDM;

struct SlipGenerationJob
{
    QString templatePath; // the workbook every Excel slip is made from
    QString folder;       // where the slips go
    SlipContext context;  // company, month key, amount format
    std::shared_ptr<SlipWriter> writer; // the file kind; nullptr: Excel
    SlipPassword password = SlipPassword::None; // for writers that protect their files
};

struct SlipFailure
{
    int number = 0;
    QString file;   // the slip's file name
    QString reason;
};

struct SlipGenerationReport
{
    bool itemsRead = true;   // false: the item set could not be read and nothing was written
    bool recordsRead = true; // false: the wage records could not be read
    bool stopped = false;    // the user stopped the run; the slips after the last written were not made
    int total = 0;
    int written = 0;
    QList<SlipFailure> failed;
    // Visible items the template has no place for: "奖金(GZ25)".
    QStringList itemsWithoutPlace;

    // "生成工资条结束！", followed by the slips that were not written and the
    // items the slips could not show.
    QString closingMessage() const;
    // The same for a scrolling list: the first line, then one line per slip
    // not written and the items without a place.
    QString headline() const;
    QStringList lines() const;
};

// The property in which a slip records the month it was made for, so that
// mail never sends a slip of another month: "工资月度" (a document property of
// a workbook, an entry of a PDF's document information).
QString slipMonthProperty();

// Called after each record with its running number, the number of records
// and the slip file's path.
using SlipProgress = std::function<void(int number, int total, const QString &path)>;

// What the slips of a month show, read from the database in one go: the items
// and, in slip order, each record with its year-to-date figures.
struct SlipBatch
{
    QList<SlipItem> items;
    QList<SlipSheet> sheets; // passwords not yet set
};
// No value when the database could not be read; "report" says which part.
std::optional<SlipBatch> loadSlipBatch(const TDM &dm, const QString &month, SlipGenerationReport &report);

// Writes one slip per sheet as slipFilePath(folder, n, EmpName, extension).
// Existing files of the same name are replaced. A slip that cannot be written,
// or whose employee lacks the field of the password, is counted and the run
// goes on; an earlier file of its name is removed, so that no outdated slip is
// mailed in its place. The files are flushed to the disk together, put under
// their names a few hundred at a time, the folder flushed once at the end. Touches
// no database, so it may run on a thread of its own; a raised "stop" ends it
// after the slips the writer is making at a time (SlipWriter::batchSize()).
SlipGenerationReport writeSlips(const SlipBatch &batch, const SlipGenerationJob &job,
                                const SlipProgress &progress = {}, const StopFlag *stop = nullptr);

// loadSlipBatch() and writeSlips() on the calling thread.
SlipGenerationReport generateSlips(const TDM &dm, const SlipGenerationJob &job, const SlipProgress &progress = {});

} // namespace quor
