/*
 * Builds the 打印设置 dialog from a page count and a list of printer names, keeps its inputs enabled
 * in step with the radio choices, checks the input on 确定 and turns the final choice into a
 * PrintSetup. Every radio button's toggled signal goes to updateEnabled, so the enabled state
 * follows each change. confirm only accepts once a PDF name is present and the page range is in
 * order. The file picker is reached through Messages, and setup() is read once the dialog was
 * accepted, as runReport does.
 */
#include "frmprintsetup.h"

#include <QDir>

#include "common/ui/dialogwidgets.h"
#include "common/messages.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace quor {

// A page count below 1 is raised to 1, so both spin boxes always get a valid range of
// 1..m_pageCount; with 0 pages the label reads 共 1 页.
TfrmPrintSetup::TfrmPrintSetup(int pageCount, const QStringList &printers,
                               const QString &defaultPrinter, Messages &messages, QWidget *parent)
    : QDialog(parent)
    , m_messages(messages)
    , m_pageCount(std::max(pageCount, 1))
{
    setObjectName(u"TfrmPrintSetup"_s);
    setWindowTitle(u"打印设置"_s);

    auto *output = new QGroupBox(u"输出到"_s, this);
    output->setObjectName(u"grpDestination"_s);
    m_printer = new QRadioButton(u"打印机(&P)"_s, output);
    m_printer->setObjectName(u"rbPrinter"_s);
    m_printerName = new QComboBox(output);
    m_printerName->setObjectName(u"cmbPrinter"_s);
    m_printerName->addItems(printers);
    // An unknown default printer leaves the combo on its first name.
    if (printers.contains(defaultPrinter))
        m_printerName->setCurrentText(defaultPrinter);
    if (printers.isEmpty()) {
        // Nothing to print on: the choice stays visible but cannot be taken.
        m_printer->setEnabled(false);
        // The placeholder is only text: rbPrinter can never be checked, so setup() never returns
        // it as a printer name.
        m_printerName->addItem(u"（未安装打印机）"_s);
    }
    m_preview = new QRadioButton(u"预览(&V)"_s, output);
    m_preview->setObjectName(u"rbPreview"_s);
    m_file = new QRadioButton(u"PDF 文件(&F)"_s, output);
    m_file->setObjectName(u"rbFile"_s);
    m_fileName = new QLineEdit(output);
    m_fileName->setObjectName(u"EditFile"_s);
    // updateEnabled finds this button by the object name cmdBrowse, so that name must stay.
    QPushButton *browse = namedButton(output, u"cmdBrowse"_s, u"浏览..."_s);
    connect(browse, &QPushButton::clicked, this, &TfrmPrintSetup::chooseFile);

    auto *grid = new QGridLayout(output);
    grid->addWidget(m_printer, 0, 0);
    grid->addWidget(m_printerName, 0, 1, 1, 2);
    grid->addWidget(m_preview, 1, 0);
    grid->addWidget(m_file, 2, 0);
    grid->addWidget(m_fileName, 2, 1);
    grid->addWidget(browse, 2, 2);
    grid->setColumnStretch(1, 1);

    auto *pages = new QGroupBox(u"页码范围"_s, this);
    pages->setObjectName(u"grpPages"_s);
    m_allPages = new QRadioButton(u"全部(&A) 共 %1 页"_s.arg(m_pageCount), pages);
    m_allPages->setObjectName(u"rbAllPages"_s);
    m_pageRange = new QRadioButton(u"页码(&G)"_s, pages);
    m_pageRange->setObjectName(u"rbPageRange"_s);
    m_from = new QSpinBox(pages);
    m_from->setObjectName(u"spnFrom"_s);
    m_from->setRange(1, m_pageCount);
    m_to = new QSpinBox(pages);
    m_to->setObjectName(u"spnTo"_s);
    m_to->setRange(1, m_pageCount);
    // The range starts as first to last page, so choosing 页码 without touching the boxes takes
    // every page.
    m_to->setValue(m_pageCount);
    auto *range = new QHBoxLayout;
    range->addWidget(m_pageRange);
    range->addWidget(m_from);
    range->addWidget(new QLabel(u"至"_s, pages));
    range->addWidget(m_to);
    range->addStretch(1);
    auto *pagesLayout = new QVBoxLayout(pages);
    pagesLayout->addWidget(m_allPages);
    pagesLayout->addLayout(range);

    m_copies = new QSpinBox(this);
    m_copies->setObjectName(u"spnCopies"_s);
    m_copies->setRange(1, 999);
    auto *copies = new QFormLayout;
    copies->addRow(u"份数(&C)"_s, m_copies);

    QPushButton *ok = namedButton(this, u"cmdOK"_s, u"确定(&O)"_s);
    ok->setDefault(true);
    QPushButton *cancel = namedButton(this, u"cmdCancel"_s, u"取消(&X)"_s);
    connect(ok, &QPushButton::clicked, this, &TfrmPrintSetup::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(output);
    layout->addWidget(pages);
    layout->addLayout(copies);
    layout->addLayout(buttonRow({ok, cancel}));

    // These are checked before the toggled connections exist, so they trigger nothing;
    // updateEnabled is then called once by hand for the starting state.
    m_preview->setChecked(true);
    m_allPages->setChecked(true);
    for (QRadioButton *button : {m_printer, m_preview, m_file, m_allPages, m_pageRange})
        connect(button, &QRadioButton::toggled, this, &TfrmPrintSetup::updateEnabled);
    updateEnabled();
    resize(420, sizeHint().height());
}

void TfrmPrintSetup::updateEnabled()
{
    m_printerName->setEnabled(m_printer->isChecked());
    m_fileName->setEnabled(m_file->isChecked());
    // A lookup by object name on each toggle; it needs the button built in the constructor.
    findChild<QPushButton *>(u"cmdBrowse"_s)->setEnabled(m_file->isChecked());
    // Every choice stays open: the preview shows the pages chosen and prints
    // them with the copies chosen; a PDF file takes the pages.
    m_from->setEnabled(m_pageRange->isChecked());
    m_to->setEnabled(m_pageRange->isChecked());
}

void TfrmPrintSetup::setFileName(const QString &path)
{
    // A path given with forward slashes is shown with backslashes on Windows.
    m_fileName->setText(QDir::toNativeSeparators(path));
}

void TfrmPrintSetup::chooseFile()
{
    FileDialogOptions options;
    options.title = u"保存为 PDF 文件"_s;
    options.filter = u"PDF 文件(*.pdf)|*.pdf"_s;
    options.defaultSuffix = u"pdf"_s;
    options.fileName = m_fileName->text();
    // A cancelled picker returns no value and leaves the current text as it was.
    if (const std::optional<QString> file = m_messages.saveFileName(options))
        m_fileName->setText(*file);
}

void TfrmPrintSetup::confirm()
{
    if (m_file->isChecked()) {
        QString name = m_fileName->text().trimmed();
        if (name.isEmpty()) {
            m_messages.showMessage(u"请指定 PDF 文件名！"_s, MessageIcon::Warning);
            m_fileName->setFocus();
            return;
        }
        // Only a name with no suffix at all gets ".pdf": "report" becomes "report.pdf", while
        // "report.txt" keeps its suffix.
        if (QFileInfo(name).suffix().isEmpty())
            name += u".pdf"_s;
        // Written back so that setup() reads the trimmed, completed name.
        m_fileName->setText(name);
    }
    // Checked only for 页码: from 5 to 3 is refused, while from 3 to 3 gives one page.
    if (m_pageRange->isChecked() && m_from->value() > m_to->value()) {
        m_messages.showMessage(u"起始页码不能大于结束页码！"_s, MessageIcon::Warning);
        m_from->setFocus();
        return;
    }
    accept();
}

PrintSetup TfrmPrintSetup::setup() const
{
    PrintSetup s;
    // Preview is the fallback whenever neither the printer nor the file is checked.
    s.destination = m_printer->isChecked() ? PrintDestination::Printer
        : m_file->isChecked()              ? PrintDestination::File
                                           : PrintDestination::Preview;
    if (s.destination == PrintDestination::Printer)
        s.printerName = m_printerName->currentText();
    if (s.destination == PrintDestination::File)
        s.fileName = m_fileName->text();
    // A PDF file always gets one copy, whatever the copies box holds.
    s.copies = s.destination == PrintDestination::File ? 1 : m_copies->value();
    // With 全部, fromPage and toPage stay 0, which PrintSetup takes as all pages.
    if (m_pageRange->isChecked()) {
        s.fromPage = m_from->value();
        s.toPage = m_to->value();
    }
    return s;
}

} // namespace quor
