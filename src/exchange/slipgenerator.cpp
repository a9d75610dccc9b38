#include "slipgenerator.h"

#include "calc/cumulativetax.h"

#include "slipmailer.h"
#include "slipnames.h"

#include "data/datamodule.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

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

QString SlipGenerationReport::closingMessage() const
{
    QString text = u"生成工资条结束！"_s;
    if (!recordsRead)
        text += u"\n\n读取数据库发生错误，没有生成工资条。"_s;
    if (!failed.isEmpty()) {
        text += u"\n\n%1 份工资条未能生成："_s.arg(failed.size());
        for (qsizetype i = 0; i < failed.size() && i < kListedFailures; ++i)
            text += u'\n' + failed.at(i).file + u"：" + failed.at(i).reason;
        if (failed.size() > kListedFailures)
            text += u"\n……"_s;
    }
    if (!itemsWithoutPlace.isEmpty())
        text += u"\n\n工资条模板中没有以下项目的位置，工资条上不显示：\n"_s + itemsWithoutPlace.join(u"、"_s);
    return text;
}

SlipGenerationReport generateSlips(const TDM &dm, const SlipGenerationJob &job, const SlipProgress &progress)
{
    SlipGenerationReport report;
    const std::optional<QList<SlipItem>> items = loadSlipItems(dm, job.context.month);
    if (!items) {
        report.itemsRead = false;
        return report;
    }
    QSqlQuery query(dm.ADOLocal());
    if (!runQuery(query, u"Select * from TGZ where GZMonth=?"_s + slipRecordOrder(), {job.context.month})) {
        report.recordsRead = false;
        return report;
    }
    QList<QSqlRecord> records;
    while (query.next())
        records.append(query.record());
    report.total = int(records.size());

    std::shared_ptr<SlipWriter> writer = job.writer ? job.writer : std::shared_ptr<SlipWriter>(makeXlsSlipWriter());
    const QString prepareError = writer->prepare(job.templatePath, job.context, *items);
    if (prepareError.isEmpty())
        report.itemsWithoutPlace = writer->itemsWithoutPlace();
    const SlipPassword rule = writer->protects() ? job.password : SlipPassword::None;

    // The year-to-date figures of months taxed by the cumulative method.
    YearToDateReader yearToDate(dm);
    for (int n = 1; n <= report.total; ++n) {
        const QSqlRecord &record = records.at(n - 1);
        const QString path = slipFilePath(job.folder, n, record.value(u"EmpName"_s).toString(), writer->extension());
        QString error = prepareError;
        SlipSheet sheet{record, n, std::nullopt, {}};
        if (error.isEmpty()) {
            if (const std::optional<QString> password = slipPasswordOf(record, rule, &error))
                sheet.password = *password;
        }
        if (error.isEmpty()) {
            if (const auto stored = yearToDate.storedFigures(record.value(u"ID"_s).toInt()))
                sheet.yearToDate = SlipYearToDate{stored->taxable, stored->withheldBefore + stored->tax};
            if (writer->write(sheet, path, &error))
                ++report.written;
            else if (error.isEmpty())
                error = u"无法写入文件"_s;
        }
        if (!error.isEmpty()) {
            QFile::remove(path);
            report.failed.append({n, QFileInfo(path).fileName(), error});
        }
        if (progress)
            progress(n, report.total, path);
    }
    return report;
}

} // namespace quor
