#include "slipgenerator.h"

#include "calc/cumulativetax.h"

#include "docproperties.h"
#include "slipmailer.h"
#include "slipnames.h"
#include "xlseditor.h"

#include "data/datamodule.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// The sheet the placeholders stand in; its first row is a caption.
const QString kSheet = u"Sheet1"_s;

// A message box holds so many names before it runs off the screen.
constexpr int kListedFailures = 20;

bool templateHolds(const XlsStringEditor &editor, const QString &placeholder)
{
    for (qsizetype i = 0; i < editor.stringCount(); ++i) {
        if (editor.string(i).contains(placeholder))
            return true;
    }
    return false;
}

QStringList itemsWithoutPlace(const XlsStringEditor &editor, const QList<SlipItem> &items)
{
    QStringList missing;
    for (const SlipItem &item : items) {
        const QString prefix = item.field.left(2).toUpper();
        if (!item.visible || (prefix != "GZ"_L1 && prefix != "KK"_L1))
            continue;
        if (!templateHolds(editor, u'[' + prefix + item.field.mid(2) + u']'))
            missing.append(item.name + u'(' + item.field + u')');
    }
    return missing;
}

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

    // The template is read once; each slip is a copy of it in memory.
    XlsStringEditor base;
    QString templateError;
    if (!QFileInfo(job.templatePath).isFile())
        templateError = u"找不到工资条模板 "_s + job.templatePath;
    else if (!base.open(job.templatePath, &templateError))
        templateError = u"无法读取工资条模板："_s + templateError;
    else if (!base.keepRow(kSheet, 0))
        templateError = u"工资条模板中没有工作表 "_s + kSheet;
    else if (!setDocumentProperty(base.container(), slipMonthProperty(), job.context.month, &templateError))
        templateError = u"无法记录工资条的月度："_s + templateError;
    else
        report.itemsWithoutPlace = itemsWithoutPlace(base, *items);

    // The year-to-date figures of months taxed by the cumulative method.
    YearToDateReader yearToDate(dm);
    for (int n = 1; n <= report.total; ++n) {
        const QSqlRecord &record = records.at(n - 1);
        const QString path = slipFilePath(job.folder, n, record.value(u"EmpName"_s).toString());
        QString error = templateError;
        if (error.isEmpty()) {
            XlsStringEditor slip = base;
            std::optional<SlipYearToDate> figures;
            if (const auto stored = yearToDate.storedFigures(record.value(u"ID"_s).toInt()))
                figures = SlipYearToDate{stored->taxable, stored->withheldBefore + stored->tax};
            for (const SlipReplacement &r : slipReplacements(record, *items, job.context, n, figures))
                slip.replaceFirst(r.placeholder, placeholderValue(r.value));
            if (slip.save(path, &error))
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
