/* Document windows under an X server without a window manager (frame 0):
   cascade placement, the old window messages, the close protocol with a
   fake owner and alert provider, a patcher view's save, the frame's rows
   and message bar, the toolbar's items and captions, and the repaint
   request from many threads; last, under a window manager (openbox), the
   active window following the focus that xdotool moves. */
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <functional>
#include <thread>

#include "graphics/desktop/jdesktop_internal.h"
#include "tests/view/view_fixture.h"
#include "view/window/MessageBarComponent.h"
#include "view/window/PatcherFrameComponent.h"
#include "view/window/PatcherToolbarButton.h"
#include "view/window/PatcherToolbarComponent.h"
#include "view/window/ToolbarCaptionComponent.h"
#include "view/window/ZekTopLevelWindow.h"
#include "view/window/jwind_record.h"
#include "view/patcherview_frame.h"
#include "zek/zek_alert.h"
#include "zek/zek_jmenu.h"
#include "zek/zek_jpatcher_query.h"
#include "zek/zek_jwind.h"

#include <X11/Xlib.h>

#include "tests/support/display.h"
#include "tests/support/spawn.h"
#include "tests/support/wm_atoms.h"
#include "zek/zek_object.h"

using namespace viewtest;
using zek::view::PatcherFrameComponent;
using zek::view::ZekTopLevelWindow;

namespace {

using zektest::WindowManagerAtoms;
// GoogleTest sets global environments up in the order they were added and tears them down in
// reverse. The two initialisers run from top to bottom, so the atoms environment is up before the
// view environment starts and goes after it. GoogleTest owns and deletes both objects.
const auto *g_atoms = ::testing::AddGlobalTestEnvironment(new WindowManagerAtoms);
const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(false));

/* ---- a fake owner ---- */

struct Owner {
  // The object header has to stay the first field. An Owner pointer is passed as a t_object
  // pointer to the object calls, so both must be the same address.
  t_object ob;
  // In the order x, y, width, height, as make_owner fills it. The class exposes it as an attribute
  // of four float64 values read at this offset, so it must remain an array of doubles.
  double windowrect[4];
  t_symbol *title;
  char dirty;
  t_symbol *filename, *name;
  // Canned replies for the methods below. A test sets them before the window asks, and okclose is
  // narrowed to a short when it is written to the caller.
  long refcountoverride, forbidclose, okclose, saveresult;
  // Borrowed: nothing here deletes it. Tests point it at a component on their own stack and free
  // the window before that component goes out of scope.
  juce::Component *content;
};

void o_getcomponent(Owner *x, juce::Component **out) { *out = x->content; }
long o_refcountoverride(Owner *x) { return x->refcountoverride; }
long o_forbidclose(Owner *x) { return x->forbidclose; }
// The question is logged with its text, so a test can check the wording as well as the fact that
// the owner was asked. The reply goes back through the pointer, not as a return value.
void o_okclose(Owner *x, char *q, short *answer) {
  log().push_back(std::string("okclose ") + q);
  *answer = (short)x->okclose;
}
void o_close(Owner *) { log().push_back("close"); }
// The log shows that a save was tried even when it fails. With saveresult at -1 the close is given
// up, so "rawsave" is then not followed by "close".
long o_rawsave(Owner *x, long *flag) {
  log().push_back("rawsave");
  *flag = 1;
  return x->saveresult;
}

// Two classes that differ in one method: with "okclose" the owner is asked itself, without it the
// question goes to the alert provider. Each is built on the first call and kept for the whole run,
// with the flag as the index, and each has its own name because both are registered in the same
// name space.
t_class *owner_class(bool withOkclose) {
  static t_class *classes[2];
  t_class *&c = classes[withOkclose];
  if (c) return c;
  c = class_new(withOkclose ? "jwtestowner_ok" : "jwtestowner", nullptr, nullptr, sizeof(Owner), nullptr, 0);
  // The attributes read the struct directly by offset. The type name given here must match the C
  // type of the field, and a change to Owner needs the same change here.
  class_addattr(c, attr_offset_array_new("windowrect", S("float64"), 4, 0, nullptr, nullptr, 0,
                                         (long)offsetof(Owner, windowrect)));
  class_addattr(c, attr_offset_new("title", S("symbol"), 0, nullptr, nullptr, (long)offsetof(Owner, title)));
  class_addattr(c, attr_offset_new("dirty", S("char"), 0, nullptr, nullptr, (long)offsetof(Owner, dirty)));
  class_addattr(c, attr_offset_new("filename", S("symbol"), 0, nullptr, nullptr, (long)offsetof(Owner, filename)));
  class_addattr(c, attr_offset_new("name", S("symbol"), 0, nullptr, nullptr, (long)offsetof(Owner, name)));
  class_addmethod(c, (method)o_getcomponent, "getcomponent", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)o_refcountoverride, "refcountoverride", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)o_forbidclose, "forbidclose", ATOM_UNTYPED, 0);
  if (withOkclose) class_addmethod(c, (method)o_okclose, "okclose", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)o_close, "close", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)o_rawsave, "rawsave", ATOM_UNTYPED, 0);
  class_register(S("nobox"), c);
  return c;
}

// Allocation runs no constructor of the owner, so every field is given a value here. The defaults
// describe a clean owner with no wish to stay: closing its window logs "close" and returns 0, as
// the "clean" case further down shows.
Owner *make_owner(bool withOkclose = false, double x = 0, double y = 0, double w = 0, double h = 0) {
  Owner *o = (Owner *)object_alloc(owner_class(withOkclose));
  o->windowrect[0] = x;
  o->windowrect[1] = y;
  o->windowrect[2] = w;
  o->windowrect[3] = h;
  o->title = S("owned");
  o->dirty = 0;
  o->filename = o->name = S("");
  o->refcountoverride = 1;
  o->forbidclose = o->okclose = o->saveresult = 0;
  o->content = nullptr;
  // A unique name lets many owners be registered side by side; the cascade test has eight alive at
  // once.
  object_register(S("nobox"), symbol_unique(), o);
  return o;
}

// The owner travels as the single creation argument. The window goes on referring to it, so tests
// free the window first and the owner after it.
t_object *make_wind(Owner *o) {
  t_atom a;
  atom_setobj(&a, o);
  return (t_object *)object_new_typed(S("nobox"), S("jwind"), 1, &a);
}

ZekTopLevelWindow *native(t_object *w) { return ((t_jwind *)w)->window; }

/* sends an old window message: "window <words...>" */
void window_msg(t_object *w, std::vector<t_atom> atoms, t_object *patcher = nullptr) {
  // An untyped method call passes its arguments as pointer-sized values, hence the cast of the
  // count. The patcher comes before count and atoms and is null unless a test needs it, as
  // "getsize" does.
  object_method(w, S("window"), patcher, (void *)(t_ptr_int)atoms.size(), atoms.data());
}
t_atom sym(const char *s) {
  t_atom a;
  atom_setsym(&a, S(s));
  return a;
}
t_atom num(long v) {
  t_atom a;
  atom_setlong(&a, v);
  return a;
}

/* one display of 1280 x 1024 at the origin, unless a test sets others */
struct FakeDisplays {
  // The areas are copied into the member before their address is handed over, so the pointer stays
  // good until the destructor takes the fake displays away. Each area is a pair of rectangles,
  // equal in the default.
  explicit FakeDisplays(std::vector<zek::DisplayArea> areas = {{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}}) : a(areas) {
    zek::desktop_set_fake_displays(a.data(), a.size());
  }
  ~FakeDisplays() { zek::desktop_set_fake_displays(nullptr, 0); }
  std::vector<zek::DisplayArea> a;
};

/* the alert provider: a set answer, the message kept */
short s_answer;
std::string s_asked;
// A third button in the alert is taken as Cancel. The value stays until the next alert, so it is
// only meaningful right after one was shown.
bool s_hadcancel;
short answer_alert(const t_zek_alert *a) {
  s_asked = a->message ? a->message : "";
  s_hadcancel = a->button3 != nullptr;
  return s_answer;
}
// Puts the fake alert in place for one scope and brings the previous provider back on every way
// out, a failed ASSERT included. The answer lives in s_answer, so a test may change it halfway
// without a new Provider.
struct Provider {
  explicit Provider(short answer) {
    s_answer = answer;
    s_asked.clear();
    old = zek_alert_setprovider(answer_alert);
  }
  ~Provider() { zek_alert_setprovider(old); }
  zek_alert_provider old;
};

struct JWind : ::testing::Test {
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, but it only returns from this function.
    // A derived fixture that calls this one must look at IsSkipped() itself.
    if (!zek::desktop_connected()) GTEST_SKIP() << "no display";
    jwind_initclass();
    // The log is shared by all tests of the program. Without this, lines from an earlier test
    // would appear in the comparisons.
    log().clear();
  }
};

/* ---- titles and cascade ---- */

TEST_F(JWind, UntitledNamesCountUpAndNeverGoBack) {
  std::string a = jwind_nextuntitled()->s_name, b = jwind_nextuntitled()->s_name;
  // The first number is not known, since other windows may have used some already. The test reads
  // it from the first name and asks only for the next one: after "Untitled3" must come
  // "Untitled4".
  long n = atol(a.c_str() + strlen("Untitled"));
  EXPECT_EQ(a.rfind("Untitled", 0), 0u);
  EXPECT_EQ(b, "Untitled" + std::to_string(n + 1));
}

TEST_F(JWind, CascadeTakesTheLeastUsedSlotAndAMoveGivesItUp) {
  FakeDisplays displays;
  std::vector<Owner *> owners;
  std::vector<t_object *> winds;
  // Six slots exist, so seven windows fill each of them once and one of them twice.
  for (int i = 0; i < 7; i++) {
    owners.push_back(make_owner());
    winds.push_back(make_wind(owners.back()));
    ASSERT_TRUE(winds.back());
  }
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(native(winds[i])->getCanon(), i);
    EXPECT_EQ(native(winds[i])->getPosition(), juce::Point<int>(25 + 25 * i, 25 + 25 * i)) << i;
  }
  // With every slot used once, the first of the least used is slot 0, and the seventh window lies
  // exactly over the first.
  EXPECT_EQ(native(winds[6])->getCanon(), 0);
  EXPECT_EQ(native(winds[6])->getPosition(), juce::Point<int>(25, 25));
  // Moving the window by hand takes it out of the cascade. The use counts are then 2, 1, 1, 0, 1,
  // 1, so the next window must get slot 3, which lies at 25 + 25 * 3 = 100.
  native(winds[3])->setTopLeftPosition(600, 500);
  EXPECT_EQ(native(winds[3])->getCanon(), (int)ZekTopLevelWindow::NO_CANON);
  Owner *late = make_owner();
  t_object *w = make_wind(late);
  EXPECT_EQ(native(w)->getCanon(), 3);
  EXPECT_EQ(native(w)->getPosition(), juce::Point<int>(100, 100));
  object_free(w);
  object_free(late);
  for (size_t i = 0; i < winds.size(); i++) {
    object_free(winds[i]);
    object_free(owners[i]);
  }
}

TEST_F(JWind, AWindowRectAtTheOriginKeepsTheCascadePosition) {
  FakeDisplays displays;
  // A position of 0, 0 counts as no position: the size is used and the cascade picks the place.
  // One coordinate other than 0 is enough to make it a real position, so 10, 0 is taken as it
  // stands. The expected 25, 25 needs slot 0 to be free, so earlier tests must have freed their
  // windows.
  Owner *a = make_owner(false, 0, 0, 400, 300), *b = make_owner(false, 10, 0, 400, 300);
  t_object *wa = make_wind(a), *wb = make_wind(b);
  EXPECT_EQ(native(wa)->getBounds(), juce::Rectangle<int>(25, 25, 400, 300));
  EXPECT_EQ(native(wb)->getBounds(), juce::Rectangle<int>(10, 0, 400, 300));
  object_free(wa);
  object_free(wb);
  object_free(a);
  object_free(b);
}

TEST_F(JWind, AWindowBeyondTheDisplayMovesBackOntoIt) {
  /* without a window manager the frame is 0 and the title strip 20 high */
  FakeDisplays displays;
  Owner *o = make_owner(false, 10, 100, 400, 300);
  t_object *w = make_wind(o);
  // The right edge lies at 910 + 400 = 1310, 30 beyond the display. The window is shifted left by
  // those 30 to x = 880, while y and the size need no change.
  native(w)->setBounds(1280 - 400 + 30, 100, 400, 300);
  object_method(w, S("moveifoffdisplay"));
  EXPECT_EQ(native(w)->getX(), 1280 - 400);
  EXPECT_EQ(native(w)->getY(), 100);
  // At y = 5 the title strip above the content would begin at -15. The content moves down to 20,
  // which puts the strip at the top edge.
  native(w)->setBounds(100, 5, 400, 300);
  object_method(w, S("moveifoffdisplay"));
  EXPECT_EQ(native(w)->getY(), 20);
  object_free(w);
  object_free(o);
}

/* ---- the old window messages ---- */

TEST_F(JWind, ConstrainClampsItsLimits) {
  Owner *o = make_owner();
  t_object *w = make_wind(o);
  struct Case {
    std::vector<long> args;
    int minw, minh, maxw, maxh;
  };
  // In order: 10 is raised to the least size of 50 and the values left out get their defaults; a
  // maximum of 60 below the minimum of 100 is raised to 100; 40000 is cut to 32768. The cases
  // share one window, so the empty message at the end also shows that the limits of the case
  // before it are dropped.
  const Case cases[] = {{{10}, 50, 50, 32768, 32768},
                        {{100, 100, 60, 60}, 100, 100, 100, 100},
                        {{70, 80, 40000, 200}, 70, 80, 32768, 200},
                        {{}, 50, 50, 32768, 32768}};
  for (const Case &c : cases) {
    std::vector<t_atom> atoms{sym("constrain")};
    for (long v : c.args) atoms.push_back(num(v));
    window_msg(w, atoms);
    auto *k = native(w)->getConstrainer();
    ASSERT_TRUE(k);
    EXPECT_EQ(k->getMinimumWidth(), c.minw);
    EXPECT_EQ(k->getMinimumHeight(), c.minh);
    EXPECT_EQ(k->getMaximumWidth(), c.maxw);
    EXPECT_EQ(k->getMaximumHeight(), c.maxh);
  }
  object_free(w);
  object_free(o);
}

TEST_F(JWind, TheFlagQueueHoldsTwentyAndExecRecreatesOnce) {
  Owner *o = make_owner();
  t_object *w = make_wind(o);
  std::vector<t_atom> atoms{sym("flags")};
  // Even steps send "noclose" and odd ones "nozoom". The 21st word is one more "noclose" and finds
  // the queue full, so losing it does not change the outcome.
  for (int i = 0; i < 21; i++) atoms.push_back(sym(i % 2 ? "nozoom" : "noclose"));
  window_msg(w, atoms);
  EXPECT_EQ(((t_jwind *)w)->flagcount, 20);
  int before = native(w)->recreations();
  window_msg(w, {sym("exec")});
  // The queued flags are applied together, so twenty of them cost one new native window and not
  // twenty.
  EXPECT_EQ(native(w)->recreations() - before, 1);
  EXPECT_EQ(((t_jwind *)w)->flagcount, 0);
  EXPECT_EQ(object_attr_getchar(w, S("hasclose")), 0);
  EXPECT_EQ(object_attr_getchar(w, S("haszoom")), 0);
  // The queue is empty again after "exec", so the word that "zoom" leaves there is found in the
  // first place, stored as "restore".
  window_msg(w, {sym("zoom")});
  EXPECT_EQ(((t_jwind *)w)->flags[0], S("restore"));
  object_free(w);
  object_free(o);
}

TEST_F(JWind, ABadWindowMessageIsPosted) {
  Owner *o = make_owner();
  t_object *w = make_wind(o);
  ConsoleCapture console;
  // Two ways to be wrong: a first atom that is no word, and no atoms at all. Each must post one
  // line, which the count of two checks.
  window_msg(w, {num(3)});
  window_msg(w, {});
  auto lines = console.texts();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "patcher: window: bad arguments");
  object_free(w);
  object_free(o);
}

/* the lines "savewindow" writes, each replayed as "window" */
void replay(t_binbuf *b, t_object *w) {
  std::vector<t_atom> all;
  long ti = 0, doff = 0;
  t_atom one;
  while (!binbuf_getatom(b, &ti, &doff, &one)) all.push_back(one);
  long ac = (long)all.size();
  t_atom *av = all.data();
  std::vector<t_atom> line;
  // The loop runs one step past the end, so a last line without a semicolon is replayed too. At
  // that step the left side of the test below is true and the atom beyond the end is never read.
  for (long i = 0; i <= ac; i++) {
    if (i == ac || atom_gettype(av + i) == ATOM_SEMICOLON) {
      /* "#Q window <words>": the words after "window" go to "window" */
      for (size_t k = 0; k + 1 < line.size(); k++)
        if (atom_gettype(&line[k]) == ATOM_SYMBOL && atom_getsym(&line[k]) == S("window")) {
          window_msg(w, std::vector<t_atom>(line.begin() + (long)k + 1, line.end()));
          break;
        }
      line.clear();
      continue;
    }
    line.push_back(av[i]);
  }
}

TEST_F(JWind, SavedWindowLinesRebuildTheFlags) {
  Owner *a = make_owner(), *b = make_owner();
  t_object *wa = make_wind(a), *wb = make_wind(b);
  window_msg(wa, {sym("flags"), sym("nogrow"), sym("noclose"), sym("nominimize"), sym("nomenu")});
  window_msg(wa, {sym("constrain"), num(120), num(90)});
  window_msg(wa, {sym("exec")});
  t_binbuf *buf = binbuf_new();
  object_method(wa, S("savewindow"), buf, S("#Q"));
  // The second window gets no message of its own. The saved lines have to hold everything needed,
  // including whatever puts the queued flags into effect.
  replay(buf, wb);
  for (const char *attr : {"hasgrow", "hasclose", "haszoom", "floating", "hasmenu", "hasminimize", "hastitlebar"})
    EXPECT_EQ(object_attr_getchar(wb, S(attr)), object_attr_getchar(wa, S(attr))) << attr;
  // The comparison above would also pass if neither window had taken the flags. This pins one of
  // them to the value that was asked for.
  EXPECT_EQ(object_attr_getchar(wb, S("hasclose")), 0);
  EXPECT_EQ(native(wb)->getConstrainer()->getMinimumWidth(), 120);
  EXPECT_EQ(native(wb)->getConstrainer()->getMinimumHeight(), 90);
  object_free(buf);
  object_free(wa);
  object_free(wb);
  object_free(a);
  object_free(b);
}

/* a receiver of the thispatcher outlet's replies */
struct Reply {
  t_object ob;
};
// Joins the selector and its arguments into one log line with single spaces. An atom that is no
// symbol is read as a long, so a float would lose its fraction.
void reply_anything(Reply *, t_symbol *s, long ac, t_atom *av) {
  std::string line = s->s_name;
  for (long i = 0; i < ac; i++)
    line += " " + std::string(atom_gettype(av + i) == ATOM_SYMBOL ? atom_getsym(av + i)->s_name
                                                                  : std::to_string((long)atom_getlong(av + i)));
  log().push_back(line);
}

TEST_F(JWind, SizeAndFlagRepliesReachTheOutlet) {
  static t_class *rc = [] {
    t_class *c = class_new("jwtestreply", nullptr, nullptr, sizeof(Reply), nullptr, 0);
    class_addmethod(c, (method)reply_anything, "anything", ATOM_VARIABLE, 0);
    class_register(S("nobox"), c);
    return c;
  }();
  t_object *source = (t_object *)object_alloc(rc), *sink = (t_object *)object_alloc(rc);
  t_outlet *out = outlet_new(source, nullptr);
  outlet_add(out, sink);
  // The symbol does not hold the outlet but the address of a variable that holds it, hence the
  // extra step through "lent". That variable is static so its address stays good, and the old
  // binding is put back before the outlet's objects are freed.
  t_object **slot = (t_object **)&S("g_thispatcher_out")->s_thing;
  t_object *oldslot = *slot;
  static t_outlet *lent;
  lent = out;
  *slot = (t_object *)&lent;
  t_object *patcher = test_patcher();
  Owner *o = make_owner();
  t_object *w = make_wind(o);
  ((t_jwind *)w)->assoc = nullptr; /* without owner: the patcher's default rect */
  // The rect is x, y, width, height, but the reply gives left, top, right, bottom: 30 40 200 100
  // comes back as 30 40 230 140. The owner is set again before the window is freed.
  t_rect def = {30, 40, 200, 100};
  object_attr_set_rect(patcher, S("defrect"), &def);
  window_msg(w, {sym("getsize")}, patcher);
  window_msg(w, {sym("flags"), sym("nogrow"), sym("float")});
  window_msg(w, {sym("exec")});
  window_msg(w, {sym("getflags")});
  window_msg(w, {sym("gettitle")});
  ((t_jwind *)w)->assoc = (t_object *)o;
  EXPECT_EQ(log(), (std::vector<std::string>{"window size 30 40 230 140",
                                             "window flags nogrow close zoom float minimize", "window title"}));
  *slot = oldslot;
  object_free(w);
  object_free(o);
  object_free(patcher);
  object_free(sink);
  object_free(source);
}

/* ---- closing ---- */

TEST_F(JWind, CloseFollowsRefcountOkcloseAndTheQuestion) {
  // One row is one close: the owner's replies, the provider's answer (1 Save, 2 Don't Save, 3
  // Cancel), then the expected return value, log and visibility. A result of -1 means the window
  // stays. In the okclose rows 2 closes and marks the owner clean, 3 closes and leaves it dirty,
  // and 4 refuses.
  struct Case {
    const char *what;
    bool okclose;
    long refcount, override_, forbid, answer;
    char dirty;
    short alert;
    long result;
    std::vector<std::string> heard;
    bool visible;
  };
  const std::string q = "Save changes to \"owned\" before closing?";
  const Case cases[] = {
      {"retained: hidden", false, 1, 0, 0, 0, 0, 0, 0, {}, false},
      {"forbidden", false, 0, 1, 1, 0, 0, 0, -1, {}, true},
      {"clean", false, 0, 1, 0, 0, 0, 0, 0, {"close"}, true},
      {"okclose 2", true, 0, 1, 0, 2, 1, 0, 0, {"okclose " + q, "close"}, true},
      {"okclose 3", true, 0, 1, 0, 3, 1, 0, 0, {"okclose " + q, "close"}, true},
      {"okclose 4", true, 0, 1, 0, 4, 1, 0, -1, {"okclose " + q}, true},
      {"cancel", false, 0, 1, 0, 0, 1, 3, -1, {}, true},
      {"don't save", false, 0, 1, 0, 0, 1, 2, 0, {"close"}, true},
      {"save fails", false, 0, 1, 0, 0, 1, 1, -1, {"rawsave"}, true},
  };
  for (const Case &c : cases) {
    log().clear();
    Provider provider(c.alert);
    Owner *o = make_owner(c.okclose);
    // Declared ahead of the window and destroyed at the end of the round, after the window has
    // been freed, so the window never refers to a dead component.
    juce::Component content;
    o->content = &content;
    o->refcountoverride = c.override_;
    o->forbidclose = c.forbid;
    o->okclose = c.answer;
    o->dirty = c.dirty;
    // Every owner would fail to save, but only the row that answers Save gets that far. In the
    // other rows a stray save would show as "rawsave" in the log.
    o->saveresult = -1;
    t_object *w = make_wind(o);
    ((t_jwind *)w)->refcount = (int32_t)c.refcount;
    // Shown first, because otherwise the visibility check could not tell "hidden by the close"
    // from "never shown". Only the retained window is expected to disappear.
    object_method(w, S("vis"));
    wind_nocancel();
    EXPECT_EQ(jwind_close(w), c.result) << c.what;
    EXPECT_EQ(log(), c.heard) << c.what;
    EXPECT_EQ(native(w)->isVisible(), c.visible) << c.what;
    // Rows with an answer of 0 are not meant to reach the provider, so there is no question to
    // compare.
    if (c.alert) {
      EXPECT_EQ(s_asked, q) << c.what;
    }
    if (c.answer == 2 || c.alert == 2) {
      EXPECT_EQ(o->dirty, 0) << c.what;
    }
    if (c.answer == 3) {
      EXPECT_EQ(o->dirty, 1) << c.what;
    }
    /* the one-shot no-Cancel flag went with the close: a plain question
       has its Cancel button again */
    advise("probe");
    EXPECT_TRUE(s_hadcancel) << c.what;
    object_free(w);
    object_free(o);
  }
}

TEST_F(JWind, SavingAPatcherViewIsRefusedAndTheWindowStays) {
  Provider provider(1);
  t_object *patcher = test_patcher();
  t_object *view = make_view_in(patcher, "jwind");
  ASSERT_TRUE(view);
  t_object *w = ((t_patcherview *)view)->window;
  ASSERT_TRUE(zek::view::jwind_cast(w));
  object_method(view, S("vis"));
  /* Save asks the view first: it takes the save and refuses it */
  ConsoleCapture console;
  EXPECT_EQ(jwind_save(w), -1);
  EXPECT_EQ(console.texts(), std::vector<std::string>{"patcher: saving is not part of this edition"});
  EXPECT_TRUE(native(w)->isVisible());
  /* Don't Save still closes */
  s_answer = 2;
  EXPECT_EQ(jwind_close(w), 0);
}

/* ---- the frame ---- */

juce::Component *fake_find(bool) { return new juce::Component(); }
void fake_selectall(juce::Component *, bool) {}
void fake_activate(juce::Component *c, bool v) { c->setVisible(v); }
std::string s_findtext;
// The text is copied into memory from sysmem_newptr, with one byte more for the closing zero. The
// caller owns it and has to give it back with sysmem_freeptr, as the find text test does.
char *fake_gettext(juce::Component *) {
  char *p = (char *)sysmem_newptr((long)s_findtext.size() + 1);
  strcpy(p, s_findtext.c_str());
  return p;
}
void fake_settext(juce::Component *, const char *t) { s_findtext = t; }
// A fixed value, so the test can recognise it when it comes back through the frame.
unsigned long fake_getflags(juce::Component *) { return 5; }
void fake_setflags(juce::Component *, unsigned long) {}
void fake_setresult(juce::Component *, int, const char *) {}
void fake_setenablement(juce::Component *, bool) {}
// The table is filled by position, so the functions must stand in the order of the fields of
// FindBarOps.
const zek::view::FindBarOps kFakeFind = {fake_find,     fake_selectall, fake_activate,  fake_gettext,      fake_settext,
                                         fake_getflags, fake_setflags,  fake_setresult, fake_setenablement};

// Makes a command for each item that does not exist yet and then the toolbar itself. The lookup
// matters because the fixture calls this for every test while the commands remain. Separators have
// no command. "C" alone gets the extra flag, which the caption test uses to tell it from "A".
t_jtoolbar *toolbar_of(const char *id, std::vector<const char *> items) {
  for (const char *n : items) {
    if (!strcmp(n, "-") || !strcmp(n, " ") || !strcmp(n, "--") || jcommand_lookup(S(n))) continue;
    jcommand_new(S(n), S(n), S("jwtestnobody"), nullptr, nullptr, nullptr, nullptr, nullptr, !strcmp(n, "C") ? 0x40 : 0,
                 nullptr, nullptr, nullptr, S(n), nullptr, nullptr, 0, nullptr);
  }
  std::vector<t_atom> names;
  for (const char *n : items) names.push_back(sym(n));
  return jtoolbar_new(S(id), (long)names.size(), names.data());
}

struct Frame : JWind {
  void SetUp() override {
    JWind::SetUp();
    // A skip in the base fixture returns here as usual. Without this check the rest would build a
    // view with no display.
    if (IsSkipped()) return;
    // The order counts: the find functions, the toolbar and the patcher's attributes are all in
    // place before the view is made, because the frame is built along with it.
    zek::view::setFindBarOps(&kFakeFind);
    toolbar = toolbar_of("jwtestbar", {"A", "-", "B", "--", "C"});
    patcher = test_patcher();
    object_attr_setsym(patcher, S("toolbarid"), S("jwtestbar"));
    object_attr_setchar(patcher, S("toolbarvisible"), 1);
    object_attr_setlong(patcher, S("toolbarheight"), 26);
    view = make_view_in(patcher, "jwind");
    frame = zek::view::frame_of((t_patcherview *)view);
    /* errors go to a visible view with a frame */
    object_method(view, S("vis"));
  }
  // GoogleTest calls TearDown after a skipped SetUp as well, when nothing has been made, hence the
  // null checks. The patcher goes before the toolbar that it names.
  void TearDown() override {
    if (patcher) object_free(patcher);
    if (toolbar) object_free(toolbar);
    zek::view::setFindBarOps(nullptr);
  }
  t_object *patcher = nullptr, *view = nullptr;
  t_jtoolbar *toolbar = nullptr;
  PatcherFrameComponent *frame = nullptr;
};

/* the frame at 500 x 400 in its window, which the screen shows whole */
bool frame_shown(PatcherFrameComponent *frame) {
  juce::Component *top = frame->getTopLevelComponent();
  top->setBounds(100, 100, 700, 560);
  frame->setBounds(0, 0, 500, 400);
  return zektest::wait_for([&] { return frame->isShowing() && top->getPeer(); }, 10000);
}

TEST_F(Frame, RowsTheMessageBarAndItsClicks) {
  ASSERT_TRUE(frame);
  ASSERT_TRUE(frame->getToolbar());
  jpatcher_error_obtrusive((t_jpatcher *)patcher, nullptr, "something went wrong");
  frame->setFindVisible(true, false);
  frame->setBounds(0, 0, 500, 400);
  // From the top: message bar 0 to 26, find bar 26 to 52, content, then the toolbar in the last
  // 26. The content is left with 400 - 3 * 26 = 322 pixels, so it ends at 374, where the toolbar
  // begins.
  EXPECT_EQ(frame->getMessageBar()->getBounds(), juce::Rectangle<int>(0, 0, 500, 26));
  EXPECT_EQ(frame->getFindComponent()->getBounds(), juce::Rectangle<int>(0, 26, 500, 26));
  EXPECT_EQ(frame->getContent()->getBounds(), juce::Rectangle<int>(0, 52, 500, 322));
  EXPECT_EQ(frame->getToolbar()->getY(), 374);
  EXPECT_EQ(frame->getToolbar()->getHeight(), 26);
  /* the items keep out of the last pixels */
  EXPECT_EQ(frame->getToolbar()->getRight(), 500 - zek::view::PatcherToolbarComponent::OVERFLOW_ROOM);
  EXPECT_EQ(frame->getCurrentToolbarHeight(), 26);
  /* the error goes: its row goes back to the content */
  jpatcher_clear_obtrusiveerror((t_jpatcher *)patcher, 0);
  EXPECT_EQ(frame->getContent()->getY(), 26);
  object_method(view, S("finddoneclicked"));
  EXPECT_EQ(frame->getContent()->getY(), 0);
}

/* played with the pointer through the X server */
TEST_F(Frame, APressOnClearDraggedOutKeepsTheErrorAndALongOneShowsWhole) {
  ASSERT_TRUE(frame);
  ASSERT_TRUE(frame_shown(frame));
  // Much longer than a bar 500 pixels wide can show, so the full text has to be found in the
  // tooltip.
  std::string text(400, 'x');
  jpatcher_error_obtrusive((t_jpatcher *)patcher, nullptr, text.c_str());
  auto *bar = frame->getMessageBar();
  EXPECT_EQ(bar->getTooltip().toStdString(), text);
  ASSERT_TRUE(zektest::wait_for([&] { return bar->isShowing() && bar->getHeight() == 26; }));
  zektest::run_loop(100);
  /* inside the clear button, and out of it along the bar */
  const juce::Point<int> clear = bar->localPointToGlobal(juce::Point<int>(bar->getWidth() - 10, 10));
  const juce::Point<int> out = bar->localPointToGlobal(juce::Point<int>(200, 10));
  ASSERT_TRUE(zektest::press_at(clear));
  EXPECT_TRUE(zektest::wait_for([&] { return bar->isPressed() && bar->isOver(); }));
  // The button stays down while the pointer leaves it, so the bar must report "pressed" but no
  // longer "over". Letting go in that state must not count as a click.
  ASSERT_TRUE(zektest::move_to(out));
  EXPECT_TRUE(zektest::wait_for([&] { return !bar->isOver(); }));
  ASSERT_TRUE(zektest::release());
  EXPECT_TRUE(zektest::wait_for([&] { return !bar->isPressed(); }));
  // Gives a wrongly accepted click time to take effect. Without the wait the height below could be
  // read too early and pass.
  zektest::run_loop(100);
  EXPECT_EQ(bar->getHeight(), 26);
  ASSERT_TRUE(zektest::click_at(clear));
  EXPECT_TRUE(zektest::wait_for([&] { return bar->getHeight() == 0; })) << "a click on clear";
}

TEST_F(Frame, AClickNamingAFreedObjectDoesNothing) {
  ASSERT_TRUE(frame);
  ASSERT_TRUE(frame_shown(frame));
  t_object *obj = (t_object *)object_alloc(class_findbyname(S("nobox"), S("viewtestrecorder")));
  jpatcher_error_obtrusive((t_jpatcher *)patcher, obj, "bad");
  auto *bar = frame->getMessageBar();
  EXPECT_EQ(bar->getObjectName(), "viewtestrecorder");
  ASSERT_TRUE(zektest::wait_for([&] { return bar->isShowing() && bar->getHeight() == 26; }));
  /* freed while its error shows; a later error makes the bar read the
     list again, whose first entry still names the freed object */
  object_free(obj);
  jpatcher_error_obtrusive((t_jpatcher *)patcher, nullptr, "later");
  // The object's name goes but its message stays: the bar still shows the first entry of the list,
  // not "later".
  EXPECT_EQ(bar->getObjectName(), "");
  EXPECT_EQ(bar->getMessage(), "bad");
  zektest::run_loop(100);
  /* the error's object has gone: a click on its message must not reach it */
  struct Presses : juce::MouseListener {
    int n = 0;
    // A click that rightly does nothing leaves no trace, so the test counts presses to know that
    // it arrived at all.
    void mouseDown(const juce::MouseEvent &) override { n++; }
  } presses; /* told after the bar itself */
  bar->addMouseListener(&presses, false);
  const juce::Point<int> message = bar->localPointToGlobal(juce::Point<int>(100, 10));
  ASSERT_TRUE(zektest::click_at(message));
  EXPECT_TRUE(zektest::wait_for([&] { return presses.n == 1; })) << "the click never came";
  // The listener is a local object, so it has to be taken off before it goes out of scope.
  bar->removeMouseListener(&presses);
  EXPECT_EQ(bar->getMessage(), "bad");
}

TEST_F(Frame, FullScreenGivesTheToolbarNoRoom) {
  ASSERT_TRUE(frame);
  frame->setFindVisible(true, false);
  t_object *w = ((t_patcherview *)view)->window;
  object_method(w, S("fullscreen"), (void *)1);
  // The layout is run again in full screen. The find row keeps its 26 pixels and the content
  // reaches the bottom at 400, although the toolbar still calls itself visible: only its room is
  // gone, not the setting.
  frame->setBounds(0, 0, 500, 400);
  EXPECT_EQ(frame->getContent()->getY(), 26);
  EXPECT_EQ(frame->getContent()->getBottom(), 400);
  EXPECT_TRUE(frame->isToolbarVisible());
  EXPECT_EQ(native(w)->getMenuBarComponent(), nullptr);
  object_method(w, S("fullscreen"), (void *)0);
  EXPECT_NE(native(w)->getMenuBarComponent(), nullptr);
}


TEST_F(Frame, FindTextRelaysThroughTheFrame) {
  ASSERT_TRUE(frame);
  object_method(view, S("setfindtext"), (void *)"metro");
  char *text = nullptr;
  object_method(view, S("getfindtext"), &text);
  ASSERT_TRUE(text);
  EXPECT_STREQ(text, "metro");
  sysmem_freeptr(text);
  unsigned long flags = 0;
  // The flags come back twice, as the return value and through the pointer, and both have to
  // agree.
  EXPECT_EQ((long)(t_ptr_int)object_method(view, S("getfindflags"), &flags), 5);
  EXPECT_EQ(flags, 5u);
  EXPECT_EQ((long)(t_ptr_int)object_method(view, S("find_enableselectall")), 1);
}

/* ---- the toolbar ---- */

TEST_F(Frame, ToolbarIdsFollowTheDefinition) {
  ASSERT_TRUE(frame);
  auto *tb = frame->getToolbar();
  ASSERT_TRUE(tb);
  juce::Array<int> ids, all;
  for (int i = 0; i < tb->getNumItems(); i++) ids.add(tb->getItemId(i));
  // A command's id is its place in the definition counted from 1, so A, B and C get 1, 3 and 5.
  // The separators take up places too but carry the toolkit's own negative ids: -1 for the bar and
  // -3 for the flexible space.
  EXPECT_EQ(ids, juce::Array<int>({1, -1, 3, -3, 5}));
  zek::view::PatcherToolbarItemFactory factory(tb, view, S("jwtestbar"));
  factory.getAllToolbarItemIds(all);
  // The factory lists the commands first and the separators after them, so this order differs from
  // that of the toolbar.
  EXPECT_EQ(all, juce::Array<int>({1, 3, 5, -1, -3}));
}

TEST_F(Frame, TheOverflowMenuOfAToolbarGetsTheToolbarsGradient) {
  ASSERT_TRUE(frame);
  auto *tb = frame->getToolbar();
  ASSERT_TRUE(tb);
  /* too narrow for the items: the toolkit adds its overflow button to the toolbar */
  frame->setBounds(0, 0, 60, 200);
  juce::Component *button = nullptr;
  // The toolbar's items are all ToolbarItemComponents, so the child that is not one must be the
  // overflow button.
  for (auto *c : tb->getChildren())
    if (!dynamic_cast<juce::ToolbarItemComponent *>(c)) button = c;
  ASSERT_TRUE(button);
  // Draws only the menu background into an image, with the given component as the menu's target.
  // The target is what the look has to go by, and no menu needs to be opened.
  auto paint = [](juce::Component *target) {
    juce::Image img(juce::Image::RGB, 100, 60, true);
    juce::Graphics g(img);
    juce::LookAndFeel::getDefaultLookAndFeel().drawPopupMenuBackgroundWithOptions(
        g, 100, 60, juce::PopupMenu::Options().withTargetComponent(target));
    return img;
  };
  const juce::Colour top = juce::Colour::greyLevel(202.0f / 255.0f);
  juce::Image menu = paint(button);
  EXPECT_NEAR(menu.getPixelAt(50, 0).getRed(), top.getRed(), 1);
  // The bottom row is the top grey of 202 darkened by 0.3, that is 202 / 1.3, about 155. The
  // slightly wider tolerance leaves room for the rounding of the gradient.
  EXPECT_NEAR(menu.getPixelAt(50, 59).getRed(), top.darker(0.3f).getRed(), 2);
  EXPECT_EQ(menu.getPixelAt(50, 30).getRed(), menu.getPixelAt(50, 30).getBlue()); /* grey */
  /* every other menu keeps the plain look */
  juce::Image other = paint(frame->getContent());
  EXPECT_EQ(other.getPixelAt(50, 0), other.getPixelAt(50, 59));
}

TEST_F(Frame, CaptionsStayUnlessTheCommandSaysAndTheMouseEnablesButtons) {
  ASSERT_TRUE(frame);
  auto *tb = frame->getToolbar();
  auto *a = dynamic_cast<zek::view::PatcherToolbarButton *>(tb->getItemComponent(0));
  // Index 4 is the fifth item of the definition, "C", since separators count as items too.
  auto *c = dynamic_cast<zek::view::PatcherToolbarButton *>(tb->getItemComponent(4));
  ASSERT_TRUE(a && c);
  EXPECT_FALSE(a->shouldDestroyCaptionOnClick());
  EXPECT_TRUE(c->shouldDestroyCaptionOnClick());
  // Both states are set first because either one could keep the buttons enabled. With the toolbar
  // inactive, the mouse alone decides.
  tb->setActive(false);
  tb->setIsMouseInside(false);
  EXPECT_FALSE(a->isEnabled());
  tb->setIsMouseInside(true);
  EXPECT_TRUE(a->isEnabled());
  tb->setIsMouseInside(false);
  EXPECT_FALSE(a->isEnabled());
  /* polling only while visible and active */
  EXPECT_FALSE(tb->isPolling());
  tb->setActive(true);
  EXPECT_TRUE(tb->isPolling());
  tb->setActive(false);
  EXPECT_FALSE(tb->isPolling());
}

TEST_F(JWind, ACaptionAtTheBottomGoesAbove) {
  FakeDisplays displays;
  zek::view::ToolbarCaptionComponent caption("Cut", true);
  // Below the button the caption would begin at 998 + 26 + 2 = 1026, past the display's 1024, so
  // it goes above and ends 2 pixels over the button. In the second call there is room, and it
  // begins at 100 + 26 + 2 = 128.
  caption.showBelowGlobalRect(100, 1024 - 26, 26, 26);
  EXPECT_EQ(caption.getBottom(), 1024 - 26 - 2);
  caption.showBelowGlobalRect(100, 100, 26, 26);
  EXPECT_EQ(caption.getY(), 128);
}

TEST_F(Frame, AToolbarWithoutItemsIsDropped) {
  // The fixture's own view was made with the old id. The name is changed for a second view only,
  // which the test frees itself because the fixture does not know of it.
  object_attr_setsym(patcher, S("toolbarid"), S("nosuchbar"));
  t_object *other = make_view_in(patcher, "jwind");
  PatcherFrameComponent *f = zek::view::frame_of((t_patcherview *)other);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->getToolbar(), nullptr);
  EXPECT_EQ(object_attr_getchar(other, S("toolbarvisible")), 0);
  f->setBounds(0, 0, 300, 200);
  EXPECT_EQ(f->getContent()->getBottom(), 200);
  object_free(other);
}

/* ---- repaint from other threads ---- */

bool magenta(juce::Colour c) { return c.getRed() > 240 && c.getGreen() < 15 && c.getBlue() > 240; }

/* A window the toolkit makes again (a zoom button taken away) is a new
   window of the server: before its first frame it holds the owner's
   background, never what lay under it.  It is read from the screen the
   moment it is mapped, before the toolkit's loop runs to paint it. */
TEST_F(JWind, AWindowMadeAgainHoldsItsBackgroundFromItsMapping) {
  Owner *o = make_owner(false, 100, 100, 300, 200);
  t_object *w = make_wind(o);
  ASSERT_TRUE(w);
  object_method(w, S("vis"));
  ASSERT_TRUE(zektest::wait_for([&] { return object_method(w, S("getsyswind")) != nullptr; }, 15000));
  zektest::run_loop(200);
  auto *dpy = (Display *)zek::desktop_x_display();
  ASSERT_NE(dpy, nullptr);
  const ::Window root = DefaultRootWindow(dpy);
  // The root is painted in a colour that the window never uses, so anything showing through can be
  // counted. A new background is not drawn until the window is cleared, and XSync waits until the
  // server has done both.
  XSetWindowBackground(dpy, root, 0xff00ff);
  XClearWindow(dpy, root);
  XSync(dpy, False);
  void *before = object_method(w, S("getsyswind"));
  int made = native(w)->recreations();
  window_msg(w, {sym("flags"), sym("nozoom")});
  window_msg(w, {sym("exec")});
  ASSERT_EQ(native(w)->recreations() - made, 1);
  EXPECT_NE(object_method(w, S("getsyswind")), before) << "not a new window of the server";
  // Waits for the server to finish making and mapping the window, yet runs no toolkit loop. A loop
  // here would let the first paint cover what the test is looking for.
  XSync(dpy, False);
  juce::Rectangle<int> r = zektest::x_window_bounds((unsigned long)(uintptr_t)object_method(w, S("getsyswind")));
  ASSERT_FALSE(r.isEmpty());
  juce::Image first = zektest::screen_image(r);
  ASSERT_TRUE(first.isValid());
  EXPECT_EQ(zektest::count_pixels(first, first.getBounds(), magenta), 0) << "pixels of what lay under the window";
  // No magenta alone would also hold for a black window, so nine tenths of the area must be the
  // owner's white background. The remaining tenth leaves room for whatever else is drawn there.
  EXPECT_GT(zektest::count_pixels(first, first.getBounds(),
                                  [](juce::Colour c) { return zektest::colour_near(c, juce::Colours::white); }),
            r.getWidth() * r.getHeight() * 9 / 10);
  // Puts a plain root back, as the tests that follow use the same display.
  XSetWindowBackground(dpy, root, 0);
  XClearWindow(dpy, root);
  XSync(dpy, False);
  object_free(w);
  object_free(o);
}

/* the content of a shown window, counting the times it is painted */
struct PaintCount : juce::Component {
  std::atomic<int> paints{0};
  void paint(juce::Graphics &g) override {
    g.fillAll(juce::Colours::white);
    paints++;
  }
};

/* A thousand requests from four threads while the main thread is busy
   come to a repaint or two once it runs; a request pending when the
   window goes is dropped with it. */
TEST_F(JWind, RepaintsFromManyThreadsCoalesce) {
  Owner *o = make_owner(false, 100, 100, 300, 200);
  PaintCount content;
  o->content = &content;
  t_object *w = make_wind(o);
  ASSERT_TRUE(w);
  object_method(w, S("vis"));
  ASSERT_TRUE(zektest::wait_for([&] { return content.paints > 0; }, 15000)) << "the window never painted";
  /* the first frames done, the count stays still */
  int seen = -1;
  ASSERT_TRUE(zektest::wait_for(
      [&] {
        int now = content.paints;
        bool still = now == seen;
        seen = now;
        return still;
      },
      10000));
  // Four threads with 250 requests each. The main thread waits in join and serves nothing
  // meanwhile, so all thousand are pending or merged by the time this returns.
  auto burst = [w] {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++)
      threads.emplace_back([w] {
        for (int i = 0; i < 250; i++) object_method(w, S("repaint"));
      });
    for (auto &t : threads) t.join();
  };
  const int before = content.paints;
  burst();
  /* the main thread's queue serves the request, the toolkit's loop paints */
  EXPECT_TRUE(zektest::wait_for(
      [&] {
        pump();
        return content.paints > before;
      },
      10000))
      << "no repaint came";
  // Keeps both queues running for a while after the first repaint, so that late paints are counted
  // too before the limit is checked.
  for (int i = 0; i < 10; i++) {
    pump();
    zektest::run_loop(30);
  }
  EXPECT_LE(content.paints - before, 2) << "paints for a thousand requests";
  // Leaves a request pending on purpose while the window is freed. The pump after that must drop
  // it and not reach for the window.
  burst();
  object_free(w); /* the element outlives the window until a main-thread pass */
  pump();
  object_free(o);
}

/* Last in the file: the window manager it starts is gone before the
   program ends, and every test before it runs without one. */
TEST_F(JWind, TheActiveWindowFollowsFocusMovedUnderAWindowManager) {
  // Declared first, so it is destroyed last, when the windows below have already been freed.
  zektest::WindowManager wm;
  ASSERT_TRUE(wm.running()) << "openbox did not come up";
  // Called before the lookup, as the test needs the object bound to the symbol "zek" to read its
  // "activewindow" attribute.
  m_obj_init();
  t_object *zek = S("zek")->s_thing;
  ASSERT_TRUE(zek);
  juce::Component content[2];
  Owner *owners[2];
  t_object *winds[2];
  for (int i = 0; i < 2; i++) {
    // The windows span 100 to 350 and 400 to 650, so neither covers the other.
    owners[i] = make_owner(false, 100 + 300 * i, 100, 250, 200);
    owners[i]->content = &content[i];
    /* the window takes no focus itself: its content does, as a view's */
    content[i].setWantsKeyboardFocus(true);
    winds[i] = make_wind(owners[i]);
    ASSERT_TRUE(winds[i]);
    object_method(winds[i], S("vis"));
  }
  auto pump_until = [](const std::function<bool()> &f) { return zektest::wait_for(f, 15000); };
  // Going back to 0 at the end shows that a window can become active a second time, after it has
  // lost the focus once.
  for (int i : {0, 1, 0}) {
    ASSERT_TRUE(pump_until([&] { return object_method(winds[i], S("getsyswind")) != nullptr; }));
    auto id = (unsigned long)(uintptr_t)object_method(winds[i], S("getsyswind"));
    int tries = 0;
    bool active = pump_until([&] {
      /* asked again now and then: a request before the manager maps the
         window is dropped */
      if (tries++ % 50 == 0) zektest::XdoScript({"windowactivate " + std::to_string(id)}).join();
      // The focus change reaches the program as an event, so it shows only after the loop has run;
      // hence the check sits inside the wait.
      return jwind_getactive() == winds[i];
    });
    EXPECT_TRUE(active) << "window " << i;
    EXPECT_EQ(object_attr_getobj(zek, S("activewindow")), winds[i]) << "window " << i;
    EXPECT_EQ(((t_jwind *)winds[i])->active, 1);
    // The flag of the window that lost the focus must be cleared as well, so that only one of the
    // two counts as active.
    EXPECT_EQ(((t_jwind *)winds[1 - i])->active, 0);
  }
  for (int i = 0; i < 2; i++) {
    object_free(winds[i]);
    object_free(owners[i]);
  }
}

}  // namespace
