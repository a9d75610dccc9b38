#pragma once

#include <QString>

#include <curl/curl.h>

namespace quor {

// The functions of libcurl the mail of slips calls. libcurl (with its TLS,
// SSH, LDAP and HTTP/2 libraries) is loaded when mail is first sent, not at
// every start.
struct CurlLibrary
{
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_wakeup) multi_wakeup = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
};

// libcurl, loaded and initialized at the first call; null when it cannot
// be, "error" then says why in words for the user.
const CurlLibrary *curlLibrary(QString *error = nullptr);

// Loads the library "soname" into "library"; empty when every function was
// found, else why not. curlLibrary() loads libcurl.so.4 through it once.
QString loadCurlLibrary(const char *soname, CurlLibrary *library);

} // namespace quor
