/* The patcherview object without a display: creation forms, attributes
   and their refusals, titles, closing, activation and window messages,
   the free order, and the wiring into the patcher model and the desktop
   calls. */
#include "graphics/desktop/jdesktop_internal.h"
#include "zek/zek_preferences.h"
#include "tests/view/view_fixture.h"

using namespace viewtest;

// C linkage, so the name links unmangled. The last test calls it directly to give a patcher a
// second view with no owner.
extern "C" t_object *jpatcher_makeview(t_jpatcher *x, t_object *owner);

namespace {

const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(true, true));

t_atom sym(const char *s) {
  t_atom a;
  atom_setsym(&a, S(s));
  return a;
}
t_atom lng(long v) {
  t_atom a;
  atom_setlong(&a, v);
  return a;
}
t_atom obj(void *o) {
  t_atom a;
  atom_setobj(&a, o);
  return a;
}

// A null symbol becomes "<null>", because building a std::string from a null pointer is undefined.
// A missing title then shows up as a readable mismatch.
std::string title(t_object *view) {
  t_symbol *s = object_attr_getsym(view, S("title"));
  return s ? s->s_name : "<null>";
}

// Asks the object inside the box, not the box itself. Index 0 is the start of the walk, so the
// answer is the first subpatcher.
t_object *subpatcher_of(t_object *box) {
  long index = 0;
  return (t_object *)object_subpatcher(jbox_get_object(box), &index, nullptr);
}

// Goes through the LiveRef because a raw pointer would not show that its object has been freed,
// and reading through it then would be undefined.
bool alive(const zek::LiveRef &r) { return r.get() != nullptr; }

}  // namespace

TEST(ViewCreation, FormsAndRefusals) {
  t_object *p = test_patcher();
  // The first atom must be an object that is not null. No atoms, a number and a null object each
  // give no view at all.
  EXPECT_EQ(object_new_typed(S("nobox"), S("patcherview"), 0, nullptr), nullptr);
  t_atom bad[] = {lng(3)};
  EXPECT_EQ(object_new_typed(S("nobox"), S("patcherview"), 1, bad), nullptr);
  t_atom null_obj[] = {obj(nullptr)};
  EXPECT_EQ(object_new_typed(S("nobox"), S("patcherview"), 1, null_obj), nullptr);

  /* (patcher): a document window for the view alone */
  t_object *plain = make_view(p);
  ASSERT_TRUE(plain);
  EXPECT_EQ(object_attr_getobj(plain, S("owner")), nullptr);
  EXPECT_EQ(object_attr_getobj(plain, S("patcher")), p);
  t_object *holder = nullptr;
  object_method(plain, S("getholder"), &holder);
  ASSERT_TRUE(holder);
  EXPECT_EQ(object_classname(holder), S("jwind"));
  // The count is 1 because only the view is handed to the window. The cast holds because "jwind"
  // is registered here with the TestWind layout.
  EXPECT_EQ(((TestWind *)holder)->argc, 1);
  juce::Component *c = nullptr;
  object_method(plain, S("getcomponent"), &c);
  EXPECT_EQ(c, component(plain));
  EXPECT_EQ(object_attr_getlong(p, S("numviews")), 1);

  /* (patcher, owner) */
  t_object *owner = (t_object *)object_alloc(class_findbyname(S("nobox"), S("testowner")));
  t_object *owned = make_view(p, {obj(owner)});
  EXPECT_EQ(object_attr_getobj(owned, S("owner")), owner);
  // The views of one patcher are chained in the order they were made, so the second follows the
  // first.
  EXPECT_EQ(object_attr_getobj(plain, S("nextview")), owned);

  /* (patcher, window class, args...): the window gets the view first */
  juce::Component dummy;
  // The symbol only selects the window class and is not passed on. The view goes in front of the
  // two remaining atoms, so the window sees 1 + 2 = 3 arguments.
  t_object *held = make_view(p, {sym("testwind"), obj(&dummy), obj(plain)});
  object_method(held, S("getholder"), &holder);
  ASSERT_TRUE(holder);
  EXPECT_EQ(((TestWind *)holder)->argc, 3);
  EXPECT_EQ(((TestWind *)holder)->view, held);
  // Starts out non-null, so that the null checked below can only have been written by the method.
  juce::Component *frame = &dummy;
  object_method(held, S("getframecomponent"), &frame);
  EXPECT_EQ(frame, nullptr);
  // plain, owned and held are alive at this point, and the count must be back to 0 once they are
  // freed.
  EXPECT_EQ(patcherview_instances(), 3);

  object_free(held);
  object_free(owned);
  object_free(plain);
  object_free(owner);
  object_free(p);
  EXPECT_EQ(patcherview_instances(), 0);
}

TEST(ViewCreation, GridOnOpenAndLockedView) {
  struct Case {
    long setting;
    char grid;
  };
  // Setting 0 follows the preference, 1 turns the grid off and 2 turns it on. The comparison with
  // 0 reduces the preference to 0 or 1, as the attribute is read as a char.
  for (Case c : {Case{0, (char)(preferences_getlong("gridshowdefault") != 0)}, Case{1, 0}, Case{2, 1}}) {
    // Each case needs its own patcher with the settings made before the view, since it is the
    // opening of a view that applies them.
    t_object *p = test_patcher();
    object_attr_setlong(p, S("gridonopen"), c.setting);
    object_attr_setlong(p, S("gridsnaponopen"), c.setting);
    t_object *v = make_view(p);
    EXPECT_EQ(object_attr_getchar(v, S("grid")), c.grid) << c.setting;
    // For setting 0 the expected value comes from the preference for showing the grid, which says
    // nothing about snapping, so snapping is compared only for 1 and 2.
    if (c.setting) {
      EXPECT_EQ(object_attr_getchar(v, S("gridsnap")), c.grid) << c.setting;
    }
    object_free(v);
    object_free(p);
  }
  t_object *p = test_patcher();
  t_object *v = make_view(p);
  t_atom zero = lng(0);
  // Unlocking is accepted without an error but has no effect: locked stays 1 whether the attribute
  // or the API call is used.
  EXPECT_EQ(object_attr_setvalueof(v, S("locked"), 1, &zero), 0);
  EXPECT_EQ(object_attr_getchar(v, S("locked")), 1);
  patcherview_set_locked(v, 0);
  EXPECT_EQ(patcherview_get_locked(v), 1);
  object_free(v);
  object_free(p);
}

TEST(ViewAttributes, RectsGoToTheWindowThroughFloats) {
  t_object *p = test_patcher();
  t_object *v = make_view_in(p, "testwind");
  t_atom r[] = {lng(0), lng(0), lng(0), lng(0)};
  atom_setfloat(r, 1.1);
  atom_setfloat(r + 1, 2.5);
  atom_setfloat(r + 2, 300);
  atom_setfloat(r + 3, 200);
  EXPECT_EQ(object_attr_setvalueof(v, S("rect"), 4, r), 0);
  t_rect out;
  ASSERT_EQ(patcherview_get_rect(v, &out), 0);
  // This is 1.1 rounded to a 32-bit float and widened again. 300 and 200 have exact float forms
  // and come back unchanged.
  EXPECT_DOUBLE_EQ(out.x, 1.100000023841858);
  EXPECT_DOUBLE_EQ(out.width, 300);
  double wr[4];
  EXPECT_EQ(object_attr_getdouble_array(v, S("windowrect"), 4, wr), 4);
  EXPECT_DOUBLE_EQ(wr[3], 200);
  object_free(v);
  object_free(p);
}

TEST(ViewAttributes, BadInputAnswersMinusOneOrNothing) {
  t_object *p = test_patcher();
  t_object *v = make_view(p);
  // Captures the console from here on, so that the test can also demand that none of the refusals
  // below posts anything.
  ConsoleCapture cap;
  t_atom three[] = {lng(1), lng(2), lng(3)};
  t_atom flt;
  atom_setfloat(&flt, 1);
  struct Case {
    const char *attr;
    long ac;
    t_atom *av;
  };
  // Three kinds of bad input: rectangles with three numbers where four are needed, scroll
  // attributes given a float, and attributes set with no atoms at all.
  const Case refused[] = {{"rect", 3, three},          {"windowrect", 3, three}, {"visiblecanvasrect", 3, three},
                          {"enablehscroll", 1, &flt},  {"hasvertscroll", 1, &flt}, {"visible", 0, nullptr},
                          {"grid", 0, nullptr},        {"toolbarid", 0, nullptr}, {"toolbarvisible", 0, nullptr},
                          {"locked", 0, nullptr},      {"presentation", 0, nullptr}};
  for (const Case &c : refused) EXPECT_NE(object_attr_setvalueof(v, S(c.attr), c.ac, c.av), 0) << c.attr;
  // These methods answer through a pointer. With a null one there is nowhere to write, and the
  // view must simply survive the call.
  for (const char *m : {"getholder", "getcomponent", "patchercomponent", "patchercontentcomponent",
                        "getframecomponent", "getwind", "nativewindow"})
    object_method(v, S(m), nullptr);
  // Notifications with broken arguments: one without its box, one with a null box, and then two
  // whose name atom is a number instead of a symbol.
  t_atom one[] = {sym("patching_rect")};
  object_method_typed(v, S("boxnotify"), 1, one, nullptr);
  t_atom nullbox[] = {sym("patching_rect"), obj(nullptr)};
  object_method_typed(v, S("boxnotify"), 2, nullbox, nullptr);
  t_atom notsym[] = {lng(4), obj(p)};
  object_method_typed(v, S("patchernotify"), 2, notsym, nullptr);
  object_method_typed(v, S("linenotify"), 2, notsym, nullptr);
  object_method(v, S("window"), nullptr, (void *)0, nullptr);
  // The argument is a patcher, not a box, so the answer is -1 cast to a pointer, not null.
  EXPECT_EQ(object_method(v, S("invalidateboxlayer"), p, S("x")), (void *)-1);
  EXPECT_EQ(patcherview_set_jgraphics(nullptr, nullptr), -1);
  EXPECT_EQ(patcherview_get_jgraphics(nullptr), nullptr);
  EXPECT_TRUE(cap.texts().empty());
  EXPECT_EQ(object_attr_getobj(v, S("patcher")), p);
  object_free(v);
  object_free(p);
}

TEST(ViewTitle, BracketsForEmbeddedSubpatchersAndSubpatchInPresentation) {
  t_object *p = test_patcher();
  t_object *named = text_box(p, "p voices"), *unnamed = text_box(p, "p", 10, 80);
  ASSERT_TRUE(named && unnamed);
  struct Case {
    t_object *patcher;
    char presentation;
    const char *title;
  };
  // A subpatcher inside a box gets brackets around its name, or around "subpatch" when it has
  // none. A top-level patcher without a title stays empty, except in presentation, where it reads
  // "subpatch" without brackets.
  const Case cases[] = {
      {subpatcher_of(named), 0, "[voices]"},
      {subpatcher_of(unnamed), 0, "[subpatch]"},
      {p, 0, ""},
      {p, 1, "subpatch"},
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(c.patcher);
    t_object *v = make_view(c.patcher);
    // Set before the title is read, because the title depends on it: for p alone it changes ""
    // into "subpatch".
    object_attr_setchar(v, S("presentation"), c.presentation);
    EXPECT_EQ(title(v), c.title);
    object_free(v);
  }
  // A title set on the patcher replaces the derived one as it stands, and the view made afterwards
  // reports this through titleoverride.
  object_attr_setsym(p, S("title"), S("hello"));
  t_object *v = make_view(p);
  EXPECT_EQ(title(v), "hello");
  EXPECT_EQ(object_attr_getchar(v, S("titleoverride")), 1);
  object_free(v);
  object_free(p);
}

TEST(ViewTitle, ALongTitleIsCutWithoutSplittingACharacter) {
  t_object *p = test_patcher();
  // The one-byte "x" makes each two-byte character start at an odd offset. 1 + 2 * 255 = 511
  // therefore ends on a whole character, while a cut at 512 bytes would keep half of the next one.
  std::string t = "x";
  for (int i = 0; i < 300; i++) t += "\xC3\xA9";  // 601 bytes
  object_attr_setsym(p, S("title"), S(t.c_str()));
  t_object *v = make_view(p);
  std::string got = title(v);
  EXPECT_EQ(got.size(), 511u);  // "x" and 255 whole characters
  EXPECT_EQ(juce::String::fromUTF8(got.c_str()).getNumBytesAsUTF8(), got.size());
  // The last byte is the second half of the two-byte character, so the final character is
  // complete.
  EXPECT_EQ(got.back(), '\xA9');
  object_free(v);
  object_free(p);
}

TEST(ViewClosing, OkcloseForbidcloseAndTheOwnersShortAnswer) {
  t_object *p = test_patcher();
  t_object *a = make_view(p);
  // Starts at -1, so that the 0 checked below must have been written by the view.
  short result = -1;
  object_method(a, S("okclose"), nullptr, &result);
  EXPECT_EQ(result, 0);
  // Only views in document windows count. This one leaves the answer at 0, while a second document
  // window, b, turns it into 3.
  t_object *held = make_view_in(p, "testwind");  // not a document window
  object_method(a, S("okclose"), nullptr, &result);
  EXPECT_EQ(result, 0);
  t_object *b = make_view(p);
  object_method(a, S("okclose"), nullptr, &result);
  EXPECT_EQ(result, 3);
  EXPECT_EQ(object_method(a, S("forbidclose")), nullptr);
  object_free(b);
  object_free(held);

  TestOwner *owner = (TestOwner *)object_alloc(class_findbyname(S("nobox"), S("testowner")));
  t_object *owned = make_view(p, {obj(owner)});
  log().clear();
  // 0x10004 is 65540. A short keeps the low 16 bits, 0x0004, so the window reads 4.
  owner->okclose = 0x10004;  // narrowed into the window's short
  result = -1;
  object_method(owned, S("okclose"), nullptr, &result);
  EXPECT_EQ(result, 4);
  owner->okclose = 0;
  object_method(owned, S("okclose"), nullptr, &result);
  EXPECT_EQ(result, 4);  // a zero answer leaves the result alone
  // The owner was handed 0 both times, although result held -1 before the first call and 4 before
  // the second. The view passes it a cleared long of its own, not the window's short.
  EXPECT_EQ(log(), (std::vector<std::string>{"owner okclose 0", "owner okclose 0"}));
  object_free(owned);
  object_free(owner);
  object_free(a);
  object_free(p);
}

TEST(ViewClosing, TheOnlyViewOfATopLevelPatcherFreesItButABoxKeepsItsSubpatcher) {
  t_object *p = test_patcher();
  zek::LiveRef pr;
  pr.set(p);
  t_object *first = make_view(p), *second = make_view(p);
  // With another view left the patcher lives on. Closing the last view frees the patcher itself,
  // so p must not be freed or used after that.
  object_method(second, S("close"));
  EXPECT_TRUE(alive(pr));
  EXPECT_EQ(object_attr_getlong(p, S("numviews")), 1);
  object_method(first, S("close"));
  EXPECT_FALSE(alive(pr));
  EXPECT_EQ(patcherview_instances(), 0);

  t_object *top = test_patcher();
  t_object *box = text_box(top, "p inner");
  t_object *sub = subpatcher_of(box);
  zek::LiveRef sr;
  sr.set(sub);
  /* a new "p" box may have opened a view of its own: close them all */
  for (int guard = 0; guard < 8 && object_attr_getlong(sub, S("numviews")) > 0; guard++)
    object_method(object_attr_getobj(sub, S("firstview")), S("close"));
  // The subpatcher has no views now, so this is its only one. That is the state in which the
  // top-level patcher above was freed, but here the box keeps the subpatcher alive.
  t_object *v = make_view(sub);
  ASSERT_EQ(object_attr_getlong(sub, S("numviews")), 1);
  object_method(v, S("close"));
  EXPECT_TRUE(alive(sr));
  EXPECT_EQ(subpatcher_of(box), sub);
  EXPECT_EQ(object_attr_getlong(sub, S("numviews")), 0);
  EXPECT_EQ(patcherview_instances(), 0);
  object_free(top);
}

TEST(ViewActivation, ExecWindowMessageSendsNoClosebangAndSkipsTheNextActiveOutput) {
  t_object *p = test_patcher();
  t_object *active = text_box(p, "active"), *closebang = text_box(p, "closebang", 100, 10);
  ASSERT_TRUE(active && closebang);
  t_object *r1 = record_outlet(active), *r2 = record_outlet(closebang);
  t_object *v = make_view_in(p, "testwind");
  object_method(v, S("vis"));
  // Drops what showing the view logged, so that the lists compared below start from the
  // activation.
  log().clear();
  object_method(v, S("activate"), (void *)1);
  object_method(v, S("activate"), (void *)0);
  // The output of "active" waits in the main-thread queue, so it is heard only after pumping.
  pump();
  EXPECT_EQ(log(), (std::vector<std::string>{"int 1", "int 0"}));

  log().clear();
  t_atom exec[] = {sym("exec"), sym("something")};
  object_method(v, S("window"), p, (void *)2, exec);
  object_method(v, S("activate"), (void *)1);
  object_method(v, S("activate"), (void *)0);
  pump();
  EXPECT_EQ(log(), (std::vector<std::string>{"wind window exec", "wind invis", "int 0"}));

  /* a plain hide sends closebang */
  object_method(v, S("vis"));
  log().clear();
  object_method(v, S("invis"));
  // "bang" comes before the window is told to hide, and without pumping, so closebang is sent
  // directly and not through the queue.
  EXPECT_EQ(log(), (std::vector<std::string>{"bang", "wind invis"}));
  object_free(v);
  object_free(r1);
  object_free(r2);
  object_free(p);
}

TEST(ViewActivation, AnActivationQueuedForAFreedViewIsSkipped) {
  t_object *p = test_patcher();
  t_object *active = text_box(p, "active");
  t_object *r = record_outlet(active);
  t_object *v = make_view(p);
  log().clear();
  object_method(v, S("activate"), (void *)1);
  // Freed before pumping, so the queued activation outlives its view.
  object_free(v);
  // If the new view lands on the same address, comparing pointers would mistake it for the old one
  // and output "int 1" on its behalf.
  t_object *again = make_view(p);  // may take the freed view's address
  pump();
  EXPECT_EQ(std::count(log().begin(), log().end(), "int 1"), 0);
  object_free(again);
  object_free(r);
  object_free(p);
}

TEST(ViewFreeing, HidesFirstThenFreesTheWindowAndFollowsItsPatcher) {
  t_object *p = test_patcher();
  t_object *closebang = text_box(p, "closebang");
  t_object *r = record_outlet(closebang);
  t_object *v = make_view_in(p, "testwind");
  // The view has to be visible first, as the test is about the hide that freeing it causes.
  object_method(v, S("vis"));
  log().clear();
  object_free(v);
  EXPECT_EQ(log(), (std::vector<std::string>{"bang", "wind invis", "wind free"}));
  EXPECT_EQ(object_attr_getlong(p, S("numviews")), 0);

  // The pointers are not kept, because freeing the patcher must take both views along, whichever
  // window class holds them.
  make_view_in(p, "testwind");
  make_view(p);
  EXPECT_EQ(patcherview_instances(), 2);
  log().clear();
  object_free(p);  // its views go with it, without a closebang
  EXPECT_EQ(patcherview_instances(), 0);
  EXPECT_EQ(std::count(log().begin(), log().end(), "bang"), 0);
  // The recorder outlives the patcher, so a "bang" sent while the patcher was being freed would
  // still have reached the log.
  object_free(r);
}

TEST(ViewWiring, MakeviewVisAndTheDesktopServices) {
  t_object *p = test_patcher();
  t_object *box = (t_object *)iobox(p, 20, 30, 40, 20);
  // The patcher has no view yet, so "vis" has to make one as well as show it.
  object_method(p, S("vis"));
  ASSERT_EQ(object_attr_getlong(p, S("numviews")), 1);
  t_object *v = object_attr_getobj(p, S("firstview"));
  EXPECT_EQ(object_classname(v), S("patcherview"));
  EXPECT_EQ(object_attr_getchar(v, S("visible")), 1);
  t_object *second = jpatcher_makeview((t_jpatcher *)p, nullptr);
  EXPECT_EQ(object_attr_getlong(p, S("numviews")), 2);

  const t_zek_desktop_services &s = zek_desktop_services();
  // A fatal check, since calling a null entry of the table would crash the whole program.
  ASSERT_TRUE(s.content_component && s.content_patcher && s.box_views && s.canvas_to_screen);
  juce::Component *content = s.content_component(v);
  EXPECT_EQ(content, component(v)->getPatcherContentComponent());
  EXPECT_EQ(s.content_patcher(content), p);
  t_object *views[4];
  // The array has room for four, and the answer is the number filled in: one for each of the two
  // views of the box's patcher.
  EXPECT_EQ(s.box_views(box, views, 4), 2);
  double sx, sy;
  EXPECT_TRUE(s.canvas_to_screen(v, 0, 0, &sx, &sy));
  t_rect r;
  EXPECT_TRUE(s.box_rect_for_view(box, v, &r));
  EXPECT_DOUBLE_EQ(r.y, 30);

  // Only the address of marker matters. The view must hand back the same pointer, and nothing is
  // drawn through it here.
  int marker;
  EXPECT_EQ(patcherview_set_jgraphics(v, (t_jgraphics *)&marker), 0);
  EXPECT_EQ(patcherview_get_jgraphics(v), (t_jgraphics *)&marker);
  EXPECT_EQ(patcherview_findpatcherview(-100000, -100000), nullptr);
  object_free(second);
  // Freeing the patcher also frees v, so the last check passes a pointer to an object that is gone
  // and expects null instead of a crash.
  object_free(p);
  EXPECT_EQ(s.content_component(v), nullptr);  // a freed view answers nothing
}
