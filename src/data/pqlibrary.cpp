/*
 * Binds libpq's functions at run time instead of linking them, and keeps a single load for the
 * whole process. loadPqLibrary fills each PqLibrary pointer from the named library and reports
 * which names it could not find. pqLibrary does this once for libpq.so.5 and hands every caller
 * the same outcome.
 */
#include "pqlibrary.h"

#include "common/sharedlibrary.h"

using namespace Qt::Literals::StringLiterals;

namespace quor {

QString loadPqLibrary(const char *soname, PqLibrary *library)
{
    // Each resolve stores the symbol's address in the matching pointer. The library object's error
    // text stays empty only when every name was found.
    SharedLibrary lib(soname);
    lib.resolve(library->clear, "PQclear");
    lib.resolve(library->cmdTuples, "PQcmdTuples");
    lib.resolve(library->errorMessage, "PQerrorMessage");
    lib.resolve(library->exec, "PQexec");
    lib.resolve(library->execParams, "PQexecParams");
    lib.resolve(library->execPrepared, "PQexecPrepared");
    lib.resolve(library->fname, "PQfname");
    lib.resolve(library->freemem, "PQfreemem");
    lib.resolve(library->ftype, "PQftype");
    lib.resolve(library->getResult, "PQgetResult");
    lib.resolve(library->getisnull, "PQgetisnull");
    lib.resolve(library->getlength, "PQgetlength");
    lib.resolve(library->getvalue, "PQgetvalue");
    lib.resolve(library->nfields, "PQnfields");
    lib.resolve(library->ntuples, "PQntuples");
    lib.resolve(library->prepare, "PQprepare");
    lib.resolve(library->putCopyData, "PQputCopyData");
    lib.resolve(library->putCopyEnd, "PQputCopyEnd");
    lib.resolve(library->resultErrorField, "PQresultErrorField");
    lib.resolve(library->resultErrorMessage, "PQresultErrorMessage");
    lib.resolve(library->resultStatus, "PQresultStatus");
    lib.resolve(library->status, "PQstatus");
    lib.resolve(library->transactionStatus, "PQtransactionStatus");
    lib.resolve(library->unescapeBytea, "PQunescapeBytea");
    return lib.error();
}

const PqLibrary *pqLibrary(QString *error)
{
    // A function-local static is initialised once, and thread-safely, by the language. A failed
    // load is therefore not retried while the program runs.
    static const LoadedLibrary<PqLibrary> loaded = [] {
        LoadedLibrary<PqLibrary> result;
        const QString why = loadPqLibrary("libpq.so.5", &result.functions);
        if (!why.isEmpty())
            result.error = u"缺少 PostgreSQL 客户端库，请安装 libpq5。\n"_s + why;
        return result;
    }();
    return loaded.get(error);
}

} // namespace quor
