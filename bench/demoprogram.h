#pragma once

// A program folder of its own with a new database (its file or a server's) and one generated month,
// opened in a session whose messages are counted, not shown.
#include "cli/demodata.h"
#include "data/newdatabase.h"
#include "data/session.h"
#include "data/structupdate.h"

#include "quietmessages.h"

#include <QTemporaryDir>

#include <cstdio>
#include <memory>

struct DemoProgram
{
    QTemporaryDir dir;
    QuietMessages messages;
    std::unique_ptr<quor::Session> session; // null when the folder could not be made

    // On the folder's own file, or on the server database "serverUrl" names.
    DemoProgram(const QString &month, int records, const QString &serverUrl = {})
    {
        if (serverUrl.isEmpty() ? !quor::createDatabase(dir.filePath(QStringLiteral("DB/ZYDB.dat")))
                                : !quor::saveDatabaseUrl(quor::ProgramFolder(dir.path()),
                                                         *quor::DatabaseUrl::parse(serverUrl)))
            return;
        session = std::make_unique<quor::Session>(quor::ProgramFolder(dir.path()), messages);
        if (!session->dm.isOpen()) {
            session.reset();
            return;
        }
        quor::StructUpdate(session->dm);
        quor::loadParameters(session->dm, session->state);
        QString error;
        if (!quor::addDemoMonth(*session, {month, records, 7}, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            session.reset();
        }
    }
};
