/* Operators, storage boxes and the creator: (box text, inputs, outputs). */
#include <gtest/gtest.h>

#include <algorithm>

#include "kernel/objects/upcalls.h"
#include "tests/builtins/box_fixture.h"
#include "tests/support/atom_words.h"

using boxtest::Box;

namespace {

const boxtest::Case kCases[] = {
    /* operators */
    {"+ 5", "3; 2.9", "0:int 8; 0:int 7"},
    {"+ 0.5", "3; bang", "0:float 3.5; 0:float 3.5"},
    {"- 2", "set 10; bang", "0:int 8"},
    {"/ 0", "7", "0:int 7"},
    {"/ 2", "@1 0; 7", "0:int 7"},
    {"/ 4.", "1", "0:float 0.25"},
    {"/ 0.", "1", "0:float inf"},
    {"% 3", "-7", "0:int -1"},
    {"% 2.5", "7", "0:float 2"},
    {"> 2.5", "3; 2", "0:int 1; 0:int 0"},
    {"<< 33", "1", "0:int 2"},
    {">> 1", "-8", "0:int -4"},
    {"&& 1", "0.5", "0:int 0"},
    {"|| 0", "0; 3", "0:int 0; 0:int 1"},
    {"* 2", "2147483647", "0:int -2"},
    {"+ 1", "2147483647", "0:int -2147483648"},
    {"/ -1", "-2147483648", "0:int -2147483648"},
    {"% -1", "-2147483648", "0:int 0"},
    {"== 3", "3; @1 4; bang", "0:int 1; 0:int 0"},
    {"& 6", "3", "0:int 2"},
    {"| 4", "3", "0:int 7"},
    {"!= 1.5", "1", "0:int 1"},
    {"- 0.5", "@1 1.5; 2", "0:float 0.5"},
    /* storage */
    {"i 5", "bang; 2.9; set 7; bang", "0:int 5; 0:int 2; 0:int 7"},
    {"int", "@1 4; bang", "0:int 4"},
    /* "send" with no target stores nothing */
    {"int 4", "send boxtest_unbound 9; send 5 9; bang", "0:int 4"},
    {"f 4", "send boxtest_unbound 9; send 5 9; bang", "0:float 4"},
    {"f", "bang; 3; @1 1.5; bang", "0:float 0; 0:float 3; 0:float 1.5"},
    {"f 2.5", "bang; in1 0.25; bang; @1 2; bang", "0:float 2.5; 0:float 0.25; 0:float 2"},
    {"accum 10", "@1 5; bang; @2 0.5; bang", "0:int 15; 0:int 8"},
    {"accum", "-2.5", "0:int -3"},
    {"accum 1.5", "@1 1; bang", "0:float 2.5"},
    /* "in1" and "in2" are messages of their own, not only inlets */
    {"accum 10", "in1 5; bang; in2 0.5; bang", "0:int 15; 0:int 8"},
    {"accum 1.5", "in1 1; bang; @2 2; in2 0.5; bang", "0:float 2.5; 0:float 2.5"},
    {"accum", "@2 3; in1 2; @2 1.5; bang", "0:int 3"},
    {"bag", "3; in1 1; 3; 4; 3; bang; cut; length", "0:int 4; 0:int 3; 0:int 3; 0:int 1"},
    {"bag x", "in1 1; 3; 3; length", "0:int 2"},
    {"bag", "in1 1; 5; 6; in1 0; 6; bang; clear; length", "0:int 5; 0:int 0"},
    /* 'list 1 2' is a pack of two integers */
    {"list 1 2", "7", "0:list 7 2"},
};

TEST(Boxes, TableOfBoxesInputsAndOutputs) {
  ConsoleCapture cap;
  // The row count comes from the array itself, so a new row in kCases runs without a change here.
  boxtest::run_cases(kCases, sizeof kCases / sizeof kCases[0]);
}

// "i" and "int" are two creation names for one class, and an object reports the class's name, not
// the word typed in the box. "f" and "float" work the same way.
TEST(Boxes, IntAndIBothMakeInt) {
  ConsoleCapture cap;
  Box a("int 5"), b("i 5"), f("f");
  EXPECT_EQ(object_classname(a.x), gensym("int"));
  EXPECT_EQ(object_classname(b.x), gensym("int"));
  EXPECT_EQ(object_classname(f.x), gensym("float"));
}

// The type of the argument picks the class: "+ 1" and "+ 0.5" make objects of two classes that
// both report "+". Code that needs to tell them apart must compare class pointers, because the
// name is ambiguous.
TEST(Boxes, FloatOperatorsShareTheIntegerName) {
  ConsoleCapture cap;
  Box i("+ 1"), f("+ 0.5");
  EXPECT_EQ(object_classname(f.x), gensym("+"));
  /* a lookup by name finds the integer class */
  t_class *c = class_findbyname(gensym("box"), gensym("+"));
  // Stops here on a failed lookup; with a null c the inequality below would hold and prove
  // nothing.
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(object_class(i.x), c);
  EXPECT_NE(object_class(f.x), c);
}

TEST(Boxes, BadArgumentsMakeNoObject) {
  ConsoleCapture cap;
  // Bitwise, shift and logical operators have no float form, so a float argument refuses the box
  // instead of being cut to an int.
  for (const char *text : {"& 1.5", "<< 0.5", "|| 2.5"}) {
    Box b(text);
    EXPECT_EQ(b.x, nullptr) << text;
  }
  Box acc("accum foo");
  EXPECT_EQ(acc.x, nullptr);
  auto lines = cap.lines();
  int intonly = 0, bad = 0;
  for (auto &l : lines) {
    // Kind 1 marks an error line. Matching text and kind together keeps an ordinary post with the
    // same words from being counted.
    if (l.text == "int only" && l.kind == 1) intonly++;
    if (l.text == "accum: bad input arg" && l.kind == 1) bad++;
  }
  // One line for each of the three operator texts: a refusal posts its reason once.
  EXPECT_EQ(intonly, 3);
  EXPECT_EQ(bad, 1);
}

TEST(Boxes, SendCallsTheBoundObject) {
  ConsoleCapture cap;
  Box target("i 0"), from("int"), bag("bag"), fl("f"), ftarget("f");
  // A symbol's s_thing is the receiver that "send" looks up by name, so this assignment is what
  // makes the target reachable.
  gensym("boxtest_target")->s_thing = target.x;
  gensym("boxtest_ftarget")->s_thing = ftarget.x;
  // Starts the shared log empty, so that the comparison below sees nothing but the messages of
  // this sequence.
  boxtest::log().clear();
  // "send" with a value stores it as well as passing it on: the target answers 9 at once and again
  // on its bang, and the later bang to the sender also gives 9.
  from.send("send boxtest_target 9");
  target.send("bang");
  from.send("bang");
  fl.send("send boxtest_ftarget 2");
  ftarget.send("bang");
  // A nonzero right inlet puts the bag in adding mode. Without it, 4 and 6 would be treated as
  // removals and the length sent below would be 0 instead of 2.
  bag.send("in1 1");
  bag.send("4");
  bag.send("6");
  // The words after the target name are a message to the bag itself, whose answer goes to the
  // target instead of the bag's outlet. The target therefore receives 2 and overwrites its stored
  // 9.
  bag.send("send boxtest_target length");
  target.send("bang");
    /* "int" and "float" send what they receive, so each target answers */
  std::vector<std::string> want = {"0:int 9",   "0:int 9", "0:int 9", "0:float 2",
                                   "0:float 2", "0:int 2", "0:int 2"};
  EXPECT_EQ(boxtest::log(), want);
  // A "send" without a target name is an error that gets posted, unlike an unbound name, which
  // leaves the stored value alone.
  from.send("send");
  bool posted = false;
  for (auto &l : cap.lines()) posted |= l.text == "missing or incorrect arguments to send";
  EXPECT_TRUE(posted);
  // Symbols outlast the test while the boxes are locals, so the names are unbound before the boxes
  // go out of scope; a later send to them would otherwise reach a dead object.
  gensym("boxtest_target")->s_thing = nullptr;
  gensym("boxtest_ftarget")->s_thing = nullptr;
}

TEST(Boxes, SendSkipsNamesBoundToNonObjectsAndEmptyDumps) {
  ConsoleCapture cap;
  Box from("int 3"), bag("bag"), plain("pack");
  static long record[4] = {1, 2, 3, 4}; /* a name bound to a plain record */
  // The cast lies about the type on purpose: s_thing can hold a pointer to something that is no
  // object, and "send" has to find that out before it calls a method through it.
  gensym("boxtest_plain")->s_thing = (t_object *)(void *)record;
  gensym("boxtest_noint")->s_thing = plain.x;
  from.send("send boxtest_plain 9");
  bag.send("send boxtest_plain");
  bag.send("send boxtest_plain length");
  // The sends must not have treated the record as an object and written to its head.
  EXPECT_EQ(record[0], 1);
  // Drops whatever the sends above posted, so the emptiness check below covers the two empty dumps
  // alone.
  cap.clear();
  bag.send("send boxtest_noint"); /* an empty bag sends nothing: no lookup, no complaint */
  bag.send("send boxtest_noint other");
  EXPECT_TRUE(cap.lines().empty());
  gensym("boxtest_plain")->s_thing = nullptr;
  gensym("boxtest_noint")->s_thing = nullptr;
}

// In assist(1, n) the 1 asks about inlet n, and in assist(2, n) the 2 asks about outlet n. The
// leading blanks in some texts belong to the strings.
TEST(Boxes, AssistanceTexts) {
  ConsoleCapture cap;
  Box plus("+ 5"), acc("accum"), bag("bag");
  EXPECT_EQ(plus.assist(1, 0), "Set Left Operand, Trigger the Calculation");
  EXPECT_EQ(plus.assist(1, 1), "Set Right Operand");
  EXPECT_EQ(plus.assist(2, 0), "Result"); /* no box: no operator text */
  EXPECT_EQ(acc.assist(1, 2), " Multiplies Current Value by Input");
  EXPECT_EQ(bag.assist(2, 0), " Output for Items When bang is Received");
}

// Order is the point here. The trigger fires its right outlet first, so for 2 the sum 102 is
// already stored in pack's right inlet when 2 reaches the left one and sends "2 102". Fired the
// other way round, each line would show the previous sum.
TEST(Network, TriggerFeedsPlusAndPackIntoPrint) {
  ConsoleCapture cap;
  zek_kernel_init();
  auto make = [](const char *text) { return boxtest::make_box(text); };
  t_object *tr = make("t i i"), *add = make("+ 100"), *pk = make("pack 0 0"), *out = make("print net");
  ASSERT_TRUE(tr && add && pk && out);
  EXPECT_EQ(outlet_add(outlet_nth(tr, 1), add), 0);
  // Connects to pack's second inlet, which stores without sending; connecting to pk itself would
  // mean its left, triggering inlet.
  EXPECT_EQ(outlet_add(outlet_nth(add, 0), (t_object *)inlet_nth(pk, 1)), 0);
  EXPECT_EQ(outlet_add(outlet_nth(tr, 0), pk), 0);
  EXPECT_EQ(outlet_add(outlet_nth(pk, 0), out), 0);
  cap.clear();
  for (long n : {1L, 2L, 3L}) boxtest::send_text(tr, std::to_string(n).c_str());
  auto lines = cap.lines();
  std::vector<std::string> texts;
  for (auto &l : lines) {
    // A printed line carries the box that posted it, so the source is checked along with the text.
    EXPECT_EQ(l.obj, out);
    texts.push_back(l.text);
  }
  std::vector<std::string> want = {"1 101", "2 102", "3 103"};
  EXPECT_EQ(texts, want);
  for (t_object *x : {tr, add, pk, out}) freeobject(x);
}

TEST(Creator, ExpressionBoxesAreRowsOfTheTable) {
  ConsoleCapture cap;
  zek_kernel_init();
  /* box text keeps "$i1" as a plain word, as the box maker hands it over */
  std::vector<t_atom> expr = text_atoms("$i1 + $i2");
  std::vector<t_atom> cond = text_atoms("$i1 > 2 then 1 else 0");
  // The creator is the object bound to "#N". A class name sent to it as a message, with the box
  // arguments behind it, returns the new object.
  t_object *creator = gensym("#N")->s_thing;
  t_object *e = (t_object *)typedmess(creator, gensym("expr"), (long)expr.size(), expr.data());
  t_object *i = (t_object *)typedmess(creator, gensym("if"), (long)cond.size(), cond.data());
  ASSERT_NE(e, nullptr);
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(object_classname(e), gensym("expr"));
  EXPECT_EQ(object_classname(i), gensym("if"));
  freeobject(e);
  freeobject(i);
}

/* the catch-all row hands unknown names to the loader */
std::vector<std::string> g_loaded;
// Stands in for the loader hook: it notes the name and arguments as one line and returns null, so
// the box under test ends up without an object.
void *record_loader(t_symbol *s, long ac, t_atom *av) {
  std::string t = s->s_name;
  for (long i = 0; i < ac; i++) t += " " + boxtest::atom_text(av[i]);
  g_loaded.push_back(t);
  return nullptr;
}

TEST(Creator, UnknownNamesReachTheLoader) {
  ConsoleCapture cap;
  // The hook is a global shared by the whole process, so the old value is kept here and put back
  // before the checks.
  auto shell = zek::g_upcalls.newload_unknown;
  zek::g_upcalls.newload_unknown = record_loader;
  g_loaded.clear();
  // "frobnicate" has no row of its own and falls to the catch-all. "vtable" has a row, but its
  // request arrives at the loader under the name "table".
  Box a("frobnicate 1"), v("vtable foo");
  zek::g_upcalls.newload_unknown = shell;
  EXPECT_EQ(a.x, nullptr);
  std::vector<std::string> want = {"frobnicate 1", "table foo"};
  EXPECT_EQ(g_loaded, want);
  Box none("frobnicate");
  EXPECT_EQ(none.x, nullptr);
  bool posted = false;
  /* with the shell's loader back, it says what it could not find */
  for (auto &l : cap.lines()) posted |= l.text == "frobnicate: No such object" && l.kind == 1;
  EXPECT_TRUE(posted);
}

TEST(Creator, ClassNameTableAndReSend) {
  ConsoleCapture cap;
  // Arguments are class name, file name and help name; ps_nothing as the help name means the file
  // name serves for help too, as the lookups below show.
  nametab_add(gensym("boxtest_foo"), gensym("pack"), ps_nothing);
  nametab_add(gensym("boxtest_bar"), gensym("plus"), ps_nothing);
  char buf[256];
  EXPECT_EQ(nametab_filename(buf, gensym("boxtest_foo")), 1);
  EXPECT_STREQ(buf, "pack");
  EXPECT_EQ(nametab_helpname(buf, gensym("boxtest_foo")), 1);
  EXPECT_STREQ(buf, "pack");
  // An unknown name gives 0 from both lookups, yet the buffers differ: the file lookup copies the
  // name itself, the help lookup leaves an empty string.
  EXPECT_EQ(nametab_filename(buf, gensym("boxtest_unknown")), 0);
  EXPECT_STREQ(buf, "boxtest_unknown");
  EXPECT_EQ(nametab_helpname(buf, gensym("boxtest_unknown")), 0);
  EXPECT_STREQ(buf, "");
  // Creation goes through the table: "boxtest_foo" is sent again as "pack" with its arguments. A
  // mapping to a name the creator does not know makes nothing.
  Box foo("boxtest_foo 1 2"), bar("boxtest_bar");
  ASSERT_NE(foo.x, nullptr);
  EXPECT_EQ(object_classname(foo.x), gensym("pack"));
  EXPECT_EQ(bar.x, nullptr); /* the creator has no row "plus" */

  nametab_add(gensym("boxtest_c1"), gensym("boxtest_file"), gensym("boxtest_help"));
  nametab_add(gensym("boxtest_c2"), gensym("boxtest_file"), ps_nothing);
  // The count is the two classes registered for the file plus the file's own name, which is why an
  // unregistered file still counts 1.
  EXPECT_EQ(nametab_objectcount("boxtest_file"), 3);
  EXPECT_EQ(nametab_objectcount("boxtest_nofile"), 1);
  t_symbol *out = nullptr;
  // Indexes start at 0 in order of registration, with the file's own name last: 0 is c1, 1 is c2,
  // 2 is the file. Index 3 is past the end and returns 0, but still leaves the file name in out.
  EXPECT_EQ(nametab_objectname_index("boxtest_file", 1, &out), 1);
  EXPECT_EQ(out, gensym("boxtest_c2"));
  EXPECT_EQ(nametab_objectname_index("boxtest_file", 2, &out), 1);
  EXPECT_EQ(out, gensym("boxtest_file"));
  EXPECT_EQ(nametab_objectname_index("boxtest_file", 3, &out), 0);
  EXPECT_EQ(out, gensym("boxtest_file"));
  // The extension is ignored in the match, and the first registered class is the answer.
  EXPECT_EQ(nametab_objectname("boxtest_file.qzo", &out), 1);
  EXPECT_EQ(out, gensym("boxtest_c1"));
  EXPECT_EQ(nametab_helpname(buf, gensym("boxtest_c1")), 1);
  EXPECT_STREQ(buf, "boxtest_help");
  /* the operators register their file names */
  EXPECT_EQ(nametab_filename(buf, gensym("/")), 1);
  EXPECT_STREQ(buf, "div");

  /* the caller's buffer holds a file name: a longer name is cut to one */
  std::string word(3000, 'q'), help(1000, 'h');
  nametab_add(gensym("boxtest_longhelp"), gensym(word.c_str()), gensym(help.c_str()));
  // The '#' filling shows how far a lookup writes into a buffer larger than it may use.
  std::vector<char> name(4096, '#');
  EXPECT_EQ(nametab_filename(name.data(), gensym(word.c_str())), 0);
  EXPECT_EQ(std::string(name.data()), word.substr(0, ZEK_FILENAME_CHARS - 1));
  // This is the first character past ZEK_FILENAME_CHARS. The text takes one less than that and the
  // terminating zero the last place, so the filler here must survive.
  EXPECT_EQ(name[ZEK_FILENAME_CHARS], '#');
  EXPECT_EQ(nametab_filename(name.data(), gensym("boxtest_longhelp")), 1);
  EXPECT_EQ(strlen(name.data()), (size_t)ZEK_FILENAME_CHARS - 1);
  EXPECT_EQ(nametab_helpname(name.data(), gensym("boxtest_longhelp")), 1);
  EXPECT_EQ(std::string(name.data()), help.substr(0, ZEK_FILENAME_CHARS - 1));
}

TEST(Creator, TableHoldsTheBuiltInRowsInOrder) {
  zek_kernel_init();
  t_messlist *ml = qnew_getclass();
  ASSERT_NE(ml, nullptr);
  // Entry 0 of the list holds the class pointer in its m_sym field, not a symbol. That is why the
  // loop below starts at 1; reading entry 0 as a name would misread a class as a symbol.
  t_class *c = (t_class *)ml[0].m_sym;
  std::vector<std::string> names;
  for (long i = 1; i < c->c_messcount; i++)
    if (ml[i].m_sym) names.push_back(ml[i].m_sym->s_name);
  /* every row whose class this build holds, in table order */
  const std::vector<std::string> linked = {
      "anything", "vpatcher", "print", "i", "int", "f", "float", "pack", "unpack", "swap",
      "fswap", "trigger", "t", "list", "change", "+", "-", "*", "/", ">", ">=", "<", "<=",
      "==", "!=", "&", "|", "&&", "||", "%", "<<", ">>", "gate", "random", "switch", "abs",
      "bangbang", "b", "select", "sel", "expr", "vtable", "accum", "bag", "if", "messfilt",
      "route"};
  std::vector<std::string> seen;
  // Rows outside the expected list are passed over, so extra rows do not fail the test, while a
  // missing, repeated or moved one does.
  for (const std::string &n : names)
    if (std::find(linked.begin(), linked.end(), n) != linked.end()) seen.push_back(n);
  EXPECT_EQ(seen, linked);
}

}  // namespace
