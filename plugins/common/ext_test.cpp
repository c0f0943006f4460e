/* Test-patcher helpers.  Every failure is reported to the test object as a
   "log" line and answered with null; the caller decides whether to go on. */
#include "plugins/common/ext_test.h"

#include <cstdarg>
#include <cstdio>

#include "plugins/common/ext_common.h"

namespace ext {

namespace {
enum { TEST_LOG_SIZE = 2048, TEST_CONNECT_SIZE = 512 };

t_symbol *sym_at(int position, const char *name) {
  /* the table may not have been fetched by this plug-in yet */
  return common_symbols ? commsym(position) : gensym(name);
}
}  // namespace

void test_log(t_object *test, const char *format, ...) {
  char text[TEST_LOG_SIZE];
  va_list ap;
  va_start(ap, format);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  object_method(test, sym_at(COMMSYM_LOG, "log"), (void *)text);
}

void test_assert(t_object *test, const char *name, long result) {
  /* the test object counts and reports; the byte is passed as given */
  object_method(test, gensym("assert"), (void *)name, (void *)(t_ptr_int)(char)result);
}

t_object *test_patcher_create(t_object *test) {
  test_log(test, "Creating new test patcher");
  long ac = 0;
  t_atom *av = nullptr;
  atom_setparse(&ac, &av, "@defrect 0.0 0.0 600.0 600.0 @title TestPatcher @presentation 0");
  t_dictionary *d = dictionary_new();
  attr_args_dictionary(d, (short)ac, av);
  if (av) sysmem_freeptr(av);
  t_atom a;
  atom_setobj(&a, d);
  t_object *patcher = (t_object *)object_new_typed(sym_at(COMMSYM_NOBOX, "nobox"),
                                                   sym_at(COMMSYM_JPATCHER, "jpatcher"), 1, &a);
  object_free(d);
  return patcher;
}

t_object *test_patcher_object_add(t_object *test, t_object *patcher, const char *text) {
  test_log(test, "Adding object to patcher: %s", text);
  /* the text goes in as one string: through the attribute text a box
     text of several words would arrive as separate atoms */
  t_dictionary *d = dictionary_sprintf("@zekclass newobj @id %s", symbol_unique()->s_name);
  t_object *box = nullptr;
  if (d) {
    dictionary_appendstring(d, gensym("text"), text);
    t_dictionary *wrapper = dictionary_new();
    dictionary_appenddictionary(wrapper, gensym("box"), (t_object *)d);
    box = newobject_fromdictionary(patcher, wrapper);
    object_free(wrapper);
  }
  t_object *o = box ? jbox_get_object(box) : nullptr;
  if (o == box && object_classname(box) == gensym("newobj")) o = nullptr; /* holds nothing */
  if (!o) test_log(test, "!!! Failed to create object in patcher.");
  return o;
}

t_object *test_patcher_object_connect(t_object *test, t_object *patcher, t_object *source,
                                      long outlet, t_object *destination, long inlet) {
  test_log(test, "Connecting objects in patcher");
  t_symbol *ps_box = sym_at(COMMSYM_POUND_B, "#B");
  t_symbol *ps_id = sym_at(COMMSYM_ID, "id");
  t_object *b1 = nullptr, *b2 = nullptr;
  object_obex_lookup(source, ps_box, &b1);
  object_obex_lookup(destination, ps_box, &b2);
  t_object *line = nullptr;
  if (b1 && b2) {
    t_symbol *id1 = object_attr_getsym(b1, ps_id);
    t_symbol *id2 = object_attr_getsym(b2, ps_id);
    char text[TEST_CONNECT_SIZE];
    snprintf(text, sizeof text, "@zekclass jpatchline @source %s %ld @destination %s %ld @hidden 0",
             id1 ? id1->s_name : "", outlet, id2 ? id2->s_name : "", inlet);
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, text);
    t_dictionary *line_d = dictionary_new();
    attr_args_dictionary(line_d, (short)ac, av);
    if (av) sysmem_freeptr(av);
    t_dictionary *d = dictionary_new();
    dictionary_appenddictionary(d, sym_at(COMMSYM_PATCHLINE, "patchline"), (t_object *)line_d);
    t_atom a, rv;
    atom_setobj(&a, d);
    atom_setobj(&rv, nullptr);
    if (object_method_typed(patcher, sym_at(COMMSYM_NEWPATCHLINE, "newpatchline"), 1, &a, &rv) ==
        0)
      line = (t_object *)atom_getobj(&rv);
    object_free(d);
  }
  if (!line) test_log(test, "!!! Failed to connect objects in patcher");
  return line;
}

void test_patcher_destroy(t_object *test, t_object *patcher) {
  test_log(test, "freeing patcher %p", (void *)patcher);
  object_free(patcher);
}

}  // namespace ext
