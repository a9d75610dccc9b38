/*
 * Provides the in-program help: a fixed topic list, a map from window object names to pages, a
 * HelpWindow dialog and an application-wide F1 filter. The HelpWindow shows Help/ pages from the
 * program folder in a QTextBrowser beside a contents list. openHelp keeps a single window in a
 * guarded static pointer and reparents it over whatever modal dialog or active window is current.
 * HelpKeyFilter calls openHelp with the page that helpPageFor picks for the window that got F1.
 * Contents clicks, row changes and in-page links all go through showPage, which keeps the list
 * selection in step through selectInContents.
 */
#include "helpwindow.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>
#include <QSplitter>
#include <QTextBrowser>
#include <QUrl>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

const QString kHelpFolder = u"Help/"_s;

// F1 anywhere: the page of the window the key was pressed in.
class HelpKeyFilter final : public QObject
{
public:
    HelpKeyFilter(const ProgramFolder &folder, QObject *parent)
        : QObject(parent)
        , m_folder(folder)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Accepting the ShortcutOverride keeps any F1 shortcut from taking the key; only the
        // KeyPress that follows opens the help.
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only a plain F1 counts; Shift+F1, Ctrl+F1 and every other key pass through untouched.
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
            return false;
        // The first widget that hears the key answers it; its parents then do
        // not hear it again.
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget)
            return false;
        if (event->type() == QEvent::KeyPress) {
            const QWidget *window = widget->window();
            // F1 pressed inside the help window itself is swallowed without opening the help
            // again.
            if (!qobject_cast<const HelpWindow *>(window))
                openHelp(m_folder, helpPageFor(window->objectName()));
        }
        event->accept();
        return true;
    }

private:
    ProgramFolder m_folder;
};

// A function-local static, so the pointer lives across calls; QPointer turns null once the window
// deletes itself on close, and openHelp then builds a new one.
QPointer<HelpWindow> &theHelpWindow()
{
    static QPointer<HelpWindow> window;
    return window;
}

} // namespace

const QList<HelpTopic> &helpTopics()
{
    static const QList<HelpTopic> topics{
        {u"VelGZ.htm"_s, u"使用说明（目录）"_s},
        {u"FirstMonth.htm"_s, u"第一个月：工资项目、公式、个税规则"_s},
        {u"Records.htm"_s, u"录入工资与从Excel导入"_s},
        {u"Recalc.htm"_s, u"重新计算与结账"_s},
        {u"Tax.htm"_s, u"个人所得税的计算方法与申报"_s},
        {u"Printing.htm"_s, u"打印工资单、工资条和明细表"_s},
        {u"Mail.htm"_s, u"电子工资条与邮件设置"_s},
        {u"Statistics.htm"_s, u"工资统计与导出Excel"_s},
        {u"Backup.htm"_s, u"备份与还原"_s},
        {u"Cli.htm"_s, u"命令行工具 quor-cli"_s},
    };
    return topics;
}

QString helpPageFor(const QString &windowName)
{
    static const QHash<QString, QString> pages{
        {u"TfrmGZBaseSet"_s, u"FirstMonth.htm"_s},    {u"TfrmGZSetEdit"_s, u"FirstMonth.htm"_s},
        {u"TfrmSelectHisMonth"_s, u"FirstMonth.htm"_s}, {u"TfrmBMYCalcEdit"_s, u"FirstMonth.htm"_s},
        {u"TfrmGZDetailEdit"_s, u"Records.htm"_s},    {u"TfrmExcelLoadIn"_s, u"Records.htm"_s},
        {u"TfrmGSBaseSet"_s, u"Tax.htm"_s},           {u"TfrmGSBaseSetEdit"_s, u"Tax.htm"_s},
        {u"TfrmZXKCSet"_s, u"Tax.htm"_s},             {u"TfrmZXKCEdit"_s, u"Tax.htm"_s},
        {u"TfrmPrintSetup"_s, u"Printing.htm"_s},     {u"TfrmPrintPreview"_s, u"Printing.htm"_s},
        {u"TfrmPreview"_s, u"Printing.htm"_s},        {u"TfrmPosPrint"_s, u"Printing.htm"_s},
        {u"TfrmPrintStatus"_s, u"Printing.htm"_s},    {u"TfrmEleEleGZBill"_s, u"Mail.htm"_s},
        {u"TfrmGZTJ"_s, u"Statistics.htm"_s},         {u"TfrmParaSet"_s, u"FirstMonth.htm"_s},
        {u"TfrmReBulid"_s, u"Backup.htm"_s},
    };
    // Unknown names fall back to the first topic, "VelGZ.htm"; for example "TfrmGZTJ" gives
    // "Statistics.htm", while a window name missing from the table gives "VelGZ.htm".
    return pages.value(windowName, helpTopics().constFirst().page);
}

HelpWindow::HelpWindow(const ProgramFolder &folder, QWidget *parent)
    : QDialog(parent)
    , m_folder(folder)
    , m_contents(new QListWidget(this))
    , m_browser(new QTextBrowser(this))
{
    setObjectName(u"HelpWindow"_s);
    setWindowTitle(u"帮助"_s);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_contents->setObjectName(u"lstContents"_s);
    m_browser->setObjectName(u"txtPage"_s);
    // The browser does not follow links by itself; anchorClicked below decides between a page in
    // this window and the desktop.
    m_browser->setOpenLinks(false);
    for (const HelpTopic &topic : helpTopics()) {
        auto *entry = new QListWidgetItem(topic.title, m_contents);
        // Each entry carries its file name, which the lambdas below and selectInContents compare
        // against.
        entry->setData(Qt::UserRole, topic.page);
    }
    connect(m_contents, &QListWidget::itemClicked, this,
            [this](const QListWidgetItem *entry) { showPage(entry->data(Qt::UserRole).toString()); });
    connect(m_contents, &QListWidget::currentItemChanged, this, [this](const QListWidgetItem *entry) {
        // Skips the reload when the row already shows the current page; selectInContents also
        // blocks this signal while it moves the row.
        if (entry && entry->data(Qt::UserRole).toString() != currentPage())
            showPage(entry->data(Qt::UserRole).toString());
    });
    connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        // Example: "Tax.htm#calc" is relative, so the page is "Tax.htm"; if the file exists it is
        // shown and scrolled to "calc". A bare "#calc" gives an empty page name and only scrolls.
        // A missing local page leaves the not-found text in the browser and is also handed to the
        // desktop, as is any web link.
        if (url.isRelative() || url.isLocalFile()) {
            // Only the file name is kept, so any folder in the link is dropped and the page is
            // looked up inside Help/.
            const QString page = QFileInfo(url.path()).fileName();
            if (page.isEmpty() || showPage(page)) {
                if (!url.fragment().isEmpty())
                    m_browser->scrollToAnchor(url.fragment());
                return;
            }
        }
        QDesktopServices::openUrl(url);
    });

    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_contents);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);
    // Every title whole, whatever the skin's font.
    int widest = 0;
    for (const HelpTopic &topic : helpTopics())
        widest = std::max(widest, m_contents->fontMetrics().horizontalAdvance(topic.title));
    // The widest title plus both frame edges plus 16 pixels; for example 200 pixels of text in a
    // 1-pixel frame gives a minimum of 218.
    m_contents->setMinimumWidth(widest + 2 * m_contents->frameWidth() + 16);
    m_contents->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The browser starts at 700 pixels and takes any extra space through its stretch factor of 1.
    splitter->setSizes({m_contents->minimumWidth(), 700});
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter);
    resize(960, 640);
    showPage(helpTopics().constFirst().page);
}

bool HelpWindow::showPage(const QString &page)
{
    const QString path = m_folder.path(kHelpFolder + page);
    // A missing file is reported in the browser with the full path escaped, and the contents
    // selection is left where it was.
    if (!QFileInfo(path).isFile()) {
        m_browser->setHtml(u"<p>帮助文件 "_s + path.toHtmlEscaped() + u" 不存在。</p>"_s);
        return false;
    }
    // Loading through setSource makes source() point at the file, which currentPage reads back.
    m_browser->setSource(QUrl::fromLocalFile(path));
    selectInContents(page);
    return true;
}

QString HelpWindow::currentPage() const
{
    // The file name only, the same form that the contents entries store.
    return QFileInfo(m_browser->source().toLocalFile()).fileName();
}

void HelpWindow::selectInContents(const QString &page)
{
    for (int row = 0; row < m_contents->count(); ++row) {
        // Case-insensitive, so "tax.htm" from a link still marks the "Tax.htm" entry; a page not
        // in the list leaves the selection unchanged.
        if (m_contents->item(row)->data(Qt::UserRole).toString().compare(page, Qt::CaseInsensitive) == 0) {
            // Blocks currentItemChanged while the row moves, so the page is not loaded a second
            // time.
            const QSignalBlocker blocker(m_contents);
            m_contents->setCurrentRow(row);
            return;
        }
    }
}

HelpWindow *openHelp(const ProgramFolder &folder, const QString &page)
{
    // A window of its own beside the main window, or over a modal dialog,
    // which would otherwise block it.
    QWidget *over = QApplication::activeModalWidget();
    if (!over)
        over = QApplication::activeWindow();
    QPointer<HelpWindow> &window = theHelpWindow();
    // When the active window is the help window itself, its parent is used instead, so the window
    // is never asked to become its own parent.
    if (over && qobject_cast<HelpWindow *>(over))
        over = over->parentWidget();
    if (!window) {
        window = new HelpWindow(folder, over);
        window->setAttribute(Qt::WA_DeleteOnClose);
    } else if (window->parentWidget() != over) {
        // setParent resets the window flags, so the current ones are passed back to keep it a
        // separate window; it also hides the widget, which the show() below undoes.
        window->setParent(over, window->windowFlags());
    }
    // An empty page means the start page.
    window->showPage(page.isEmpty() ? helpTopics().constFirst().page : page);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void installHelpKey(QApplication &app, const ProgramFolder &folder)
{
    // The filter is parented to the application, which owns and deletes it.
    app.installEventFilter(new HelpKeyFilter(folder, &app));
}

} // namespace quor
