/* The tables through which the lower layers call the higher ones: every
   entry is filled once the host library is loaded, and with a table
   emptied (a lower layer on its own) the calls answer "nothing there". */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/objects/upcalls.h"
#include "patcher/patcher_upcalls.h"
#include "toolwindows/cells/ColourPickerCalls.h"
#include "zek/zek.h"

namespace {

template <class Table>
size_t empty_entries(const Table &table) {
  static_assert(sizeof(Table) % sizeof(void *) == 0, "a table holds pointers only");
  void *slots[sizeof(Table) / sizeof(void *)];
  std::memcpy(slots, &table, sizeof table);
  size_t n = 0;
  for (void *p : slots) n += p == nullptr;
  return n;
}

/* empties the two tables for one test and puts them back */
struct EmptyTables {
  zek::Upcalls kernel = zek::g_upcalls;
  zek::PatcherUpcalls patcher = zek::g_patcher_upcalls;
  EmptyTables() {
    zek::g_upcalls = {};
    zek::g_patcher_upcalls = {};
  }
  ~EmptyTables() {
    zek::g_upcalls = kernel;
    zek::g_patcher_upcalls = patcher;
  }
};

TEST(Upcalls, EveryEntryIsFilledByItsLayer) {
  EXPECT_EQ(empty_entries(zek::g_upcalls), 0u);
  EXPECT_EQ(empty_entries(zek::g_patcher_upcalls), 0u);
  EXPECT_EQ(empty_entries(zek::g_colour_picker), 0u);
}

TEST(Upcalls, EmptyEntriesAnswerNothingThere) {
  zek_kernel_init();
  EmptyTables empty;
  /* an unknown box name reaches the class-name table and the plug-in
     installer: neither is there, so no class */
  EXPECT_EQ(class_findbyname(gensym("box"), gensym("upcalls_no_such_box")), nullptr);
  /* a dictionary reports its count to the debug counters */
  t_dictionary *d = dictionary_new();
  ASSERT_NE(d, nullptr);
  object_free(d);
  long err = 0;
  EXPECT_EQ(zek::up::nameload_unique("upcalls_no_such_file", 0, nullptr, 0, 0, &err), nullptr);
  EXPECT_NE(err, 0);
  char name[8] = "x";
  EXPECT_EQ(zek::up::nametab_filename_sized(name, sizeof name, gensym("a")), -1);
  EXPECT_STREQ(name, "");
  const char *text = "untouched";
  EXPECT_EQ(zek::up::localize_lookupstring(gensym("transactions"), "Move", &text), -1);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(zek::patcher_up::parameter_get_hub_for_patcher(nullptr, 1), nullptr);
  EXPECT_FALSE(zek::patcher_up::is_textfield_method(nullptr));
}

}  // namespace
