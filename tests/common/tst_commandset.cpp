#include "common/ui/commands.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

using namespace Qt::Literals::StringLiterals;

// The commands of a subsystem as later code adds handlers to them: a command
// without a handler is disabled everywhere it is placed, one with a handler
// works from every place, and a menu is usable as soon as one entry is.
class TestCommandSet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placedCommandsFollowTheirHandler();
    void menuCommandFollowsItsEntries();
};

void TestCommandSet::placedCommandsFollowTheirHandler()
{
    QWidget window;
    QToolBar toolBar(&window);
    QAction *command = quor::newCommand(&window, u"tbStatistics"_s, u"工资统计"_s, QStyle::SP_FileIcon);
    QToolButton *tool = quor::addToolButton(&toolBar, command);
    QPushButton *button = quor::commandButton(&window, u"btnStatistics"_s, command, u"统计"_s);
    QCOMPARE(tool->objectName(), u"tbStatistics"_s);
    QCOMPARE(tool->text(), u"工资统计"_s);
    QCOMPARE(button->text(), u"统计"_s);
    QVERIFY(!command->isEnabled() && !tool->isEnabled() && !button->isEnabled());

    int runs = 0;
    quor::runs(command, &window, [&runs] { ++runs; });
    QVERIFY(tool->isEnabled() && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    tool->click();
    QCOMPARE(runs, 2);
}

void TestCommandSet::menuCommandFollowsItsEntries()
{
    QWidget window;
    QAction *first = quor::newCommand(&window, u"mnuSheetAll"_s, u"工资单-全部打印"_s);
    QAction *second = quor::newCommand(&window, u"mnuSlipAll"_s, u"工资条-全部打印"_s);
    QMenu *menu = quor::newMenu(&window, u"PopupBill"_s, {first, nullptr, second});
    QCOMPARE(menu->actions().size(), 3);
    QVERIFY(menu->actions().at(1)->isSeparator());
    QAction *opens = quor::menuCommand(&window, u"btnPrintBill"_s, u"打印工资条"_s, menu);
    QPushButton *button = quor::commandButton(&window, u"btnPrintBill"_s, opens);
    QCOMPARE(button->menu(), menu);
    QVERIFY(!opens->isEnabled() && !button->isEnabled());

    quor::runs(second, &window, [] {});
    QVERIFY(opens->isEnabled() && button->isEnabled());
    second->setEnabled(false);
    QVERIFY(!button->isEnabled());
}

QTEST_MAIN(TestCommandSet)
#include "tst_commandset.moc"
