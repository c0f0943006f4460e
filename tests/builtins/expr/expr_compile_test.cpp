/*
 * Checks the expression compiler by its output: the text goes in through Compiled, and the node
 * array it leaves is written back as a prefix string. Tables cover accepted texts with their node
 * order and refused texts with their exact error. The remaining tests look at declared slot kinds,
 * the tokens printed after a parse error, number rounding, long inputs and the tokenizer's state.
 * Console capture is cleared between table rows so that errors do not run together.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/builtins/expr/expr_support.h"

namespace {

// An operator precedes its operands in nodes, so grouping needs no brackets: "10 - 3 - 2" is "- -
// 10 3 2", the left subtraction first.
struct CompileCase {
  const char *text;
  const char *nodes;
};
// The strings fix precedence: in "1 || 0 && 1" the && binds tighter and becomes the right operand.
// Square brackets group like round ones, and a minus before an operand is written "neg".
const CompileCase kCompiles[] = {
    {"$i1 + $f2 * 3", "+ $i1 * $f2 3"},
    {"10 - 3 - 2", "- - 10 3 2"},
    {"8 / 4 * 2", "* / 8 4 2"},
    {"-$i1 * 2", "* neg $i1 2"},
    {"2 * -$i1", "* 2 neg $i1"},
    {"1 - -1", "- 1 neg 1"},
    {"(1) - 2", "- 1 2"},
    {"~$i1 + !2", "+ ~ $i1 ! 2"},
    {"[$i1 + 1] * 2", "* + $i1 1 2"},
    {"($i1 + 1) * 2", "* + $i1 1 2"},
    {"1 || 0 && 1", "|| 1 && 0 1"},
    {"1 | 2 ^ 3 & 4", "| 1 ^ 2 & 3 4"},
    {"1 != 2 < 3", "!= 1 < 2 3"},
    {"1 >> 2 >= 3", ">= >> 1 2 3"},
    {"1 << 2 + 3 % 4", "<< 1 + 2 % 3 4"},
    {"0x1F + 0XaB", "+ 31 171"},
    {"1.5 + .25 + 3.", "+ + 1.5f 0.25f 3f"},
    {"\t$I1+$F2 ", "+ $i1 $f2"},
    {"pow(2, 10)", "pow() 2 10"},
    {"min(1, rir(2, 3)) + 1", "+ min() 1 rir() 2 3 1"},
    {"Sum(\"t\", 1, 3)", "Sum() \"t\" 1 3"},
    {"size(\"$s2\")", "size() \"$s2\""},
    {"t[$i1] + a_b#1[0]", "+ t[] $i1 a_b#1[] 0"},
    {"$s2[3]", "$s2[] 3"},
    {"$~1", "$~1"},
    {"1 ) 2", ") 1 2"},
};

TEST(ExprCompile, WritesPrefixNodes) {
  ConsoleCapture cap;
  for (const CompileCase &c : kCompiles) {
    cap.clear();
    Compiled e(c.text);
    // Stops at the first failed compile, since there would be no node array to dump.
    ASSERT_EQ(e.rc, 0) << c.text << ": " << expr_errors(cap);
    EXPECT_EQ(expr_dump(e.x.exp_stack), c.nodes) << c.text;
    EXPECT_EQ(expr_errors(cap), "") << c.text;
  }
}

TEST(ExprCompile, DeclaresInletKindsByFirstUse) {
  ConsoleCapture cap;
  Compiled e("$i1 + $f2 * 3 + $s4[0] + $~5");
  ASSERT_EQ(e.rc, 0) << expr_errors(cap);
  // Entry i belongs to slot i + 1; 0 marks a slot the expression does not name.
  const int32_t want[EX_NSLOTS] = {ET_II, ET_FI, 0, ET_SI, ET_VI, 0, 0, 0, 0};
  for (int i = 0; i < EX_NSLOTS; i++) EXPECT_EQ(e.x.exp_var[i].ex_type, want[i]) << i;
}

struct ErrorCase {
  const char *text;
  const char *error;
};
// A slot keeps the kind of its first use, so "$i1 + $f1" fails on the second. Slots run from 1 to
// 9, and "$i10" is read as ten, not as slot 1 followed by a 0.
const ErrorCase kErrors[] = {
    {"$i1 + $f1", "inlets can only have one type: $f1"},
    {"$i0", "inlet out of range: $i0"},
    {"$i10", "inlet out of range: $i10"},
    {"$x1", "syntax error x1"},
    {"$i1.5", "syntax error 1.5"},
    {"1e3", "expr: syntax error 1e3"},
    {"1.5.2", "expr: syntax error 1.5.2"},
    {"0x1.5", "expr: syntax error 0x1.5"},
    /* the number's own text, not the rest of the expression */
    {"1e3 + $i1", "expr: syntax error 1e3"},
    {"2 * 1.5.2+4", "expr: syntax error 1.5.2"},
    {"x = 1", " ="},
    {"1 ; 2", "expr: ';' not implemented\n"},
    {"@", "syntax error @"},
    {"sum(\"\")", "empty symbol: \")"},
    {"sum(\"1\")", "bad symbol name: 1\")"},
    {"sum(\"ab)", "missing '\"'"},
    {"pow($i1)", "function \"pow\" needs 2 arguments"},
    {"pow(1, 2, 3)", "function \"pow\" needs 2 arguments"},
    {"pow()", "missing argument"},
    {"foo(1)", "function foo not found"},
    {"a + 1", "bad string \"a\""},
    {"t[1", "open bracket not matched"},
    {"(1 + 2", "open parenthesis not matched"},
    {"(1]", "parenthesis or brackets not matched"},
    {"1, 2", "illegal comma"},
    {"min(, 2)", "illegal comma"},
    {"min(1,)", "illegal comma"},
    {"min((1, 2))", "illegal comma"},
    {"$i1 $i2", "missing operation"},
    {"", "missing operation"},
    {"$i1 +", "missing operand"},
    {"* 1 + 2", "not a uniary operator"},
    {"!-1", "missing operand"},
    {"--1", "missing operand"},
    {"1 ~ 2", "ex_parse: unary operator should be first"},
    {"\"t\" + 1", "symbols allowed for functions only"},
    {"$s1", "tables need left bracket"},
    {"$s1 + 1", "tables need left bracket"},
    {"()", "empty \"()\""},
    {"2 * []", "empty \"[]\""},
};

TEST(ExprCompile, ErrorsPostExactTextAndLeaveNothing) {
  ConsoleCapture cap;
  for (const ErrorCase &c : kErrors) {
    cap.clear();
    Compiled e(c.text);
    EXPECT_EQ(e.rc, 1) << c.text;
    // A failed compile must leave no partial node array behind.
    EXPECT_EQ(e.x.exp_stack, nullptr) << c.text;
    EXPECT_EQ(expr_errors(cap), c.error) << c.text;
    for (auto &l : cap.lines()) {
      if (l.kind == 1) {
        // Errors name the object being compiled as their source.
        EXPECT_EQ(l.obj, &e.x.exp_ob) << c.text;
      }
    }
  }
}

TEST(ExprCompile, ParseErrorPrintsTheTokensFromTheFailure) {
  ConsoleCapture cap;
  Compiled e("$i1 +");
  ASSERT_EQ(e.rc, 1);
  std::vector<std::string> plain;
  for (auto &l : cap.lines())
    if (l.kind == 0) plain.push_back(l.text);
  // Tokens are printed from the point of failure, not from the start, and an empty line ends the
  // dump. Here $i1 is already accepted, so "+" comes first.
  EXPECT_EQ(plain, (std::vector<std::string>{"+", ""}));

  cap.clear();
  Compiled f("(sum(\"t\") 2.5)");
  ASSERT_EQ(f.rc, 1);
  plain.clear();
  for (auto &l : cap.lines())
    if (l.kind == 0) plain.push_back(l.text);
  EXPECT_EQ(expr_errors(cap), "missing operation");
  EXPECT_EQ(plain, (std::vector<std::string>{"sum ", "(", "\"t\" ", ")", "2.500000 ", ""}));
}

TEST(ExprCompile, DecimalsAccumulateInSinglePrecision) {
  ConsoleCapture cap;
  /* Each fractional digit is added on its own, rounding every time. */
  const char *text = "0.00011";
  float want = 0.f, div = 1.f;
  for (const char *p = text + 2; *p; p++) {
    // The divisor goes 10, 100, 1000 and each digit's share is rounded before it is added, so the
    // loop order has to mirror the compiler's for an exact match.
    div *= 10.f;
    want += (float)(*p - '0') / div;
  }
  Compiled e(text);
  ASSERT_EQ(e.rc, 0);
  EXPECT_EQ(e.x.exp_stack[0].ex_type, ET_FLT);
  EXPECT_EQ(e.x.exp_stack[0].ex_cont.v_flt, want);
  EXPECT_NE(want, 0.00011f) << "the fixture must tell the two roundings apart";
  // 4294967297 is 2 to the 32nd plus 1, which leaves 1.
  Compiled big("4294967297");
  EXPECT_EQ(big.x.exp_stack[0].ex_cont.v_int, 1) << "integers wrap at 32 bits";
}

TEST(ExprCompile, TokenArrayGrowsPastItsFirstChunk) {
  ConsoleCapture cap;
  std::string text = "1";
  // Gives 301 ones and 300 plus signs; the evaluated sum shows that no token was lost while the
  // array grew.
  for (int i = 0; i < 300; i++) text += "+1";
  Compiled e(text.c_str());
  ASSERT_EQ(e.rc, 0) << expr_errors(cap);
  ex_ex r;
  ASSERT_NE(ex_eval(&e.x, e.x.exp_stack, &r), nullptr);
  EXPECT_EQ(expr_value_text(r), "301");
}

TEST(ExprCompile, TokenizerOutsideACompileRefuses) {
  ConsoleCapture cap;
  t_expr x;
  memset(&x, 0, sizeof x);
  // The text being read is tokenizer state outside t_expr, so clearing it makes getoken report an
  // error and return 1.
  set_tokens(nullptr);
  ex_ex tok;
  EXPECT_EQ(getoken(&x, &tok), 1);
  EXPECT_EQ(expr_errors(cap), "getoken: expression string not set\n");
}

}  // namespace
