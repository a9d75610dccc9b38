// PDF wage slips: 1,000 slips of a demo month, one file each, beside the same
// 1,000 slips drawn into one PDF (the floor of the drawing itself); and the
// slips encrypted beside unencrypted. Paired runs, 3 of each.
#include "exchange/slipgenerator.h"
#include "demoprogram.h"
#include "benchtarget.h"
#include "median.h"
#include "slippdf/pdfslipwriter.h"

#include <QDir>
#include <QGuiApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

// The same count both sizes the demo month and is the expected number of written slips.
constexpr int kSlips = 1000;
const QString kMonth = u"202401"_s;

} // namespace

int main(int argc, char *argv[])
{
    // This must be set before the `QGuiApplication` is constructed, so fonts load without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts
    DemoProgram demo(kMonth, kSlips);
    if (!demo.session)
        return 1;
    quor::Session &session = *demo.session;
    QTemporaryDir &dir = demo.dir;

    quor::SlipGenerationJob job;
    job.folder = dir.filePath(u"slips"_s);
    job.context = {session.state.entName, kMonth, session.state.showDecimals()};
    job.writer = quor::allSlipWriters()(quor::SlipFormat::Pdf);
    QDir().mkpath(job.folder);

    // Each call changes `job.password`, so `job` keeps the password of the last call. `written`
    // receives the count from the single timed run.
    const auto generate = [&](quor::SlipPassword password, int &written) {
        job.password = password;
        return medianMs(1, [&] { written = quor::generateSlips(session.dm, job).written; });
    };

    // The same pages in one report, drawn into one file.
    const QList<quor::SlipItem> items = quor::loadSlipItems(session.dm, kMonth).value();
    // The rows are fetched once, outside any timing, so the baseline times only building and
    // rendering. The month in the query matches `kMonth`.
    QSqlQuery query(session.dm.ADOLocal());
    query.exec(u"Select * from TGZ where GZMonth='202401'"_s);
    QList<QSqlRecord> records;
    while (query.next())
        records.append(query.record());
    const auto together = [&] {
        return medianMs(1, [&] {
            auto report = std::make_unique<quor::RavReport>();
            for (int n = 0; n < records.size(); ++n) {
                // Slips are numbered from 1, one report per record.
                std::unique_ptr<quor::RavReport> one = quor::buildPdfSlip(job.context, items, {records.at(n), n + 1, {}, {}});
                // Pages are moved out of each one-slip report, so the combined report owns every
                // page.
                for (auto &page : one->pages)
                    report->pages.push_back(std::move(page));
            }
            quor::RavProject project;
            project.setReport(std::move(report), u"slips"_s);
            project.renderPdf(dir.filePath(u"all.pdf"_s), quor::RavData{});
        });
    };

    int written = 0;
    int encryptedWritten = 0;
    // `ours` writes one file per slip, and `baseline` draws all slips into one PDF.
    const bench::Paired plain = bench::paired(3, [&] { return generate(quor::SlipPassword::None, written); }, together);
    // Encrypted is set against unencrypted. Both sides rewrite the same slip folder, and the last
    // plain run sets `written`.
    const bench::Paired encrypted = bench::paired(
        3, [&] { return generate(quor::SlipPassword::Mobile6, encryptedWritten); },
        [&] { return generate(quor::SlipPassword::None, written); });

    std::printf("%d PDF slips, 3 paired runs\n", kSlips);
    std::printf("  one file each       %8.1f ms  (%d written, %.2f ms per slip)\n", plain.ours, written,
                plain.ours / kSlips);
    std::printf("  one PDF of all      %8.1f ms\n", plain.baseline);
    bench::atMost("ratio to one PDF of all", plain.ratio, 3, "x");
    std::printf("  encrypted (AES-256) %8.1f ms  (%d written)\n", encrypted.ours, encryptedWritten);
    bench::atMost("ratio of encrypted to plain", encrypted.ratio, 1.5, "x");
    // The run succeeds only if both passes wrote every slip.
    return bench::exitStatus(written == kSlips && encryptedWritten == kSlips);
}
