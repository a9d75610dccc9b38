/*
 * Qt Test cases for the editor's live calculation. In defineItems, an entry written as
 * "name=formula" makes a formula item whose [name] refers to another item. The cases check which
 * characters the number fields accept, recalculation when an item field is left, formula errors
 * reported once, income tax through [&个税], the pro-rata dialog behind Button3, and rate × time
 * behind Button5. Each case builds its own TestFolder and Editor, and each checks messages through
 * e.messages.
 */
#include "detaileditfixture.h"

// The detail editor computes while the user types: formulas, tax, pro rata
// pay and rate times time.
class TestDetailEditCalc : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void typedCharactersFiltered();
    void leavingAFieldRecalculates();
    void formulaErrorShownOncePerItem();
    void incomeTaxExample();
    void proRata();
    void proRataChecks_data();
    void proRataChecks();
    void proRataTakesWholeAttendance();
    void rateTimesTime_data();
    void rateTimesTime();
};

void TestDetailEditCalc::init()
{
    useNinePointFont();
}

void TestDetailEditCalc::typedCharactersFiltered()
{
    TestFolder tf;
    defineItems(tf, {u"A"_s}, {u"B"_s});
    Editor e(tf);
    QVERIFY(e.open());
    // The item fields on both sides and the rate field share one filter that keeps digits, '.' and
    // '-': "1a2 b,-3.4+x" becomes "12-3.4".
    for (const QString &name : {u"MaskEdit1"_s, u"MaskEdit11"_s, u"EditOneDayMOney"_s}) {
        QLineEdit *edit = e.edit(name);
        typeInto(edit, u"1a2 b,-3.4+x"_s);
        QCOMPARE(edit->text(), u"12-3.4"_s);
        // Backspace removes the trailing 4, and Home then Delete removes the leading 1, leaving
        // "2-3." with the cursor at the start.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClick(edit, Qt::Key_Delete);
        QCOMPARE(edit->text(), u"2-3."_s);
        // Pasting is not filtered.
        QApplication::clipboard()->setText(u"abc"_s);
        // The paste lands at the cursor, which is still at the start after Home and Delete.
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), u"abc2-3."_s);
    }
    // Text fields take anything.
    typeInto(e.find(u"EditBM"_s), u"A-01 x"_s);
    QCOMPARE(e.text(u"EditBM"_s), u"A-01 x"_s);
}

void TestDetailEditCalc::leavingAFieldRecalculates()
{
    TestFolder tf;
    // B is A × 0.1. C adds B to "[A ]", which has a trailing space.
    defineItems(tf, {u"A"_s, u"B=[A]*0.1"_s}, {u"C=[B]+[A ]"_s});
    Editor e(tf);
    QVERIFY(e.open());
    TfrmGZDetailEdit &d = *e.dialog;
    // FindEditCtrlByName maps an item name to its field and gives nullptr for an unknown name.
    // FindLableByEditCtrl maps an item field to its label and gives nullptr for a total.
    QCOMPARE(d.FindEditCtrlByName(u"B"_s), e.find(u"MaskEdit2"_s));
    QCOMPARE(d.FindEditCtrlByName(u"X"_s), nullptr);
    QCOMPARE(d.FindLableByEditCtrl(e.find(u"MaskEdit11"_s)), e.find(u"Label11"_s));
    QCOMPARE(d.FindLableByEditCtrl(e.find(u"EditYF"_s)), nullptr);

    QLineEdit *a = e.edit(u"MaskEdit1"_s);
    typeInto(a, u"800.00"_s);
    // Typing recomputes the totals only.
    QCOMPARE(e.text(u"MaskEdit2"_s), u"0.00"_s);
    QCOMPARE(e.text(u"EditYF"_s), u"800.00"_s);
    QTest::keyClick(a, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), e.find(u"MaskEdit2"_s));
    // Worked: B = 800 × 0.1 = 80. C = 80 + 0, because "[A ]" names no item. So the earnings total
    // is 880, deductions are 80 and net pay is 800.
    QCOMPARE(e.text(u"MaskEdit2"_s), u"80.00"_s);
    QCOMPARE(e.text(u"MaskEdit11"_s), u"80.00"_s); // "[A ]" names no item
    QCOMPARE(e.text(u"EditYF"_s), u"880.00"_s);
    QCOMPARE(e.text(u"EditKK"_s), u"80.00"_s);
    QCOMPARE(e.text(u"EditSF"_s), u"800.00"_s);

    // A formula item typed over is overwritten when any item field is left.
    typeInto(e.find(u"MaskEdit2"_s), u"5"_s);
    // The typed 5 counts in the total at once (800 + 5), then leaving any item field puts B back
    // to 80.
    QCOMPARE(e.text(u"EditYF"_s), u"805.00"_s);
    e.edit(u"MaskEdit11"_s)->setFocus();
    QCOMPARE(e.text(u"MaskEdit2"_s), u"80.00"_s);
    QVERIFY(e.messages.entries.isEmpty());

    // A field that is no number stops the pass with a message naming it.
    typeInto(a, u"8-"_s);
    e.edit(u"EditQM"_s)->setFocus();
    QCOMPARE(e.messages.messages(), QStringList{u"工资项目[A]的“8-”不是有效的数值！"_s});
    // The pass stops at A, so B keeps 80. The total takes 8, the last numeric text, plus 80, which
    // gives 88.00.
    QCOMPARE(e.text(u"EditYF"_s), u"88.00"_s); // as for "8", the last text that was a number
}

// Every field left recomputes; a formula that fails says so once, in Chinese,
// not on every field the user leaves.
void TestDetailEditCalc::formulaErrorShownOncePerItem()
{
    TestFolder tf;
    defineItems(tf, {u"A"_s, u"B=100/[A]"_s, u"C=[A]-*2"_s}, {u"D"_s});
    Editor e(tf);
    QVERIFY(e.open());
    // A = 0 makes B divide by zero, and C's formula cannot be parsed. Both errors arrive in one
    // error box, joined by two carriage returns.
    typeInto(e.find(u"MaskEdit1"_s), u"0"_s);
    QTest::keyClick(e.find(u"MaskEdit1"_s), Qt::Key_Tab);
    const QString both = u"工资项目[B]的计算公式“100/[A]”发生错误：除数为零，按0计算。\r\r"
                         "工资项目[C]的计算公式“[A]-*2”发生错误：公式错误，无法计算，按0计算。"_s;
    QCOMPARE(e.messages.messages(), QStringList{both});
    QCOMPARE(e.messages.entries.constFirst().icon, MessageIcon::Error);
    for (const QString &field : {u"MaskEdit2"_s, u"MaskEdit11"_s, u"MaskEdit1"_s, u"EditQM"_s})
        e.edit(field)->setFocus();
    QCOMPARE(e.messages.messages(), QStringList{both});
    QCOMPARE(e.text(u"MaskEdit2"_s), u"0.00"_s);

    // The formula works again, then fails the same way: that is not shown twice.
    typeInto(e.find(u"MaskEdit1"_s), u"4"_s);
    e.edit(u"EditQM"_s)->setFocus();
    QCOMPARE(e.text(u"MaskEdit2"_s), u"25.00"_s);
    typeInto(e.find(u"MaskEdit1"_s), u"0"_s);
    e.edit(u"EditQM"_s)->setFocus();
    QCOMPARE(e.messages.messages(), QStringList{both});
}

void TestDetailEditCalc::incomeTaxExample()
{
    TestFolder tf;
    setParameters(tf, {{u"GSLimit"_s, 3500}});
    // Worked: taxable income is 9000 − 1000 − 3500 = 4500. That falls in the second row, so the
    // tax is 4500 × 10% − 105 = 345. The old 777 does not enter the income.
    setTaxBrackets(tf, {{1, 1500, 1500, 3, 0}, {2, 4500, 4500, 10, 105}, {3, 9000, 9000, 20, 555}});
    defineItems(tf, {u"基本工资"_s}, {u"社保"_s, u"个人所得税=[&个税]"_s});
    Editor e(tf);
    QVERIFY(e.open());
    typeInto(e.find(u"MaskEdit1"_s), u"9000"_s);
    typeInto(e.find(u"MaskEdit11"_s), u"1000"_s);
    e.edit(u"MaskEdit12"_s)->setText(u"777"_s); // an old tax does not lower the new one
    // Return on the deduction moves to the tax field, and leaving the deduction runs the tax
    // formula.
    QTest::keyClick(e.find(u"MaskEdit11"_s), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), e.find(u"MaskEdit12"_s));
    QCOMPARE(e.text(u"MaskEdit12"_s), u"345.00"_s);
    QCOMPARE(e.text(u"EditYF"_s), u"9000.00"_s);
    // 1000 + 345 = 1345, and 9000 − 1345 = 7655.
    QCOMPARE(e.text(u"EditKK"_s), u"1345.00"_s);
    QCOMPARE(e.text(u"EditSF"_s), u"7655.00"_s);

    // Income equal to the threshold pays nothing.
    typeInto(e.find(u"MaskEdit1"_s), u"4500"_s);
    QTest::keyClick(e.find(u"MaskEdit1"_s), Qt::Key_Tab);
    QCOMPARE(e.text(u"MaskEdit12"_s), u"0.00"_s);
    QVERIFY(e.messages.entries.isEmpty());
}

void TestDetailEditCalc::proRata()
{
    TestFolder tf;
    defineItems(tf, {u"基本工资"_s, u"岗位工资"_s}, {u"社保"_s});
    Editor e(tf);
    QVERIFY(e.open());
    typeInto(e.find(u"EditWorkDays"_s), u"11"_s);
    const QString days = e.text(u"EditWorkDays"_s);
    typeInto(e.find(u"MaskEdit1"_s), u"3000"_s);
    typeInto(e.find(u"MaskEdit2"_s), u"801"_s);
    typeInto(e.find(u"MaskEdit11"_s), u"100"_s);

    QStringList shown;
    // The runner shows the pro-rata dialog, records its caption, fields and button texts, then
    // confirms with Button1.
    quor::ScopedDialogRunner runner([&shown](QDialog &dialog) {
        dialog.show();
        auto *due = dialog.findChild<QLineEdit *>(u"EditTotalDay"_s);
        auto *actual = dialog.findChild<QLineEdit *>(u"EditTrueDay"_s);
        shown = {dialog.windowTitle(), due->text(), actual->text(),
                 dialog.findChild<QPushButton *>(u"Button1"_s)->text(),
                 dialog.findChild<QPushButton *>(u"Button2"_s)->text()};
        QTest::mouseClick(dialog.findChild<QPushButton *>(u"Button1"_s), Qt::LeftButton);
        return dialog.result();
    });
    e.click(u"Button3"_s);
    // The days due default to 22, and the actual days come from the attendance field. Confirming
    // scales every earning by 11/22: 3000 becomes 1500.00 and 801 becomes 400.50.
    QCOMPARE(shown, (QStringList{u"应发工资不满1月自动计算参数"_s, u"22"_s, u"11.00"_s, u"确认(&E)"_s, u"取消(&X)"_s}));
    QCOMPARE(e.text(u"MaskEdit1"_s), u"1500.00"_s);
    QCOMPARE(e.text(u"MaskEdit2"_s), u"400.50"_s);
    // The deduction keeps its raw text "100", so deductions are not scaled or reformatted. Net pay
    // is 1900.50 − 100 = 1800.50.
    QCOMPARE(e.text(u"MaskEdit11"_s), u"100"_s);
    QCOMPARE(e.text(u"EditWorkDays"_s), days);
    QCOMPARE(e.text(u"EditYF"_s), u"1900.50"_s);
    QCOMPARE(e.text(u"EditSF"_s), u"1800.50"_s);
    QVERIFY(e.messages.entries.isEmpty());
}

void TestDetailEditCalc::proRataChecks_data()
{
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("message");
    // Days due are checked first, as 0 (or empty) and then as above 31. Only after that are the
    // actual days checked against 31, so 0 with 45 reports the due days.
    QTest::newRow("due 0") << u"0"_s << u"11"_s << u"本月应上班天数不能为0"_s;
    QTest::newRow("due empty") << QString() << u"11"_s << u"本月应上班天数不能为0"_s;
    QTest::newRow("due 32") << u"32"_s << u"11"_s << u"本月应上班天数不能大于31"_s;
    QTest::newRow("actual 31.5") << u"31"_s << u"31.5"_s << u"本月实际上班天数不能大于31"_s;
    QTest::newRow("due 0 comes first") << u"0"_s << u"45"_s << u"本月应上班天数不能为0"_s;
    QTest::newRow("actual 120 typed whole") << u"22"_s << u"120"_s << u"本月实际上班天数不能大于31"_s;
}

void TestDetailEditCalc::proRataChecks()
{
    QFETCH(QString, due);
    QFETCH(QString, actual);
    QFETCH(QString, message);
    TestFolder tf;
    Editor e(tf);
    QVERIFY(e.open());
    typeInto(e.find(u"MaskEdit1"_s), u"3000"_s);

    bool stayedOpen = false;
    // The callback confirms, records whether the dialog stayed open, then cancels so the dialog
    // closes.
    quor::ScopedDialogRunner runner([&](QDialog &dialog) {
        dialog.show();
        typeInto(dialog.findChild<QWidget *>(u"EditTotalDay"_s), due);
        typeInto(dialog.findChild<QWidget *>(u"EditTrueDay"_s), actual);
        QTest::mouseClick(dialog.findChild<QPushButton *>(u"Button1"_s), Qt::LeftButton);
        stayedOpen = dialog.isVisible();
        QTest::mouseClick(dialog.findChild<QPushButton *>(u"Button2"_s), Qt::LeftButton);
        return dialog.result();
    });
    e.click(u"Button3"_s);
    QVERIFY(stayedOpen);
    QCOMPARE(e.messages.messages(), QStringList{message});
    // MaskEdit1 still shows the unformatted "3000", so no scaling was applied.
    QCOMPARE(e.text(u"MaskEdit1"_s), u"3000"_s);
}

void TestDetailEditCalc::proRataTakesWholeAttendance()
{
    TestFolder tf;
    Editor e(tf);
    QVERIFY(e.open());
    // The attendance field keeps all of "100", which fits its three digits before the point. The
    // dialog shows 100.00 and refuses it.
    typeInto(e.find(u"EditWorkDays"_s), u"100"_s); // as much as the attendance field takes
    typeInto(e.find(u"MaskEdit1"_s), u"3000"_s);

    QString shown;
    bool stayedOpen = false;
    quor::ScopedDialogRunner runner([&](QDialog &dialog) {
        dialog.show();
        shown = dialog.findChild<QLineEdit *>(u"EditTrueDay"_s)->text();
        QTest::mouseClick(dialog.findChild<QPushButton *>(u"Button1"_s), Qt::LeftButton);
        stayedOpen = dialog.isVisible();
        QTest::mouseClick(dialog.findChild<QPushButton *>(u"Button2"_s), Qt::LeftButton);
        return dialog.result();
    });
    e.click(u"Button3"_s);
    QCOMPARE(shown, u"100.00"_s);
    QVERIFY(stayedOpen);
    QCOMPARE(e.messages.messages(), QStringList{u"本月实际上班天数不能大于31"_s});
    QCOMPARE(e.text(u"MaskEdit1"_s), u"3000"_s);
}

void TestDetailEditCalc::rateTimesTime_data()
{
    QTest::addColumn<int>("printDays");
    QTest::addColumn<QString>("first");
    // Worked: 21.5 days × 200 = 4300, and 172 hours × 200 = 34400. Piece mode multiplies the days
    // field by the rate, giving 4300 again.
    QTest::newRow("days × day rate") << 1 << u"4300.00"_s;
    QTest::newRow("hours × hour rate") << 2 << u"34400.00"_s;
    QTest::newRow("pieces × piece rate") << 3 << u"4300.00"_s;
}

void TestDetailEditCalc::rateTimesTime()
{
    QFETCH(int, printDays);
    QFETCH(QString, first);
    TestFolder tf;
    setParameters(tf, {{u"PrintDays"_s, printDays}});
    defineItems(tf, {u"计时工资"_s, u"加班=[计时工资]*0.1"_s}, {});
    Editor e(tf);
    QVERIFY(e.open());
    typeInto(e.find(u"EditWorkDays"_s), u"21.5"_s);
    // setText is used instead of typing because the hours field is disabled in modes 1 and 3.
    e.edit(u"EditWorkHours"_s)->setText(u"172"_s);
    typeInto(e.find(u"EditOneDayMOney"_s), u"200"_s);
    e.click(u"Button5"_s);
    QCOMPARE(e.text(u"MaskEdit1"_s), first);
    // Button5 fills the first earning and then recomputes, so the formula item follows at 10% and
    // the total at 110%.
    QCOMPARE(e.text(u"MaskEdit2"_s), quor::formatFixed(e.text(u"MaskEdit1"_s).toDouble() * 0.1, 2));
    QCOMPARE(e.text(u"EditYF"_s), quor::formatFixed(e.text(u"MaskEdit1"_s).toDouble() * 1.1, 2));
    QVERIFY(e.messages.entries.isEmpty());
}

QTEST_MAIN(TestDetailEditCalc)
#include "tst_detailedit_calc.moc"
