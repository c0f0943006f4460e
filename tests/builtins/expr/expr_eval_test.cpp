/*
 * Evaluates expression text and checks the resulting value and the errors posted on the way. The
 * run helper compiles through Compiled, walks the node list with ex_eval and turns the result into
 * text, which the case table and the single tests compare. Hand-built node lists go straight to
 * ex_eval. The last test grows random trees, prints each one as expression text and compares the
 * evaluator's answer with what the oracle works out from the tree itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "tests/builtins/expr/expr_support.h"

namespace {

/* Compiles and evaluates; gives the value's text or "fail". */
std::string run(const char *text, std::string *errors = nullptr, t_expr *slots = nullptr) {
  ConsoleCapture cap;
  Compiled e(text);
  if (e.rc) return "compile: " + expr_errors(cap);
  // Inlet values go in after the compile, because the Compiled constructor clears the whole
  // record. Without slots the inlets read as zero.
  if (slots)
    for (int i = 0; i < EX_NSLOTS; i++) e.x.exp_var[i].ex_cont = slots->exp_var[i].ex_cont;
  ex_ex r;
  // The return value is the node after the last one used, or null on failure, so r is turned into
  // text only when next is set.
  ex_ex *next = ex_eval(&e.x, e.x.exp_stack, &r);
  if (errors) *errors = expr_errors(cap);
  if (!next) return "fail";
  EXPECT_EQ(next->ex_type, ET_END) << text << ": the walk must consume every node";
  return expr_value_text(r);
}

struct EvalCase {
  const char *text;
  const char *value;
  const char *error;
};
const EvalCase kEvals[] = {
    {"7 / 2", "3", ""},
    {"-7 / 2", "-3", ""},
    {"7. / 2", "3.5f", ""},
    {"7 / 0", "7", "divide by zero detected"},
    {"7. / 0", "7f", ""},
    {"7. / 0.", "7f", ""},
    {"7 / 0.", "7f", "divide by zero detected"},
    {"7.9 % 2", "1", ""},
    {"-7 % 3", "-1", ""},
    {"7 % 0", "0", "divide by zero detected"},
    {"7.5 % 0.5", "0", "divide by zero detected"},
    {"-2147483648 / -1", "-2147483648", ""},
    {"-2147483648 % -1", "0", ""},
    {"2147483647 + 1", "-2147483648", ""},
    {"65536 * 65536", "0", ""},
    {"0 - 2147483647 - 2", "2147483647", ""},
    {"1.5 + 1", "2.5f", ""},
    {"16777216. + 1", "16777216f", ""},
    {"1 < 2", "1", ""},
    {"1 < 2.", "1f", ""},
    {"2. <= 1", "0f", ""},
    {"3 == 3.", "1f", ""},
    {"3 != 3", "0", ""},
    {"2 >= 2", "1", ""},
    {"0.5 && 1", "0", ""},
    {"1.5 && 1", "1", ""},
    {"0 || 0.9", "0", ""},
    {"!0.", "1", ""},
    {"!3", "0", ""},
    {"-0.", "-0f", ""},
    {"-(3.5)", "-3.5f", ""},
    {"-(-2147483648)", "-2147483648", ""},
    {"~5", "-6", ""},
    {"~5.9", "-6", ""},
    {"1 << 33", "2", ""},
    {"1 << 31", "-2147483648", ""},
    {"-8 >> 1", "-4", ""},
    {"-8 >> 33", "-4", ""},
    {"6 & 3.9", "2", ""},
    {"6 | 1", "7", ""},
    {"6 ^ 3", "5", ""},
    {"min(3, 3.)", "3f", ""},
    {"min(2, 1.5)", "1.5f", ""},
    {"rir(2, 1.5)", "2", ""},
    {"rir(3., 3)", "3", ""},
    {"int(-2.7)", "-2", ""},
    {"float(3)", "3f", ""},
    {"pow(2, 10)", "1024", ""},
    {"pow(2, 0.5)", "1.41421354f", ""},
    {"sqrt(2)", "1.41421354f", ""},
    {"sqrt(2.25)", "1.5f", ""},
    {"exp(0)", "1f", ""},
    {"log10(1000)", "3f", ""},
    {"ln(1)", "0f", ""},
    {"log(1.)", "0f", ""},
    {"cos(0)", "1f", ""},
    {"atan2(1, 1)", "0.785398185f", ""},
    {"tanh(0.)", "0f", ""},
    {"fact(0)", "0", ""},
    {"fact(1)", "1", ""},
    {"fact(5)", "120", ""},
    {"fact(5.9)", "120", ""},
    {"fact(13)", "1932053504", ""},
    {"fact(-3)", "0", ""},
    {"fact(2147483647)", "0", ""},
    {"bitfill(3)", "127", ""},
    {"bitfill(2.9)", "0", ""},
    {"abs(-5)", "5", ""},
    {"abs(-2.5)", "2.5f", ""},
    {"abs(-2147483648)", "-2147483648", ""},
    {"random(5, 5)", "5", ""},
    {"checksum(1, 2, 3)", "0", "checksum: no current object"},
    {"1 ) 2", "fail", "ex_print: bad op 0xe001a"},
    {"$~1", "fail", "ex_eval: unexpected type 20"},
    {"size(1)", "0", "size: need a table name"},
    {"sum(2.5)", "0", "sum: need a table name"},
    {"avg(1)", "0", "avg: need a table name"},
    {"Sum(1, 0, 1)", "0", "Sum: need a table name"},
    {"Sum(\"t\", 0., 1)", "0", "Sum: boundries have to be int values"},
    {"Avg(\"t\", 0, 1.)", "0", "Avg: boundries have to be int values"},
    {"store(1, 0, 1)", "0", "store: need a table name"},
    {"store(\"t\", 0, 1.)", "0", "store: arguments have to be integer"},
};

TEST(ExprEval, OperatorsAndFunctions) {
  for (const EvalCase &c : kEvals) {
    std::string errors;
    EXPECT_EQ(run(c.text, &errors), c.value) << c.text;
    // The posted errors are compared as a whole, so a row also fails when it posts an error it
    // does not list.
    EXPECT_EQ(errors, c.error) << c.text;
  }
}

TEST(ExprEval, RandomStaysInItsRange) {
  for (int i = 0; i < 50; i++) {
    // stoi throws on "fail" or a compile error, so a draw that gives no number fails the test too.
    int v = std::stoi(run("random(-3, 4)"));
    EXPECT_GE(v, -3);
    EXPECT_LT(v, 4);
  }
  /* bounds are cut to 16 bits first: 65541 is 5 */
  EXPECT_EQ(run("random(65541, 5)"), "5");
}

TEST(ExprEval, InletsReadTheirSlots) {
  t_expr slots;
  memset(&slots, 0, sizeof slots);
  // Inlets count from one in the text and from zero in exp_var: $i1 reads slot 0 and $f2 slot 1,
  // giving 3 * 2 + 0.5 = 6.5.
  slots.exp_var[0].ex_cont.v_int = 3;
  slots.exp_var[1].ex_cont.v_flt = 0.5f;
  EXPECT_EQ(run("$i1 * 2 + $f2", nullptr, &slots), "6.5f");
  std::string errors;
  // No slots are passed here, so the symbol of $s1 is still null. The error names the inlet by its
  // index from zero.
  EXPECT_EQ(run("$s1[0]", &errors), "fail");
  EXPECT_EQ(errors, "no string for inlet 0");
  EXPECT_EQ(run("size(\"$s1\")", &errors), "0") << "no symbol yet: a missing table";
  EXPECT_EQ(errors, "");
}

TEST(ExprEval, MissingTableFailsTheReadButSumsToZero) {
  std::string errors;
  EXPECT_EQ(run("nosuchtable[0]", &errors), "fail");
  EXPECT_EQ(errors, "no such table \"nosuchtable\"");
  EXPECT_EQ(run("sum(\"nosuchtable\") + Sum(\"nosuchtable\", 0, 2) + avg(\"nosuchtable\")", &errors), "0");
  EXPECT_EQ(errors, "");
}

TEST(ExprEval, MalformedNodeListsFailCleanly) {
  ConsoleCapture cap;
  t_expr x;
  memset(&x, 0, sizeof x);
  // The addition needs two operands, but the end node follows the first. The walk has to stop
  // there instead of reading past the array.
  ex_ex plus[3] = {{{0}, ET_OP}, {{0}, ET_INT}, s_ex_null};
  plus[0].ex_cont.v_op = OP_ADD;
  ex_ex r;
  EXPECT_EQ(ex_eval(&x, plus, &r), nullptr);
  ex_ex neg[2] = {{{0}, ET_OP}, s_ex_null};
  neg[0].ex_cont.v_op = OP_UMINUS;
  EXPECT_EQ(ex_eval(&x, neg, &r), nullptr);
  // A null list also gives null but posts nothing: the text expected below holds only the messages
  // of the two lists above.
  EXPECT_EQ(ex_eval(&x, nullptr, &r), nullptr);
  EXPECT_EQ(expr_errors(cap), "ex_eval: not enough nodes 2\n | ex_eval: not enough nodes 1\n");
}

/* Differential test: random integer expressions against a small oracle
   with 32-bit wrapping, printed with only the parentheses that precedence
   and left associativity need (plus a few spare ones). */
struct Node {
  int kind;      /* 0 constant, 1 inlet, 2 unary, 3 binary */
  // Set for kinds 2 and 3 only. The bits above the low 16 are the operator's precedence.
  long op;
  int32_t value; /* constant, or inlet index */
  // A unary node fills only a, a binary node fills both, and a leaf leaves both null.
  std::unique_ptr<Node> a, b;
};

// The array length must match the rng() % 16 in grow. Division and modulo are absent: a zero
// divisor posts an error, and the random test requires an empty console.
const long kBinary[] = {OP_LOR, OP_LAND, OP_OR,  OP_XOR, OP_AND, OP_NE,  OP_EQ, OP_GE,
                        OP_GT,  OP_LE,   OP_LT,  OP_SR,  OP_SL,  OP_SUB, OP_ADD, OP_MUL};
const long kUnary[] = {OP_UMINUS, OP_NOT, OP_LNOT};

// Grows a tree of at most depth operator levels. At depth 0 the result is a leaf; above that,
// three picks in ten give a leaf, two a unary node and five a binary node.
std::unique_ptr<Node> grow(std::mt19937 &rng, int depth) {
  auto n = std::make_unique<Node>();
  unsigned pick = rng() % 10;
  if (depth == 0 || pick < 3) {
    if (rng() % 3 == 0) {
      n->kind = 1;
      n->value = (int32_t)(rng() % 3);
    } else {
      n->kind = 0;
      unsigned r = rng() % 4;
      // Constants are never negative. A negative one would print with its own minus sign, and
      // behind a unary operator that would form a chain such as "--5". Two of the four choices
      // stay small, so that shift counts and equal operands turn up often.
      n->value = r == 0 ? (int32_t)(rng() % 4) : r == 1 ? (int32_t)(rng() % 40) : (int32_t)(rng() & 0x7FFFFFFF);
    }
  } else if (pick < 5) {
    n->kind = 2;
    n->op = kUnary[rng() % 3];
    n->a = grow(rng, depth - 1);
  } else {
    n->kind = 3;
    n->op = kBinary[rng() % 16];
    // The left side is grown first, in a statement of its own, so the order of the random draws is
    // fixed and the seed gives the same trees.
    n->a = grow(rng, depth - 1);
    n->b = grow(rng, depth - 1);
  }
  return n;
}

int32_t oracle(const Node &n, const int32_t *in) {
  if (n.kind == 0) return n.value;
  if (n.kind == 1) return in[n.value];
  // Operands are widened to 64 bits so that the arithmetic cannot overflow before it is cut back.
  // Negating -2147483648 gives 2147483648 here, which wraps to -2147483648 again.
  int64_t a = oracle(*n.a, in);
  if (n.kind == 2) {
    if (n.op == OP_UMINUS) return (int32_t)(uint32_t)(-a);
    if (n.op == OP_NOT) return (int32_t)~a;
    return a == 0;
  }
  int64_t b = oracle(*n.b, in);
  // The count is masked to 0..31, so 33 shifts by 1. Left shifts work on the unsigned copy, which
  // keeps a negative operand well defined.
  uint32_t ua = (uint32_t)a, sh = (uint32_t)b & 31u;
  switch (n.op) {
    case OP_LOR: return a || b;
    case OP_LAND: return a && b;
    case OP_OR: return (int32_t)(a | b);
    case OP_XOR: return (int32_t)(a ^ b);
    case OP_AND: return (int32_t)(a & b);
    case OP_NE: return a != b;
    case OP_EQ: return a == b;
    case OP_GE: return a >= b;
    case OP_GT: return a > b;
    case OP_LE: return a <= b;
    case OP_LT: return a < b;
    case OP_SR: return (int32_t)(a >> sh);
    case OP_SL: return (int32_t)(uint32_t)(ua << sh);
    case OP_SUB: return (int32_t)(uint32_t)(uint64_t)(a - b);
    case OP_ADD: return (int32_t)(uint32_t)(uint64_t)(a + b);
    // Only OP_MUL gets here, since the other entries of kBinary have cases of their own.
    default: return (int32_t)(uint32_t)((uint64_t)a * (uint64_t)b);
  }
}

// A leaf has no operator and reports 100 instead, to rank as binding tighter than the operators.
long precedence(const Node &n) { return n.kind >= 2 ? n.op >> 16 : 100; }

void print(const Node &n, std::mt19937 &rng, std::string &out) {
  auto child = [&](const Node &c, bool paren) {
    // Drawn even when no group is printed. Printing shares its generator with grow, so an added or
    // dropped draw changes the expressions that follow.
    bool square = rng() % 2;
    if (paren) out += square ? "[" : "(";
    print(c, rng, out);
    if (paren) out += square ? "]" : ")";
  };
  if (n.kind == 0) {
    out += std::to_string(n.value);
  } else if (n.kind == 1) {
    out += "$i" + std::to_string(n.value + 1);
  } else if (n.kind == 2) {
    // expr_op_text names unary minus "neg" for dumps, which is not expression syntax. The
    // std::string makes this a comparison of text, not of pointers.
    out += expr_op_text(n.op) == std::string("neg") ? "-" : expr_op_text(n.op);
    /* one-operand operators do not chain ('!-1'): the operand needs its own group */
    child(*n.a, n.a->kind >= 2 || rng() % 8 == 0);
  } else {
    long p = n.op >> 16;
    child(*n.a, precedence(*n.a) < p || rng() % 8 == 0);
    out += rng() % 2 ? " " : "";
    out += expr_op_text(n.op);
    out += rng() % 2 ? " " : "";
    // The right side needs a group at equal precedence too: 9 - (3 - 2) is 8, but without the
    // parentheses it would read as (9 - 3) - 2 = 4. The left side needs one only when it binds
    // more loosely.
    child(*n.b, precedence(*n.b) <= p || rng() % 8 == 0);
  }
}

TEST(ExprEval, MillionRandomIntegerExpressionsMatchTheOracle) {
  ConsoleCapture cap;
  std::mt19937 rng(20240601);
  // Half of the inlet values come from this list of edge cases: the ends of the integer range and
  // counts on both sides of the shift mask.
  const int32_t specials[] = {0, 1, -1, 2, 31, 32, 33, INT32_MAX, INT32_MIN, 65536};
  long failures = 0;
  // Stops after ten failures, so a broad fault does not flood the log.
  for (long i = 0; i < 1000000 && failures < 10; i++) {
    std::unique_ptr<Node> tree = grow(rng, 1 + (int)(rng() % 4));
    std::string text;
    print(*tree, rng, text);
    int32_t in[3];
    for (int32_t &v : in) v = rng() % 2 ? specials[rng() % 10] : (int32_t)rng();
    Compiled e(text.c_str());
    if (e.rc) {
      ADD_FAILURE() << "does not compile: " << text << ": " << expr_errors(cap);
      failures++;
      continue;
    }
    for (int k = 0; k < 3; k++) e.x.exp_var[k].ex_cont.v_int = in[k];
    ex_ex r;
    ex_ex *next = ex_eval(&e.x, e.x.exp_stack, &r);
    int32_t want = oracle(*tree, in);
    // The null test comes first, so r is looked at only after a successful walk. A right value
    // still fails if nodes are left over or the result is a float.
    if (!next || next->ex_type != ET_END || r.ex_type != ET_INT || r.ex_cont.v_int != want) {
      ADD_FAILURE() << text << " with " << in[0] << ", " << in[1] << ", " << in[2] << ": got "
                    << (next ? expr_value_text(r) : "fail") << ", want " << want;
      failures++;
    }
  }
  EXPECT_EQ(failures, 0);
  // Lines of other kinds count as well as errors, so the evaluator must stay silent throughout.
  EXPECT_TRUE(cap.lines().empty());
}

}  // namespace
