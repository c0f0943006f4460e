/* round: the rounding table, and its two self-tests run in a test patcher
   against the host's message box and a test object that keeps every "log"
   and "assert" it hears. */
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "tests/plugins/plugin_fixture.h"

using boxtest::Box;
using boxtest::Case;

namespace {

// Rounding is checked from outside, by rows of box text, messages and expected output, and from
// inside, by calling the box's own self-test methods. For the latter a small host object is passed
// to the method, which reports back by calling "log" and "assert" on it; each report becomes a
// string in a vector that the test then inspects. The bundle has to be loaded before either kind
// of test makes a box.
const Case kCases[] = {
    {"round", "1.5; -200.3; -200.7; 2.5; -2.5; 7", "0:float 2; 0:float -200; 0:float -201; 0:float 3; 0:float -3; 0:float 7"},
    {"round @nearest 0", "2.7; -2.7", "0:float 2; 0:float -2"},
    {"round 0.25", "0.3; 0.4", "0:float 0.25; 0:float 0.5"},
    {"round 5", "@1 0; 2.6; @1 10; 14", "0:float 3; 0:float 10"},
    {"round", "1.5 a 2.4; foo 1.5 bar; @1 1 2", "0:list 2 a 2; 0:foo 2 bar"},
    {"round foo", "2.5", "0:float 3"}, /* a symbol factor reads as 0, and 0 as 1 */
    {"round", "100000000000000000000.; -100000000000000000000.", "0:float 9.22337e+18; 0:float -9.22337e+18"}, /* saturated */
};

TEST(Round, TableOfRoundings) {
  // Halves go away from zero, -2.5 to -3, while @nearest 0 cuts toward zero, -2.7 to -2. A factor
  // rounds the quotient: 0.4 / 0.25 = 1.6, then 2, giving 0.5.
  ASSERT_NO_FATAL_FAILURE(plugtest::load_all());
  boxtest::run_cases(kCases, std::size(kCases));
}

/* The test object: keeps every report as text. */
struct Tester {
  t_object ob;
  // Borrowed from self_test(). A pointer is enough for an object that the host allocates by size,
  // without running C++ constructors.
  std::vector<std::string> *heard;
};
void tester_log(Tester *t, const char *text) { t->heard->push_back(std::string("log ") + text); }
void tester_assert(Tester *t, const char *name, t_ptr_int ok) {
  // Only the low byte of the result counts; the cast drops whatever the wider argument holds above
  // it.
  t->heard->push_back(std::string("assert ") + name + " " + std::to_string((int)(char)ok));
}
t_class *tester_class() {
  // The static makes the class once, on first use, so both self-tests share one registration.
  static t_class *c = [] {
    t_class *k = class_new("roundtester", nullptr, nullptr, (long)sizeof(Tester), nullptr, 0);
    class_addmethod(k, (method)tester_log, "log", ATOM_UNTYPED, 0);
    class_addmethod(k, (method)tester_assert, "assert", ATOM_UNTYPED, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

std::vector<std::string> self_test(const char *which, long *result) {
  std::vector<std::string> heard;
  Tester *t = (Tester *)object_alloc(tester_class());
  t->heard = &heard;
  Box r("round");
  *result = (long)(t_ptr_int)object_method(r.x, gensym(which), t);
  // Freed while the vector it points to is still alive.
  object_free(t);
  return heard;
}

class RoundSelfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(plugtest::load_all());
  }
};

TEST_F(RoundSelfTest, ListRoundsEveryItem) {
  // Starts at a value other than the 0 that means success.
  long result = -2;
  std::vector<std::string> heard = self_test("test.list", &result);
  EXPECT_EQ(result, 0);
  std::vector<std::string> asserts;
  for (const std::string &h : heard)
    if (h.rfind("assert", 0) == 0) asserts.push_back(h);
  ASSERT_EQ(asserts.size(), 6u);
  for (int i = 0; i < 6; i++) EXPECT_EQ(asserts[i], "assert correctly rounded item " + std::to_string(i + 1) + " 1");
  // The six asserts found above are themselves in heard, so the indices up to 3 below are in
  // range.
  ASSERT_GE(heard.size(), 1u);
  EXPECT_EQ(heard[0], "log Creating new test patcher");
  EXPECT_EQ(heard[1], "log Adding object to patcher: round");
  EXPECT_EQ(heard[3], "log Connecting objects in patcher");
  // The address differs from run to run, so only the start of the last line is compared.
  EXPECT_EQ(heard.back().rfind("log freeing patcher 0x", 0), 0u);
}

TEST_F(RoundSelfTest, AnythingKeepsTheSelectorAndSymbols) {
  long result = -2;
  std::vector<std::string> heard = self_test("test.anything", &result);
  EXPECT_EQ(result, 0);
  long passed = 0;
  for (const std::string &h : heard)
    if (h.rfind("assert", 0) == 0 && h.back() == '1') passed++;
  EXPECT_EQ(passed, 7);
}

}  // namespace
