// Electronic wage slips: 1,000 and 10,000 slip workbooks of a demo month
// beside copying the month's template file as many times in one process, the
// floor any generation that starts from a copy of the template has. Paired
// runs: 5 at 1,000, 3 at 10,000.
#include "exchange/slipgenerator.h"
#include "exchange/slipnames.h"
#include "cli/demodata.h"
#include "data/newdatabase.h"
#include "data/programstate.h"
#include "data/session.h"
#include "benchtarget.h"
#include "median.h"
#include "quietmessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// One size of the benchmark: how many slips to make and how many paired runs to do.
struct Size
{
    int slips;
    int runs;
};
constexpr Size kSizes[] = {{1000, 5}, {10000, 3}};

} // namespace

int main()
{
    QTemporaryDir dir;
    // A program folder is built from nothing in the temporary directory. It gets DB and RPT
    // folders, with the GZBill templates copied into RPT.
    const quor::ProgramFolder folder(dir.path());
    QDir(dir.path()).mkpath(u"DB"_s);
    QDir(dir.path()).mkpath(u"RPT"_s);
    const QDir templates(QStringLiteral(QUOR_SLIP_TEMPLATES));
    for (const QString &file : templates.entryList({u"GZBill*.xls"_s}, QDir::Files))
        QFile::copy(templates.filePath(file), dir.filePath(u"RPT/"_s + file));
    // The database must exist before the session opens it.
    quor::createDatabase(dir.filePath(u"DB/ZYDB.dat"_s));
    QuietMessages messages;
    quor::Session session(folder, messages);
    quor::loadParameters(session.dm, session.state);
    bool ranWell = true;
    int monthNumber = 0;
    for (const Size size : kSizes) {
        // Each size gets its own month: 202401, then 202402.
        const QString month = u"2024%1"_s.arg(++monthNumber, 2, 10, QChar(u'0'));
        QString error;
        if (!quor::addDemoMonth(session, {month, size.slips, 7}, &error)) {
            std::fprintf(stderr, "demo month: %s\n", qPrintable(error));
            return 1;
        }
        quor::SlipGenerationJob job;
        // The template is the one the database names for the month, resolved against the program
        // folder.
        job.templatePath = folder.path(quor::slipTemplateForMonth(session.dm, month));
        job.folder = dir.filePath(u"slips"_s + month);
        job.context = {session.state.entName, month, session.state.showDecimals()};
        QDir().mkpath(job.folder);
        const QString copies = dir.filePath(u"copies"_s + month);
        QDir().mkpath(copies);

        int written = 0;
        // `ours` is slip generation and `baseline` is the plain template copies.
        const bench::Paired run = bench::paired(
            size.runs,
            [&] { return medianMs(1, [&] { written = quor::generateSlips(session.dm, job).written; }); },
            [&] {
                return medianMs(1, [&] {
                    for (int n = 1; n <= size.slips; ++n) {
                        // Overwriting, as generation does.
                        const QString target = quor::slipFilePath(copies, n, u"员工"_s);
                        // Removal comes first because `QFile::copy` does not overwrite an existing
                        // file. Every copy goes to the same name for slip `n`.
                        QFile::remove(target);
                        QFile::copy(job.templatePath, target);
                    }
                });
            });
        // `ranWell` requires every size to have written all its slips.
        ranWell = ranWell && written == size.slips;
        std::printf("%d slips from %s, %d paired runs\n", size.slips,
                    qPrintable(QFileInfo(job.templatePath).fileName()), size.runs);
        std::printf("  generate slips      %8.1f ms  (%d written, %.2f ms per slip)\n", run.ours, written,
                    run.ours / size.slips);
        std::printf("  copy template       %8.1f ms\n", run.baseline);
        // Generation may take at most twice the time of copying the template once per slip.
        bench::atMost("ratio to copying the template", run.ratio, 2, "x");
    }
    return bench::exitStatus(ranWell);
}
