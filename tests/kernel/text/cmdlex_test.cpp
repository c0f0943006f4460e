#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cmath>
#include <random>

#include "tests/kernel/text_helpers.h"
#include "tests/support/comma_locale.h"

namespace {

struct Case {
  const char *text;
  const char *atoms;
};

/* Restores the rule switch however a test ends. */
struct Rules {
  long prev;
  explicit Rules(long old) : prev(cmdlex_setoldreadatom(old)) {}
  ~Rules() { cmdlex_setoldreadatom(prev); }
};

TEST(Tokenizer, NewRules) {
  ConsoleCapture cap;
  Rules rules(0);
  const Case cases[] = {
      {"pack 1 2.5 foo;", "Spack L1 F2.5 Sfoo ;"},
      {"a,b", "Sa , Sb"},
      {"\"1 2\"", "S1 2"},
      {"\"12\"", "S12"},
      {"\\12", "L12"},
      {"\\$1", "S$1"},
      {"\"\" x", "S Sx"},
      {"$1 $0 $1-x $10 $12 $ $a", "D1 D0 Y1-x Y10 S$12 S$ S$a"},
      {"-5 5- .5 1. 1.2.3 0x1F 0X1F -0x1 1e5 - +5 . 0x -.", "L-5 S5- F0.5 F1 S1.2.3 L31 S0X1F S-0x1 S1e5 S- S+5 S. S0x F0"},
      {"99999999999 -99999999999 0xFFFFFFFF", "L2147483647 L-2147483648 L-1"},
      {"a\\;b a\\\\b a\\\"b", "Sa;b Sa\\b Sa\"b"},
      {"x\\", "Sx"},
      {"a;\rb;\nc;\r\nd", "Sa ; Sb ; Sc ; Sd"},
      {"\ta\v\fb ", "Sa Sb"},
      {"ab\"c d\"e", "Sabc de"},
      {"", ""},
  };
  for (const Case &c : cases) EXPECT_EQ(parse_describe(c.text), c.atoms) << c.text;
}

TEST(Tokenizer, OldRules) {
  ConsoleCapture cap;
  Rules rules(1);
  const Case cases[] = {
      {"\"abc\"", "S\"abc\""},
      {"\"a b\"", "Sa b"},
      {"\"a;b", "S\"a ; Sb"},
      {"\"12\" 12", "S\"12\" L12"},
      {"$1 x,y", "D1 Sx , Sy"},
      /* a quote opened just before a separator leaves a space */
      {"\";", "S\"  ;"},
  };
  for (const Case &c : cases) EXPECT_EQ(parse_describe(c.text), c.atoms) << c.text;
}

TEST(Tokenizer, QuoteBytesOnlyQuoteTextThatIsNotUtf8) {
  ConsoleCapture cap;
  {
    /* Mac Roman text: the curly quotes become double quotes on conversion */
    Rules rules(0);
    EXPECT_EQ(parse_describe("\xD4" "a b" "\xD5" " x\x8E"), "Sa b Sx\xC3\xA9");
  }
  {
    /* U+0500 and U+0540 are D4 80 and D5 80 in UTF-8: never quotes */
    Rules rules(1);
    EXPECT_EQ(parse_describe("a\xD4\x80" "b c\xD5\x80"), "Sa\xD4\x80" "b Sc\xD5\x80");
    /* the published tokenizer judges each byte where it stands */
    char text[] = "\xD4" "a b" "\xD5";
    char *p = text;
    char buf[32768];
    long pos = 0;
    t_atom a;
    ASSERT_EQ(readatom(buf, &p, &pos, (long)strlen(text), &a), 1);
    EXPECT_EQ(describe(a), "Sa b");
  }
}

TEST(Tokenizer, EmptyTextAndAddtext) {
  ConsoleCapture cap;
  List b;
  read_text(b, "a b");
  char *p = nullptr;
  EXPECT_EQ(binbuf_addtext(b, &p, 0), 0);
  EXPECT_EQ(describe(b), "Sa Sb");
  std::string more = "c; d, e";
  char *m = more.data();
  EXPECT_EQ(binbuf_addtext(b, &m, (long)more.size()), 0);
  EXPECT_EQ(describe(b), "Sa Sb Sc S; Sd S, Se");
  EXPECT_EQ(binbuf_text(b, &p, 0), 0);
  EXPECT_EQ(describe(b), "");
}

TEST(Tokenizer, LongTextFillsSeveralChunks) {
  ConsoleCapture cap;
  std::string text;
  for (int i = 0; i < 10000; i++) text += std::to_string(i) + (i % 7 == 6 ? ";\n" : " ");
  List b;
  ASSERT_EQ(read_text(b, text), 0);
  auto v = atoms_of(b);
  ASSERT_EQ(v.size(), 10000u + 10000u / 7);
  EXPECT_EQ(describe(v.back()), "L9999");
  /* a token longer than the token buffer is cut and read on as a new token */
  List c;
  read_text(c, std::string(40000, 'x'));
  auto w = atoms_of(c);
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(std::strlen(w[0].a_w.w_sym->s_name), 32767u);
  EXPECT_EQ(std::strlen(w[1].a_w.w_sym->s_name), 40000u - 32767u);
  /* the cut counts what an escape or a quote put in before the long run */
  for (const char *head : {"\\;", "a\"b\""}) {
    List d;
    read_text(d, head + std::string(40000, 'x'));
    auto u = atoms_of(d);
    ASSERT_EQ(u.size(), 2u) << head;
    const std::string first = u[0].a_w.w_sym->s_name;
    const size_t kept = first.size() - first.find('x');
    EXPECT_EQ(first.size(), 32767u) << head;
    EXPECT_EQ(std::strlen(u[1].a_w.w_sym->s_name), 40000u - kept) << head;
  }
}

/* A list whose block cannot grow past its room (a locked handle) takes
   the first chunk of a long text and fails on the second: the list is
   emptied, whole, and the failure reported. */
TEST(Tokenizer, FailedGrowthClearsTheList) {
  ConsoleCapture cap;
  std::string text;
  for (int i = 0; i < 9000; i++) text += "7 ";
  for (bool add : {false, true}) {
    List b;
    read_text(b, "a b");
    /* room for the first chunk only, then no more */
    ASSERT_EQ(sysmem_resizehandle(b.b->b_storage, 32768), 0);
    ASSERT_EQ(sysmem_resizehandle(b.b->b_storage, b.b->b_size), 0);
    sysmem_lockhandle(b.b->b_storage, 1);
    char *p = text.data();
    long r = add ? binbuf_addtext(b, &p, (long)text.size()) : binbuf_text(b, &p, (long)text.size());
    sysmem_lockhandle(b.b->b_storage, 0);
    EXPECT_EQ(r, 1) << add;
    EXPECT_EQ(b.b->b_count, 0) << add;
    EXPECT_EQ(b.b->b_dataoffset, 4) << add;
    EXPECT_EQ(b.b->b_size, 4) << add;
    EXPECT_EQ(atoms_of(b).size(), 0u) << add;
    ASSERT_FALSE(cap.texts().empty());
    EXPECT_EQ(cap.texts().back().rfind("couldn't grow binbuf to ", 0), 0u);
    read_text(b, "c 1");
    EXPECT_EQ(describe(b), "Sc L1");
  }
}

struct PrintCase {
  std::vector<t_atom> atoms;
  const char *text;
};

TEST(Printer, WordsSpacesAndEscapes) {
  ConsoleCapture cap;
  const PrintCase cases[] = {
      {{sym("foo"), lng(1), typed(ATOM_COMMA), sym("bar"), typed(ATOM_SEMICOLON), lng(2)}, "foo 1, bar;\r2"},
      {{sym("a b")}, "\"a b\""},
      {{sym("12")}, "\"12\""},
      {{sym("-3.5")}, "\"-3.5\""},
      {{sym("$1")}, "\\$1"},
      {{sym("a;b"), sym("a,b"), sym("a\\b"), sym("a\"b")}, "a\\;b a\\,b a\\\\b a\\\"b"},
      {{sym("a; b")}, "\"a; b\""},
      {{sym("0x1F"), sym("-."), sym("a\tb"), sym("a\nb")}, "\"0x1F\" \"-.\" \"a\tb\" \"a\nb\""},
      {{sym("5-"), sym("1.2.3"), sym("1e5"), sym("-")}, "5- 1.2.3 1e5 -"},
      {{typed(ATOM_DOLLAR, 3), dollsym("1-x"), dollsym("1 x")}, "$3 $1-x $1\\ x"},
      {{sym("")}, ""},
      {{typed(ATOM_SEMICOLON), typed(ATOM_SEMICOLON)}, ";\r;\r"},
      {{typed(99)}, "???"},
  };
  for (const PrintCase &c : cases) {
    List b;
    std::vector<t_atom> av = c.atoms;
    binbuf_insq(b, (long)av.size(), av.data(), true, false);
    EXPECT_EQ(print(b), c.text) << describe(c.atoms);
  }
}

TEST(Printer, FloatTextRules) {
  ConsoleCapture cap;
  struct FloatCase {
    float value;
    const char *corrected;
    const char *plain;
  };
  const FloatCase cases[] = {
      {1234.56f, "1234.56", "1234.560059"}, {2.99999f, "3.", "2.99999"},
      {-2.99999f, "-3.", "-2.99999"},       {2.9999f, "2.9999", "2.9999"},
      {0.999999f, "0.999999", "0.999999"},  {100.0f, "100.", "100."},
      {0.5f, "0.5", "0.5"},                 {99.99999f, "100.", "99.999992"},
      {2.12001f, "2.12", "2.120010"},       {2.40001f, "2.4", "2.400010"},
      {3.00001f, "3.", "3.000010"},         {7.59986f, "7.6", "7.599860"},
      {2.1298f, "2.1298", "2.1298"},        {-0.0f, "-0.", "-0."},
  };
  for (bool correction : {true, false}) {
    long prev = cmdlex_setfloatdisplaycorrection(correction);
    for (const FloatCase &c : cases) {
      List b;
      t_atom a = flt(c.value);
      binbuf_append(b, nullptr, 1, &a);
      std::string want = correction ? c.corrected : c.plain;
      /* without correction only the trailing zeros go */
      if (!correction) {
        size_t end = want.size();
        while (want.find('.') != std::string::npos && end > 0 && want[end - 1] == '0') end--;
        want.resize(end);
      }
      EXPECT_EQ(print(b), want) << c.value << " correction " << correction;
    }
    cmdlex_setfloatdisplaycorrection(prev);
  }
}

TEST(Printer, NumbersIgnoreTheProcessLocale) {
  ConsoleCapture cap;
  CommaLocale locale;
  if (!locale.name()) GTEST_SKIP() << "no locale with a decimal comma available";
  char probe[32];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  EXPECT_STREQ(probe, "1,5");
  List b;
  read_text(b, "1.5 -2.25 1234.56");
  EXPECT_EQ(describe(b), "F1.5 F-2.25 F1234.56");
  EXPECT_EQ(print(b), "1.5 -2.25 1234.56");
  t_atom f = flt(0.5);
  EXPECT_STREQ(atom_string(&f), "0.50");
}

/* Random lists of the kinds that must survive print-then-read.  The
   documented exceptions are left out: the empty symbol (prints as
   nothing), symbols beginning with "$0" (read back as argument
   references), objects (print as their class name), floats beyond 32-bit
   precision after correction, and symbols longer than a token. */
TEST(Printer, PrintThenReadGivesTheSameAtoms) {
  ConsoleCapture cap;
  std::mt19937 rng(1234);
  const char alphabet[] = "abcXYZ0123456789 ;,\\\".-$#\txe";
  auto pick = [&](int n) { return (int)(rng() % (unsigned)n); };
  for (int round = 0; round < 400; round++) {
    std::vector<t_atom> av;
    int n = 1 + pick(12);
    for (int i = 0; i < n; i++) {
      switch (pick(7)) {
        case 0: av.push_back(lng((long)(int32_t)rng())); break;
        case 1: av.push_back(flt(std::ldexp((double)(int32_t)rng(), -pick(40)))); break;
        case 2: av.push_back(typed(pick(2) ? ATOM_SEMICOLON : ATOM_COMMA)); break;
        case 3: av.push_back(typed(ATOM_DOLLAR, 1 + pick(9))); break;
        default: {
          std::string s;
          int len = 1 + pick(6);
          for (int k = 0; k < len; k++) s += alphabet[pick(sizeof alphabet - 1)];
          if (s.rfind("$0", 0) == 0) s = "x" + s;
          av.push_back(sym(s.c_str()));
        }
      }
    }
    List b;
    binbuf_insq(b, (long)av.size(), av.data(), true, false);
    std::string text = print(b);
    List back;
    ASSERT_EQ(read_text(back, text), 0);
    auto got = atoms_of(back);
    ASSERT_EQ(got.size(), av.size()) << text;
    for (size_t i = 0; i < av.size(); i++) {
      ASSERT_EQ(got[i].a_type, av[i].a_type) << text << " at " << i;
      if (av[i].a_type == ATOM_FLOAT) {
        float want = av[i].a_w.w_float;
        EXPECT_NEAR(got[i].a_w.w_float, want, 1e-3 + std::fabs(want) * 1e-6) << text;
      } else if (av[i].a_type == ATOM_SYMBOL) {
        EXPECT_EQ(got[i].a_w.w_sym, av[i].a_w.w_sym) << text;
      } else if (av[i].a_type == ATOM_LONG || av[i].a_type == ATOM_DOLLAR) {
        EXPECT_EQ(got[i].a_w.w_long, av[i].a_w.w_long) << text;
      }
    }
  }
}

/* A dollar form escapes more than its leading backslash: with only that,
   each of these would read back split at its ";", "," or space. */
TEST(Printer, DollarFormsEscapeWhatWouldSplitThem) {
  ConsoleCapture cap;
  const PrintCase cases[] = {
      {{sym("$1;x")}, "\\$1\\;x"},
      {{sym("$2,y")}, "\\$2\\,y"},
      {{dollsym("1 x")}, "$1\\ x"},
      {{dollsym("1;x")}, "$1\\;x"},
  };
  for (const PrintCase &c : cases) {
    List b;
    std::vector<t_atom> av = c.atoms;
    binbuf_insq(b, (long)av.size(), av.data(), true, false);
    EXPECT_EQ(print(b), c.text) << describe(c.atoms);
    List back;
    ASSERT_EQ(read_text(back, print(b)), 0);
    auto got = atoms_of(back);
    ASSERT_EQ(got.size(), 1u) << c.text;
    EXPECT_EQ(got[0].a_type, av[0].a_type) << c.text;
    EXPECT_EQ(got[0].a_w.w_sym, av[0].a_w.w_sym) << c.text;
  }
}

TEST(Printer, DocumentedExceptions) {
  ConsoleCapture cap;
  List b;
  t_atom av[] = {sym("$0x"), sym("")};
  binbuf_insq(b, 2, av, true, false);
  EXPECT_EQ(print(b), "$0x ");
  List back;
  read_text(back, print(b));
  EXPECT_EQ(describe(back), "Y0x");
}

}  // namespace
