/*
 * Stands in for the program's message interface in tests. Each call appends an Entry to "entries"
 * in call order, and each question takes its answer from the front of its own queue, falling back
 * to a fixed default when that queue is empty. The query methods filter "entries" by kind. clear()
 * empties the record and the count of unscripted answers but leaves any queued answers in place.
 */
#include "fakemessages.h"

// Pops the first scripted answer. An empty queue yields "fallback" and adds one to "unscripted",
// so a test can check that every question it caused was scripted.
template<typename T>
static T takeOr(QList<T> &queue, const T &fallback, int &unscripted)
{
    if (queue.isEmpty()) {
        ++unscripted;
        return fallback;
    }
    return queue.takeFirst();
}

QStringList FakeMessages::texts() const
{
    QStringList result;
    for (const Entry &e : entries)
        result.append(e.text);
    return result;
}

QStringList FakeMessages::messages() const
{
    QStringList result;
    for (const Entry &e : entries) {
        if (e.kind == Kind::Message)
            result.append(e.text);
    }
    return result;
}

QStringList FakeMessages::opened() const
{
    QStringList result;
    for (const Entry &e : entries) {
        if (e.kind == Kind::OpenExternal)
            result.append(e.text);
    }
    return result;
}

QList<FakeMessages::Entry> FakeMessages::reports() const
{
    QList<Entry> result;
    for (const Entry &e : entries) {
        if (e.kind == Kind::Report || e.kind == Kind::AskReport)
            result.append(e);
    }
    return result;
}

void FakeMessages::showReport(const QString &summary, const QStringList &lines, quor::MessageIcon icon)
{
    // The summary goes in text and the list in lines; caption stays empty because a shown report
    // asks nothing.
    entries.append({Kind::Report, summary, {}, icon, lines});
}

bool FakeMessages::askReport(const QString &summary, const QStringList &lines, const QString &question,
                             quor::MessageIcon icon)
{
    // Shares the yesNo queue with askYesNo, so answers for both kinds are consumed in the order
    // the questions come.
    entries.append({Kind::AskReport, summary, question, icon, lines});
    return takeOr(yesNo, true, unscripted);
}

void FakeMessages::clear()
{
    entries.clear();
    unscripted = 0;
}

void FakeMessages::showMessage(const QString &text, quor::MessageIcon icon)
{
    entries.append({Kind::Message, text, {}, icon});
}

bool FakeMessages::askYesNo(const QString &text, quor::MessageIcon icon)
{
    entries.append({Kind::YesNo, text, {}, icon});
    return takeOr(yesNo, true, unscripted);
}

int FakeMessages::askChoice(const QString &text, const QStringList &buttons)
{
    // Buttons "Yes" and "No" are kept as "Yes|No" in caption. An unscripted choice returns -1, as
    // for a closed box.
    entries.append({Kind::Choice, text, buttons.join(u'|')});
    return takeOr(choices, -1, unscripted);
}

std::optional<QString> FakeMessages::inputText(const QString &caption, const QString &prompt, const QString &)
{
    entries.append({Kind::Input, prompt, caption});
    return takeOr(inputs, std::optional<QString>(), unscripted);
}

QString FakeMessages::inputPassword(const QString &caption, const QString &prompt)
{
    entries.append({Kind::Password, prompt, caption});
    return takeOr(passwords, QString(), unscripted);
}

std::optional<QString> FakeMessages::openFileName(const quor::FileDialogOptions &options)
{
    entries.append({Kind::OpenFile, options.title});
    // Both file dialogs draw from the one files queue and overwrite lastFileDialog, so only the
    // latest options are kept.
    lastFileDialog = options;
    return takeOr(files, std::optional<QString>(), unscripted);
}

std::optional<QString> FakeMessages::saveFileName(const quor::FileDialogOptions &options)
{
    entries.append({Kind::SaveFile, options.title});
    lastFileDialog = options;
    return takeOr(files, std::optional<QString>(), unscripted);
}

std::optional<QString> FakeMessages::chooseFolder(const QString &title)
{
    entries.append({Kind::Folder, title});
    return takeOr(folders, std::optional<QString>(), unscripted);
}

bool FakeMessages::openExternal(const QString &fileOrUrl)
{
    entries.append({Kind::OpenExternal, fileOrUrl});
    // Consumes no queue: every call gets the current externalOpens flag.
    return externalOpens;
}
