/* The user-interface box frame's shared set-up code (see uibox.h). */
#include "plugins/common/uibox.h"

#include "plugins/common/ext_common.h"

namespace ext {

// The value travels as text and is parsed as the named type, so a number is written "1", never
// passed as a long.
void uibox_meta(t_class *c, const char *attr, const char *key, const char *type, const char *text) {
  class_attr_addattr_parse(c, attr, key, gensym(type), 0, text);
}

void uibox_defaultname(t_class *c, const char *attr, const char *type, const char *text) {
  uibox_meta(c, attr, "defaultname", type, text);
  uibox_meta(c, attr, "default", type, text);
}

// The text goes in as one symbol atom without passing through a parser, so a label with spaces
// stays a single value.
void uibox_symmeta(t_class *c, const char *attr, const char *key, const char *text) {
  t_atom v;
  atom_setsym(&v, gensym(text));
  class_attr_addattr_atoms(c, attr, key, gensym("symbol"), 0, 1, &v);
}

// The "s" format takes a symbol, not a C string, hence the gensym around the label.
void uibox_label(t_class *c, const char *attr, const char *label) {
  class_attr_addattr_format(c, attr, "label", gensym("symbol"), 0, "s", gensym(label));
}

// The attribute is added first because the calls after it find it by name. offset is the colour's
// place in the object's record; a null defaultname or order leaves that entry out.
void uibox_color(t_class *c, const char *name, long offset, const char *label, const char *defaultname,
                 const char *order) {
  class_addattr(c, attr_offset_array_new(name, gensym("float64"), 4, 0, nullptr, (method)jgraphics_attr_setrgba, 0,
                                         offset));
  uibox_meta(c, name, "paint", "long", "1");
  uibox_meta(c, name, "save", "long", "1");
  uibox_symmeta(c, name, "style", "rgba");
  uibox_label(c, name, label);
  if (defaultname) uibox_defaultname(c, name, "float64", defaultname);
  if (order) uibox_meta(c, name, "order", "long", order);
}

void uibox_role(t_class *c, const char *name, const char *role) {
  class_parameter_register_default_color(c, gensym(name), gensym(role));
}

/* made fresh rather than cloned: a clone would carry the colour's default
   into the prototype, where the three-integer setter would read it as
   0..255 */
void uibox_rgb_alias(t_class *c, const char *colour, const char *oldname, bool invisible) {
  // The colour must already be in the class; otherwise no alias is made and nothing is reported.
  t_object *a = class_attr_get(c, gensym(colour));
  if (!a) return;
  /* a colour kept outside the record (the text field's) gets a holder */
  auto offset = (long)(t_ptr_int)object_method(a, gensym("getoffset"));
  if (offset)
    class_addattr(c, attr_offset_array_new(oldname, gensym("float64"), 4, 0, nullptr,
                                           (method)jgraphics_attr_setrgb_alias, 0, offset));
  else
    class_addattr(c, attribute_new(oldname, gensym("float64"), 0, nullptr, (method)jgraphics_attr_setrgb_alias));
  // The alias is not saved, so a patcher file keeps the colour under its real name alone.
  uibox_symmeta(c, oldname, "alias", colour);
  uibox_meta(c, oldname, "save", "long", "0");
  if (invisible) uibox_meta(c, oldname, "invisible", "long", "1");
}

void uibox_hide_boxcolor(t_class *c) {
  uibox_meta(c, "color", "invisible", "long", "1");
  uibox_meta(c, "color", "save", "long", "0");
}

// The category sticks to the attributes added from here until uibox_category_end, so the two calls
// must come in pairs around a group.
void uibox_category_begin(t_class *c, const char *group) {
  class_sticky(c, gensym("sticky_attr"), gensym("category"), attribute_new_parse("category", nullptr, 0, group));
}

void uibox_category_end(t_class *c) { class_sticky_clear(c, gensym("sticky_attr"), gensym("category")); }

// Call this after the method has been added: the entry is looked up by name, and a name not found
// is passed over silently.
void uibox_undocumented(t_class *c, const char *methodname) {
  auto *methods = (t_hashtab *)class_extra_lookup(c, gensym("methods"));
  t_object *entry = nullptr;
  if (methods && hashtab_lookup(methods, gensym(methodname), &entry) == 0 && entry)
    object_addattr_parse(entry, "undocumented", gensym("long"), 0, "1");
}

void uibox_forward_color(t_object *box, t_symbol *msg, void *data, t_symbol *target) {
  if (msg != commsym(CSYM_attr_modified) || !data) return;
  if ((t_symbol *)object_method(data, commsym(CSYM_getname)) != commsym(CSYM_color)) return;
  // Zero and null ask the getter to allocate the atoms, which makes them ours to free below, even
  // when nothing was copied.
  long ac = 0;
  t_atom *av = nullptr;
  if (object_attr_getvalueof(box, commsym(CSYM_color), &ac, &av) == 0 && ac && av)
    object_attr_setvalueof(box, target, ac, av);
  if (av) sysmem_freeptr(av);
}

void uibox_setcolour(t_object *box, t_symbol *name, const t_jrgba &c) {
  t_atom a[4];
  jrgba_to_atoms(&c, a);
  object_attr_setvalueof(box, name, 4, a);
}

void uibox_colorindex(t_object *box, t_symbol *name, t_atom_long n, t_jrgba dflt) {
  // Box colour n sits at index n + 1: 3 reads index 4, and 20 is held to 15 and reads index 16.
  // For n below 1 dflt stays as passed.
  if (n > 0) set_jrgba_from_boxcolor_index((long)(n < 15 ? n : 15) + 1, &dflt);
  uibox_setcolour(box, name, dflt);
}

t_atom *uibox_value_atom(long *ac, t_atom **av) {
  if (!ac || !av) return nullptr;
  // The caller's array is used only when both count and pointer are set, and its count is left
  // alone. A new atom sets the count to 1 only once the allocation has succeeded.
  if (*ac && *av) return *av;
  *av = (t_atom *)sysmem_newptr((long)sizeof(t_atom));
  if (!*av) return nullptr;
  *ac = 1;
  return *av;
}

}  // namespace ext
