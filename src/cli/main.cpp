#include "cli.h"

#include <QGuiApplication>
#include <QTextStream>

#include <memory>

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // Printing needs fonts, hence a GUI application; it never shows a window,
    // so it needs no display either.
    std::unique_ptr<QCoreApplication> app;
    if (quor::cli::usesFonts(arguments)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QTextStream out(stdout);
    QTextStream err(stderr);
    arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    const int status = quor::cli::run(arguments, out, err);
    out.flush();
    err.flush();
    return status;
}
