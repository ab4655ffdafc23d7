#pragma once

#include <curl/curl.h>

#include <QString>

// The libcurl calls of the HTTP kit, looked up when the first request is made instead of
// linked. libcurl brings some 40 libraries (TLS, Kerberos, LDAP, SSH...) whose loading
// and relocation cost the main program about a third of its start before its window
// could paint; loaded on demand, they are paid for after the first paint, when the
// catalog download starts. The members keep libcurl's own names (without the "curl_"
// prefix) and signatures, so a call reads as the libcurl call it is.
struct CurlLibrary {
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_setopt) easy_setopt;
  decltype(&curl_easy_getinfo) easy_getinfo;
  decltype(&curl_easy_cleanup) easy_cleanup;
  decltype(&curl_multi_init) multi_init;
  decltype(&curl_multi_add_handle) multi_add_handle;
  decltype(&curl_multi_remove_handle) multi_remove_handle;
  decltype(&curl_multi_perform) multi_perform;
  decltype(&curl_multi_poll) multi_poll;
  decltype(&curl_multi_wakeup) multi_wakeup;
  decltype(&curl_multi_info_read) multi_info_read;
  decltype(&curl_multi_cleanup) multi_cleanup;
  decltype(&curl_slist_append) slist_append;
  decltype(&curl_slist_free_all) slist_free_all;
};

// libcurl loaded (by its soname, through the system's library path only), every call
// above found and curl_global_init done, once per process and thread-safely. Null when
// the library or one of its calls is missing; WHY then says which, for the download's
// failure text.
const CurlLibrary* LoadCurlLibrary(QString* why = nullptr);
