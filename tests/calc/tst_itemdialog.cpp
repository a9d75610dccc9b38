/*
 * Tests drive quor::EditGZSet, the dialog for one item. It takes the name, the formula and the
 * enabled index by reference, shows them, and writes the dialog's values back, returning whether
 * they are to be used. A test either scripts the dialog through Driver::edits or drives it
 * directly with a ScopedDialogRunner callback that returns the dialog's result. FakeMessages
 * records each message and answers questions from yesNo in order. The last two tests go through
 * the list dialog with editAndSave on a Fixture, because formulas are checked against the whole
 * set when it is saved.
 */
#include "itemdefsfixture.h"

// The dialog of one item: what it shows and returns, and the names and
// formulas it refuses or asks about.
class TestItemDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void itemDialogShowsAndReturnsValues();
    void emptyNameRefused_data();
    void emptyNameRefused();
    void taxCheckOnLeavingName_data();
    void taxCheckOnLeavingName();
    void renameOffersToRewriteFormulas_data();
    void renameOffersToRewriteFormulas();
    void formulaThatCannotBeComputedRefused_data();
    void formulaThatCannotBeComputedRefused();
};

void TestItemDialog::itemDialogShowsAndReturnsValues()
{
    FakeMessages messages;
    Driver driver;
    QString name = u"绩效工资"_s;
    QString formula = u"[基本工资]*0.2"_s;
    int enabledIndex = 1;

    // Cancel: the values come back all the same, the result says not to use them.
    driver.edits = {ItemEdit{u"绩效"_s, u"[基本工资]*0.3"_s, 0, u"Button2"_s}};
    // Button2 closes the dialog and the call returns false, yet the edited values are still
    // written back.
    QVERIFY(!quor::EditGZSet(messages, name, formula, enabledIndex, nullptr));
    QCOMPARE(driver.shown.size(), 1);
    QCOMPARE(driver.shown.at(0).name, u"绩效工资"_s);
    QCOMPARE(driver.shown.at(0).formula, u"[基本工资]*0.2"_s);
    QCOMPARE(driver.shown.at(0).enabledIndex, 1);
    // The name field has the focus when the dialog opens.
    QVERIFY(driver.shown.at(0).nameHasFocus);
    QCOMPARE(name, u"绩效"_s);
    QCOMPARE(formula, u"[基本工资]*0.3"_s);
    QCOMPARE(enabledIndex, 0);

    // The 个税 button puts the tax token in place of the formula.
    QStringList captions;
    // While the runner lives, its callback is handed the dialog and its return value is taken as
    // the dialog's result.
    quor::ScopedDialogRunner runner([&](QDialog &d) {
        auto *use = find<QComboBox>(d, u"cmbUseStu"_s);
        // The captions are the title, the hint label, the 个税 button, then the items of the enabled
        // box, 启用 at index 0 and 禁用 at index 1.
        captions = QStringList{d.windowTitle(), find<QLabel>(d, u"lblHint"_s)->text(),
                               find<QPushButton>(d, u"Button3"_s)->text()};
        for (int i = 0; i < use->count(); ++i)
            captions.append(use->itemText(i));
        click(d, u"Button3"_s);
        click(d, u"Button1"_s);
        return d.result();
    });
    QVERIFY(quor::EditGZSet(messages, name, formula, enabledIndex, nullptr));
    QCOMPARE(captions, (QStringList{u"修改工资设置"_s, u"如：   ([基本工资]+[岗位工资])*0.15"_s, u"个税"_s,
                                    u"启用"_s, u"禁用"_s}));
    QCOMPARE(formula, u"[&个税]"_s);
    // The dialog opened with the values left by the first call, and the name was not touched.
    QCOMPARE(name, u"绩效"_s);
    QVERIFY(messages.entries.isEmpty());
}

void TestItemDialog::emptyNameRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("empty") << QString();
    // A name of blanks only counts as empty, so the name is trimmed before the check.
    QTest::newRow("blanks only") << u"   "_s;
}

void TestItemDialog::emptyNameRefused()
{
    QFETCH(QString, typed);
    FakeMessages messages;
    bool stayedOpen = false;
    quor::ScopedDialogRunner runner([&](QDialog &d) {
        d.show();
        auto *edit = find<QLineEdit>(d, u"EditName"_s);
        typeInto(edit, typed);
        // The refused save leaves the dialog open and not accepted, after one message.
        click(d, u"Button1"_s);
        stayedOpen = d.isVisible() && d.result() == QDialog::Rejected;
        // The retyped name is then accepted and returned.
        typeInto(edit, u"奖金"_s);
        click(d, u"Button1"_s);
        return d.result();
    });
    QString name = u"奖金A"_s;
    QString formula;
    int enabledIndex = 0;
    QVERIFY(quor::EditGZSet(messages, name, formula, enabledIndex, nullptr));
    QVERIFY(stayedOpen);
    QCOMPARE(messages.messages(), QStringList{u"请务必输入工资项目名称！"_s});
    QCOMPARE(name, u"奖金"_s);
}

void TestItemDialog::taxCheckOnLeavingName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<int>("leaves");       // times the field is left with Tab
    QTest::addColumn<QString>("formula");  // afterwards; it starts as "[基本工资]*0.03"
    QTest::addColumn<QStringList>("texts");

    // The question comes when the name holds both 个 and 税, in either order, and the field is left.
    // Yes leads to a second question. Its No gives monthly [&个税] and its Yes cumulative [&累计个税],
    // each followed by a hint. A No to the first question leaves the formula as it was.
    const QString start = u"[基本工资]*0.03"_s;
    const QString tax = u"[&个税]"_s;
    QTest::newRow("Yes, monthly") << u"个人所得税"_s << QList<bool>{true, false} << 1 << tax
                                  << QStringList{kTaxQuestion, kMethodQuestion, kTaxHint};
    QTest::newRow("Yes, cumulative") << u"个人所得税"_s << QList<bool>{true, true} << 1 << u"[&累计个税]"_s
                                     << QStringList{kTaxQuestion, kMethodQuestion, kCumulativeHint};
    QTest::newRow("No") << u"个人所得税"_s << QList<bool>{false} << 1 << start << QStringList{kTaxQuestion};
    QTest::newRow("any order") << u"代扣税款个人"_s << QList<bool>{true, false} << 1 << tax
                               << QStringList{kTaxQuestion, kMethodQuestion, kTaxHint};
    // The first leave is answered No. The second asks again and gets Yes, then No picks monthly.
    QTest::newRow("every time the field is left")
        << u"个税"_s << QList<bool>{false, true, false} << 2 << tax
        << QStringList{kTaxQuestion, kTaxQuestion, kMethodQuestion, kTaxHint};
    QTest::newRow("税 alone") << u"所得税"_s << QList<bool>{} << 1 << start << QStringList{};
    QTest::newRow("个 alone") << u"个人奖金"_s << QList<bool>{} << 1 << start << QStringList{};
}

void TestItemDialog::taxCheckOnLeavingName()
{
    QFETCH(QString, typed);
    QFETCH(QList<bool>, answers);
    QFETCH(int, leaves);
    QFETCH(QString, formula);
    QFETCH(QStringList, texts);

    FakeMessages messages;
    messages.yesNo = answers;
    bool activated = true;
    quor::ScopedDialogRunner runner([&](QDialog &d) {
        d.show();
        // The focus leaves the field by Tab, so the dialog is made the active window first, and
        // activated reports whether that worked.
        d.activateWindow();
        activated = QTest::qWaitForWindowActive(&d);
        auto *edit = find<QLineEdit>(d, u"EditName"_s);
        typeInto(edit, typed);
        for (int i = 0; i < leaves; ++i) {
            // Each Tab takes the focus away, so it is put back before the next one.
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_Tab);
        }
        click(d, u"Button1"_s);
        return d.result();
    });
    QString name = u"其他扣款"_s;
    QString result = u"[基本工资]*0.03"_s;
    int enabledIndex = 0;
    QVERIFY(quor::EditGZSet(messages, name, result, enabledIndex, nullptr));
    QVERIFY(activated);
    QCOMPARE(messages.texts(), texts);
    QCOMPARE(messages.unscripted, 0);
    // Each question and hint uses the Information icon.
    for (const FakeMessages::Entry &e : std::as_const(messages.entries))
        QCOMPARE(e.icon, MessageIcon::Information);
    QCOMPARE(result, formula);
    QCOMPARE(name, typed);
}

void TestItemDialog::renameOffersToRewriteFormulas_data()
{
    QTest::addColumn<bool>("rewrite");
    QTest::newRow("yes: the formulas follow the new name") << true;
    QTest::newRow("no: the formulas would name an item no more, the save is refused") << false;
}

// Renaming 岗位工资 to 岗位津贴 left "[岗位工资]" counting 0; the set-up now
// offers to rewrite every formula of the set that names it, also a disabled one.
void TestItemDialog::renameOffersToRewriteFormulas()
{
    QFETCH(bool, rewrite);
    Fixture f;
    const QStringList before = f.table();
    f.messages.yesNo = {rewrite};
    // Row 1 of the earning grid is 岗位工资.
    const bool saved = editAndSave(f, u"DBGridEh1"_s, 1, ItemEdit{u"岗位津贴"_s, {}, {}});
    // The question lists each item whose formula names 岗位工资, joined by 、, with \r between its
    // lines.
    QCOMPARE(f.messages.entries.constFirst().text,
             u"工资项目[岗位工资]改名为[岗位津贴]，以下项目的计算公式引用了[岗位工资]：\r"
             "养老保险、医疗保险、失业保险、住房公积金\r是否将这些公式中的[岗位工资]改为[岗位津贴]？"_s);
    // The save succeeds only when Yes was answered.
    QCOMPARE(saved, rewrite);
    if (rewrite) {
        QCOMPARE(f.baseItem(u"KK1"_s), u"养老保险|([基本工资]+[岗位津贴])*0.08|0"_s);
        QCOMPARE(f.baseItem(u"KK4"_s), u"住房公积金|([基本工资]+[岗位津贴])*0.07|0"_s);
        QCOMPARE(f.baseItem(u"GZ2"_s), u"岗位津贴|<NULL>|0"_s);
        // A formula that does not name 岗位工资 stays as it was.
        QCOMPARE(f.baseItem(u"KK5"_s), u"个人所得税|[&个税]|0"_s);
    } else {
        // After No, 养老保险's formula names 岗位工资, which is no longer an item, so the save is refused
        // with one message.
        QCOMPARE(f.messages.messages(),
                 QStringList{u"工资项目[养老保险]的计算公式“([基本工资]+[岗位工资])*0.08”中的“岗位工资”不是本月度启用的工资项目"
                             "（工资项目须写在方括号中，名称与项目名称完全相同）。工资项目设置没有保存。"_s});
        QCOMPARE(f.table(), before);
    }
}

// The rows separate formulas that can't be parsed from ones that name an item not enabled in the
// month. A name without brackets fails to parse when Chinese but is read as an unknown item when
// Latin.
void TestItemDialog::formulaThatCannotBeComputedRefused_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("refusal"); // empty: stored as "stored"
    QTest::addColumn<QString>("stored");
    const QString notSaved = u"工资项目设置没有保存。"_s;
    const QString head = u"工资项目[养老保险]的计算公式“"_s;
    QTest::newRow("an unclosed parenthesis") << u"([基本工资]+[岗位工资]*0.08"_s
        << head + u"([基本工资]+[岗位工资]*0.08”无法解析，请检查括号、运算符和数字。"_s + notSaved << QString();
    // With the bracket unclosed, the rest of the formula, 基本工资*0.08, is read as the item name.
    QTest::newRow("an unclosed bracket") << u"[基本工资*0.08"_s
        << head + u"[基本工资*0.08”中的“基本工资*0.08”不是本月度启用的工资项目（工资项目须写在方括号中，名称与项目名称完全相同）。"_s
               + notSaved
        << QString();
    QTest::newRow("an item the month does not have") << u"[基本工资]*0.08+[提成]"_s
        << head + u"[基本工资]*0.08+[提成]”中的“提成”不是本月度启用的工资项目（工资项目须写在方括号中，名称与项目名称完全相同）。"_s
               + notSaved
        << QString();
    QTest::newRow("a disabled item") << u"[工资项目]*2"_s
        << head + u"[工资项目]*2”中的“工资项目”不是本月度启用的工资项目（工资项目须写在方括号中，名称与项目名称完全相同）。"_s
               + notSaved
        << QString();
    QTest::newRow("a name without brackets") << u"基本工资*0.08"_s
        << head + u"基本工资*0.08”无法解析，请检查括号、运算符和数字。"_s + notSaved << QString();
    QTest::newRow("a latin name without brackets") << u"jbgz*0.08"_s
        << head + u"jbgz*0.08”中的“jbgz”不是本月度启用的工资项目（工资项目须写在方括号中，名称与项目名称完全相同）。"_s
               + notSaved
        << QString();
    // Full-width brackets are stored as plain ones, while the other full-width signs stay as
    // typed.
    QTest::newRow("typed in full width: brackets stored plain") << u"（［基本工资］＋［岗位工资］）×０．０８"_s
        << QString() << u"养老保险|（[基本工资]＋[岗位工资]）×０．０８|0"_s;
    // A function call around an item is accepted.
    QTest::newRow("a function") << u"abs([基本工资])*0.08"_s << QString() << u"养老保险|abs([基本工资])*0.08|0"_s;
}

// One message names the item, the formula and what is wrong, and nothing is stored.
void TestItemDialog::formulaThatCannotBeComputedRefused()
{
    QFETCH(QString, formula);
    QFETCH(QString, refusal);
    QFETCH(QString, stored);
    Fixture f;
    const QStringList before = f.table();
    // Row 0 of the deduction grid is 养老保险, KK1, and only its formula changes.
    const bool saved = editAndSave(f, u"DBGridEh2"_s, 0, ItemEdit{{}, formula, {}});
    // An empty refusal means the formula is accepted and stored as given.
    if (refusal.isEmpty()) {
        QVERIFY(saved);
        QVERIFY(f.messages.entries.isEmpty());
        QCOMPARE(f.baseItem(u"KK1"_s), stored);
        return;
    }
    QVERIFY(!saved);
    // There is exactly one message, and the table is unchanged.
    QCOMPARE(f.messages.messages(), QStringList{refusal});
    QCOMPARE(f.table(), before);
}

QTEST_MAIN(TestItemDialog)
#include "tst_itemdialog.moc"
