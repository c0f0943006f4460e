/* Box documents in tests: a patcher loaded from JSON text, saved into a
   dictionary and opened again from it, and a box found by its id. */
#ifndef ZEK_TESTS_PLUGINS_DOCUMENTS_FIXTURE_H
#define ZEK_TESTS_PLUGINS_DOCUMENTS_FIXTURE_H

#include "tests/plugins/uibox_fixture.h"

namespace uitest {

class DocumentsTest : public UiBoxTest {
 protected:
  t_object *load(const char *json) {
    t_object *reader = jsonreader_new();
    t_atom result;
    atom_setobj(&result, nullptr);
    EXPECT_EQ(jsonreader_parse(reader, json, &result), 0) << json;
    object_free(reader);
    auto *doc = (t_dictionary *)atom_getobj(&result);
    if (!doc) return nullptr;
    t_object *p = reopen(doc);
    object_free(doc);
    return p;
  }
  static t_object *reopen(t_dictionary *d) {
    t_atom a;
    atom_setobj(&a, d);
    loadbang_clearqueue();
    auto *p = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a);
    loadbang_dequeue();
    return p;
  }
  static t_object *reloaded(t_object *p) {
    t_dictionary *saved = dictionary_new();
    jpatcher_appendtodictionary((t_jpatcher *)p, saved);
    object_free(p);
    t_object *again = reopen(saved);
    object_free(saved);
    return again;
  }
  static t_object *box(t_object *p, const char *id) {
    return (t_object *)jpatcher_getboxfromid((t_jpatcher *)p, gensym(id));
  }
};

}  // namespace uitest

#endif
