/* The zek class, its instance and the start-up step that makes them
   (after the "#N" creator, the new-object table's).  Main thread, once; the instance is never
   freed. */
#include <cstddef>
#include <cstring>

#include "app/zek_handlers.h"
#include "builtins/newobj_hooks.h"
#include "zek/zek_builtins.h"
#include "zek/zek_jgraphics.h"
#include "zek/zek_preferences.h"

/* The preferences code adds its attributes while the class is built and
   applies their defaults once the instance exists. */

namespace {

t_class *s_zek_class;
t_zek *s_zek;

/* Stands in for a handler whose module is not linked: answers nothing,
   and 0 where the caller reads a result. */
void *zek_nothing(void *) { return nullptr; }

t_zek_err activewindow_set(t_zek *x, void *, long ac, t_atom *av) {
  x->z_activewindow = (ac > 0 && av) ? (t_object *)atom_getobj(av) : nullptr;
  return 0;
}

void add_attributes(t_class *c) {
  t_symbol *ps_long = gensym("long");
  class_addattr(c, attr_offset_new("activewindow", gensym("object"), ATTR_NOSET_USER, nullptr,
                                   (method)activewindow_set, offsetof(t_zek, z_activewindow)));
  class_attr_addattr_parse(c, "activewindow", "invisible", ps_long, 0, "1");

  class_addattr(c, attr_offset_new("fontpanelfontname", gensym("symbol"), ATTR_NOSET_USER, nullptr, nullptr,
                                   offsetof(t_zek, z_fontpanelfontname)));
  class_attr_addattr_parse(c, "fontpanelfontname", "default", gensym("symbol"), 0, "Arial");
  class_attr_addattr_parse(c, "fontpanelfontname", "invisible", ps_long, 0, "1");

  class_addattr(c, attr_offset_new("fontpanelfontsize", gensym("float32"), ATTR_NOSET_USER, nullptr, nullptr,
                                   offsetof(t_zek, z_fontpanelfontsize)));
  class_attr_addattr_parse(c, "fontpanelfontsize", "default", gensym("float32"), 0, "12");
  class_attr_addattr_parse(c, "fontpanelfontsize", "invisible", ps_long, 0, "1");

  class_addattr(c, attr_offset_new("fontpanelfontface", gensym("char"), ATTR_NOSET_USER, nullptr, nullptr,
                                   offsetof(t_zek, z_fontpanelfontface)));
  class_attr_addattr_parse(c, "fontpanelfontface", "default", gensym("char"), 0, "0");
  class_attr_addattr_parse(c, "fontpanelfontface", "invisible", ps_long, 0, "1");

  class_addattr(c, attr_offset_array_new("fontpanelfontcolor", gensym("float64"), 4, ATTR_NOSET_USER, nullptr,
                                         (method)jgraphics_attr_setrgba, 0, offsetof(t_zek, z_fontpanelfontcolor)));
  class_attr_addattr_parse(c, "fontpanelfontcolor", "paint", ps_long, 0, "1");
  class_attr_addattr_parse(c, "fontpanelfontcolor", "default", gensym("float64"), 0, "0. 0. 0. 1.");
  class_attr_addattr_parse(c, "fontpanelfontcolor", "invisible", ps_long, 0, "1");

  class_addattr(c, attr_offset_new("quitting", ps_long, ATTR_NOSET_USER, nullptr, nullptr, offsetof(t_zek, z_quitting)));
  class_attr_addattr_parse(c, "quitting", "default", ps_long, 0, "0");
  class_attr_addattr_parse(c, "quitting", "invisible", ps_long, 0, "1");

  class_addattr(c, attr_offset_new("eventinterval", ps_long, 0, nullptr, nullptr, offsetof(t_zek, z_eventinterval)));
  class_attr_addattr_parse(c, "eventinterval", "invisible", ps_long, 0, "1");
}

void add_method(t_class *c, const t_zek_message &m) {
  const char *t = m.zm_types;
  method fn = m.zm_fun ? m.zm_fun : (method)zek_nothing;
  class_addmethod(c, fn, m.zm_name, t[0], t[1], t[2], t[3], t[4], t[5], t[6], 0);
}

/* Every method but "dspstatus" carries "undocumented": 1, or 0 for the
   documented ones.  Each run of either kind is added under a sticky
   attribute of its value, so that no method object is given 1 and read
   back to be set to 0 (its attributes are made on their first read). */
void add_methods(t_class *c) {
  long n = 0;
  const t_zek_message *cat = zek_catalogue(&n);
  t_symbol *sticky = gensym("sticky_method"), *undoc = gensym("undocumented"), *ps_long = gensym("long");
  const t_zek_message *last = nullptr;
  int current = -1;
  for (long i = 0; i < n; i++) {
    if (!strcmp(cat[i].zm_name, "dspstatus")) {
      last = &cat[i];
      continue;
    }
    int value = cat[i].zm_documented ? 0 : 1;
    if (value != current) {
      class_sticky(c, sticky, undoc, attribute_new_parse("undocumented", ps_long, 0, value ? "1" : "0"));
      current = value;
    }
    add_method(c, cat[i]);
  }
  class_sticky_clear(c, sticky, undoc);
  if (last) add_method(c, *last);
}

}  // namespace

extern "C" void zek_initclass(void) {
  if (s_zek_class) return;
  /* untyped: box text cannot make one */
  t_class *c = class_new("zek", (method)zek_new, nullptr, sizeof(t_zek), nullptr, ATOM_UNTYPED, 0);
  if (!c) return;
  add_methods(c);
  add_attributes(c);
  preferences_zekclass(c);
  class_register(gensym("nobox"), c);
  s_zek_class = c;
}

extern "C" t_zek *zek_new(void) {
  if (!s_zek_class) return nullptr;
  t_zek *x = (t_zek *)object_alloc(s_zek_class);
  if (!x) return nullptr;
  x->z_activewindow = nullptr;
  x->z_eventinterval = ZEK_EVENTINTERVAL_DEFAULT;
  return x;
}

extern "C" t_class *zek_class(void) { return s_zek_class; }

extern "C" t_zek *zek_object(void) { return s_zek; }

extern "C" void m_obj_init(void) {
  if (s_zek) return;
  zek::creator_init();
  zek_initclass();
  s_zek = zek_new();
  if (s_zek) {
    gensym("zek")->s_thing = (t_object *)s_zek;
    object_register(gensym("nobox"), symbol_unique(), s_zek);
  }
  gensym("g_zek_newest")->s_thing = (t_object *)&g_zek_newest;
  preferences_defaults();
  dll_initclass();
}

/* ---- replies of the query messages ---------------------------------------- */

extern "C" void zek_reply_anything(t_symbol *name, t_symbol *msg, long ac, t_atom *av) {
  if (!name || !msg) return;
  t_object *to = name->s_thing;
  /* a name bound to a plain value is no receiver */
  if (!to || !object_valid(to)) return;
  typedmess(to, msg, ac, av);
}

extern "C" void zek_reply_int(t_symbol *name, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  zek_reply_anything(name, gensym("int"), 1, &a);
}

extern "C" void zek_reply_float(t_symbol *name, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  zek_reply_anything(name, gensym("float"), 1, &a);
}
