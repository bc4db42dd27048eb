#include "runtime/sql/sqlite_library.h"

#include <dlfcn.h>

#include <mutex>

namespace sqlite_library {

namespace {

// The library's shared-object name, as the driver links it.
constexpr const char *Library = "libsqlite3.so.0";
// sqlite3_config's option for "a connection is used by one thread at a time"
// (SQLITE_CONFIG_MULTITHREAD): the library's locks of its own shared state stay.
constexpr int ConfigMultiThread = 2;
// sqlite3_config's option for the library's counts of its memory in use
// (SQLITE_CONFIG_MEMSTATUS): counted, every allocation takes a lock.
constexpr int ConfigMemStatus = 9;

} // namespace

void configureOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Loaded here, the library is the one the driver gets when it loads it later; it stays
        // loaded, so that the setting lasts.
        void *library = dlopen(Library, RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return;
        using Config = int (*)(int, ...);
        if (auto config = reinterpret_cast<Config>(dlsym(library, "sqlite3_config"))) {
            config(ConfigMultiThread);
            config(ConfigMemStatus, 0);
        }
    });
}

} // namespace sqlite_library
