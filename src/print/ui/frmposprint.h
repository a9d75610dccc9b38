#pragma once

#include "common/programfolder.h"

#include <QDialog>

class QPagedPaintDevice;
class QPlainTextEdit;
class QPushButton;

namespace quor {

class Messages;

// "POS打印机打印": the receipt-printer slips of tmp.Txt in a fixed-pitch view,
// in a smaller or larger size, printed as shown on the default printer.
class TfrmPosPrint final : public QDialog
{
    Q_OBJECT

public:
    TfrmPosPrint(const ProgramFolder &folder, Messages &messages, QWidget *parent = nullptr);

    // Loads tmp.Txt when the folder holds it.
    void FormShow();

    QString text() const;
    QFont textFont() const;

    // Prints the text as the view shows it onto a device; false when it refused.
    bool printTo(QPagedPaintDevice *device) const;

private:
    void setTextSize(int points);
    void printText(); // "打印(&P)"

    ProgramFolder m_folder;
    Messages &m_messages;
    QPlainTextEdit *m_richEdit1;
};

// Opens the POS window modally on the folder's tmp.Txt.
void ShowPosPrint(const ProgramFolder &folder, Messages &messages, QWidget *parent);

} // namespace quor
