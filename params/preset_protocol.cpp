/* The preset protocol's appending calls.  The store buffer is whatever
   message list is bound to "_preset"; anything else bound there (or
   nothing) makes every call a no-op.  Main thread, during a store. */
#include <cstdarg>

#include "zek/zek.h"
#include "zek/zek_preset.h"

namespace {

enum { PRESET_MAXARGS = 25 };

t_binbuf *store_buffer() {
  t_object *b = gensym("_preset")->s_thing;
  if (!b || !object_valid(b) || object_classname(b) != gensym("binbuf")) return nullptr;
  return (t_binbuf *)b;
}

void append_three(t_object *obj, t_symbol *selector, t_atom_long value) {
  t_binbuf *b = store_buffer();
  if (!b || !obj) return;
  t_atom msg[4];
  atom_setobj(&msg[0], obj);
  atom_setsym(&msg[1], object_classname(obj));
  atom_setsym(&msg[2], selector);
  atom_setlong(&msg[3], value);
  binbuf_insert(b, nullptr, 4, msg);
}

}  // namespace

extern "C" void preset_store(const char *fmt, ...) {
  t_binbuf *b = store_buffer();
  if (!b || !fmt) return;
  t_atom msg[PRESET_MAXARGS];
  short n = 0;
  va_list ap;
  va_start(ap, fmt);
  for (const char *p = fmt; *p && n < PRESET_MAXARGS; p++) {
    switch (*p) {
      case 'l': atom_setlong(&msg[n++], va_arg(ap, t_atom_long)); break;
      case 'f': atom_setfloat(&msg[n++], va_arg(ap, double)); break;
      case 's': atom_setsym(&msg[n++], va_arg(ap, t_symbol *)); break;
      case 'o': atom_setobj(&msg[n++], va_arg(ap, t_object *)); break;
      default: break;
    }
  }
  va_end(ap);
  if (n) binbuf_insert(b, nullptr, n, msg);
}

extern "C" void preset_set(t_object *obj, t_atom_long value) { append_three(obj, gensym("set"), value); }

extern "C" void preset_int(t_object *obj, t_atom_long value) { append_three(obj, gensym("int"), value); }
