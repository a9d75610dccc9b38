/*
 * Tests the record grid's column menu over a RecordListModel. It checks which columns the menu
 * offers and which start ticked, and toggles the ID columns on loaded data and across a change of
 * item set. It also opens the menu from the header's context menu. Finally it saves the choice to
 * an ini file and reads it back, including from a hand-edited file.
 */
#include "app/ui/recordgrid.h"

#include "data/recordlistmodel.h"
#include "data/session.h"

#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using quor::RecordListModel;

// The record list's column chooser: the columns that are the user's to show,
// the ID document among them and hidden until asked for.
class TestColumnChooser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void offersTheUsersColumns();
    void showsTheIdDocumentAndKeepsItAcrossMonths();
    void openedFromTheColumnTitles();
    void choiceKeptBetweenSessions();
};

namespace {

// Finds the menu action with that exact text; returns nullptr when none matches.
QAction *tick(const quor::RecordGrid &grid, const QString &title)
{
    for (QAction *a : grid.columnMenu()->actions()) {
        if (a->text() == title)
            return a;
    }
    return nullptr;
}

} // namespace

void TestColumnChooser::offersTheUsersColumns()
{
    RecordListModel model;
    quor::RecordGrid grid(&model);
    QStringList titles;
    QStringList ticked;
    for (QAction *a : grid.columnMenu()->actions()) {
        titles.append(a->text());
        if (a->isChecked())
            ticked.append(a->text());
    }
    QCOMPARE(grid.columnMenu()->title(), u"显示的列"_s);
    QCOMPARE(titles, (QStringList{u"职务"_s, u"签名/备注"_s, u"手机号"_s, u"银行帐号"_s, u"电子邮件地址"_s,
                                  u"证件类型"_s, u"证件号码"_s, u"登记时间"_s}));
    // ID type and ID number are offered but start unticked, and their columns start hidden.
    QCOMPARE(ticked, (QStringList{u"职务"_s, u"签名/备注"_s, u"手机号"_s, u"银行帐号"_s, u"电子邮件地址"_s,
                                  u"登记时间"_s}));
    QVERIFY(grid.view()->isColumnHidden(RecordListModel::ColIDNo));
    QVERIFY(grid.view()->isColumnHidden(RecordListModel::ColIDType));

    // Columns that follow the items or the attendance mode are not the chooser's.
    model.setColumnVisible(RecordListModel::ColGZ1, true);
    model.setColumnVisible(RecordListModel::ColWorkDays, true);
    QVERIFY(!model.isColumnVisible(RecordListModel::ColGZ1));
    QVERIFY(!model.isColumnVisible(RecordListModel::ColWorkDays));
}

void TestColumnChooser::showsTheIdDocumentAndKeepsItAcrossMonths()
{
    TestFolder tf;
    addMonth(tf, u"202401"_s);
    addRecords(tf, {{.month = u"202401"_s, .depart = u"财务部"_s, .code = u"C01"_s, .name = u"李四"_s, .gz = {4000},
                     .fields = {{u"IDType"_s, u"居民身份证"_s}, {u"IDNo"_s, u"440524188001010014"_s}}}});
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    RecordListModel model;
    quor::RecordGrid grid(&model);
    // ReadyGrid sets up the month's item set before load reads its records.
    QVERIFY(model.ReadyGrid(session.dm, u"202401"_s, 1) && model.load(session.dm, u"202401"_s, {}));

    // Each trigger toggles its column; both ID columns go from hidden to shown.
    tick(grid, u"证件号码"_s)->trigger();
    tick(grid, u"证件类型"_s)->trigger();
    QVERIFY(!grid.view()->isColumnHidden(RecordListModel::ColIDNo));
    QVERIFY(!grid.view()->isColumnHidden(RecordListModel::ColIDType));
    QCOMPARE(model.index(0, RecordListModel::ColIDNo).data().toString(), u"440524188001010014"_s);
    const quor::WageListView view = model.listView();
    // The model's list view reports the ID number column as visible too.
    QVERIFY(view.columns.at(view.columnOf(u"IDNo"_s)).visible);

    // Another month's item set leaves the choice as it is; the menu shows it ticked.
    QVERIFY(model.ReadyGrid(session.dm, u"BASE"_s, 1));
    QVERIFY(!grid.view()->isColumnHidden(RecordListModel::ColIDNo));
    // Emitted by hand so the menu refreshes its ticks without being opened.
    Q_EMIT grid.columnMenu()->aboutToShow();
    QVERIFY(tick(grid, u"证件号码"_s)->isChecked());

    // Unticking the ID number hides it alone; ID type stays shown.
    tick(grid, u"证件号码"_s)->trigger();
    QVERIFY(grid.view()->isColumnHidden(RecordListModel::ColIDNo));
    QVERIFY(!model.isColumnVisible(RecordListModel::ColIDNo));
    QVERIFY(model.isColumnVisible(RecordListModel::ColIDType));
}

void TestColumnChooser::openedFromTheColumnTitles()
{
    RecordListModel model;
    quor::RecordGrid grid(&model);
    grid.resize(800, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCOMPARE(grid.header()->contextMenuPolicy(), Qt::CustomContextMenu);
    // The request signal is emitted directly; QTRY_VERIFY waits for the popup to appear.
    Q_EMIT grid.header()->customContextMenuRequested(QPoint(10, 5));
    QTRY_VERIFY(grid.columnMenu()->isVisible());
    // Closed so the popup does not outlive the test.
    grid.columnMenu()->close();
}

void TestColumnChooser::choiceKeptBetweenSessions()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"ListColumns.ini"_s);
    {
        RecordListModel model;
        quor::RecordGrid grid(&model);
        // One columnsChosen signal per trigger, two in all.
        QSignalSpy chosen(&grid, &quor::RecordGrid::columnsChosen);
        tick(grid, u"证件号码"_s)->trigger();
        tick(grid, u"签名/备注"_s)->trigger();
        QCOMPARE(chosen.size(), 2);
        QVERIFY(model.rememberChosenColumns(file));
    }
    RecordListModel next;
    next.recallChosenColumns(file);
    // ID number was turned on and 签名/备注 turned off; ID type and e-mail keep their defaults.
    QVERIFY(next.isColumnVisible(RecordListModel::ColIDNo));
    QVERIFY(!next.isColumnVisible(RecordListModel::ColQM));
    QVERIFY(!next.isColumnVisible(RecordListModel::ColIDType));
    QVERIFY(next.isColumnVisible(RecordListModel::ColEMail));

    // A hand-edited file cannot show what the item set decides, and a file without the key keeps the default.
    QFile edited(file);
    QVERIFY(edited.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Salary item and attendance keys are ignored while IDType is honoured. Keys missing from the
    // file keep their defaults: ID number hidden, 签名/备注 shown.
    edited.write("[RecordList]\nGZ1=1\nWorkDays=1\nIDType=1\n");
    edited.close();
    RecordListModel third;
    third.recallChosenColumns(file);
    QVERIFY(!third.isColumnVisible(RecordListModel::ColGZ1));
    QVERIFY(!third.isColumnVisible(RecordListModel::ColWorkDays));
    QVERIFY(third.isColumnVisible(RecordListModel::ColIDType));
    QVERIFY(!third.isColumnVisible(RecordListModel::ColIDNo));
    QVERIFY(third.isColumnVisible(RecordListModel::ColQM));
}

QTEST_MAIN(TestColumnChooser)
#include "tst_columnchooser.moc"
