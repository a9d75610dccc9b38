/*
 * Refreshes the statistics list models for the chosen months, lists the months on file, and turns
 * a list into tab-separated text, CSV or an Excel workbook. refreshStatistics walks the pages in
 * kStatsPages order through refreshStatsPage, which sets each model's columns and then its rows. A
 * failed query stops the later pages from being queried. statsMonthsCaption turns the chosen
 * months into a heading.
 */
#include "statistics.h"

#include <QDate>

#include <algorithm>

#include "common/programfolder.h"
#include "data/datamodule.h"
#include "data/wageitems.h"
#include "exchange/listexport.h"

#include <QFileInfo>
#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace quor {

StatsRefresh refreshStatsPage(const TDM &dm, const StatsRequest &request, StatsListModel &model, StatsPage page)
{
    StatsRefresh result;
    // With no months, the model is closed and the default result is returned.
    if (request.months.isEmpty()) {
        model.close();
        return result;
    }
    const AttendanceMode mode(request.printDays);
    if (page == StatsPage::Departments) {
        // Department columns are built without an item set, and only once.
        if (model.columns().isEmpty())
            model.setColumns(statsColumns(page, nullptr, mode));
    } else {
        const std::optional<ItemSet> items = loadItemSet(dm, request.months.first());
        result.itemsRead = items.has_value();
        // Columns are rebuilt from the first month's items whenever those load; otherwise the
        // existing columns are kept, and only a model with no columns gets columns built without
        // items.
        if (items || model.columns().isEmpty())
            model.setColumns(statsColumns(page, items ? &*items : nullptr, mode));
    }
    const RecordFilters &filters = page == StatsPage::Employees ? request.employeeFilters : request.recordFilters;
    std::optional<QList<StatsRow>> rows = loadStatsRows(dm, page, request.months, filters, model.columns());
    // A failed query closes the model and clears queriesRan, which refreshStatistics uses to close
    // the remaining pages.
    if (!rows) {
        result.queriesRan = false;
        model.close();
        return result;
    }
    model.setRows(std::move(*rows));
    return result;
}

StatsRefresh refreshStatistics(const TDM &dm, const StatsRequest &request, const StatsModels &models)
{
    StatsRefresh result;
    for (StatsPage page : kStatsPages) {
        // Once a page reports failed queries, every later page is closed instead of refreshed.
        if (!result.queriesRan) {
            pageModel(models, page)->close();
            continue;
        }
        const StatsRefresh one = refreshStatsPage(dm, request, *pageModel(models, page), page);
        // itemsRead stays true only if every refreshed page read its items.
        result.itemsRead = result.itemsRead && one.itemsRead;
        result.queriesRan = one.queriesRan;
    }
    return result;
}

std::optional<QStringList> statsMonths(const TDM &dm)
{
    if (!dm.isOpen())
        return std::nullopt;
    QSqlQuery query(dm.ADOLocal());
    // Newest first, by descending ID.
    if (!runQuery(query, u"select GZMonth from  TGZMonth Order by ID Desc"_s))
        return std::nullopt;
    QStringList months;
    while (query.next())
        months.append(valueText(query.value(0)));
    return months;
}

namespace {

QString csvField(const QString &text)
{
    // A field is quoted only when it holds a comma, a quote, CR or LF; inner quotes are doubled,
    // so a"b,c becomes "a""b,c".
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(u"\""_s, u"\"\""_s);
    return u'"' + quoted + u'"';
}

} // namespace

QString statsListText(const StatsListModel &model, bool csv)
{
    // Only visible columns are written, in model order.
    QList<int> shown;
    for (int column = 0; column < model.columnCount(); ++column) {
        if (model.column(column).visible)
            shown.append(column);
    }
    const auto line = [&](const std::function<QString(int)> &cell) -> QString {
        QStringList cells;
        for (int column : std::as_const(shown)) {
            QString text = cell(column);
            if (csv)
                text = csvField(text);
            else
                text.replace(u'\t', u' ').replace(u'\n', u' ');
            cells.append(text);
        }
        return cells.join(csv ? u',' : u'\t') + u'\n';
    };
    // The column titles come first, then every row, then the footer; each line ends with a line
    // feed.
    QString text = line([&](int column) { return model.column(column).title; });
    for (int row = 0; row < model.rowCount(); ++row)
        text += line([&](int column) { return model.cellText(row, column); });
    text += line([&](int column) { return model.footerText(column); });
    return text;
}

bool sendStatsToExcel(const StatsListModel &model, const QString &title, const QString &file,
                      const std::function<bool(const QString &)> &open, QString *error)
{
    if (!writeWorkbook(file, styledExportSheet(model.exportList(), title), error))
        return false;
    // The workbook is written before open is tried; when opening fails, the error is set to the
    // file path and false is returned.
    if (open && !open(file)) {
        if (error)
            *error = file;
        return false;
    }
    return true;
}

QString statsMonthsCaption(const QStringList &months)
{
    QList<QDate> dates;
    for (const QString &month : months) {
        const QDate date = QDate::fromString(month.trimmed() + u"01"_s, u"yyyyMMdd"_s);
        // Any entry that is not exactly yyyyMM after trimming makes the caption the raw months
        // joined with 、.
        if (month.trimmed().size() != 6 || !date.isValid())
            return months.join(u"、"_s);
        dates.append(date);
    }
    // An empty list gives an empty caption.
    if (dates.isEmpty())
        return {};
    const auto [first, last] = std::minmax_element(dates.cbegin(), dates.cend());
    const auto caption = [](QDate d) { return u"%1年%2月"_s.arg(d.year()).arg(d.month()); };
    // The earliest and latest months are used whatever their order: 202403 and 202401 give
    // 2024年1月—2024年3月, and a single month gives only its own caption.
    return *first == *last ? caption(*first) : caption(*first) + u"—"_s + caption(*last);
}

} // namespace quor
