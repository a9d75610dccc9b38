// The statistics window's queries over 24 months of 2,000 employees: ticking
// every month refreshes the three pages; the employee page's grouped sum is
// timed beside the sqlite3 command-line shell running the same query.
#include "data/datamodule.h"
#include "data/newdatabase.h"
#include "data/session.h"
#include "data/structupdate.h"
#include "stats/statistics.h"

#include "benchtiming.h"
#include "quietmessages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// The query with its bound values written in, for the shell.
QString literalSql(QString sql, const QVariantList &params)
{
    for (const QVariant &value : params) {
        QString text = value.toString();
        text.replace(u"'"_s, u"''"_s);
        sql.replace(sql.indexOf(u'?'), 1, u'\'' + text + u'\'');
    }
    return sql;
}

bool fill(quor::TDM &dm, int months, int employees, QStringList &keys)
{
    const QStringList departments = {u"生产部"_s, u"财务部"_s, u"销售部"_s, u"行政部"_s, u"技术部"_s};
    return dm.inTransaction([&] {
        for (int m = 0; m < months; ++m) {
            const QString month = u"%1%2"_s.arg(2025 + m / 12).arg(m % 12 + 1, 2, 10, QChar(u'0'));
            keys.prepend(month);
            if (!dm.ExecSQL(u"insert into TGZMonth (GZMonth) values (?)"_s, {month}))
                return false;
            for (int e = 0; e < employees; ++e) {
                const double base = 3000 + (e * 37 + m * 11) % 5000;
                if (!dm.ExecSQL(u"insert into TGZ (GZMonth, DepartName, EmpCode, EmpName, WorkDays, HourCount, "
                                "OneDayMOney, GZ1, GZ2, GZ3, YFTotal, KK1, KK2, KKTotal, GZTotal) values "
                                "(?, ?, ?, ?, 21, 168, ?, ?, 500, 200, ?, 300, 100, 400, ?)"_s,
                                {month, departments.at(e % departments.size()), u"E%1"_s.arg(e, 5, 10, QChar(u'0')),
                                 u"职员%1"_s.arg(e), base / 21, base, base + 700, base + 300}))
                    return false;
            }
        }
        return true;
    }).ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int months = 24;
    const int employees = argc > 1 ? QByteArray(argv[1]).toInt() : 2000;
    const int runs = 7;

    QTemporaryDir dir;
    const QString database = dir.filePath(u"DB/ZYDB.dat"_s);
    if (!quor::createDatabase(database))
        return 1;
    QuietMessages messages;
    quor::Session session(quor::ProgramFolder(dir.path()), messages);
    quor::StructUpdate(session.dm);
    QStringList keys;
    if (!fill(session.dm, months, employees, keys))
        return 1;
    std::printf("bench_stats: %d months x %d employees (%lld records), median of %d runs\n", months, employees,
                qlonglong(months) * employees, runs);

    quor::StatsListModel records, departments, people;
    const quor::StatsModels models{&records, &departments, &people};
    const quor::StatsRequest request{keys, {}, {}, 1};
    const double refresh = medianMs(runs, [&] { quor::refreshStatistics(session.dm, request, models); });
    std::printf("  %-52s %8.1f ms   (target under 1000 ms)%s\n", "tick all months: the three pages", refresh,
                refresh < 1000 ? "" : "   TOO SLOW");
    std::printf("    rows: page 1 %d, page 2 %d, page 3 %d\n", records.rowCount(), departments.rowCount(),
                people.rowCount());

    for (quor::StatsPage page : quor::kStatsPages) {
        const QList<quor::StatsColumn> pageColumns = quor::pageModel(models, page)->columns();
        const double ms = medianMs(runs, [&] { quor::loadStatsRows(session.dm, page, keys, {}, pageColumns); });
        std::printf("    page %d query and rows: %.1f ms\n", int(page) + 1, ms);
    }

    const QList<quor::StatsColumn> columns = people.columns();
    const double ours = medianMs(runs, [&] {
        quor::loadStatsRows(session.dm, quor::StatsPage::Employees, keys, {}, columns);
    });

    // The same query in the sqlite3 shell, each run a new process reading
    // every row; ".timer on" reports the shell's own time of the statement.
    QVariantList params;
    const QString sql = literalSql(quor::statsSql(quor::StatsPage::Employees, keys, {}, params), params);
    const QString shell = QStandardPaths::findExecutable(u"sqlite3"_s);
    if (shell.isEmpty()) {
        std::printf("  sqlite3 not found: no comparison\n");
        return 0;
    }
    std::vector<double> wall;
    std::vector<double> statement;
    for (int i = 0; i < runs; ++i) {
        QProcess process;
        QElapsedTimer timer;
        timer.start();
        process.start(shell, {database});
        process.write((u".timer on\n"_s + sql + u";\n"_s).toUtf8());
        process.closeWriteChannel();
        process.waitForFinished(60000);
        wall.push_back(double(timer.nsecsElapsed()) / 1e6);
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        const QRegularExpressionMatch m = QRegularExpression(u"Run Time: real ([0-9.]+)"_s).match(out);
        if (m.hasMatch())
            statement.push_back(m.captured(1).toDouble() * 1000);
    }
    const double shellWall = median(wall);
    const double shellStatement = statement.empty() ? shellWall : median(statement);
    std::printf("  %-52s %8.1f ms\n", "employee page grouped sum (query, rows, pinyin order)", ours);
    std::printf("  %-52s %8.1f ms\n", "sqlite3 shell, same query: statement (.timer real)", shellStatement);
    std::printf("  %-52s %8.1f ms\n", "sqlite3 shell, same query: whole process", shellWall);
    const double ratio = ours / shellStatement;
    std::printf("  %-52s %8.2f     (target at most 2)%s\n", "ratio to the shell's statement time", ratio,
                ratio <= 2 ? "" : "   TOO SLOW");
    return messages.shown == 0 ? 0 : 1;
}
