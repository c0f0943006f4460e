/* tab: selection by "int", "symbol" and a click, each change announced as
   a change of "activetab"; and its layout: the tabs share the box's width
   by their labels, and a label that would not fit shrinks the font
   rather than being cut at the box's edge. */
#include <memory>
#include <string>
#include <vector>

#include "tests/plugins/uibox_fixture.h"

using uitest::paint;
using uitest::pixel;

namespace {

/* counts "attr_modified" of "activetab" from the tab box it listens to */
struct Heard {
  t_object ob;
  long activetab;
};
t_zek_err heard_notify(Heard *x, t_symbol *, t_symbol *msg, void *, void *data) {
  if (msg == gensym("attr_modified") && data && object_method(data, gensym("getname")) == gensym("activetab"))
    x->activetab++;
  return 0;
}
Heard *hear(t_object *box) {
  static t_class *c = [] {
    t_class *k = class_new("tabtestheard", nullptr, nullptr, (long)sizeof(Heard), nullptr, 0);
    class_addmethod(k, (method)heard_notify, "notify", ATOM_UNTYPED, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *h = (Heard *)object_alloc(c);
  h->activetab = 0;
  object_attach_byptr_register(h, box, gensym("box"));
  return h;
}

class Tab : public uitest::UiBoxTest {
 protected:
  t_object *tab(const char *tabs, double width) {
    std::string text = "tab @fontsize 11.6 @fontface bold @tabs " + std::string(tabs) +
                       " @patching_rect 0. 0. " + std::to_string(width) + " 22.";
    return (t_object *)make(text.c_str());
  }
  /* the painted tabs as [left, right) spans along a row above the labels */
  static std::vector<std::pair<long, long>> spans(t_jsurface *s, long w) {
    std::vector<std::pair<long, long>> out;
    long start = -1;
    for (long x = 0; x <= w; x++) {
      bool on = x < w && pixel(s, x, 3).red < 0.95; /* the box's white shows between tabs */
      if (on && start < 0) start = x;
      if (!on && start >= 0) out.push_back({start, x}), start = -1;
    }
    return out;
  }
  /* label pixels (darker than any tab colour) at a tab's outer columns: the label is cut */
  static bool label_touches_edges(t_jsurface *s, std::pair<long, long> span) {
    for (long y = 2; y < 20; y++)
      for (long x : {span.first, span.first + 1, span.second - 2, span.second - 1}) {
        t_jrgba c = pixel(s, x, y);
        if (c.red < 0.55) return true;
      }
    return false;
  }
};

TEST_F(Tab, IntSymbolAndOutOfRangeSelectionAnnounceEveryChange) {
  t_object *t = tab("All Appearance Behavior Hint", 300);
  ASSERT_TRUE(t);
  EXPECT_EQ(object_attr_getlong(t, gensym("numtabs")), 4);
  Heard *h = hear(t);
  run((t_jbox *)t, "int 2");
  EXPECT_EQ(object_attr_getsym(t, gensym("activetabname")), gensym("Behavior"));
  run((t_jbox *)t, "symbol Hint");
  EXPECT_EQ(object_attr_getlong(t, gensym("activetab")), 3);
  run((t_jbox *)t, "int 3");
  EXPECT_EQ(h->activetab, 3) << "a change to the same tab is announced too";
  run((t_jbox *)t, "int 9; int -1; symbol Nothing");
  EXPECT_EQ(object_attr_getlong(t, gensym("activetab")), 3) << "names and indexes that are no tab change nothing";
  EXPECT_EQ(h->activetab, 3);
  object_detach_byptr(h, t);
  freeobject(&h->ob);
}

struct LayoutCase {
  const char *tabs;
  double width;
};
const LayoutCase kLayouts[] = {
    {"All Appearance Behavior Hint", 500},
    {"All Color Editing Font View", 560},
    {"All Assistance Clue Debugging Font Interface Patching Scheduler", 640},
    {"All Assistance Clue Debugging Font Interface Patching Scheduler", 420},
    {"All Appearance Behavior Hint", 180},
};

TEST_F(Tab, TabsFillTheWidthWithEveryLabelWholeAndClicksFindThem) {
  for (const LayoutCase &c : kLayouts) {
    SCOPED_TRACE(std::string(c.tabs) + " in " + std::to_string((int)c.width));
    t_object *t = tab(c.tabs, c.width);
    ASSERT_TRUE(t);
    long n = object_attr_getlong(t, gensym("numtabs"));
    t_jsurface *s = paint((t_jbox *)t, view, c.width, 22);
    std::unique_ptr<t_jsurface, void (*)(t_jsurface *)> keep_s(s, jgraphics_surface_destroy);
    uitest::keep(s, ("tab_" + std::to_string((int)c.width)).c_str());
    std::vector<std::pair<long, long>> sp = spans(s, (long)c.width);
    ASSERT_EQ((long)sp.size(), n);
    EXPECT_LE(sp.front().first, 1);
    EXPECT_GE(sp.back().second, (long)c.width - 1) << "the last tab reaches the box's right edge";
    for (long i = 0; i < n; i++) {
      EXPECT_FALSE(label_touches_edges(s, sp[(size_t)i])) << "label " << i << " is cut off";
      t_pt pt = {(sp[(size_t)i].first + sp[(size_t)i].second) / 2.0, 11};
      jbox_call_mouse(t, "mousedown", view, pt, 0);
      EXPECT_EQ(object_attr_getlong(t, gensym("activetab")), i);
    }
    object_free(t);
  }
}

}  // namespace
