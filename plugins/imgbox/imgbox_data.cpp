/* Checks of the embedded picture before the kernel decodes it: the text
   must hold exactly the characters the count needs (four characters for
   every three bytes, rounded up), or a short text would decode into a
   block of zeros and a long one be cut silently. */
#include "plugins/imgbox/imgbox_data.h"

#include <cstring>

namespace imgbox {

long imgbox_data_decode(t_object *data, void **bytes, long *count, t_symbol **format) {
  *bytes = nullptr;
  *count = 0;
  *format = nullptr;
  if (!data || object_classname(data) != gensym("atomarray")) return -1;
  long ac = 0;
  t_atom *av = nullptr;
  if (atomarray_getatoms((t_atomarray *)data, &ac, &av) || ac < 3 || !av) return -1;
  if (atom_gettype(av) != ATOM_LONG || atom_gettype(av + 2) != ATOM_OBJECT) return -1;
  /* the format is a symbol as the box saves it, a string as a document's
     text reads back */
  t_symbol *fmt = nullptr;
  if (atom_gettype(av + 1) == ATOM_SYMBOL) {
    fmt = atom_getsym(av + 1);
  } else if (atom_gettype(av + 1) == ATOM_OBJECT) {
    t_object *f = (t_object *)atom_getobj(av + 1);
    if (f && object_classname(f) == gensym("string") && string_getptr(f)) fmt = gensym(string_getptr(f));
  }
  if (!fmt) return -1;
  long n = (long)atom_getlong(av);
  if (n <= 0 || n > IMGBOX_DATA_MAX) return -1;
  t_object *s = (t_object *)atom_getobj(av + 2);
  /* an object that is not live has no class name */
  if (!s || object_classname(s) != gensym("string")) return -1;
  const char *text = string_getptr(s);
  long want = (n * 8 + 5) / 6;
  if (!text || (long)strnlen(text, (size_t)want + 1) != want) return -1;
  if (atomarray_decodebinarydata((t_atomarray *)data, bytes, count, format)) return -1;
  *format = fmt;
  return 0;
}

}  // namespace imgbox
