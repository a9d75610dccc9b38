/*
 * Tests the cumulative withholding in its dialogs: the wage record editor shows the year's taxable
 * pay and tax withheld so far, saving a record offers to recompute the later months, the tax table
 * dialog edits an annual table of its own, and the special deduction dialog takes typed and
 * imported rows. Changed deductions then offer to recompute the year, leaving closed months alone.
 * Each test builds a folder, usually through prepareYear and a first full computation, and opens a
 * Session with FakeMessages. FakeMessages holds the scripted yes/no answers and file names and
 * records each message shown. Dialogs opened by the code under test are driven by the lambda given
 * to ScopedDialogRunner, whose return value is the dialog's result.
 */
#include "calc/additionaldeductions.h"
#include "calc/monthrecalc.h"
#include "calc/ui/frmgsbaseset.h"
#include "calc/ui/frmgzdetailedit.h"
#include "calc/ui/frmzxkcset.h"
#include "calc/ui/yearrecalc.h"

#include "common/ui/dialogrunner.h"
#include "data/monthkey.h"
#include "data/monthclose.h"
#include "data/session.h"
#include "exchange/spreadsheet.h"

#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Every key is of 2026; the messages checked below show them as six digits, such as 202604.
QString key(int month)
{
    return quor::yearMonthKey(2026, month);
}

// Salary (GZ1), social insurance (KK1) and the cumulative tax (KK2); twelve
// months of 20,000 and 1,000 for E001, computed.
void prepareYear(const TestFolder &tf)
{
    const QString base = quor::baseMonthKey();
    // Every base item gets ShowStu 1 first, and the three used items get 0 after it; in the other
    // order the blanket update would undo the three.
    updateItems(tf, base, {{u"ShowStu"_s, 1}});
    updateItems(tf, base, {{u"GZName"_s, u"工资"_s}, {u"ShowStu"_s, 0}}, {u"GZ1"_s});
    // Without a formula the insurance stays as typed into each record, so each month has 20,000 −
    // 1,000 = 19,000, or 14,000 taxable after the 5,000 monthly allowance.
    updateItems(tf, base, {{u"GZName"_s, u"社会保险"_s}, {u"CalcStr"_s, QVariant()}, {u"ShowStu"_s, 0}}, {u"KK1"_s});
    // This formula is what makes a month compute the cumulative tax; a year without it, such as
    // 2025 below, is never offered for recomputation.
    updateItems(tf, base, {{u"GZName"_s, u"个人所得税"_s}, {u"CalcStr"_s, u"[&累计个税]"_s}, {u"ShowStu"_s, 0}},
                {u"KK2"_s});
    for (int m = 1; m <= 12; ++m) {
        addMonth(tf, key(m));
        // One record a month for one employee, so taxOf can look a month up without a code.
        addRecord(tf, {key(m), u"财务部"_s, u"E001"_s, u"张三"_s, {20000}, {1000, 0}, {}, {}, {}, {}});
    }
}

QString taxOf(quor::TDM &dm, int month)
{
    // Gives empty text for a month without a record.
    return dm.GetDataBySQL(u"select printf('%.2f', KK2) from TGZ where GZMonth=?"_s, {key(month)}).value;
}

template<typename T>
T *find(QWidget &w, const QString &name)
{
    // Logs the missing name before returning null, so a renamed widget is named in the test
    // output.
    T *child = w.findChild<T *>(name);
    if (!child)
        qWarning("no %s", qPrintable(name));
    return child;
}

} // namespace

class TestCumulativeTaxUi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void editorShowsYearSoFar();
    void editorWithoutCumulativeItemKeepsLayout();
    void saveOffersLaterMonths_data();
    void saveOffersLaterMonths();
    void annualTableOnSecondTab();
    void specialDeductionsEditedAndImported();
    void changedDeductionsOfferTheYear_data();
    void changedDeductionsOfferTheYear();
    void changedDeductionsLeaveClosedMonths();
};

void TestCumulativeTaxUi::editorShowsYearSoFar()
{
    TestFolder tf;
    prepareYear(tf);
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    // January and February must hold their 420 each before March is opened, since the row shows
    // what the earlier months withheld.
    QVERIFY(quor::recalcMonths(session, quor::monthsThroughYear(session, key(1)).value(), nullptr));

    const int march = session.dm.GetDataBySQL(u"select ID from TGZ where GZMonth=?"_s, {key(3)}).value.toInt();
    quor::TfrmGZDetailEdit dialog(session);
    // Measured before ReadyData: a month whose set has the cumulative item grows the dialog by the
    // year-to-date row, unlike the empty folder below.
    const int plainHeight = dialog.height();
    QVERIFY(dialog.ReadyData(march, key(3)));
    dialog.show();
    QVERIFY(dialog.height() > plainHeight);
    auto *taxable = dialog.yearTaxableEdit();
    auto *withheld = dialog.yearWithheldEdit();
    QVERIFY(taxable->isVisible());
    // March: 3 × 19,000 − 15,000; 420 + 420 + 840 withheld.
    QCOMPARE(taxable->text(), u"42000.00"_s);
    QCOMPARE(withheld->text(), u"1680.00"_s);
    // Whole, not clipped, and the row lies between the deduction box and the totals.
    for (QLineEdit *e : {taxable, withheld})
        QVERIFY(e->width() >= e->fontMetrics().horizontalAdvance(e->text()) + 8);
    // The row's rectangle in dialog coordinates, taken from the edits' parent, so it can be placed
    // against GroupBox2 and EditYF.
    const QRect row(taxable->parentWidget()->mapTo(&dialog, QPoint(0, 0)), taxable->parentWidget()->size());
    QVERIFY(row.top() >= find<QWidget>(dialog, u"GroupBox2"_s)->geometry().bottom());
    QVERIFY(row.bottom() < find<QLineEdit>(dialog, u"EditYF"_s)->geometry().top());
    QVERIFY(row.right() <= dialog.width());

    // A higher salary is seen at once: the tax item still holds 840.
    QLineEdit *salary = dialog.itemEdit(quor::ItemSide::Earning, 1);
    salary->setText(u"30000"_s);
    // Shown as soon as the salary is typed: 19,000 + 19,000 + 29,000 − 15,000 = 52,000.
    QCOMPARE(taxable->text(), u"52000.00"_s);
    QVERIFY(dialog.recalcRecord());
    // 52,000 × 10 % − 2,520 = 2,680, less the 840 withheld in January and February, gives 1,840;
    // withheld to date becomes 420 + 420 + 1,840 = 2,680.
    QCOMPARE(dialog.itemEdit(quor::ItemSide::Deduction, 2)->text(), u"1840.00"_s);
    QCOMPARE(withheld->text(), u"2680.00"_s);
    // A large figure is shown whole.
    salary->setText(u"987654321.99"_s);
    QVERIFY(taxable->width() >= taxable->fontMetrics().horizontalAdvance(taxable->text()) + 8);
    QVERIFY(messages.entries.isEmpty());
}

void TestCumulativeTaxUi::editorWithoutCumulativeItemKeepsLayout()
{
    TestFolder tf;
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    quor::TfrmGZDetailEdit dialog(session);
    const QSize size = dialog.size();
    // An empty folder's base set has no cumulative item, so the row stays hidden and the size does
    // not change.
    QVERIFY(dialog.ReadyData(-1, key(1)));
    QCOMPARE(dialog.size(), size);
    QVERIFY(!dialog.yearTaxableEdit()->parentWidget()->isVisibleTo(&dialog));
}

void TestCumulativeTaxUi::saveOffersLaterMonths_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("november");
    QTest::newRow("Yes: the later months follow") << true << u"2800.00"_s;
    QTest::newRow("No: they stay") << false << u"2400.00"_s;
}

void TestCumulativeTaxUi::saveOffersLaterMonths()
{
    QFETCH(bool, answer);
    QFETCH(QString, november);
    TestFolder tf;
    prepareYear(tf);
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QVERIFY(quor::recalcMonths(session, quor::monthsThroughYear(session, key(1)).value(), nullptr));
    // The one question asked after saving March gets this answer.
    messages.yesNo = {answer};

    const int march = session.dm.GetDataBySQL(u"select ID from TGZ where GZMonth=?"_s, {key(3)}).value.toInt();
    // The edit dialog is run by EditGZDetail; the lambda raises March's salary, recomputes and
    // saves it, and its result is what EditGZDetail sees.
    quor::ScopedDialogRunner runner([](QDialog &d) {
        auto &dialog = static_cast<quor::TfrmGZDetailEdit &>(d);
        QLineEdit *salary = dialog.itemEdit(quor::ItemSide::Earning, 1);
        salary->setText(u"30000"_s);
        dialog.recalcRecord();
        dialog.SaveData();
        return d.result();
    });
    QVERIFY(quor::EditGZDetail(session, march, key(3), nullptr));
    QCOMPARE(taxOf(session.dm, 3), u"1840.00"_s);
    // Without the later months recomputed, November keeps its stale 2,400.
    QCOMPARE(taxOf(session.dm, 11), november);
    // The question is entry 0; a Yes adds the report of the recomputation.
    QCOMPARE(messages.entries.size(), answer ? 2 : 1);
    // The offer runs from the month after the saved one to December.
    QVERIFY(messages.entries.at(0).text.contains(u"202604至202612"_s));
    QCOMPARE(messages.unscripted, 0);
}

void TestCumulativeTaxUi::annualTableOnSecondTab()
{
    TestFolder tf;
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    quor::TfrmGSBaseSet dialog(session.dm, messages);
    dialog.ReadyData();
    QCOMPARE(dialog.tabs()->count(), 3);
    // && shows a single & in a tab label, as Qt reads one & as a shortcut mark.
    QCOMPARE(dialog.tabs()->tabText(1), u"累计预扣法 [&&累计个税]"_s);
    QCOMPARE(dialog.tabs()->tabText(2), u"全年一次性奖金 [&&年终奖个税]"_s);
    auto *grid = find<QTableView>(dialog, u"DBGridEh2"_s);
    QCOMPARE(grid->model()->rowCount(), 7);
    QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), u"累计应纳税所得额<="_s);
    QStringList shipped;
    for (int r = 0; r < 7; ++r) {
        QStringList cells;
        for (int c = 1; c < 4; ++c)
            cells.append(grid->model()->index(r, c).data().toString());
        shipped.append(cells.join(u'/'));
    }
    // The table is continuous at its bounds: 36,000 × 3 % = 1,080 = 36,000 × 10 % − 2,520, and
    // 144,000 × 10 % − 2,520 = 11,880 = 144,000 × 20 % − 16,920.
    QCOMPARE(shipped, (QStringList{u"36000/3/0"_s, u"144000/10/2520"_s, u"300000/20/16920"_s, u"420000/25/31920"_s,
                                   u"660000/30/52920"_s, u"960000/35/85920"_s, u"999999999/45/181920"_s}));

    // Editing the annual table changes it, not the monthly one.
    const QString monthly = session.dm.GetDataBySQL(u"select group_concat(SQKCS) from TGSModel"_s).value;
    dialog.tabs()->setCurrentIndex(1);
    // Row 1, the second bracket, is ClassIdx 2 in TGSModelLJ.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    quor::ScopedDialogRunner runner([](QDialog &d) {
        // Only an edit dialog labelled with the cumulative bound is accepted; any other dialog is
        // rejected and nothing is stored.
        QLabel *bound = nullptr;
        for (QLabel *l : d.findChildren<QLabel *>()) {
            if (l->text() == u"累计应纳税所得额<="_s)
                bound = l;
        }
        if (!bound)
            return int(QDialog::Rejected);
        auto *deduction = d.findChild<QLineEdit *>(u"EditSQKCS"_s);
        deduction->setText(u"2600.00"_s);
        d.accept();
        return d.result();
    });
    QTest::mouseClick(find<QPushButton>(dialog, u"cmdEditLJ"_s), Qt::LeftButton);
    // Stored as typed, 2,600 in place of 2,520.
    QCOMPARE(session.dm.GetDataBySQL(u"select SQKCS from TGSModelLJ where ClassIdx=2"_s).value, u"2600"_s);
    QCOMPARE(session.dm.GetDataBySQL(u"select group_concat(SQKCS) from TGSModel"_s).value, monthly);
}

void TestCumulativeTaxUi::specialDeductionsEditedAndImported()
{
    TestFolder tf;
    prepareYear(tf);
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    quor::TfrmZXKCSet dialog(session, 2026);
    QVERIFY(dialog.ReadyData());
    // prepareYear adds no special deductions.
    QCOMPARE(dialog.model()->rowCount(), 0);

    // A row typed in the edit dialog, with the 60,000 option.
    QStringList tabOrder;
    quor::ScopedDialogRunner runner([&tabOrder](QDialog &d) {
        QWidget *w = d.findChild<QLineEdit *>(u"EditEmpCode"_s);
        // Walks the focus chain from EditEmpCode, skipping widgets that Tab does not stop at, and
        // records the first eleven stops before the fields are filled.
        for (int i = 0; i < 11 && w; ++i) {
            tabOrder << w->objectName();
            do
                w = w->nextInFocusChain();
            while (!(w->focusPolicy() & Qt::TabFocus));
        }
        d.findChild<QLineEdit *>(u"EditEmpCode"_s)->setText(u"E001"_s);
        // Index 2 is March, shown as 3 in the grid.
        d.findChild<QComboBox *>(u"cmbFromMonth"_s)->setCurrentIndex(2);
        d.findChild<QLineEdit *>(u"EditZNJY"_s)->setText(u"2000"_s);
        d.findChild<QLineEdit *>(u"EditSYLR"_s)->setText(u"1500"_s);
        d.findChild<QCheckBox *>(u"chk6W"_s)->setChecked(true);
        QTest::mouseClick(d.findChild<QPushButton *>(u"Button1"_s), Qt::LeftButton);
        return d.result();
    });
    dialog.addRow();
    // Tab runs down the form as it reads: no amount is skipped for the options.
    QCOMPARE(tabOrder, (QStringList{u"EditEmpCode"_s, u"cmbFromMonth"_s, u"EditZNJY"_s, u"EditYEZH"_s, u"EditJXJY"_s,
                                    u"EditZFDK"_s, u"EditZFZJ"_s, u"EditSYLR"_s, u"EditGRYL"_s, u"chk6W"_s,
                                    u"chkFirstJob"_s}));
    QCOMPARE(dialog.model()->rowCount(), 1);
    const QAbstractItemModel *model = dialog.model();
    QCOMPARE(model->index(0, 1).data().toString(), u"张三"_s);
    QCOMPARE(model->index(0, 2).data().toString(), u"3"_s);
    // Column 10 is the row's total: 2,000 for a child plus 1,500 for an elder.
    QCOMPARE(model->index(0, 10).data().toString(), u"3500.00"_s);
    QCOMPARE(model->index(0, 11).data().toString(), u"是"_s);
    QVERIFY(quor::loadCumulativeOptions(session.dm, 2026).value(u"E001"_s).sixtyThousand);

    // A worksheet: code, an unrelated column, two kinds and the month from which they apply.
    const QString file = tf.path(u"zxkc.xlsx"_s);
    quor::SheetOutput sheet;
    // The total row has no code and is not imported; E002's row applies from July.
    sheet.rows = {{u"编码"_s, u"姓名"_s, u"住房租金"_s, u"赡养老人（每月）"_s, u"起始月份"_s},
                  {u"E001"_s, u"张三"_s, 1500, 3000, 1},
                  {u"E002"_s, u"李四"_s, QVariant(), 2000, 7},
                  {QVariant(), u"合计"_s, 1500, 5000}};
    QVERIFY(quor::writeWorkbook(file, sheet));
    messages.files = {file};
    dialog.importRows();
    const QList<quor::SpecialDeduction> rows = quor::loadSpecialDeductions(session.dm, 2026);
    QCOMPARE(rows.size(), 3);
    // At February only the imported January row applies, 1,500 + 3,000 = 4,500; from March the
    // typed row replaces it with 3,500.
    QCOMPARE(quor::specialDeductionFor(rows.mid(0, 2), 2), 4500.0); // E001 from January
    QCOMPARE(quor::specialDeductionFor(rows.mid(0, 2), 3), 3500.0); // E001's typed row from March
    QCOMPARE(rows.at(2).empCode, u"E002"_s);
    QCOMPARE(rows.at(2).fromMonth, 7);
    QCOMPARE(rows.at(2).total(), 2000.0);
    // Two rows: E001's and E002's; the total row is not counted.
    QCOMPARE(messages.messages().constLast(), u"已导入 2 条专项附加扣除。"_s);

    // A sheet without a code column is refused and changes nothing.
    sheet.rows = {{u"姓名"_s, u"住房租金"_s}, {u"张三"_s, 1500}};
    QVERIFY(quor::writeWorkbook(file, sheet));
    messages.files = {file};
    dialog.importRows();
    QCOMPARE(messages.messages().constLast(), u"工作表的第一行没有“编码”列，无法导入专项附加扣除。"_s);
    // A refused sheet leaves the three stored rows.
    QCOMPARE(quor::loadSpecialDeductions(session.dm, 2026).size(), 3);

    // A loan's interest together with a rent is imported and named in a warning;
    // the private pension has a column of its own.
    sheet.rows = {{u"工号"_s, u"住房贷款利息"_s, u"住房租金"_s, u"个人养老金"_s}, {u"E003"_s, 1000, 1500, 1000}};
    QVERIFY(quor::writeWorkbook(file, sheet));
    messages.files = {file};
    dialog.importRows();
    QCOMPARE(messages.reports().size(), 1);
    QCOMPARE(messages.reports().constFirst().icon, quor::MessageIcon::Warning);
    QCOMPARE(messages.reports().constFirst().lines,
             QStringList{u"E003（1月起）：住房贷款利息和住房租金不能同时扣除"_s});
    const QList<quor::SpecialDeduction> all = quor::loadSpecialDeductions(session.dm, 2026);
    // The row is stored although the loan's interest and the rent conflict; the warning only names
    // it.
    QCOMPARE(all.size(), 4);
    QCOMPARE(all.at(3).amounts[quor::SpecialDeduction::Pension], 1000.0);
}

void TestCumulativeTaxUi::changedDeductionsOfferTheYear_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("january");
    QTest::addColumn<QString>("december");
    QTest::newRow("yes: the year with 2,000 a month") << true << u"360.00"_s << u"1200.00"_s;
    QTest::newRow("no: as stored") << false << u"420.00"_s << u"2800.00"_s;
}

// Special deductions changed after the year was computed: the stored tax of every
// month of the year is stale, so the program offers to compute it again.
void TestCumulativeTaxUi::changedDeductionsOfferTheYear()
{
    QFETCH(bool, answer);
    QFETCH(QString, january);
    QFETCH(QString, december);
    TestFolder tf;
    prepareYear(tf);
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QVERIFY(quor::recalcMonths(session, quor::monthsThroughYear(session, key(1)).value(), nullptr));
    // Written into the folder directly, so the taxes computed before no longer match the
    // deductions.
    addSpecialDeductions(tf, {{u"E001"_s, 2026, 1, {{u"ZNJY"_s, 2000}}}});

    messages.yesNo = {answer};
    QCOMPARE(quor::offerYearRecalcForDeductions(session, 2026), answer);
    QCOMPARE(messages.entries.constFirst().text,
             u"专项附加扣除改变了2026年的累计预扣个人所得税。\r是否重新计算202601至202612的工资？"_s);
    // With 2,000 a month January is (14,000 − 2,000) × 3 % = 360; declined, the stored 420 stays.
    QCOMPARE(taxOf(session.dm, 1), january);
    QCOMPARE(taxOf(session.dm, 12), december);
    if (answer)
        QCOMPARE(messages.messages().constLast(), u"已重新计算202601至202612的 12 条工资记录。"_s);
    // Not recomputed, every month of the year says so.
    QCOMPARE(session.dm.GetDataBySQL(u"select Sum(CXJSStu) from TGZMonth"_s).value, answer ? u"0"_s : u"12"_s);

    // A year without months that compute the cumulative tax asks nothing.
    const qsizetype asked = messages.entries.size();
    // 2025 has no months, so no question is asked and the result is false.
    QVERIFY(!quor::offerYearRecalcForDeductions(session, 2025));
    QCOMPARE(messages.entries.size(), asked);
}

// January to June closed, a child deduction declared in July from January:
// only July on is offered and changed; July catches up.
void TestCumulativeTaxUi::changedDeductionsLeaveClosedMonths()
{
    TestFolder tf;
    prepareYear(tf);
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    // Closing needs the months computed first, so that their withheld tax is stored.
    QVERIFY(quor::recalcMonths(session, quor::monthsThroughYear(session, key(1)).value(), nullptr));
    for (int m = 1; m <= 6; ++m)
        QCOMPARE(quor::closeMonth(session.dm, key(m)), quor::MonthCloseResult::Done);
    addSpecialDeductions(tf, {{u"E001"_s, 2026, 1, {{u"ZNJY"_s, 2000}}}});

    messages.yesNo = {true};
    QVERIFY(quor::offerYearRecalcForDeductions(session, 2026));
    QCOMPARE(messages.entries.constFirst().text,
             u"专项附加扣除改变了2026年的累计预扣个人所得税。\r是否重新计算202607至202612的工资？"
             "\r已结账的202601至202606不重新计算，其已预扣的税款计入累计已扣税额。"_s);
    QCOMPARE(messages.messages().constLast(), u"已重新计算202607至202612的 6 条工资记录。"_s);
    QStringList year;
    for (int m = 1; m <= 12; ++m)
        year.append(taxOf(session.dm, m));
    // July: 7 × 12,000 = 84,000 → 84,000 × 10 % − 2,520 = 5,880, equal to the 420 + 420 + 840 + 3
    // × 1,400 withheld by June, so nothing; later months 1,200 each.
    QCOMPARE(year, (QStringList{u"420.00"_s, u"420.00"_s, u"840.00"_s, u"1400.00"_s, u"1400.00"_s, u"1400.00"_s,
                                u"0.00"_s, u"1200.00"_s, u"1200.00"_s, u"1200.00"_s, u"1200.00"_s, u"1200.00"_s}));

    // A saved record of a closed month's employee offers only the open months after it.
    messages.clear();
    // A record of March, a closed month; the offer starts at the first open month, July, not
    // April.
    const quor::CumulativeRecord employee{key(3), u"E001"_s, u"张三"_s, 0};
    messages.yesNo = {false};
    QVERIFY(!quor::offerYearRecalc(session, key(3), &employee));
    QVERIFY(messages.entries.constFirst().text.contains(u"202607至202612"_s));
}

// QTEST_MAIN rather than a GUI-less main: the tests create widgets and so need a QApplication.
QTEST_MAIN(TestCumulativeTaxUi)
#include "tst_cumulativetaxui.moc"
