/* A box's text field: asking for a measure again after its text, font,
   margins, wrapping or width changed gives what a fresh measure gives;
   a new box's text field gets its settings whether anybody hears them or
   not. */
#include <gtest/gtest.h>

#include <functional>

#include "patcher/records/jbox_private.h"
#include "tests/support/box_fixture.h"
#include "tests/support/patcher_fixture.h"
#include "view/box/textfield.h"

namespace {
t_symbol *S(const char *s) { return gensym(s); }

struct Fresh {
  double width, height, charwidth, charheight;
  long lines;
};

/* what the text field answers for the box's patching rect */
Fresh fresh(t_jbox *b) {
  // Width and height go in as the rect's size and are overwritten with the measured one, so they
  // must be filled before the call.
  Fresh f{b->b_patching_rect.width, b->b_patching_rect.height, 0, 0, 0};
  textfield_getlayoutinfo((t_textfield *)b->b_textfield, 1, &f.width, &f.height, &f.lines, &f.charwidth,
                          &f.charheight);
  return f;
}
}  // namespace

TEST(BoxTextField, AskingAgainAfterAChangeMeasuresAfresh) {
  t_object *p = test_patcher();
  // Only 60 wide, so that the longer text set below has to wrap.
  t_jbox *b = (t_jbox *)newobject_sprintf(p, "@zekclass newobj @text \"+ 1\" @patching_rect 0 0 60 20");
  ASSERT_NE(b, nullptr);
  ASSERT_NE(b->b_textfield, nullptr);
  t_textfield *tf = (t_textfield *)b->b_textfield;
  // The inner lambda copies what it uses, because s is gone once the outer call has returned.
  auto text = [&](const char *s) { return [=] { textfield_settext(tf, s); }; };
  // The changes pile up in this order and none is undone: the width is still 200 when the font
  // size becomes 24. "nothing" comes first, to measure the box as it was made.
  const std::pair<const char *, std::function<void()>> changes[] = {
      {"nothing", [] {}},
      {"the text", text("+ 1 and a much longer text that wraps over several lines")},
      {"the width", [&] { b->b_patching_rect.width = 200; }},
      /* straight to the fields: nothing measures on the way */
      {"the font size", [&] { b->b_fontsize = 24; }},
      {"the font face", [&] { b->b_fontface = 1; }},
      {"the font name", [&] { b->b_fontname = S("DejaVu Serif"); }},
      {"the text in place", [&] { tf->text[0] = 'W'; }},
      {"the font by its attribute", [&] { object_attr_setfloat(b, S("fontsize"), 9); }},
      {"the margins", [&] { tf->textmargins[0] = 30; }},
      {"the wrapping", [&] { tf->wordwrap = 0; }},
      {"the text again", text("x")},
      {"the height", [&] { b->b_patching_rect.height = 300; }},
  };
  for (const auto &[what, change] : changes) {
    change();
    // The second round follows no change at all, so it checks that a repeated question gets the
    // same answer as the first.
    for (int twice = 0; twice < 2; twice++) {
      long lines = -1;
      double ratio = -1;
      // Impossible values, so the character size checked below must have been written by
      // jbox_measuretext, even where it has nothing new to measure.
      tf->charwidth = tf->charheight = -1;
      jbox_measuretext(b, S("patching_rect"), &lines, &ratio);
      // Taken before fresh() runs, since that measures with the same text field and may write
      // these two members again.
      double kept_cw = tf->charwidth, kept_ch = tf->charheight;
      Fresh f = fresh(b);
      EXPECT_EQ(lines, f.lines) << "after " << what << (twice ? ", asked twice" : "");
      // The ratio is the measured width over the rect's: 30 measured in a rect of 60 would be 0.5.
      EXPECT_DOUBLE_EQ(ratio, f.width / b->b_patching_rect.width) << "after " << what;
      EXPECT_DOUBLE_EQ(kept_cw, tf->charwidth) << "the text field keeps its character size after " << what;
      EXPECT_DOUBLE_EQ(kept_ch, tf->charheight) << "after " << what;
    }
  }
  object_free(p);
}

namespace {
int g_heard;
struct Listener {
  t_object ob;
};
t_zek_err listener_notify(Listener *, t_symbol *, t_symbol *msg, void *, void *) {
  // Counts attribute changes only; other notifications are let pass.
  if (msg == gensym("attr_modified")) g_heard++;
  return 0;
}
t_class *listener_class() {
  static t_class *c = [] {
    t_class *k = class_new("tflistener", (method)nullptr, nullptr, sizeof(Listener), nullptr, 0, 0);
    class_addmethod(k, (method)listener_notify, "notify", ATOM_UNTYPED, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}
}  // namespace

TEST(BoxTextField, ANewBoxsTextFieldGetsItsSettingsHeardOrNot) {
  t_object *p = test_patcher();
  t_jbox *b = (t_jbox *)newobject_sprintf(p, "@zekclass newobj @text \"+ 1\" @patching_rect 0 0 60 20");
  ASSERT_NE(b, nullptr);
  t_textfield *tf = (t_textfield *)b->b_textfield;
  ASSERT_NE(tf, nullptr);
  EXPECT_EQ(tf->editwhenunlocked, 1);
  EXPECT_EQ(tf->autofixwidth, 1);
  EXPECT_EQ(tf->editonclick, 0);
  EXPECT_EQ(tf->wantsreturn, 0) << "Return ends editing by default";
  EXPECT_EQ(tf->ready, 1);
  EXPECT_EQ(zek_patcher::quiet_textfield(b, false), nullptr) << "a ready text field hears itself";

  /* one that somebody may hear goes through its attributes */
  tf->ready = 0;
  // An answer other than null is the text field itself, which can then be set without notifying;
  // null means that the settings must go through its attributes.
  EXPECT_EQ(zek_patcher::quiet_textfield(b, true), (t_object *)tf);
  t_jpatcher *keep = b->b_patcher;
  b->b_patcher = nullptr;
  EXPECT_EQ(zek_patcher::quiet_textfield(b, true), nullptr) << "without a patcher it speaks up once ready";
  EXPECT_EQ(zek_patcher::quiet_textfield(b, false), (t_object *)tf);
  // Put back before jbox_ready, which needs the box in its normal state, and before the patcher is
  // freed with the box in it.
  b->b_patcher = keep;
  Listener *l = (Listener *)object_alloc(listener_class());
  // A unique name keeps this registration from clashing with another object's.
  object_register(gensym("nobox"), symbol_unique(), tf);
  object_attach_byptr(l, tf);
  EXPECT_EQ(zek_patcher::quiet_textfield(b, false), nullptr) << "registered: somebody may be attached";
  g_heard = 0;
  jbox_ready(b);
  EXPECT_EQ(tf->ready, 1);
  // One change only: of the settings made here, just "ready" is announced.
  EXPECT_EQ(g_heard, 1) << "the attached client hears \"ready\"";
  // Detached before the listener is freed, as the text field lives on until the patcher goes.
  object_detach_byptr(l, tf);
  object_free(l);
  object_free(p);
}
