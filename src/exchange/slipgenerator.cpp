/*
 * Turns a month's wage records into one slip file per record and sums up the run. loadSlipBatch
 * reads the slip items and the month's TGZ rows in slipRecordOrder, numbering the sheets from 1
 * and attaching stored year-to-date figures. writeSlips sets each sheet's password, hands the
 * sheets to SlipWriter::render in chunks of batchSize, queues the bytes in one SafeFileBatch and
 * commits them once at the end. A sheet whose password, rendering or commit fails is listed in
 * SlipGenerationReport::failed and loses any old file of its name. generateSlips chains the two
 * steps, and headline, lines and closingMessage turn the report into text.
 */
#include "slipgenerator.h"

#include "calc/yeartodate.h"

#include "slipmailer.h"
#include "slipnames.h"

#include "common/safefile.h"
#include "common/stopflag.h"
#include "data/datamodule.h"

#include <QFile>
#include <QHash>
#include <QFileInfo>
#include <QSqlQuery>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// A message box holds so many names before it runs off the screen.
constexpr int kListedFailures = 20;

} // namespace

QString slipMonthProperty()
{
    return u"工资月度"_s;
}

QString SlipGenerationReport::headline() const
{
    // A stopped run shows written out of total, such as 37 of 120; a run that ended shows only
    // that it ended, even when slips failed, because closingMessage and lines list those.
    return stopped ? u"生成工资条已停止：已生成 %1 份，共 %2 份。"_s.arg(written).arg(total) : u"生成工资条结束！"_s;
}

QStringList SlipGenerationReport::lines() const
{
    QStringList result;
    if (!recordsRead)
        result.append(u"读取数据库发生错误，没有生成工资条。"_s);
    for (const SlipFailure &failure : failed)
        result.append(u"未生成 "_s + failure.file + u"：" + failure.reason);
    if (!itemsWithoutPlace.isEmpty())
        result.append(u"工资条模板中没有以下项目的位置，工资条上不显示："_s + itemsWithoutPlace.join(u"、"_s));
    return result;
}

QString SlipGenerationReport::closingMessage() const
{
    QString text = headline();
    if (!recordsRead)
        text += u"\n\n读取数据库发生错误，没有生成工资条。"_s;
    if (!failed.isEmpty()) {
        text += u"\n\n%1 份工资条未能生成："_s.arg(failed.size());
        // Lists at most kListedFailures slips: with 25 failures the text counts 25, names the
        // first 20 and ends with an ellipsis.
        for (qsizetype i = 0; i < failed.size() && i < kListedFailures; ++i)
            text += u'\n' + failed.at(i).file + u"：" + failed.at(i).reason;
        if (failed.size() > kListedFailures)
            text += u"\n……"_s;
    }
    if (!itemsWithoutPlace.isEmpty())
        text += u"\n\n工资条模板中没有以下项目的位置，工资条上不显示：\n"_s + itemsWithoutPlace.join(u"、"_s);
    return text;
}

std::optional<SlipBatch> loadSlipBatch(const TDM &dm, const QString &month, SlipGenerationReport &report)
{
    // When the item set cannot be read, itemsRead is cleared and no record query runs.
    std::optional<QList<SlipItem>> items = loadSlipItems(dm, month);
    if (!items) {
        report.itemsRead = false;
        return std::nullopt;
    }
    QSqlQuery query(dm.ADOLocal());
    // Uses the same query and order as loadSlipRecipients, so sheet n here is recipient n when the
    // slips are mailed.
    if (!runQuery(query, u"Select * from TGZ where GZMonth=?"_s + slipRecordOrder(), {month})) {
        report.recordsRead = false;
        return std::nullopt;
    }
    SlipBatch batch;
    batch.items = std::move(*items);
    // The year-to-date figures of months taxed by the cumulative method.
    YearToDateReader yearToDate(dm);
    while (query.next()) {
        // Numbers follow the query order starting at 1; the password stays empty until writeSlips
        // sets it.
        SlipSheet sheet{query.record(), int(batch.sheets.size()) + 1, std::nullopt, {}};
        if (const auto stored = yearToDate.storedFigures(sheet.record))
            sheet.yearToDate = SlipYearToDate{stored->taxable, stored->withheldBefore + stored->tax};
        batch.sheets.append(std::move(sheet));
    }
    return batch;
}

SlipGenerationReport writeSlips(const SlipBatch &batch, const SlipGenerationJob &job, const SlipProgress &progress,
                                const StopFlag *stop)
{
    SlipGenerationReport report;
    report.total = int(batch.sheets.size());
    // A job without a writer gets a new XLS writer.
    std::shared_ptr<SlipWriter> writer = job.writer ? job.writer : std::shared_ptr<SlipWriter>(makeXlsSlipWriter());
    // prepare runs once. On failure its error becomes every sheet's error, so nothing is rendered,
    // each sheet is failed and its old file is removed; itemsWithoutPlace is taken only on
    // success.
    const QString prepareError = writer->prepare(job.templatePath, job.context, batch.items);
    if (prepareError.isEmpty())
        report.itemsWithoutPlace = writer->itemsWithoutPlace();
    // A writer that does not protect its files gets no password rule, so no record needs a
    // password field.
    const SlipPassword rule = writer->protects() ? job.password : SlipPassword::None;
    const auto pathOf = [&](const SlipSheet &sheet) {
        return slipFilePath(job.folder, sheet.number, sheet.record.value(u"EmpName"_s).toString(), writer->extension());
    };
    const auto fail = [&](const SlipSheet &sheet, const QString &error) {
        const QString path = pathOf(sheet);
        QFile::remove(path); // no outdated slip is mailed in its place
        report.failed.append({sheet.number, QFileInfo(path).fileName(), error});
    };

    // Flushed to the disk together at the end: one wait for the disk, not two per slip.
    SafeFileBatch files(FileAccess::OwnerOnly);
    // A batchSize below 1 still steps by one sheet, so the loop always moves on.
    const qsizetype step = std::max(1, writer->batchSize());
    for (qsizetype first = 0; first < batch.sheets.size(); first += step) {
        // Stop is checked only between chunks, so a chunk already begun is rendered and queued in
        // full.
        if (stop && stop->requested()) {
            report.stopped = true;
            break;
        }
        const QList<SlipSheet> chunk = batch.sheets.mid(first, step);
        QList<SlipSheet> ready;
        QHash<int, QString> errors; // by number
        // Each sheet is a copy, so setting its password leaves the batch unchanged.
        for (SlipSheet sheet : chunk) {
            QString error = prepareError;
            if (error.isEmpty()) {
                if (const std::optional<QString> password = slipPasswordOf(sheet.record, rule, &error))
                    sheet.password = *password;
            }
            if (error.isEmpty())
                ready.append(std::move(sheet));
            else
                errors.insert(sheet.number, error);
        }
        // render is not called for a chunk in which every sheet already failed.
        const QList<SlipFileData> rendered = ready.isEmpty() ? QList<SlipFileData>() : writer->render(ready);
        for (qsizetype i = 0; i < ready.size(); ++i) {
            // When render returns fewer results than sheets, the sheets without a result have no
            // bytes and fail with the generic write message.
            const SlipFileData file = i < rendered.size() ? rendered.at(i) : SlipFileData{};
            QString error = file.error;
            // written counts files when they are queued; commit failures take them back out below.
            if (file.bytes && files.add(pathOf(ready.at(i)), *file.bytes, &error))
                ++report.written;
            else
                errors.insert(ready.at(i).number, error.isEmpty() ? u"无法写入文件"_s : error);
        }
        // Progress is reported for every sheet of the chunk in order, whether it failed or not.
        for (const SlipSheet &sheet : chunk) {
            if (errors.contains(sheet.number))
                fail(sheet, errors.value(sheet.number));
            if (progress)
                progress(sheet.number, report.total, pathOf(sheet));
        }
    }
    // Each commit failure is matched to its sheet by path; that sheet was already counted as
    // written, so the count drops by one.
    for (const SafeFileBatch::Failure &failure : files.commit()) {
        for (const SlipSheet &sheet : batch.sheets) {
            if (pathOf(sheet) == failure.path) {
                --report.written;
                fail(sheet, failure.error);
                break;
            }
        }
    }
    // Failures from the chunks and from the commit are merged into slip number order.
    std::sort(report.failed.begin(), report.failed.end(),
              [](const SlipFailure &a, const SlipFailure &b) { return a.number < b.number; });
    return report;
}

SlipGenerationReport generateSlips(const TDM &dm, const SlipGenerationJob &job, const SlipProgress &progress)
{
    SlipGenerationReport report;
    const std::optional<SlipBatch> batch = loadSlipBatch(dm, job.context.month, report);
    if (!batch)
        return report;
    return writeSlips(*batch, job, progress);
}

} // namespace quor
