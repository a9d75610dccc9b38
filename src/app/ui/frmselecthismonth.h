#pragma once

#include <QDialog>

#include <optional>

class QTableWidget;

namespace quor {

struct Session;

// "选择历史发放月度": the months that have wage records, or the months whose
// item structure a new month may copy with the default structure last.
class TfrmSelectHisMonth final : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSelectHisMonth(const QStringList &months, QWidget *parent = nullptr, bool withDefault = false);

    // The chosen month once the dialog was closed by choosing.
    std::optional<QString> chosen() const { return m_chosen; }

private:
    void choose();

    QTableWidget *m_grid;
    std::optional<QString> m_chosen;
};

// Opens the dialog; no value when nothing was chosen or the months could not be read
// (which is reported).
std::optional<QString> SelectHisMonth(Session &session, QWidget *parent);

// The structure a new month copies: one of "months" (newest first) or the
// default structure (the base set's key); never an empty list, so the first
// month has its choice too. No value when cancelled.
std::optional<QString> SelectItemStructure(const QStringList &months, QWidget *parent);

} // namespace quor
