/* Binding the SQLite calls on first use (see sqlite_calls.h). */
#include "dialogs/sqlite_calls.h"

#include "platform/lazy_calls.h"

namespace zek {

namespace {

// Looks up the SQLite functions by name in libsqlite3.so.0 and hands them out as one table through
// sqlite_calls().
bool bind_sqlite(const LibrarySet &l, SqliteCalls &c) {
// One word serves as both the looked-up name and the field, so a field must be spelt exactly like
// its SQLite function.
#define ZEK_SQ_BIND(name) l.bind(#name, c.name)
  // Stops at the first failure, which fails the whole table.
  return ZEK_SQ_BIND(sqlite3_open_v2) && ZEK_SQ_BIND(sqlite3_close) && ZEK_SQ_BIND(sqlite3_prepare_v2) &&
         ZEK_SQ_BIND(sqlite3_step) && ZEK_SQ_BIND(sqlite3_finalize) && ZEK_SQ_BIND(sqlite3_bind_double) &&
         ZEK_SQ_BIND(sqlite3_bind_int64) && ZEK_SQ_BIND(sqlite3_bind_null) && ZEK_SQ_BIND(sqlite3_bind_text) &&
         ZEK_SQ_BIND(sqlite3_column_count) && ZEK_SQ_BIND(sqlite3_column_type) &&
         ZEK_SQ_BIND(sqlite3_column_int64) && ZEK_SQ_BIND(sqlite3_column_double) &&
         ZEK_SQ_BIND(sqlite3_column_text);
#undef ZEK_SQ_BIND
}

LazyCalls<SqliteCalls> s_sqlite({"libsqlite3.so.0"}, bind_sqlite);

}  // namespace

const SqliteCalls *sqlite_calls() { return s_sqlite.get(); }

}  // namespace zek
