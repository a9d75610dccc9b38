#pragma once

// A program folder of its own with a new database and one generated month,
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

    DemoProgram(const QString &month, int records)
    {
        if (!quor::createDatabase(dir.filePath(QStringLiteral("DB/ZYDB.dat"))))
            return;
        session = std::make_unique<quor::Session>(quor::ProgramFolder(dir.path()), messages);
        quor::StructUpdate(session->dm);
        quor::loadParameters(session->dm, session->state);
        QString error;
        if (!quor::addDemoMonth(*session, {month, records, 7}, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            session.reset();
        }
    }
};
