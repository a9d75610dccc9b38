#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quor {

enum class MessageIcon { Information, Warning, Error, Question };

struct FileDialogOptions
{
    QString title;
    QString filter;        // "工资条数据库备份(*.GZBK)|*.GZBK": description|patterns pairs
    QString defaultSuffix; // without the dot
    QString directory;     // initial folder
    QString fileName;      // proposed file (save) or preselected file (open)
    bool confirmOverwrite = true;
};

// Every modal interaction of the program goes through this interface: the program
// shows real dialogs, the tests script the answers and read back what was shown.
class Messages
{
public:
    virtual ~Messages() = default;

    // A message box with OK.
    virtual void showMessage(const QString &text, MessageIcon icon = MessageIcon::Information) = 0;

    // A box with Yes and No. Only an explicit No returns false: the program goes
    // on for every other answer.
    virtual bool askYesNo(const QString &text, MessageIcon icon = MessageIcon::Warning) = 0;

    // A box with a button per entry of "buttons"; the index of the one pressed,
    // -1 when the box was closed otherwise.
    virtual int askChoice(const QString &text, const QStringList &buttons) = 0;

    // One-line input prompt pre-filled with "text"; no value when cancelled.
    virtual std::optional<QString> inputText(const QString &caption, const QString &prompt,
                                             const QString &text) = 0;

    // The password prompt: returns what was typed whichever button closed it.
    virtual QString inputPassword(const QString &caption, const QString &prompt) = 0;

    virtual std::optional<QString> openFileName(const FileDialogOptions &options) = 0;
    virtual std::optional<QString> saveFileName(const FileDialogOptions &options) = 0;
    virtual std::optional<QString> chooseFolder(const QString &title) = 0;

    // Opens a file or a web address in the desktop's program for it.
    virtual bool openExternal(const QString &fileOrUrl) = 0;

    // A summary above a list of any length (dropped rows, failed mails): the
    // program shows the list scrolling in a box that fits the screen.
    virtual void showReport(const QString &summary, const QStringList &lines,
                            MessageIcon icon = MessageIcon::Information)
    {
        showMessage(withLines(summary, lines), icon);
    }

    // The same with a question below the list and Yes and No; as askYesNo,
    // only an explicit No returns false.
    virtual bool askReport(const QString &summary, const QStringList &lines, const QString &question,
                           MessageIcon icon = MessageIcon::Warning)
    {
        return askYesNo(withLines(summary, lines) + u'\r' + question, icon);
    }

protected:
    static QString withLines(const QString &summary, const QStringList &lines)
    {
        return lines.isEmpty() ? summary : summary + u'\r' + lines.join(u'\r');
    }
};

} // namespace quor
