// Wage sheets of a month of 1,000 employees rendered to PDF with the installed
// templates: prepare the template, lay out the pages and write the file.
#include "print/wagesheet.h"
#include "print/wageslip.h"

#include "benchtarget.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;

// Builds a month in memory, with no database. Every slot up to `maxItems(side)` gets an item, but
// only the first `earnings` or `deductions` slots are enabled.
quor::PrintMonth sampleMonth(int records, int earnings, int deductions)
{
    using namespace quor;
    PrintMonth m;
    m.list.month = u"202611"_s;
    m.list.showDecimals = true;
    QList<ItemDefinition> items;
    for (ItemSide side : kItemSides) {
        const int enabled = side == ItemSide::Earning ? earnings : deductions;
        for (int n = 1; n <= maxItems(side); ++n) {
            ItemDefinition item;
            // Ids continue from the earning items into the deduction items, so each item id is
            // unique.
            item.id = int(items.size()) + 1;
            item.gzMonth = m.list.month;
            item.gzField1 = itemColumnName(side, n);
            item.gzType = int(side);
            item.sortIdx = n;
            item.gzName = (side == ItemSide::Earning ? u"应发项目%1"_s : u"扣款%1"_s).arg(n);
            // A value of 0 enables the slot. For example, with earnings = 10, slots 11 and above
            // get 1.
            item.showStu = n <= enabled ? 0 : 1;
            items.append(item);
            m.list.columns.append({item.gzField1, itemGroupCaption(side) + u'|' + item.gzName, item.enabled()});
        }
    }
    m.items = ItemSet(m.list.month, items, {});
    m.para = {{u"EntName"_s, u"华宇精密机械有限公司"_s}};
    m.state.pageWidth = 210;
    m.state.topPos = 2;
    m.state.showXH = 1;
    m.state.showFloat = 1;
    const QStringList departments = {u"行政部"_s, u"财务部"_s, u"销售部"_s, u"生产部"_s, u"技术部"_s};
    for (int r = 0; r < records; ++r) {
        WageRecord v;
        v.id = r + 1;
        v.month = m.list.month;
        v.departName = departments.at(r % departments.size());
        v.empName = u"职员%1"_s.arg(r + 1);
        v.empCode = u"E%1"_s.arg(10000 + r);
        for (int n = 1; n <= kMaxEarningItems; ++n) {
            // Every slot gets a value, but only enabled slots add to `yfTotal`. For record 0 and
            // slot 1: 1000 + 37.5 + 0 = 1037.5.
            v.gz[n - 1] = 1000 + 37.5 * n + r % 97;
            v.yfTotal += n <= earnings ? v.gz[n - 1] : 0;
        }
        for (int n = 1; n <= kMaxDeductionItems; ++n) {
            // Record 0, slot 1: 20.25 × 1 + 0 = 20.25.
            v.kk[n - 1] = 20.25 * n + r % 13;
            v.kkTotal += n <= deductions ? v.kk[n - 1] : 0;
        }
        // Net pay uses only the enabled items of both sides.
        v.gzTotal = v.yfTotal - v.kkTotal;
        m.list.records.append(v);
    }
    return m;
}

// `Job` must offer construction from a `ProgramFolder`, plus `prepare`, `renderPdf`, `errorString`
// and `pageCount`. A fresh job per run keeps preparation inside each timing.
template<typename Job>
void run(const char *what, const quor::PrintMonth &month, const QString &pdf)
{
    const quor::ProgramFolder folder(QStringLiteral(QUOR_SOURCE_DIR));
    std::vector<double> seconds;
    std::vector<double> cpu;
    int pages = 0;
    for (int i = 0; i < 5; ++i) {
        // `std::clock` counts this process's processor time, which can exceed wall time when work
        // spreads over threads.
        const std::clock_t cpuStart = std::clock();
        const Clock::time_point start = Clock::now();
        Job job(folder);
        if (!job.prepare(month) || !job.renderPdf(pdf)) {
            std::printf("%s: %s\n", what, qPrintable(job.errorString()));
            // A failed run prints the job's error and records no figure for this case.
            return;
        }
        seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        cpu.push_back(double(std::clock() - cpuStart) / CLOCKS_PER_SEC);
        pages = job.pageCount();
    }
    std::sort(seconds.begin(), seconds.end());
    std::sort(cpu.begin(), cpu.end());
    // With 5 sorted runs, index 2 is the middle one.
    const double median = seconds[seconds.size() / 2];
    bench::atMost(what, median, 2, "s");
    std::printf("    cpu %6.3f s  %4d pages  %5.2f ms/page  %6.0f KB\n", cpu[cpu.size() / 2], pages,
                1000 * median / pages, QFileInfo(pdf).size() / 1024.0);
}

} // namespace

int main(int argc, char *argv[])
{
    // Rendering needs no screen: the benchmark runs on machines without one.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf("bench_printsheets: 1,000 wage records to PDF (5 runs)\n");
    run<quor::WageSheetPrint>("wage sheets, 10 + 5 items", sampleMonth(1000, 10, 5),
                              dir.filePath(u"sheets.pdf"_s));
    run<quor::WageSheetPrint>("wage sheets, 30 + 15 items", sampleMonth(1000, 30, 15),
                              dir.filePath(u"sheets30.pdf"_s));
    run<quor::WageSlipPrint>("wage slips, 10 + 5 items", sampleMonth(1000, 10, 5),
                             dir.filePath(u"slips.pdf"_s));
    return bench::exitStatus();
}
