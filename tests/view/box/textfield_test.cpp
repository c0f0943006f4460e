/* The "textfield" class without a display: its block and capacity, what
   notifies and when, text taken from its own block, the buffer's limits,
   layouts that cannot be made, and painting (the empty text in grey, an
   ellipsis on one line). */
#include "tests/view/view_fixture.h"
#include "view/box/BoxComponent.h"
#include "view/box/textfield.h"
#include "zek/zek_jpatcher_api.h"

using namespace viewtest;

namespace {

// Drives text fields through their C calls and checks return codes, the struct's own members and
// painted pixels. The buffer tests build a Field, a text field tied to an Owner whose counter
// rises with each "textchanged". The layout tests borrow the text field of a box in a patcher, and
// the painting test uses Shown, which adds a view and draws it into an image for ink() to count.
// The environment is registered while statics are initialized, so it is in place before a test
// runs, and googletest deletes it.
const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(true));

/* an owner that counts "textchanged" */
struct Owner {
  t_object ob;
  long changes;
};
void owner_changed(Owner *x) { x->changes++; }
// Registered once and kept in a static, so each later Field reuses the same class. It goes into
// "nobox" because its instances are plain objects, not boxes.
t_class *owner_class() {
  static t_class *c = nullptr;
  if (c) return c;
  c = class_new("tftestowner", nullptr, nullptr, sizeof(Owner), nullptr, 0);
  class_addmethod(c, (method)owner_changed, "textchanged", 0);
  class_register(S("nobox"), c);
  return c;
}

// Pairs a text field with the owner it reports to. With ready false the "ready" attribute is left
// alone, which lets a test look at the silent state.
struct Field {
  Owner *owner = (Owner *)object_alloc(owner_class());
  t_textfield *tf = nullptr;
  explicit Field(bool ready = true) {
    // Set before the text field exists, so a message sent while it is being made would be counted.
    owner->changes = 0;
    t_atom a;
    atom_setobj(&a, owner);
    tf = (t_textfield *)object_new_typed(S("nobox"), S("textfield"), 1, &a);
    if (ready) object_attr_setchar(tf, S("ready"), 1);
  }
  // The text field goes first, as it was made with a pointer to the owner.
  ~Field() {
    object_free(tf);
    object_free(owner);
  }
};

}  // namespace

// Capacity counts characters without the terminator: a 32-byte block holds 31 of them plus the
// zero. 31 letters fill it exactly, and the 32nd forces a new block.
TEST(Textfield, BlockOf32BytesGrowsPast31) {
  Field f;
  char *text = nullptr;
  unsigned long capacity = 0;
  ASSERT_EQ(textfield_gettextptr(f.tf, &text, &capacity), 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(capacity, 31u);
  EXPECT_EQ(textfield_gettextptr(f.tf, nullptr, &capacity), -1);
  std::string t31(31, 'a'), t32(32, 'b');
  // Kept to compare addresses: an unchanged pointer shows that the text was written in place.
  char *before = f.tf->text;
  ASSERT_EQ(textfield_settext(f.tf, t31.c_str()), 0);
  EXPECT_EQ(f.tf->text, before) << "31 bytes fit the first block";
  EXPECT_EQ(f.tf->capacity, 31u);
  ASSERT_EQ(textfield_settext(f.tf, t32.c_str()), 0);
  EXPECT_EQ(f.tf->capacity, 32u);
  EXPECT_EQ(std::string(textfield_getptr(f.tf)), t32);
  EXPECT_EQ(textfield_settext(f.tf, nullptr), -1);
}

TEST(Textfield, NotifiesOnlyWhenReadyAndChanged) {
  Field quiet(false);
  textfield_settext(quiet.tf, "early");
  EXPECT_EQ(quiet.owner->changes, 0) << "nothing before ready";
  Field f;
  textfield_settext(f.tf, "metro 100");
  EXPECT_EQ(f.owner->changes, 1);
  textfield_settext(f.tf, "metro 100");
  EXPECT_EQ(f.owner->changes, 1) << "the same text again sends nothing";
  // Append and prepend each count as one change, so the counter goes from 1 to 3.
  textfield_appendtext(f.tf, " 2");
  textfield_prependtext(f.tf, "x ");
  EXPECT_EQ(f.owner->changes, 3);
  EXPECT_STREQ(textfield_getptr(f.tf), "x metro 100 2");
}

// Passes the text field's own text back to it in three ways: while the block must grow, while the
// old text must shift to make room, and while source and target overlap.
TEST(Textfield, TextFromItsOwnBlockIsCopiedFirst) {
  Field f;
  std::string long_text(40, 'q');
  textfield_settext(f.tf, long_text.c_str());
  /* growing the block frees the old one: the argument points into it */
  ASSERT_EQ(textfield_appendtext(f.tf, f.tf->text), 0);
  EXPECT_EQ(std::string(f.tf->text), long_text + long_text);
  textfield_settext(f.tf, "ab");
  // The block already held 80 characters, so "ab" needs no growth here. The risk is the shift
  // instead: moving the old text right would overwrite the argument before it is read.
  ASSERT_EQ(textfield_prependtext(f.tf, f.tf->text), 0);
  EXPECT_STREQ(f.tf->text, "abab");
  // The source starts one byte into the target, so "abab" must come out as "bab" though the two
  // ranges overlap.
  ASSERT_EQ(textfield_settext(f.tf, f.tf->text + 1), 0);
  EXPECT_STREQ(f.tf->text, "bab");
}

TEST(Textfield, BufferNeverShrinksBelowItsText) {
  Field f;
  textfield_settext(f.tf, "twelve bytes");
  // The text has 12 characters, so a request for 4 is refused and leaves the text whole, while 12
  // is the smallest size accepted.
  EXPECT_EQ(textfield_resizetextbuffer(f.tf, 4), -1);
  EXPECT_STREQ(f.tf->text, "twelve bytes");
  EXPECT_EQ(textfield_resizetextbuffer(f.tf, 12), 0);
  EXPECT_EQ(f.tf->capacity, 12u);
  // The buffer is exactly full at 12, so the thirteenth character makes it grow again by itself.
  EXPECT_EQ(textfield_appendtext(f.tf, "!"), 0);
  EXPECT_STREQ(f.tf->text, "twelve bytes!");
  EXPECT_EQ(textfield_resizetextbuffer(nullptr, 10), -1);
}

TEST(Textfield, NeedsAnOwner) {
  // Has to exist before the failing call, since the error line is read back from it.
  ConsoleCapture console;
  EXPECT_EQ(object_new_typed(S("nobox"), S("textfield"), 0, nullptr), nullptr);
  auto texts = console.texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_NE(texts.back().find("textfield_new: first parameter needs to be the owner."), std::string::npos);
}

TEST(Textfield, DefaultsAndEditView) {
  Field f;
  EXPECT_EQ(f.tf->editonclick, 1);
  EXPECT_EQ(f.tf->wantsreturn, 1);
  EXPECT_EQ(f.tf->wordwrap, 1);
  EXPECT_EQ(f.tf->justification, 1);
  EXPECT_EQ(f.tf->textmargins[0], 4);
  EXPECT_EQ(f.tf->textmargins[1], 3);
  // "isediting" follows whether an edit view is set. The owner merely serves as a non-null object
  // here.
  textfield_seteditview(f.tf, (t_object *)f.owner);
  EXPECT_EQ(object_attr_getchar(f.tf, S("isediting")), 1);
  textfield_seteditview(f.tf, nullptr);
  EXPECT_EQ(object_attr_getchar(f.tf, S("isediting")), 0);
}

TEST(Textfield, LayoutNeedsSomewhereToGo) {
  t_object *p = test_patcher();
  t_object *box = text_box(p, "metro 100");
  // Borrowed from the box: the test frees only the patcher.
  t_textfield *tf = (t_textfield *)jbox_get_textfield(box);
  ASSERT_NE(tf, nullptr);
  EXPECT_EQ(textfield_newtextlayout(tf, nullptr, nullptr), -1);
  t_jtextlayout *layout = nullptr;
  /* a layout measures without a drawing context */
  ASSERT_EQ(textfield_newtextlayout(tf, nullptr, &layout), 0);
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(jtextlayout_getnumchars(layout), 9);
  // A layout that was handed out belongs to the caller and is destroyed here, apart from the text
  // field.
  jtextlayout_destroy(layout);
  EXPECT_EQ(textfield_newtextlayout(nullptr, nullptr, &layout), -1);
  object_free(p);
}

TEST(Textfield, LayoutInfoRoundsUpAndKeepsTheMinimum) {
  t_object *p = test_patcher();
  t_object *box = text_box(p, "metro 100");
  t_textfield *tf = (t_textfield *)jbox_get_textfield(box);
  // w and h go both ways: they carry the size offered in and the measured size out.
  double w = 600, h = 20, minw = 0, minh = 0;
  long lines = 0;
  textfield_getlayoutinfo(tf, 1, &w, &h, &lines, &minw, &minh);
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(w, std::floor(w)) << "whole units";
  // The minimum is one character plus the margins on both sides: 2 * 4 = 8 across and, below, 2 *
  // 3 = 6 down.
  EXPECT_EQ(minw, tf->charwidth + 8);
  EXPECT_EQ(minh, tf->charheight + 6);
  EXPECT_GT(w, minw);
  /* a negative width offered (a box right of the visible area) still measures */
  double nw = -50, nh = 20;
  textfield_getlayoutinfo(tf, 1, &nw, &nh, &lines, &minw, &minh);
  EXPECT_GE(nw, minw);
  object_free(p);
}

namespace {
// A patcher with one text box at 10, 10 and a view on it. pc belongs to the view, so the
// destructor frees the view and then the patcher.
struct Shown {
  t_object *patcher = test_patcher();
  t_object *view = nullptr;
  zek::view::PatcherComponent *pc = nullptr;
  t_object *box = nullptr;
  Shown(const char *text, double w) {
    box = text_box(patcher, text, 10, 10);
    t_rect r = {10, 10, w, 22};
    jbox_set_patching_rect(box, &r);
    view = make_view(patcher);
    pc = component(view);
    pc->setSize(400, 200);
  }
  ~Shown() {
    object_free(view);
    object_free(patcher);
  }
  juce::Image snapshot() {
    // Starting at 0, 0 lets the tests use patching coordinates as pixel coordinates.
    t_rect r = {0, 0, 200, 60};
    return pc->createPatcherSnapshot(&r);
  }
};
/* darkest channel sum over a region, and whether grey (not black) is there */
struct Ink {
  int dark = 0, grey = 0;
};
// Averages the three channels: below 60 is dark, 60 to 199 is grey, and lighter pixels are taken
// as background. Smoothed edges of black text also land in grey, so grey alone doesn't prove grey
// text. x1 and y1 are exclusive.
Ink ink(const juce::Image &im, int x0, int y0, int x1, int y1) {
  Ink k;
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++) {
      juce::Colour c = im.getPixelAt(x, y);
      int v = (c.getRed() + c.getGreen() + c.getBlue()) / 3;
      if (v < 60) k.dark++;
      else if (v < 200) k.grey++;
    }
  return k;
}
}  // namespace

TEST(TextfieldPaint, EmptyTextIsGreyAndEllipsisKeepsOneLine) {
  {
    Shown s("", 120);
    t_textfield *tf = (t_textfield *)jbox_get_textfield(s.box);
    object_attr_setsym(tf, S("emptytext"), S("type here"));
    juce::Image im = s.snapshot();
    // The box spans x 10 to 130, and 4 units of margin on each side leave 14 to 126, which keeps
    // the box's edges out of the count.
    Ink k = ink(im, 14, 12, 126, 30);
    EXPECT_EQ(k.dark, 0) << "no black text";
    EXPECT_GT(k.grey, 20) << "the empty text in grey";
  }
  {
    Shown s("one two three four five six seven eight", 80);
    t_textfield *tf = (t_textfield *)jbox_get_textfield(s.box);
    // The box is made 50 high so that wrapped lines have room to show. At the first height of 22
    // there would be little to see below line one.
    t_rect r = {10, 10, 80, 50};
    jbox_set_patching_rect(s.box, &r);
    juce::Image wrapped = s.snapshot();
    object_attr_setchar(tf, S("useellipsis"), 1);
    s.pc->repaint();
    juce::Image one = s.snapshot();
    if (getenv("ZEK_VIEW_DUMP")) {
      for (auto [im, name] : {std::pair{wrapped, "wrapped.png"}, std::pair{one, "ellipsis.png"}}) {
        juce::File f = juce::File(getenv("ZEK_VIEW_DUMP")).getChildFile(name);
        // juce::FileOutputStream appends to a file that exists, so an old picture has to go first.
        f.deleteFile();
        juce::FileOutputStream out(f);
        juce::PNGImageFormat().writeImageToStream(im, out);
      }
    }
    EXPECT_GT(ink(wrapped, 14, 30, 86, 56).dark + ink(wrapped, 14, 30, 86, 56).grey, 10) << "wrapped onto more lines";
    // Rows 30 to 56 lie below the first line and inside the box, which ends at 60. Dark and grey
    // are added because any ink there means a second line.
    Ink below = ink(one, 14, 30, 86, 56);
    EXPECT_EQ(below.dark + below.grey, 0) << "an ellipsis keeps the text on its first line";
  }
}
