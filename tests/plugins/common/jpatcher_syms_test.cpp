/* The box bundles' patcher symbol list: 188 symbols interned in their
   fixed order, with the two renamed globals. */
#include <gtest/gtest.h>

#include <string>

#include "plugins/common/jpatcher_syms.h"

namespace {

// Initialises the kernel and the symbol list, then reads the list both through its table, whose
// entries are addresses of symbol pointers, and through the named globals, so that a misplaced
// entry shows.
TEST(JpatcherSyms, OneHundredEightyEightInOrderWithTheTwoRenamedGlobals) {
  zek_kernel_init();
  ext::jpatcher_syms_init();
  t_symbol **const *table = ext::jpatcher_syms_table();
  struct Spot {
    int index;
    const char *text;
  };
  const Spot spots[] = {{0, "key_return"}, {22, "key_helpkey"}, {23, "object"},  {92, "position"},
                        {95, "size"},     {183, "rgba"},       {184, "set"},    {187, "varname_unset"}};
  for (const Spot &s : spots) EXPECT_STREQ((*table[s.index])->s_name, s.text) << s.index;
  EXPECT_EQ(ext::ps_jp_position, gensym("position"));
  EXPECT_EQ(ext::ps__set, gensym("set"));
  EXPECT_EQ(ext::ps_key_return, gensym("key_return"));
  EXPECT_EQ(ext::ps_varname_unset, gensym("varname_unset"));
  for (int i = 0; i < ext::JPATCHER_SYMS_COUNT; i++) {
    ASSERT_TRUE(*table[i]) << i;
    // Interned symbols with the same text share one pointer, so comparing each entry with the
    // earlier ones finds a name listed twice.
    for (int j = 0; j < i; j++) EXPECT_NE(*table[i], *table[j]) << "interned once each: " << i << " " << j;
  }
  // A second initialisation must leave pointers taken after the first one valid.
  t_symbol *first = ext::ps_object;
  ext::jpatcher_syms_init();
  EXPECT_EQ(ext::ps_object, first);
}

}  // namespace
