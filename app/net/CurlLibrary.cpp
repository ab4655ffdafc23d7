/*
 * Opens libcurl at run time by its soname, looks up each call the HTTP kit uses into a
 * CurlLibrary, and runs curl_global_init, all inside Load. LoadCurlLibrary runs Load once per
 * process and hands every caller the same table, or null along with the stored reason.
 */
#include "app/net/CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace {

// The soname the headers were built against: the ABI these signatures describe.
constexpr char kCurlSoname[] = "libcurl.so.4";

// What Load hands back: the table, whether it can be used, and on failure the text that
// LoadCurlLibrary copies into WHY.
struct LoadResult {
  CurlLibrary library{};
  bool loaded = false;
  QString why;
};

template <typename Function>
bool Resolve(void* handle, const char* name, Function& function, QString& why) {
  // A null from dlsym means the symbol is absent, so the message names both the soname and the
  // call.
  function = reinterpret_cast<Function>(dlsym(handle, name));
  if (function == nullptr) {
    why = QStringLiteral("%1 has no %2").arg(QLatin1String(kCurlSoname), QLatin1String(name));
  }
  return function != nullptr;
}

LoadResult Load() {
  LoadResult result;
  // Never unloaded: libcurl's global state lives as long as the process.
  void* handle = dlopen(kCurlSoname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    result.why = QStringLiteral("%1 could not be loaded: %2")
                     .arg(QLatin1String(kCurlSoname), QString::fromLocal8Bit(dlerror()));
    return result;
  }
  CurlLibrary& c = result.library;
  decltype(&curl_global_init) globalInit = nullptr;
  // The && chain stops at the first call that is not found, so WHY names that one and the members
  // after it stay null in the value-initialised library.
  const bool found = Resolve(handle, "curl_global_init", globalInit, result.why) &&
                     Resolve(handle, "curl_easy_init", c.easy_init, result.why) &&
                     Resolve(handle, "curl_easy_setopt", c.easy_setopt, result.why) &&
                     Resolve(handle, "curl_easy_getinfo", c.easy_getinfo, result.why) &&
                     Resolve(handle, "curl_easy_cleanup", c.easy_cleanup, result.why) &&
                     Resolve(handle, "curl_multi_init", c.multi_init, result.why) &&
                     Resolve(handle, "curl_multi_add_handle", c.multi_add_handle, result.why) &&
                     Resolve(handle, "curl_multi_remove_handle", c.multi_remove_handle, result.why) &&
                     Resolve(handle, "curl_multi_perform", c.multi_perform, result.why) &&
                     Resolve(handle, "curl_multi_poll", c.multi_poll, result.why) &&
                     Resolve(handle, "curl_multi_wakeup", c.multi_wakeup, result.why) &&
                     Resolve(handle, "curl_multi_info_read", c.multi_info_read, result.why) &&
                     Resolve(handle, "curl_multi_cleanup", c.multi_cleanup, result.why) &&
                     Resolve(handle, "curl_slist_append", c.slist_append, result.why) &&
                     Resolve(handle, "curl_slist_free_all", c.slist_free_all, result.why);
  if (!found) {
    return result;
  }
  // curl_global_init is resolved only for this one call and is not kept in the table.
  const CURLcode init = globalInit(CURL_GLOBAL_DEFAULT);
  if (init != CURLE_OK) {
    result.why = QStringLiteral("libcurl could not be initialised (code %1)").arg(int(init));
    return result;
  }
  result.loaded = true;
  return result;
}

}  // namespace

const CurlLibrary* LoadCurlLibrary(QString* why) {
  // A function-local static is initialised once even when first calls race, so a failed load is
  // kept too and is never retried.
  static const LoadResult result = Load();
  if (!result.loaded && why != nullptr) {
    *why = result.why;
  }
  return result.loaded ? &result.library : nullptr;
}
