/* Binding the SQLite calls on first use (see sqlite_calls.h). */
#include "dialogs/sqlite_calls.h"

#include <dlfcn.h>

#include <mutex>

namespace zek {

namespace {

std::mutex s_lock;
SqliteCalls s_calls;
bool s_bound = false;

template <class Fn>
bool bind(void *lib, const char *name, Fn &fn) {
  void *p = dlsym(lib, name);
  if (p) fn = reinterpret_cast<Fn>(p);
  return p != nullptr;
}

}  // namespace

const SqliteCalls *sqlite_calls() {
  std::lock_guard<std::mutex> g(s_lock);
  if (s_bound) return &s_calls;
  void *lib = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return nullptr;
  SqliteCalls c{};
#define ZEK_SQ_BIND(name) bind(lib, #name, c.name)
  bool ok = ZEK_SQ_BIND(sqlite3_open_v2) && ZEK_SQ_BIND(sqlite3_close) && ZEK_SQ_BIND(sqlite3_prepare_v2) &&
            ZEK_SQ_BIND(sqlite3_step) && ZEK_SQ_BIND(sqlite3_finalize) && ZEK_SQ_BIND(sqlite3_bind_double) &&
            ZEK_SQ_BIND(sqlite3_bind_int64) && ZEK_SQ_BIND(sqlite3_bind_null) && ZEK_SQ_BIND(sqlite3_bind_text) &&
            ZEK_SQ_BIND(sqlite3_column_count) && ZEK_SQ_BIND(sqlite3_column_type) &&
            ZEK_SQ_BIND(sqlite3_column_int64) && ZEK_SQ_BIND(sqlite3_column_double) &&
            ZEK_SQ_BIND(sqlite3_column_text);
#undef ZEK_SQ_BIND
  if (!ok) {
    dlclose(lib);
    return nullptr;
  }
  /* bound for the process's life: the library stays loaded */
  s_calls = c;
  s_bound = true;
  return &s_calls;
}

}  // namespace zek
