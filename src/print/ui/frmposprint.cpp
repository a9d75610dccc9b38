/*
 * A dialog that shows the receipt text file from the program folder in a read-only, non-wrapping
 * view and prints it on the system's default printer. FormShow reads the file as GBK and turns
 * CRLF into LF; the two size buttons swap the view's font. Printing hands the view's current text
 * and font to printPosText, so the slip prints in the size on screen. ShowPosPrint builds the
 * dialog, loads the file and runs it modally.
 */
#include "frmposprint.h"

#include "print/posslip.h"

#include "common/gbk.h"
#include "common/messages.h"
#include "common/ui/dialogrunner.h"
#include "common/ui/dialogwidgets.h"

#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

constexpr int kSmallPoints = 9;
constexpr int kLargePoints = 11;

} // namespace

TfrmPosPrint::TfrmPosPrint(const ProgramFolder &folder, Messages &messages, QWidget *parent)
    : QDialog(parent)
    , m_folder(folder)
    , m_messages(messages)
    , m_richEdit1(new QPlainTextEdit(this))
{
    setObjectName(u"TfrmPosPrint"_s);
    setWindowTitle(u"POS打印机打印"_s);
    m_richEdit1->setObjectName(u"RichEdit1"_s);
    m_richEdit1->setReadOnly(true);
    m_richEdit1->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_richEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The small size is set before the buttons exist, so the window opens at 9 points.
    setTextSize(kSmallPoints);

    QPushButton *small = namedButton(this, u"cmdMin"_s, u"小"_s);
    QPushButton *large = namedButton(this, u"cmdMax"_s, u"大"_s);
    QPushButton *print = namedButton(this, u"Button4"_s, u"打印(&P)"_s);
    QPushButton *cancel = namedButton(this, u"Button5"_s, u"取消(&X)"_s);
    connect(small, &QPushButton::clicked, this, [this] { setTextSize(kSmallPoints); }); // "小"
    connect(large, &QPushButton::clicked, this, [this] { setTextSize(kLargePoints); }); // "大"
    connect(print, &QPushButton::clicked, this, &TfrmPosPrint::printText);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject); // Esc rejects as well

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(small);
    buttons->addWidget(large);
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_richEdit1, 1);
    layout->addLayout(buttons);

    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(420, 540);
    // Centred on the parent's screen, or on the primary screen without a parent.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmPosPrint::FormShow()
{
    QFile file(m_folder.path(QString::fromUtf16(kPosSlipFile)));
    // A missing or unreadable file leaves the view empty and shows no message.
    if (file.exists() && file.open(QIODevice::ReadOnly))
        m_richEdit1->setPlainText(decodeGbk(file.readAll()).replace(u"\r\n"_s, u"\n"_s));
}

QString TfrmPosPrint::text() const
{
    return m_richEdit1->toPlainText();
}

QFont TfrmPosPrint::textFont() const
{
    return m_richEdit1->font();
}

void TfrmPosPrint::setTextSize(int points)
{
    const QFont font = posSlipFont(points);
    m_richEdit1->setFont(font);
    // Tab stops are kPosTabCells space widths of the current font, so they are recomputed on every
    // size change.
    m_richEdit1->setTabStopDistance(kPosTabCells * QFontMetricsF(font).horizontalAdvance(u' '));
}

bool TfrmPosPrint::printTo(QPagedPaintDevice *device) const
{
    return printPosText(device, text(), textFont());
}

void TfrmPosPrint::printText()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        m_messages.showMessage(u"没有找到默认打印机！"_s, MessageIcon::Warning);
        return;
    }
    // The queue's own paper: a receipt queue gives the width of its roll.
    QPrinter printer(info, QPrinter::HighResolution);
    // A high-resolution printer on the default queue, with that queue's default page size.
    printer.setPageSize(info.defaultPageSize());
    printer.setDocName(QString());
    printer.setFullPage(false);
    // Only a refused print reports an error; having no default printer has already warned and
    // returned.
    if (!printTo(&printer))
        m_messages.showMessage(u"打印发生错误！"_s, MessageIcon::Error);
}

void ShowPosPrint(const ProgramFolder &folder, Messages &messages, QWidget *parent)
{
    TfrmPosPrint form(folder, messages, parent);
    // The file is loaded before runDialog, so the text is in place when the window appears.
    form.FormShow();
    runDialog(form);
}

} // namespace quor
