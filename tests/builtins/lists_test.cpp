/*
 * Drives the pack, unpack, trigger and swap boxes with typed messages and compares what leaves
 * their outlets with expected text. Most behaviour sits in one table of box text, inputs and
 * expected log, which a shared runner works through. A log entry reads as outlet number, colon,
 * message, in the order of sending, so right-to-left output is part of the check. The other tests
 * build boxes directly to look at shapes, class identity, console lines, named sends, preset
 * storage and assistance texts. Symbol bindings outlive a box, so a test that binds a name clears
 * it again.
 */
#include <gtest/gtest.h>

#include "tests/builtins/box_fixture.h"

using boxtest::Box;
using boxtest::Case;

// Inputs are separated by "; " and "@1" sends to the second inlet instead of the first. In "pack i
// f" given "2.7; @1 4", the int slot cuts 2.7 to 2 and the list leaves at once, so the later 4 is
// stored but not seen: "list 2 0". With "set 3 4; nth 2; nth 0; nth 3", "set" stores in silence
// and "nth" counts from 1, so of the three requests only "nth 2" answers, with 4.
static const Case kListCases[] = {
    /* pack: the left inlet sends, the others only store */
    {"pack 1 2.5 foo", "7", "0:list 7 2.5 foo"},
    {"pack foo 1", "@1 3; bang", "0:foo 3"},
    {"pack", "set 4 5", ""},
    {"pack", "set 4 5; bang", "0:list 4 5"},
    {"pack", "@1 9; @1 bang; 3", "0:list 3 9"},
    {"pack 0 0", "set 3 4; nth 2; nth 0; nth 3", "0:int 4"},
    {"pack 0 0.5 s", "nth 2; nth 3", "0:float 0.5; 0:s"},
    {"pack i f", "2.7; @1 4", "0:list 2 0"},
    {"pack i f", "@1 4; -2.7", "0:list -2 4"},
    {"pack 0 foo", "@1 5; bang", "0:list 0 "},
    {"pack 0 foo", "@1 symbol bar; symbol baz; bang", "0:list 0 bar; 0:list 0 bar"},
    {"pack 0 0 0", "@1 7 8 9 10; bang", "0:list 0 7 8"},
    {"pack 0 0 0", "list 1.9 x 3", "0:list 1 0 3"},
    {"pack 0 0", "@1 set 6; bang", "0:list 0 6"},
    {"pack foo 0 0", "bar 2 3", "0:bar 2 3"},
    {"pack 0 0 0", "bar 2 3", "0:list 0 2 3"},
    {"pack 0 foo 0", "@1 bar 4; bang", "0:list 0 bar 4"},
    {"pack 0 0", "list", "0:list 0 0"},
    /* unpack: right to left, each element in its own kind */
    {"unpack 0 0 0", "1 2", "1:int 2; 0:int 1"},
    {"unpack s 0", "foo 7", "1:int 7; 0:foo"},
    {"unpack", "1 2 3", "1:int 2; 0:int 1"},
    {"unpack f i", "3 4.9", "1:int 4; 0:float 3"},
    {"unpack 0 0", "x 2.5", "1:int 2; 0:int 0"},
    {"unpack s s", "1.5 y", "1:y; 0:float 1.5"},
    {"unpack 0 0", "1 2; bang", "1:int 2; 0:int 1; 1:int 2; 0:int 1"},
    {"unpack 0 0", "9", "0:int 9"},
    /* trigger: right to left, each outlet its own conversion */
    {"t b i", "5", "1:int 5; 0:bang"},
    {"t l s", "foo 1", "1:foo 1; 0:foo 1"},
    {"t l s", "3", "1:; 0:list 3"},
    {"t 1 f", "2", "1:float 2; 0:int 1"},
    {"t", "2.7", "1:int 2; 0:int 2"},
    {"t l l", "2.5; bang", "1:list 2.5; 0:list 2.5; 1:bang; 0:bang"},
    {"t s", "bang; symbol x", "0:bang; 0:symbol x"},
    {"t l", "1 2 3; a b", "0:list 1 2 3; 0:a b"},
    {"t #1 #2", "4; 1.5; foo 2; 3 4", "1:int 4; 0:int 4; 1:float 1.5; 0:float 1.5; 1:foo 2; 0:foo 2; 1:int 3; 0:int 3"},
    {"t foo 2.5 i", "x 1", "2:int 0; 1:float 2.5; 0:foo"},
    {"t i f", "list", ""},
    {"t ii b", "3", "1:bang; 0:ii"},
    /* swap: left value out of the right outlet first */
    {"swap 3", "5", "1:int 5; 0:int 3"},
    {"fswap 3", "5", "1:float 5; 0:int 3"},
    {"swap", "@1 7; 2.9", "1:int 2; 0:int 7"},
    {"swap 1.5", "2; @1 0.25; bang", "1:int 2; 0:float 1.5; 1:int 2; 0:float 0.25"},
    {"fswap", "2.5", "1:float 2.5; 0:int 0"},
    {"swap foo", "1", "1:int 1; 0:int 0"},
};

TEST(ListBoxes, TableOfInputsAndOutlets) { boxtest::run_cases(kListCases, std::size(kListCases)); }

TEST(ListBoxes, OutletsAndInletsCount) {
  zek_kernel_init();
  // Each row is the box text, then its inlet count, then its outlet count. The bare names pin the
  // defaults: pack alone has two inlets, unpack and t alone have two outlets.
  static const boxtest::Shape kShapes[] = {
      {"pack", 2, 1},   {"pack 1 2 3 4", 4, 1}, {"unpack", 1, 2}, {"unpack a b c", 1, 3},
      {"t", 1, 2},      {"t b b b", 1, 3},      {"swap", 2, 2},   {"fswap 1.", 2, 2},
  };
  // A fatal failure inside a helper only leaves the helper, so this wrapper is what ends the test.
  ASSERT_NO_FATAL_FAILURE(boxtest::check_shapes(kShapes, std::size(kShapes)));
  Box t("t b i f foo getx");
  // The null entry stands for an outlet whose o_type is null, that is, one with no fixed message
  // type.
  const char *types[] = {"bang", "int", "float", "foo", nullptr};
  for (long i = 0; i < 5; i++) {
    // gensym gives one symbol per name, which is why comparing pointers is enough here.
    t_symbol *want = types[i] ? gensym(types[i]) : nullptr;
    EXPECT_EQ(outlet_nth(t.x, i)->o_type, want) << i;
  }
}

// Both names make objects of one class that reports itself as "swap", so the class name cannot
// tell them apart. The difference shows in the output: given 5, "swap 3" sends int 5 from the
// right outlet and "fswap 3" sends float 5.
TEST(ListBoxes, FswapIsASwapWithAFloatLeftValue) {
  Box s("swap"), f("fswap");
  ASSERT_TRUE(s.x && f.x);
  EXPECT_EQ(object_classname(f.x), gensym("swap"));
  EXPECT_EQ(object_class(f.x), object_class(s.x));
}

TEST(ListBoxes, SwapWarnsOfExtraArguments) {
  // The capture has to exist before the box, because the warning is posted while the box is being
  // made.
  ConsoleCapture cap;
  Box b("swap 1 2");
  ASSERT_EQ(cap.texts().size(), 1u);
  EXPECT_EQ(cap.lines()[0].kind, 2);
  EXPECT_EQ(cap.texts()[0], "swap: too many arguments");
  // The surplus argument costs only a warning: the box works, with the first argument, 1, as its
  // stored value.
  EXPECT_EQ(boxtest::run(b, "5"), "1:int 5; 0:int 1");
}

/* The receiver of pack's "send": a recorder bound to a name. */
TEST(ListBoxes, PackSendReachesTheBoundObject) {
  ConsoleCapture cap;
  // The label 9 keeps what the bound receiver gets apart from entries of the box's own outlet,
  // which are logged as 0.
  boxtest::Recorder *r = boxtest::recorder_new(9);
  t_symbol *name = gensym("packsend_target");
  name->s_thing = &r->ob;
  {
    Box b("pack 1 2");
    EXPECT_EQ(boxtest::run(b, "send packsend_target"), "9:list 1 2");
    // The right inlet only stores, so the same words arriving there are not a command and reach
    // nobody.
    EXPECT_EQ(boxtest::run(b, "@1 send packsend_target"), "");
    // An unbound name is passed over without a console line, unlike the number below, which is an
    // error reported against the box.
    EXPECT_EQ(boxtest::run(b, "send unbound_name_for_pack"), "");
    EXPECT_TRUE(cap.texts().empty());
    EXPECT_EQ(boxtest::run(b, "send 3"), "");
    ASSERT_EQ(cap.lines().size(), 1u);
    EXPECT_EQ(cap.lines()[0].kind, 1);
    EXPECT_EQ(cap.lines()[0].text, "missing or incorrect arguments to send");
    EXPECT_EQ(cap.lines()[0].obj, b.x);
  }
  {
    // A leading symbol becomes the message's selector, so the receiver gets "go 2" and not "list
    // go 2".
    Box b("pack go 2");
    EXPECT_EQ(boxtest::run(b, "send packsend_target"), "9:go 2");
  }
  /* a name bound to something that is not an object gets nothing */
  static int not_an_object[16];
  // Static storage starts as zeros, so the memory is readable but carries nothing that marks it as
  // an object.
  name->s_thing = (t_object *)(void *)not_an_object;
  {
    Box b("pack 1 2");
    EXPECT_EQ(boxtest::run(b, "send packsend_target"), "");
  }
  // The name must be unbound before the recorder is freed, or the symbol would be left pointing at
  // released memory.
  name->s_thing = nullptr;
  freeobject(r);
}

/* The preset entry is sized to the pack: a long pack neither overruns a
   buffer nor loses elements. */
TEST(ListBoxes, PackPresetEntryHoldsEveryElement) {
  ConsoleCapture cap;
  for (long count : {2L, 200L}) {
    std::string text = "pack";
    // Each element equals its index, so a lost, repeated or misplaced one shows up in the
    // comparison below.
    for (long i = 0; i < count; i++) text += " " + std::to_string(i);
    Box b(text.c_str());
    t_binbuf *store = binbuf_new();
    // The box finds the store through this symbol's binding. It is set only around the one
    // message, so nothing else can write into the store.
    gensym("_preset")->s_thing = (t_object *)store;
    typedmess(b.x, gensym("preset"), 0, nullptr);
    gensym("_preset")->s_thing = nullptr;
    long ti = 0, di = 0;
    t_atom a;
    std::vector<t_atom> got;
    // ti and di are the read position, carried from call to call; a nonzero result ends the loop
    // when the store runs out before a semicolon.
    while (!binbuf_getatom(store, &ti, &di, &a)) {
      if (a.a_type == ATOM_SEMICOLON) break;
      got.push_back(a);
    }
    // Three atoms come before the elements: the box itself, "pack" and "list". The long pack
    // therefore gives 203 atoms ahead of the semicolon. This has to be an ASSERT because the lines
    // below index into the vector.
    ASSERT_EQ((long)got.size(), count + 3) << count;
    EXPECT_EQ(got[0].a_type, ATOM_OBJECT);
    EXPECT_EQ(got[0].a_w.w_obj, b.x);
    EXPECT_EQ(boxtest::atom_text(got[1]), "pack");
    EXPECT_EQ(boxtest::atom_text(got[2]), "list");
    for (long i = 0; i < count; i++) EXPECT_EQ(got[3 + i].a_w.w_long, i);
    freeobject((t_object *)store);
  }
  /* no store, or something else bound: nothing happens */
  Box b("pack");
  typedmess(b.x, gensym("preset"), 0, nullptr);
  EXPECT_TRUE(cap.texts().empty());
}

TEST(ListBoxes, Assistance) {
  zek_kernel_init();
  Box p("pack 1 2.5 foo");
  EXPECT_EQ(p.assist(1, 0), "int to be Element 1 In List, Causes Output");
  EXPECT_EQ(p.assist(1, 1), "float to be Element 2 In List");
  EXPECT_EQ(p.assist(1, 2), "symbol to be Element 3 In List");
  EXPECT_EQ(p.assist(2, 0), "Combined list from Inputs");
  Box u("unpack 0 0");
  EXPECT_EQ(u.assist(1, 0), "List to be Unpacked");
  EXPECT_EQ(u.assist(2, 1), "Element 2 of List");
  Box t("t 3 1.5 foo #1 i f s l b");
  EXPECT_EQ(t.assist(1, 0), "Message to be Fanned to Multiple Outputs");
  // The number tells when an outlet fires, counted from the right: of nine outlets the leftmost is
  // 9 because it sends last. A constant is shown by its value, a float with six decimals, and a
  // type letter by its full word.
  const char *want[] = {"Output Order 9 (3)",        "Output Order 8 (1.500000)", "Output Order 7 (foo)",
                        "Output Order 6 (anything)", "Output Order 5 (int)",      "Output Order 4 (float)",
                        "Output Order 3 (symbol)",   "Output Order 2 (list)",     "Output Order 1 (bang)"};
  for (long i = 0; i < 9; i++) EXPECT_EQ(t.assist(2, i), want[i]);
  Box s("swap");
  EXPECT_EQ(s.assist(1, 0), " Sets Value for Right Outlet, Causes Output");
  EXPECT_EQ(s.assist(1, 1), " Sets Value for Left Outlet");
  EXPECT_EQ(s.assist(2, 0), " Value From Right Inlet");
  EXPECT_EQ(s.assist(2, 1), " Value From Left Inlet");
}
