/*
 * Tests how TwoLevelHeaderView places the upper caption shared by a column group in a horizontally
 * scrolled table. The group's upper cell is clipped to the visible part of the header. When only a
 * narrow part is visible, the caption is shortened with an ellipsis and aligned to the end that is
 * in view. Each test builds a Table, scrolls or resizes it, then queries upperCellRect or
 * upperCaption.
 */
#include "common/ui/twolevelheaderview.h"

#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using quor::TwoLevelHeaderView;

namespace {

// "序号", twenty earning columns, their total, then "实发工资".
struct Table
{
    // Columns 1 to 21 share one upper caption, while columns 0 and 22 have one-row titles.
    Table()
    {
        QStringList titles{u"序号"_s};
        for (int i = 1; i <= 20; ++i)
            titles.append(u"应发工资|项目"_s + QString::number(i));
        titles << u"应发工资|合计"_s << u"实发工资"_s;
        model.setColumnCount(int(titles.size()));
        model.setRowCount(3);
        model.setHorizontalHeaderLabels(titles);
        view.setHorizontalHeader(header);
        view.setModel(&model);
        // Per-pixel scrolling makes scroll bar values pixels, so a fraction of the maximum can
        // land in the middle of a section.
        view.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        // There are 23 columns of 80 pixels in a view 400 pixels wide. The group alone spans 1680
        // pixels, so it is always cut at one edge at least.
        for (int column = 0; column < model.columnCount(); ++column)
            header->resizeSection(column, 80);
        view.resize(400, 200);
        view.show();
    }
    QStandardItemModel model;
    QTableView view;
    // This is declared after view and parented to it, so view deletes it; model, declared first,
    // outlives the view that shows it.
    TwoLevelHeaderView *header = new TwoLevelHeaderView(&view);
};

} // namespace

class TestTwoLevelHeader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void groupCaptionInVisiblePart_data();
    void groupCaptionInVisiblePart();
    void narrowPartShowsAnEndOfTheCaption_data();
    void narrowPartShowsAnEndOfTheCaption();
};

void TestTwoLevelHeader::groupCaptionInVisiblePart_data()
{
    QTest::addColumn<double>("scroll");
    QTest::newRow("group running past the right edge") << 0.0;
    QTest::newRow("scrolled into the middle of the group") << 0.5;
    QTest::newRow("group ending inside the view") << 1.0;
}

void TestTwoLevelHeader::groupCaptionInVisiblePart()
{
    QFETCH(double, scroll);
    Table t;
    QVERIFY(QTest::qWaitForWindowExposed(&t.view));
    QScrollBar *bar = t.view.horizontalScrollBar();
    // Scrolling to 0, half and all of the range cuts the group at the right, at both edges, and at
    // the left.
    bar->setValue(int(bar->maximum() * scroll));

    const QRect shown = t.header->viewport()->rect();
    const int captionWidth = t.header->fontMetrics().horizontalAdvance(u"应发工资"_s);
    for (int column = 1; column <= 21; ++column) {
        const QRect cell = t.header->upperCellRect(column);
        // These are the viewport x of the group's first section and one past its last; both go
        // negative as the view scrolls right.
        const int left = t.header->sectionViewportPosition(1);
        const int right = t.header->sectionViewportPosition(21) + t.header->sectionSize(21);
        // Within the span, within the view (a cut side just past the edge), room for the caption.
        QVERIFY(cell.left() >= std::min(left, shown.left() - 2) && cell.right() <= std::max(right, shown.right() + 2));
        QVERIFY(cell.left() >= shown.left() - 2 && cell.right() <= shown.right() + 2);
        QVERIFY(cell.width() > captionWidth);
        // Every column of the group reports one cell, starting at the group's own left edge or,
        // once that is scrolled off, 2 pixels left of the view. At scroll 0, column 0 fills 0 to
        // 79, so the cell starts at 80.
        QCOMPARE(cell.left(), std::max(left, shown.left() - 2));
    }
    QVERIFY(t.header->upperCellRect(0).isNull()); // a one-row title has none
}

void TestTwoLevelHeader::narrowPartShowsAnEndOfTheCaption_data()
{
    QTest::addColumn<bool>("startInView");
    QTest::newRow("group starting near the right edge") << true;
    QTest::newRow("group ending near the left edge") << false;
}

// 50 pixels of a group in view: its caption, centred over them, lost both ends
// ("扣/代扣工"); it shows the end in view instead, shortened with "…".
void TestTwoLevelHeader::narrowPartShowsAnEndOfTheCaption()
{
    QFETCH(bool, startInView);
    Table t;
    QVERIFY(QTest::qWaitForWindowExposed(&t.view));
    const int shownWidth = t.header->viewport()->width();
    if (startInView) {
        // Column 0 grows to leave exactly 50 pixels of the group in view at the right edge.
        t.header->resizeSection(0, shownWidth - 50);
    } else {
        // Column 22 grows instead, so at the end of the range only the group's last 50 pixels
        // remain, at the left edge.
        t.header->resizeSection(22, shownWidth - 50);
        QCoreApplication::processEvents(); // the scroll range follows the new width
        t.view.horizontalScrollBar()->setValue(t.view.horizontalScrollBar()->maximum());
    }
    const TwoLevelHeaderView::UpperCaption caption = t.header->upperCaption(5);
    QVERIFY2(caption.text.size() < 4 && caption.text.contains(u'…'), qPrintable(caption.text));
    QVERIFY(caption.text.startsWith(startInView ? u"应"_s : u"…"_s));
    // The caption is aligned to whichever end of the group is in view.
    QCOMPARE(caption.align & Qt::AlignHorizontal_Mask, startInView ? Qt::AlignLeft : Qt::AlignRight);
    QVERIFY(t.header->fontMetrics().horizontalAdvance(caption.text) <= 50);
}

QTEST_MAIN(TestTwoLevelHeader)
#include "tst_twolevelheader.moc"
