/* Refitting a box's text to one line gives the width the one-pixel widening
   gives, whatever the text, font and starting width: texts that fit at
   once, texts that need a few pixels or hundreds, texts that never fit on
   one line (a line break, or wider than the widening goes); fitted again
   to the lines it has then, the box keeps its width. */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "patcher/records/jbox_private.h"
#include "tests/support/box_fixture.h"
#include "view/box/textfield.h"

namespace {
t_symbol *S(const char *s) { return gensym(s); }

struct Measure {
  double width, height, charwidth, charheight;
  long lines;
};

Measure measure(t_jbox *b, double w, double h) {
  Measure m{w, h, 0, 0, 0};
  textfield_getlayoutinfo((t_textfield *)b->b_textfield, 1, &m.width, &m.height, &m.lines, &m.charwidth,
                          &m.charheight);
  return m;
}

/* a text hanging past the width found (trailing spaces, a line break)
   widens the box to it, as the next fit would */
void widen_to_text(t_jbox *b) {
  for (int tries = 0; tries < 4; tries++) {
    t_rect r = b->b_patching_rect;
    Measure m = measure(b, r.width, r.height);
    if (m.lines <= 0 || !(m.width > r.width)) return;
    jbox_setrect(b, S("patching_rect"), r.x, r.y, m.width, r.height);
  }
}

/* the widening one pixel at a time, as the box once did it */
void reline_by_pixels(t_jbox *b) {
  t_rect r = b->b_patching_rect;
  Measure l = measure(b, r.width, r.height);
  double H = std::max(r.height, l.charheight);
  if (l.lines == 1 || l.lines == 0) {
    if (l.width > r.width) jbox_setrect(b, S("patching_rect"), r.x, r.y, l.width, H);
    return;
  }
  double w = std::max(l.charwidth, l.width);
  for (;;) {
    Measure t = measure(b, w, H);
    if (t.lines == 1) {
      jbox_setrect(b, S("patching_rect"), r.x, r.y, w, t.height);
      widen_to_text(b);
      return;
    }
    if (w > 1200) {
      jbox_setrect(b, S("patching_rect"), r.x, r.y, std::max(l.charwidth, r.width), t.height);
      widen_to_text(b);
      return;
    }
    w += 1;
  }
}

t_jbox *make_box(t_object *p, const std::string &text, double width, double fontsize) {
  t_jbox *b = (t_jbox *)newobject_sprintf(p, "@zekclass newobj @text \"+ 1\" @patching_rect 0 0 %g 20", width);
  if (!b || !b->b_textfield) return b;
  textfield_settext((t_textfield *)b->b_textfield, text.c_str());
  b->b_fontsize = fontsize;
  b->b_patching_rect.width = width;
  return b;
}
}  // namespace

TEST(BoxReline, OneLineIsTheWidthThePixelWideningFinds) {
  t_object *p = test_patcher();
  const std::string texts[] = {
      "if $i1 then send zek quit",
      "+ 1",
      "a",
      "averyveryverylongwordwithoutanyspaceatallthatgoesonandon",
      "two words",
      "  leading and trailing spaces  ",
      "a line\nand another",
      "wider than the widening ever goes: " + std::string(200, 'W'),
      "several short words that wrap over a few lines at a narrow width",
  };
  const double widths[] = {5, 20, 60, 61.5, 137.25, 400, 1199.5, 1300};
  const double sizes[] = {12, 9, 31.5};
  for (const std::string &text : texts)
    for (double w : widths)
      for (double size : sizes) {
        t_jbox *a = make_box(p, text, w, size);
        t_jbox *ref = make_box(p, text, w, size);
        ASSERT_TRUE(a && ref && a->b_textfield && ref->b_textfield);
        jbox_reline(a, S("patching_rect"), 1);
        reline_by_pixels(ref);
        const t_rect &got = a->b_patching_rect, &want = ref->b_patching_rect;
        EXPECT_EQ(got.width, want.width) << '"' << text << "\" from " << w << " at " << size;
        EXPECT_EQ(got.height, want.height) << '"' << text << "\" from " << w << " at " << size;
        Measure after = measure(a, got.width, got.height);
        Measure after_ref = measure(ref, want.width, want.height);
        EXPECT_EQ(after.lines, after_ref.lines);
        /* fitted once, the box is what the next fit to its line count (a
           reopened document's) leaves it */
        t_rect fitted = got;
        jbox_reline(a, S("patching_rect"), after.lines);
        EXPECT_EQ(a->b_patching_rect.width, fitted.width) << '"' << text << "\" again from " << w << " at " << size;
      }
  object_free(p);
}
