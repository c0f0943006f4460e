/* prepend: the prefix table and the 32767-atom cap. */
#include <string>
#include <vector>

#include "tests/plugins/plugin_fixture.h"

using boxtest::Box;
using boxtest::Case;

namespace {

// The second column is a run of messages sent to one box, so state carries over: after "set a b",
// the 1 leaves as "a b 1". A lone "set" empties the prefix, so a following 5 leaves as a plain
// int.
const Case kCases[] = {
    {"prepend set", "1 2 3; foo; 7; 2.5; bang", "0:set 1 2 3; 0:set foo; 0:set 7; 0:set 2.5; 0:set bang"},
    {"prepend 5", "6; bang; foo 2", "0:list 5 6; 0:list 5 bang; 0:list 5 foo 2"},
    {"prepend foo", "bang; 1 2", "0:foo bang; 0:foo 1 2"},
    {"prepend foo 1", "2", "0:foo 1 2"},
    {"prepend", "7; 2.5; bang; 1 2; foo 3", "0:int 7; 0:float 2.5; 0:bang; 0:list 1 2; 0:foo 3"},
    {"prepend set", "set; 5", "0:int 5"},
    {"prepend", "set a b; 1; set 1 2 3; 4; set x; 9", "0:a b 1; 0:list 1 2 3 4; 0:x 9"},
};

TEST(Prepend, TableOfPrefixes) {
  ASSERT_NO_FATAL_FAILURE(plugtest::load_all());
  boxtest::run_cases(kCases, std::size(kCases));
}

TEST(Prepend, OutputStopsAt32767Atoms) {
  ASSERT_NO_FATAL_FAILURE(plugtest::load_all());
  Box b("prepend a 1 2");
  std::vector<t_atom> av(32767);
  for (auto &a : av) atom_setlong(&a, 3);
  boxtest::log().clear();
  typedmess(b.x, gensym("list"), 32767, av.data());
  ASSERT_EQ(boxtest::log().size(), 1u);
  std::string want = "0:a 1 2";
  // The two stored arguments count towards the cap but the selector "a" does not: 2 + 32765 =
  // 32767, so the last two incoming atoms are dropped.
  for (int i = 0; i < 32765; i++) want += " 3";
  EXPECT_EQ(boxtest::log()[0], want);
  EXPECT_EQ(b.assist(1, 0), "Message to be Followed by Arguments");
}

}  // namespace
