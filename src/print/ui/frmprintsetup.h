#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace quor {

class Messages;

enum class PrintDestination { Printer, Preview, File };

// What the user chose in "打印设置".
struct PrintSetup
{
    PrintDestination destination = PrintDestination::Preview;
    QString printerName;
    QString fileName; // PDF file
    int copies = 1;
    int fromPage = 0; // 0: all pages
    int toPage = 0;
};

// "打印设置": where a report goes (printer, preview or a PDF file), how many
// copies and which pages. The preview is preselected.
class TfrmPrintSetup final : public QDialog
{
    Q_OBJECT

public:
    TfrmPrintSetup(int pageCount, const QStringList &printers, const QString &defaultPrinter,
                   Messages &messages, QWidget *parent = nullptr);

    PrintSetup setup() const;
    // The PDF file proposed for "打印到文件".
    void setFileName(const QString &path);

private:
    void chooseFile();   // "浏览..."
    void confirm();      // "确定"
    void updateEnabled();

    Messages &m_messages;
    int m_pageCount;
    QRadioButton *m_printer;
    QRadioButton *m_preview;
    QRadioButton *m_file;
    QComboBox *m_printerName;
    QLineEdit *m_fileName;
    QSpinBox *m_copies;
    QRadioButton *m_allPages;
    QRadioButton *m_pageRange;
    QSpinBox *m_from;
    QSpinBox *m_to;
};

} // namespace quor
