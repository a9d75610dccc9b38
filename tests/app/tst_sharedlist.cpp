#include "app/ui/frmmaingzt.h"
#include "app/ui/recordgrid.h"
#include "data/monthclose.h"
#include "data/recordlistmodel.h"
#include "data/session.h"

#include "support/builders.h"
#include "support/mainwindowprogram.h"

#include <QAction>
#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using quor::RecordListModel;

namespace {

const QString kMonth = u"202401"_s;

// The window regains the focus, as when the clerk comes back from another program.
void regainFocus(quor::TfrmMainGZT &window)
{
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&window, &activate);
}

QList<int> selectedIds(const MainWindowProgram &p)
{
    QList<int> ids;
    for (const QModelIndex &index : p.window->recordGrid()->view()->selectionModel()->selectedRows())
        ids.append(p.window->records()->record(index.row()).id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

int currentId(const MainWindowProgram &p)
{
    const QModelIndex current = p.window->recordGrid()->view()->currentIndex();
    return current.isValid() ? p.window->records()->record(current.row()).id : 0;
}

} // namespace

class TestSharedList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reloadsWhatOthersChanged();
    void refreshCommand();
};

// Another clerk's change (a second connection to the same database) shows when
// the window regains the focus, with the clerk's selection, current record and
// scroll position kept; without a change nothing is read again.
void TestSharedList::reloadsWhatOthersChanged()
{
    TestFolder tf;
    addMonth(tf, kMonth);
    QList<NewRecord> records;
    for (int n = 0; n < 80; ++n)
        records.append({.month = kMonth, .name = u"职员%1"_s.arg(n, 2, 10, QChar(u'0'))});
    addRecords(tf, records);
    MainWindowProgram p(tf);
    p.window->resize(1024, 600);
    p.window->show();
    QTableView *view = p.window->recordGrid()->view();
    QTRY_VERIFY(view->verticalScrollBar()->maximum() > 20);
    RecordListModel *model = p.window->records();
    QCOMPARE(model->rowCount(), 80);

    view->selectionModel()->select(QItemSelection(model->index(30, 0), model->index(32, 0)),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->selectionModel()->setCurrentIndex(model->index(31, RecordListModel::ColEmpName),
                                            QItemSelectionModel::NoUpdate);
    view->verticalScrollBar()->setValue(20);
    const QList<int> selected = selectedIds(p);
    const int current = currentId(p);
    QCOMPARE(selected.size(), 3);

    // A change the window cannot know of (no version advanced) is not read on the focus alone.
    updateRecordsWhere(tf, {{u"EmpName"_s, u"暗改"_s}}, {{u"EmpName"_s, u"职员00"_s}});
    regainFocus(*p.window);
    QTest::qWait(20);
    QVERIFY(!p.listed(RecordListModel::ColEmpName).contains(u"暗改"_s));

    {
        FakeMessages messages;
        quor::Session other(tf.folder(), messages); // the other PC
        addRecord(tf, {.month = kMonth, .name = u"新来的"_s});
        QCOMPARE(quor::closeMonth(other.dm, kMonth), quor::MonthCloseResult::Done);
    }
    regainFocus(*p.window);
    QTRY_COMPARE(model->rowCount(), 81);
    QVERIFY(p.listed(RecordListModel::ColEmpName).contains(u"新来的"_s));
    QVERIFY(p.listed(RecordListModel::ColEmpName).contains(u"暗改"_s));
    QVERIFY(p.title().contains(u"（已结账）"_s));
    QCOMPARE(selectedIds(p), selected);
    QCOMPARE(currentId(p), current);
    QCOMPARE(view->verticalScrollBar()->value(), 20);
}

// "刷新" (F5) reads the months and the records again whatever changed.
void TestSharedList::refreshCommand()
{
    TestFolder tf;
    addMonth(tf, kMonth);
    addRecords(tf, {{.month = kMonth, .name = u"甲"_s}});
    MainWindowProgram p(tf);
    auto *refresh = p.find<QAction>(u"mnuRefresh"_s);
    QVERIFY(refresh);
    QCOMPARE(refresh->text(), u"刷新"_s);
    QCOMPARE(refresh->shortcut(), QKeySequence(Qt::Key_F5));
    QVERIFY(p.find<QPushButton>(u"btnRefresh"_s));

    updateRecordsWhere(tf, {{u"EmpName"_s, u"乙"_s}}, {});
    addMonth(tf, u"202312"_s);
    refresh->trigger();
    QCOMPARE(p.listed(RecordListModel::ColEmpName), QStringList{u"乙"_s});
    QCOMPARE(p.months().size(), 2);
    QCOMPARE(p.window->selectedMonth(), kMonth);
}

QTEST_MAIN(TestSharedList)
#include "tst_sharedlist.moc"
