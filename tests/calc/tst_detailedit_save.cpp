/*
 * Drives the record editor through the Editor fixture: each test types into named widgets, clicks
 * Button1, then checks the messages shown, whether the dialog stayed open and reported saved, and
 * the TGZ row read back with row() or sql(). Every test builds a fresh TestFolder, so nothing
 * carries over between cases. A save refused for a missing field, an unreadable number, a refused
 * write or a version conflict leaves the dialog open with what was typed. A later click on the
 * same dialog can still store it.
 */
#include "detaileditfixture.h"

// The detail editor saves a record: what it stores, what it refuses, and a
// record changed or deleted by another clerk meanwhile.
class TestDetailEditSave : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void wholeUnitsRoundAndStore();
    void requiredFields_data();
    void requiredFields();
    void newRecordThroughTheOpener();
    void editKeepsLogTimeAndDisabledItems();
    void recordDeletedMeanwhile();
    void notANumberKeepsTheDialog_data();
    void notANumberKeepsTheDialog();
    void refusedWriteKeepsTheDialog();
    void changedByAnotherClerk_data();
    void changedByAnotherClerk();
};

void TestDetailEditSave::init()
{
    // Runs before every test function and gives each one the same application font, so the
    // dialog's layout does not differ between cases.
    useNinePointFont();
}

void TestDetailEditSave::wholeUnitsRoundAndStore()
{
    TestFolder tf;
    // ShowFloat 0 makes the editor work in whole units: 12.56 shows as 13 and 2.4 as 2, and the
    // halves 0.5 and 12.5 become 1 and 13.
    setParameters(tf, {{u"ShowFloat"_s, 0}});
    addRecord(tf, {.month = u"202401"_s, .depart = u"生产部"_s, .name = u"张三"_s, .gz = {12.56, 0, 2.4}, .kk = {0.5},
                   .fields = {{u"OneDayMOney"_s, 12.5}}});
    Editor e(tf);
    QVERIFY(e.open(1));
    QCOMPARE(e.text(u"MaskEdit1"_s), u"13"_s);
    QCOMPARE(e.text(u"MaskEdit2"_s), QString()); // a zero amount shows empty
    QCOMPARE(e.text(u"MaskEdit3"_s), u"2"_s);
    QCOMPARE(e.text(u"MaskEdit11"_s), u"1"_s);
    QCOMPARE(e.text(u"EditOneDayMOney"_s), u"13"_s);
    // The totals come from the rounded amounts: 13 + 0 + 2 = 15 earned, and 15 − 1 deducted = 14
    // paid.
    QCOMPARE(e.text(u"EditYF"_s), u"15"_s);
    QCOMPARE(e.text(u"EditSF"_s), u"14"_s);

    e.click(u"Button1"_s);
    QVERIFY(e.dialog->saved());
    // What is stored is the rounded figure the dialog showed, not the 12.56 the record held
    // before.
    QCOMPARE(row(e, u"GZ1,GZ2,GZ3,KK1,OneDayMOney,YFTotal,KKTotal,GZTotal"_s),
             u"13.0|0.0|2.0|1.0|13.0|15.0|1.0|14.0"_s);
}

void TestDetailEditSave::requiredFields_data()
{
    QTest::addColumn<QString>("depart");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("no department") << QString() << u"张三"_s << u"请选择或输入部门！"_s;
    QTest::newRow("blank department") << u"  "_s << u"张三"_s << u"请选择或输入部门！"_s;
    QTest::newRow("no name") << u"生产部"_s << QString() << u"请选择或输入姓名！"_s;
    // Only the first missing field is reported, because the department is checked before the name.
    // A department made only of spaces counts as none.
    QTest::newRow("neither") << QString() << QString() << u"请选择或输入部门！"_s;
}

void TestDetailEditSave::requiredFields()
{
    QFETCH(QString, depart);
    QFETCH(QString, name);
    QFETCH(QString, message);
    TestFolder tf;
    Editor e(tf);
    QVERIFY(e.open());
    typeInto(e.find(u"cmbDepart"_s), depart);
    typeInto(e.find(u"cmbEmpName"_s), name);
    e.click(u"Button1"_s);
    // Exactly one message is shown, and the empty table proves no row was written.
    QCOMPARE(e.messages.messages(), QStringList{message});
    QVERIFY(e.dialog->isVisible());
    QVERIFY(!e.dialog->saved());
    QCOMPARE(e.sql(u"select Count(*) from TGZ"_s), u"0"_s);
}

void TestDetailEditSave::newRecordThroughTheOpener()
{
    TestFolder tf;
    addMonth(tf, u"202401"_s);
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    quor::loadParameters(session.dm, session.state);

    QString button = u"Button1"_s;
    // The runner replaces the dialog's modal run. The callback fills the fields, clicks the button
    // named by button and returns the dialog's result. Because button is captured by reference,
    // setting it before each EditGZDetail call picks the button that call presses.
    quor::ScopedDialogRunner runner([&button](QDialog &dialog) {
        dialog.show();
        typeInto(dialog.findChild<QWidget *>(u"cmbDepart"_s), u"财务部"_s);
        typeInto(dialog.findChild<QWidget *>(u"cmbEmpName"_s), u"O'Brien"_s);
        typeInto(dialog.findChild<QWidget *>(u"MaskEdit1"_s), u"5000"_s);
        typeInto(dialog.findChild<QWidget *>(u"EditOneDayMOney"_s), u"227.27"_s);
        QTest::mouseClick(dialog.findChild<QPushButton *>(button), Qt::LeftButton);
        return dialog.result();
    });

    button = u"Button2"_s;
    // Id −1 asks for a new record. Button2 closes without storing, so EditGZDetail returns false
    // and TGZ stays empty.
    QVERIFY(!quor::EditGZDetail(session, -1, kMonth, nullptr));
    QCOMPARE(session.dm.GetDataBySQL(u"select Count(*) from TGZ"_s).value, u"0"_s);

    button = u"Button1"_s;
    // One second back, so a stored time that has lost its milliseconds still falls inside the
    // window.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QVERIFY(quor::EditGZDetail(session, -1, kMonth, nullptr));
    // The empty ZWName goes in as a single space, and the quote in O'Brien is stored as plain
    // text. The rate keeps its two decimals.
    QCOMPARE(session.dm.GetDataBySQL(u"select GZMonth || '|' || DepartName || '|' || EmpName || '|' || ZWName || '|' "
                                     "|| GZ1 || '|' || OneDayMOney || '|' || YFTotal || '|' || GZTotal from TGZ"_s).value,
             u"202401|财务部|O'Brien| |5000.0|227.27|5000.0|5000.0"_s);
    const QDateTime logged = quor::readStoredDateTime(session.dm.GetDataBySQL(u"select LOGTime from TGZ"_s).value);
    QVERIFY(logged >= before && logged <= QDateTime::currentDateTime());
    // The whole save raised no message box.
    QVERIFY(messages.entries.isEmpty());
}

void TestDetailEditSave::editKeepsLogTimeAndDisabledItems()
{
    TestFolder tf;
    const int id = insertRecord(tf);
    Editor e(tf);
    QVERIFY(e.open(id));
    typeInto(e.find(u"cmbEmpName"_s), u"张三丰"_s);
    // Clearing the position here makes the stored ZWName a single space.
    typeInto(e.find(u"cmbZWName"_s), QString());
    typeInto(e.find(u"MaskEdit2"_s), u"600"_s);
    e.click(u"Button1"_s); // leaving the field recalculates the deductions of BASE first
    QVERIFY(e.dialog->saved());
    QVERIFY(!e.dialog->isVisible());
    // The edit updated the row in place. From 3000 + 600 = 3600, KK1 is 3600 × 8 % = 288 and KK4
    // is 3600 × 7 % = 252. With the other insurances' 90, the deductions make 630, leaving 2970.
    // LOGTime keeps the value the record was inserted with.
    QCOMPARE(e.sql(u"select Count(*) from TGZ"_s), u"1"_s);
    // GZ7 is not displayed: its 55 stays.
    QCOMPARE(row(e, u"EmpName,ZWName,GZ1,GZ2,GZ7,KK1,KK4,KK5,YFTotal,KKTotal,GZTotal,LOGTime"_s),
             u"张三丰| |3000.0|600.0|55.0|288.0|252.0|0.0|3600.0|630.0|2970.0|2023-12-01 08:00:00"_s);
}

void TestDetailEditSave::recordDeletedMeanwhile()
{
    TestFolder tf;
    // The row is gone before the editor opens, yet open(1) still succeeds. The save then inserts a
    // fresh row, which carries no LOGTime.
    insertRecord(tf);
    removeRecords(tf);
    Editor e(tf);
    QVERIFY(e.open(1));
    typeInto(e.find(u"cmbDepart"_s), u"生产部"_s);
    typeInto(e.find(u"cmbEmpName"_s), u"张三"_s);
    e.click(u"Button1"_s);
    QVERIFY(e.dialog->saved());
    QCOMPARE(row(e, u"Count(*),EmpName,LOGTime"_s), u"1|张三|NULL"_s);
}

void TestDetailEditSave::notANumberKeepsTheDialog_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("minus alone in an earning") << u"MaskEdit2"_s << u"-"_s << u"工资项目[岗位工资]的“-”不是有效的数值！"_s;
    QTest::newRow("two points in a deduction")
        << u"MaskEdit13"_s << u"1.2.3"_s << u"工资项目[失业保险]的“1.2.3”不是有效的数值！"_s;
    QTest::newRow("rate") << u"EditOneDayMOney"_s << u"1.2.3"_s << u"工资/天：“1.2.3”不是有效的数值！"_s;
    // Each message quotes the item's name as defineItems set it, and the daily rate has its own
    // wording. A lone minus and a minus after digits are both refused.
    QTest::newRow("minus in the middle") << u"MaskEdit1"_s << u"12-3"_s << u"工资项目[基本工资]的“12-3”不是有效的数值！"_s;
}

void TestDetailEditSave::notANumberKeepsTheDialog()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    TestFolder tf;
    // The names given here are the ones the refusal messages quote.
    defineItems(tf, {u"基本工资"_s, u"岗位工资"_s}, {u"养老保险"_s, u"医疗保险"_s, u"失业保险"_s});
    const int id = insertRecord(tf);
    Editor e(tf);
    QVERIFY(e.open(id));
    // This second change shows that a refused save also keeps edits made outside the bad field.
    typeInto(e.find(u"cmbEmpName"_s), u"改名"_s);
    typeInto(e.find(field), typed);
    e.click(u"Button1"_s); // leaves the field first, like a user would
    QCOMPARE(e.messages.messages(), QStringList{message});
    QVERIFY(e.dialog->isVisible());
    QVERIFY(!e.dialog->saved());
    QCOMPARE(e.text(field), typed);
    QCOMPARE(e.text(u"cmbEmpName"_s), u"改名"_s);
    // Focus goes back to the offending field, and the database still holds the inserted values.
    QCOMPARE(QApplication::focusWidget(), e.find(field));
    QCOMPARE(row(e, u"EmpName,GZ1,GZ2"_s), u"张三|3000.0|500.5"_s);
}

void TestDetailEditSave::refusedWriteKeepsTheDialog()
{
    TestFolder tf;
    const int id = insertRecord(tf);
    const Refusal refusal{.table = u"TGZ"_s};
    // The same Refusal value is handed to allowWrites later, to lift exactly this block.
    refuseWrites(tf, refusal);
    Editor e(tf);
    QVERIFY(e.open(id));
    typeInto(e.find(u"MaskEdit1"_s), u"3100"_s);
    typeInto(e.find(u"EditQM"_s), u"涨薪"_s);
    e.click(u"Button1"_s);
    QCOMPARE(e.messages.messages(), QStringList{u"存储数据库发生错误！"_s});
    QVERIFY(e.dialog->isVisible());
    QVERIFY(!e.dialog->saved());
    QCOMPARE(e.text(u"MaskEdit1"_s), u"3100"_s);
    QCOMPARE(e.text(u"EditQM"_s), u"涨薪"_s);
    // The refused write left the row as it was inserted.
    QCOMPARE(row(e, u"GZ1,QM"_s), u"3000.0|备注"_s);

    // Once the database takes it again, the same dialog stores what was typed.
    allowWrites(tf, refusal);
    e.click(u"Button1"_s);
    QVERIFY(e.dialog->saved());
    QCOMPARE(row(e, u"GZ1,QM"_s), u"3100.0|涨薪"_s);
}

void TestDetailEditSave::changedByAnotherClerk_data()
{
    QTest::addColumn<int>("choice"); // the button pressed, -1 the box closed
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("shownQM");
    QTest::addColumn<QString>("stored");
    // stored reads GZ1|QM|RowVer. Only the overwrite writes 3100 and moves the version from the
    // other clerk's 1 to 2.
    QTest::newRow("reload") << 0 << false << u"他人改"_s << u"3000.0|他人改|1"_s;
    QTest::newRow("overwrite") << 1 << true << u"涨薪"_s << u"3100.0|涨薪|2"_s;
    QTest::newRow("cancel") << 2 << false << u"涨薪"_s << u"3000.0|他人改|1"_s;
    QTest::newRow("box closed") << -1 << false << u"涨薪"_s << u"3000.0|他人改|1"_s;
}

// Another clerk saved the record after this editor opened it: the save asks
// whether to reload, overwrite or cancel, and does just that.
void TestDetailEditSave::changedByAnotherClerk()
{
    QFETCH(int, choice);
    QFETCH(bool, saved);
    QFETCH(QString, shownQM);
    QFETCH(QString, stored);
    TestFolder tf;
    const int id = insertRecord(tf);
    Editor e(tf);
    QVERIFY(e.open(id));
    updateRecords(tf, {{u"QM"_s, u"他人改"_s}, {u"RowVer"_s, 1}}, {id}); // the other PC's save
    typeInto(e.find(u"MaskEdit1"_s), u"3100"_s);
    typeInto(e.find(u"EditQM"_s), u"涨薪"_s);
    // The fake message box answers with this index into the caption's buttons: 0 reload, 1
    // overwrite, 2 cancel.
    e.messages.choices = {choice};
    e.click(u"Button1"_s);
    QCOMPARE(e.messages.entries.size(), 1);
    QCOMPARE(e.messages.entries.at(0).text, u"该记录在您打开后已被其他用户修改。"_s);
    QCOMPARE(e.messages.entries.at(0).caption, u"重新载入|覆盖|取消"_s);
    QCOMPARE(e.dialog->saved(), saved);
    // The dialog closes only when it saved.
    QCOMPARE(e.dialog->isVisible(), !saved);
    QCOMPARE(row(e, u"GZ1,QM,RowVer"_s), stored);
    if (saved)
        return;
    QCOMPARE(e.text(u"EditQM"_s), shownQM);
    // Cancel and a closed box keep what was typed. Only reload replaces it with the other clerk's
    // text.
    if (choice != 0)
        return;
    // Saved after the reload, what the dialog shows now goes in.
    e.click(u"Button1"_s);
    QVERIFY(e.dialog->saved());
    // The reload took version 1, so this save passes without asking and moves the row to version
    // 2.
    QCOMPARE(row(e, u"QM,RowVer"_s), shownQM + u"|2"_s);
}

QTEST_MAIN(TestDetailEditSave)
#include "tst_detailedit_save.moc"
