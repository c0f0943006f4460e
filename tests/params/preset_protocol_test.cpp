/* The preset protocol's appending calls: one message each into the
   buffer bound to "_preset", nothing without one, nothing into a
   binding that is no message list. */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/box_fixture.h"
#include "zek/zek.h"
#include "zek/zek_preset.h"

namespace {

std::string text_of(t_binbuf *b, t_object *obj) {
  std::string out;
  long ti = 0, doff = 0;
  t_atom a;
  char num[64];
  while (!binbuf_getatom(b, &ti, &doff, &a)) {
    switch (a.a_type) {
      case ATOM_OBJECT: out += a.a_w.w_obj == obj ? "<obj>" : "<other>"; break;
      case ATOM_LONG: out += std::to_string((long)a.a_w.w_long); break;
      case ATOM_FLOAT: snprintf(num, sizeof num, "%g", (double)a.a_w.w_float); out += num; break;
      case ATOM_SYMBOL: out += a.a_w.w_sym->s_name; break;
      case ATOM_SEMICOLON: out += ";"; break;
      default: out += "?"; break;
    }
    out += " ";
  }
  return out;
}

TEST(PresetProtocol, AppendsOneMessageEachWhileAStoreRuns) {
  zek_kernel_init();
  t_object *patcher = test_patcher();
  ASSERT_TRUE(patcher);
  t_symbol *key = gensym("_preset");
  t_object *prev = key->s_thing;
  key->s_thing = nullptr;
  preset_int(patcher, 1); /* no store running: nothing, no crash */
  preset_store("ls", 1L, gensym("x"));
  t_binbuf *b = binbuf_new();
  key->s_thing = (t_object *)b;
  preset_int(patcher, 5);
  preset_set(patcher, -2);
  preset_store("ossf", patcher, gensym("flonum"), gensym("float"), 1.5);
  preset_store("lqs", 7L, gensym("skipped-letter"));
  preset_store("");
  preset_store(nullptr);
  preset_int(nullptr, 3);
  std::string pattern;
  for (int i = 0; i < 30; i++) pattern += 'l';
  preset_store(pattern.c_str(), 1L, 2L, 3L, 4L, 5L, 6L, 7L, 8L, 9L, 10L, 11L, 12L, 13L, 14L, 15L, 16L, 17L, 18L, 19L,
               20L, 21L, 22L, 23L, 24L, 25L, 26L, 27L, 28L, 29L, 30L);
  EXPECT_EQ(text_of(b, patcher),
            "<obj> jpatcher int 5 ; <obj> jpatcher set -2 ; <obj> flonum float 1.5 ; 7 skipped-letter ; "
            "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 ; ");
  /* a binding that is no message list takes nothing */
  key->s_thing = patcher;
  preset_int(patcher, 9);
  key->s_thing = prev;
  freeobject((t_object *)b);
  object_free(patcher);
}

}  // namespace
