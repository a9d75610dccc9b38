#pragma once

#include <QString>

#include <libpq-fe.h>

namespace quor {

// The functions of libpq the program calls on the connection of Qt's driver.
// libpq (with Kerberos, LDAP and TLS behind it) is loaded when a server is
// first used, not at every start.
struct PqLibrary
{
    decltype(&::PQclear) clear = nullptr;
    decltype(&::PQcmdTuples) cmdTuples = nullptr;
    decltype(&::PQerrorMessage) errorMessage = nullptr;
    decltype(&::PQexec) exec = nullptr;
    decltype(&::PQexecParams) execParams = nullptr;
    decltype(&::PQexecPrepared) execPrepared = nullptr;
    decltype(&::PQfname) fname = nullptr;
    decltype(&::PQfreemem) freemem = nullptr;
    decltype(&::PQftype) ftype = nullptr;
    decltype(&::PQgetResult) getResult = nullptr;
    decltype(&::PQgetisnull) getisnull = nullptr;
    decltype(&::PQgetlength) getlength = nullptr;
    decltype(&::PQgetvalue) getvalue = nullptr;
    decltype(&::PQnfields) nfields = nullptr;
    decltype(&::PQntuples) ntuples = nullptr;
    decltype(&::PQprepare) prepare = nullptr;
    decltype(&::PQputCopyData) putCopyData = nullptr;
    decltype(&::PQputCopyEnd) putCopyEnd = nullptr;
    decltype(&::PQresultErrorField) resultErrorField = nullptr;
    decltype(&::PQresultErrorMessage) resultErrorMessage = nullptr;
    decltype(&::PQresultStatus) resultStatus = nullptr;
    decltype(&::PQstatus) status = nullptr;
    decltype(&::PQtransactionStatus) transactionStatus = nullptr;
    decltype(&::PQunescapeBytea) unescapeBytea = nullptr;
};

// libpq, loaded at the first call; null when it cannot be, "error" then
// says why in words for the user.
const PqLibrary *pqLibrary(QString *error = nullptr);

// Loads the library "soname" into "library"; empty when every function was
// found, else why not. pqLibrary() loads libpq.so.5 through it once.
QString loadPqLibrary(const char *soname, PqLibrary *library);

} // namespace quor
