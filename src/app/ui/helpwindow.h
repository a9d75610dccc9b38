#pragma once

#include "common/programfolder.h"

#include <QDialog>

class QApplication;
class QListWidget;
class QTextBrowser;

namespace quor {

// One page of the help, a file of the program folder's Help/.
struct HelpTopic
{
    QString page;  // "Mail.htm"
    QString title; // "电子工资条与邮件"
};

// The help's pages in the order of its contents; the first is the start page.
const QList<HelpTopic> &helpTopics();

// The page that answers for a window, by the window's object name; the start
// page for a window without a page of its own.
QString helpPageFor(const QString &windowName);

// The help inside the program: the contents on the left, the page on the right.
// Links between pages stay in the window; web links go to the desktop.
class HelpWindow final : public QDialog
{
    Q_OBJECT

public:
    explicit HelpWindow(const ProgramFolder &folder, QWidget *parent = nullptr);

    // Shows a page of helpTopics(); false when it is not there.
    bool showPage(const QString &page);
    QString currentPage() const;
    QTextBrowser *browser() const { return m_browser; }

private:
    void selectInContents(const QString &page);

    ProgramFolder m_folder;
    QListWidget *m_contents;
    QTextBrowser *m_browser;
};

// Opens the help window at a page (the start page for an empty one), over the
// active dialog so that a modal dialog does not block it. One window serves
// every call. Returns the window.
HelpWindow *openHelp(const ProgramFolder &folder, const QString &page = {});

// F1 in any window of the program opens that window's page.
void installHelpKey(QApplication &app, const ProgramFolder &folder);

} // namespace quor
