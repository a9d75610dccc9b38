/*
 * Command-line entry that starts or stops the test server for the state folder given as its second
 * argument, reporting errors on stderr.
 */
#include "pgserver.h"

#include <QCoreApplication>
#include <QTextStream>

// "quor-test-pgserver start|stop STATE": the fixture of the tests' server leg.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    // Exit code 2 marks a wrong call, 1 a failed start or stop, and 0 success.
    if (args.size() != 3 || (args.at(1) != QLatin1String("start") && args.at(1) != QLatin1String("stop"))) {
        err << "usage: quor-test-pgserver start|stop STATE\n";
        return 2;
    }
    QString error;
    const bool ok = args.at(1) == QLatin1String("start") ? pgtest::startServer(args.at(2), &error)
                                                        : pgtest::stopServer(args.at(2), &error);
    if (!ok) {
        err << "quor-test-pgserver " << args.at(1) << ": " << error << '\n';
        return 1;
    }
    return 0;
}
