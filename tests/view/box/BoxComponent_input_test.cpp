/* Playing boxes without a display: synthesised mouse events reach a
   recording box with box-relative canvas points and the host's modifier
   words at zoom 1 and 2, and every argument of the box messages reaches
   boxes declaring their prototypes, typed or plainly registered; presses, drags and releases keep
   "unlockedinteraction" and "startdrag"/"enddrag" paired; objects that
   free their box in their own handlers; selection through the view's
   attributes; cords under the mouse; keys on a fake key state; the
   clipboard and zoom rules; tinges; mouse listeners. */
#include <cmath>
#include <string>
#include <vector>

#include "kernel/objects/msgstack.h"
#include "patcher/records/jbox_calls.h"
#include "tests/support/figure_box.h"
#include "tests/view/view_fixture.h"
#include "view/box/BoxComponent.h"
#include "view/cords/PatchlineComponent.h"
#include "view/window/ToolbarCaptionComponent.h"
#include "view/patcher/TingeComponent.h"
#include "view/ViewKeys.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatchline.h"
#include "zek/zek_msgstack.h"
#include "zek/zek_preferences.h"

using namespace viewtest;
using zek::view::BoxComponent;
using zek::view::PatcherComponent;
using zek::view::PatchlineComponent;

namespace {

const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(true));

std::vector<std::string> g_heard;
// %g drops needless zeros, so the expected strings read "10" for 10.0 and "20.5" for 20.5.
std::string fmt(const char *msg, double x, double y, long mods) {
  char b[128];
  snprintf(b, sizeof b, "%s %g %g %ld", msg, x, y, mods);
  return b;
}

/* the recording box: mouse methods take exactly the types the view sends */
enum Quirk { PLAIN, FREE_IN_DOWN, FREE_IN_UP, FREE_IN_FOCUS, MENU_TAKES };
// Chooses what the recording box does besides recording. View's constructor puts it back to PLAIN,
// so a test sets it after making its View.
long g_quirk = PLAIN;
t_object *g_patcher;
// Deletes the box through the patcher of the View built last, which is the one g_patcher names.
void free_box(t_object *x) { jpatcher_deleteobj((t_jpatcher *)g_patcher, (t_jbox *)x); }

void rb_mousedown(t_object *x, t_object *view, double px, double py, long mods, double, double) {
  g_heard.push_back(fmt("mousedown", px, py, mods));
  // The message is recorded first, since x is gone once the box is freed.
  if (g_quirk == FREE_IN_DOWN) free_box(x);
  (void)view;
}
void rb_mousedrag(t_object *, t_object *view, double px, double py, long mods, double, double) {
  // The attribute is read while the drag is going on, which is the only time it should be 1; the
  // tests read it again after the release.
  g_heard.push_back(fmt("mousedrag", px, py, mods) + " ui " +
                    std::to_string(object_attr_getchar(view, gensym("unlockedinteraction"))));
}
void rb_mouseup(t_object *x, t_object *, double px, double py, long mods, double, double) {
  g_heard.push_back(fmt("mouseup", px, py, mods));
  if (g_quirk == FREE_IN_UP) free_box(x);
}
// Wheel steps are multiplied by ten and cut towards zero, so 0.5 is written as 5 and -0.25 as -2.
void rb_mousewheel(t_object *, t_object *, double px, double py, long mods, double wx, double wy) {
  g_heard.push_back(fmt("mousewheel", px, py, mods) + " " + std::to_string((int)(wx * 10)) + " " +
                    std::to_string((int)(wy * 10)));
}
void rb_doubleclick(t_object *, t_object *, double px, double py, long mods, double, double) {
  g_heard.push_back(fmt("mousedoubleclick", px, py, mods));
}
long rb_contextmenu(t_object *, t_object *, double px, double py, long mods, double, double) {
  g_heard.push_back(fmt("boxcontextmenu", px, py, mods));
  // A result other than 0 tells the view that the box has dealt with the click, and then neither
  // press nor release follows.
  return g_quirk == MENU_TAKES;
}
void rb_help(t_object *, t_symbol *, long, t_atom *) { g_heard.push_back("help"); }
void rb_focusgained(t_object *x, t_object *) {
  g_heard.push_back("focusgained");
  if (g_quirk == FREE_IN_FOCUS) free_box(x);
}
void rb_focuslost(t_object *, t_object *) { g_heard.push_back("focuslost"); }
// The entry tells whether a view came with the message.
void rb_bcopy(t_object *, t_object *view) { g_heard.push_back(view ? "bcopy view" : "bcopy"); }
void rb_dropfiles(t_object *, t_object *, double px, double py, long count, t_atom *av) {
  // The file list is read only when there is something in it.
  g_heard.push_back(fmt("dropfiles", px, py, count) + " " + (count ? atom_getsym(av)->s_name : ""));
}
// Answering 0 refuses the point, so the press goes on to what lies beneath the box, such as a
// cord.
long rb_refuse(t_object *, t_object *, double, double) { return 0; }
/* fills the whole buffer, leaving no terminator */
void rb_captioninfo(t_object *, char *text, long size, int *x, int *y, int *w, int *h) {
  // The view has to end the text itself. The Captions test counts the characters that are left.
  memset(text, 'a', (size_t)size);
  *x = 2;
  *y = 3;
  *w = 20;
  *h = 10;
}

// These methods take the point as two doubles, while the tb_ functions below take it as a t_pt;
// both must read the same numbers from one message.
void add_methods(t_class *c) {
  class_addmethod(c, (method)rb_mousedown, "mousedown", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)rb_mousedrag, "mousedrag", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)rb_mouseup, "mouseup", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)rb_mousewheel, "mousewheel", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)rb_doubleclick, "mousedoubleclick", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)rb_contextmenu, "boxcontextmenu", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)rb_help, "help", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)rb_focusgained, "focusgained", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)rb_focuslost, "focuslost", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)rb_bcopy, "bcopy", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)rb_dropfiles, "dropfiles", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)rb_captioninfo, "getcaptioninfo", ATOM_UNTYPED, 0);
}

/* Boxes declaring the prototypes of the box messages (a point as a
   t_pt): "typedbox" registers them with the typed adders, "plainbox" as
   a plug-in built against the published headers does, with
   class_addmethod and ATOM_UNTYPED. */
std::string pt_text(const char *msg, t_pt pt, long mods) { return fmt(msg, pt.x, pt.y, mods); }
void tb_down(t_object *, t_object *, t_pt pt, long mods) { g_heard.push_back(pt_text("mousedown", pt, mods)); }
void tb_drag(t_object *, t_object *, t_pt pt, long mods) { g_heard.push_back(pt_text("mousedrag", pt, mods)); }
void tb_up(t_object *, t_object *, t_pt pt, long mods) { g_heard.push_back(pt_text("mouseup", pt, mods)); }
void tb_double(t_object *, t_object *, t_pt pt, long mods) { g_heard.push_back(pt_text("mousedoubleclick", pt, mods)); }
void tb_wheel(t_object *, t_object *, t_pt pt, long mods, double wx, double wy) {
  g_heard.push_back(pt_text("mousewheel", pt, mods) + " " + std::to_string(wx) + " " + std::to_string(wy));
}
long tb_key(t_object *, t_object *view, long code, long mods, long character) {
  g_heard.push_back("key " + std::to_string(code) + " " + std::to_string(mods) + " " + std::to_string(character) +
                    (view ? " view" : ""));
  // Only 'a' counts as used, so the test can tell a key the box took from one it passed on.
  return code == 'a';
}
/* turns "x" into "y" and swallows "q" */
long tb_keyfilter(t_object *, t_object *, long *code, long *mods, long *character) {
  g_heard.push_back("keyfilter " + std::to_string(*code) + " " + std::to_string(*mods));
  // The key arrives through pointers and is rewritten where it stands, so the caller goes on with
  // the changed one. A result of 0 stops the key altogether.
  if (*code == 'x') *code = *character = 'y';
  return *code != 'q';
}
long tb_candrop(t_object *, t_object *view, long count, t_atom *files) {
  g_heard.push_back("candropfiles " + std::to_string(count) + " " + atom_getsym(files)->s_name + (view ? " view" : ""));
  return 1;
}
long tb_drop(t_object *, t_object *, t_pt pt, long count, t_atom *files) {
  g_heard.push_back(pt_text("dropfiles", pt, count) + " " + atom_getsym(files)->s_name);
  return 1;
}
// The delay is handed back through the pointer; the component must then report 700 as its own.
void tb_delay(t_object *, long *delay) { *delay = 700; }

// These adders check each function's type against the message's prototype, so no cast is needed
// here. plain_methods registers the same functions with a cast, and both classes must behave
// alike.
void typed_methods(t_class *c) {
  jbox_addmethod(c, jbox_msg::mousedown, tb_down);
  jbox_addmethod(c, jbox_msg::mousedrag, tb_drag);
  jbox_addmethod(c, jbox_msg::mouseup, tb_up);
  jbox_addmethod(c, jbox_msg::mousedoubleclick, tb_double);
  jbox_addmethod(c, jbox_msg::mousewheel, tb_wheel);
  jbox_addmethod(c, jbox_msg::key, tb_key);
  jbox_addmethod(c, jbox_msg::keyfilter, tb_keyfilter);
  jbox_addmethod(c, jbox_msg::candropfiles, tb_candrop);
  jbox_addmethod(c, jbox_msg::dropfiles, tb_drop);
  jbox_addmethod(c, jbox_msg::gethintdelay, tb_delay);
}
void plain_methods(t_class *c) {
  class_addmethod(c, (method)tb_down, "mousedown", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)tb_drag, "mousedrag", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)tb_up, "mouseup", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)tb_double, "mousedoubleclick", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)tb_wheel, "mousewheel", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)tb_key, "key", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)tb_keyfilter, "keyfilter", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)tb_candrop, "candropfiles", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)tb_drop, "dropfiles", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)tb_delay, "gethintdelay", ATOM_UNTYPED, 0);
}

void classes() {
  // Each View calls this, but the classes can be registered only once per process.
  static bool done = false;
  if (done) return;
  done = true;
  add_methods(testbox_class("inputbox", 0x100 /* canhilite */));
  t_class *r = testbox_class("refusebox", 0);
  add_methods(r);
  // The refusing box has all the recording methods as well, so a press that wrongly reached it
  // would show in g_heard.
  class_addmethod(r, (method)rb_refuse, "hittest", ATOM_UNTYPED, 0);
  typed_methods(testbox_class("typedbox", 0x100));
  plain_methods(testbox_class("plainbox", 0x100));
}

/* a client of the view: hears its notifications */
struct Client {
  t_object ob;
};
void client_notify(Client *, t_symbol *s, t_symbol *msg, void *, void *) {
  // The view notifies its clients of other things too; only the two ends of a gesture are kept, so
  // that the expected lists stay exact.
  if (msg == gensym("startdrag") || msg == gensym("enddrag")) g_heard.push_back(msg->s_name);
  (void)s;
}
/* a mouse listener's method, with the types the view sends */
void client_mousedown(Client *, t_object *, double x, double y, long mods, double wx, double wy) {
  // Both wheel values end the entry without a space between them, so a press, which has none, ends
  // in "00".
  g_heard.push_back(fmt("listener mousedown", x, y, mods) + " " + std::to_string((int)wx) + std::to_string((int)wy));
}
void client_mousewheel(Client *, t_object *, double, double, long, double wx, double wy) {
  g_heard.push_back("listener mousewheel " + std::to_string((int)(wx * 10)) + " " + std::to_string((int)(wy * 10)));
}
// The class is made at the first call and shared afterwards. The caller owns the object returned.
t_object *new_client() {
  static t_class *c = [] {
    t_class *k = class_new("viewinputclient", nullptr, nullptr, sizeof(Client), nullptr, 0);
    class_addmethod(k, (method)client_notify, "notify", ATOM_UNTYPED, 0);
    class_addmethod(k, (method)client_mousedown, "mousedown", ATOM_UNTYPED, 0);
    class_addmethod(k, (method)client_mousewheel, "mousewheel", ATOM_UNTYPED, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return (t_object *)object_alloc(c);
}

// A patcher, its view without a window, and a client attached to hear the view's notifications.
// Boxes are added to the open view through box(), and of() then finds their components. Events are
// handed straight to the components, so nothing here depends on a display.
struct View {
  t_object *patcher = test_patcher();
  t_object *view = nullptr;
  PatcherComponent *pc = nullptr;
  t_object *client = new_client();
  View() {
    classes();
    // Must be set before a handler can free its box, since free_box deletes from this patcher.
    g_patcher = patcher;
    g_quirk = PLAIN;
    patchercomponent_setboxfadetime(nullptr, nullptr, 1, one(0));
    view = make_view(patcher);
    pc = component(view);
    // There is no window to give the component a size, and the visible part of the canvas depends
    // on it.
    pc->setSize(400, 300);
    object_attach_byptr_register(client, view, gensym("nobox"));
    // Whatever making and attaching the view reported is dropped, so each test begins with an
    // empty list.
    g_heard.clear();
  }
  ~View() {
    // The client is detached while both it and the view exist; the view is then freed before the
    // patcher it shows.
    object_detach_byptr(client, view);
    object_free(view);
    object_free(patcher);
    object_free(client);
    g_heard.clear();
  }
  static t_atom *one(long v) {
    // One atom is shared by all calls, so the pointer must be used before the next call overwrites
    // it.
    static t_atom a;
    atom_setlong(&a, v);
    return &a;
  }
  t_object *box(const char *cls, double x, double y, double w = 40, double h = 30, const char *more = "") {
    char text[256];
    snprintf(text, sizeof text, "@zekclass %s @patching_rect %g %g %g %g %s", cls, x, y, w, h, more);
    return dict_box(patcher, text);
  }
  BoxComponent *of(t_object *b) { return dynamic_cast<BoxComponent *>(pc->boxComponentFromBox(b)); }
  void zoom(double z) {
    t_atom a;
    atom_setfloat(&a, z);
    object_attr_setvalueof(view, gensym("zoomfactor"), 1, &a);
  }
  /* a toolkit event on c at the canvas point */
  juce::MouseEvent at(juce::Component *c, double cx, double cy, juce::ModifierKeys mods, juce::Point<float> down = {},
                      int clicks = 1) {
    // The canvas point is turned into a position on the component at the zoom of that moment, so
    // an event has to be made after the zoom is set.
    return event_at(pc, c, cx, cy, mods, down, clicks);
  }
};

const juce::ModifierKeys LEFT(juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys SHIFT_LEFT(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
const juce::ModifierKeys RIGHT(juce::ModifierKeys::rightButtonModifier);

TEST(BoxInput, PressDragsAndReleaseCarryBoxRelativeCanvasPointsAtEveryZoom) {
  // The points are given on the canvas, so the same strings are expected at both zooms; a pixel
  // position let through would come out doubled at 2.
  for (double z : {1.0, 2.0}) {
    View v;
    t_object *b = v.box("inputbox", 50, 60);
    v.zoom(z);
    g_heard.clear();
    BoxComponent *c = v.of(b);
    ASSERT_TRUE(c);
    // The box lies at 50, 60, so the canvas point 60, 75 is 10, 15 inside it. The left button
    // gives the modifier word 16, and the release, with no button down, gives 0.
    c->mouseDown(v.at(c, 60, 75, LEFT));
    c->mouseDrag(v.at(c, 70, 75, LEFT));
    c->mouseDrag(v.at(c, 75, 80, LEFT));
    c->mouseUp(v.at(c, 75, 80, juce::ModifierKeys()));
    // The attribute reads 1 during both drags, and the gesture is closed before the box hears the
    // release.
    EXPECT_EQ(g_heard, (std::vector<std::string>{"startdrag", "mousedown 10 15 16", "mousedrag 20 15 16 ui 1",
                                                 "mousedrag 25 20 16 ui 1", "enddrag", "mouseup 25 20 0"}))
        << "zoom " << z;
    // Once the release is over the view no longer claims that a box is being played.
    EXPECT_FALSE(object_attr_getchar(v.view, gensym("unlockedinteraction")));
  }
}

TEST(BoxInput, ModifierWordsAndTheContextMenuFirst) {
  View v;
  t_object *b = v.box("inputbox", 50, 60);
  BoxComponent *c = v.of(b);
  // The left button's 16 and shift's 2 add up to 18. The release carries shift alone, hence 2.
  c->mouseDown(v.at(c, 55, 65, SHIFT_LEFT));
  c->mouseUp(v.at(c, 55, 65, juce::ModifierKeys::shiftModifier));
  // The box is asked about the menu before anything else. In its plain state it answers 0, so the
  // ordinary press follows with the same point and modifiers.
  c->mouseDown(v.at(c, 55, 65, RIGHT));
  c->mouseUp(v.at(c, 55, 65, RIGHT));
  /* the view closes the gesture before the box hears the release */
  EXPECT_EQ(g_heard, (std::vector<std::string>{"startdrag", "mousedown 5 5 18", "enddrag", "mouseup 5 5 2",
                                               "startdrag", "boxcontextmenu 5 5 160", "mousedown 5 5 160",
                                               "enddrag", "mouseup 5 5 160"}));
  /* a box that takes the menu click gets no press, nor its release */
  g_heard.clear();
  g_quirk = MENU_TAKES;
  c->mouseDown(v.at(c, 55, 65, RIGHT));
  c->mouseUp(v.at(c, 55, 65, RIGHT));
  // The view still opens and closes its gesture, so "startdrag" and "enddrag" stay paired even
  // when the box took the click.
  EXPECT_EQ(g_heard, (std::vector<std::string>{"startdrag", "boxcontextmenu 5 5 160", "enddrag"}));
}

TEST(BoxInput, OptionPressAsksForHelpWhenPreferred) {
  View v;
  t_object *b = v.box("inputbox", 50, 60);
  BoxComponent *c = v.of(b);
  const juce::ModifierKeys alt(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
  // The preference is global, so it is kept and put back at the end for the other tests.
  char saved = g_zek_helpinlocked;
  g_zek_helpinlocked = 1;
  c->mouseDown(v.at(c, 55, 65, alt));
  c->mouseUp(v.at(c, 55, 65, juce::ModifierKeys::altModifier));
  // Help takes the place of the whole click: the box hears neither the press nor the release.
  EXPECT_EQ(g_heard, (std::vector<std::string>{"startdrag", "help", "enddrag"}));
  g_zek_helpinlocked = 0;
  g_heard.clear();
  c->mouseDown(v.at(c, 55, 65, alt));
  // With the preference off, the same click is an ordinary press whose word is 16 for the button
  // plus 8 for the option key, 24. It is checked before the release adds to the list.
  EXPECT_EQ(g_heard, (std::vector<std::string>{"startdrag", "mousedown 5 5 24"}));
  c->mouseUp(v.at(c, 55, 65, juce::ModifierKeys()));
  g_zek_helpinlocked = saved;
}

TEST(BoxInput, WheelAndDoubleClickReachTheBox) {
  View v;
  t_object *b = v.box("inputbox", 50, 60);
  BoxComponent *c = v.of(b);
  juce::MouseWheelDetails w{0.5f, -0.25f, false, false, false};
  c->mouseWheelMove(v.at(c, 52, 62, juce::ModifierKeys()), w);
  // The count of 2 marks the event as a double click. The point 52, 62 is 2, 2 inside the box, as
  // for the wheel.
  c->mouseDoubleClick(v.at(c, 52, 62, LEFT, {}, 2));
  EXPECT_EQ(g_heard, (std::vector<std::string>{"mousewheel 2 2 0 5 -2", "mousedoubleclick 2 2 16"}));
}

TEST(BoxInput, ObjectsFreeingTheirBoxInTheirHandlers) {
  for (long quirk : {FREE_IN_DOWN, FREE_IN_UP}) {
    View v;
    t_object *b = v.box("inputbox", 50, 60);
    BoxComponent *c = v.of(b);
    g_quirk = quirk;
    // The pointer turns null when the component is deleted, so the test can ask whether it is gone
    // without touching c itself.
    juce::Component::SafePointer<BoxComponent> alive(c);
    c->mouseDown(v.at(c, 55, 65, LEFT));
    if (quirk == FREE_IN_DOWN) {
      /* the box went under the pressed button: its press ends at once */
      EXPECT_FALSE(alive);
      // No release is sent in this case, so the "enddrag" must come from the box's going and not
      // from a mouseUp.
      EXPECT_EQ(g_heard, (std::vector<std::string>{"startdrag", "mousedown 5 5 16", "enddrag"}));
      EXPECT_FALSE(v.pc->getMouseIsDown());
      EXPECT_FALSE(object_attr_getchar(v.view, gensym("unlockedinteraction")));
    }
    // A box freed in its press has no component left to take the release; the other one is freed
    // by this call.
    if (alive) c->mouseUp(v.at(c, 55, 65, juce::ModifierKeys()));
    EXPECT_FALSE(alive) << quirk;
    /* the next press is a gesture of its own */
    g_quirk = PLAIN;
    // A new box in the same view shows that no state is left over from the gesture that was cut
    // short.
    t_object *b2 = v.box("inputbox", 150, 60);
    BoxComponent *c2 = v.of(b2);
    c2->mouseDown(v.at(c2, 155, 65, LEFT));
    c2->mouseUp(v.at(c2, 155, 65, juce::ModifierKeys()));
    long starts = std::count(g_heard.begin(), g_heard.end(), "startdrag");
    long ends = std::count(g_heard.begin(), g_heard.end(), "enddrag");
    // One gesture from the freed box and one from the new box make two starts, and as many ends.
    EXPECT_EQ(starts, 2) << quirk;
    EXPECT_EQ(ends, 2) << quirk;
    EXPECT_FALSE(object_attr_getchar(v.view, gensym("unlockedinteraction")));
  }
  // A new View puts the quirk back to PLAIN, so the third one is set after it.
  View v;
  t_object *b = v.box("inputbox", 50, 60);
  BoxComponent *c = v.of(b);
  g_quirk = FREE_IN_FOCUS;
  juce::Component::SafePointer<BoxComponent> alive(c);
  // The component is deleted while its own focus handler is running. The box has gone by the time
  // the focus could be lost, so no "focuslost" follows.
  c->handleFocusGained(juce::Component::focusChangedByMouseClick);
  EXPECT_FALSE(alive);
  EXPECT_EQ(g_heard, (std::vector<std::string>{"focusgained"}));
}

TEST(BoxInput, FocusMessagesArePairedAndOnlyCanhiliteBoxesWantFocus) {
  View v;
  t_object *b = v.box("inputbox", 50, 60);
  t_object *r = v.box("refusebox", 150, 60);
  BoxComponent *c = v.of(b);
  // inputbox has the canhilite flag and refusebox has none, and this alone decides which of them
  // wants the keyboard.
  EXPECT_TRUE(c->getWantsKeyboardFocus());
  EXPECT_FALSE(v.of(r)->getWantsKeyboardFocus());
  c->handleFocusGained(juce::Component::focusChangedByMouseClick);
  // A second gain without a loss in between is not passed on, and the same holds for the second
  // loss, so the box hears a single pair.
  c->handleFocusGained(juce::Component::focusChangedByMouseClick);
  c->handleFocusLost(juce::Component::focusChangedDirectly);
  c->handleFocusLost(juce::Component::focusChangedDirectly);
  EXPECT_EQ(g_heard, (std::vector<std::string>{"focusgained", "focuslost"}));
}

/* Every argument reaches a box declaring the messages' prototypes, with
   the typed adders or with plain class_addmethod alike: the point in box
   coordinates (zoom 2), the modifier words, wheel steps, key values
   changed by the filter, the dropped file list. */
TEST(BoxInput, BoxesDeclaringThePrototypesHearEveryArgumentHoweverTheyRegistered) {
  // The expected list is the same for both classes; a difference in how the arguments are passed
  // would show in only one of them.
  for (const char *cls : {"typedbox", "plainbox"}) {
    View v;
    t_object *b = v.box(cls, 50, 60);
    v.zoom(2);
    g_heard.clear();
    BoxComponent *c = v.of(b);
    ASSERT_TRUE(c) << cls;
    zek::view::keyFocusLost(); /* the other box's 'a' is no repeat here */
    c->mouseDown(v.at(c, 60, 75, SHIFT_LEFT));
    // At zoom 2 a canvas step of 0.5 is one whole pixel, so the box must hear 20.5 and not a
    // rounded number.
    c->mouseDrag(v.at(c, 70.5, 75, SHIFT_LEFT));
    c->mouseUp(v.at(c, 70.5, 75, juce::ModifierKeys()));
    c->mouseDoubleClick(v.at(c, 52, 62, LEFT, {}, 2));
    // The command key alone gives the modifier word 5. Wheel steps are not scaled by the zoom and
    // keep their sign.
    c->mouseWheelMove(v.at(c, 52, 62, juce::ModifierKeys::commandModifier),
                      juce::MouseWheelDetails{0.5f, -0.25f, false, false, false});
    // The key code is 97 and the character 65: the box gets the unshifted key, the typed letter
    // and shift's 2 as separate values. tb_key takes 'a' and declines 'b', and these results must
    // come back out.
    EXPECT_TRUE(c->sendKeyPressMessage(juce::KeyPress('a', juce::ModifierKeys::shiftModifier, 'A')));
    EXPECT_FALSE(c->sendKeyPressMessage(juce::KeyPress('b', 0, 'b')));
    juce::KeyPress x('x', 0, 'x'), q('q', 0, 'q');
    // The KeyPress itself is changed, both its code and its character, so what handles the key
    // next sees 'y'.
    EXPECT_TRUE(c->keyPressedFilter(x));
    EXPECT_EQ(x.getKeyCode(), 'y');
    EXPECT_EQ(x.getTextCharacter(), (juce::juce_wchar)'y');
    EXPECT_FALSE(c->keyPressedFilter(q));
    const juce::StringArray files("/tmp/a.wav");
    EXPECT_TRUE(c->isInterestedInFileDrag(files));
    // The drop point reaches the box as the same 30, 40 although the zoom is 2: it is not
    // converted to canvas units.
    c->filesDropped(files, 30, 40);
    EXPECT_EQ(c->getDelayBeforeTipAppears(), 700);
    EXPECT_EQ(g_heard, (std::vector<std::string>{
                           "startdrag", "mousedown 10 15 18", "mousedrag 20.5 15 18", "enddrag", "mouseup 20.5 15 0",
                           "mousedoubleclick 2 2 16", "mousewheel 2 2 5 0.500000 -0.250000", "key 97 2 65 view",
                           "key 98 0 98 view", "keyfilter 120 0", "keyfilter 113 0", "candropfiles 1 /tmp/a.wav view",
                           "dropfiles 30 40 1 /tmp/a.wav"}))
        << cls;
  }
}

TEST(Selection, AttributesSelectBoxesAndPresentationOnlyItsOwn) {
  View v;
  t_object *a = v.box("inputbox", 10, 10);
  t_object *b = v.box("inputbox", 100, 10);
  t_atom two[2];
  atom_setobj(two, a);
  atom_setobj(two + 1, b);
  // Setting the attribute replaces the selection; it does not add to it, as the later calls with a
  // single box show.
  object_attr_setvalueof(v.view, gensym("selectedboxes"), 2, two);
  long n = 0;
  t_atom *got = nullptr;
  // The two last arguments ask for free atoms before and after the boxes: 1 + 2 + 2 makes 5, with
  // the boxes at 1 and 2 and untyped atoms around them. Since got was null, the array is allocated
  // and the caller frees it.
  ASSERT_EQ(v.pc->getSelectedBoxes(&n, &got, 1, 2), 0);
  ASSERT_EQ(n, 5);
  EXPECT_EQ(atom_gettype(got), 0);
  EXPECT_EQ(atom_getobj(got + 1), a);
  EXPECT_EQ(atom_getobj(got + 2), b);
  EXPECT_EQ(atom_gettype(got + 4), 0);
  sysmem_freeptr(got);
  t_atom small[2];
  n = 2;
  t_atom *mine = small;
  // One free atom and two boxes need three places, and the array given has two, so the call fails
  // rather than write past its end.
  EXPECT_EQ(v.pc->getSelectedBoxes(&n, &mine, 1, 0), -1);
  object_attr_setvalueof(v.view, gensym("selectedboxes"), 1, two + 1);
  EXPECT_EQ(v.pc->boxselectcount(), 1);
  // From here a belongs to the presentation and b does not, which decides what may be selected
  // once the view shows it.
  object_attr_setlong(b, gensym("presentation"), 0);
  object_attr_setlong(a, gensym("presentation"), 1);
  object_attr_setlong(v.view, gensym("presentation"), 1);
  // b is not shown in the presentation, so it cannot be selected, and the selection ends up empty.
  object_attr_setvalueof(v.view, gensym("selectedboxes"), 1, two + 1);
  EXPECT_EQ(v.pc->boxselectcount(), 0);
  object_attr_setvalueof(v.view, gensym("selectedboxes"), 1, two);
  EXPECT_EQ(v.pc->boxselectcount(), 1);
}

/* counts what the view tells its listeners of cords */
struct LineListener : zek::view::PatcherComponentListener {
  int enters = 0, exits = 0;
  int *entersOut, *exitsOut;
  LineListener(int *e, int *x) : entersOut(e), exitsOut(x) {}
  // The view tells its listeners when it goes, and this one then deletes itself. It must therefore
  // be made with new and never freed by the test.
  void freeingPatcherComponent(PatcherComponent *) override { delete this; }
  void mouseEnterLine(PatcherComponent *) override { ++*entersOut; }
  void mouseExitLine(PatcherComponent *) override { ++*exitsOut; }
};

struct CordView : View {
  t_object *a, *b;
  t_jpatchline *line;
  double mx, my;
  CordView() {
    figurebox_class("inputfig", 0);
    a = (t_object *)figurebox(patcher, "inputfig", 20, 20, 40, 30);
    b = (t_object *)figurebox(patcher, "inputfig", 220, 220, 40, 30);
    // The boxes stand diagonally apart, so the cord's middle lies well clear of both and a mouse
    // event there can only concern the cord.
    line = cord(patcher, (t_jbox *)a, 0, (t_jbox *)b, 0);
    double sx, sy, ex, ey;
    jpatchline_get_startpoint((t_object *)line, &sx, &sy);
    jpatchline_get_endpoint((t_object *)line, &ex, &ey);
    // The middle comes from the cord's own end points and not from the boxes' corners, so it lies
    // on the line wherever the inlet and outlet are.
    mx = (sx + ex) / 2;
    my = (sy + ey) / 2;
    // The boxes and the cord were added after View had cleared the list, so it is cleared again.
    g_heard.clear();
  }
};

TEST(Cords, HoveringACordTellsItsEntryAndExitOnce) {
  CordView v;
  int enters = 0, exits = 0;
  v.pc->addPatcherComponentListener(new LineListener(&enters, &exits));
  juce::Component *content = v.pc->getPatcherContentComponent();
  v.pc->mouseMove(v.at(content, v.mx, v.my, juce::ModifierKeys()));
  // Half a unit further the mouse is still near the same cord, so no second entry may be reported.
  v.pc->mouseMove(v.at(content, v.mx + 0.5, v.my + 0.5, juce::ModifierKeys()));
  EXPECT_EQ(v.pc->getMouseNearPlace(), zek::view::HITTEST_PATCHLINE);
  // The cord runs down to the right, so 60 to the right and 60 up leads straight away from it.
  v.pc->mouseMove(v.at(content, v.mx + 60, v.my - 60, juce::ModifierKeys()));
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(v.pc->getMouseNearComponent(), nullptr);
}

/* counts what the view tells its listeners of boxes and cords going */
struct LeaveListener : zek::view::PatcherComponentListener {
  std::vector<std::string> *heard;
  explicit LeaveListener(std::vector<std::string> *h) : heard(h) {}
  void freeingPatcherComponent(PatcherComponent *) override { delete this; }
  void mouseEnterLine(PatcherComponent *) override { heard->push_back("enter line"); }
  void mouseExitLine(PatcherComponent *) override { heard->push_back("exit line"); }
  void mouseEnterBox(PatcherComponent *) override { heard->push_back("enter box"); }
  void mouseExitBox(PatcherComponent *) override { heard->push_back("exit box"); }
  void freeingLine(PatcherComponent *, juce::Component *) override { heard->push_back("freeing line"); }
};

/* A cord or a box freed while the mouse lies over it: the listeners hear
   the mouse leave it first, and nothing near is kept. */
TEST(Cords, FreeingWhatTheMouseIsNearTellsTheListenersItLeft) {
  CordView v;
  std::vector<std::string> heard;
  v.pc->addPatcherComponentListener(new LeaveListener(&heard));
  juce::Component *content = v.pc->getPatcherContentComponent();
  v.pc->mouseMove(v.at(content, v.mx, v.my, juce::ModifierKeys()));
  ASSERT_EQ(v.pc->getMouseNearPlace(), zek::view::HITTEST_PATCHLINE);
  // The cord is freed without the mouse moving, so the exit has to come from the freeing itself,
  // and before the listeners hear that the line is going.
  object_free((t_object *)v.line);
  EXPECT_EQ(heard, (std::vector<std::string>{"enter line", "exit line", "freeing line"}));
  EXPECT_EQ(v.pc->getMouseNearPlace(), 0);
  EXPECT_EQ(v.pc->getMouseNearComponent(), nullptr);

  /* a box the mouse is near, as a press on its sizing handle leaves it */
  heard.clear();
  // The near place is set directly, because a plain mouseMove over the box would not leave it in
  // this state. Deleting the box must then undo it.
  v.pc->updateMouseNearParameters(zek::view::HITTEST_BOX, v.of(v.a), 0);
  jpatcher_deleteobj((t_jpatcher *)v.patcher, (t_jbox *)v.a);
  EXPECT_EQ(heard, (std::vector<std::string>{"enter box", "exit box"}));
  EXPECT_EQ(v.pc->getMouseNearPlace(), 0);
  EXPECT_EQ(v.pc->getMouseNearComponent(), nullptr);
}

TEST(Cords, ARefusedPressSelectsTheCordBeneathAndShiftToggles) {
  CordView v;
  // A box has the default size of 40 by 30, so this offset puts its centre exactly over the cord's
  // middle.
  t_object *r = v.box("refusebox", v.mx - 20, v.my - 15);
  BoxComponent *c = v.of(r);
  c->mouseDown(v.at(c, v.mx, v.my, LEFT));
  c->mouseUp(v.at(c, v.mx, v.my, juce::ModifierKeys()));
  EXPECT_EQ(v.pc->lineselectcount(), 1);
  // This is the entry a press would have left had the refusing box been given it: the middle of
  // the box with the left button.
  EXPECT_EQ(std::count(g_heard.begin(), g_heard.end(), "mousedown 20 15 16"), 0);
  // Shift on a cord that is already selected takes it out of the selection, so the count goes from
  // 1 to 0.
  c->mouseDown(v.at(c, v.mx, v.my, SHIFT_LEFT));
  c->mouseUp(v.at(c, v.mx, v.my, juce::ModifierKeys()));
  EXPECT_EQ(v.pc->lineselectcount(), 0);
  // The two clicks went to a cord and not to a box, but each gesture must still be closed.
  EXPECT_EQ(std::count(g_heard.begin(), g_heard.end(), "startdrag"),
            std::count(g_heard.begin(), g_heard.end(), "enddrag"));
}

TEST(Cords, CommandOnALaterSegmentRemovesItsMidpoint) {
  CordView v;
  double ex, ey;
  jpatchline_get_endpoint((t_object *)v.line, &ex, &ey);
  // The new point is pulled far to the side of the straight line, which makes two clearly separate
  // segments: from the start to the point, and from the point to the end.
  double px = v.mx + 120, py = v.my - 120;
  ASSERT_EQ(jpatchline_insertsegment(v.line, 0, px, py), 0);
  ASSERT_EQ(jpatchline_getnummidpoints(v.line), 1);
  // The midpoint was added through the patcher's call, so the cord's component is measured again
  // before the press has to find the bent line.
  v.pc->getLineComponents()[0]->updateComponentBounds();
  /* a refusing box over the second segment, from the midpoint to the end */
  double sx = (px + ex) / 2, sy = (py + ey) / 2;
  // The box is centred on the middle of the second segment, so the press falls on that one and not
  // on the first.
  t_object *r = v.box("refusebox", sx - 20, sy - 15);
  BoxComponent *c = v.of(r);
  const juce::ModifierKeys command(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier);
  c->mouseDown(v.at(c, sx, sy, command));
  c->mouseUp(v.at(c, sx, sy, juce::ModifierKeys()));
  // The midpoint at the start of the pressed segment is removed, which leaves a straight cord. The
  // press does not select the cord as well.
  EXPECT_EQ(jpatchline_getnummidpoints(v.line), 0);
  EXPECT_EQ(v.pc->lineselectcount(), 0);
}

TEST(BoxInput, AnIgnoreclickBoxGetsNothing) {
  View v;
  t_object *b = v.box("inputbox", 50, 60, 40, 30, "@ignoreclick 1");
  BoxComponent *c = v.of(b);
  c->mouseDown(v.at(c, 55, 65, LEFT));
  // No box is being played, so the attribute stays off even though the view has opened a gesture.
  EXPECT_FALSE(object_attr_getchar(v.view, gensym("unlockedinteraction")));
  c->mouseDrag(v.at(c, 60, 65, LEFT));
  c->mouseUp(v.at(c, 60, 65, juce::ModifierKeys()));
  EXPECT_EQ(g_heard, (std::vector<std::string>{"startdrag", "enddrag"}));
}

/* ---- keys ---- */

std::vector<std::string> g_keys;
// Only the key and the modifiers are written down, for instance "down 97 0".
void heard_down(long key, long, long mods, long) { g_keys.push_back("down " + std::to_string(key) + " " + std::to_string(mods)); }
void heard_up(long key, long, long, long) { g_keys.push_back("up " + std::to_string(key)); }

// Installs the two key listeners for one test. The symbols hold plain function addresses and are
// global, so the destructor empties them. The simulated key state is dropped at both ends, so no
// key stays held from one test to the next.
struct Keys {
  Keys() {
    gensym("##keylistener##")->s_thing = (t_object *)(void *)&heard_down;
    gensym("##keyuplistener##")->s_thing = (t_object *)(void *)&heard_up;
    zek::view::useRealKeys();
    g_keys.clear();
  }
  ~Keys() {
    gensym("##keylistener##")->s_thing = nullptr;
    gensym("##keyuplistener##")->s_thing = nullptr;
    zek::view::useRealKeys();
  }
};

TEST(Keys, HeldKeyReportsOneDownAndOneUp) {
  View v;
  Keys k;
  juce::Component *content = v.pc->getPatcherContentComponent();
  // The key state is asked for apart from the events, so a test must set it before sending the
  // event that goes with it.
  zek::view::simulateKeyDown('a', true);
  // Three presses without a release are what a held key's auto-repeat looks like; only the first
  // is reported.
  for (int i = 0; i < 3; i++) content->keyPressed(juce::KeyPress('a', 0, 'a'));
  // A change of state while the key is still down must not be taken for its release.
  content->keyStateChanged(true);
  zek::view::simulateKeyDown('a', false);
  content->keyStateChanged(false);
  // The key was reported as up by the call before, so this one finds nothing held and says
  // nothing.
  content->keyStateChanged(false);
  EXPECT_EQ(g_keys, (std::vector<std::string>{"down 97 0", "up 97"}));
}

TEST(Keys, APressAfterAFocusLossWithTheReleaseUnseenEndsTheOldKeyFirst) {
  View v;
  Keys k;
  juce::Component *content = v.pc->getPatcherContentComponent();
  zek::view::simulateKeyDown('b', true);
  content->keyPressed(juce::KeyPress('b', 0, 'b'));
  // The key is still down and no release has been seen, so the view cannot tell whether the next
  // press is a repeat. It reports the old key as up and then the new press as down.
  zek::view::keyFocusLost();
  content->keyPressed(juce::KeyPress('b', 0, 'b'));
  EXPECT_EQ(g_keys, (std::vector<std::string>{"down 98 0", "up 98", "down 98 0"}));
  // The key is let go so that nothing is held when the test ends.
  zek::view::simulateKeyDown('b', false);
  content->keyStateChanged(false);
}

TEST(Keys, AnEmbeddedViewReportsNoKeyDownAndEscapeEndsTheFind) {
  View outer, inner;
  Keys k;
  // Being inside another view's component is what makes the inner view embedded; on its own it
  // would report the key.
  outer.pc->addAndMakeVisible(inner.pc);
  zek::view::simulateKeyDown('c', true);
  inner.pc->getPatcherContentComponent()->keyPressed(juce::KeyPress('c', 0, 'c'));
  EXPECT_TRUE(g_keys.empty());
  // The embedding is undone while both components still exist, before each View frees its own.
  outer.pc->removeChildComponent(inner.pc);
  zek::view::simulateKeyDown('c', false);
  inner.pc->getPatcherContentComponent()->keyStateChanged(false);
  /* Escape goes to the key objects too */
  outer.pc->getPatcherContentComponent()->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
  ASSERT_EQ(g_keys.size(), 1u);
  // Only the start of the entry is compared, so the test does not depend on the number the toolkit
  // gives the Escape key.
  EXPECT_EQ(g_keys[0].substr(0, 5), "down ");
}

TEST(Keys, NothingIsReportedWhileTheDebuggerHoldsTheThread) {
  View v;
  Keys k;
  zek::view::simulateKeyDown('d', true);
  struct Held {
    // Runs in place of the debugger's own loop, so the key press arrives exactly while the thread
    // is held.
    static void run(void *d) {
      auto *content = (juce::Component *)d;
      content->keyPressed(juce::KeyPress('d', 0, 'd'));
    }
    static void quit(void *) {}
  };
  msg_debug_loop loop = {&Held::run, &Held::quit, v.pc->getPatcherContentComponent()};
  msg_debug_setloop(&loop);
  // Enters the loop and comes back when run returns, so no second thread is needed.
  msg_stack_traceloop(msg_stack_current());
  // The loop is a local variable, so it is taken off before the test can leave its scope.
  msg_debug_setloop(nullptr);
  msg_debug_reset();
  EXPECT_TRUE(g_keys.empty());
  /* the same key afterwards is reported */
  v.pc->getPatcherContentComponent()->keyPressed(juce::KeyPress('d', 0, 'd'));
  // The press made during the hold must not have been noted as down either, or this one would pass
  // for a repeat and go unreported.
  EXPECT_EQ(g_keys, (std::vector<std::string>{"down 100 0"}));
  zek::view::simulateKeyDown('d', false);
  v.pc->getPatcherContentComponent()->keyStateChanged(false);
}

/* ---- clipboard, zoom, tinges ---- */

TEST(Clipboard, NothingFocusedSendsNothingAndDupNeverChangesThePatcher) {
  View v;
  t_object *b = v.box("inputbox", 50, 60);
  (void)b;
  long before = 0;
  t_atom *boxes = nullptr;
  // Only the count is wanted; the array is allocated for the caller and freed straight away.
  jpatcher_getboxes((t_jpatcher *)v.patcher, &before, &boxes);
  sysmem_freeptr(boxes);
  v.pc->menu_copy(false);
  v.pc->menu_dup();
  long after = 0;
  jpatcher_getboxes((t_jpatcher *)v.patcher, &after, &boxes);
  sysmem_freeptr(boxes);
  EXPECT_EQ(before, after);
  // No box has the focus, so the copy finds no box to send "bcopy" to.
  EXPECT_TRUE(g_heard.empty());
}

TEST(Zoom, NearOneIsOneAndTinyChangesAreNone) {
  View v;
  v.pc->ZoomTo(2.0);
  EXPECT_DOUBLE_EQ(v.pc->getZoomFactor(), 2.0);
  // 1.005 is close enough to 1 to be taken as exactly 1.
  v.pc->ZoomTo(1.005);
  EXPECT_DOUBLE_EQ(v.pc->getZoomFactor(), 1.0);
  v.pc->ZoomTo(1.5);
  // A change of 0.0005 is too small to count, so the zoom stays at 1.5.
  v.pc->ZoomTo(1.5005);
  EXPECT_DOUBLE_EQ(v.pc->getZoomFactor(), 1.5);
  // A zoom of 0 is refused, and the factor set before remains in force.
  EXPECT_FALSE(v.pc->ZoomTo(0));
  EXPECT_DOUBLE_EQ(v.pc->getZoomFactor(), 1.5);
}

TEST(Zoom, TheSelectionsCentreStaysCentred) {
  View v;
  // The middle of this box is at 300 + 20 and 200 + 15, which gives the 320 and 215 expected
  // below.
  t_object *b = v.box("inputbox", 300, 200, 40, 30);
  v.box("inputbox", 900, 700);  // room to scroll on every side
  t_atom a;
  atom_setobj(&a, b);
  // The zoom takes its centre from the selection, so the box must be selected before ZoomTo is
  // called.
  object_attr_setvalueof(v.view, gensym("selectedboxes"), 1, &a);
  v.pc->ZoomTo(2.0);
  double l, t, r, bt;
  v.pc->getVisibleCanvasRect(l, t, r, bt);
  EXPECT_NEAR((l + r) / 2, 320, 1.0);
  EXPECT_NEAR((t + bt) / 2, 215, 1.0);
}

TEST(Tinge, AGoneTingeIsIgnoredByFadetinge) {
  // The clock is replaced before the tinge is made, so that its start and every later step are
  // measured on the same simulated time.
  zek::view::simulateClock(5000);
  View v;
  t_object *b = v.box("inputbox", 50, 60);
  t_atom a;
  atom_setobj(&a, b);
  void *t = object_method(v.view, gensym("tinge"), (void *)1, &a, (void *)0, (void *)0, (void *)1);
  ASSERT_TRUE(t);
  auto *tc = (zek::view::TingeComponent *)t;
  /* persistent: no fade until asked */
  zek::view::advanceClock(3000);
  // The timer is called by hand. Three seconds on, a tinge that faded by itself would have lost
  // some of its opacity of 0.5.
  tc->timerCallback();
  EXPECT_DOUBLE_EQ(tc->getOpacity(), 0.5);
  object_method(v.view, gensym("fadetinge"), t);
  // The tinge deletes itself at the end of its fade, inside its own timer callback, so the loop
  // has to look at this pointer before each step.
  juce::Component::SafePointer<juce::Component> alive(tc);
  // Twenty steps of 100 milliseconds give the fade two seconds at most, so a tinge that never goes
  // fails the test and does not hang it.
  for (int i = 0; i < 20 && alive; i++) {
    zek::view::advanceClock(100);
    tc->timerCallback();
  }
  EXPECT_FALSE(alive);
  /* the pointer now names nothing */
  object_method(v.view, gensym("fadetinge"), t);
  // The simulated clock is global and is given up for the tests that follow.
  zek::view::useRealClock();
}

/* ---- mouse listeners ---- */

TEST(MouseListeners, TwiceAddedHearsTwiceAndOneRemoveTakesBoth) {
  View v;
  t_object *b = v.box("inputbox", 50, 60);
  v.zoom(2);
  g_heard.clear();
  t_object *other = new_client();
  auto *x = (t_patcherview *)v.view;
  // Adding the same client again is not an error and makes a second entry.
  EXPECT_EQ((long)object_method(v.view, gensym("addmouselistener"), v.client), 0);
  EXPECT_EQ((long)object_method(v.view, gensym("addmouselistener"), v.client), 0);
  EXPECT_EQ((long)object_method(v.view, gensym("addmouselistener"), other), 0);
  // A null client is refused with -1, and the list keeps its three entries.
  EXPECT_EQ((long)object_method(v.view, gensym("removemouselistener"), (t_object *)nullptr), -1);
  ASSERT_EQ(linklist_getsize(x->mouselisteners), 3);
  /* what the toolkit hands every listener for a press inside a box */
  BoxComponent *c = v.of(b);
  juce::MouseEvent e = v.at(c, 55, 65, LEFT);
  juce::MouseWheelDetails w{0.5f, -0.25f, false, false, false};
  // The first two entries are the client's; the third belongs to the other object and is left out.
  for (long i = 0; i < 2; i++) {
    auto *l = (juce::MouseListener *)linklist_getindex(x->mouselisteners, i);
    l->mouseDown(e);
    l->mouseWheelMove(e, w);
  }
  // A listener hears canvas coordinates, 55 and 65, where the box itself would hear 5 and 5. The
  // zoom of 2 does not show in them.
  EXPECT_EQ(g_heard, (std::vector<std::string>{"listener mousedown 55 65 16 00", "listener mousewheel 5 -2",
                                               "listener mousedown 55 65 16 00", "listener mousewheel 5 -2"}));
  // One call takes both of the client's entries and leaves only the other object's, so the same
  // call made again finds nothing and returns -1.
  EXPECT_EQ((long)object_method(v.view, gensym("removemouselistener"), v.client), 0);
  EXPECT_EQ(linklist_getsize(x->mouselisteners), 1);
  EXPECT_EQ((long)object_method(v.view, gensym("removemouselistener"), v.client), -1);
  /* the one left goes with the view */
  object_free(other);
}

TEST(Captions, TheBoxsTextIsEndedAndTheSameCaptionStays) {
  View v;
  t_object *b = v.box("inputbox", 50, 60);
  v.pc->boxnotify(gensym("showcaption"), b);
  const auto *first = BoxComponent::getCaption();
  ASSERT_TRUE(first);
  // The box filled its whole buffer without ending it, so the view must have kept the last place
  // for the terminator.
  EXPECT_EQ(first->getText().length(), 127);
  v.pc->boxnotify(gensym("showcaption"), b);
  // Showing the caption again for the same box must keep the component that is there and not build
  // a new one.
  EXPECT_EQ(BoxComponent::getCaption(), first);
  v.pc->boxnotify(gensym("hidecaption"), b);
  EXPECT_EQ(BoxComponent::getCaption(), nullptr);
}

TEST(FileDrops, DropfilesCarriesBoxComponentPixels) {
  View v;
  t_object *b = v.box("inputbox", 50, 60);
  v.zoom(2);
  g_heard.clear();
  BoxComponent *c = v.of(b);
  c->filesDropped(juce::StringArray("/tmp/a.wav"), 30, 40);
  // A drop without files is not passed on, so the list below has a single entry.
  c->filesDropped(juce::StringArray(), 30, 40);
  EXPECT_EQ(g_heard, (std::vector<std::string>{"dropfiles 30 40 1 /tmp/a.wav"}));
}

}  // namespace
