#include "recordgrid.h"

#include "print/pdftext.h"

#include "data/recordlistmodel.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// Marks the row of the current record, as the list's row indicator did, also
// when it is not selected.
class CurrentRowDelegate final : public QStyledItemDelegate
{
public:
    explicit CurrentRowDelegate(QTableView *view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.row() == m_view->currentIndex().row() && !(option->state & QStyle::State_Selected)) {
            QColor mark = option->palette.color(QPalette::Highlight);
            mark.setAlpha(60);
            option->backgroundBrush = mark;
        }
    }

public:
    // A text too long for its cell breaks onto a second line and is set smaller
    // (down to 60 %) instead of being cut or elided: 高级工程师 stays whole.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
        const QRect textRect =
            style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget).adjusted(margin, 0, -margin, 0);
        if (opt.text.isEmpty() || opt.fontMetrics.horizontalAdvance(opt.text) <= textRect.width()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QString text = opt.text;
        opt.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                               : QPalette::Text));
        painter->setClipRect(opt.rect);
        drawFittedText(*painter, textRect, opt.displayAlignment & Qt::AlignHorizontal_Mask, text);
        painter->restore();
    }

private:
    QTableView *m_view;
};

} // namespace

RecordGrid::RecordGrid(RecordListModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_view(new QTableView(this))
    , m_header(new TwoLevelHeaderView(m_view))
    , m_footer(nullptr)
    , m_columnMenu(new QMenu(u"显示的列"_s, this))
{
    setObjectName(u"RecordGrid"_s);
    m_view->setObjectName(u"DBGridEh2"_s);
    m_view->setHorizontalHeader(m_header);
    m_view->setModel(model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setWordWrap(false);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 8);
    m_view->setAlternatingRowColors(true);
    m_view->setItemDelegate(new CurrentRowDelegate(m_view));
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, m_view->viewport(),
            qOverload<>(&QWidget::update));
    m_footer = new FooterBar(m_view, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);

    // Column widths for the kinds of content.
    const QFontMetrics fm = m_view->fontMetrics();
    const int amount = fm.horizontalAdvance(u"000000.00"_s) + 16;
    m_minItemWidth = fm.horizontalAdvance(u"00000.00"_s) + 16;
    for (int column = 0; column < RecordListModel::ColumnCount; ++column) {
        int width = amount;
        switch (column) {
        case RecordListModel::ColSortIdx:
            width = fm.horizontalAdvance(u"00000"_s) + 16;
            break;
        case RecordListModel::ColDepartName:
        case RecordListModel::ColEmpName:
        case RecordListModel::ColZWName:
        case RecordListModel::ColGZMonth:
        case RecordListModel::ColEmpCode:
            width = fm.horizontalAdvance(u"职员编码编码"_s) + 12;
            break;
        case RecordListModel::ColQM:
        case RecordListModel::ColBankNo:
        case RecordListModel::ColEMail:
        case RecordListModel::ColIDType:
        case RecordListModel::ColIDNo:
        case RecordListModel::ColMobileCode:
            width = fm.horizontalAdvance(u"0000000000000000000"_s) + 12;
            break;
        case RecordListModel::ColLOGTime:
            width = fm.horizontalAdvance(u"00-00-00 00:00"_s) + 16;
            break;
        default:
            break;
        }
        m_header->resizeSection(column, width);
    }
    connect(model, &QAbstractItemModel::headerDataChanged, this, &RecordGrid::applyColumnVisibility);
    applyColumnVisibility();

    m_columnMenu->setObjectName(u"ColumnChooser"_s);
    connect(m_columnMenu, &QMenu::aboutToShow, this, &RecordGrid::fillColumnMenu);
    fillColumnMenu();
    m_header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_header, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_columnMenu->popup(m_header->mapToGlobal(pos)); });
}

void RecordGrid::fillColumnMenu()
{
    m_columnMenu->clear();
    for (int column = 0; column < RecordListModel::ColumnCount; ++column) {
        if (!RecordListModel::isChoosableColumn(column))
            continue;
        QAction *tick = m_columnMenu->addAction(m_model->columnTitle(column));
        tick->setCheckable(true);
        tick->setChecked(m_model->isColumnVisible(column));
        connect(tick, &QAction::toggled, this, [this, column](bool on) {
            m_model->setColumnVisible(column, on);
            Q_EMIT columnsChosen();
            if (on)
                m_view->scrollTo(m_model->index(std::max(0, m_view->currentIndex().row()), column));
        });
    }
}

namespace {

// Fitting formats every sampled cell of the amount columns: a month of
// 100,000 records is fitted from its first rows.
constexpr int kFitSampleRows = 300;

} // namespace

void RecordGrid::fitColumns()
{
    // Item columns are as wide as their title, values and sum; a title longer
    // than the cap is elided, and the header's tool tip gives it whole.
    const QFontMetrics values = m_view->fontMetrics();
    const QFontMetrics titles = m_header->fontMetrics();
    const int pad = titles.horizontalAdvance(u"00"_s);
    const int cap = titles.horizontalAdvance(QString(kMaxTitleChars, u'工')) + pad;
    for (int column = RecordListModel::ColGZ1; column <= RecordListModel::ColGZTotal; ++column) {
        QString title = m_model->columnTitle(column);
        title = title.mid(title.indexOf(u'|') + 1);
        // Amounts: the longest text is the widest. The first rows tell, and the
        // footer's sum, mostly the longest amount of the column.
        QString widest = m_model->footerText(column);
        for (int row = 0; row < std::min(m_model->rowCount(), kFitSampleRows); ++row) {
            const QString text = m_model->index(row, column).data().toString();
            if (text.size() > widest.size())
                widest = text;
        }
        const int width = std::max(titles.horizontalAdvance(title), values.horizontalAdvance(widest)) + pad;
        m_header->resizeSection(column, std::clamp(width, m_minItemWidth, cap));
    }
    fitTextColumns();
}

void RecordGrid::fitTextColumns()
{
    // Department, name, code and title as wide as their longest value, up to
    // ten characters; a longer one is elided. Shaping every text of a large
    // month takes seconds: the first rows are measured, and past them only the
    // texts that are longest counting a wide (Chinese) character twice.
    const QFontMetrics values = m_view->fontMetrics();
    const int base = values.horizontalAdvance(u"职员编码编码"_s) + 12;
    const int cap = values.horizontalAdvance(QString(10, u'工')) + 12;
    const auto units = [](const QString &text) {
        qsizetype n = 0;
        for (const QChar c : text)
            n += c.unicode() >= 0x1100 ? 2 : 1;
        return n;
    };
    const int rows = m_model->rowCount();
    for (int column : {int(RecordListModel::ColDepartName), int(RecordListModel::ColEmpName),
                       int(RecordListModel::ColZWName), int(RecordListModel::ColEmpCode)}) {
        int widest = 0;
        QSet<QString> longest;
        qsizetype most = 0;
        for (int row = 0; row < rows; ++row) {
            const QString text = m_model->cellText(row, column);
            if (row < kFitSampleRows) {
                widest = std::max(widest, values.horizontalAdvance(text));
                continue;
            }
            const qsizetype n = units(text);
            if (n > most) {
                longest.clear();
                most = n;
            }
            // Of one length a few hundred stand for the rest.
            if (n == most && longest.size() < kFitSampleRows)
                longest.insert(text);
        }
        for (const QString &text : std::as_const(longest))
            widest = std::max(widest, values.horizontalAdvance(text));
        m_header->resizeSection(column, std::clamp(widest + 12, base, cap));
    }
}

void RecordGrid::applyColumnVisibility()
{
    for (int column = 0; column < RecordListModel::ColumnCount; ++column)
        m_view->setColumnHidden(column, !m_model->isColumnVisible(column));
    m_header->viewport()->update();
    m_footer->update();
}

} // namespace quor
