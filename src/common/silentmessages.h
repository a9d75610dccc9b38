#pragma once

#include "messages.h"

namespace quor {

// Shows nothing and answers every question with no: for work done without a
// user, such as a database opened on a worker thread or a staged restore.
class SilentMessages final : public Messages
{
public:
    void showMessage(const QString &, MessageIcon) override {}
    bool askYesNo(const QString &, MessageIcon) override { return false; }
    int askChoice(const QString &, const QStringList &) override { return -1; }
    std::optional<QString> inputText(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    QString inputPassword(const QString &, const QString &) override { return {}; }
    std::optional<QString> openFileName(const FileDialogOptions &) override { return std::nullopt; }
    std::optional<QString> saveFileName(const FileDialogOptions &) override { return std::nullopt; }
    std::optional<QString> chooseFolder(const QString &) override { return std::nullopt; }
    bool openExternal(const QString &) override { return false; }
};

} // namespace quor
