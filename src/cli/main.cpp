/*
 * Builds an application object, a GUI one on the offscreen platform for commands that paint or a
 * core one otherwise, then runs the command with the standard output and error streams and returns
 * its status.
 */
#include "cli.h"

#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    // Commands that print need fonts, but no screen.
    QStringList given;
    for (int i = 1; i < argc; ++i)
        given.append(QString::fromLocal8Bit(argv[i]));
    std::unique_ptr<QCoreApplication> app;
    if (quor::cli::paints(given)) {
        // A platform already set in the environment is kept.
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList arguments = QCoreApplication::arguments();
    // Drops the program name, so run sees only the command and its options.
    arguments.removeFirst();
    const int status = quor::cli::run(arguments, out, err);
    out.flush();
    err.flush();
    return status;
}
