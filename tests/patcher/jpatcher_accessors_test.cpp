/* Patcher attributes and accessors: grid setting and snapping, colours,
   the noedit refusal, values read through the first view, and the flat
   accessor API swept over objects that lack each attribute. */
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "patcher/records/jpatcher_record.h"
#include "tests/support/box_fixture.h"
#include "tests/support/patcher_fixture.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatcher_query.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }
// A plain cast without a check: p must really be a patcher.
t_jpatcher *P(t_object *p) { return (t_jpatcher *)p; }

// Goes through the attribute's setter, with the values as float atoms. The number of values
// matters as well: {12.7} and {1, 20} reach the setter as one atom and as two.
void set(t_object *p, const char *attr, std::vector<double> values) {
  std::vector<t_atom> av(values.size());
  for (size_t i = 0; i < values.size(); i++) atom_setfloat(&av[i], values[i]);
  object_attr_setvalueof(p, S(attr), (long)av.size(), av.data());
}

/* a view with a rect of its own */
struct RectView {
  // Must stay the first member, since a RectView is handed around as a t_object pointer and cast
  // back.
  t_object ob;
  double rect[4];
  char presentation;
  double zoom;
};
t_object *rect_view() {
  static t_class *c = [] {
    t_class *k = class_new("rectview", nullptr, nullptr, sizeof(RectView), nullptr, 0);
    // The attribute names are what the patcher asks a view for, so they must stay as they are; the
    // member behind "zoomfactor" is called zoom.
    class_addattr(k, attr_offset_array_new("rect", S("float64"), 4, 0, nullptr, nullptr, 0, offsetof(RectView, rect)));
    class_addattr(k, attr_offset_new("presentation", S("char"), 0, nullptr, nullptr, offsetof(RectView, presentation)));
    class_addattr(k, attr_offset_new("zoomfactor", S("float64"), 0, nullptr, nullptr, offsetof(RectView, zoom)));
    class_register(S("nobox"), k);
    return k;
  }();
  RectView *v = (RectView *)object_alloc(c);
  // Values unlike those the rect test gives the patcher, so that a reading shows where it came
  // from.
  v->rect[0] = 5;
  v->rect[1] = 6;
  v->rect[2] = 300;
  v->rect[3] = 200;
  v->zoom = 2;
  return (t_object *)v;
}

}  // namespace

TEST(PatcherAccessors, GridSizeTruncatesAndOnlyValuesAboveOneCount) {
  t_object *p = test_patcher();
  // Listens from before the first change, as the count below includes it.
  RecordingView view(p);
  set(p, "gridsize", {12.7});
  // One value serves for both directions, and 12.7 loses its fraction.
  EXPECT_DOUBLE_EQ(P(p)->gridsize[0], 12);
  EXPECT_DOUBLE_EQ(P(p)->gridsize[1], 12);
  set(p, "gridsize", {1, 20});
  // The 1 is not above one, so the width keeps its 12, while the 20 is taken for the height.
  EXPECT_DOUBLE_EQ(P(p)->gridsize[0], 12);
  EXPECT_DOUBLE_EQ(P(p)->gridsize[1], 20);
  // One announcement for each of the two sets above, since both changed the grid.
  long announced = view.count("patchernotify snaptogrid");
  EXPECT_EQ(announced, 2);
  set(p, "gridsize", {12, 20});
  EXPECT_EQ(view.count("patchernotify snaptogrid"), announced) << "the same grid again says nothing";

  // Written straight into the fields, past the setter.
  P(p)->gridsize[0] = P(p)->gridsize[1] = 15;
  // Points go to the nearest grid line: 22 / 15 is about 1.47 and gives 15, 23 / 15 is about 1.53
  // and gives 30. A point halfway goes away from zero, so 7.5 gives 15 and -7.5 gives -15.
  struct Case {
    double in, out;
  } cases[] = {{22, 15}, {23, 30}, {-22, -15}, {7.5, 15}, {-7.5, -15}, {0, 0}, {30, 30}};
  for (const Case &c : cases) {
    double x = c.in, y = c.in;
    jpatcher_snappointtogrid(P(p), &x, &y);
    EXPECT_DOUBLE_EQ(x, c.out) << c.in;
    EXPECT_DOUBLE_EQ(y, c.out) << c.in;
  }
  // The setter would refuse a 0, so it is put into the field. The null y shows that one coordinate
  // can be snapped alone.
  P(p)->gridsize[0] = 0;
  double x = 22;
  jpatcher_snappointtogrid(P(p), &x, nullptr);
  EXPECT_DOUBLE_EQ(x, 22) << "no grid, no snapping";

  double w, h;
  // The 0.5 is not above one, so the default width stays 15 and only the height changes.
  jpatcher_setdefaultgridsize(0.5, 30);
  jpatcher_getdefaultgridsize(&w, &h);
  EXPECT_DOUBLE_EQ(w, 15);
  EXPECT_DOUBLE_EQ(h, 30);
  // The default does not belong to this patcher, so it is put back for patchers made by later
  // tests.
  jpatcher_setdefaultgridsize(15, 15);
  object_free(p);
}

TEST(PatcherAccessors, ColoursNoeditFilenameExtension) {
  t_object *p = test_patcher();
  t_atom rgb[2];
  atom_setlong(rgb, 255);
  atom_setlong(rgb + 1, 0);
  // These components run from 0 to 255, so 255 becomes 1. Only two are given: blue comes out as 0
  // and alpha as 1.
  object_method_typed(p, S("brgb"), 2, rgb, nullptr);
  EXPECT_DOUBLE_EQ(P(p)->bgcolor.red, 1);
  EXPECT_DOUBLE_EQ(P(p)->bgcolor.green, 0);
  EXPECT_DOUBLE_EQ(P(p)->bgcolor.blue, 0);
  EXPECT_DOUBLE_EQ(P(p)->bgcolor.alpha, 1);
  set(p, "bgcolor", {0.5});
  // bgcolor takes components from 0 to 1. A single value sets red, and blue and alpha read 0 and 1
  // as before.
  EXPECT_DOUBLE_EQ(P(p)->bgcolor.red, 0.5);
  EXPECT_DOUBLE_EQ(P(p)->bgcolor.blue, 0);
  EXPECT_DOUBLE_EQ(P(p)->bgcolor.alpha, 1);

  t_atom zero;
  atom_setlong(&zero, 0);
  t_attr *noedit = (t_attr *)object_attr_get(p, S("noedit"));
  ASSERT_TRUE(noedit && noedit->set);
  // The setter is called directly from the attribute record, so that its own refusal, -1, can be
  // seen.
  EXPECT_EQ(((t_attr_setter)noedit->set)(p, noedit, 1, &zero), -1);
  EXPECT_EQ(object_attr_getlong(p, S("noedit")), 0);
  // noedit is worked out when it is read: changing this field alone turns the answer from 0 to 1.
  P(p)->abstraction = 1;
  EXPECT_EQ(object_attr_getlong(p, S("noedit")), 1) << "an abstraction not open for modification";
  P(p)->abstraction = 0;

  jpatcher_settitle(P(p), S("Just a title"));
  EXPECT_STREQ(object_attr_getsym(p, S("filename"))->s_name, "Just a title");
  char ext[8] = "xxxxxxx";
  // ".zekpat" needs 8 bytes, 7 characters and the terminating zero. With room for 7 the result is
  // an empty string and not a shortened one; the x's put there beforehand show that it was
  // written.
  object_method(p, S("extension"), ext, (void *)7);
  EXPECT_STREQ(ext, "");
  object_method(p, S("extension"), ext, (void *)8);
  EXPECT_STREQ(ext, ".zekpat");
  object_free(p);
}

TEST(PatcherAccessors, RectReadsAndWritesTheFirstViewWhenThereIsOne) {
  t_object *p = test_patcher();
  set(p, "rect", {1, 2, 3, 4});
  // With no view linked, the rect goes into defrect.
  EXPECT_DOUBLE_EQ(P(p)->defrect[2], 3);
  t_rect r;
  ASSERT_EQ(jpatcher_get_rect(p, &r), 0);
  EXPECT_DOUBLE_EQ(r.height, 4);
  t_object *view = rect_view();
  jpatcher_linkview(P(p), view);
  // With a view linked the answer is the view's width, 300, and no longer the 3 in defrect.
  ASSERT_EQ(jpatcher_getrect(P(p), &r), 0);
  EXPECT_DOUBLE_EQ(r.width, 300);
  set(p, "rect", {10, 20, 30, 40});
  EXPECT_DOUBLE_EQ(((RectView *)view)->rect[3], 40);
  EXPECT_DOUBLE_EQ(P(p)->defrect[3], 4) << "defrect stays while a view shows the patcher";
  EXPECT_DOUBLE_EQ(jpatcher_getzoomfactor(P(p)), 2);
  // Unlinked before it is freed, so that the patcher keeps no pointer to a freed view.
  jpatcher_unlinkview(P(p), view);
  object_free(view);
  object_free(p);
}

/* Every accessor on things that lack its attribute: a plain object, a
   patcher where a box is expected, and null. */
TEST(PatcherAccessApi, SweepOverObjectsWithoutTheAttribute) {
  t_object *p = test_patcher();
  t_object *plain = (t_object *)dictionary_new();
  t_jbox *box = iobox(p, 0, 0, 20, 20);
  t_object *things[] = {plain, nullptr};
  // Outputs are filled with known values beforehand, so that a failing call that writes to one can
  // be noticed.
  const t_jrgba sentinel = {0.25, 0.25, 0.25, 0.25};
  for (t_object *o : things) {
    SCOPED_TRACE(o == plain ? "plain" : "null");
    t_jrgba c = sentinel;
    t_rect r = {9, 9, 9, 9};
    t_pt pt = {9, 9};
    t_size sz = {9, 9};
    double a = 9, b = 9, d = 9, e = 9;
    struct MultiCase {
      const char *name;
      // Wraps calls with different parameters so that one loop can run them. The lambdas capture
      // by reference and thus write to the variables checked after the loop.
      std::function<t_zek_err()> call;
    } multi[] = {
        {"jbox_get_color", [&] { return jbox_get_color(o, &c); }},
        {"jbox_get_rect_for_view", [&] { return jbox_get_rect_for_view(o, nullptr, &r); }},
        {"jbox_get_presentation_position", [&] { return jbox_get_presentation_position(o, &pt); }},
        {"jbox_get_patching_size", [&] { return jbox_get_patching_size(o, &sz); }},
        {"jpatchline_get_startpoint", [&] { return jpatchline_get_startpoint(o, &a, &b); }},
        {"jpatchline_get_color", [&] { return jpatchline_get_color(o, &c); }},
        {"patcherview_get_rect", [&] { return patcherview_get_rect(o, &r); }},
        {"textfield_get_textmargins", [&] { return textfield_get_textmargins(o, &a, &b, &d, &e); }},
        {"textfield_get_bgcolor", [&] { return textfield_get_bgcolor(o, &c); }},
    };
    for (MultiCase &m : multi) {
      EXPECT_EQ(m.call(), -1) << m.name;
    }
    EXPECT_EQ(memcmp(&c, &sentinel, sizeof c), 0);
    EXPECT_DOUBLE_EQ(r.x, 9);
    EXPECT_DOUBLE_EQ(pt.x, 9);
    EXPECT_DOUBLE_EQ(sz.width, 9);
    // Four untouched nines add up to 36.
    EXPECT_DOUBLE_EQ(a + b + d + e, 36);

    // These getters return the value itself and have no error code, so a missing attribute reads
    // as 0 or null. The hint and the annotation give an empty string instead of null.
    EXPECT_EQ(jbox_get_hidden(o), 0);
    EXPECT_EQ(jbox_get_background(o), 0);
    EXPECT_EQ(jbox_get_ignoreclick(o), 0);
    EXPECT_EQ(jbox_get_textfield(o), nullptr);
    EXPECT_EQ(jbox_get_nextobject(o), nullptr);
    EXPECT_STREQ(jbox_get_hintstring(o), "");
    EXPECT_STREQ(jbox_get_annotation(o), "");
    EXPECT_EQ(jbox_get_prototypename(o), nullptr);
    EXPECT_EQ(jbox_get_understanding(o, S("bang")), 0);
    EXPECT_EQ(jbox_get_autocompletion(o), nullptr);
    EXPECT_DOUBLE_EQ(jbox_get_fontsize(o), 0);
    EXPECT_EQ(jpatchline_get_nummidpoints(o), 0);
    EXPECT_EQ(jpatchline_get_wiretap(o), nullptr);
    EXPECT_EQ(wiretap_get_id(o), 0);
    EXPECT_EQ(patcherview_get_patcher(o), nullptr);
    EXPECT_EQ(patcherview_get_locked(o), 0);
    EXPECT_DOUBLE_EQ(patcherview_get_zoomfactor(o), 0);
    EXPECT_EQ(textfield_get_owner(o), nullptr);
    EXPECT_EQ(textfield_get_wordwrap(o), 0);
    EXPECT_EQ(textfield_get_emptytext(o), nullptr);
    {
      EXPECT_EQ(jpatcher_is_patcher(o), 0);
      EXPECT_EQ(jpatcher_get_noedit(o), 0);
      EXPECT_EQ(jpatcher_get_title(o), nullptr);
      EXPECT_EQ(jpatcher_get_controller(o), nullptr);
      EXPECT_EQ(jpatcher_get_gridsize(o, &a, &b), -1);
      EXPECT_EQ(jpatcher_get_bgcolor(o, &c), -1);
    }
    /* setters change nothing and do not crash */
    jbox_set_hidden(o, 1);
    jbox_set_hintstring(o, "x");
    jbox_set_fontsize(o, 40);
    textfield_set_wordwrap(o, 1);
    patcherview_set_zoomfactor(o, 3);
    EXPECT_STREQ(jbox_get_hintstring(o), "");
  }
  /* a box where a cord or a text field is expected */
  double a = 9, b = 9;
  // A real box, but neither a cord nor a text field: the calls still answer -1 and leave a and b
  // at 9, hence the 18.
  EXPECT_EQ(jpatchline_get_startpoint((t_object *)box, &a, &b), -1);
  EXPECT_EQ(textfield_get_textmargins((t_object *)box, &a, &b, nullptr, nullptr), -1);
  EXPECT_EQ(jpatchline_get_nummidpoints((t_object *)box), 0);
  EXPECT_DOUBLE_EQ(a + b, 18);
  EXPECT_EQ(jpatcher_get_currentfileversion(), 1);
  EXPECT_EQ(jpatcher_is_patcher(p), 1);
  double gx = 0;
  // Either output may be null when only the other is wanted.
  EXPECT_EQ(jpatcher_get_gridsize(p, &gx, nullptr), 0);
  EXPECT_DOUBLE_EQ(gx, 15);
  object_free(plain);
  object_free(p);
}

TEST(PatcherAccessApi, BoxAccessorsGoThroughTheSetters) {
  t_object *p = test_patcher();
  RecordingView view(p);
  // Registered with font attributes for the font size check at the end of this test.
  testbox_class("fbox", JBOX_FONTATTR, true);
  t_jbox *b = iobox(p, 10, 20, 40, 30);
  EXPECT_STREQ(jbox_get_hintstring((t_object *)b), "");
  jbox_set_hintstring((t_object *)b, "hello");
  EXPECT_STREQ(jbox_get_hintstring((t_object *)b), "hello");
  // A null hint clears the old one, and reading it gives an empty string.
  jbox_set_hintstring((t_object *)b, nullptr);
  EXPECT_STREQ(jbox_get_hintstring((t_object *)b), "");
  t_rect r;
  // Without a view, the answer is the patching rect given to iobox.
  ASSERT_EQ(jbox_get_rect_for_view((t_object *)b, nullptr, &r), 0);
  EXPECT_DOUBLE_EQ(r.y, 20);
  t_size sz;
  ASSERT_EQ(jbox_get_patching_size((t_object *)b, &sz), 0);
  EXPECT_DOUBLE_EQ(sz.width, 40);
  view.heard.clear();
  jbox_set_hidden((t_object *)b, 1);
  EXPECT_EQ(jbox_get_hidden((t_object *)b), 1);
  jbox_set_varname((t_object *)b, S("named"));
  EXPECT_EQ(jpatcher_getnamedbox(P(p), S("named")), (t_object *)b) << "the setter keeps the name table";
  t_jbox *f = (t_jbox *)newobject_sprintf(p, "@zekclass fbox @patching_rect 0 0 20 20");
  ASSERT_TRUE(f);
  jbox_set_fontsize((t_object *)f, 18);
  EXPECT_DOUBLE_EQ(jbox_get_fontsize((t_object *)f), 18);
  object_free(p);
}

/* The box list read through the accessors is the list the attributes
   give, both ways, also once a box has been taken out of the middle. */
TEST(PatcherAccessApi, NeighboursAreThoseTheAttributesName) {
  t_object *p = test_patcher();
  std::vector<t_jbox *> made;
  for (int i = 0; i < 4; i++) made.push_back(iobox(p, 10, 20.0 * i, 40, 20));
  // Taking out the second of four boxes means its neighbours have to be joined to each other. The
  // freed pointer is then dropped from the vector too.
  object_free(made[1]);
  made.erase(made.begin() + 1);
  long n = 0;
  // Walks by the accessor and compares both neighbours with the attributes at each box; n counts
  // the boxes, so a list cut short would show as well.
  for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b), n++) {
    EXPECT_EQ(jbox_get_nextobject(b), object_attr_getobj(b, S("nextobject")));
    EXPECT_EQ(jbox_get_prevobject(b), object_attr_getobj(b, S("prevobject")));
  }
  EXPECT_EQ(n, 3);
  EXPECT_EQ(jbox_get_prevobject(jpatcher_get_firstobject(p)), nullptr);
  object_free(p);
}

/* Attribute messages do not lock or unlock a patcher; jpatcher_set_locked
   does, and a document's "locked" comes through it. */
TEST(PatcherAccessors, OnlySetLockedLocks) {
  t_object *p = test_patcher();
  char before = jpatcher_get_locked(p);
  // Asks for the opposite of the present state, so that a change would show whichever state a new
  // patcher starts in.
  object_attr_setlong(p, S("locked"), !before);
  t_atom a;
  atom_setlong(&a, !before);
  object_method_typed(p, S("locked"), 1, &a, nullptr);
  EXPECT_EQ(jpatcher_get_locked(p), before);
  EXPECT_EQ(jpatcher_set_locked(p, 0), 0);
  EXPECT_EQ(jpatcher_get_locked(p), 0);
  // Any nonzero value locks: 5 is read back as 1.
  EXPECT_EQ(jpatcher_set_locked(p, 5), 0);
  EXPECT_EQ(jpatcher_get_locked(p), 1);
  EXPECT_EQ(jpatcher_set_locked(nullptr, 1), -1);
  object_free(p);

  // Both values are tried, since one of them could pass merely by being the state a new patcher
  // starts in.
  for (long locked : {0, 1}) {
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, S("locked"), locked);
    atom_setobj(&a, d);
    t_object *q = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 1, &a);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(jpatcher_get_locked(q), locked);
    object_free(q);
    object_free(d);
  }
}
