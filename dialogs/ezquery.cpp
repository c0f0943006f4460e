/* The documentation query objects over the documentation database,
   opened read-only: "ezquery" (one statement at a time, "sqlstring"
   statement, then one atom per "?N") and "sqlite" (the documentation
   window's, "execstring_safe" with one bound text).  Statement text comes
   from the system itself; every outside value travels as a bound
   parameter.  A result and its rows belong to the object that made them
   (ezquery) or to the caller, who frees them (sqlite).  Main thread. */

#include <string>
#include <vector>

#include "dialogs/sqlite_calls.h"
#include "zek/zek.h"
#include "zek/zek_ezquery.h"

#pragma GCC diagnostic ignored "-Wcast-function-type"

namespace {

/* every call but the open comes after an open that bound them */
const zek::SqliteCalls &sql() { return *zek::sqlite_calls(); }

std::string s_database;
bool s_database_set;
t_class *s_query_class, *s_result_class, *s_row_class;

struct Row {
  t_object ob;
  std::vector<t_atom> *values;
};

struct Result {
  t_object ob;
  std::vector<t_object *> *rows;
};

struct Query {
  t_object ob;
  sqlite3 *db;
  Result *last;
};

t_symbol *S(const char *s) { return gensym(s); }

void row_free(Row *x) { delete x->values; }
t_zek_err row_getindex(Row *x, long column, t_atom *rv) {
  if (!rv) return -1;
  if (column < 0 || !x->values || column >= (long)x->values->size()) {
    atom_setobj(rv, nullptr);
    return -1;
  }
  *rv = (*x->values)[(size_t)column];
  return 0;
}

void result_free(Result *x) {
  if (x->rows)
    for (t_object *r : *x->rows) object_free(r);
  delete x->rows;
}
long result_getsize(Result *x) { return x->rows ? (long)x->rows->size() : 0; }
/* the atoms stay the result's: the caller must not free them */
t_zek_err result_getatoms(Result *x, long *ac, t_atom **av) {
  static thread_local std::vector<t_atom> atoms;
  atoms.clear();
  if (x->rows)
    for (t_object *r : *x->rows) {
      t_atom a;
      atom_setobj(&a, r);
      atoms.push_back(a);
    }
  if (ac) *ac = (long)atoms.size();
  if (av) *av = atoms.data();
  return 0;
}

void drop_result(Query *x) {
  if (x->last) object_free(x->last);
  x->last = nullptr;
}

/* unless a database was named, the one beside the support folder */
std::string database_path() {
  if (s_database_set) return s_database;
  char full[ZEK_PATH_CHARS], native[ZEK_PATH_CHARS];
  short contents = path_contentspath();
  if (!contents || path_topathname(contents, "", full) || path_nameconform(full, native, 3, 3)) return "";
  std::string folder = native;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder + "/" + EZQUERY_DEFAULT_DATABASE;
}

sqlite3 *open_readonly(const std::string &path) {
  if (path.empty() || !zek::sqlite_calls()) return nullptr;
  sqlite3 *db = nullptr;
  if (sql().sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    if (db) sql().sqlite3_close(db);
    return nullptr;
  }
  return db;
}

bool open_db(Query *x) {
  if (!x->db) x->db = open_readonly(database_path());
  return x->db != nullptr;
}

void bind(sqlite3_stmt *st, int index, const t_atom *a) {
  switch (atom_gettype(a)) {
    case ATOM_LONG: sql().sqlite3_bind_int64(st, index, atom_getlong(a)); break;
    case ATOM_FLOAT: sql().sqlite3_bind_double(st, index, atom_getfloat(a)); break;
    case ATOM_SYMBOL: sql().sqlite3_bind_text(st, index, atom_getsym(a)->s_name, -1, SQLITE_TRANSIENT); break;
    default: sql().sqlite3_bind_null(st, index); break;
  }
}

t_atom column_atom(sqlite3_stmt *st, int c) {
  t_atom a;
  switch (sql().sqlite3_column_type(st, c)) {
    case SQLITE_INTEGER: atom_setlong(&a, (t_atom_long)sql().sqlite3_column_int64(st, c)); break;
    case SQLITE_FLOAT: atom_setfloat(&a, sql().sqlite3_column_double(st, c)); break;
    case SQLITE_NULL: atom_setsym(&a, S("")); break;
    default: {
      const unsigned char *t = sql().sqlite3_column_text(st, c);
      atom_setsym(&a, S(t ? (const char *)t : ""));
    }
  }
  return a;
}

/* "sqlstring" statement [parameters...]: the result object in rv, or
   nothing when the statement cannot run */
t_zek_err query_sqlstring(Query *x, t_symbol *, long ac, t_atom *av, t_atom *rv) {
  if (rv) atom_setobj(rv, nullptr);
  drop_result(x);
  if (ac < 1 || atom_gettype(av) != ATOM_SYMBOL || !open_db(x)) return -1;
  sqlite3_stmt *st = nullptr;
  if (sql().sqlite3_prepare_v2(x->db, atom_getsym(av)->s_name, -1, &st, nullptr) != SQLITE_OK) {
    if (st) sql().sqlite3_finalize(st);
    return -1;
  }
  for (long i = 1; i < ac; i++) bind(st, (int)i, av + i);
  Result *r = (Result *)object_alloc(s_result_class);
  if (!r) {
    sql().sqlite3_finalize(st);
    return -1;
  }
  r->rows = new std::vector<t_object *>();
  int step;
  while ((step = sql().sqlite3_step(st)) == SQLITE_ROW) {
    Row *row = (Row *)object_alloc(s_row_class);
    if (!row) break;
    row->values = new std::vector<t_atom>();
    for (int c = 0, n = sql().sqlite3_column_count(st); c < n; c++) row->values->push_back(column_atom(st, c));
    r->rows->push_back(&row->ob);
  }
  sql().sqlite3_finalize(st);
  x->last = r;
  if (rv) atom_setobj(rv, r);
  return 0;
}

void *query_new(t_symbol *, long, t_atom *) {
  Query *x = (Query *)object_alloc(s_query_class);
  if (!x) return nullptr;
  x->db = nullptr;
  x->last = nullptr;
  return x;
}
void query_free(Query *x) {
  drop_result(x);
  if (x->db) sql().sqlite3_close(x->db);
  x->db = nullptr;
}

/* ---- "sqlite": the documentation window's database ---- */

t_class *s_sqlite_class, *s_sqlresult_class;

struct Sqlite {
  t_object ob;
  sqlite3 *db;
};

struct SqlResult {
  t_object ob;
  std::vector<std::vector<std::string>> *rows;
  std::vector<const char *> *current;
  size_t next;
};

void sqlresult_free(SqlResult *x) {
  delete x->rows;
  delete x->current;
}
long sqlresult_numrecords(SqlResult *x) { return x->rows ? (long)x->rows->size() : 0; }
/* the row's texts stay valid until the next call or the result's freeing */
const char **sqlresult_nextrecord(SqlResult *x) {
  if (!x->rows || x->next >= x->rows->size()) return nullptr;
  const auto &row = (*x->rows)[x->next++];
  x->current->clear();
  for (const std::string &s : row) x->current->push_back(s.c_str());
  x->current->push_back(nullptr);
  return x->current->data();
}

/* 0 and a new result in *result (the caller frees it), or -1 */
long sqlite_execstring_safe(Sqlite *x, const char *query, t_object **result, const char *param) {
  if (result) *result = nullptr;
  if (!x->db || !query || !result) return -1;
  sqlite3_stmt *st = nullptr;
  if (sql().sqlite3_prepare_v2(x->db, query, -1, &st, nullptr) != SQLITE_OK) {
    if (st) sql().sqlite3_finalize(st);
    return -1;
  }
  if (param) sql().sqlite3_bind_text(st, 1, param, -1, SQLITE_TRANSIENT);
  auto *r = (SqlResult *)object_alloc(s_sqlresult_class);
  if (!r) {
    sql().sqlite3_finalize(st);
    return -1;
  }
  r->rows = new std::vector<std::vector<std::string>>();
  r->current = new std::vector<const char *>();
  r->next = 0;
  int step;
  while ((step = sql().sqlite3_step(st)) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int c = 0, n = sql().sqlite3_column_count(st); c < n; c++) {
      const unsigned char *t = sql().sqlite3_column_text(st, c);
      row.push_back(t ? (const char *)t : "");
    }
    r->rows->push_back(std::move(row));
  }
  sql().sqlite3_finalize(st);
  if (step != SQLITE_DONE) {
    object_free(r);
    return -1;
  }
  *result = &r->ob;
  return 0;
}

/* "@db name": the documentation database for its own name, else a
   database file; no object when it cannot be opened */
void *sqlite_new(t_symbol *, long ac, t_atom *av) {
  t_symbol *name = nullptr;
  for (long i = 0; i + 1 < ac; i++)
    if (atom_getsym(av + i) == S("@db") && atom_gettype(av + i + 1) == ATOM_SYMBOL) name = atom_getsym(av + i + 1);
  if (!name) return nullptr;
  sqlite3 *db = open_readonly(name == S(EZQUERY_DOCUMENTATION_DB) ? database_path() : std::string(name->s_name));
  if (!db) return nullptr;
  auto *x = (Sqlite *)object_alloc(s_sqlite_class);
  if (!x) {
    sql().sqlite3_close(db);
    return nullptr;
  }
  x->db = db;
  return x;
}
void sqlite_free(Sqlite *x) {
  if (x->db) sql().sqlite3_close(x->db);
  x->db = nullptr;
}

void sqlite_initclass() {
  if (s_sqlite_class) return;
  s_sqlresult_class = class_new("sqlresult", nullptr, (method)sqlresult_free, sizeof(SqlResult), nullptr, 0);
  class_addmethod(s_sqlresult_class, (method)sqlresult_numrecords, "numrecords", ATOM_UNTYPED, 0);
  class_addmethod(s_sqlresult_class, (method)sqlresult_nextrecord, "nextrecord", ATOM_UNTYPED, 0);
  class_register(S("nobox"), s_sqlresult_class);
  s_sqlite_class = class_new("sqlite", (method)sqlite_new, (method)sqlite_free, sizeof(Sqlite), nullptr, ATOM_VARIABLE, 0);
  class_addmethod(s_sqlite_class, (method)sqlite_execstring_safe, "execstring_safe", ATOM_UNTYPED, 0);
  class_register(S("nobox"), s_sqlite_class);
}

}  // namespace

extern "C" void ezquery_initclass(void) {
  sqlite_initclass();
  if (s_query_class) return;
  s_row_class = class_new("ezqueryrow", nullptr, (method)row_free, sizeof(Row), nullptr, 0);
  class_addmethod(s_row_class, (method)row_getindex, "getindex", ATOM_UNTYPED, 0);
  class_register(S("nobox"), s_row_class);
  s_result_class = class_new("ezqueryresult", nullptr, (method)result_free, sizeof(Result), nullptr, 0);
  class_addmethod(s_result_class, (method)result_getsize, "getsize", ATOM_UNTYPED, 0);
  class_addmethod(s_result_class, (method)result_getatoms, "getatoms", ATOM_UNTYPED, 0);
  class_register(S("nobox"), s_result_class);
  s_query_class = class_new("ezquery", (method)query_new, (method)query_free, sizeof(Query), nullptr, ATOM_VARIABLE, 0);
  class_addmethod(s_query_class, (method)query_sqlstring, "sqlstring", ATOM_VARIABLE_RESULT, 0);
  class_register(S("box"), s_query_class);
}

extern "C" void ezquery_setdatabase(const char *path) {
  s_database = path ? path : "";
  s_database_set = true;
}

/* the metadata summary has no work of its own here */
extern "C" void pathcache_update_metadata_summary(void) {}
