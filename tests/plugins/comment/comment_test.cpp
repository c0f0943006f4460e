/* comment: "set", "append" and "prepend" on the text, old two-byte text
   (bounded, terminated, converted), the old arguments with their
   backslashes, the names it binds for old patchers, and its outline. */
#include <cstring>
#include <string>

#include "tests/plugins/uibox_fixture.h"
#include "tests/support/console_capture.h"

using uitest::paint;
using uitest::pixel;

namespace {

class Comment : public uitest::UiBoxTest {
 protected:
  // A missing text field and a null text pointer both read as an empty string, so the comparisons
  // never see null.
  static std::string text(t_jbox *b) {
    const char *t = b->b_textfield ? (const char *)object_method(b->b_textfield, gensym("getptr")) : nullptr;
    return t ? t : "";
  }
  /* a comment as an old text line makes it */
  t_jbox *legacy(const char *extra) {
    return (t_jbox *)newobject_sprintf(patcher, "@zekclass comment @stdargs 1 %s", extra);
  }
};

TEST_F(Comment, SetJoinsWithABlankAppendWithNothingPrependLastToFirst) {
  t_jbox *b = make("comment");
  ASSERT_TRUE(b);
  run(b, "set hello world");
  EXPECT_EQ(text(b), "hello world");
  run(b, "append a b");
  EXPECT_EQ(text(b), "hello worldab");
  // Clears the repaint asked for by the earlier messages; otherwise the check after prepend would
  // report that one.
  redrawn(b);
  // The atoms are put in front one at a time, y and then x, so they end up in reading order with
  // no blank.
  run(b, "prepend x y");
  EXPECT_EQ(text(b), "xyhello worldab");
  EXPECT_FALSE(redrawn(b)) << "prepend asks for no repaint";
  run(b, "set 1 2.5 z");
  // Floats are written with two decimals, so 2.5 becomes "2.50".
  EXPECT_EQ(text(b), "1 2.50 z");
  EXPECT_TRUE(redrawn(b));
  run(b, "set");
  EXPECT_EQ(text(b), "");
  char assist[512] = "";
  object_method(b, gensym("assist"), nullptr, 1L, 3L, assist);
  EXPECT_STREQ(assist, "Messages in");
  EXPECT_EQ(outlet_count((t_object *)b), 0);
}

/* the old "color n": box colour n + 1 (n past 15 counts as 15), black below 1 */
TEST_F(Comment, OldColorIndexSetsTheTextColour) {
  t_jbox *b = make("comment");
  ASSERT_TRUE(b);
  struct Case {
    long n, index;
  };
  // Index 0 marks the rows that expect black, for which no box colour is looked up. 40 is first
  // cut to 15 and then gives 16.
  for (const Case &k : {Case{0, 0}, Case{-2, 0}, Case{3, 4}, Case{15, 16}, Case{40, 16}}) {
    t_jrgba want = {0, 0, 0, 1}, c;
    if (k.index) set_jrgba_from_boxcolor_index(k.index, &want);
    run(b, ("color " + std::to_string(k.n)).c_str());
    object_attr_getcolor(b, gensym("textcolor"), &c);
    EXPECT_NEAR(c.red, want.red, 1e-6) << k.n;
    EXPECT_NEAR(c.green, want.green, 1e-6) << k.n;
    EXPECT_NEAR(c.blue, want.blue, 1e-6) << k.n;
  }
}

TEST_F(Comment, TwoByteTextIsBoundedTerminatedAndConverted) {
  t_jbox *b = legacy("@twobytelen 2");
  ASSERT_TRUE(b);
  // Creating an old-style comment binds it to #K, where the lines that followed it in an old
  // patcher find it.
  t_object *k = gensym("#K")->s_thing;
  EXPECT_EQ(k, (t_object *)b);
  EXPECT_EQ(gensym("#B")->s_thing, (t_object *)b);
  /* three units offered, two fit: the third would take the terminator */
  boxtest::send_text(k, "set 0 16706 17220 17734");
  // Offset 9 lies beyond the two units and -1 before them; both writes must leave the text alone.
  boxtest::send_text(k, "set 9 16706");
  boxtest::send_text(k, "set -1 16706");
  // Converts the collected units into the visible text. Until then "set" takes an offset and
  // units, afterwards plain words again.
  object_method(k, gensym("end"));
  EXPECT_EQ(text(b), "ABCD");
  EXPECT_EQ(gensym("#K")->s_thing, nullptr) << "end unbinds #K";
  boxtest::send_text((t_object *)b, "set plain text");
  EXPECT_EQ(text(b), "plain text") << "after end, set is text again";

  t_object *zek = gensym("zek")->s_thing;
  // Runs only where the application object exists and has this attribute, so the conversion part
  // is skipped elsewhere.
  if (zek && object_attr_get(zek, gensym("twobytesourcemode"))) {
    object_attr_setsym(zek, gensym("twobytesourcemode"), gensym("Shift-JIS"));
    t_jbox *j = legacy("@twobytelen 1");
    ASSERT_TRUE(j);
    boxtest::send_text((t_object *)j, "set 0 33440"); /* 0x82A0: hiragana a */
    object_method(j, gensym("end"));
    EXPECT_EQ(text(j), "\xE3\x81\x82");
    // The setting belongs to the shared application object and would otherwise carry over into
    // later tests.
    object_attr_setsym(zek, gensym("twobytesourcemode"), gensym("Autodetect"));
  }
}

TEST_F(Comment, AnUnboundedLengthIsRefusedWithOneLine) {
  // Starts before the box is made, because the refusal is posted during creation.
  ConsoleCapture cap;
  t_jbox *b = legacy("@twobytelen 1000000000");
  // Only the two-byte text is refused; the comment itself is still made. With no room for units,
  // the set below has no effect and the text stays empty after "end".
  ASSERT_TRUE(b);
  long errors = 0;
  for (const PostedLine &l : cap.lines())
    if (l.text.find("two-byte text of 1000000000 units refused") != std::string::npos) errors++;
  EXPECT_EQ(errors, 1);
  boxtest::send_text((t_object *)b, "set 0 16706");
  object_method(b, gensym("end"));
  EXPECT_EQ(text(b), "");
  // A negative length must not prevent the box from being made either.
  EXPECT_TRUE(legacy("@twobytelen -4"));
}

TEST_F(Comment, FreedCommentsLeaveNoNameBehind) {
  t_jbox *b = legacy("@twobytelen 4");
  ASSERT_TRUE(b);
  EXPECT_EQ(gensym("#B")->s_thing, (t_object *)b);
  object_free(patcher);
  // The freed patcher is not left in the fixture's pointer; a fresh one takes its place below for
  // the second half of the test.
  patcher = nullptr;
  EXPECT_EQ(gensym("#B")->s_thing, nullptr);
  EXPECT_EQ(gensym("#K")->s_thing, nullptr);
  patcher = test_patcher();
  t_jbox *first = legacy("");
  t_jbox *second = legacy("");
  ASSERT_TRUE(first && second);
  // The second comment has taken over #B by now, so freeing the first must not clear it.
  jpatcher_deleteobj((t_jpatcher *)patcher, first);
  EXPECT_EQ(gensym("#B")->s_thing, (t_object *)second) << "only a name that still names the freed box goes";
}

TEST_F(Comment, OldArgumentsDropEachBackslash) {
  ASSERT_TRUE(make("comment"));
  auto f = (t_jbox_stdargs_fn)uitest::class_method_of("comment", "stdargs");
  ASSERT_TRUE(f);
  t_atom av[7];
  atom_setlong(av, 10);
  atom_setlong(av + 1, 20);
  // Wraps to 16 bits like the button's geometry: 70000 - 65536 leaves a width of 4464.
  atom_setlong(av + 2, 70000);
  // Two values packed in one number: the upper 16 bits hold 3, which comes out as legacyfontnum,
  // and the lower 16 bits hold 12.
  atom_setlong(av + 3, (3 << 16) | 12);
  atom_setsym(av + 4, gensym("a\\b"));
  // Two backslashes once the compiler has read the literal. The first is dropped and the character
  // after it kept as it is, so one remains. A backslash at the very end, as in the next symbol,
  // just disappears.
  atom_setsym(av + 5, gensym("c\\\\d"));
  atom_setsym(av + 6, gensym("e\\"));
  t_dictionary *d = dictionary_new();
  f(d, gensym("comment"), 7, av);
  EXPECT_EQ(dict_text(d, "patching_rect"), "10. 20. 4464. 0.");
  EXPECT_EQ(dict_text(d, "legacyfontnum"), "3");
  EXPECT_EQ(dict_text(d, "stdargs"), "1");
  const char *t = nullptr;
  // The string is read from the dictionary, so it is compared before the dictionary is freed.
  dictionary_getstring(d, gensym("text"), &t);
  EXPECT_STREQ(t, "ab c\\d e");
  object_free(d);
  d = dictionary_new();
  t_atom marked[6];
  // The leading symbol marks the two-byte form. The four numbers after it are geometry and font,
  // and the last atom, 77, is the length in units, so no text is stored.
  atom_setsym(marked, gensym("twobytecomment"));
  for (int i = 1; i < 5; i++) atom_setlong(marked + i, i);
  atom_setlong(marked + 5, 77);
  f(d, gensym("comment"), 6, marked);
  EXPECT_EQ(dict_text(d, "twobytelen"), "77");
  EXPECT_EQ(dict_text(d, "text"), "<missing>");
  object_free(d);
  d = dictionary_new();
  // Passes just the first four atoms of the same array, so the length atom is absent.
  f(d, gensym("comment"), 4, marked);
  EXPECT_EQ(dict_text(d, "twobytelen"), "0") << "a missing atom counts as 0";
  object_free(d);
}

TEST_F(Comment, OutlineOnlyUnlockedBackgroundWhenOpaque) {
  t_jbox *b = make("comment @patching_rect 0 0 60 20");
  ASSERT_TRUE(b);
  t_jsurface *open = paint(b, view, 60, 20);
  uitest::keep(open, "comment_unlocked");
  long dark = 0, light = 0;
  // Walks along the top edge. Nearly transparent pixels count as neither dark nor light, so a
  // missing outline would fail both checks.
  for (long x = 0; x < 60; x++) {
    t_jrgba c = pixel(open, x, 0);
    if (c.alpha > 0.25 && c.red < 0.5) dark++;
    if (c.alpha > 0.25 && c.red > 0.5) light++;
  }
  EXPECT_GT(dark, 10) << "a dotted outline: dark dots";
  EXPECT_GT(light, 10) << "between light ones";
  EXPECT_EQ(pixel(open, 30, 10).alpha, 0) << "transparent inside";
  // Locking removes the outline. The background does not depend on it: once bgcolor is opaque it
  // is painted in the locked patcher too.
  set_locked(true);
  t_jsurface *shut = paint(b, view, 60, 20);
  EXPECT_EQ(pixel(shut, 30, 0).alpha, 0);
  t_jrgba blue = {0, 0, 1, 1};
  object_attr_setcolor(b, gensym("bgcolor"), &blue);
  t_jsurface *filled = paint(b, view, 60, 20);
  uitest::keep(filled, "comment_filled");
  EXPECT_GT(pixel(filled, 30, 10).blue, 0.9);
  for (auto *s : {open, shut, filled}) jgraphics_surface_destroy(s);
}

}  // namespace
