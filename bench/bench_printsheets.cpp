// Wage sheets of a month of 1,000 employees rendered to PDF with the installed
// templates: prepare the template, lay out the pages and write the file.
#include "print/wagesheet.h"
#include "print/wageslip.h"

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

quor::PrintMonth sampleMonth(int records, int earnings, int deductions)
{
    quor::PrintMonth m;
    m.monthKey = u"202611"_s;
    for (int n = 1; n <= 30; ++n)
        m.items.append({n, u"GZ%1"_s.arg(n), u"应发项目%1"_s.arg(n), 0, n, n <= earnings ? 0 : 1});
    for (int n = 1; n <= 15; ++n)
        m.items.append({30 + n, u"KK%1"_s.arg(n), u"扣款%1"_s.arg(n), 1, n, n <= deductions ? 0 : 1});
    m.columns = quor::listColumnsOf(m.items);
    m.para = {{u"EntName"_s, u"华宇精密机械有限公司"_s}};
    m.state.pageWidth = 210;
    m.state.topPos = 2;
    m.state.showXH = 1;
    m.state.showFloat = 1;
    const QStringList departments = {u"行政部"_s, u"财务部"_s, u"销售部"_s, u"生产部"_s, u"技术部"_s};
    for (int r = 0; r < records; ++r) {
        QVariantHash v;
        v.insert(u"GZMonth"_s, m.monthKey);
        v.insert(u"DepartName"_s, departments.at(r % departments.size()));
        v.insert(u"EmpName"_s, u"职员%1"_s.arg(r + 1));
        v.insert(u"EmpCode"_s, u"E%1"_s.arg(10000 + r));
        double yf = 0, kk = 0;
        for (int n = 1; n <= 30; ++n) {
            const double value = 1000 + 37.5 * n + r % 97;
            v.insert(u"GZ%1"_s.arg(n), value);
            yf += n <= earnings ? value : 0;
        }
        for (int n = 1; n <= 15; ++n) {
            const double value = 20.25 * n + r % 13;
            v.insert(u"KK%1"_s.arg(n), value);
            kk += n <= deductions ? value : 0;
        }
        v.insert(u"YFTotal"_s, yf);
        v.insert(u"KKTotal"_s, kk);
        v.insert(u"GZTotal"_s, yf - kk);
        m.records.append({v, r + 1, false});
    }
    return m;
}

template<typename Job>
void run(const char *what, const quor::PrintMonth &month, const QString &pdf)
{
    const quor::ProgramFolder folder(QStringLiteral(QUOR_SOURCE_DIR));
    std::vector<double> seconds;
    std::vector<double> cpu;
    int pages = 0;
    for (int i = 0; i < 5; ++i) {
        const std::clock_t cpuStart = std::clock();
        const Clock::time_point start = Clock::now();
        Job job(folder);
        if (!job.prepare(month) || !job.renderPdf(pdf)) {
            std::printf("%s: %s\n", what, qPrintable(job.errorString()));
            return;
        }
        seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        cpu.push_back(double(std::clock() - cpuStart) / CLOCKS_PER_SEC);
        pages = job.pageCount();
    }
    std::sort(seconds.begin(), seconds.end());
    std::sort(cpu.begin(), cpu.end());
    const double median = seconds[seconds.size() / 2];
    std::printf("  %-28s median %6.3f s (cpu %6.3f s)  %4d pages  %5.2f ms/page  %6.0f KB  (target < 2 s)\n",
                what, median, cpu[cpu.size() / 2], pages, 1000 * median / pages,
                QFileInfo(pdf).size() / 1024.0);
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf("bench_printsheets: 1,000 wage records to PDF (5 runs)\n");
    run<quor::WageSheetPrint>("wage sheets, 10 + 5 items", sampleMonth(1000, 10, 5),
                              dir.filePath(u"sheets.pdf"_s));
    run<quor::WageSheetPrint>("wage sheets, 30 + 15 items", sampleMonth(1000, 30, 15),
                              dir.filePath(u"sheets30.pdf"_s));
    run<quor::WageSlipPrint>("wage slips, 10 + 5 items", sampleMonth(1000, 10, 5),
                             dir.filePath(u"slips.pdf"_s));
    return 0;
}
