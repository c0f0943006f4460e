/*
 * Parses text into atom buffers, edits, saves and evaluates them, and compares the results as
 * short strings. There a leading letter gives the type and the rest the value: L long, F float, S
 * symbol, D dollar number, Y dollar symbol. Calls such as append and replace take the address of
 * the buffer pointer, so a test must go on with the pointer they leave behind.
 */
#include <gtest/gtest.h>

#include "tests/kernel/text_helpers.h"

namespace {

std::string describe(t_atombuf *x) {
  return ::describe(std::vector<t_atom>(x->a_argv, x->a_argv + x->a_argc));
}

// The buffer goes in by address so that the parse can hand back another one; the caller frees the
// result with atombuf_free.
t_atombuf *from_text(const std::string &text) {
  t_atombuf *x = atombuf_new(0, nullptr);
  char *p = const_cast<char *>(text.data());
  atombuf_text(&x, &p, (long)text.size());
  return x;
}

std::string print(t_atombuf *x) {
  t_handle h = sysmem_newhandle(0);
  long len = -1;
  long r = atombuf_totext(x, h, &len);
  std::string s = r ? "<failed>" : std::string(*h, (size_t)len);
  // The handle fits the text exactly, with no room for a terminator, which is why the string is
  // built from len. An empty text or a failure leaves one byte.
  EXPECT_EQ(sysmem_handlesize(h), r ? 1 : (len ? len : 1));
  sysmem_freehandle(h);
  return s;
}

TEST(Atombuf, TextInAndOut) {
  ConsoleCapture cap;
  t_atombuf *x = atombuf_new(-3, nullptr);
  EXPECT_EQ(atombuf_count(x), 0);
  atombuf_free(x);

  x = from_text("");
  EXPECT_EQ(atombuf_count(x), 0);
  atombuf_free(x);

  x = from_text("metro 100");
  EXPECT_EQ(describe(x), "Smetro L100");
  atombuf_free(x);

  x = from_text("set 1, \"a b\" 2.5; $1 \\$2 #1");
  // The backslash keeps $2 a plain symbol where the bare $1 becomes a dollar atom. Printing puts
  // the backslash and the quotes back, so the text would parse the same way again.
  EXPECT_EQ(describe(x), "Sset L1 , Sa b F2.5 ; D1 S$2 S#1");
  EXPECT_EQ(print(x), "set 1, \"a b\" 2.5;\r$1 \\$2 #1");
  atombuf_free(x);
}

TEST(Atombuf, TextLongerThanOneChunkIsKeptWhole) {
  ConsoleCapture cap;
  std::string text;
  for (int i = 0; i < 9000; i++) text += std::to_string(i) + " ";
  t_atombuf *x = from_text(text);
  ASSERT_EQ(atombuf_count(x), 9000);
  EXPECT_EQ(x->a_argv[0].a_w.w_long, 0);
  EXPECT_EQ(x->a_argv[8999].a_w.w_long, 8999);
  atombuf_free(x);
}

TEST(Atombuf, Misc) {
  ConsoleCapture cap;
  struct Case {
    const char *text;
    long flags;
  };
  // 1 marks a first word of p or patcher, 2 a comma or semicolon with more after it, so the
  // trailing one in "a b;" does not count. "p a; b" has both: 1 + 2 = 3.
  const Case cases[] = {{"p sub", 1}, {"patcher", 1}, {"set 1, set 2", 2}, {"a b;", 0}, {"p a; b", 3}, {"", 0}};
  for (const Case &c : cases) {
    t_atombuf *x = from_text(c.text);
    EXPECT_EQ(atombuf_misc(x), c.flags) << c.text;
    atombuf_free(x);
  }
}

TEST(Atombuf, ReplacePoundArgs) {
  ConsoleCapture cap;
  t_atombuf *x = from_text("#1 #2-x #3 plain");
  // #1 means args[1], not args[0], so it gives 5; #3 lies past the three arguments and gives 0. A
  // second run finds nothing to replace and returns 0.
  t_atom args[] = {lng(0), lng(5), sym("foo")};
  EXPECT_EQ(atombuf_replacepoundargs(x, 3, args), 1);
  EXPECT_EQ(describe(x), "L5 Sfoo-x L0 Splain");
  EXPECT_EQ(atombuf_replacepoundargs(x, 3, args), 0);
  atombuf_free(x);
}

TEST(Atombuf, EditingNormalisesTheAddedAtoms) {
  ConsoleCapture cap;
  t_atom av[] = {sym("a"), sym("$1")};
  // Creation stores "$1" as a plain symbol, whereas append and prepend convert what they add: ";"
  // becomes a separator and "$2x" a dollar symbol.
  t_atombuf *x = atombuf_new(2, av);
  EXPECT_EQ(describe(x), "Sa S$1");
  t_atom more[] = {sym(";"), sym("b\\,c")};
  atombuf_append(&x, nullptr, 2, more);
  EXPECT_EQ(describe(x), "Sa S$1 ; Sb,c");
  t_atom front[] = {sym("$2x")};
  atombuf_prepend(&x, nullptr, 1, front);
  EXPECT_EQ(describe(x), "Y2x Sa S$1 ; Sb,c");
  // Converts atoms already held: the symbol "$1" becomes a dollar atom and the count stays at
  // five.
  atombuf_set(x, 0, 0);
  EXPECT_EQ(describe(x), "Y2x Sa D1 ; Sb,c");
  atombuf_replace(&x, nullptr, 1, more + 1);
  EXPECT_EQ(describe(x), "Sb,c");

  t_atom a;
  long i = 0;
  EXPECT_EQ(atombuf_next(x, &i, &a), 0);
  EXPECT_EQ(atombuf_next(x, &i, &a), 1);
  EXPECT_EQ(atombuf_firstatom(x, &a), 0);
  atombuf_free(x);
}

TEST(Atombuf, SaveAndTable) {
  ConsoleCapture cap;
  t_atombuf *x = from_text("$1 ; a\\;b , $1-x 3");
  t_atom out[8];
  atombuf_save(x, out, 8);
  // Saving leaves only plain types, so the semicolon inside a symbol gets a backslash to tell it
  // from a real separator. Six atoms were written; the last two slots are unset and not compared.
  EXPECT_EQ(::describe(std::vector<t_atom>(out, out + 6)), "S$1 S; Sa\\;b S, S$1-x L3");
  atombuf_free(x);

  t_atom tab[] = {sym("table"), lng(4), lng(5), sym("x")};
  t_handle h = nullptr;
  long count = 0;
  // The two longs after the name are counted, and the symbol behind them causes the message. A
  // name that does not match returns 1.
  EXPECT_EQ(atombuf_gethandle(4, tab, &h, &count, gensym("table")), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(cap.texts().back(), "extra baggage after table");
  sysmem_freehandle(h);
  EXPECT_EQ(atombuf_gethandle(4, tab, &h, &count, gensym("other")), 1);
}

TEST(Atombuf, FromBinbuf) {
  ConsoleCapture cap;
  List b;
  read_text(b, "a 1; b 2.5");
  long ti = 0, doff = 0;
  t_atom a;
  // Reading "a" moves both offsets past it, so the conversion starts at the 1.
  binbuf_getatom(b, &ti, &doff, &a);
  t_atombuf *x = atombuf_frombinbuf(b, ti, doff);
  EXPECT_EQ(describe(x), "L1 ; Sb F2.5");
  atombuf_free(x);
}

/* Records what a message box would send on. */
struct Sink {
  t_object ob;
  // Both pointers are borrowed from the test's locals, so the sink must not free them.
  std::vector<std::string> *got;
  t_atombuf **text; /* replaced by "set", as a message box does */
};

void *sink_anything(Sink *x, t_symbol *s, long ac, t_atom *av) {
  std::string line = s->s_name;
  for (long i = 0; i < ac; i++) line += " " + ::describe(av[i]);
  x->got->push_back(line);
  // Runs while atombuf_eval is still sending from this same buffer.
  if (s == gensym("set") && x->text) atombuf_replace(x->text, nullptr, (short)ac, av);
  return nullptr;
}

TEST(Atombuf, EvalSeesArgumentsFromOne) {
  ConsoleCapture cap;
  static t_class *c = [] {
    t_class *k = class_new("abufsink", nullptr, nullptr, sizeof(Sink), nullptr, 0);
    class_addmethod(k, (method)(void (*)(void))sink_anything, "anything", ATOM_VARIABLE, 0);
    return k;
  }();
  std::vector<std::string> got;
  Sink *s = (Sink *)object_alloc(c);
  s->got = &got;
  // $1 here is args[0], unlike the # replacement above. $0 turns into 0, and #1 is left alone.
  t_atombuf *x = from_text("set $1 $2, $0-a #1, bang");
  s->text = &x;
  t_atom args[] = {sym("hello"), lng(4)};
  atombuf_eval(x, 2, args, &s->ob);
  /* the first message replaced the box text; the rest still went out */
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], "set Shello L4");
  EXPECT_EQ(got[1], "0-a S#1");
  EXPECT_EQ(got[2], "bang");
  EXPECT_EQ(describe(x), "Shello L4");
  got.clear();

  t_atombuf *y = from_text("$1");
  // Without arguments $1 goes out unchanged as the message name, not as 0.
  atombuf_eval(y, 0, nullptr, &s->ob);
  EXPECT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], "$1");
  atombuf_free(y);
  atombuf_free(x);
  freeobject(s);
}

}  // namespace
