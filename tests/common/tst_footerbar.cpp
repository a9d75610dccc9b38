#include "common/listroles.h"
#include "common/ui/footerbar.h"
#include "common/ui/twolevelheaderview.h"

#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

// The list views work on any model: titles "upper|lower" and footer texts are
// header data, as the statistics pages and list printing will give them.
class TestFooterBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsAnyModel();
};

void TestFooterBar::readsAnyModel()
{
    QStandardItemModel model(2, 4);
    const QStringList titles = {u"部门"_s, u"应发工资|基本工资"_s, u"应发工资|奖金"_s, u"实发工资"_s};
    for (int column = 0; column < titles.size(); ++column)
        model.setHeaderData(column, Qt::Horizontal, titles.at(column));
    model.setHeaderData(0, Qt::Horizontal, u"合计"_s, quor::FooterTextRole);
    model.setHeaderData(3, Qt::Horizontal, u"8000.00"_s, quor::FooterTextRole);

    QWidget window;
    auto *view = new QTableView(&window);
    auto *header = new quor::TwoLevelHeaderView(view);
    view->setHorizontalHeader(header);
    view->setModel(&model);
    auto *footer = new quor::FooterBar(view, &window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(view);
    layout->addWidget(footer);
    window.resize(600, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(footer->cellText(0), u"合计"_s);
    QCOMPARE(footer->cellText(1), QString());
    QCOMPARE(footer->cellText(3), u"8000.00"_s);
    QCOMPARE(header->upperSpan(2), std::make_pair(1, 2));
    QCOMPARE(header->upperSpan(3), std::make_pair(3, 3));

    // A footer cell sits under its column and goes with it when hidden.
    const QRect cell = footer->cellRect(3);
    QCOMPARE(footer->mapTo(&window, cell.topLeft()).x(),
             view->viewport()->mapTo(&window, QPoint(header->sectionViewportPosition(3), 0)).x());
    view->setColumnHidden(3, true);
    QVERIFY(footer->cellRect(3).isEmpty());
}

QTEST_MAIN(TestFooterBar)
#include "tst_footerbar.moc"
