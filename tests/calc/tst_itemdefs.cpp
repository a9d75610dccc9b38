/*
 * Tests drive quor::ShowGZBaseSet, the list dialog over the TGZSet rows of one month, against a
 * Fixture that holds the database session, the table and a message recorder. Each test sets
 * Driver::onList, which runs while the list dialog is open, reads its grids and presses its
 * buttons. Driver::edits scripts the item dialogs that the 修改 buttons open, in order, and
 * Driver::shown records what each one showed. After the call a test checks the returned flag,
 * which is true after a save and false when the dialog was closed without one or never opened. It
 * also checks the recorded messages, and compares the table, as '|'-joined lines, with a snapshot.
 */
#include "itemdefsfixture.h"

// The item set's list dialog: which set it shows, how, and what its save writes.
class TestItemDefs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadsMonthOrBase_data();
    void loadsMonthOrBase();
    void listDialogLayout();
    void longNamesWholeOrWithToolTip();
    void unreadableSetIsNotShown();
    void saveWritesEditedColumnsOnly_data();
    void saveWritesEditedColumnsOnly();
    void baseFallbackEditsBase();
    void closingWithoutSaveDiscardsEdits_data();
    void closingWithoutSaveDiscardsEdits();
    void failedSaveKeepsDialogAndEdits();
};

// In the types column 0 stands for earnings and 1 for deductions, as the row names show. The rows
// show that a month gets its own set only when it has earning rows. Deduction rows alone still
// leave both grids on BASE.
void TestItemDefs::loadsMonthOrBase_data()
{
    QTest::addColumn<QString>("types");  // item types copied from BASE to 202402 before
    QTest::addColumn<QString>("month");  // month opened
    QTest::addColumn<QString>("shown");  // EditGZMonth
    QTest::addColumn<int>("earnings");
    QTest::addColumn<int>("deductions");
    QTest::addColumn<QString>("firstEarning"); // 序号/name/是否启用/formula of the first row
    QTest::addColumn<QString>("firstDeduction");

    QTest::newRow("month without rows uses BASE")
        << QString() << u"202402"_s << u"BASE"_s << 30 << 15 << u"1/基本工资/启用/"_s
        << u"1/养老保险/启用/([基本工资]+[岗位工资])*0.08"_s;
    // The first row expected carries 序号 30, so the grid is not ordered by 序号.
    QTest::newRow("own set in ID order")
        << u"0, 1"_s << u"202402"_s << u"202402"_s << 30 << 15 << u"30/工资项目#GZ30/禁用/"_s
        << u"15/工资项目#KK15/禁用/"_s;
    // The key is matched to BASE whatever its case, yet the line edit and itemSet() keep the text
    // as it was passed.
    QTest::newRow("month key without regard to case")
        << QString() << u"base"_s << u"base"_s << 30 << 15 << u"1/基本工资/启用/"_s
        << u"1/养老保险/启用/([基本工资]+[岗位工资])*0.08"_s;
    // With zero deductions the first-row check of the deduction grid is skipped, so its expected
    // text stays null.
    QTest::newRow("earnings only: empty deduction grid")
        << u"0"_s << u"202402"_s << u"202402"_s << 30 << 0 << u"30/工资项目#GZ30/禁用/"_s << QString();
    QTest::newRow("deductions only: BASE for both")
        << u"1"_s << u"202402"_s << u"BASE"_s << 30 << 15 << u"1/基本工资/启用/"_s
        << u"1/养老保险/启用/([基本工资]+[岗位工资])*0.08"_s;
}

void TestItemDefs::loadsMonthOrBase()
{
    QFETCH(QString, types);
    QFETCH(QString, month);
    QFETCH(QString, shown);
    QFETCH(int, earnings);
    QFETCH(int, deductions);
    QFETCH(QString, firstEarning);
    QFETCH(QString, firstDeduction);

    Fixture f;
    // An empty types string leaves 202402 without rows of its own.
    if (!types.isEmpty())
        f.copyBase(u"202402"_s, types);
    Driver driver;
    // All checks on the open dialog happen in this callback. It ends with reject(), so
    // ShowGZBaseSet returns false.
    driver.onList = [&](quor::TfrmGZBaseSet &d) {
        QCOMPARE(find<QLineEdit>(d, u"EditGZMonth"_s)->text(), shown);
        QCOMPARE(d.itemSet().month(), shown);
        // row0 joins the first four cells of row 0 with '/'. An empty formula leaves a trailing
        // slash, as in "1/基本工资/启用/".
        auto row0 = [&](const QString &grid) {
            QStringList cells;
            for (int c = 0; c < 4; ++c)
                cells.append(cell(d, grid, 0, c));
            return cells.join(u'/');
        };
        QCOMPARE(find<QTableView>(d, u"DBGridEh1"_s)->model()->rowCount(), earnings);
        QCOMPARE(find<QTableView>(d, u"DBGridEh2"_s)->model()->rowCount(), deductions);
        QCOMPARE(row0(u"DBGridEh1"_s), firstEarning);
        // An empty grid has no row 0 to read.
        if (deductions > 0)
            QCOMPARE(row0(u"DBGridEh2"_s), firstDeduction);
        // Nothing to edit in an empty grid: the item dialog never opens.
        click(d, u"Button4"_s);
        // shown grows by one only when the deduction grid has rows.
        QCOMPARE(driver.shown.size(), deductions > 0 ? 1 : 0);
        d.reject();
    };
    QVERIFY(!quor::ShowGZBaseSet(f.session, month, nullptr));
    QVERIFY(driver.listOpened);
    // Falling back to BASE puts no message in front of the user.
    QVERIFY(f.messages.entries.isEmpty());
}

void TestItemDefs::listDialogLayout()
{
    Fixture f;
    Driver driver;
    driver.onList = [&](quor::TfrmGZBaseSet &d) {
        QCOMPARE(d.windowTitle(), u"基本工资项目设置"_s);
        QCOMPARE(find<QGroupBox>(d, u"GroupBox1"_s)->title(), u"应发工资项目(最多30项)"_s);
        QCOMPARE(find<QGroupBox>(d, u"GroupBox2"_s)->title(), u"应扣(代扣)工资项目(最多15项)"_s);
        QVERIFY(find<QLineEdit>(d, u"EditGZMonth"_s)->isReadOnly());
        QCOMPARE(find<QPushButton>(d, u"Button1"_s)->text(), u"保存(&S)"_s);
        QCOMPARE(find<QPushButton>(d, u"Button2"_s)->text(), u"取消(&X)"_s);
        QCOMPARE(find<QPushButton>(d, u"Button3"_s)->text(), u"修改(&E)"_s);
        QCOMPARE(find<QPushButton>(d, u"Button4"_s)->text(), u"修改(&E)"_s);
        QVERIFY(d.minimumSize() == d.maximumSize()); // fixed size
        // The fixed size stays within a 1366 by 700 screen.
        QVERIFY(d.width() <= 1366 && d.height() <= 700);

        // Only these five columns are visible, in this order, in both grids; every other model
        // column is hidden.
        const QStringList titles = {u"序号"_s, u"工资项目名称"_s, u"是否启用"_s, u"计算公式"_s, u"计税方式"_s};
        for (const QString &name : {u"DBGridEh1"_s, u"DBGridEh2"_s}) {
            auto *grid = find<QTableView>(d, name);
            // Whole rows are selected and no cell is edited in place, so changes go through the
            // item dialog.
            QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
            QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
            QStringList visible;
            for (int c = 0; c < grid->model()->columnCount(); ++c) {
                if (!grid->isColumnHidden(c))
                    visible.append(grid->model()->headerData(c, Qt::Horizontal).toString());
            }
            QCOMPARE(visible, titles);
            // Ten rows and more are visible, and every title fits its column.
            QVERIFY(grid->viewport()->height() >= 10 * grid->rowHeight(0));
            // Each visible column is at least as wide as its caption in the header font.
            for (int c = 0; c < titles.size(); ++c)
                QVERIFY(grid->columnWidth(c) >= grid->horizontalHeader()->fontMetrics().horizontalAdvance(titles.at(c)));
        }
        // The hidden columns are loaded all the same.
        QAbstractItemModel *kk = find<QTableView>(d, u"DBGridEh2"_s)->model();
        // Row 4 of the deduction grid is the fifth deduction: field KK5, type 1, with an ID taken
        // from the table.
        QCOMPARE(kk->index(4, quor::ItemDefinitionModel::FieldColumn).data().toString(), u"KK5"_s);
        QCOMPARE(kk->index(4, quor::ItemDefinitionModel::TypeColumn).data().toInt(), 1);
        QVERIFY(kk->index(4, quor::ItemDefinitionModel::IdColumn).data().toInt() > 0);
        d.reject();
    };
    // BASE opens the base set itself, and the callback's reject() makes the call return false.
    QVERIFY(!quor::ShowGZBaseSet(f.session, u"BASE"_s, nullptr));
    QVERIFY(driver.listOpened);
}

void TestItemDefs::longNamesWholeOrWithToolTip()
{
    Fixture f;
    const QString longName = u"超长工资项目名称第01项"_s;
    const QString tooLong = QString(40, u'长');
    // GZ1 and KK1 get a name that may or may not fit. GZ2 gets one of forty characters, which the
    // test expects to be elided on any screen.
    updateItems(f.tf, quor::baseMonthKey(), {{u"GZName"_s, longName}}, {u"GZ1"_s, u"KK1"_s});
    updateItems(f.tf, quor::baseMonthKey(), {{u"GZName"_s, tooLong}}, {u"GZ2"_s});
    Driver driver;
    driver.onList = [&](quor::TfrmGZBaseSet &d) {
        auto *gz = find<QTableView>(d, u"DBGridEh1"_s);
        auto *kk = find<QTableView>(d, u"DBGridEh2"_s);
        const int nameColumn = quor::ItemDefinitionModel::NameColumn;
        // A long name is whole, or elided with its tool tip holding it where the
        // screen leaves no room; then the name column has given way down to its caption.
        const bool fits = d.frameGeometry().width() <= d.screen()->availableGeometry().width();
        for (QTableView *grid : {gz, kk}) {
            // elidedCellToolTip yields empty text for a cell shown whole and the full name for an
            // elided one.
            const QString tip = quor::elidedCellToolTip(grid, grid->model()->index(0, nameColumn));
            QVERIFY(tip.isEmpty() || tip == longName);
            const int caption = grid->horizontalHeader()->fontMetrics().horizontalAdvance(
                grid->model()->headerData(nameColumn, Qt::Horizontal).toString());
            QVERIFY(grid->columnWidth(nameColumn) >= caption);
            // Once a name is elided, or the screen is too narrow, the name column is narrower than
            // its caption plus the width of two digits plus 16 pixels.
            if (!tip.isEmpty() || !fits)
                QVERIFY(grid->columnWidth(nameColumn) < caption + grid->fontMetrics().horizontalAdvance(u"00"_s) + 16);
        }
        QCOMPARE(quor::elidedCellToolTip(gz, gz->model()->index(1, nameColumn)), tooLong);
        // Thirty earnings need the scroll bar; the fifteen deductions all fit without one.
        QVERIFY(gz->verticalScrollBar()->isVisible());
        QVERIFY(!kk->verticalScrollBar()->isVisible());
        d.reject();
    };
    QVERIFY(!quor::ShowGZBaseSet(f.session, quor::baseMonthKey(), nullptr));
    QVERIFY(driver.listOpened);
}

void TestItemDefs::unreadableSetIsNotShown()
{
    Fixture f;
    // Without the TGZSet table the set can't be read.
    dropTable(f.tf, u"TGZSet"_s);
    Driver driver;
    // The read failure shows one message and returns false before the list dialog opens.
    QVERIFY(!quor::ShowGZBaseSet(f.session, u"202402"_s, nullptr));
    QVERIFY(!driver.listOpened);
    QCOMPARE(f.messages.messages(), QStringList{u"读取数据库发生错误！"_s});
}

void TestItemDefs::saveWritesEditedColumnsOnly_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("doubleClick"); // otherwise the 修改 button of the grid
    QTest::addColumn<QString>("name");     // null: not touched
    QTest::addColumn<QString>("formula");
    QTest::addColumn<int>("enabledIndex"); // -1: not touched
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored");   // GZName|CalcStr|ShowStu afterwards

    // Index 0 of the enabled box is stored as ShowStu 0 and shown as 启用; index 1 is stored as 1
    // and shown as 禁用.
    QTest::newRow("enable an item with a formula")
        << u"DBGridEh1"_s << 6 << false << u"交通补贴"_s << u"[基本工资]*0.1"_s << 0 << u"GZ7"_s
        << u"交通补贴|[基本工资]*0.1|0"_s;
    // The name is stored exactly as typed, blanks at both ends included, while the untouched
    // formula stays NULL.
    QTest::newRow("name with brackets, quotes and blanks")
        << u"DBGridEh1"_s << 2 << true << u" 绩效]工资 'A' \"B\" "_s << QString() << -1 << u"GZ3"_s
        << u" 绩效]工资 'A' \"B\" |<NULL>|0"_s;
    QTest::newRow("disable a deduction")
        << u"DBGridEh2"_s << 2 << false << QString() << QString() << 1 << u"KK3"_s
        << u"失业保险|([基本工资]+[岗位工资])*0.005|1"_s;
    // An emptied formula is stored as NULL, not as empty text.
    QTest::newRow("clear a formula")
        << u"DBGridEh2"_s << 0 << true << QString() << u""_s << -1 << u"KK1"_s << u"养老保险|<NULL>|0"_s;
    // Opening and accepting the item dialog without changes leaves the row as it was.
    QTest::newRow("saved unchanged") << u"DBGridEh2"_s << 4 << false << QString() << QString() << -1 << u"KK5"_s
                                     << u"个人所得税|[&个税]|0"_s;
}

void TestItemDefs::saveWritesEditedColumnsOnly()
{
    QFETCH(QString, grid);
    QFETCH(int, row);
    QFETCH(bool, doubleClick);
    QFETCH(QString, name);
    QFETCH(QString, formula);
    QFETCH(int, enabledIndex);
    QFETCH(QString, field);
    QFETCH(QString, stored);

    Fixture f;
    // The 202401 copy gives the table rows outside BASE, and the final comparison checks those
    // too.
    f.copyBase(u"202401"_s, u"0, 1"_s); // another month's set must stay as it is
    const QStringList before = f.table();
    // The edited row is found later by its ID, which is column 0 of the table lines.
    const QString id = f.sql(u"select ID from TGZSet where GZMonth='BASE' and GZField1=?"_s, {field});

    Driver driver;
    ItemEdit edit;
    // A null name or formula, or a negative index, leaves that ItemEdit member unset, which the
    // data rows read as not touched.
    if (!name.isNull())
        edit.name = name;
    if (!formula.isNull())
        edit.formula = formula;
    if (enabledIndex >= 0)
        edit.enabledIndex = enabledIndex;
    driver.edits = {edit};
    driver.onList = [&](quor::TfrmGZBaseSet &d) {
        auto *view = find<QTableView>(d, grid);
        if (doubleClick) {
            // Column 1 holds the name, and that is the cell pressed.
            const QRect rect = view->visualRect(view->model()->index(row, 1));
            // A real double click: the item view acts only on the row pressed first.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
            QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, rect.center());
        } else {
            selectRow(d, grid, row);
            click(d, grid == u"DBGridEh1"_s ? u"Button3"_s : u"Button4"_s);
        }
        QCOMPARE(driver.shown.size(), 1);
        // The grid shows the edit before anything is stored.
        const QStringList parts = stored.split(u'|');
        QCOMPARE(cell(d, grid, row, 1), parts.at(0));
        // ShowStu 0 shows as 启用 and 1 as 禁用.
        QCOMPARE(cell(d, grid, row, 2), parts.at(2) == u"0"_s ? u"启用"_s : u"禁用"_s);
        QCOMPARE(cell(d, grid, row, 3), parts.at(1) == u"<NULL>"_s ? QString() : parts.at(1));
        // Editing alone writes nothing to the table.
        QCOMPARE(f.table(), before);
        click(d, u"Button1"_s);
    };
    // Button1 saves and closes the dialog, so the call returns true.
    QVERIFY(quor::ShowGZBaseSet(f.session, u"BASE"_s, nullptr));
    QVERIFY(!driver.activationFailed);
    QVERIFY(f.messages.entries.isEmpty());
    QCOMPARE(f.baseItem(field), stored);

    // Every other row, and every other column of the edited one, is as before.
    QStringList expected = before;
    const QStringList parts = stored.split(u'|');
    // In each table line columns 3, 4 and 7 hold GZName, CalcStr and ShowStu. Only those three
    // change, and only in the edited row.
    for (QString &line : expected) {
        QStringList cols = line.split(u'|');
        if (cols.at(0) != id)
            continue;
        cols[3] = parts.at(0);
        cols[4] = parts.at(1);
        cols[7] = parts.at(2);
        line = cols.join(u'|');
    }
    QCOMPARE(f.table(), expected);
}

void TestItemDefs::baseFallbackEditsBase()
{
    Fixture f;
    // 202405 is added, yet it opens on BASE. The save writes into the BASE rows, and the month
    // still has no TGZSet rows afterwards.
    addMonth(f.tf, u"202405"_s);
    Driver driver;
    // Only the name changes; the formula and the enabled index are left as shown.
    driver.edits = {ItemEdit{u"基础工资"_s, {}, {}}};
    driver.onList = [&](quor::TfrmGZBaseSet &d) {
        QCOMPARE(find<QLineEdit>(d, u"EditGZMonth"_s)->text(), u"BASE"_s);
        click(d, u"Button3"_s); // the first row is current from the start
        click(d, u"Button1"_s);
    };
    QVERIFY(quor::ShowGZBaseSet(f.session, u"202405"_s, nullptr));
    QCOMPARE(f.baseItem(u"GZ1"_s), u"基础工资|<NULL>|0"_s);
    QCOMPARE(f.sql(u"select Count(*) from TGZSet where GZMonth='202405'"_s), u"0"_s);
}

void TestItemDefs::closingWithoutSaveDiscardsEdits_data()
{
    QTest::addColumn<bool>("escape"); // otherwise Button2
    QTest::newRow("取消") << false;
    QTest::newRow("Escape") << true;
}

void TestItemDefs::closingWithoutSaveDiscardsEdits()
{
    QFETCH(bool, escape);
    Fixture f;
    // The month has its own copy of both types, so the edits act on the 202403 rows.
    f.copyBase(u"202403"_s, u"0, 1"_s);
    const QStringList before = f.table();
    Driver driver;
    // The first two edits go to earning row 3 in turn. The third goes to deduction row 14, the
    // last of the fifteen.
    driver.edits = {ItemEdit{u"甲"_s, u"1+1"_s, 0}, ItemEdit{{}, {}, 1}, ItemEdit{u"乙"_s, {}, {}}};
    driver.onList = [&](quor::TfrmGZBaseSet &d) {
        selectRow(d, u"DBGridEh1"_s, 3);
        click(d, u"Button3"_s);
        click(d, u"Button3"_s);
        selectRow(d, u"DBGridEh2"_s, 14);
        click(d, u"Button4"_s);
        QCOMPARE(driver.shown.size(), 3);
        QCOMPARE(driver.shown.at(1).name, u"甲"_s); // the second edit saw the first
        // The set reports unsaved edits, yet closing asks nothing: no message is recorded and the
        // table is untouched.
        QVERIFY(d.itemSet().isModified());
        if (escape)
            QTest::keyClick(&d, Qt::Key_Escape);
        else
            click(d, u"Button2"_s);
    };
    // Either way of closing returns false.
    QVERIFY(!quor::ShowGZBaseSet(f.session, u"202403"_s, nullptr));
    QCOMPARE(f.table(), before);
    QVERIFY(f.messages.entries.isEmpty());
}

void TestItemDefs::failedSaveKeepsDialogAndEdits()
{
    Fixture f;
    // Deductions refuse updates: the earning edit stored before must be undone too.
    const Refusal refusal{.table = u"TGZSet"_s, .column = u"GZType"_s, .pattern = u"1"_s};
    // refuseWrites makes the database refuse writes to TGZSet rows whose GZType matches 1.
    refuseWrites(f.tf, refusal);
    const QStringList before = f.table();
    Driver driver;
    // GZ1, row 0, is renamed from 基本工资 to 计件工资. KK2, row 1, is renamed to 社保 and disabled.
    driver.edits = {ItemEdit{u"计件工资"_s, {}, {}}, ItemEdit{u"社保"_s, {}, 1}};
    bool stayedOpen = false;
    driver.onList = [&](quor::TfrmGZBaseSet &d) {
        selectRow(d, u"DBGridEh1"_s, 0);
        click(d, u"Button3"_s);
        selectRow(d, u"DBGridEh2"_s, 1);
        click(d, u"Button4"_s);
        // The failing save shows one message, leaves the table as before and keeps the edits in
        // the grids.
        click(d, u"Button1"_s);
        QCOMPARE(f.messages.messages(), QStringList{u"存储数据发生错误！"_s});
        // A dialog still visible with a Rejected result was not accepted by the failed save.
        stayedOpen = d.isVisible() && d.result() == QDialog::Rejected;
        QCOMPARE(f.table(), before);
        QCOMPARE(cell(d, u"DBGridEh1"_s, 0, 1), u"计件工资"_s);
        QCOMPARE(cell(d, u"DBGridEh2"_s, 1, 1), u"社保"_s);
        QCOMPARE(cell(d, u"DBGridEh2"_s, 1, 2), u"禁用"_s);

        // Once the database accepts it, the same edits are stored.
        allowWrites(f.tf, refusal);
        // With writes allowed, the second save closes the dialog.
        click(d, u"Button1"_s);
    };
    // The single Yes answers the question raised by renaming 基本工资. unscripted staying 0 shows no
    // question went beyond it across both saves.
    f.messages.yesNo = {true}; // the formulas follow the renamed 基本工资
    QVERIFY(quor::ShowGZBaseSet(f.session, u"BASE"_s, nullptr));
    QVERIFY(stayedOpen);
    // The store error is the only plain message, because messages() leaves out the rename
    // question.
    QCOMPARE(f.messages.messages().size(), 1);
    QCOMPARE(f.messages.unscripted, 0);
    QCOMPARE(f.baseItem(u"GZ1"_s), u"计件工资|<NULL>|0"_s);
    // KK2's formula now names 计件工资, the rewrite that the Yes asked for.
    QCOMPARE(f.baseItem(u"KK2"_s), u"社保|([计件工资]+[岗位工资])*0.02|1"_s);
}

QTEST_MAIN(TestItemDefs)
#include "tst_itemdefs.moc"
