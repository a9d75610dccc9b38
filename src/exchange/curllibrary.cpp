/*
 * Resolves the libcurl entry points into a CurlLibrary table of function pointers and keeps one
 * loaded, globally initialized copy for the whole program. Callers reach libcurl only through the
 * pointers that curlLibrary() returns.
 */
#include "curllibrary.h"

#include "common/sharedlibrary.h"

using namespace Qt::Literals::StringLiterals;

namespace quor {

QString loadCurlLibrary(const char *soname, CurlLibrary *library)
{
    // All fifteen lookups run on the same handle, and its error text is read only after the last
    // one.
    SharedLibrary lib(soname);
    lib.resolve(library->easy_cleanup, "curl_easy_cleanup");
    lib.resolve(library->easy_init, "curl_easy_init");
    lib.resolve(library->easy_setopt, "curl_easy_setopt");
    lib.resolve(library->easy_strerror, "curl_easy_strerror");
    lib.resolve(library->global_init, "curl_global_init");
    lib.resolve(library->multi_add_handle, "curl_multi_add_handle");
    lib.resolve(library->multi_cleanup, "curl_multi_cleanup");
    lib.resolve(library->multi_info_read, "curl_multi_info_read");
    lib.resolve(library->multi_init, "curl_multi_init");
    lib.resolve(library->multi_perform, "curl_multi_perform");
    lib.resolve(library->multi_poll, "curl_multi_poll");
    lib.resolve(library->multi_remove_handle, "curl_multi_remove_handle");
    lib.resolve(library->multi_wakeup, "curl_multi_wakeup");
    lib.resolve(library->slist_append, "curl_slist_append");
    lib.resolve(library->slist_free_all, "curl_slist_free_all");
    return lib.error();
}

const CurlLibrary *curlLibrary(QString *error)
{
    // Initialized once, before any thread of the program uses it.
    static const LoadedLibrary<CurlLibrary> loaded = [] {
        LoadedLibrary<CurlLibrary> result;
        QString why = loadCurlLibrary("libcurl.so.4", &result.functions);
        // global_init is called only through the resolved pointer and only when every symbol was
        // found, so a null pointer is never called. It runs once, because the static is
        // initialized once.
        if (why.isEmpty() && result.functions.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            why = u"libcurl.so.4 无法初始化"_s;
        // Both failures get the user-facing hint to install libcurl4, with the technical reason on
        // the next line.
        if (!why.isEmpty())
            result.error = u"缺少邮件发送组件 libcurl，请安装 libcurl4。\n"_s + why;
        return result;
    }();
    // Every later call reuses this result, so a failed load is not retried during the run.
    return loaded.get(error);
}

} // namespace quor
