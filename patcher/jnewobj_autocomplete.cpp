/* The object box's autocompletion from the documentation database.  The
   typed text reaches the database only as a bound LIKE pattern; the
   database's case-blind match is narrowed to names that begin with the
   text exactly.  The query object is made on first use and kept.
   Main thread. */
#include <cstring>
#include <string>
#include <vector>

#include "zek/zek.h"
#include "patcher/patcher_upcalls.h"
#include "zek/zek_ezquery.h"

namespace {

t_object *s_ezquery;

const char *const kStatement =
    "SELECT DISTINCT objects.name FROM objects JOIN files ON objects.file_id_ext = files.file_id "
    "WHERE objects.name LIKE ?1 ESCAPE '?' AND objects.flags < 8 AND ("
    "(objects.role_id_ext = (SELECT role_id FROM roles WHERE rolename = 'object') AND objects.validity > 0) "
    "OR (objects.flags & 2) != 0 "
    "OR (objects.role_id_ext = (SELECT role_id FROM roles WHERE rolename = 'patcher') "
    "AND objects.typed_usage_count > 0 AND objects.validity > 0)) "
    "ORDER BY objects.name ASC";

/* "?" escapes the wildcards and itself, so every typed character stands
   for itself; one "%" at the end matches any rest */
std::string like_pattern(const char *text) {
  std::string p;
  for (const char *c = text; *c; c++) {
    if (*c == '%' || *c == '_' || *c == '?') p += '?';
    p += *c;
  }
  p += '%';
  return p;
}

}  // namespace

extern "C" void jnewobj_autocompletion_query(t_object *, const char *text, long *count, t_symbol ***list) {
  if (count) *count = 0;
  if (!text || !count || !list) return;
  /* the documentation module's class, set up here until that module's
     start-up exists */
  if (!class_findbyname(gensym("box"), gensym("ezquery")))
    zek::patcher_up::run(zek::g_patcher_upcalls.setup_ezquery);
  if (!s_ezquery) s_ezquery = (t_object *)object_new_typed(gensym("box"), gensym("ezquery"), 0, nullptr);
  if (!s_ezquery) return;
  std::string pattern = like_pattern(text);
  t_atom av[2], rv;
  atom_setsym(av, gensym(kStatement));
  atom_setsym(av + 1, gensym(pattern.c_str()));
  atom_setobj(&rv, nullptr);
  object_method_typed(s_ezquery, gensym("sqlstring"), 2, av, &rv);
  t_object *result = atom_gettype(&rv) == ATOM_OBJECT ? (t_object *)atom_getobj(&rv) : nullptr;
  if (!result || !object_valid(result)) return;
  if (!(long)(t_ptr_int)object_method(result, gensym("getsize"))) return;
  long n = 0;
  t_atom *rows = nullptr;
  object_method(result, gensym("getatoms"), &n, &rows);
  size_t len = strlen(text);
  std::vector<t_symbol *> names;
  for (long i = 0; i < n && rows; i++) {
    t_object *row = (t_object *)atom_getobj(rows + i);
    if (!row) continue;
    t_atom cell;
    atom_setsym(&cell, gensym(""));
    object_method(row, gensym("getindex"), (void *)0, &cell);
    t_symbol *name = atom_getsym(&cell);
    if (name && strncmp(name->s_name, text, len) == 0) names.push_back(name);
  }
  if (names.empty()) return;
  t_symbol **out = (t_symbol **)sysmem_newptrclear((long)(names.size() * sizeof(t_symbol *)));
  if (!out) return;
  for (size_t i = 0; i < names.size(); i++) out[i] = names[i];
  *list = out;
  *count = (long)names.size();
}
