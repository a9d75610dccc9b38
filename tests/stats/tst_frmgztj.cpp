/*
 * Drives the wage statistics window against one session opened on the two-month data. The tests
 * find the month tick list, the three grids DBGridEh1 to 3 inside PageControl1, the filter boxes
 * and the buttons by object name. They tick months or click buttons, then read row counts, titles
 * and the messages FakeMessages recorded. A page's model is only filled once its tab is shown, so
 * counts are read through shownRows. The session and its shared sort direction carry over from
 * test to test, and messages are cleared before each one.
 */
#include "statsfixture.h"

#include "common/ui/dialogrunner.h"
#include "data/session.h"
#include "print/ui/frmpreview.h"
#include "stats/ui/frmgztj.h"
#include "stats/ui/statscommands.h"
#include "exchange/exportsave.h"
#include "exchange/spreadsheet.h"

#include "support/builders.h"
#include "support/fakemessages.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace quor;

class TestFrmGZTJ : public QObject
{
    Q_OBJECT

    TestFolder tf;
    // Records message boxes, file dialogs and opened files instead of showing them, and hands back
    // answers the tests preload.
    FakeMessages messages;
    std::unique_ptr<Session> session;

    template<typename T>
    static T *child(QWidget &form, const QString &name)
    {
        // A missing child aborts the run with its name instead of handing back null.
        T *widget = form.findChild<T *>(name);
        if (!widget)
            qFatal("no child %s", qPrintable(name));
        return widget;
    }

    static QListWidget *months(QWidget &form) { return child<QListWidget>(form, u"chkList"_s); }
    static QTableView *grid(QWidget &form, int page) { return child<QTableView>(form, u"DBGridEh"_s + QString::number(page)); }
    static void click(QWidget &form, const QString &button) { child<QPushButton>(form, button)->click(); }
    // The rows of a page once it is shown: a page is counted when shown.
    static int shownRows(QWidget &form, int page)
    {
        // Tab indexes start at 0 while pages are numbered from 1, so page 3 is tab 2.
        child<QTabWidget>(form, u"PageControl1"_s)->setCurrentIndex(page - 1);
        return grid(form, page)->model()->rowCount();
    }

private Q_SLOTS:
    void initTestCase()
    {
        addStatsMonths(tf);
        setParameters(tf, {{u"PrintDays"_s, 1}});
        // The session opens after the data and PrintDays are written, so it loads them; PrintDays
        // 1 is why the hours column is hidden further down.
        session = std::make_unique<Session>(tf.folder(), messages);
        QVERIFY(session->dm.isOpen());
        loadParameters(session->dm, session->state);
    }

    void init() { messages.clear(); }

    // What the user meets first: every month unticked, every page empty; the
    // print and export commands say there is nothing to show.
    void opensWithNothingTicked()
    {
        TfrmGZTJ form(*session);
        QCOMPARE(form.windowTitle(), u"工资统计"_s);
        QCOMPARE(months(form)->count(), 2);
        QCOMPARE(months(form)->item(0)->text(), u"202402"_s);
        for (int row = 0; row < 2; ++row)
            QCOMPARE(months(form)->item(row)->checkState(), Qt::Unchecked);
        for (int page = 1; page <= 3; ++page)
            QCOMPARE(grid(form, page)->model()->rowCount(), 0);
        QCOMPARE(child<QTabWidget>(form, u"PageControl1"_s)->tabText(2), u"按部门/职员统计"_s);
        QCOMPARE(child<QComboBox>(form, u"cmbDepart"_s)->count(), 2);
        QCOMPARE(child<QComboBox>(form, u"cmbEmp1"_s)->count(), 3);
        QVERIFY(child<QComboBox>(form, u"cmbEmpCode"_s)->currentText().isEmpty());

        // Button7 prints and Button1 sends to Excel; with no month ticked, each only reports and
        // nothing is opened.
        click(form, u"Button7"_s);
        QCOMPARE(messages.messages(), QStringList({u"无查询结果！"_s}));
        click(form, u"Button1"_s);
        QCOMPARE(messages.messages().last(), u"查询过程没有执行，没有数据库可以发送！"_s);
        QVERIFY(messages.opened().isEmpty());
        // A title click on a closed list does not flip the shared direction.
        const bool before = session->state.sortAscending;
        // The header's signal is emitted directly, as a title click would.
        grid(form, 1)->horizontalHeader()->sectionClicked(3);
        QCOMPARE(session->state.sortAscending, before);
    }

    void tickingFiltersAndUnticking()
    {
        TfrmGZTJ form(*session);
        months(form)->item(0)->setCheckState(Qt::Checked);
        // Only the shown page is counted at once.
        auto *employees = static_cast<StatsListModel *>(grid(form, 3)->model());
        QVERIFY(!employees->isOpen());
        // With only 202402 ticked, page 1 lists its three records and page 2 its two departments.
        QCOMPARE(shownRows(form, 1), 3);
        QCOMPARE(shownRows(form, 2), 2);
        // Button4 ticks every month: page 1 then has all four records and page 3 the three
        // employees.
        click(form, u"Button4"_s);
        QCOMPARE(shownRows(form, 1), 4);
        QCOMPARE(shownRows(form, 3), 3);

        // Enter in the page 3 code box narrows page 3 only.
        QComboBox *code = child<QComboBox>(form, u"cmbEmpCode1"_s);
        code->setEditText(u"E1"_s);
        // Return in the code box applies the filter: only E1 (张三) stays on page 3, while page 1
        // keeps its four rows.
        QTest::keyClick(code->lineEdit(), Qt::Key_Return);
        QCOMPARE(shownRows(form, 3), 1);
        QCOMPARE(shownRows(form, 1), 4);
        // Choosing a department from the page 1 list narrows page 1.
        QComboBox *depart = child<QComboBox>(form, u"cmbDepart"_s);
        depart->setCurrentIndex(depart->findText(u"生产部"_s));
        // setCurrentIndex does not emit activated, so the signal is emitted by hand; 生产部 holds
        // 张三's two records.
        depart->activated(depart->currentIndex());
        QCOMPARE(shownRows(form, 1), 2);
        // Button3 clears the page 3 filters, box text included; Button15 below clears those of
        // page 1.
        click(form, u"Button3"_s);
        QCOMPARE(shownRows(form, 3), 3);
        QVERIFY(code->currentText().isEmpty());
        click(form, u"Button15"_s);
        QCOMPARE(shownRows(form, 1), 4);

        // Item columns hidden by the leading month's set; two-level titles.
        QTableView *page1 = grid(form, 1);
        // Both months are ticked and 202402 leads, so the title carries its item name 新工资 under
        // the group title.
        QCOMPARE(page1->model()->headerData(9, Qt::Horizontal).toString(), u"应发工资|新工资"_s);
        QVERIFY(!page1->isColumnHidden(9));
        QVERIFY(page1->isColumnHidden(7)); // hours with PrintDays 1

        // Button5 unticks every month and empties all three pages.
        click(form, u"Button5"_s);
        for (int page = 1; page <= 3; ++page)
            QCOMPARE(shownRows(form, page), 0);
    }

    // One direction toggle for every list: clicks alternate even across lists.
    void titleClicksShareTheToggle()
    {
        TfrmGZTJ form(*session);
        click(form, u"Button4"_s);
        // The direction is forced so the first click is known to flip it to ascending.
        session->state.sortAscending = false;
        QTableView *page1 = grid(form, 1);
        page1->horizontalHeader()->sectionClicked(4); // 姓名
        QVERIFY(session->state.sortAscending);
        QCOMPARE(page1->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
        // Ascending by name puts 李四 first, pinyin li before zhang.
        QCOMPARE(page1->model()->index(0, 4).data().toString(), u"李四"_s);
        QCOMPARE(shownRows(form, 2), 2);
        QTableView *page2 = grid(form, 2);
        page2->horizontalHeader()->sectionClicked(1); // 实发工资, now descending
        QVERIFY(!session->state.sortAscending);
        // The next click, on another list, flips to descending: 生产部 with 900 + 1800 = 2700 ranks
        // above 财务部 with 1450 + 800 = 2250.
        QCOMPARE(page2->model()->index(0, 1).data().toString(), u"2700.00"_s);
        page1->horizontalHeader()->sectionClicked(4);
        QCOMPARE(page1->model()->index(0, 4).data().toString(), u"李四"_s);
        // Page 1 sorts ascending again, and its first column is renumbered from 1 after the sort.
        QCOMPARE(page1->model()->index(0, 0).data().toString(), u"1"_s);
    }

    void printAndExportTheShownPage()
    {
        TfrmGZTJ form(*session);
        click(form, u"Button4"_s);
        // Index 2 is page 3, the page printed and exported.
        child<QTabWidget>(form, u"PageControl1"_s)->setCurrentIndex(2);
        int previews = 0;
        {
            // The runner answers each dialog opened while it is in scope; the preview is counted
            // and rejected, and the scope ends before the export.
            ScopedDialogRunner runner([&](QDialog &dialog) {
                auto *preview = qobject_cast<TfrmPreview *>(&dialog);
                if (preview)
                    ++previews;
                return int(QDialog::Rejected);
            });
            click(form, u"Button7"_s);
        }
        QCOMPARE(previews, 1);
        // "发送Excel" asks where, proposing the months counted, never the database folder.
        QTemporaryDir chosen;
        messages.files = {chosen.filePath(u"统计.xlsx"_s)};
        // files answers the save dialog with a path in a temporary folder; choices supplies 0 as
        // the answer to a choice prompt.
        messages.choices = {0};
        click(form, u"Button1"_s);
        const QString proposed = QFileInfo(messages.lastFileDialog.fileName).fileName();
        QVERIFY2(proposed.startsWith(u"工资统计_"_s) && proposed.endsWith(u".xlsx"_s), qPrintable(proposed));
        QCOMPARE(QFileInfo(messages.lastFileDialog.fileName).absolutePath(), QFileInfo(quor::documentsFolder()).absoluteFilePath());
        QCOMPARE(messages.opened(), QStringList{chosen.filePath(u"统计.xlsx"_s)});
        // The saved file must read back as a workbook, and no message may have been shown.
        QVERIFY(quor::readWorkbook(chosen.filePath(u"统计.xlsx"_s)));
        QVERIFY(messages.messages().isEmpty());
    }

    void commandOpensTheWindow()
    {
        QWidget parent;
        // The view callback returns an empty WageListView, and the statistics command is still
        // enabled.
        StatsCommands commands(*session, [] { return WageListView(); }, &parent);
        QVERIFY(commands.statistics()->isEnabled());
        QString shown;
        ScopedDialogRunner runner([&](QDialog &dialog) {
            shown = dialog.objectName();
            return int(QDialog::Rejected);
        });
        // Triggering the action runs the window as a dialog, which the runner rejects after noting
        // its object name.
        commands.statistics()->trigger();
        QCOMPARE(shown, u"TfrmGZTJ"_s);
    }
};

QTEST_MAIN(TestFrmGZTJ)
#include "tst_frmgztj.moc"
