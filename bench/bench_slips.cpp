// Electronic wage slips: 1,000 slip workbooks of a demo month beside copying
// the month's template file 1,000 times, the floor any generation that starts
// from a copy of the template has. Medians of 5 runs.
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

constexpr int kSlips = 1000;


} // namespace

int main()
{
    QTemporaryDir dir;
    const quor::ProgramFolder folder(dir.path());
    QDir(dir.path()).mkpath(u"DB"_s);
    QDir(dir.path()).mkpath(u"RPT"_s);
    const QDir templates(QStringLiteral(QUOR_SLIP_TEMPLATES));
    for (const QString &file : templates.entryList({u"GZBill*.xls"_s}, QDir::Files))
        QFile::copy(templates.filePath(file), dir.filePath(u"RPT/"_s + file));
    quor::createDatabase(dir.filePath(u"DB/ZYDB.dat"_s));
    QuietMessages messages;
    quor::Session session(folder, messages);
    quor::loadParameters(session.dm, session.state);
    QString error;
    if (!quor::addDemoMonth(session, {u"202401"_s, kSlips, 7}, &error)) {
        std::fprintf(stderr, "demo month: %s\n", qPrintable(error));
        return 1;
    }

    quor::SlipGenerationJob job;
    job.templatePath = folder.path(quor::slipTemplateForMonth(session.dm, u"202401"_s));
    job.folder = dir.filePath(u"slips"_s);
    job.context = {session.state.entName, u"202401"_s, session.state.showDecimals()};
    QDir().mkpath(job.folder);
    const QString copies = dir.filePath(u"copies"_s);
    QDir().mkpath(copies);

    int written = 0;
    const double generate = medianMs([&] { written = quor::generateSlips(session.dm, job).written; });
    const double copy = medianMs([&] {
        for (int n = 1; n <= kSlips; ++n) {
            // Overwriting, as generation does.
            const QString target = quor::slipFilePath(copies, n, u"员工"_s);
            QFile::remove(target);
            QFile::copy(job.templatePath, target);
        }
    });
    std::printf("%d slips from %s, median of 5 runs\n", kSlips, qPrintable(QFileInfo(job.templatePath).fileName()));
    std::printf("  generate slips      %8.1f ms  (%d written, %.2f ms per slip)\n", generate, written,
                generate / kSlips);
    std::printf("  copy template       %8.1f ms\n", copy);
    bench::atMost("ratio to copying the template", generate / copy, 3, "x");
    return bench::exitStatus(written == kSlips);
}
