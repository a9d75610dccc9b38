/*
 * A dialog that fills itself with a TablePreviewWidget and accepts when the widget emits OnReturn.
 * gridOf reads a QTableView's column widths, hidden flags and default row height and passes them
 * with its model to snapshotOf. ShowGridPreview fills the preview's table through ReadyData1 and
 * shows it modally, or shows a message when there is no grid.
 */
#include "frmpreview.h"

#include "tablepreviewwidget.h"

#include "common/messages.h"
#include "common/ui/dialogrunner.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace quor {

TfrmPreview::TfrmPreview(Messages &messages, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint)
    , m_preview(new TablePreviewWidget(messages, this))
{
    setObjectName(u"TfrmPreview"_s);
    setWindowTitle(u"打印预览窗口"_s);
    // The form lives on the stack in ShowGridPreview, so closing must not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_preview);
    connect(m_preview, &TablePreviewWidget::OnReturn, this, &QDialog::accept);
    resize(684, 424);
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TablePreview &TfrmPreview::table()
{
    return m_preview->table();
}

void TfrmPreview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The preview is activated on first show when the caller has not already done so.
    if (!m_preview->pActive())
        m_preview->setPActive(true);
}

GridSnapshot gridOf(const QTableView &view, bool withFooter, const std::optional<QList<int>> &rows)
{
    const QAbstractItemModel *model = view.model();
    // A view without a model gives an empty snapshot.
    if (!model)
        return {};
    QList<int> widths;
    QList<bool> hidden;
    const QHeaderView *header = view.horizontalHeader();
    for (int column = 0; column < model->columnCount(); ++column) {
        hidden.append(view.isColumnHidden(column));
        widths.append(header->sectionSize(column));
    }
    // One default row height stands for every row.
    const int rowHeight = view.verticalHeader()->defaultSectionSize();
    return snapshotOf(*model, widths, hidden, rowHeight, withFooter, rows);
}

void showTablePreview(TfrmPreview &form)
{
    // Activated before the dialog runs, so showEvent finds it already active.
    form.PPreview()->setPActive(true);
    runDialog(form);
}

void ShowGridPreview(Messages &messages, const QString &title, const std::optional<GridSnapshot> &grid,
                     QWidget *parent)
{
    if (!grid) {
        messages.showMessage(u"无查询结果！"_s);
        return;
    }
    TfrmPreview form(messages, parent);
    ReadyData1(form.table(), title, *grid);
    showTablePreview(form);
}

} // namespace quor
