/*
 * Lets the user pick one month from a single-column table. The constructor adds one row per month
 * key, plus a last default-structure row when withDefault is set, and that row carries the base
 * month key in its user data. choose turns the current row into the result and accepts.
 * SelectHisMonth offers the months that have records, and SelectItemStructure reuses the dialog
 * with the default row and its own title.
 */
#include "frmselecthismonth.h"

#include "data/monthkey.h"
#include "data/monthops.h"

#include "common/ui/dialogrunner.h"
#include "common/ui/dialogwidgets.h"
#include "data/session.h"
#include "data/wageitems.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace quor {

TfrmSelectHisMonth::TfrmSelectHisMonth(const QStringList &months, QWidget *parent, bool withDefault)
    : QDialog(parent)
    , m_grid(new QTableWidget(int(months.size()) + (withDefault ? 1 : 0), 1, this))
{
    setObjectName(u"TfrmSelectHisMonth"_s);
    setWindowTitle(u"选择历史发放月度"_s);
    m_grid->setObjectName(u"DBGridEh1"_s);
    m_grid->setHorizontalHeaderLabels({u"发放月度"_s});
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int row = 0; row < months.size(); ++row)
        m_grid->setItem(row, 0, new QTableWidgetItem(months.at(row)));
    if (withDefault) {
        auto *base = new QTableWidgetItem(u"系统默认工资结构"_s);
        // The row's text is not a month key, so the key is kept under UserRole for choose to
        // return instead.
        base->setData(Qt::UserRole, baseMonthKey());
        m_grid->setItem(int(months.size()), 0, base);
    }
    // Preselecting the first row lets the default button work without a click; with no months and
    // no default row, nothing is current.
    if (m_grid->rowCount() > 0)
        m_grid->setCurrentCell(0, 0);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &TfrmSelectHisMonth::choose);

    QPushButton *select = namedButton(this, u"cmdSelect"_s, u"选中(&S)"_s);
    select->setDefault(true);
    QPushButton *cancel = namedButton(this, u"cmdCancel"_s, u"取消(&X)"_s);
    connect(select, &QPushButton::clicked, this, &TfrmSelectHisMonth::choose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    QHBoxLayout *buttons = buttonRow({select, cancel});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(300, 360);
}

void TfrmSelectHisMonth::choose()
{
    const int row = m_grid->currentRow();
    if (row < 0 || !m_grid->item(row, 0))
        return; // an empty list has nothing to choose
    const QTableWidgetItem *item = m_grid->item(row, 0);
    // With two months and withDefault, row 2 returns baseMonthKey(), while row 0 returns the first
    // month's text.
    m_chosen = item->data(Qt::UserRole).isValid() ? item->data(Qt::UserRole).toString() : item->text();
    accept();
}

std::optional<QString> SelectHisMonth(Session &session, QWidget *parent)
{
    const std::optional<QStringList> months = monthsWithRecords(session.dm);
    if (!months) {
        // A failed read is reported here and returns nullopt without opening the dialog.
        session.messages.showMessage(u"读取数据库发生错误！"_s, MessageIcon::Error);
        return std::nullopt;
    }
    TfrmSelectHisMonth dialog(*months, parent);
    if (runDialog(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosen();
}

std::optional<QString> SelectItemStructure(const QStringList &months, QWidget *parent)
{
    TfrmSelectHisMonth dialog(months, parent, true);
    dialog.setWindowTitle(u"选择复制哪个月度的工资结构"_s);
    if (runDialog(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosen();
}

} // namespace quor
