#pragma once

#include "common/messages.h"

#include <QFontMetrics>

namespace quor {

// The program's message interface: Qt dialogs, captioned with the application name.
class QtMessages final : public Messages
{
public:
    void showMessage(const QString &text, MessageIcon icon) override;
    bool askYesNo(const QString &text, MessageIcon icon) override;
    int askChoice(const QString &text, const QStringList &buttons) override;
    std::optional<QString> inputText(const QString &caption, const QString &prompt, const QString &text) override;
    QString inputPassword(const QString &caption, const QString &prompt) override;
    std::optional<QString> openFileName(const FileDialogOptions &options) override;
    std::optional<QString> saveFileName(const FileDialogOptions &options) override;
    std::optional<QString> chooseFolder(const QString &title) override;
    bool openExternal(const QString &fileOrUrl) override;
    void showReport(const QString &summary, const QStringList &lines,
                    MessageIcon icon = MessageIcon::Information) override;
    bool askReport(const QString &summary, const QStringList &lines, const QString &question,
                   MessageIcon icon = MessageIcon::Warning) override;
};

// The text with each line longer than maxWidth broken into lines of about
// equal width, after a clause where one is near; no line starts with closing
// punctuation, and Latin words and numbers stay whole where anything else fits.
QString balancedLines(const QString &text, const QFontMetrics &metrics, int maxWidth);

// "描述(*.a;*.b)|*.a;*.b|…" as a Qt file dialog filter.
QString qtFileFilter(const QString &filter);

} // namespace quor
