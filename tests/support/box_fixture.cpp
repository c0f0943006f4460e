/*
 * Registers box classes on demand and builds the patchers and dictionaries that tests feed them.
 * testbox_class stores a class's flags in a map, and testbox_new finds the class by the symbol it
 * is given and reads the flags back, so one constructor serves each registered name.
 */
#include "tests/support/box_fixture.h"

#include <cstddef>
#include <map>
#include <string>

#include "zek/zek_json.h"

namespace {

std::map<t_class *, long> &flags_of() {
  static std::map<t_class *, long> m;
  return m;
}

void *testbox_new(t_symbol *s, long argc, t_atom *argv) {
  t_class *c = class_findbyname(gensym("box"), s);
  if (!c) return nullptr;
  t_testbox *x = (t_testbox *)object_alloc(c);
  if (!x) return nullptr;
  jbox_new(&x->box, flags_of()[c], argc, argv);
  x->box.b_firstin = (t_object *)x;
  outlet_new(x, nullptr);
  t_dictionary *d = (t_dictionary *)object_dictionaryarg(argc, argv);
  // When the full list yields no dictionary, the search is repeated without its first atom,
  // provided another follows it.
  if (!d && argc > 1) d = (t_dictionary *)object_dictionaryarg(argc - 1, argv + 1);
  if (d) attr_dictionary_process(x, d);
  jbox_ready(&x->box);
  return x;
}

void testbox_free(t_testbox *x) { jbox_free(&x->box); }
void testbox_bang(t_testbox *) {}
void testbox_int(t_testbox *, t_atom_long) {}

}  // namespace

t_class *testbox_class(const char *name, long flags, bool dictionary) {
  zek_kernel_init();
  // A name already registered returns the existing class, and the flags and dictionary arguments
  // of this later call have no effect.
  if (t_class *c = class_findbyname(gensym("box"), gensym(name))) return c;
  t_class *c = class_new(name, (method)testbox_new, (method)testbox_free, sizeof(t_testbox), nullptr, ATOM_VARIABLE, 0);
  if (dictionary) c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, flags);
  class_addattr(c, attr_offset_new("value", gensym("long"), 0, nullptr, nullptr, offsetof(t_testbox, value)));
  class_attr_addattr_parse(c, "value", "save", gensym("long"), 0, "1");
  class_attr_addattr_parse(c, "value", "default", gensym("long"), 0, "0");
  class_addmethod(c, (method)testbox_bang, "bang", 0);
  class_addmethod(c, (method)testbox_int, "int", ATOM_LONG, 0);
  flags_of()[c] = flags;
  class_register(gensym("box"), c);
  return c;
}

t_object *test_patcher() {
  zek_kernel_init();
  return (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
}

t_dictionary *box_dict(const char *text) { return dictionary_sprintf("%s", text); }

t_dictionary *json_dict(const char *json) {
  zek_kernel_init();
  t_object *reader = jsonreader_new();
  t_atom result;
  // Starts as a null object, so a parse that stores nothing reads back as null. After an error, a
  // dictionary that was stored is freed here and null is returned.
  atom_setobj(&result, nullptr);
  t_zek_err err = jsonreader_parse(reader, json, &result);
  object_free(reader);
  t_dictionary *d = (t_dictionary *)atom_getobj(&result);
  if (err && d) object_free(d);
  return err ? nullptr : d;
}

std::string dict_text(t_dictionary *d, const char *key) {
  long ac = 0;
  t_atom *av = nullptr;
  // A nonzero result means the key was not found; a key whose atoms give no text returns an empty
  // string instead.
  if (dictionary_getatoms(d, gensym(key), &ac, &av)) return "<missing>";
  char *text = nullptr;
  long size = 0;
  atom_gettext(ac, av, &size, &text, 0);
  std::string out = text ? text : "";
  sysmem_freeptr(text);
  return out;
}
