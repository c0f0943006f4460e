/* Named integer tables: objects of class "tabledata" bound to a symbol,
   reached only through their "gettabhandle" and "getsize" methods and the
   "modified" notification. */
#include "builtins/expr/expr_lang.h"

#include <cmath>


namespace {
// Looks up integer tables by symbol and reads them for the evaluator. Each access resolves the
// name anew through this check, so an unbound name, an invalid object or one of another class
// counts as no table.
t_object *tabledata_bound(t_symbol *name) {
  if (!name || !name->s_thing) return nullptr;
  t_object *o = name->s_thing;
  if (!object_valid(o)) return nullptr;
  return object_classname(o) == gensym("tabledata") ? o : nullptr;
}
}  // namespace

// On -1 neither output is written, so callers preset them, as zek_ex_tab does.
extern "C" long table_get(t_symbol *name, t_atom_long ***handle, long *size) {
  t_object *o = tabledata_bound(name);
  if (!o) return -1;
  object_method(o, gensym("gettabhandle"), handle);
  object_method(o, gensym("getsize"), size);
  return 0;
}

extern "C" long table_dirty(t_symbol *name) {
  t_object *o = tabledata_bound(name);
  if (!o) return -1;
  object_notify(o, gensym("modified"), nullptr);
  return 0;
}

extern "C" void *tabfromhandle(char **, long) { return nullptr; }

// Sums from up to but not including to, where -1 means the end; bounds are clamped and the sum
// wraps at 32 bits.
t_atom_long ex_tablesum(t_atom_long **handle, long size, long from, long to) {
  long end = (to == -1 || to > size) ? size : to;
  uint32_t sum = 0;
  for (long i = from > 0 ? from : 0; i < end; i++) sum += (uint32_t)(*handle)[i];
  return (t_atom_long)sum;
}

int zek_ex_tab(t_expr *x, t_symbol *name, ex_ex *index, ex_ex *res) {
  t_atom_long **h = nullptr;
  long size = 0;
  if (table_get(name, &h, &size)) {
    run_err(x, "no such table \"%s\"", ex_symname(name));
    return 1;
  }
  res->ex_cont.v_ptr = nullptr;
  res->ex_type = ET_INT;
  if (size <= 0 || !h || !*h) {
    res->ex_cont.v_int = 0;
    return 0;
  }
  const t_atom_long *t = *h;
  if (index->ex_type == ET_INT) {
    long i = index->ex_cont.v_int;
    // Index -1 yields the table's name as a symbol; other negatives read element 0. With size 4,
    // index 10 reads element 2.
    if (i == -1) {
      res->ex_cont.v_sym = name;
      res->ex_type = ET_SYM;
      return 0;
    }
    res->ex_cont.v_int = t[i < 0 ? 0 : i % size];
    return 0;
  }
  if (index->ex_type == ET_FLT) {
    double xi = index->ex_cont.v_flt;
    // Written this way so that NaN also reads element 0.
    if (!(xi > 0.0)) {
      res->ex_cont.v_int = t[0];
      return 0;
    }
    double whole = std::trunc(xi);
    // With size 4, index 5.5 gives element 1 and fraction 0.5; the last element is not
    // interpolated.
    long i = ex_trunc(whole) % size;
    double frac = xi - whole;
    t_atom_long v = t[i];
    /* from element i toward element i+1, so the value lies between them */
    if (i < size - 1) v = (t_atom_long)((uint32_t)v + (uint32_t)ex_trunc(frac * ((double)t[i + 1] - (double)t[i])));
    res->ex_cont.v_int = v;
    return 0;
  }
  run_err(x, "bad argument for table \"%s\"", ex_symname(name));
  return 1;
}
