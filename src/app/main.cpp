/*
 * Starts the desktop program: it sets up the application's look, reads an optional --folder
 * option, picks the program folder, rolls back an interrupted restore, and then builds the session
 * and the main window before running the event loop. The order matters, because the recovery must
 * finish before Session is built. The window's programEnded signal is what ends the event loop.
 */
#include "app/ui/desktop.h"
#include "app/ui/frmmaingzt.h"
#include "app/ui/helpwindow.h"
#include "app/ui/qtmessages.h"
#include "common/folderchoice.h"
#include "data/backup.h"
#include "data/session.h"

#include <QApplication>
#include <QCommandLineParser>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"岚舟工资条打印软件"_s);
    quor::setUpDesktop(app);

    // "quor --folder DIR" works on another program folder, as quor-cli does.
    QCommandLineParser parser;
    const QCommandLineOption folderOption(u"folder"_s, u"程序文件夹"_s, u"DIR"_s);
    parser.addOption(folderOption);
    // parse() is used rather than process(), so an unknown option does not end the program;
    // without --folder the value is empty.
    parser.parse(QCoreApplication::arguments());

    quor::QtMessages messages;
    QString error;
    const std::optional<quor::ProgramFolder> folder =
        quor::chooseProgramFolder(quor::FolderPlaces::ofRunningProgram(parser.value(folderOption)), &error);
    // Without a folder no window is built, and the program exits with code 1 after the message.
    if (!folder) {
        messages.showMessage(u"无法建立数据文件夹：\n"_s + error, quor::MessageIcon::Error);
        return 1;
    }
    // A restore killed midway is rolled back before the database is opened.
    const quor::RestoreRecovery recovery = quor::recoverInterruptedRestore(*folder);
    // Nothing stays silent. Failed shows an error and any other result a warning, and start-up
    // goes on in both cases.
    if (recovery != quor::RestoreRecovery::Nothing)
        messages.showMessage(quor::restoreRecoveryMessage(recovery), recovery == quor::RestoreRecovery::Failed
                                                                         ? quor::MessageIcon::Error
                                                                         : quor::MessageIcon::Warning);
    quor::Session session(*folder, messages);
    quor::installHelpKey(app, *folder);
    quor::TfrmMainGZT window(session);
    // The connection is queued, so QCoreApplication::exit runs from the event loop after the
    // emitting code has returned, once exec() is running.
    QObject::connect(&window, &quor::TfrmMainGZT::programEnded, &app, [] { QCoreApplication::exit(0); },
                     Qt::QueuedConnection);
    window.showMaximized();
    return app.exec();
}
