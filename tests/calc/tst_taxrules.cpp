/*
 * Exercises the income tax rules in two ways. The bracket lookup taxForIncome is tested on its
 * own. The TfrmGSBaseSet dialog is tested as it shows the TGSModel brackets, exports them, stores
 * the threshold GSLimit in TPara, and adds, edits and deletes brackets. RulesDialog opens that
 * dialog on a test folder with scripted messages. BracketEntry installs a runner that fills the
 * bracket dialog the way a user types and records what it first showed. Most cases act on the
 * dialog and then read the stored rows back through SQL.
 */
#include "calc/ui/frmgsbaseset.h"
#include "calc/taxrules.h"

#include "common/ui/dialogrunner.h"
#include "data/programstate.h"
#include "data/session.h"
#include "exchange/spreadsheet.h"

#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using quor::TaxBracket;

namespace {

// The monthly brackets a new database holds.
const QList<NewTaxBracket> kSeedBrackets = {{1, 3000, 3000, 3, 0},          {2, 12000, 12000, 10, 210},
                                            {3, 25000, 25000, 20, 1410},    {4, 35000, 35000, 25, 2660},
                                            {5, 55000, 55000, 30, 4410},    {6, 80000, 80000, 35, 7160},
                                            {7, 999999999, 999999999, 45, 15160}};

// The rules dialog on a test folder, loaded and shown.
struct RulesDialog
{
    explicit RulesDialog(const TestFolder &tf)
        : session(tf.folder(), messages)
        , dialog(session.dm, messages)
    {
        // ReadyData loads the brackets and the threshold before the dialog is shown.
        dialog.ReadyData();
        dialog.show();
    }
    // Declaration order matters: messages is built first, then the session that reports through
    // it, then the dialog on the session's database.
    FakeMessages messages;
    quor::Session session;
    quor::TfrmGSBaseSet dialog;

    template<typename T>
    T *find(const QString &name) const { return dialog.findChild<T *>(name); }
    void click(const QString &name) { QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton); }
    QString sql(const QString &query) const { return session.dm.GetDataBySQL(query).value; }
};

// Fills the bracket dialog as a user would and presses a button; records what it showed.
struct BracketEntry
{
    QString total, rate, deduction;
    QString button = u"Button1"_s;
    QStringList shown; // class, bound, rate, deduction as the dialog opened

    // Declared last, so it is built after the fields it reads. The lambda captures this, so the
    // entry must outlive the dialog run; the runner is removed when the entry goes out of scope.
    quor::ScopedDialogRunner runner{[this](QDialog &d) {
        auto *cls = d.findChild<QComboBox *>(u"cmbClassIdx"_s);
        const QStringList fields = {u"EditYNSTotal"_s, u"EditSLRate"_s, u"EditSQKCS"_s};
        // shown[0] is the class combo's text, with " enabled" appended when the user may change
        // it.
        shown = {cls->currentText() + (cls->isEnabled() ? u" enabled"_s : QString())};
        const QStringList typed = {total, rate, deduction};
        d.show();
        for (int i = 0; i < 3; ++i) {
            auto *edit = d.findChild<QLineEdit *>(fields.at(i));
            shown.append(edit->text());
            // A null string leaves the field untouched, while an empty string clears it.
            if (!typed.at(i).isNull()) {
                // The field is cleared and typed key by key, so its mask and handlers see the same
                // input as from a keyboard.
                edit->selectAll();
                QTest::keyClick(edit, Qt::Key_Delete);
                edit->home(false);
                QTest::keyClicks(edit, typed.at(i));
            }
        }
        // Button1 is the default. Button2 leaves the table unchanged, as cancelChangesNothing
        // shows.
        QTest::mouseClick(d.findChild<QPushButton *>(button), Qt::LeftButton);
        return d.result();
    }};
};

} // namespace

class TestTaxRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void taxForIncome_data();
    void taxForIncome();
    void showsBracketsAndThreshold();
    void thresholdStoredOnLeavingOrClosing();
    void thresholdKeptWhenNotTyped_data();
    void thresholdKeptWhenNotTyped();
    void storedThresholdReachesTheParameters();
    void firstRowCurrentForEdit();
    void addBracket_data();
    void addBracket();
    void tenthBracketRefused();
    void editBracket();
    void cancelChangesNothing();
    void deleteLast();
};

void TestTaxRules::taxForIncome_data()
{
    QTest::addColumn<double>("taxable");
    QTest::addColumn<double>("tax");
    // 4500 stays in the second bracket: 450 − 105 = 345.
    QTest::newRow("bound is inclusive") << 4500.0 << 345.0;
    QTest::newRow("first bracket") << 1000.0 << 30.0;
    // 4500.5 moves to the third bracket: 900.1 − 555 = 345.1.
    QTest::newRow("next bracket") << 4500.5 << 345.1;
    // Beyond the last bound the result is 0, as it is for an empty list.
    QTest::newRow("above every bracket") << 9000.01 << 0.0;
}

void TestTaxRules::taxForIncome()
{
    QFETCH(double, taxable);
    QFETCH(double, tax);
    // Bounds 1500, 4500 and 9000, rates 3, 10 and 20 %, quick deductions 0, 105 and 555.
    const QList<TaxBracket> brackets = {{1, 1, 1500, 3, 0}, {2, 2, 4500, 10, 105}, {3, 3, 9000, 20, 555}};
    QCOMPARE(double(quor::taxForIncome(brackets, taxable)), tax);
    QCOMPARE(double(quor::taxForIncome({}, taxable)), 0.0);
}

void TestTaxRules::showsBracketsAndThreshold()
{
    TestFolder tf;
    QList<NewTaxBracket> reversed;
    // The classes now run 7 down to 1, so the 3000 bracket is stored as class 7.
    for (const NewTaxBracket &b : kSeedBrackets)
        reversed.append({8 - b.classIdx, b.upTo, b.upToYear, b.rate, b.quickDeduction});
    setTaxBrackets(tf, reversed); // stored out of order
    RulesDialog r(tf);
    QCOMPARE(r.dialog.windowTitle(), u"个税计算规则设置"_s);
    // The threshold field shows a trailing point after the amount.
    QCOMPARE(r.find<QLineEdit>(u"EditGSLimit"_s)->text(), u"5000."_s);
    QAbstractItemModel *model = r.find<QTableView>(u"DBGridEh1"_s)->model();
    QCOMPARE(model->rowCount(), 7);
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), u"全月应纳税所得额<="_s);
    // Rows come sorted by class, so class 1 is now the 999999999 bracket and the last row is the 3
    // % one.
    QCOMPARE(model->index(0, 0).data().toInt(), 1);
    QCOMPARE(model->index(0, 1).data().toString(), u"999999999"_s);
    QCOMPARE(model->index(6, 2).data().toString(), u"3"_s);
    QVERIFY(r.find<QPushButton>(u"Button7"_s)->isEnabled()); // "打印明细表" prints the brackets

    // "发送Excel": the brackets as a quick export where the user says, amounts as numbers.
    QTemporaryDir chosen;
    // The save dialog is answered with an .xls path and the first choice. The suggested file name
    // is checked separately from the path actually used.
    r.messages.files = {chosen.filePath(u"税率.xls"_s)};
    r.messages.choices = {0};
    r.click(u"Button1"_s);
    QCOMPARE(QFileInfo(r.messages.lastFileDialog.fileName).fileName(), u"个税税率表.xlsx"_s);
    const QStringList opened = r.messages.opened();
    QCOMPARE(opened, QStringList{chosen.filePath(u"税率.xls"_s)});
    const auto book = quor::readWorkbook(opened.first());
    QVERIFY(book);
    const quor::SheetTable &sheet = book->sheets.first();
    QCOMPARE(sheet.cell(0, 1), u"全月应纳税所得额<="_s);
    QCOMPARE(sheet.dataRowCount(), 7);
    // Row 0 of the sheet is the header, so row 7 is the last bracket in grid order.
    QCOMPARE(sheet.cell(7, 2), u"3"_s);
}

void TestTaxRules::thresholdStoredOnLeavingOrClosing()
{
    TestFolder tf;
    RulesDialog r(tf);
    r.dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&r.dialog)); // focus changes need an active window
    auto *edit = r.find<QLineEdit>(u"EditGSLimit"_s);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    edit->home(false);
    QTest::keyClicks(edit, u"3500.6"_s);
    // Typing alone writes nothing yet.
    QCOMPARE(r.sql(u"select GSLimit from TPara"_s), u"5000"_s);
    r.find<QTableView>(u"DBGridEh1"_s)->setFocus(); // leaving the field stores it
    QCOMPARE(r.sql(u"select GSLimit from TPara"_s), u"3500.6"_s);

    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    r.dialog.reject(); // an empty field closed at once stores 0
    QCOMPARE(r.sql(u"select GSLimit from TPara"_s), u"0"_s);
}

void TestTaxRules::thresholdKeptWhenNotTyped_data()
{
    QTest::addColumn<QString>("stored");
    // Values the field's mask cannot show; entering and leaving the field must not rewrite them.
    QTest::newRow("negative") << u"-100"_s;
    QTest::newRow("more digits than the mask") << u"12345678"_s;
    QTest::newRow("three decimals") << u"5000.125"_s;
}

void TestTaxRules::thresholdKeptWhenNotTyped()
{
    QFETCH(QString, stored);
    TestFolder tf;
    setParameters(tf, {{u"GSLimit"_s, stored.toDouble()}});
    RulesDialog r(tf);
    r.dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&r.dialog));
    auto *edit = r.find<QLineEdit>(u"EditGSLimit"_s);
    edit->setFocus();
    r.find<QTableView>(u"DBGridEh1"_s)->setFocus(); // entered and left without typing
    r.dialog.accept();
    // The stored text is compared exactly, so any reformatting would fail the check.
    QCOMPARE(r.sql(u"select GSLimit from TPara"_s), stored);
}

void TestTaxRules::storedThresholdReachesTheParameters()
{
    TestFolder tf;
    RulesDialog r(tf);
    QVERIFY(quor::loadParameters(r.session.dm, r.session.state)); // the cached row, as at start-up
    QCOMPARE(r.session.state.gsLimit, 5000);
    auto *edit = r.find<QLineEdit>(u"EditGSLimit"_s);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    edit->home(false);
    QTest::keyClicks(edit, u"3000"_s);
    // Accept stores the typed 3000. The cached state changes only when the parameters are loaded
    // again.
    r.dialog.accept();
    QVERIFY(quor::loadParameters(r.session.dm, r.session.state)); // as after the dialog
    QCOMPARE(r.session.state.gsLimit, 3000);
}

void TestTaxRules::firstRowCurrentForEdit()
{
    TestFolder tf;
    RulesDialog r(tf);
    {
        // Button2 closes the bracket dialog without saving.
        BracketEntry entry{QString(), QString(), QString(), u"Button2"_s};
        r.click(u"cmdEdit"_s); // straight after opening, no row clicked
        // With no row clicked, the first row, bound 3000, is the one opened for editing.
        QCOMPARE(entry.shown.value(1), u"3000.00"_s);
    }
    // The delete removes the last bracket after a yes, and the first row must still be current
    // afterwards.
    r.messages.yesNo = {true};
    r.click(u"cmdDelete"_s);
    {
        BracketEntry entry{QString(), QString(), QString(), u"Button2"_s};
        r.click(u"cmdEdit"_s);
        QCOMPARE(entry.shown.value(1), u"3000.00"_s);
    }
}

void TestTaxRules::addBracket_data()
{
    QTest::addColumn<bool>("empty"); // no brackets before
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("expected"); // ClassIdx:YNSTotal:YNSTotalNJ:SLRate:SQKCS of the new row
    // The new row takes the next class number, 8 after seven brackets or 1 on an empty table. Its
    // annual bound copies the monthly one.
    QTest::newRow("to seven brackets") << false << u"50"_s << u"8:1500000:1500000:50:100"_s;
    QTest::newRow("to an empty table") << true << u"50"_s << u"1:1500000:1500000:50:100"_s;
    // A null rate leaves the field blank, and it is stored as 0.
    QTest::newRow("blank rate is zero") << true << QString() << u"1:1500000:1500000:0:100"_s;
}

void TestTaxRules::addBracket()
{
    QFETCH(bool, empty);
    QFETCH(QString, rate);
    QFETCH(QString, expected);
    TestFolder tf;
    if (empty)
        setTaxBrackets(tf, {});
    RulesDialog r(tf);
    BracketEntry entry{u"1500000"_s, rate, u"100"_s};
    r.click(u"cmdAdd"_s);
    // A new bracket opens with every amount blank, shown as a lone point.
    QCOMPARE(entry.shown.mid(1), (QStringList{u"."_s, u"."_s, u"."_s})); // blank amounts
    // The newest row comes first. Removing ".0" turns stored reals such as 1500000.0 into whole
    // numbers.
    QCOMPARE(r.sql(u"select ClassIdx || ':' || YNSTotal || ':' || YNSTotalNJ || ':' || SLRate || ':' || SQKCS "
                   "from TGSModel order by ID desc"_s)
                 .replace(u".0"_s, QString()),
             expected);
    // A valid add shows no message.
    QVERIFY(r.messages.entries.isEmpty());
}

void TestTaxRules::tenthBracketRefused()
{
    TestFolder tf;
    // With nine brackets stored, the add is refused before the bracket dialog opens.
    setTaxBrackets(tf, kSeedBrackets + QList<NewTaxBracket>{{8, 1, 1, 1, 1}, {9, 2, 2, 2, 2}});
    RulesDialog r(tf);
    BracketEntry entry{u"1"_s, u"1"_s, u"1"_s};
    r.click(u"cmdAdd"_s);
    QVERIFY(entry.shown.isEmpty()); // the bracket dialog never opened
    // One message explains the refusal, and the table keeps its nine rows.
    QCOMPARE(r.messages.messages().size(), 1);
    QCOMPARE(r.sql(u"select Count(*) from TGSModel"_s), u"9"_s);
}

void TestTaxRules::editBracket()
{
    TestFolder tf;
    RulesDialog r(tf);
    auto *grid = r.find<QTableView>(u"DBGridEh1"_s);
    // Row 1 is class 2: bound 12000, rate 10 %, deduction 210.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    // The deduction is left untouched, to check that it survives the edit.
    BracketEntry entry{u"13000"_s, u"12.5"_s, QString()};
    r.click(u"cmdEdit"_s);
    QCOMPARE(entry.shown, (QStringList{u"2"_s, u"12000.00"_s, u"10.00"_s, u"210.00"_s}));
    // The annual bound follows the new monthly bound, and the untouched deduction stays 210.
    QCOMPARE(r.sql(u"select printf('%g/%g/%g/%g', YNSTotal, YNSTotalNJ, SLRate, SQKCS) from TGSModel "
                   "where ClassIdx=2"_s),
             u"13000/13000/12.5/210"_s);
    // The grid shows the new rate without being reopened.
    QCOMPARE(grid->model()->index(1, 2).data().toString(), u"12.5"_s);
}

void TestTaxRules::cancelChangesNothing()
{
    TestFolder tf;
    RulesDialog r(tf);
    BracketEntry entry{u"1"_s, u"1"_s, u"1"_s, u"Button2"_s};
    r.click(u"cmdAdd"_s);
    QCOMPARE(r.sql(u"select Count(*) from TGSModel"_s), u"7"_s);
}

void TestTaxRules::deleteLast()
{
    TestFolder tf;
    RulesDialog r(tf);
    // Answering no to the first delete keeps seven rows; answering yes to the second removes class
    // 7.
    r.messages.yesNo = {false, true};
    r.click(u"cmdDelete"_s);
    QCOMPARE(r.sql(u"select Count(*) from TGSModel"_s), u"7"_s);
    r.click(u"cmdDelete"_s);
    QCOMPARE(r.messages.texts(), (QStringList{u"将删除最后1条，是否继续？"_s, u"将删除最后1条，是否继续？"_s}));
    QCOMPARE(r.sql(u"select Max(ClassIdx) || '/' || Count(*) from TGSModel"_s), u"6/6"_s);

    // The table is emptied behind the open dialog, so ReadyData reloads it before the delete.
    setTaxBrackets(tf, {});
    r.dialog.ReadyData();
    r.messages.clear();
    r.click(u"cmdDelete"_s);
    // With no rows, the dialog shows a notice instead of asking.
    QCOMPARE(r.messages.texts(), QStringList{u"没有可删除记录！"_s});
}

QTEST_MAIN(TestTaxRules)
#include "tst_taxrules.moc"
