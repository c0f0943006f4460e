/* The SQLite calls the database objects use, bound when the first
   database opens: most runs open none, and a linked library is loaded and
   relocated at every start.  Any thread. */
#ifndef ZEK_DIALOGS_SQLITE_CALLS_H
#define ZEK_DIALOGS_SQLITE_CALLS_H

#include <sqlite3.h>

namespace zek {

struct SqliteCalls {
  decltype(&::sqlite3_open_v2) sqlite3_open_v2;
  decltype(&::sqlite3_close) sqlite3_close;
  decltype(&::sqlite3_prepare_v2) sqlite3_prepare_v2;
  decltype(&::sqlite3_step) sqlite3_step;
  decltype(&::sqlite3_finalize) sqlite3_finalize;
  decltype(&::sqlite3_bind_double) sqlite3_bind_double;
  decltype(&::sqlite3_bind_int64) sqlite3_bind_int64;
  decltype(&::sqlite3_bind_null) sqlite3_bind_null;
  decltype(&::sqlite3_bind_text) sqlite3_bind_text;
  decltype(&::sqlite3_column_count) sqlite3_column_count;
  decltype(&::sqlite3_column_type) sqlite3_column_type;
  decltype(&::sqlite3_column_int64) sqlite3_column_int64;
  decltype(&::sqlite3_column_double) sqlite3_column_double;
  decltype(&::sqlite3_column_text) sqlite3_column_text;
};

/* the bound calls, or null when the library or a call is missing (asked
   again next time) */
const SqliteCalls *sqlite_calls();

}  // namespace zek

#endif
