#include "consolemessages.h"

#include <termios.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace quor::cli {

void ConsoleMessages::showMessage(const QString &text, MessageIcon)
{
    // A message box breaks lines with a CR, which on a terminal overwrites the line.
    QString lines = text;
    lines.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    m_err << lines << '\n';
    m_err.flush();
}

bool ConsoleMessages::askYesNo(const QString &text, MessageIcon)
{
    showMessage(text + u" 否"_s); // the answer given, so the output reads as what happened
    return false;
}

int ConsoleMessages::askChoice(const QString &text, const QStringList &)
{
    showMessage(text);
    return -1;
}

std::optional<QString> ConsoleMessages::inputText(const QString &, const QString &, const QString &)
{
    return std::nullopt;
}

QString ConsoleMessages::inputPassword(const QString &, const QString &prompt)
{
    // The first line of standard input; typed at a terminal, without echo.
    termios saved{};
    const bool terminal = isatty(STDIN_FILENO) != 0 && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        m_err << prompt;
        m_err.flush();
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    QTextStream in(stdin);
    const QString line = in.readLine();
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        m_err << '\n';
        m_err.flush();
    }
    return line;
}

std::optional<QString> ConsoleMessages::openFileName(const FileDialogOptions &)
{
    return std::nullopt;
}

std::optional<QString> ConsoleMessages::saveFileName(const FileDialogOptions &)
{
    return std::nullopt;
}

std::optional<QString> ConsoleMessages::chooseFolder(const QString &)
{
    return std::nullopt;
}

bool ConsoleMessages::openExternal(const QString &)
{
    return false;
}

} // namespace quor::cli
