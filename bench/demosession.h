#pragma once

#include "quietmessages.h"

#include "cli/demodata.h"
#include "data/newdatabase.h"
#include "data/programstate.h"
#include "data/session.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

// A program folder of its own with a new database and one demo month, for
// the benchmarks that work on a month's records.
struct DemoSession
{
    QTemporaryDir dir;
    QuietMessages messages;
    std::unique_ptr<quor::Session> session;

    // False, with the reason on the error stream, when the month could not be made.
    bool open(const QString &month, int employees)
    {
        using namespace Qt::Literals::StringLiterals;
        QDir(dir.path()).mkpath(u"DB"_s);
        quor::createDatabase(dir.filePath(u"DB/ZYDB.dat"_s));
        session = std::make_unique<quor::Session>(quor::ProgramFolder(dir.path()), messages);
        quor::loadParameters(session->dm, session->state);
        QString error;
        if (!quor::addDemoMonth(*session, {month, employees, 7}, &error)) {
            std::fprintf(stderr, "demo month: %s\n", qPrintable(error));
            return false;
        }
        return true;
    }
};
