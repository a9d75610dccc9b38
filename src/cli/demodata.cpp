/*
 * Builds a sample month inside one database transaction: after checking the database and the month
 * key, it creates the month with a copy of the base item set, then draws each employee's
 * department, title, base pay and contact fields from a seeded random generator. Hand-typed items
 * get values from earningValue, and the one WageCalculation computes the formula items before each
 * record is saved. If any step returns false, nothing is kept, and the text left in failure
 * reaches the caller through *error.
 */
#include "demodata.h"

#include "calc/detailrecord.h"
#include "calc/monthrecalc.h"
#include "calc/wagecalc.h"
#include "common/numtext.h"
#include "data/monthkey.h"
#include "data/monthops.h"
#include "data/wageitems.h"
#include "data/session.h"

#include <QHash>
#include <QRandomGenerator>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// One sample department. Each employee code starts with codePrefix, and a non-head's base pay is
// drawn between baseFrom and baseTo.
struct Department
{
    QString name;
    QString codePrefix;
    QStringList titles; // the first is the head of the department
    // The head's base pay is not drawn from this range: it is baseTo times 1.3, rounded to
    // hundreds, so it lies above every other base pay in the department.
    double baseFrom, baseTo;
};

// A function-local static, built on the first call and shared by every later call; addDemoMonth
// counts heads by index into this list, so an index always means the same department.
const QList<Department> &departments()
{
    static const QList<Department> list = {
        {u"行政部"_s, u"XZ"_s, {u"行政经理"_s, u"行政专员"_s, u"前台"_s, u"司机"_s}, 3800, 6500},
        {u"财务部"_s, u"CW"_s, {u"财务经理"_s, u"会计"_s, u"出纳"_s}, 4500, 8000},
        {u"销售部"_s, u"XS"_s, {u"销售经理"_s, u"销售代表"_s, u"客服专员"_s}, 3500, 7500},
        {u"生产部"_s, u"SC"_s, {u"车间主任"_s, u"班组长"_s, u"操作工"_s, u"质检员"_s, u"仓管员"_s}, 3200, 6000},
        {u"技术部"_s, u"JS"_s, {u"技术总监"_s, u"工程师"_s, u"技术员"_s}, 5500, 12000},
    };
    return list;
}

const QStringList kSurnames = {u"王"_s, u"李"_s, u"张"_s, u"刘"_s, u"陈"_s, u"杨"_s, u"黄"_s, u"赵"_s, u"吴"_s,
                               u"周"_s, u"徐"_s, u"孙"_s, u"马"_s, u"朱"_s, u"胡"_s, u"郭"_s, u"何"_s, u"林"_s,
                               u"高"_s, u"罗"_s, u"郑"_s, u"梁"_s, u"谢"_s, u"宋"_s, u"唐"_s, u"许"_s, u"韩"_s};
const QStringList kGiven = {u"伟"_s, u"芳"_s, u"娜"_s, u"敏"_s, u"静"_s, u"丽"_s, u"强"_s, u"磊"_s, u"军"_s,
                            u"洋"_s, u"勇"_s, u"艳"_s, u"杰"_s, u"娟"_s, u"涛"_s, u"明"_s, u"超"_s, u"秀英"_s,
                            u"霞"_s, u"平"_s, u"刚"_s, u"桂英"_s, u"建华"_s, u"晓东"_s, u"海燕"_s, u"志强"_s,
                            u"婷"_s, u"雪"_s, u"浩然"_s, u"子涵"_s, u"欣怡"_s, u"宇轩"_s, u"思远"_s, u"佳琪"_s};

// Rounds to cents: 3456.789 * 100 = 345678.9, which rounds to 345679 and gives 3456.79.
double money(double value)
{
    return std::round(value * 100) / 100;
}

// Values of the items typed by hand, by position: base pay, post pay,
// performance, overtime, allowances, bonus; further items get small amounts.
QString earningValue(int position, double base, QRandomGenerator &random, bool head)
{
    double value = 0;
    switch (position) {
    case 0:
        value = base;
        break;
    case 1:
        // Post pay is 45% of base for a head and 25% otherwise, rounded to the nearest 50: base
        // 6000 gives 1500 for a non-head and 2700 for a head.
        value = std::round(base * (head ? 0.45 : 0.25) / 50) * 50;
        break;
    case 2:
        // bounded(20) yields 0 to 19, so performance is 5% to 24% of base.
        value = money(base * (0.05 + random.bounded(20) / 100.0));
        break;
    case 3:
        // One time in three there is no overtime; otherwise the hourly rate (base over 21.75 days
        // of 8 hours) is paid at 1.5 times for 4 to 24 hours. Base 6960 gives 6960 / 21.75 / 8 =
        // 40, so 60 an hour.
        value = random.bounded(3) == 0 ? 0 : money(base / 21.75 / 8 * 1.5 * random.bounded(4, 25));
        break;
    case 4:
        // 200 to 500 in steps of 50.
        value = 200 + 50 * random.bounded(7);
        break;
    case 5:
        // One time in four the bonus is 500 to 2000 in steps of 100; otherwise it is 0.
        value = random.bounded(4) == 0 ? 500 + 100 * random.bounded(16) : 0;
        break;
    default:
        // One time in three 50 to 350 in steps of 50, otherwise 0.
        value = random.bounded(3) == 0 ? 50 * random.bounded(1, 8) : 0;
        break;
    }
    // Returned as text with two decimals, the form in which item values are stored.
    return formatFixed(value, 2);
}

} // namespace

std::optional<DemoResult> addDemoMonth(Session &session, const DemoOptions &options, QString *error)
{
    TDM &dm = session.dm;
    // Writes the text only when the caller passed an error pointer, then gives the function's
    // empty result.
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return std::nullopt;
    };
    if (!dm.isOpen())
        return fail(u"无法打开数据库 DB\\ZYDB.dat。"_s);
    // A non-empty refusal means the key cannot name a month, and its text is passed on unchanged.
    if (const QString refusal = monthKeyRefusal(options.month); !refusal.isEmpty())
        return fail(refusal);

    // One engine, built from the stored setup with session.state.gsLimit and the decimal setting,
    // serves every employee. Each record resets its cumulative record and its items before
    // recalculating.
    const std::unique_ptr<WageCalculation> calculation =
        storedCalculation(dm, {session.state.gsLimit, session.state.showDecimals()});
    WageCalculation &calc = *calculation;

    // Seed 0 falls back to a hash of the month key, so the same key without a seed gives the same
    // generator seed.
    QRandomGenerator random(options.seed ? options.seed : quint32(qHash(options.month)));
    DemoResult result;
    // The month, its item set and its records are one unit: a failure at any
    // point (a full disk, a lock, a formula error) leaves the database as it was.
    QString failure = u"存储数据发生错误！"_s;
    const WriteResult written = dm.inTransaction([&] {
        const Lookup existing = storedMonthKey(dm, options.month);
        // An existing month, or a lookup that failed, stops the transaction with its own text
        // before anything is written.
        if (existing.status != Lookup::NoRow) {
            failure = existing.failed() ? existing.failureText()
                                        : u"月度["_s + options.month + u"]已经存在，演示数据不会改动已有的月度。"_s;
            return false;
        }
        // Creates the month row, then copies the item set of baseMonthKey() onto it.
        if (!insertMonth(dm, options.month) || !AddBaseGZSet(dm, options.month, baseMonthKey()))
            return false;
        // Titles and slips of the sample read as a company's; a name the user gave stays.
        if (!dm.ExecSQL(u"Update TPara set EntName=? where trim(coalesce(EntName,''))=''"_s, {u"示例科技有限公司"_s}))
            return false;
        // Reads back the item set just copied, so the records use the new month's own earnings and
        // deductions with their formulas.
        const std::optional<DisplayedItems> items = loadDisplayedItems(dm, options.month);
        if (!items) {
            failure = u"读取数据库发生错误！"_s;
            return false;
        }
        // Counts the employees drawn into each department; the first one drawn becomes its head.
        QList<int> perDepartment(departments().size(), 0);
        for (int n = 0; n < options.employees; ++n) {
            const int d = int(random.bounded(qsizetype(departments().size())));
            const Department &department = departments().at(d);
            // The post-increment tests the count before this employee, so only the first of each
            // department is a head.
            const bool head = perDepartment[d]++ == 0;
            // A head takes the first title, and anyone else takes one of the rest. This needs at
            // least two titles, which every listed department has.
            const QString title = head ? department.titles.first()
                                       : department.titles.at(1 + int(random.bounded(department.titles.size() - 1)));
            // A head gets baseTo * 1.3 to the nearest 100, so finance's 8000 gives 10400. Anyone
            // else gets a uniform draw between baseFrom and baseTo, rounded to the nearest 50.
            const double base = head ? std::round(department.baseTo * 1.3 / 100) * 100
                                     : std::round((department.baseFrom
                                                   + random.bounded(1.0) * (department.baseTo - department.baseFrom))
                                                  / 50)
                                           * 50;

            // Each employee gets a fresh copy of the item list, and only items without a formula
            // get a typed value. The position passed counts formula items too, so position 1 is
            // always the second earning.
            QList<WageItem> earnings = items->earnings;
            for (int i = 0; i < earnings.size(); ++i) {
                if (earnings[i].formula.trimmed().isEmpty())
                    earnings[i].value = earningValue(i, base, random, head);
            }
            QList<WageItem> deductions = items->deductions;
            for (WageItem &item : deductions) {
                if (item.formula.trimmed().isEmpty())
                    item.value = random.bounded(5) == 0 ? formatFixed(10.0 * random.bounded(1, 20), 2) : QString();
            }
            // The code is the prefix plus the running number padded to three digits, so n = 6 in
            // finance gives CW007. The number counts across departments, so no two codes in one
            // run are alike.
            const QString empCode = department.codePrefix + QString::number(n + 1).rightJustified(3, u'0');
            // Points the calculation at this month and employee code before the items are set and
            // recalculated.
            calc.setCumulativeRecord({options.month, empCode, QString(), 0});
            calc.setItems(earnings, deductions);
            // A failed recalculation or any evaluation error aborts the whole transaction, and the
            // collected problems become the failure text, one per line.
            if (!calc.recalcFormulas() || calc.evaluationErrors() > 0) {
                QStringList lines;
                for (const CalcProblem &problem : calc.takeProblems())
                    lines.append(problem.text());
                failure = lines.join(u'\n') + u"\n计算工资时发生错误，月度["_s + options.month + u"]没有添加。"_s;
                return false;
            }

            WageRecord record;
            record.month = options.month;
            record.departName = department.name;
            record.empCode = empCode;
            record.empName = kSurnames.at(int(random.bounded(kSurnames.size())))
                + kGiven.at(int(random.bounded(kGiven.size())));
            record.zwName = title;
            // 21.75 is the same divisor used below for the day rate and above for the overtime
            // rate.
            record.workDays = 21.75;
            record.oneDayMoney = money(base / 21.75);
            // The upper bound of bounded is exclusive, so both ranges draw nine-digit numbers.
            record.mobileCode = u"13"_s + QString::number(random.bounded(100000000, 999999999));
            record.bankNo = u"6222"_s + QString::number(random.bounded(100000000, 999999999))
                + QString::number(random.bounded(100000, 999999));
            record.email = record.empCode.toLower() + u"@example.com"_s;
            // Either a true result from takeCalculation or a failed save ends the transaction and
            // drops every record written before it.
            if (takeCalculation(record, calc) || !saveDetailRecord(dm, record, *items))
                return false;
            ++result.records;
            // netTotal adds each record's gzTotal as it stands after the calculation was taken.
            result.netTotal += record.gzTotal;
        }
        return true;
    });
    if (!written) {
        // The transaction's own failure text is shown only when no step chose a text of its own.
        if (failure == u"存储数据发生错误！"_s)
            failure = written.failureText();
        return fail(failure);
    }
    return result;
}

} // namespace quor
