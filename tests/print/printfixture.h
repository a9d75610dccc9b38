/*
 * Sample wage data and report templates shared by the print tests. Item definitions for both sides
 * are generated first, with only the leading ones of each side enabled. The record list's
 * two-level column titles are derived from those same rows and stored beside them. A PrintMonth is
 * then assembled around both, with print state and synthetic employees whose totals add up enabled
 * items only. Two generators write template XML whose item components sit on a fixed grid, so a
 * test can predict each position from the column number.
 */
#pragma once

#include "print/printinput.h"

#include <QStringList>

#include <algorithm>

// A month of sample wage data for the print tests: "earnings" and "deductions"
// enabled items (the rest of the 45 disabled), "records" employees.
namespace printfixture {

// Thirty names, one per earning column. items() reads entry n − 1 for n up to maxItems(Earning),
// so the list must be at least that long.
inline const QStringList kEarningNames = {
    QStringLiteral("基本工资"), QStringLiteral("岗位工资"), QStringLiteral("绩效工资"),
    QStringLiteral("加班工资"), QStringLiteral("津贴补贴"), QStringLiteral("奖金"),
    QStringLiteral("工龄工资"), QStringLiteral("全勤奖"), QStringLiteral("交通补贴"),
    QStringLiteral("餐费补贴"), QStringLiteral("通讯补贴"), QStringLiteral("住房补贴"),
    QStringLiteral("高温补贴"), QStringLiteral("夜班津贴"), QStringLiteral("技能津贴"),
    QStringLiteral("职称津贴"), QStringLiteral("出差补助"), QStringLiteral("销售提成"),
    QStringLiteral("季度奖"), QStringLiteral("年终奖"), QStringLiteral("保密津贴"),
    QStringLiteral("安全奖"), QStringLiteral("考核奖"), QStringLiteral("伙食补贴"),
    QStringLiteral("降温费"), QStringLiteral("取暖费"), QStringLiteral("独生子女费"),
    QStringLiteral("其他补贴"), QStringLiteral("补发工资"), QStringLiteral("项目奖金")};

// Fifteen names, read the same way for the deduction columns; together with the thirty above they
// make up the 45 items.
inline const QStringList kDeductionNames = {
    QStringLiteral("养老保险"), QStringLiteral("医疗保险"), QStringLiteral("失业保险"),
    QStringLiteral("住房公积金"), QStringLiteral("个人所得税"), QStringLiteral("事假扣款"),
    QStringLiteral("病假扣款"), QStringLiteral("迟到扣款"), QStringLiteral("工会会费"),
    QStringLiteral("借款扣回"), QStringLiteral("水电费"), QStringLiteral("房租"),
    QStringLiteral("罚款"), QStringLiteral("企业年金"), QStringLiteral("其他扣款")};

// Ids run from 1 across both sides in kItemSides order, so each id is unique over the whole set.
// An enabled count of zero or less disables every item of that side; a count at or above maxItems
// enables all of them.
inline QList<quor::ItemDefinition> items(int earnings, int deductions)
{
    QList<quor::ItemDefinition> result;
    int id = 0;
    for (quor::ItemSide side : quor::kItemSides) {
        const bool earning = side == quor::ItemSide::Earning;
        const int enabled = earning ? earnings : deductions;
        for (int n = 1; n <= quor::maxItems(side); ++n) {
            quor::ItemDefinition item;
            item.id = ++id;
            item.gzMonth = QStringLiteral("202611");
            item.gzField1 = quor::itemColumnName(side, n);
            item.gzType = int(side);
            item.sortIdx = n;
            item.gzName = (earning ? kEarningNames : kDeductionNames).at(n - 1);
            // showStu is 0 for the first enabled items of a side and 1 for the rest: with earnings
            // = 3, earning items 1 to 3 get 0 and items 4 onward get 1.
            item.showStu = n <= enabled ? 0 : 1;
            result.append(item);
        }
    }
    return result;
}

// The columns of the record list over an item set, as the list titles them:
// the k-th item of a side in SortIdx order titles the k-th column of its group,
// hidden when disabled.
inline QList<quor::WageListColumn> listColumns(const QList<quor::ItemDefinition> &rows)
{
    using namespace quor;
    // Three fixed one-level columns lead, the item groups follow in kItemSides order, and GZTotal
    // closes the list.
    QList<WageListColumn> columns = {{QStringLiteral("SortIdx"), QStringLiteral("序号")},
                                     {QStringLiteral("DepartName"), QStringLiteral("部门")},
                                     {QStringLiteral("EmpName"), QStringLiteral("姓名")}};
    for (ItemSide side : kItemSides) {
        QList<ItemDefinition> ofSide;
        // Rows are picked by side wherever they sit in the input, so callers may pass rows of both
        // sides mixed together.
        for (const ItemDefinition &row : rows) {
            if (row.side() == side)
                ofSide.append(row);
        }
        // stable_sort keeps rows with equal sortIdx in their input order, so ties still title the
        // columns in a fixed way.
        std::stable_sort(ofSide.begin(), ofSide.end(),
                         [](const ItemDefinition &a, const ItemDefinition &b) { return a.sortIdx < b.sortIdx; });
        // The trailing bar makes every item title two-level, with the group caption above the item
        // name; the print header splits titles into rows at this bar.
        const QString group = itemGroupCaption(side) + u'|';
        for (int n = 1; n <= maxItems(side); ++n) {
            // When a side has fewer rows than maxItems, each spare column gets only the bare group
            // prefix as its title and is marked not visible. A titled column is visible only if
            // its row is enabled.
            const bool titled = n <= ofSide.size();
            columns.append({itemColumnName(side, n), group + (titled ? ofSide.at(n - 1).gzName : QString()),
                            titled && ofSide.at(n - 1).enabled()});
        }
        // Each group ends with its total column, titled group|合计, which is given no visibility
        // flag here.
        columns.append({side == ItemSide::Earning ? QStringLiteral("YFTotal") : QStringLiteral("KKTotal"),
                        group + QStringLiteral("合计")});
    }
    // GZTotal has a one-level title, so in a two-level header it stands over both rows.
    columns.append({QStringLiteral("GZTotal"), QStringLiteral("实发工资")});
    return columns;
}

// Replaces the month's item rows, and the list's titles with them.
inline void setItems(quor::PrintMonth &month, const QList<quor::ItemDefinition> &rows)
{
    // ItemSet is keyed by month.list.month, so that month must be set before this call, as month()
    // does at the top.
    month.items = quor::ItemSet(month.list.month, rows, {});
    // The titles are rebuilt from the same rows, so changing items through here keeps the list
    // header consistent with them.
    month.list.columns = listColumns(rows);
}

// Record r, counted from 0, takes department r mod 5 and name r mod 8, so r = 6 gets the second
// department and the seventh name. Employee codes run E1001, E1002 and on.
inline quor::PrintMonth month(int earnings, int deductions, int records)
{
    static const QStringList departments = {QStringLiteral("行政部"), QStringLiteral("财务部"),
                                            QStringLiteral("销售部"), QStringLiteral("生产部"),
                                            QStringLiteral("人力资源部")};
    static const QStringList names = {QStringLiteral("王伟"), QStringLiteral("李秀英"),
                                      QStringLiteral("张建华"), QStringLiteral("刘芳"),
                                      QStringLiteral("欧阳晓东"), QStringLiteral("陈静"),
                                      QStringLiteral("杨志强"), QStringLiteral("黄海燕")};
    quor::PrintMonth m;
    m.list.month = QStringLiteral("202611");
    m.list.showDecimals = true;
    setItems(m, items(earnings, deductions));
    // The company name is set both in para and in state.entName, so both places read the same
    // value.
    m.para = {{QStringLiteral("EntName"), QStringLiteral("华宇精密机械有限公司")},
              {QStringLiteral("PrintDays"), 0}};
    m.state.entName = QStringLiteral("华宇精密机械有限公司");
    m.state.pageWidth = 210;
    m.state.topPos = 2;
    m.state.showXH = 1;
    m.state.showFloat = 1;
    m.state.jjUnit = QStringLiteral("件");
    // Earning 1 is 6800 + 100r and earning n is 100n + r + 0.5; deduction n is 10n + r + 0.25. For
    // r = 0 with earnings = 2 and deductions = 1: yfTotal = 6800 + 200.5 = 7000.5, kkTotal =
    // 10.25, gzTotal = 6990.25.
    for (int r = 0; r < records; ++r) {
        quor::WageRecord v;
        v.id = r + 1;
        v.found = true;
        v.month = m.list.month;
        v.departName = departments.at(r % departments.size());
        v.empCode = QStringLiteral("E%1").arg(1001 + r);
        v.empName = names.at(r % names.size());
        v.zwName = QStringLiteral("工程师");
        v.workDays = 21.5;
        v.hourCount = 172.0;
        v.oneDayMoney = 260.0;
        // Every item slot gets a value, disabled ones included. Only the first earnings and
        // deductions items add to the totals, which matches the enabled flags set by items().
        for (int n = 1; n <= quor::kMaxEarningItems; ++n) {
            v.gz[n - 1] = n == 1 ? 6800 + 100 * r : 100.0 * n + r + 0.5;
            if (n <= earnings)
                v.yfTotal += v.gz[n - 1];
        }
        for (int n = 1; n <= quor::kMaxDeductionItems; ++n) {
            v.kk[n - 1] = 10.0 * n + r + 0.25;
            if (n <= deductions)
                v.kkTotal += v.kk[n - 1];
        }
        v.gzTotal = v.yfTotal - v.kkTotal;
        m.list.records.append(v);
    }
    return m;
}

} // namespace printfixture

namespace printfixture {

// A wage sheet template with every named component in a wide layout of its own:
// earning column n at 0.5 + n × 0.3 (names 0.4 wide, values 0.5 wide), deduction
// column n the same one row lower; frame A20 starts hidden.
inline QByteArray sheetTemplateXml()
{
    // The fixed part places the title, the department and name fields, and the labels of the
    // leading column. The item components are appended after it by the lambda.
    QString xml = QStringLiteral(
        "<report name=\"Report1\"><page name=\"Page1\" width=\"8.27\" height=\"11.69\">"
        "<region name=\"Region1\" left=\"0.5\" top=\"0.3\" width=\"7\" height=\"11\">"
        "<databand name=\"DataBand1\" height=\"2\">"
        "<text name=\"TextTitle\" left=\"1\" top=\"0\" width=\"5\" height=\"0.3\" size=\"12\">T</text>"
        "<text name=\"Text61\" left=\"6\" top=\"0\" width=\"0.1\" height=\"0.3\">-</text>"
        "<datatext name=\"DataText91\" left=\"5\" top=\"0\" width=\"1\" height=\"0.3\" field=\"DepartName\"/>"
        "<datatext name=\"DataText92\" left=\"6.1\" top=\"0\" width=\"0.9\" height=\"0.3\" field=\"EmpName\"/>"
        "<text name=\"Text2\" left=\"0\" top=\"0.4\" width=\"0.6\" height=\"0.2\">序号</text>"
        "<datatext name=\"DataText3\" left=\"0\" top=\"0.6\" width=\"0.6\" height=\"0.2\" field=\"SortIdx\"/>"
        "<text name=\"Text1\" left=\"0\" top=\"0.8\" width=\"0.6\" height=\"0.2\">出勤天数</text>"
        "<text name=\"Text6\" left=\"0\" top=\"1.0\" width=\"0.6\" height=\"0.2\" size=\"10\">工资标准</text>");
    // For each column n, the lambda adds two frames, one at top and one 0.2 below. It also adds an
    // item-name text at top and a value field 0.2 below, bound to fieldStem plus n. x = 0.5 + 0.3n
    // puts column 1 at 0.8 and column 2 at 1.1.
    const auto columns = [&xml](const QString &stem, const QString &frames, const QString &frames2,
                                int count, double top, const QString &fieldStem) {
        for (int n = 1; n <= count; ++n) {
            const QString x = QString::number(0.5 + n * 0.3);
            const QString y = QString::number(top);
            const QString y2 = QString::number(top + 0.2);
            // The chained arg calls fill %1 and %2 first, then x, y and the visibility flag fill
            // %3 to %5.
            xml += QStringLiteral("<rectangle name=\"Rectangle%1%2\" left=\"%3\" top=\"%4\" width=\"0.3\" "
                                  "height=\"0.2\" visible=\"%5\"/>")
                       .arg(frames).arg(n).arg(x, y,
                                               frames == QStringLiteral("A") && n == 20
                                                   ? QStringLiteral("false")
                                                   : QStringLiteral("true"));
            xml += QStringLiteral("<rectangle name=\"Rectangle%1%2\" left=\"%3\" top=\"%4\" width=\"0.3\" "
                                  "height=\"0.2\"/>")
                       .arg(frames2).arg(n).arg(x, y2);
            xml += QStringLiteral("<text name=\"Text%1%2\" left=\"%3\" top=\"%4\" width=\"0.4\" "
                                  "height=\"0.2\" size=\"9\">项目</text>")
                       .arg(stem).arg(n).arg(x, y);
            // The field attribute reuses %2, so DataTextA7 binds GZ7 and DataTextC7 binds KK7.
            xml += QStringLiteral("<datatext name=\"DataText%1%2\" left=\"%3\" top=\"%4\" width=\"0.5\" "
                                  "height=\"0.2\" field=\"%5%2\"/>")
                       .arg(stem).arg(n).arg(x, y2, fieldStem);
        }
    };
    // Earnings use frames A and B with fields GZ1 to GZ30 at top 1.2. Deductions use frames C and
    // D with KK1 to KK15 at top 1.6, matching the 30 and 15 fixture names.
    columns(QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("B"), 30, 1.2,
            QStringLiteral("GZ"));
    columns(QStringLiteral("C"), QStringLiteral("C"), QStringLiteral("D"), 15, 1.6,
            QStringLiteral("KK"));
    xml += QStringLiteral("</databand></region></page></report>");
    // The XML is encoded as UTF-8 because the labels carry Chinese text.
    return xml.toUtf8();
}

// A slip template: 15 slots, slot n's name at 1.0 + n × 0.6.
inline QByteArray slipTemplateXml(const QString &pageName = QStringLiteral("Page1"))
{
    // The page name fills %1 so a test can build a template whose page differs. The page is
    // landscape, 11.69 wide by 8.27 high.
    QString xml = QStringLiteral(
        "<report name=\"Report1\"><page name=\"%1\" width=\"11.69\" height=\"8.27\">"
        "<region name=\"Region1\" left=\"0.3\" top=\"0.3\" width=\"11\" height=\"7.6\">"
        "<databand name=\"DataBand1\" height=\"1.2\">"
        "<text name=\"TextTitle\" left=\"0\" top=\"0\" width=\"3\" height=\"0.3\" size=\"12\">T</text>"
        "<text name=\"TextYFTitle\" left=\"1.1\" top=\"0.3\" width=\"0.9\" height=\"0.2\">应发项目</text>"
        "<text name=\"TextYKTitle\" left=\"10\" top=\"0.3\" width=\"0.9\" height=\"0.2\">应扣项目</text>"
        "<datatext name=\"DataTextYFTotal\" left=\"10\" top=\"0\" width=\"1\" height=\"0.3\" field=\"YFTotal\"/>"
        "<datatext name=\"DataTextName\" left=\"0\" top=\"0.7\" width=\"1\" height=\"0.3\" field=\"EmpName\"/>")
                      .arg(pageName);
    // Slot n gets a name text at top 0.5 and a value field at top 0.8 bound to GZn, so slot 1 sits
    // at 1.6 and slot 15 at 10.
    for (int n = 1; n <= 15; ++n) {
        const QString x = QString::number(1.0 + n * 0.6);
        xml += QStringLiteral("<text name=\"TextA%1\" left=\"%2\" top=\"0.5\" width=\"0.6\" height=\"0.3\" "
                              "size=\"9\">项目</text>"
                              "<datatext name=\"DataTextA%1\" left=\"%2\" top=\"0.8\" width=\"0.6\" "
                              "height=\"0.3\" field=\"GZ%1\"/>")
                   .arg(n).arg(x);
    }
    xml += QStringLiteral("</databand></region></page></report>");
    return xml.toUtf8();
}

} // namespace printfixture
