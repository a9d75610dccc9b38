#pragma once

#include "print/listpreview.h"

#include <QDialog>

#include <optional>

class QTableView;

namespace quor {

class Messages;
class TablePreview;
class TablePreviewWidget;

// "打印预览窗口": the table preview filling the window; leaving it closes the window.
class TfrmPreview final : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmPreview(Messages &messages, QWidget *parent = nullptr);

    TablePreviewWidget *PPreview() const { return m_preview; }
    TablePreview &table();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TablePreviewWidget *m_preview;
};

// The columns and displayed rows of a list on screen, with its widths, hidden
// columns and row height; "rows" picks rows in that order. The footer row is
// taken when "withFooter" (from the model's footer texts).
GridSnapshot gridOf(const QTableView &view, bool withFooter, const std::optional<QList<int>> &rows = std::nullopt);

// ShowGridPreview: with a list ("grid" set) the preview filled by ReadyData1
// is shown modally; without one "无查询结果！".
void ShowGridPreview(Messages &messages, const QString &title, const std::optional<GridSnapshot> &grid,
                     QWidget *parent);

// Shows a filled preview modally.
void showTablePreview(TfrmPreview &form);

} // namespace quor
