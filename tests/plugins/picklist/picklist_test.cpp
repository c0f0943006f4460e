/* picklist: item texts, the item messages and their outputs, prefixes,
   the value and preset protocols, painting (arrow, fitting, truncation,
   the check mark), the menu (answered headless by this program), mouse
   modes and the legacy forms. */
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/plugins/drag_answers.h"
#include "tests/plugins/uibox_fixture.h"

using uitest::paint;
using uitest::pixel;

/* The headless menu: entries as text, and the id the next popup answers. */
namespace menu {
// Function-local statics returned by reference are the state shared by the menu functions below,
// which write it, and the tests, which read it and set the answer. SetUp resets entries and
// answer; shown_id and icon keep their last value until a menu overwrites them.
std::vector<std::string> &entries() {
  static std::vector<std::string> e;
  return e;
}
long &answer() {
  static long a;
  return a;
}
long &shown_id() {
  static long s;
  return s;
}
t_jsurface *&icon() {
  static t_jsurface *i;
  return i;
}
}  // namespace menu

// Defined in this program so that no real menu opens. Each entry becomes one line such as "4 C
// disabled", with the marks in the fixed order checked, disabled, icon, which the expected strings
// rely on. The icon pointer is stored as it comes, without taking a reference.
extern "C" void jpopupmenu_additem(t_jpopupmenu *, long id, const char *utf8, const t_jrgba *, long checked,
                                   long disabled, t_jsurface *icon) {
  std::string e = std::to_string(id) + " " + (utf8 ? utf8 : "");
  if (checked) e += " checked";
  if (disabled) e += " disabled";
  if (icon) {
    e += " icon";
    menu::icon() = icon;
  }
  menu::entries().push_back(e);
}
// A separator is recorded without an id, although its item still uses one up: "1 A", "-", "3 B".
extern "C" void jpopupmenu_addseperator(t_jpopupmenu *) { menu::entries().push_back("-"); }
// Returns at once with the prepared answer. Ids are the item index plus one, which leaves 0 to
// mean that nothing was chosen.
extern "C" long jpopupmenu_popup_nearbox(t_jpopupmenu *, t_object *, t_object *, long defitemid) {
  menu::shown_id() = defitemid;
  return menu::answer();
}


namespace {

class Picklist : public uitest::UiBoxTest {
 protected:
  void SetUp() override {
    UiBoxTest::SetUp();
    menu::entries().clear();
    menu::answer() = 0;
  }
  // Returns null if the box cannot be made, so callers assert on it. Items are separated by
  // commas, and the text in more goes behind the class name as attribute arguments. The final
  // sent() drops the output of the set-up.
  t_jbox *box(const char *items = nullptr, const char *more = "") {
    std::string t = std::string("picklist ") + more;
    t_jbox *b = make(t.c_str());
    if (b && items) run(b, (std::string("items ") + items).c_str());
    sent();
    return b;
  }
  std::string items(t_jbox *b) {
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(b, gensym("items"), &ac, &av);
    std::string out;
    for (long i = 0; i < ac; i++) {
      out += i ? " " : "";
      // Separators between items arrive as comma atoms, not as symbols, and are written out here
      // by hand to give "a , b".
      out += av[i].a_type == ATOM_COMMA ? "," : boxtest::atom_text(av[i]);
    }
    if (av) sysmem_freeptr(av);
    return out;
  }
  long count(t_jbox *b) {
    std::string s = run(b, "count");
    // -1 marks a missing reply and keeps it distinct from an empty list.
    return s.rfind("2:count ", 0) == 0 ? std::stol(s.substr(8)) : -1;
  }
  /* one symbol atom as it is (the message text would read "\\-" as "-") */
  void append_sym(t_jbox *b, const char *sym) {
    t_atom a;
    atom_setsym(&a, gensym(sym));
    typedmess((t_object *)b, gensym("append"), 1, &a);
  }
  long current(t_jbox *b) { return object_attr_getlong(b, gensym("activeindex")); }
  std::string name(t_jbox *b) { return object_attr_getsym(b, gensym("activename"))->s_name; }
  void mouse(t_jbox *b, const char *what, double x, double y, long mods) {
    jbox_call_mouse((t_object *)b, what, view, {x, y}, mods);
  }
};

// Each case is appended as item i, made current by "set" to read its text, then sent by "int" to
// see whether it is disabled. Brackets keep the parentheses of "<(on)>" as plain text, while
// "(off)" keeps them in its text and is disabled.
TEST_F(Picklist, ItemTextsFromAtoms) {
  struct Case {
    const char *append;
    const char *text;
    bool disabled;
  };
  const Case cases[] = {
      {"1 2 3", "1 2 3", false},   {"foo 1", "foo 1", false},   {"0.5", "0.5", false},
      {"2.", "2.", false},         {"-", "", true},             {"<separator>", "", true},
      {"\\-", "-", false},         {"(off)", "(off)", true},    {"<(on)>", "<(on)>", false},
  };
  t_jbox *b = box();
  ASSERT_TRUE(b);
  long i = 0;
  for (const Case &c : cases) {
    if (c.append[0] == '\\') append_sym(b, c.append);
    else run(b, (std::string("append ") + c.append).c_str());
    run(b, ("set " + std::to_string(i)).c_str());
    EXPECT_EQ(name(b), c.text) << c.append;
    /* a disabled item becomes current silently */
    EXPECT_EQ(run(b, ("int " + std::to_string(i)).c_str()).empty(), c.disabled) << c.append;
    i++;
  }
  /* whole pieces within 255 bytes; a single over-long piece keeps its head,
     cut at a character boundary */
  std::string word(100, 'a');
  // Each of the first two words takes 101 bytes with its blank, 202 together. The third would
  // bring the text to 302, past 255, and is dropped whole, so the blank before it stays at the
  // end.
  run(b, ("clear; append " + word + " " + word + " " + word).c_str());
  EXPECT_EQ(name(b), word + " " + word + " ") << "the blank goes only after the last atom's piece";
  std::string deep;
  // 130 characters of two bytes make 260. A cut at 255 would split the 128th character, so the
  // text ends at 254.
  for (int k = 0; k < 130; k++) deep += "\xc3\xa9";
  run(b, ("clear; append " + deep).c_str());
  std::string kept = name(b);
  EXPECT_EQ(kept.size(), 254u) << "127 whole two-byte characters";
  EXPECT_EQ(kept, deep.substr(0, 254));
}

TEST_F(Picklist, OutputsAndPrefixes) {
  t_jbox *b = box();
  ASSERT_TRUE(b);
  run(b, "append 1 2 3; append foo 1; append 0.5");
  append_sym(b, "\\-");
  // The bare "append" makes an item without atoms, index 4, so "bar 1 2" is 5 and "7" is 6.
  run(b, "append; append bar 1 2; append 7");
  // The form of the message depends on the first atom and the count: several atoms starting with a
  // number go out as a list, a leading symbol becomes the selector, a single float goes out as a
  // float. The content leaves outlet 1 before the index leaves outlet 0.
  EXPECT_EQ(run(b, "int 0"), "1:list 1 2 3; 0:int 0");
  EXPECT_EQ(run(b, "int 1"), "1:foo 1; 0:int 1");
  EXPECT_EQ(run(b, "int 2"), "1:float 0.5; 0:int 2");
  EXPECT_EQ(run(b, "int 3"), "1:-; 0:int 3");
  EXPECT_EQ(run(b, "int 4"), "0:int 4") << "no atoms: only the index";
  // An index past the end sends nothing at all, not even the index.
  EXPECT_EQ(run(b, "int 9"), "");
  object_attr_setsym(b, gensym("prefix"), gensym("foo"));
  EXPECT_EQ(run(b, "int 5"), "1:foobar 1 2; 0:int 5");
  // Joined to a prefix, a number turns into text: foo and 7 give the one symbol foo7.
  EXPECT_EQ(run(b, "int 6"), "1:foo7; 0:int 6");
  object_attr_setlong(b, gensym("prefix_mode"), 1);
  EXPECT_EQ(run(b, "int 5"), "1:foo bar 1 2; 0:int 5");
  object_attr_setlong(b, gensym("prefix_mode"), 2);
  EXPECT_EQ(run(b, "int 5"), "1:bar 1 2; 0:int 5");
  // The mode was already 2, so this shows that 7 is not stored, not whether it was clipped or
  // refused.
  object_attr_setlong(b, gensym("prefix_mode"), 7);
  EXPECT_EQ(object_attr_getlong(b, gensym("prefix_mode")), 2);
  /* a long prefix and a long item: the selector is sized from both */
  std::string p(200, 'p'), w(200, 'w');
  object_attr_setlong(b, gensym("prefix_mode"), 0);
  object_attr_setsym(b, gensym("prefix"), gensym(p.c_str()));
  run(b, ("append " + w).c_str());
  // The joined selector has 400 characters, so the limit of 255 bytes on item texts does not apply
  // to it.
  EXPECT_EQ(run(b, "int 7"), "1:" + p + w + "; 0:int 7");
}

TEST_F(Picklist, DeleteInsertSetitemAndItemsAttribute) {
  t_jbox *b = box("a , b , c , d , e");
  ASSERT_TRUE(b);
  run(b, "set 2");
  uitest::Listener *l = uitest::listen_to(b);
  // The indices all refer to the list as it was before the message, and the repeated 1 counts
  // once: d and b go, leaving a, c, e. Deleting one after the other would take c too and leave 2.
  // The current item is still c, now at index 1, and listeners hear one change for the whole
  // message.
  EXPECT_EQ(run(b, "delete 3 1 1"), "");
  EXPECT_EQ(count(b), 3);
  EXPECT_EQ(current(b), 1);
  EXPECT_EQ(items(b), "a , c , e");
  EXPECT_EQ(l->modified, 1);
  run(b, "delete 7");
  EXPECT_EQ(count(b), 3);
  EXPECT_EQ(l->modified, 2) << "still reports";
  uitest::stop_listening(l, b);
  // Inserts run in order on the changed list. After "first" is put at 0, the 99 is past the end
  // and appends, and 2 puts "mid" behind a.
  run(b, "insert 0 first; insert 99 last; insert 2 mid");
  EXPECT_EQ(items(b), "first , a , mid , c , e , last");
  ConsoleCapture cap;
  // An index without any text inserts nothing and prints one console line, so the count stays at
  // 6.
  run(b, "insert 1");
  EXPECT_EQ(count(b), 6);
  ASSERT_EQ(cap.texts().size(), 1u);
  EXPECT_NE(cap.texts()[0].find("missing argument for message insert"), std::string::npos);
  run(b, "checkitem 1 1; setitem 1 (gone); set 1");
  EXPECT_EQ(name(b), "(gone)");
  EXPECT_EQ(run(b, "int 1"), "") << "setitem recomputes the disabled flag";
  run(b, "clear");
  EXPECT_EQ(items(b), "<empty>");
  // Two commas in a row make an empty item between them, but a comma at the end adds none: A,
  // empty, B.
  run(b, "items A , , B ,");
  EXPECT_EQ(count(b), 3);
  EXPECT_EQ(items(b), "A , , B");
  // The word that an empty list reads as is also accepted on the way in and gives no items, so a
  // stored empty list comes back empty.
  run(b, "items <empty>");
  EXPECT_EQ(count(b), 0);
  /* "(A) (B C) (D)" read back with commas */
  run(b, "items A , B C , D");
  EXPECT_EQ(items(b), "A , B C , D");
}

TEST_F(Picklist, NextPrevChecksAndEnable) {
  t_jbox *b = box("a , b , c");
  ASSERT_TRUE(b);
  run(b, "enableitem 1 0");
  // With b disabled, next goes from 0 to 2 and then wraps to 0, and prev wraps from there back to
  // 2.
  EXPECT_EQ(run(b, "next"), "1:c; 0:int 2") << "skips the disabled item";
  EXPECT_EQ(run(b, "next"), "1:a; 0:int 0") << "wraps";
  EXPECT_EQ(run(b, "prev"), "1:c; 0:int 2");
  run(b, "enableitem 1");
  EXPECT_EQ(run(b, "prev"), "1:b; 0:int 1");
  // Without a second argument "checkitem" flips the check. After two flips nothing is checked, and
  // "showchecked" leaves the current item where it was.
  run(b, "checkitem 2; checkitem 2");
  run(b, "showchecked");
  EXPECT_EQ(current(b), 1) << "checked twice is unchecked";
  run(b, "checkitem 2; showchecked");
  EXPECT_EQ(current(b), 2);
  // "symbol" finds an item by its text and sends it, "setsymbol" does the same silently, and a
  // text that matches no item leaves the current one alone.
  EXPECT_EQ(run(b, "symbol a"), "1:a; 0:int 0");
  EXPECT_EQ(run(b, "setsymbol c"), "");
  EXPECT_EQ(current(b), 2);
  EXPECT_EQ(run(b, "set zzz"), "");
  EXPECT_EQ(current(b), 2);
}

TEST_F(Picklist, ValueProtocolTogglesAndPresets) {
  t_jbox *b = box("a , b , c");
  ASSERT_TRUE(b);
  // The value methods are called directly through the class, so no preset or pattr object is
  // needed to exercise them.
  auto get = (t_jbox_getvalueof_fn)uitest::class_method_of("picklist", "getvalueof");
  auto put = (t_jbox_setvalueof_fn)uitest::class_method_of("picklist", "setvalueof");
  ASSERT_TRUE(get && put);
  std::vector<t_atom> v = boxtest::parse("2");
  put((t_object *)b, 1, v.data());
  EXPECT_EQ(sent(), "1:c; 0:int 2");
  long ac = 0;
  t_atom *av = nullptr;
  get((t_object *)b, &ac, &av);
  ASSERT_EQ(ac, 1);
  EXPECT_EQ(atom_getlong(av), 2);
  sysmem_freeptr(av);
  // From here the value is the item's text instead of its index, for reading as well as for
  // writing.
  object_attr_setlong(b, gensym("pattrmode"), 1);
  v = boxtest::parse("b");
  put((t_object *)b, 1, v.data());
  EXPECT_EQ(sent(), "1:b; 0:int 1");
  ac = 0;
  av = nullptr;
  get((t_object *)b, &ac, &av);
  EXPECT_STREQ(atom_getsym(av)->s_name, "b");
  sysmem_freeptr(av);
  object_attr_setlong(b, gensym("pattrmode"), 0);
  EXPECT_EQ(run(b, "toggle"), "") << "only in toggle mode";
  run(b, "mode 4");
  // The new toggle state leaves outlet 2 before the item, so a receiver knows the state when the
  // item arrives.
  EXPECT_EQ(run(b, "toggle"), "2:toggle 1; 1:b; 0:int 1");
  EXPECT_EQ(run(b, "gettoggle"), "2:toggle 1");
  ac = 0;
  av = nullptr;
  get((t_object *)b, &ac, &av);
  // In toggle mode the value has two atoms, the index and then the toggle state.
  ASSERT_EQ(ac, 2);
  EXPECT_EQ(atom_getlong(av + 1), 1);
  sysmem_freeptr(av);
  t_atom one;
  ac = 1;
  // A non-null av with ac 1 means the caller brings room for one atom. Writing the second one, the
  // toggle state, would run past the variable one.
  av = &one;
  get((t_object *)b, &ac, &av);
  EXPECT_EQ(ac, 1) << "the caller's one atom holds the index only";
  v = boxtest::parse("0 0");
  put((t_object *)b, 2, v.data());
  // The two atoms are applied one after the other. The index sends the item, then the toggle sends
  // its state and the item again, which is why a goes out twice.
  EXPECT_EQ(sent(), "1:a; 0:int 0; 2:toggle 0; 1:a; 0:int 0");
  EXPECT_EQ(run(b, "settoggle 1"), "");
  // The preset line holds only the index, although the toggle state is 1 at this point.
  EXPECT_EQ(uitest::preset_text((t_object *)b), "<box> picklist int 0 ;");
}

TEST_F(Picklist, ArrowAndTextPixels) {
  t_jbox *b = box("Hello", "@fontsize 8 @patching_rect 0 0 100 16");
  ASSERT_TRUE(b);
  t_rect r;
  jbox_get_patching_rect((t_object *)b, &r);
  // The pixel positions below hold only for a box 16 high, so a font that makes it taller has to
  // stop the test here.
  ASSERT_EQ(r.height, 16) << "a font whose M is at most 10 high";
  object_attr_setlong(b, gensym("arrowlink"), 0);
  set_locked(true);
  t_jsurface *s = paint(b, view, 100, 16);
  uitest::keep(s, "picklist_mode1");
  {
    t_jsurface *z = paint(b, view, 100, 16, 8);
    uitest::keep(z, "picklist_mode1_zoom8");
    jgraphics_surface_destroy(z);
  }
  // Only with the environment variable set: prints the columns 78 to 99 around the arrow as
  // characters, "#" for dark, "+" for middle and "." for light pixels. Nothing is checked here.
  if (getenv("ZEK_BOX_IMAGES"))
    for (long y = 0; y < 16; y++) {
      std::string row;
      for (long x = 78; x < 100; x++) row += pixel(s, x, y).red < 0.3 ? '#' : pixel(s, x, y).red < 0.75 ? '+' : '.';
      printf("%2ld %s\n", y, row.c_str());
    }
  /* the arrow background starts at 82 (half a pixel before it blends) */
  t_jrgba bg = {0.86, 0.86, 0.86, 1};
  EXPECT_NEAR(pixel(s, 85, 8).red, bg.red, 0.02);
  EXPECT_NEAR(pixel(s, 70, 8).red, 1, 0.02) << "white box left of the arrow";
  // Captures s by reference, so it reads whichever surface s holds at the call. The use after
  // "mode 4" depends on that.
  auto dark = [&](long x, long y) { return pixel(s, x, y).red < 0.6; };
  /* triangles: centre x 90, upper y 3..7, lower 9..13 */
  EXPECT_TRUE(dark(90, 5));
  EXPECT_TRUE(dark(90, 11));
  EXPECT_FALSE(dark(90, 8)) << "a gap between the triangles";
  EXPECT_FALSE(dark(90, 2));
  EXPECT_FALSE(dark(90, 13));
  /* text laid out from 3.8: the first ink is at x >= 4 */
  long first = -1;
  // Goes column by column and skips the rows near the frame, which would count as ink. The break
  // leaves the inner loop only; the outer one ends because first is no longer negative.
  for (long x = 0; x < 30 && first < 0; x++)
    for (long y = 3; y < 13; y++)
      if (pixel(s, x, y).red < 0.5) {
        first = x;
        break;
      }
  EXPECT_GE(first, 3);
  EXPECT_LE(first, 6);
  jgraphics_surface_destroy(s);
  /* narrower than twice the height: no arrow */
  s = paint(b, view, 30, 16);
  // The arrow is centred 10 from the right edge, 90 in a box of 100, so here it would have a
  // triangle at x 20.
  EXPECT_NEAR(pixel(s, 20, 5).red, 1, 0.3);
  jgraphics_surface_destroy(s);
  run(b, "mode 4");
  s = paint(b, view, 100, 16);
  EXPECT_TRUE(dark(90, 5)) << "toggle mode has the arrow";
  jgraphics_surface_destroy(s);
  run(b, "mode 2");
  s = paint(b, view, 100, 16);
  EXPECT_NEAR(pixel(s, 90, 5).red, 1, 0.02) << "no arrow in scrolling mode";
  jgraphics_surface_destroy(s);
}

/* The fitted text: the box draws exactly what a box showing the expected
   text whole draws.  The candidates of each style, in the order tried,
   for the ten characters "abcdefghij". */
TEST_F(Picklist, TruncationStyles) {
  // One row for each value of "truncate". The first candidate that fits is the expected text, and
  // the last one is taken when none fits, so the order within a row matters.
  const std::vector<std::vector<std::string>> tried = {
      {"abcdefghij", "abc", "ab"},
      {"abcdefghij", "abcdefg...", "abcdef...", "abcde...", "abcd...", "abc...", "ab...", "ab.", "ab"},
      {"abcdefghij", "abc..ghij", "abc..ghi", "ab..ghi", "ab..gh", "a..gh", "a..g", "a..", "a."},
  };
  set_locked(true);
  long checked = 0;
  for (double w : {36.0, 40.0, 44.0, 48.0, 52.0, 60.0}) {
    std::string size = "@fontsize 8 @patching_rect 0 0 " + std::to_string((long)w) + " 16";
    t_jbox *b = box("abcdefghij", size.c_str());
    ASSERT_TRUE(b);
    t_jfont *f = jfont_create(jbox_get_fontname((t_object *)b)->s_name, 0, 0, 8);
    // The arrow takes 18 from the right, but only in a box wider than twice its height of 16. The
    // six widths are all above 32, so 60 leaves 42 for the text and 36 leaves 18.
    const double avail = w > 32 ? w - 18 : w;
    for (long t = 0; t < 3; t++) {
      object_attr_setlong(b, gensym("truncate"), t);
      std::string want = tried[t].back();
      for (const std::string &c : tried[t]) {
        double cw = 0, ch = 0;
        jfont_text_measure(f, c.c_str(), &cw, &ch);
        // The comparison is strict: a text exactly as wide as the space counts as too wide.
        if (cw < avail) {
          want = c;
          break;
        }
      }
      t_jbox *ref = box(nullptr, size.c_str());
      // The expected text is appended as one symbol atom, so no parser can change its dots.
      std::vector<t_atom> one(1);
      atom_setsym(one.data(), gensym(want.c_str()));
      typedmess((t_object *)ref, gensym("append"), 1, one.data());
      t_jsurface *got = paint(b, view, w, 16), *exp = paint(ref, view, w, 16);
      if (w == 60) uitest::keep(got, ("picklist_truncate" + std::to_string(t)).c_str());
      long diff = 0;
      // Counts the pixels whose red differs by more than 0.01. Comparing with a second box avoids
      // stored images, which would depend on the fonts installed.
      for (long x = 0; x < (long)w; x++)
        for (long y = 0; y < 16; y++) diff += std::fabs(pixel(got, x, y).red - pixel(exp, x, y).red) > 0.01;
      EXPECT_EQ(diff, 0) << "width " << w << " truncate " << t << " expected " << want;
      checked += want != "abcdefghij";
      jgraphics_surface_destroy(got);
      jgraphics_surface_destroy(exp);
    }
    jfont_destroy(f);
  }
  // Of the 18 combinations of width and style at least half have to shorten the text. With a
  // narrow font everything could fit, and the comparison would prove nothing about truncation.
  EXPECT_GE(checked, 9) << "most widths shorten the text";
}

TEST_F(Picklist, OksizeAndDrawParams) {
  t_jbox *b = box("a");
  ASSERT_TRUE(b);
  t_rect r = {0, 0, 4, 100};
  // The size is corrected both ways: the width of 4 is raised to 10, while the height of 100 is
  // brought down to the one that follows from the font.
  jbox_call_oksize((t_object *)b, &r, gensym("patching_rect"));
  EXPECT_EQ(r.width, 10);
  t_jfont *f = jfont_create(jbox_get_fontname((t_object *)b)->s_name, 0, 0, jbox_get_fontsize((t_object *)b));
  double w = 0, h = 0;
  jfont_text_measure(f, "M", &w, &h);
  jfont_destroy(f);
  // The small subtraction absorbs rounding noise: a measured 10.00001 has to count as 10, where
  // ceil alone would give 11.
  EXPECT_EQ(r.height, std::ceil(h - 0.0001) + 6);
  t_jboxdrawparams p = {};
  jbox_call_getdrawparams((t_object *)b, view, &p);
  EXPECT_EQ(p.d_cornersize, 8);
  EXPECT_EQ(p.d_borderthickness, 2);
  run(b, "mode 3");
  set_locked(true);
  // p still holds 8 and 2 from the call before, so the zeros show that the method writes both
  // fields itself.
  jbox_call_getdrawparams((t_object *)b, view, &p);
  EXPECT_EQ(p.d_cornersize, 0);
  EXPECT_EQ(p.d_borderthickness, 0);
  run(b, "mode 4; toggle 1");
  jbox_call_getdrawparams((t_object *)b, view, &p);
  EXPECT_NEAR(p.d_boxfillcolor.red, 0.55, 1e-6);
}

TEST_F(Picklist, MenuEntriesAndChoice) {
  t_jbox *b = box("A , - , B , (C) , D");
  ASSERT_TRUE(b);
  run(b, "checkitem 4 1");
  menu::answer() = 3;
  // The menu answers inside this call, so the item is already chosen and sent when the call
  // returns. The default id 1 is the item that was current before, index 0, and the answer 3
  // selects index 2, B.
  mouse(b, "mousedown", 5, 5, 16);
  EXPECT_EQ(menu::entries(), (std::vector<std::string>{"1 A", "-", "3 B", "4 C disabled", "5 D checked"}));
  EXPECT_EQ(menu::shown_id(), 1);
  EXPECT_EQ(sent(), "1:B; 0:int 2");
  EXPECT_EQ(current(b), 2);
  menu::answer() = 0;
  mouse(b, "mousedown", 5, 5, 16);
  EXPECT_EQ(sent(), "") << "nothing chosen";
  /* a custom check mark replaces the standard one (in a font that has
     the star) */
  object_attr_setsym(b, gensym("fontname"), gensym("DejaVu Sans"));
  run(b, "setcheck 9733");
  // Entries pile up over several popups. They are cleared before each one whose entries are
  // examined, or back() could show an old menu.
  menu::entries().clear();
  mouse(b, "mousedown", 5, 5, 16);
  // The icon takes the place of the checked flag; with both, the item would show two marks.
  EXPECT_EQ(menu::entries().back(), "5 D icon");
  ASSERT_TRUE(menu::icon());
  uitest::keep(menu::icon(), "picklist_star");
  long inked = 0;
  for (long x = 0; x < jgraphics_image_surface_get_width(menu::icon()); x++)
    for (long y = 0; y < jgraphics_image_surface_get_height(menu::icon()); y++)
      if (pixel(menu::icon(), x, y).alpha > 0.5) inked++;
  EXPECT_GT(inked, 5) << "a star drawn in textcolor";
  EXPECT_LT(pixel(menu::icon(), jgraphics_image_surface_get_width(menu::icon()) / 2,
                  jgraphics_image_surface_get_height(menu::icon()) / 2).red, 0.5);
  t_jrgba red = {1, 0, 0, 1};
  object_attr_setcolor(b, gensym("textcolor"), &red);
  // No new "setcheck" is sent after the colour change, so red pixels prove that the drawn mark
  // follows textcolor by itself.
  menu::entries().clear();
  mouse(b, "mousedown", 5, 5, 16);
  long reds = 0;
  for (long x = 0; x < jgraphics_image_surface_get_width(menu::icon()); x++)
    for (long y = 0; y < jgraphics_image_surface_get_height(menu::icon()); y++) {
      t_jrgba c = pixel(menu::icon(), x, y);
      if (c.alpha > 0.8 && c.red > 0.8 && c.green < 0.2) reds++;
    }
  EXPECT_GT(reds, 2) << "rebuilt in the new text colour";
  ConsoleCapture cap;
  // The codes are the first surrogate, the first number past the Unicode range, and a negative
  // number.
  for (const char *bad : {"setcheck 55296", "setcheck 1114112", "setcheck -5"}) run(b, bad);
  EXPECT_EQ(cap.texts().size(), 3u) << "one line for each code that is no character";
  // Without an argument the standard check mark returns, and the entry has its checked flag again.
  run(b, "setcheck");
  menu::entries().clear();
  mouse(b, "mousedown", 5, 5, 16);
  EXPECT_EQ(menu::entries().back(), "5 D checked");
}

TEST_F(Picklist, MouseModes) {
  t_jbox *b = box("a , b , c , d , e , f , g , h , i , j , k , l");
  ASSERT_TRUE(b);
  run(b, "mode 2; set 0");
  mouse(b, "mousedown", 5, 5, 16);
  // A negative y is a move up and raises the index. 10 pixels make 5 items, so one item takes 2
  // pixels.
  jbox_call_mousedragdelta((t_object *)b, view, {0, -10}, 16);
  EXPECT_EQ(current(b), 5) << "10 pixels up: 5 items";
  EXPECT_EQ(sent(), "") << "the item goes out on mouse up";
  // With shift the 10 pixels count as 1, which is half an item, and 5 plus a half comes out as 6.
  jbox_call_mousedragdelta((t_object *)b, view, {0, -10}, 2);
  EXPECT_EQ(current(b), 6) << "a tenth with shift";
  // 100 pixels down would be 50 items back. The index is not clipped to 0 but stays at 6.
  jbox_call_mousedragdelta((t_object *)b, view, {0, 100}, 0);
  EXPECT_EQ(current(b), 6) << "outside the list: no change";
  mouse(b, "mouseup", 5, 5, 0);
  EXPECT_EQ(sent(), "1:g; 0:int 6");
  run(b, "mode 3");
  mouse(b, "mousedown", 5, 5, 16);
  EXPECT_EQ(sent(), "");
  // A label ignores clicks until labelclick is on; then a click sends the current item as "bang"
  // does.
  object_attr_setlong(b, gensym("labelclick"), 1);
  mouse(b, "mousedown", 5, 5, 16);
  EXPECT_EQ(sent(), "1:g; 0:int 6");
  run(b, "mode 4");
  mouse(b, "mousedown", 5, 5, 16);
  EXPECT_EQ(sent(), "2:toggle 1; 1:g; 0:int 6");
  menu::answer() = 1;
  for (long mods : {16L | 32L, 16L | 4L}) {
    mouse(b, "mousedown", 5, 5, mods);
    EXPECT_EQ(sent(), "1:a; 0:int 0") << "right or control click opens the menu";
    // The menu click sends the chosen item without flipping the toggle, which stays at 1 from the
    // plain click before.
    EXPECT_EQ(run(b, "gettoggle"), "2:toggle 1");
  }
}

/* Listeners hear "bang" after each output, also with no current item;
   the mode greys the arrow attributes; the box colour becomes the text
   colour. */
TEST_F(Picklist, BangNotificationArrowAttributesAndBoxColour) {
  t_jbox *b = box("a");
  ASSERT_TRUE(b);
  uitest::Listener *l = uitest::listen_to(b);
  // The second "bang" finds an empty list and sends no item, yet listeners still get their
  // notification, which makes 2.
  run(b, "bang; clear; bang");
  EXPECT_EQ(l->bangs, 2);
  uitest::stop_listening(l, b);
  // Asks for the "disabled" attribute of the attribute a, the flag that greys it.
  auto disabled = [&](const char *a) { return object_attr_attr_getlong(b, gensym(a), gensym("disabled")); };
  run(b, "mode 2");
  EXPECT_EQ(disabled("arrow"), 1);
  EXPECT_EQ(disabled("arrowbgcolor"), 1);
  run(b, "mode 1");
  EXPECT_EQ(disabled("arrow"), 0);
  EXPECT_EQ(disabled("arrowcolor"), 1) << "linked arrow colours";
  object_attr_setlong(b, gensym("arrowlink"), 0);
  EXPECT_EQ(disabled("arrowcolor"), 0);
  object_attr_setlong(b, gensym("menumode"), 2);
  EXPECT_EQ(disabled("labelclick"), 0);
  object_attr_setlong(b, gensym("menumode"), 9);
  // The value 9 is refused, not clipped: the modes go higher than 2, so clipping would have left
  // another number.
  EXPECT_EQ(object_attr_getlong(b, gensym("menumode")), 2) << "out of range: unchanged";
  t_jrgba green = {0, 1, 0, 1}, got;
  object_attr_setcolor(b, gensym("color"), &green);
  object_attr_getcolor(b, gensym("textcolor"), &got);
  EXPECT_EQ(got.green, 1);
}

TEST_F(Picklist, FolderDragsAndPoundX) {
  t_jbox *b = box();
  ASSERT_TRUE(b);
  // A new box binds itself to the symbol #X, so that saved lines following it can address it.
  // Deleting the box has to undo this, as the last check shows, or the symbol would keep a
  // dangling pointer.
  EXPECT_EQ(gensym("#X")->s_thing, (t_object *)b);
  auto accepts = (long (*)(t_object *, t_object *, t_object *))uitest::class_method_of("picklist",
                                                                                      "acceptsdrag_locked");
  ASSERT_TRUE(accepts);
  t_object *folder = drag_of({{"folder", "/tmp"}}), *picture = drag_of({{"imagefile", "/tmp/a.png"}});
  EXPECT_EQ(accepts((t_object *)b, folder, view), 1);
  EXPECT_EQ(accepts((t_object *)b, picture, view), 0);
  // The drop is offered as the message that sets the prefix and lists the folder in one step.
  EXPECT_EQ(offered_messages(folder), std::vector<std::string>{"prefix_autopopulate"});
  drag_fixture_free(folder);
  drag_fixture_free(picture);
  jpatcher_deleteobj((t_jpatcher *)patcher, b);
  EXPECT_EQ(gensym("#X")->s_thing, nullptr) << "no later line reaches a freed box";
}

TEST_F(Picklist, LegacyArguments) {
  auto keys = std::vector<const char *>{"patching_rect", "menumode", "labelclick", "arrow", "align", "arrowlink",
                                        "ubpicklist_import", "ancient"};
  // The first four numbers go to patching_rect as they are, and the fifth, 2, is stored one lower
  // as menumode 1. No items were given, so ancient is missing.
  EXPECT_EQ(uitest::stdargs_text("picklist", "10 20 100 0 2 0 0 1", nullptr, keys),
            "patching_rect 10. 20. 100. 0.; menumode 1; labelclick 1; arrow 1; align 0; arrowlink 1; "
            "ubpicklist_import <missing>; ancient <missing>");
  // Words behind the fourth number are item texts. They are kept together in ancient, with the
  // comma that separates them.
  EXPECT_EQ(uitest::stdargs_text("picklist", "10 20 100 0 one , two", nullptr, {"menumode", "ancient"}),
            "menumode -1; ancient one, two");
  /* another class name: imported, label mode, the arrow from argument 6 */
  t_jbox *b = nullptr;
  {
    std::string out;
    auto f = (t_jbox_stdargs_fn)uitest::class_method_of("picklist", "stdargs");
    std::vector<t_atom> av = boxtest::parse("1 2 3 9 1 0 0 5");
    t_dictionary *d = dictionary_new();
    f(d, gensym("oldmenu"), (long)av.size(), av.data());
    EXPECT_EQ(dict_text(d, "menumode"), "3");
    EXPECT_EQ(dict_text(d, "arrow"), "0");
    EXPECT_EQ(dict_text(d, "align"), "2");
    EXPECT_EQ(dict_text(d, "ubpicklist_import"), "1");
    // The fourth argument is a font number that fontinfo_getsize turns into a size. The "." is
    // added because a float prints with its point.
    EXPECT_EQ(dict_text(d, "fontsize"), std::to_string((long)fontinfo_getsize(9)) + ".");
    object_free(d);
  }
  // A font number of 0 gives the same size as 9.
  EXPECT_EQ(uitest::stdargs_text("picklist", "1 2 3 0", nullptr, {"fontsize"}),
            "fontsize " + std::to_string((long)fontinfo_getsize(9)) + ".");
  /* an imported box keeps "-" literal until "prefix_set" */
  {
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("zekclass"), gensym("picklist"));
    dictionary_appendlong(d, gensym("ubpicklist_import"), 1);
    // The backslashes make the commas part of the atoms; plain ones would end the message. The
    // result is three items, a, - and b.
    std::vector<t_atom> old = boxtest::parse("a \\, - \\, b");
    dictionary_appendatoms(d, gensym("ancient"), (long)old.size(), old.data());
    b = (t_jbox *)newobject_fromdictionary(patcher, d);
    object_free(d);
  }
  ASSERT_TRUE(b);
  // This box was not created by make(), so a recorder has to be hung on every outlet here, or
  // run() would return nothing from it. Each is also added to the fixture's own list.
  for (long i = 0; i < outlet_count((t_object *)b); i++) {
    boxtest::Recorder *r = boxtest::recorder_new(i);
    outlet_add(outlet_nth((t_object *)b, i), &r->ob);
    recs.push_back(r);
  }
  EXPECT_EQ(count(b), 3);
  EXPECT_EQ(run(b, "int 1"), "1:-; 0:int 1");
  run(b, "append -");
  EXPECT_EQ(run(b, "int 3"), "1:-; 0:int 3");
  // The literal reading ends with "prefix_set". The "-" appended now is item 4, a separator, and
  // stays silent, while an ordinary box reads "-" that way from the start.
  run(b, "prefix_set 0; append -");
  EXPECT_EQ(run(b, "int 4"), "") << "a separator now";
  /* legacy colours */
  run(b, "setrgb 255 0 0 0 255 0 0 0 255 10 10 10 20 20 20 30 30 30 40 40 40");
  t_jrgba c;
  object_attr_getcolor(b, gensym("textcolor"), &c);
  EXPECT_EQ(c.red, 1);
  object_attr_getcolor(b, gensym("bgcolor"), &c);
  EXPECT_EQ(c.green, 1);
  object_attr_getcolor(b, gensym("textcolor2"), &c);
  EXPECT_NEAR(c.red, 0.15, 1e-6) << "21 atoms set only two colours";
  // Twelve atoms are four triples for other attributes: textcolor2, hltcolor, bgcolor2 and
  // framecolor, in that order. Components run from 0 to 255, so 51 becomes 0.2.
  run(b, "setrgb 255 0 0 0 255 0 0 0 255 51 51 51");
  object_attr_getcolor(b, gensym("textcolor2"), &c);
  EXPECT_EQ(c.red, 1);
  object_attr_getcolor(b, gensym("hltcolor"), &c);
  EXPECT_EQ(c.green, 1);
  object_attr_getcolor(b, gensym("bgcolor2"), &c);
  EXPECT_EQ(c.blue, 1);
  object_attr_getcolor(b, gensym("framecolor"), &c);
  EXPECT_NEAR(c.red, 0.2, 1e-6);
  t_jrgba c15, c20;
  run(b, "color 15");
  object_attr_getcolor(b, gensym("textcolor"), &c15);
  // The number 20 gives the same colour as 15, so the index does not wrap around to 4.
  run(b, "color 20");
  object_attr_getcolor(b, gensym("textcolor"), &c20);
  EXPECT_EQ(c15.red, c20.red);
  EXPECT_EQ(c15.green, c20.green);
  run(b, "color 0");
  object_attr_getcolor(b, gensym("textcolor"), &c);
  // All components are at least 0, so a sum of 0 means black.
  EXPECT_EQ(c.red + c.green + c.blue, 0);
}

}  // namespace
