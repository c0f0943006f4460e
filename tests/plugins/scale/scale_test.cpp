/* scale: the mapping table, including the exponential map's added
   minimum, and the error for a list in a cold inlet. */
#include "tests/plugins/plugin_fixture.h"

using boxtest::Box;
using boxtest::Case;

namespace {

const Case kCases[] = {
    {"scale", "63.5; 0; 127", "0:float 0.5; 0:float 0; 0:float 1"},
    {"scale 0 127 0 1", "100; 127", "0:int 0; 0:int 1"}, /* ints in: int out */
    {"scale 5 5 2 9", "1; 100", "0:int 2; 0:int 2"},     /* no span: the low output */
    {"scale 127 0 0 1.", "127; 0", "0:float 0; 0:float 1"},
    {"scale 0 127 0 1. 2", "127; 0", "0:float 1; 0:float 0"},
    {"scale 10 20 0 1. 2", "20", "0:float 1.04858e+06"}, /* 2^20: the minimum is added */
    {"scale 0 127 0 1. 2", "@5 0.5; 63.5", "0:float 0.5"}, /* a base of 1 or less: linear */
    {"scale 0 127 0 1. 1", "63.5", "0:float 0.5"},
    {"scale", "@5 2; 127", "0:float 1"},
    {"scale", "0 a 127", "0:list 0 0 1"},
    {"scale 0 127 0 1", "0 63.5 127", "0:list 0 0 1"},
    {"scale", "63.5; bang; @1 bang", "0:float 0.5; 0:float 0.5"},
    {"scale", "@2 10; 5; @1 5; @3 2; @4 4; 7.5", "0:float 0.5; 0:float 3"},
    {"scale 0 1 0 1", "3000000000.; -3000000000.", "0:int 2147483647; 0:int -2147483648"}, /* saturated */
    {"scale foo 10", "5", "0:int 0"}, /* a symbol keeps the default */
};

TEST(Scale, TableOfMappings) {
  ASSERT_NO_FATAL_FAILURE(plugtest::load_all());
  boxtest::run_cases(kCases, std::size(kCases));
}

TEST(Scale, ListInAColdInletIsAnError) {
  ASSERT_NO_FATAL_FAILURE(plugtest::load_all());
  Box b("scale");
  ConsoleCapture console;
  EXPECT_EQ(boxtest::run(b, "@3 1 2"), "");
  std::vector<std::string> t = console.texts();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_NE(t[0].find("accepts list only in the left inlet"), std::string::npos) << t[0];
  EXPECT_EQ(b.assist(1, 5), "Exponential Base Value");
  EXPECT_EQ(b.assist(2, 0), "Scaled Output Value");
}

}  // namespace
