/*
 * Qt Test cases open the salary-detail editor through the fixture's Editor on a fresh TestFolder
 * and check what it shows and how it behaves: stored values and totals, the table that maps item
 * positions to controls, labels set by the PrintDays parameter, drop-down lists taken from another
 * month, where Return, Enter and Tab move focus, and what buttons start. Dialogs that buttons open
 * are caught by a ScopedDialogRunner callback, and saved rows are read back with Editor::sql. Qt
 * Test runs init before each case, so each one starts from useNinePointFont; only
 * largerFontScalesTheLayout changes the application font after that.
 */
#include "detaileditfixture.h"

// The detail editor opens a record: its fields, lists and layout, and the keys
// that move through it.
class TestDetailEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void loadShowsStoredValues();
    void positionsFollowTheTable();
    void attendanceModes_data();
    void attendanceModes();
    void dropDownLists();
    void longItemNamesTellApart();
    void unreadableDatabaseShowsNoDialog();
    void enterFollowsTheTabOrder();
    void enterPressesButtons();
    void enterInDropDownKeepsText_data();
    void enterInDropDownKeepsText();
    void largerFontScalesTheLayout();
    void calculatorStartsTheFirstFound();
};

void TestDetailEdit::init()
{
    useNinePointFont();
}

void TestDetailEdit::loadShowsStoredValues()
{
    TestFolder tf;
    // insertRecord returns the new row's ID, and open(id) loads that row; the other cases call
    // open() or open(-1, month) to start a blank record.
    const int id = insertRecord(tf);
    Editor e(tf);
    QVERIFY(e.open(id));
    TfrmGZDetailEdit &d = *e.dialog;

    QCOMPARE(d.windowTitle(), u"新增/修改工资明细"_s);
    // This is the nine-point design size; largerFontScalesTheLayout expects the same 563 × 642
    // multiplied by the layout scale.
    QCOMPARE(d.size(), QSize(563, 642));
    QCOMPARE(e.text(u"EditMonth"_s), kMonth);
    QVERIFY(e.edit(u"EditMonth"_s)->isReadOnly());
    QCOMPARE(e.text(u"cmbDepart"_s), u"生产部"_s);
    QCOMPARE(e.text(u"EditBM"_s), u"E01"_s);
    QCOMPARE(e.text(u"cmbEmpName"_s), u"张三"_s);
    QCOMPARE(e.text(u"cmbZWName"_s), u"技工"_s);
    QCOMPARE(e.text(u"EditWorkDays"_s), u"21.50"_s);
    QCOMPARE(e.text(u"EditWorkHours"_s), u"8.0"_s);
    QCOMPARE(e.text(u"EditOneDayMOney"_s), u"200.00"_s);
    QCOMPARE(e.text(u"EditQM"_s), u"备注"_s);
    QCOMPARE(e.text(u"EditMobileCode"_s), u"13800000000"_s);
    QCOMPARE(e.text(u"EditBankNo"_s), u"6222"_s);
    QCOMPARE(e.text(u"EditEMail"_s), u"zs@example.com"_s);
    // Focus starts on the department drop-down, which is also the first stop of the Return order
    // in enterFollowsTheTabOrder.
    QCOMPARE(QApplication::focusWidget(), e.find(u"cmbDepart"_s));

    // The month has no item rows: the six earnings and five deductions of BASE.
    QCOMPARE(e.find<QLabel>(u"Label1"_s)->text(), u"基本工资"_s);
    QCOMPARE(e.find<QLabel>(u"Label6"_s)->text(), u"奖金"_s);
    QCOMPARE(e.find<QLabel>(u"Label15"_s)->text(), u"个人所得税"_s);
    QCOMPARE(e.text(u"MaskEdit1"_s), u"3000.00"_s);
    QCOMPARE(e.text(u"MaskEdit2"_s), u"500.50"_s);
    QCOMPARE(e.text(u"MaskEdit3"_s), u"0.00"_s);
    // Stored values as stored: the formulas of KK1 and the tax are not run.
    QCOMPARE(e.text(u"MaskEdit11"_s), u"100.00"_s);
    QCOMPARE(e.text(u"MaskEdit15"_s), u"12.35"_s);
    // Only six earning items exist, so position 7 is hidden. MaskEdit41 is deduction position 6 (6
    // + 35 in positionsFollowTheTable's table), and it is hidden because there are five
    // deductions.
    QVERIFY(!e.find(u"MaskEdit7"_s)->isVisible());
    QVERIFY(!e.find(u"Label7"_s)->isVisible());
    QVERIFY(!e.find(u"MaskEdit41"_s)->isVisible());
    // The totals are those of the fields, not the stored ones.
    QCOMPARE(e.text(u"EditYF"_s), u"3500.50"_s);
    QCOMPARE(e.text(u"EditKK"_s), u"112.35"_s);
    QCOMPARE(e.text(u"EditSF"_s), u"3388.15"_s);
    QVERIFY(e.messages.entries.isEmpty());
}

void TestDetailEdit::positionsFollowTheTable()
{
    TestFolder tf;
    // With 22 earnings and 3 deductions, the visibility checks below split at positions 22 and 3.
    defineItems(tf, numbered(u"应发"_s, 22), numbered(u"扣"_s, 3));
    Editor e(tf);
    QVERIFY(e.open());
    TfrmGZDetailEdit &d = *e.dialog;

    for (int p = 1; p <= 30; ++p) {
        const int n = TfrmGZDetailEdit::controlNumber(ItemSide::Earning, p);
        // Earning positions fall in three bands: 1–10 keep their number, 11–20 become controls
        // 31–40 and 21–30 become 51–60. For example, p = 15 gives 35 and p = 25 gives 55.
        QCOMPARE(n, p <= 10 ? p : p <= 20 ? p + 20 : p + 30);
        QCOMPARE(d.itemEdit(ItemSide::Earning, p), e.find(u"MaskEdit"_s + QString::number(n)));
        QCOMPARE(d.itemLabel(ItemSide::Earning, p), e.find(u"Label"_s + QString::number(n)));
        QCOMPARE(d.itemEdit(ItemSide::Earning, p)->isVisible(), p <= 22);
        QCOMPARE(d.itemLabel(ItemSide::Earning, p)->isVisible(), p <= 22);
        // All thirty earning fields, shown or hidden, belong to GroupBox1.
        QCOMPARE(d.itemEdit(ItemSide::Earning, p)->parentWidget(), e.find(u"GroupBox1"_s));
        if (p <= 22)
            QCOMPARE(d.itemLabel(ItemSide::Earning, p)->text(), u"应发"_s + QString::number(p));
    }
    for (int p = 1; p <= 15; ++p) {
        const int n = TfrmGZDetailEdit::controlNumber(ItemSide::Deduction, p);
        // Deduction positions 1–5 become controls 11–15, 6–10 become 41–45 and 11–15 become 71–75.
        // For example, p = 8 gives 43.
        QCOMPARE(n, p <= 5 ? p + 10 : p <= 10 ? p + 35 : p + 60);
        QCOMPARE(d.itemEdit(ItemSide::Deduction, p), e.find(u"MaskEdit"_s + QString::number(n)));
        QCOMPARE(d.itemEdit(ItemSide::Deduction, p)->isVisible(), p <= 3);
        QCOMPARE(d.itemLabel(ItemSide::Deduction, p)->isVisible(), p <= 3);
    }

    // Rows of five at the design's columns and rows, 70 × 20.
    const QRect first = e.find(u"MaskEdit1"_s)->geometry();
    QCOMPARE(first.size(), QSize(70, 20));
    QCOMPARE(first.x(), 16);
    QCOMPARE(e.find(u"MaskEdit5"_s)->x(), 320);
    // Offsets are measured from MaskEdit1's design point (16, 32). The second row sits at y 73, 41
    // pixels lower. Position 21 (control 51) sits at y 195, and position 30 (control 60) sits at
    // column 320.
    QCOMPARE(e.find(u"MaskEdit6"_s)->y() - first.y(), 73 - 32);
    QCOMPARE(e.find(u"MaskEdit51"_s)->geometry().topLeft() - first.topLeft(), QPoint(0, 195 - 32));
    QCOMPARE(e.find(u"MaskEdit60"_s)->geometry().topLeft() - first.topLeft(), QPoint(320 - 16, 235 - 32));
    // Each label sits 16 pixels above its field: y 13 against 29.
    QCOMPARE(e.find(u"MaskEdit12"_s)->y() - e.find(u"Label12"_s)->y(), 29 - 13);
    // 401 × 265 is 409 − 8 by 337 − 72, the same edges that largerFontScalesTheLayout scales.
    QCOMPARE(e.find(u"GroupBox1"_s)->geometry(), QRect(8, 72, 401, 265));
    QCOMPARE(e.find(u"GroupBox2"_s)->geometry(), QRect(8, 344, 401, 137));
    // Every field lies inside its box, below the box's caption.
    for (QGroupBox *box : d.findChildren<QGroupBox *>()) {
        // Only direct children are checked. Their geometry is in the box's own coordinates, which
        // is why it is compared with rect(), whose origin is 0,0.
        for (QWidget *w : box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            QVERIFY(box->rect().contains(w->geometry()));
    }
}

void TestDetailEdit::attendanceModes_data()
{
    // Each row sets PrintDays. JJUnit is the piece unit that mode 3 shows in the rate label
    // (工资/套). The row with value 7 shows that an unlisted mode behaves like mode 0.
    QTest::addColumn<int>("printDays");
    QTest::addColumn<QString>("rateLabel");
    QTest::addColumn<QString>("daysLabel");
    QTest::addColumn<bool>("hoursEnabled");
    // Trace for day modes: 1, 2 and 3 are kept, 4 and 5 are refused, then the point, 6 and 7 are
    // kept and 8 is refused, giving 123.67. Counting pieces allows four digits before the point
    // and one after, giving 1234.6.
    QTest::addColumn<QString>("daysTaken"); // of "12345.678" typed
    QTest::newRow("0 none") << 0 << u"工资/天"_s << u"出勤天数"_s << true << u"123.67"_s;
    QTest::newRow("1 day rate") << 1 << u"工资/天"_s << u"出勤天数"_s << false << u"123.67"_s;
    QTest::newRow("2 hour rate") << 2 << u"工资/小时"_s << u"出勤天数"_s << true << u"123.67"_s;
    QTest::newRow("3 pieces") << 3 << u"工资/套"_s << u"完工件数"_s << false << u"1234.6"_s;
    QTest::newRow("other value") << 7 << u"工资/天"_s << u"出勤天数"_s << true << u"123.67"_s;
}

void TestDetailEdit::attendanceModes()
{
    QFETCH(int, printDays);
    QFETCH(QString, rateLabel);
    QFETCH(QString, daysLabel);
    QFETCH(bool, hoursEnabled);
    QFETCH(QString, daysTaken);
    TestFolder tf;
    setParameters(tf, {{u"PrintDays"_s, printDays}, {u"JJUnit"_s, u"套"_s}});
    Editor e(tf);
    QVERIFY(e.open());
    QCOMPARE(e.find<QLabel>(u"lblOneDayMOney"_s)->text(), rateLabel);
    QCOMPARE(e.find<QLabel>(u"lblWorkDays"_s)->text(), daysLabel);
    QCOMPARE(e.edit(u"EditWorkHours"_s)->isEnabled(), hoursEnabled);
    // No input mask is set, so whatever limits typing in these fields is not a mask.
    QVERIFY(e.edit(u"EditOneDayMOney"_s)->inputMask().isEmpty());
    QVERIFY(e.edit(u"MaskEdit1"_s)->inputMask().isEmpty());

    // The attendance fields take what fits: digits before and after the point.
    QLineEdit *days = e.edit(u"EditWorkDays"_s);
    typeInto(days, u"12345.678"_s);
    QCOMPARE(days->text(), daysTaken);
    // 21.5 fits within both limits, so it is kept whole.
    typeInto(days, u"21.5"_s);
    QCOMPARE(days->text(), u"21.5"_s);
    QLineEdit *hours = e.edit(u"EditWorkHours"_s);
    if (hours->isEnabled()) {
        typeInto(hours, u"12345.67"_s);
        // Hours take four digits before the point and one after, the same limits as days in piece
        // mode.
        QCOMPARE(hours->text(), u"1234.6"_s);
    }
}

void TestDetailEdit::dropDownLists()
{
    TestFolder tf;
    // The months are added out of order, so 202312 is created last. The first editor's lists
    // therefore come from 202312, not from 202311 or 202401.
    addMonths(tf, {u"202311"_s, u"202401"_s, u"202312"_s});
    addRecords(tf, {{.month = u"202312"_s, .depart = u"销售部"_s, .name = u"王五"_s, .fields = {{u"ZWName"_s, u"经理"_s}}},
                    {.month = u"202312"_s, .depart = u"生产部"_s, .name = u"李四"_s, .fields = {{u"ZWName"_s, u""_s}}},
                    {.month = u"202312"_s, .depart = u"生产部"_s, .name = u"张三"_s, .fields = {{u"ZWName"_s, u"技工"_s}}},
                    {.month = u"202312"_s, .depart = u""_s, .name = u"赵六"_s, .fields = {{u"ZWName"_s, u"技工"_s}}},
                    {.month = u"202311"_s, .depart = u"旧部门"_s, .name = u"旧人"_s, .fields = {{u"ZWName"_s, u"旧职务"_s}}},
                    {.month = u"202401"_s, .depart = u"本月部门"_s, .name = u"本月人"_s,
                     .fields = {{u"ZWName"_s, u"本月职务"_s}}}});
    {
        Editor e(tf);
        QVERIFY(e.open());
        const auto items = [&e](const QString &name) {
            QStringList list;
            auto *combo = e.find<QComboBox>(name);
            for (int i = 0; i < combo->count(); ++i)
                list.append(combo->itemText(i));
            return list;
        };
        // The lists of the most recently created other month, without empty entries.
        QCOMPARE(items(u"cmbDepart"_s), (QStringList{u"生产部"_s, u"销售部"_s}));
        // In pinyin order, as the record list sorts names.
        QCOMPARE(items(u"cmbEmpName"_s), (QStringList{u"李四"_s, u"王五"_s, u"张三"_s, u"赵六"_s}));
        QCOMPARE(items(u"cmbZWName"_s), (QStringList{u"技工"_s, u"经理"_s}));
        QVERIFY(e.text(u"cmbDepart"_s).isEmpty());
    }
    {
        // The job-title dictionary replaces the titles, in GBK and under any letter case.
        QVERIFY(tf.write(u"zw.TXT"_s, quor::encodeGbk(u"班组长\r\n\r\n技术员\r\n"_s)));
        Editor e(tf);
        QVERIFY(e.open(-1, u"202312"_s));
        auto *titles = e.find<QComboBox>(u"cmbZWName"_s);
        QCOMPARE(titles->count(), 2);
        QCOMPARE(titles->itemText(0), u"班组长"_s);
        QCOMPARE(titles->itemText(1), u"技术员"_s);
        QCOMPARE(e.find<QComboBox>(u"cmbDepart"_s)->itemText(0), u"本月部门"_s); // 202401 is the newest other month
    }
}

void TestDetailEdit::longItemNamesTellApart()
{
    TestFolder tf;
    // Every name shares one long prefix and differs only in its two-digit number, so a label cut
    // short at the end would make them identical.
    for (int n = 1; n <= quor::kMaxEarningItems; ++n) { // BASE sorts GZn as n
        updateItems(tf, quor::baseMonthKey(),
                    {{u"ShowStu"_s, 0},
                     {u"GZName"_s, QString(u"超长工资项目名称第"_s + QString::number(n).rightJustified(2, u'0') + u"项"_s)}},
                    {quor::itemColumnName(quor::ItemSide::Earning, n)});
    }
    Editor e(tf);
    QVERIFY(e.open());
    QSet<QString> shown;
    for (int position = 1; position <= 30; ++position) {
        const QString name = u"超长工资项目名称第"_s + QString::number(position).rightJustified(2, u'0') + u"项"_s;
        QLabel *label = e.dialog->itemLabel(quor::ItemSide::Earning, position);
        QVERIFY(label->isVisible());
        // Whole, or with the whole name as its tool tip, and on its field too.
        QVERIFY2(label->text() == name || label->toolTip() == name, qPrintable(label->text()));
        QCOMPARE(e.dialog->itemEdit(quor::ItemSide::Earning, position)->toolTip(), name);
        shown.insert(label->text());
    }
    // A set of thirty distinct texts shows that no shortened label collides with another.
    QCOMPARE(shown.size(), 30); // no two positions look alike
}

void TestDetailEdit::unreadableDatabaseShowsNoDialog()
{
    TestFolder tf;
    // Without TGZSet, reading the database fails. The runner would count and reject any dialog
    // shown, and none is shown.
    dropTable(tf, u"TGZSet"_s);
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    int shown = 0;
    quor::ScopedDialogRunner runner([&shown](QDialog &) {
        ++shown;
        return int(QDialog::Rejected);
    });
    // EditGZDetail returns false here, and the error message is the only thing the user sees.
    QVERIFY(!quor::EditGZDetail(session, -1, kMonth, nullptr));
    QCOMPARE(shown, 0);
    QCOMPARE(messages.messages(), QStringList{u"读取数据库发生错误！"_s});
}

void TestDetailEdit::enterFollowsTheTabOrder()
{
    TestFolder tf;
    defineItems(tf, numbered(u"E"_s, 30), numbered(u"D"_s, 15));
    Editor e(tf);
    QVERIFY(e.open());
    const auto edits = [](const QList<int> &numbers) {
        QStringList names;
        for (int n : numbers)
            names.append(u"MaskEdit"_s + QString::number(n));
        return names;
    };
    // Positions 21–25 (controls 51–55) and 6–10 (controls 41–45) run right to left.
    const QStringList expected =
        QStringList{u"cmbDepart"_s, u"EditBM"_s, u"cmbEmpName"_s, u"cmbZWName"_s}
        + edits({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 55, 54, 53, 52, 51, 56, 57,
                 58, 59, 60, 11, 12, 13, 14, 15, 45, 44, 43, 42, 41, 71, 72, 73, 74, 75})
        + QStringList{u"EditYF"_s,     u"EditKK"_s, u"EditSF"_s, u"EditMobileCode"_s, u"EditBankNo"_s,
                      u"EditQM"_s,     u"EditEMail"_s, u"cmbIDType"_s, u"EditIDNo"_s, u"Button1"_s};
    // The walk starts from the initial focus and presses Return until it has as many names as
    // expected. The count bounds the loop, so a focus that stops moving shows up as repeated names
    // instead of a hang.
    QStringList visited{QApplication::focusWidget()->objectName()};
    while (visited.size() < expected.size()) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        visited.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(visited, expected);

    // After the buttons: attendance and the rate, wrapping round.
    const auto walk = [](QWidget *from, int steps) {
        from->setFocus();
        QStringList names{QApplication::focusWidget()->objectName()};
        for (int i = 0; i < steps; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
            names.append(QApplication::focusWidget()->objectName());
        }
        return names;
    };
    // The attendance and rate fields are not in the Return chain that ends at Button1. Enter
    // (keypad) from EditWorkDays reaches hours, then the rate, then Button5.
    QCOMPARE(walk(e.find(u"EditWorkDays"_s), 3),
             (QStringList{u"EditWorkDays"_s, u"EditWorkHours"_s, u"EditOneDayMOney"_s, u"Button5"_s}));
    // Tab from Button5 wraps to the read-only month field.
    QTest::keyClick(e.find(u"Button5"_s), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), u"EditMonth"_s);
    QVERIFY(e.messages.entries.isEmpty());
}

void TestDetailEdit::enterPressesButtons()
{
    TestFolder tf;
    Editor e(tf);
    QVERIFY(e.open());
    int opened = 0;
    // The runner rejects every dialog it is handed and returns that result, so the dialog opened
    // by Button3 closes at once and is only counted.
    quor::ScopedDialogRunner runner([&opened](QDialog &dialog) {
        ++opened;
        dialog.reject();
        return dialog.result();
    });
    e.find(u"Button3"_s)->setFocus();
    // Return on a focused button clicks it; it does not move focus onward as it does in the
    // fields.
    QTest::keyClick(e.find(u"Button3"_s), Qt::Key_Return);
    QCOMPARE(opened, 1);
    e.find(u"Button2"_s)->setFocus();
    // Button2 closes the editor with Rejected.
    QTest::keyClick(e.find(u"Button2"_s), Qt::Key_Return);
    QVERIFY(!e.dialog->isVisible());
    QCOMPARE(e.dialog->result(), int(QDialog::Rejected));
}

void TestDetailEdit::enterInDropDownKeepsText_data()
{
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QString>("before"); // the field Tab leaves to reach it
    QTest::addColumn<QString>("after");  // where Enter goes
    // A "selected" row has no fixed expectation: the test reads the list's second entry at run
    // time, which is why its row carries an empty QString.
    QTest::addColumn<QString>("how");    // "tab": as loaded; "typed"; "selected": the list's second entry
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("expected");
    // Each tuple holds the row caption, the drop-down, the field before it, the field after it,
    // the database column and the value loaded from the record.
    const QList<std::tuple<QString, QString, QString, QString, QString, QString>> combos = {
        {u"部门"_s, u"cmbDepart"_s, u"EditMonth"_s, u"EditBM"_s, u"DepartName"_s, u"研发部"_s},
        {u"姓名"_s, u"cmbEmpName"_s, u"EditBM"_s, u"cmbZWName"_s, u"EmpName"_s, u"陈静"_s},
        {u"职务"_s, u"cmbZWName"_s, u"cmbEmpName"_s, u"MaskEdit1"_s, u"ZWName"_s, u"工程师"_s},
    };
    for (const auto &[caption, combo, before, after, column, stored] : combos) {
        QTest::addRow("%s reached by Tab", qPrintable(caption)) << combo << before << after << u"tab"_s << column
                                                               << stored;
        QTest::addRow("%s typed", qPrintable(caption)) << combo << before << after << u"typed"_s << column
                                                      << u"新填写"_s;
        QTest::addRow("%s selected from the list", qPrintable(caption)) << combo << before << after << u"selected"_s
                                                                       << column << QString();
    }
}

// Enter in a drop-down of an opened record moves on and keeps the text; a
// record whose values are not in the lists was saved with their first entry
// (陈静 as 柏娟).
void TestDetailEdit::enterInDropDownKeepsText()
{
    QFETCH(QString, combo);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, how);
    QFETCH(QString, column);
    QFETCH(QString, expected);
    TestFolder tf;
    addMonths(tf, {u"202312"_s, u"202401"_s});
    // The two 202312 records give each list two entries. None of them is the 202401 record's own
    // value, so the text loaded into each drop-down is not in its list.
    addRecords(tf, {{.month = u"202312"_s, .depart = u"财务部"_s, .name = u"柏娟"_s, .fields = {{u"ZWName"_s, u"会计"_s}}},
                    {.month = u"202312"_s, .depart = u"生产部"_s, .name = u"李四"_s, .fields = {{u"ZWName"_s, u"技工"_s}}}});
    addRecord(tf, {.month = u"202401"_s, .depart = u"研发部"_s, .code = u"E07"_s, .name = u"陈静"_s, .gz = {5000},
                   .fields = {{u"ZWName"_s, u"工程师"_s}}});
    Editor e(tf);
    const int id = e.sql(u"select ID from TGZ where EmpName='陈静'"_s).toInt();
    QVERIFY(e.open(id));
    auto *box = e.find<QComboBox>(combo);
    QCOMPARE(box->count(), 2);
    if (how == u"typed"_s) {
        typeInto(box, expected);
    } else if (how == u"selected"_s) {
        box->setCurrentIndex(1);
        // The expected value is taken from the list itself, so the row does not depend on how the
        // list is ordered.
        expected = box->itemText(1);
    }
    e.find(before)->setFocus();
    // Focus arrives by Tab from the previous field, as a user would reach the drop-down, before
    // Return is pressed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), box);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(box->currentText(), expected);
    QCOMPARE(QApplication::focusWidget()->objectName(), after);
    // Back and Enter once more: still the same text.
    box->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    QCOMPARE(box->currentText(), expected);

    e.click(u"Button1"_s);
    QVERIFY(e.dialog->saved());
    QStringList stored{u"研发部"_s, u"陈静"_s, u"工程师"_s};
    // Only the tested column takes the expected text; the other two keep their loaded values. For
    // example, EmpName typed gives 研发部|新填写|工程师.
    stored[QStringList{u"DepartName"_s, u"EmpName"_s, u"ZWName"_s}.indexOf(column)] = expected;
    QCOMPARE(e.sql(u"select DepartName || '|' || EmpName || '|' || ZWName from TGZ where ID=?"_s, {id}),
             stored.join(u'|'));
}

void TestDetailEdit::largerFontScalesTheLayout()
{
    TestFolder tf;
    QFont font = QApplication::font();
    font.setPointSize(18);
    QApplication::setFont(font);
    Editor e(tf);
    QVERIFY(e.open());
    const double scale = e.dialog->layoutScale();
    QVERIFY2(scale > 1.8 && scale < 2.3, qPrintable(QString::number(scale)));
    // Sizes are the nine-point design numbers times the scale, each rounded. GroupBox1's size is a
    // difference of rounded edges: at scale 2 that is 818 − 16 = 802 wide and 674 − 144 = 530
    // high.
    QCOMPARE(e.dialog->size(), QSize(qRound(563 * scale), qRound(642 * scale)));
    QCOMPARE(e.find(u"GroupBox1"_s)->geometry(),
             QRect(qRound(8 * scale), qRound(72 * scale), qRound(409 * scale) - qRound(8 * scale),
                   qRound(337 * scale) - qRound(72 * scale)));
    // Every caption still fits its label at the larger font.
    for (QLabel *label : e.dialog->findChildren<QLabel *>()) {
        // Hidden labels, such as unused item positions, are skipped.
        if (label->isVisible())
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                     qPrintable(label->objectName()));
    }
    QVERIFY(e.find(u"MaskEdit1"_s)->height() >= e.find(u"MaskEdit1"_s)->fontMetrics().height());
}

void TestDetailEdit::calculatorStartsTheFirstFound()
{
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    const auto program = [&bin](const QString &name) {
        QFile f(bin.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Each fake program writes its own name into the file "started" in the temporary
        // directory, so the file shows which program ran.
        f.write("#!/bin/sh\necho " + name.toUtf8() + " > '" + bin.filePath(u"started"_s).toUtf8() + "'\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    const QByteArray path = qgetenv("PATH");
    // PATH now holds only the temporary directory, so only the fake programs can be found; it is
    // put back near the end of the case.
    qputenv("PATH", bin.path().toLocal8Bit());

    TestFolder tf;
    Editor e(tf);
    QVERIFY(e.open());
    // With no calculator on PATH, the click shows no message and starts nothing.
    e.click(u"Button4"_s); // none there: nothing happens
    QTest::qWait(100);
    QVERIFY(!QFile::exists(bin.filePath(u"started"_s)));

    program(u"xcalc"_s);
    program(u"galculator"_s);
    e.click(u"Button4"_s);
    const auto started = [&bin] {
        QFile f(bin.filePath(u"started"_s));
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
    };
    // QTRY_COMPARE polls because the program runs on its own. galculator, not xcalc, is the one
    // started although both exist.
    QTRY_COMPARE(started(), QByteArray("galculator"));
    qputenv("PATH", path);
    QVERIFY(e.messages.entries.isEmpty());
}

QTEST_MAIN(TestDetailEdit)
#include "tst_detailedit.moc"
