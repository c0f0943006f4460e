/* The "patcherview" class: one on-screen view of one patcher.  It turns the
   model's notifications into calls on its patcher component, answers the
   window's and the owner's questions (owner first), and publishes its
   state as attributes that no document saves.  Every view is locked.
   A registry of live views lets deferred work skip a view freed before it
   runs.  Main thread. */
#include <cmath>
#include <cstring>
#include <set>

#include "kernel/objects/class_pending.h"
#include "patcher/records/jpatcher_record.h"
#include "view/box/BoxComponent.h"
#include "view/patcher/PatcherComponent.h"
#include "view/patcher/TingeComponent.h"
#include "view/window/PatcherFrameComponent.h"
#include "kernel/threads/main_thread.h"
#include "view/patcherview_frame.h"
#include "view/patcherview_record.h"
#include "zek/zek_attrpanel.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatcher_query.h"
#include "zek/zek_jmenu.h"
#include "zek/zek_preferences.h"

// Implements the object that stands between a patcher, its PatcherComponent and its window.
// patcherview_new ties the three together and then builds the boxes; afterwards notifications
// arrive as atoms and are handed to the component, while questions about rectangles, titles and
// saving go to the owner before the window or the patcher. Showing, closing or relaying a window
// message can free the view, so the code that continues after such calls asks the live-view
// registry first. Freeing runs the other way: edit and hide while all parts exist, then component,
// frame, patcher links and window, with the registry entry near the end.
extern "C" long zekdebug_setformat(void *, const char *, ...);

namespace zek::view {
void install_desktop_services();
}

using zek::view::PatcherComponent;

namespace {

t_symbol *S(const char *s) { return gensym(s); }

// Null until patcherview_makeclass has run, which also uses it to avoid building the class twice.
t_class *s_class;
// Counts the views whose creation ran to its end: patcherview_new raises it last, after its early
// returns, and patcherview_free lowers it. Both publish the new value.
long s_instances;
// Raised before use, so the first view gets 1. Numbers are not handed out again, which lets a
// queued activation tell its own view from a later one at the same address.
uint64_t s_nextserial;
// Built on the first call, so it doesn't depend on the order in which the program's static objects
// are set up.
std::set<const t_patcherview *> &live_views() {
  static std::set<const t_patcherview *> views;
  return views;
}
// The four numbers of the "objectpalette_rect" preference. They belong to the program, not to a
// view, and are 0 until the preference is set.
double s_oprect[4];

// Size in bytes with the closing zero included, so a title holds at most 511 bytes of text.
enum { TITLE_SIZE = 512 };
constexpr long TYPE_JSON = 0x4A534F4E; /* "JSON" */

/* a method of the object's own, not the do-nothing stand-in */
bool has_method(t_object *o, const char *name) { return o && zgetfn(o, S(name)) != nullptr; }

// A cast only: a null patcher stays null, so test x->patcher before reading through the result.
t_jpatcher *P(t_patcherview *x) { return (t_jpatcher *)x->patcher; }

void publish_count() { zekdebug_setformat(S("patcherview_instances"), "l", s_instances); }

/* "gridonopen" and "gridsnaponopen": 0 the preference default, 1 off, 2 on */
char grid_setting(t_object *patcher, const char *attribute, const char *preference) {
  long v = object_attr_getlong(patcher, S(attribute));
  if (v == 1) return 0;
  if (v == 2) return 1;
  // Any stored value other than 1 and 2 ends here, not just 0.
  return preferences_getlong(preference) != 0;
}

// Sends msg, with the view as its argument, to the object behind each box; boxes without an object
// or without that method are passed over. The walk reads the box again after the call to find the
// next one, so a handler must leave its own box in place.
void each_box_object(t_patcherview *x, const char *msg) {
  if (!x->patcher) return;
  for (t_object *b = jpatcher_get_firstobject(x->patcher); b; b = jbox_get_nextobject(b)) {
    t_object *o = jbox_get_object(b);
    if (o && has_method(o, msg)) object_method(o, S(msg), x);
  }
}

/* Cuts text to the title buffer without splitting a character. */
void copy_title(char *out, const char *text) {
  size_t n = strlen(text);
  // With 600 bytes of text n starts at 511. If byte 511 is a UTF-8 continuation byte (binary
  // 10xxxxxx), the cut would fall inside a character, so n goes back to that character's first
  // byte. A three-byte character at 510 to 512 is thus dropped whole and 510 bytes are copied.
  if (n >= TITLE_SIZE) {
    n = TITLE_SIZE - 1;
    while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80) n--;
  }
  memcpy(out, text, n);
  out[n] = 0;
}

}  // namespace

namespace zek::view {

// Compares the address without reading through it, so it may be asked about a view that is already
// freed. A new view at a reused address counts as live, which is why patcherview_doactive compares
// the serial as well.
bool view_is_live(const t_patcherview *v) { return v && live_views().count(v) > 0; }

// Climbs from c, itself included, to the nearest PatcherComponent, so a point inside a nested
// patcher gives the inner view. A null c gives null.
t_patcherview *view_of_component(juce::Component *c) {
  for (; c; c = c->getParentComponent())
    if (auto *pc = dynamic_cast<PatcherComponent *>(c)) {
      // The climb stops at this component even when its view is no longer registered: the answer
      // is then null and not the view of an enclosing patcher.
      auto *v = (t_patcherview *)pc->getPatcherView();
      return view_is_live(v) ? v : nullptr;
    }
  return nullptr;
}

}  // namespace zek::view

extern "C" {

void patcherview_invis(t_patcherview *x);
void patcherview_dovisible(t_patcherview *x, long front);
void patcherview_updatetitle(t_patcherview *x);

long patcherview_instances(void) { return s_instances; }

t_jgraphics *patcherview_get_jgraphics(t_object *view) {
  return view ? ((t_patcherview *)view)->jgraphics : nullptr;
}

// Only the pointer is stored, and patcherview_free does not release it.
t_zek_err patcherview_set_jgraphics(t_object *view, t_jgraphics *g) {
  if (!view) return -1;
  ((t_patcherview *)view)->jgraphics = g;
  return 0;
}

// x and y are screen coordinates. The answer is null where the desktop has no component, or where
// none of the found component's parents is a patcher component.
t_object *patcherview_findpatcherview(int x, int y) {
  juce::Component *c = juce::Desktop::getInstance().findComponentAt(juce::Point<int>(x, y));
  return (t_object *)zek::view::view_of_component(c);
}

/* ---- scroll bars, presentation, title ---- */

void patcherview_setenablescrollbars(t_patcherview *x, long h, long v) {
  // The flags are stored even when there is no component yet; patcherview_init hands them to the
  // viewport later. Note the order below: setScrollBarsShown takes the vertical flag first.
  x->enablehscroll = h != 0;
  x->enablevscroll = v != 0;
  if (x->component && x->component->getViewport())
    x->component->getViewport()->setScrollBarsShown(v != 0, h != 0);
}

// The flag is stored before anyone is told, so that the component and the title's listeners read
// the new state. The title is announced too because patcherview_gettitle treats an empty name
// differently in presentation.
void patcherview_setpresentation(t_patcherview *x, long flag) {
  if (!x->patcher) return;
  x->presentation = flag != 0;
  if (x->component) x->component->patcherviewnotify_presentation();
  patcherview_updatetitle(x);
  jpatcher_viewnotify(P(x));
}

// Announces the attribute, not a text: a listener that wants the title reads it back, which runs
// patcherview_gettitle.
void patcherview_updatetitle(t_patcherview *x) {
  object_notify(x, S("attr_modified"), object_attr_get(x, S("title")));
}

// Takes the first title found: the owner's, then the view's own, then one built from the patcher's
// window title. An owner that has the attribute but gives no symbol does not stop the search.
t_symbol *patcherview_gettitle(t_patcherview *x) {
  if (x->owner && object_attr_get(x->owner, S("title"))) {
    long ac = 0;
    t_atom *av = nullptr;
    t_symbol *s = nullptr;
    if (object_attr_getvalueof(x->owner, S("title"), &ac, &av) == 0 && ac > 0) s = atom_getsym(av);
    // ac and av went in as 0 and null, so the atoms were allocated for this call and must be
    // released here. The symbol was read out before and outlives them.
    if (av) sysmem_freeptr(av);
    if (s) return s;
  }
  if (x->title) return x->title;
  if (!x->patcher) return S("");
  long istitle = 0;
  t_symbol *t = jpatcher_get_windowtitle(P(x), &istitle);
  const char *text = t && t->s_name ? t->s_name : "";
  // A patcher held by a box and not open to change gets brackets: "filter" becomes "[filter]" and
  // an empty name "[subpatch]". Otherwise the name is used as it is; if it is empty, it stays
  // empty outside presentation and becomes "subpatch" inside.
  std::string built;
  if (jpatcher_get_box(x->patcher) && !P(x)->allowmod) built = std::string("[") + (*text ? text : "subpatch") + "]";
  else if (!x->presentation) built = text;
  else built = *text ? text : "subpatch";
  char buf[TITLE_SIZE];
  copy_title(buf, built.c_str());
  return gensym(buf);
}

/* ---- rects ---- */

long patcherview_getrect(t_patcherview *x, t_rect *r) {
  // An owner or window counts as having answered only when its method returns nonzero; a zero
  // falls through to the next one. Without either, the rectangle saved in the patcher is used, and
  // -1 means that there was no patcher to ask.
  if (x->owner && has_method(x->owner, "getrect") && object_method(x->owner, S("getrect"), r)) return 0;
  if (x->window && has_method(x->window, "getrect") && object_method(x->window, S("getrect"), r)) return 0;
  if (x->patcher) return jpatcher_get_defrect(x->patcher, r);
  return -1;
}

// The owner gets r itself and can stop the search with a nonzero answer. The window gets a copy,
// so whatever it does to the numbers does not reach the caller.
void patcherview_setrect(t_patcherview *x, t_rect *r) {
  if (x->owner && has_method(x->owner, "setrect") && object_method(x->owner, S("setrect"), r)) return;
  if (x->window && has_method(x->window, "setrect")) {
    t_rect copy = *r;
    object_method(x->window, S("setrect"), &copy);
  }
}

// Without an answer from the owner, the window rectangle is the same as the one
// patcherview_getrect gives.
void patcherview_getwindowrect(t_patcherview *x, t_rect *r) {
  if (x->owner && has_method(x->owner, "getwindowrect") && object_method(x->owner, S("getwindowrect"), r)) return;
  patcherview_getrect(x, r);
}

void patcherview_setwindowrect(t_patcherview *x, t_rect *r) {
  if (x->owner && has_method(x->owner, "setwindowrect") && object_method(x->owner, S("setwindowrect"), r)) return;
  if (x->window && has_method(x->window, "setrect")) object_method(x->window, S("setrect"), r);
}

// Converts the content component's two opposite corners and takes their difference as the size.
// Without a component r is left as it was, so a caller must fill it beforehand, as a_getviewspan
// does with zeros.
void patcherview_getviewspan(t_patcherview *x, t_rect *r) {
  if (!x || !r || !x->component) return;
  juce::Component *c = x->component->getPatcherContentComponent();
  double x0, y0, x1, y1;
  x->component->componentPositionToCanvas(c, 0, 0, x0, y0);
  x->component->componentPositionToCanvas(c, c->getWidth(), c->getHeight(), x1, y1);
  *r = {x0, y0, x1 - x0, y1 - y0};
}

// Unlike patcherview_getviewspan this clears r first, so a view without a component or viewport
// reports an empty rectangle at the origin. The component gives four edges, which become position
// and size.
void patcherview_getvisiblecanvasrect(t_patcherview *x, t_rect *r) {
  if (!x || !r) return;
  *r = {0, 0, 0, 0};
  if (!x->component || !x->component->getViewport()) return;
  double l, t, re, b;
  x->component->getVisibleCanvasRect(l, t, re, b);
  *r = {l, t, re - l, b - t};
}

// Zooms and scrolls so that r fills the viewport as far as its proportions allow. Writing the size
// tests as !(size > 0) also refuses NaN, which would pass a test for size <= 0. Answers -1 without
// changing anything on bad input.
long patcherview_setvisiblecanvasrect(t_patcherview *x, t_rect *r) {
  /* an empty rect has no zoom that fits it */
  if (!x || !r || !x->component || !(r->width > 0) || !(r->height > 0)) return -1;
  zek::view::PatcherViewport *vp = x->component->getViewport();
  t_rect span;
  patcherview_getviewspan(x, &span);
  double t = vp->getScrollBarThickness(), W = vp->getWidth(), H = vp->getHeight();
  // First the zoom as if there were no scroll bars: an 800 by 600 viewport and a 400 by 400
  // rectangle give min(2, 1.5) = 1.5. With both bars counted at a thickness of 10, the sizes
  // become 790 and 590, and the second zoom is min(1.975, 1.475) = 1.475.
  double z0 = std::min(W / r->width, H / r->height);
  /* a scroll bar counts when it is on screen, not merely allowed */
  if (vp->getHorizontalScrollBar().isVisible() && (r->x > span.x || span.x + span.width > r->x + r->width)) H -= t;
  // The horizontal bar takes from the height and the vertical one from the width, each only if the
  // content reaches past r in that bar's direction.
  if (vp->getVerticalScrollBar().isVisible() && (r->y > span.y || span.y + span.height > r->y + r->height)) W -= t;
  double z = std::min(W / r->width, H / r->height);
  // Keeps the bars alone from pushing the zoom below 1. A rectangle 795 wide in an 800 pixel
  // viewport gives about 1.006 without bars and 790 / 795, about 0.994, with a bar of 10; the zoom
  // is then set to exactly 1.
  if (z < 1 && z0 > 1) z = 1;
  // The zoom has to change before the scroll position is worked out, because the conversion below
  // uses the current factor; the other way round, the position would be in pixels of the old zoom.
  patcherview_set_zoomfactor((t_object *)x, z);
  int px, py;
  x->component->canvasToComponentPosition(x->component->getPatcherContentComponent(), r->x, r->y, px, py);
  vp->setViewPosition(px, py);
  return 0;
}

/* ---- showing, hiding, activation ---- */

void patcherview_dovisible(t_patcherview *x, long front) {
  // Set before the window and the boxes are told, so that their handlers see a view that already
  // counts as visible.
  x->visible = 1;
  juce::Component *focus = nullptr;
  if (x->window) {
    object_method(x->window, S("vis"), (void *)(t_ptr_int)front);
    // A window may name the component that is to get the keyboard. It is asked only when the view
    // comes to the front, and its choice is used before the patcher's default focus box is
    // considered.
    if (front && has_method(x->window, "getdefaultfocuscomponent"))
      object_method(x->window, S("getdefaultfocuscomponent"), &focus);
  }
  each_box_object(x, "patcherview_vis");
  // A box's handler may have freed the view. x must not be read after the walk unless it is still
  // registered.
  if (!zek::view::view_is_live(x)) return;
  if (x->component) x->component->patcherviewnotify_viewspan();
  if (!front) return;
  if (focus) {
    focus->grabKeyboardFocus();
    return;
  }
  // Reached only when the window named no component. The name in "defaultfocusbox" is tried as a
  // box name first and then as a box id; if neither finds a box with a component in this view, the
  // patcher component takes the keyboard.
  if (x->window && has_method(x->window, "focusonvis") && object_method(x->window, S("focusonvis")) && x->patcher) {
    juce::Component *candidate = x->component;
    t_symbol *name = object_attr_getsym(x->patcher, S("defaultfocusbox"));
    if (name && name->s_name[0] && x->component) {
      t_object *box = jpatcher_getnamedbox(P(x), name);
      if (!box) box = jpatcher_getboxfromid(P(x), name);
      if (box)
        if (juce::Component *c = x->component->boxComponentFromBox(box)) candidate = c;
    }
    // The toolkit gives the keyboard only to a component that is on screen, so a box that is
    // hidden at this moment is not asked.
    if (candidate && candidate->isShowing()) candidate->grabKeyboardFocus();
  }
}

void patcherview_vis(t_patcherview *x) { patcherview_dovisible(x, 1); }

// Does nothing for a view that is already hidden, so closing a view and then freeing it runs these
// steps once. The owner and the patcher are told while the view still counts as visible, the
// window and the boxes after that.
void patcherview_invis(t_patcherview *x) {
  if (!x->visible) return;
  if (x->owner && has_method(x->owner, "patcherview_invis")) object_method(x->owner, S("patcherview_invis"), x);
  // Skipped when noclosebang is set, as it is when the patcher is being freed or during a window's
  // "exec", and when the patcher is already marked as freed.
  if (x->patcher && !x->noclosebang && !P(x)->freed) object_method(x->patcher, S("closebang"));
  x->visible = 0;
  if (x->window) object_method(x->window, S("invis"));
  each_box_object(x, "patcherview_invis");
  // A hidden view has nothing to paint, so its cached pictures would only hold memory.
  if (x->component) x->component->freeCachedImages();
}

struct ActivationArgs {
  uint64_t serial;
  long active;
};

// Called by jpatcher_iterate for the walk started in patcherview_doactive. arg points to a local
// variable there, so it must not be kept. Only objects of class "active" that take an int get the
// value; the others are passed over.
short activate_box(void *arg, t_object *o) {
  long a = *(long *)arg;
  if (o && object_classname(o) == S("active") && has_method(o, "int")) object_method(o, S("int"), (void *)(t_ptr_int)a);
  return 0;
}

// The delayed half of patcherview_activate. The three atoms are the state and the two halves of
// the serial; shorter lists are ignored.
void patcherview_doactive(t_patcherview *x, t_symbol *, short argc, t_atom *argv) {
  /* the view may have gone since the activation was queued */
  if (argc < 3 || !zek::view::view_is_live(x)) return;
  // The halves travel as signed 32-bit numbers. Going through uint32_t keeps a negative lower half
  // from filling the upper one with ones: serial 0x180000000 is sent as 1 and -2147483648 and
  // comes back unchanged.
  uint64_t serial = ((uint64_t)(uint32_t)atom_getlong(argv + 1) << 32) | (uint32_t)atom_getlong(argv + 2);
  // A different serial means that a new view now lives at the address of the one that queued this.
  // A closing view or one without a patcher is dropped too.
  if (serial != x->serial || x->closing || !x->patcher) return;
  long a = (long)atom_getlong(argv);
  jpatcher_iterate(P(x), activate_box, &a, 2, nullptr);
}

// The frame and the component learn of the change at once, while the objects in the patcher are
// told later through the low-priority queue, when patcherview_doactive checks that the view is
// still the same one.
void patcherview_activate(t_patcherview *x, long a) {
  x->active = a != 0;
  if (auto *f = zek::view::frame_of(x)) f->setActive(a != 0);
  if (x->component) x->component->patcherviewnotify_activate();
  // patcherview_window sets this before an "exec". It swallows the delayed message of one
  // activation and is then cleared; the frame and the component have been told by now.
  if (x->skipactivate) {
    x->skipactivate = 0;
    return;
  }
  t_atom av[3];
  atom_setlong(av, a);
  atom_setlong(av + 1, (t_atom_long)(int32_t)(uint32_t)(x->serial >> 32));
  atom_setlong(av + 2, (t_atom_long)(int32_t)(uint32_t)x->serial);
  defer_low(x, (method)patcherview_doactive, nullptr, 3, av);
}

/* ---- closing ---- */

long patcherview_refcountoverride(t_patcherview *x) {
  return x->patcher && P(x)->allowmod && P(x)->path < 0;
}

// While the patcher has another view, closing this one loses nothing, so it is allowed. Only the
// last view passes the question on to the patcher.
long patcherview_forbidclose(t_patcherview *x) {
  if (!x->patcher) return 0;
  if (object_attr_getlong(x->patcher, S("numviews")) > 1) return 0;
  return jpatcher_forbidclose(P(x));
}

// An owner with this method decides alone: a nonzero answer is written to result, a zero leaves
// what the caller had there. Without such an owner, result becomes 3 when the patcher has at least
// two window views and 0 otherwise. The return value is 0 in each case.
long patcherview_okclose(t_patcherview *x, char *prompt, short *result) {
  if (x->owner && has_method(x->owner, "okclose")) {
    long answer = 0;
    object_method(x->owner, S("okclose"), prompt, &answer);
    if (answer && result) *result = (short)answer;
    return 0;
  }
  if (result) *result = x->patcher && object_attr_getlong(x->patcher, S("numwindowviews")) >= 2 ? 3 : 0;
  return 0;
}

// closing is set first, so that an activation still in the queue is dropped by
// patcherview_doactive. The view is hidden while its patcher and window still exist.
void patcherview_close(t_patcherview *x) {
  x->closing = 1;
  patcherview_invis(x);
  t_jpatcher *p = P(x);
  /* a patcher held by its box (or by an object that may not lose it)
     stays: only the view goes */
  bool held = p && (jpatcher_get_box(x->patcher) || (p->assoc && p->allowmod));
  // The patcher goes only with its last view and only when nothing holds it. With two views, or
  // with one view of a patcher that sits in a box, just the view is freed. Either way x is gone
  // afterwards and must not be touched.
  if (p && object_attr_getlong(x->patcher, S("numviews")) == 1 && !held) {
    /* freeing the patcher frees its views, this one included */
    object_free((t_object *)p);
    return;
  }
  object_free(x);
}

// The current rectangle is saved in the patcher first, as patcherview_getrect falls back on it
// when no owner or window answers.
void patcherview_hidewindow(t_patcherview *x) {
  if (!x->visible) return;
  if (x->patcher) {
    t_rect r;
    if (patcherview_getrect(x, &r) == 0) object_attr_set_rect(x->patcher, S("defrect"), &r);
  }
  // The only view of a patcher is kept and merely hidden, so that it can be shown again; when the
  // patcher has others, this one is freed, and x is invalid on return.
  if (!x->patcher || object_attr_getlong(x->patcher, S("numviews")) < 2) patcherview_invis(x);
  else object_free(x);
}

/* ---- creation and freeing ---- */

void patcherview_init(t_patcherview *x) {
  if (x->component && x->patcher) {
    // Each existing box is announced to the component as if it were new, in the patcher's own
    // order. The repaint hold and the in-order switch cover just this batch, and both must be
    // switched off again or they would still be in force for later changes.
    x->component->holdLayerRepaints(true);
    x->component->setMakingBoxesInOrder(true);
    for (t_object *b = jpatcher_get_firstobject(x->patcher); b; b = jbox_get_nextobject(b))
      x->component->boxnotify_newobject(b);
    x->component->setMakingBoxesInOrder(false);
    // Cords join boxes, so they are left until the loop has been through all the boxes, but are
    // still requested while repaints are held.
    x->component->deferLineComponents();
    x->component->holdLayerRepaints(false);
  }
  if (x->component) {
    x->component->patcherviewnotify_viewspan();
    x->component->patchernotify_bglocked();
  }
  // Looks like a store of the same values, but the call is what passes them to the viewport, which
  // did not exist when patcherview_new read them from the patcher.
  patcherview_setenablescrollbars(x, x->enablehscroll, x->enablevscroll);
}

// Takes a patcher, then optionally either a window class name with arguments for the window, or an
// owner object. A missing or wrong patcher gives null before anything is allocated or registered.
// The order of the steps matters: fields, component, window, frame, link to the patcher, boxes.
void *patcherview_new(t_symbol *, long argc, t_atom *argv) {
  ZEK_ASSERT_MAIN_THREAD();
  // Also used when an owner is given, since the second argument then holds the owner instead of a
  // class name.
  t_symbol *windowclass = S("jwind");
  if (argc < 1 || atom_gettype(argv) != ATOM_OBJECT || !atom_getobj(argv)) return nullptr;
  t_object *patcher = (t_object *)atom_getobj(argv);
  if (!zek_patcher::is_patcher(patcher)) return nullptr;
  t_object *owner = nullptr;
  long winargc = 0;
  t_atom *winargv = nullptr;
  if (argc >= 2) {
    if (atom_gettype(argv + 1) == ATOM_SYMBOL) {
      windowclass = atom_getsym(argv + 1);
      winargc = argc - 2;
      winargv = argv + 2;
    } else if (atom_gettype(argv + 1) == ATOM_OBJECT) {
      owner = (t_object *)atom_getobj(argv + 1);
    }
  }
  t_patcherview *x = (t_patcherview *)object_alloc(s_class);
  if (!x) return nullptr;
  x->serial = ++s_nextserial;
  // Done before the component and the window are made, so that a lookup of the view during their
  // construction finds it.
  live_views().insert(x);
  object_register(S("nobox"), symbol_unique(), x);
  // Here the patcher starts to hear the view; patcherview_free has to undo this and the opposite
  // attachment below.
  object_attach_byptr(patcher, x);
  /* the view also hears its patcher, so that a freed patcher frees it */
  object_attach_byptr(x, patcher);
  x->owner = owner;
  x->patcher = patcher;
  // From here on the view has its own copies of the patcher's settings. Of these, the scroll bar
  // flags, the toolbar's visibility and its id are taken over again when patcherview_patchernotify
  // reports a change.
  x->locked = jpatcher_get_locked(patcher);
  x->presentation = jpatcher_get_presentation(patcher) != 0;
  x->enablehscroll = object_attr_getchar(patcher, S("enablehscroll"));
  x->enablevscroll = object_attr_getchar(patcher, S("enablevscroll"));
  x->listwindow = 1;
  x->grid = grid_setting(patcher, "gridonopen", "gridshowdefault");
  x->gridsnap = grid_setting(patcher, "gridsnaponopen", "gridsnapdefault");
  x->toolbarvisible = object_attr_getchar(patcher, S("toolbarvisible"));
  x->toolbarheight = object_attr_getlong(patcher, S("toolbarheight"));
  x->toolbarid = object_attr_getsym(patcher, S("toolbarid"));
  // Made after the fields above are filled, because the constructor is given the view and can read
  // them. The view owns the component and deletes it in patcherview_free.
  x->component = new PatcherComponent(patcher, (t_object *)x);
  /* the frame (toolbar, find bar) for "jwind" and "kyvowind" is built with the windows */
  std::vector<t_atom> wa(1 + winargc);
  // The window's first argument is the view itself, and the caller's follow. A call with the
  // patcher, a class name, 10 and 20 has winargc 2, and the window receives the view, 10 and 20.
  atom_setobj(wa.data(), x);
  for (long i = 0; i < winargc; i++) wa[1 + i] = winargv[i];
  // An unknown window class is no error: the view lives on without a window, so each use of
  // x->window has to allow for null.
  if (class_findbyname(S("nobox"), windowclass))
    x->window = (t_object *)object_new_typed(S("nobox"), windowclass, (long)wa.size(), wa.data());
  if (x->window) {
    if (jpatcher_get_parentpatcher(patcher) && has_method(x->window, "retain")) object_method(x->window, S("retain"));
    object_attach_byptr_register(x, x->window, S("nobox"));
  }
  // The frame comes after the window, and the view joins the patcher's list of views only once
  // component, window and frame have had their turn.
  zek::view::patcherview_makeframe(x, windowclass);
  jpatcher_linkview(P(x), (t_object *)x);
  patcherview_init(x);
  s_instances++;
  publish_count();
  return x;
}

// Ends an open edit and hides the view while everything is still in place, then takes the parts
// down one by one. Steps that call out to other objects have to stay ahead of the removal of the
// parts those objects may ask for.
void patcherview_free(t_patcherview *x) {
  ZEK_ASSERT_MAIN_THREAD();
  /* entering the text may re-make the box: it must see a whole view */
  if (x->component)
    if (zek::view::BoxComponent *e = x->component->getCurrentEditBox()) e->endEdit();
  // Needed for a view freed while it is visible, so that the owner, the patcher and the boxes
  // still hear of it. After patcherview_close it returns at once.
  patcherview_invis(x);
  patcherview_freemouselisteners(x);
  // The pointer is cleared right after the delete, so that messages arriving during the remaining
  // steps find no component and are ignored.
  delete x->component;
  x->component = nullptr;
  zek::view::patcherview_freeframe(x);
  if (x->patcher) {
    // Both directions set up in patcherview_new are undone. Otherwise the patcher would go on
    // notifying an object that no longer exists, or the other way round.
    object_detach_byptr(x, x->patcher);
    object_detach_byptr(x->patcher, x);
    jpatcher_unlinkview(P(x), (t_object *)x);
  }
  if (x->window) {
    // Detached before it is freed, so that the window's own end is not reported back to a view
    // that is half taken down.
    object_detach_byptr(x, x->window);
    object_free(x->window);
    x->window = nullptr;
  }
  // Frees the list but not its items, which the view does not own.
  if (x->mouselisteners) linklist_chuck(x->mouselisteners);
  x->mouselisteners = nullptr;
  // Up to this point the view still counts as live, so the handlers called above can look it up;
  // from here on view_is_live answers false.
  live_views().erase(x);
  s_instances--;
  publish_count();
}

/* ---- notifications ---- */

t_zek_err patcherview_notify(t_patcherview *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  /* the patcher's own "free" carries no data; a box's carries the box */
  if (sender && sender == x->patcher && msg == S("free") && !data) {
    /* the patcher goes first: the view must not outlive it */
    x->noclosebang = 1;
    // x is freed inside its own handler, so the only thing left to do is return.
    object_free(x);
    return 0;
  }
  if (sender && sender == x->window && msg == S("attr_modified") && data && x->frame) {
    /* the frame's resizer follows "hasgrow" once frames exist */
  }
  return 0;
}

// The first atom names what changed; lists without a leading symbol and unknown names are ignored.
// Values are not carried along but read from the patcher, so the view takes over the state at the
// time of the call.
void patcherview_patchernotify(t_patcherview *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || atom_gettype(argv) != ATOM_SYMBOL) return;
  t_symbol *s = atom_getsym(argv);
  PatcherComponent *c = x->component;
  if (s == S("redraw") || s == S("snaptogrid")) {
    if (c) c->repaint();
  } else if (s == S("title")) {
    patcherview_updatetitle(x);
  } else if (s == S("rect") || s == S("bgcolor")) {
    if (c) c->repaint();
  } else if (s == S("free")) {
    // The patcher is going away and must not get a "closebang" from the hiding that happens inside
    // patcherview_free. x is invalid after the next line.
    x->noclosebang = 1;
    object_free(x);
  } else if (s == S("vis")) {
    patcherview_vis(x);
  } else if (s == S("invis")) {
    patcherview_invis(x);
  } else if (s == S("bglocked")) {
    if (c) c->patchernotify_bglocked();
  } else if (s == S("imbed")) {
    if (x->window) object_method(x->window, S("imbed"));
    patcherview_updatetitle(x);
  } else if (s == S("unimbed")) {
    if (x->window) object_method(x->window, S("unimbed"));
  } else if (s == S("toolbarvisible") || s == S("enablehscroll") || s == S("enablevscroll")) {
    // Patcher and view use the same attribute name, so s serves for both. Setting through the
    // attribute and not the field runs a_setscroll or a_settoolbarvisible, which update the
    // viewport and the frame.
    if (x->patcher) object_attr_setlong(x, s, object_attr_getlong(x->patcher, s));
  } else if (s == S("toolbarid")) {
    if (x->patcher) object_attr_setsym(x, s, object_attr_getsym(x->patcher, s));
   } else if (s == S("obtrusiveerror")) {
    if (auto *f = zek::view::frame_of(x)) f->updateObtrusiveErrors();
  }
}

// Needs a symbol and a non-null box object; anything else is dropped before it reaches the
// component. patcherview_linenotify keeps the same rule for cords.
void patcherview_boxnotify(t_patcherview *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 2 || atom_gettype(argv) != ATOM_SYMBOL || !atom_getobj(argv + 1)) return;
  t_symbol *s = atom_getsym(argv);
  if (x->component) x->component->boxnotify(s, (t_object *)atom_getobj(argv + 1));
}

void patcherview_linenotify(t_patcherview *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 2 || atom_gettype(argv) != ATOM_SYMBOL || !atom_getobj(argv + 1)) return;
  if (x->component) x->component->linenotify(atom_getsym(argv), (t_object *)atom_getobj(argv + 1));
}

/* ---- window relays ---- */

long patcherview_window(t_patcherview *x, t_object *sender, long argc, t_atom *argv) {
  if (argc <= 0 || !argv) return 0;
  if (!x->window) return 0;
  // Kept in a local variable because "exec" changes the flag for the length of the call. During it
  // a visible view that gets hidden sends no "closebang", and the next activation is not passed on
  // to the patcher's objects.
  char old = x->noclosebang;
  if (x->visible && atom_gettype(argv) == ATOM_SYMBOL && atom_getsym(argv) == S("exec")) {
    x->skipactivate = 1;
    x->noclosebang = 1;
  }
  object_method(x->window, S("window"), sender, (void *)(t_ptr_int)(short)argc, argv);
  // The message may have closed the window and freed the view, so the old value is written back
  // only to a view that is still registered.
  if (zek::view::view_is_live(x)) x->noclosebang = old;
  return 0;
}

// Passes on at most two arguments and answers null without a window. Unlike patcherview_getsyswind
// it does not ask first whether the window has the method.
void *patcherview_relay(t_patcherview *x, const char *msg, void *a = nullptr, void *b = nullptr) {
  return x->window ? object_method(x->window, S(msg), a, b) : nullptr;
}

void *patcherview_savewindow(t_patcherview *x, void *arg, t_symbol *s) { return patcherview_relay(x, "savewindow", arg, s); }
void *patcherview_fullscreen(t_patcherview *x, t_object *sender, long f) {
  return patcherview_relay(x, "fullscreen", sender, (void *)(t_ptr_int)f);
}
void *patcherview_topmost(t_patcherview *x, t_object *sender, long f) {
  return patcherview_relay(x, "topmost", sender, (void *)(t_ptr_int)f);
}
void *patcherview_moveifoffdisplay(t_patcherview *x) { return patcherview_relay(x, "moveifoffdisplay"); }
void *patcherview_wclose(t_patcherview *x) { return patcherview_relay(x, "close"); }
void *patcherview_getsyswind(t_patcherview *x) {
  return x->window && has_method(x->window, "getsyswind") ? object_method(x->window, S("getsyswind")) : nullptr;
}
void patcherview_getwind(t_patcherview *x, t_object **out) {
  if (out) *out = x->window && has_method(x->window, "getwind") ? (t_object *)object_method(x->window, S("getwind")) : nullptr;
}
void *patcherview_extension(t_patcherview *x, char *text, long n) {
  return x->patcher ? object_method(x->patcher, S("extension"), text, (void *)(t_ptr_int)n) : nullptr;
}

/* ---- components handed out ---- */

void patcherview_patchercomponent(t_patcherview *x, juce::Component **out) {
  if (out) *out = x->component;
}
void patcherview_patchercontentcomponent(t_patcherview *x, juce::Component **out) {
  if (out) *out = x->component ? x->component->getPatcherContentComponent() : nullptr;
}
void patcherview_getholder(t_patcherview *x, t_object **out) {
  if (out) *out = x->window;
}
// An owner with this method decides which component stands for the view. Otherwise it is the
// frame, which surrounds the patcher component, or the patcher component itself when there is no
// frame.
void patcherview_getcomponent(t_patcherview *x, juce::Component **out) {
  if (!out) return;
  if (x->owner && has_method(x->owner, "getcomponent")) {
    object_method(x->owner, S("getcomponent"), out);
    return;
  }
  *out = x->frame ? (juce::Component *)x->frame : x->component;
}
void patcherview_getframecomponent(t_patcherview *x, juce::Component **out) {
  if (out) *out = (juce::Component *)x->frame;
}
// A view without a window of its own may still be shown inside another one; the component's peer
// then supplies that window's handle. The result is null when neither exists, and it is given both
// in out and as the return value.
void *patcherview_nativewindow(t_patcherview *x, void **out) {
  void *handle = patcherview_getsyswind(x);
  if (!handle && x->component)
    if (juce::ComponentPeer *peer = x->component->getPeer()) handle = peer->getNativeHandle();
  if (out) *out = handle;
  return handle;
}
void patcherview_boxcomponent(t_patcherview *x, t_object *box, juce::Component **out) {
  if (out) *out = x->component ? x->component->boxComponentFromBox(box) : nullptr;
}

/* ---- owner-first queries ---- */

long patcherview_gettypelist(t_patcherview *x, long *count, long **types) {
  // The owner's answer is returned as it is, with the arguments unchecked. Otherwise a one-element
  // list is allocated for the caller, who has to release it.
  if (x->owner && has_method(x->owner, "gettypelist")) return (long)(t_ptr_int)object_method(x->owner, S("gettypelist"), count, types);
  if (!count || !types) return -1;
  *types = (long *)sysmem_newptr(sizeof(long));
  if (!*types) return -1;
  **types = TYPE_JSON;
  *count = 1;
  return 0;
}

// Without an owner's answer the extension depends on the old file name: "gain.help" gives
// ".zekhelp", any other name or none ".zekpat". The length test keeps the comparison from starting
// before the beginning of a short name. out needs room for 9 bytes, the closing zero included.
long patcherview_getdefext(t_patcherview *x, char *out) {
  if (x->owner && has_method(x->owner, "getdefext")) return (long)(t_ptr_int)object_method(x->owner, S("getdefext"), out);
  if (!out) return 0;
  const char *ext = ".zekpat";
  t_jpatcher *p = P(x);
  if (p && p->legacyfilename && p->legacyfilename->s_name) {
    const char *n = p->legacyfilename->s_name;
    size_t len = strlen(n);
    if (len >= 5 && strcmp(n + len - 5, ".help") == 0) ext = ".zekhelp";
  }
  strcpy(out, ext);
  return 0;
}

long patcherview_getdeftype(t_patcherview *x, long *out) {
  if (x->owner && has_method(x->owner, "getdeftype")) return (long)(t_ptr_int)object_method(x->owner, S("getdeftype"), out);
  if (out) *out = TYPE_JSON;
  return 0;
}

// The answer -1 tells the caller that no owner does the saving. out is set to 1 before the call,
// so that this value stands if the owner doesn't write one.
long patcherview_rawsave(t_patcherview *x, long *out) {
  if (!x->owner || !has_method(x->owner, "rawsave")) return -1;
  if (out) *out = 1;
  return (long)(t_ptr_int)object_method(x->owner, S("rawsave"), out);
}

void *patcherview_subpatcher(t_patcherview *x, long index, void *) { return index == 0 ? x->patcher : nullptr; }

long patcherview_ownerdrawsresizer(t_patcherview *x) {
  return x->owner && has_method(x->owner, "drawsresizer") ? (long)(t_ptr_int)object_method(x->owner, S("drawsresizer")) : 0;
}

void patcherview_recreate_vis(t_patcherview *x) { each_box_object(x, "recreate_vis"); }
void patcherview_recreate_invis(t_patcherview *x) { each_box_object(x, "recreate_invis"); }

void patcherview_updatelookandfeel(t_patcherview *x) {
  if (x->owner && has_method(x->owner, "updatelookandfeel")) object_method(x->owner, S("updatelookandfeel"));
}

long patcherview_disableui(t_patcherview *x, long flag) {
  if (x->component) x->component->setPatcherDisabled(flag != 0);
  return 0;
}

void patcherview_select(t_patcherview *x) {
  if (x->component) x->component->grabKeyboardFocus();
}

void patcherview_resizenotify(t_patcherview *x) { object_notify(x, S("attr_modified"), object_attr_get(x, S("rect"))); }
void patcherview_visiblecanvasrectnotify(t_patcherview *x) {
  object_notify(x, S("attr_modified"), object_attr_get(x, S("visiblecanvasrect")));
}
void patcherview_getvisiblecanvasrect_msg(t_patcherview *x, t_rect *r) { patcherview_getvisiblecanvasrect(x, r); }

// Shared by the drag messages: the view goes along as the first argument, so one owner can tell
// several views apart. Without the method the answer is 0.
long patcherview_filedrag(t_patcherview *x, const char *msg, void *pt, long argc, t_atom *argv) {
  if (!x->owner || !has_method(x->owner, msg)) return 0;
  return (long)(t_ptr_int)object_method(x->owner, S(msg), x, pt, (void *)(t_ptr_int)argc, argv);
}
long patcherview_isinterestedinfiledrag(t_patcherview *x, void *pt, long argc, t_atom *argv) {
  if (x->owner && has_method(x->owner, "isinterestedinfiledrag"))
    return patcherview_filedrag(x, "isinterestedinfiledrag", pt, argc, argv);
  // An owner that doesn't answer the question itself counts as interested when it can take dropped
  // files at all.
  return x->owner && has_method(x->owner, "dropfiles") ? 1 : 0;
}
long patcherview_dragenter(t_patcherview *x, void *pt, long ac, t_atom *av) { return patcherview_filedrag(x, "dragenter", pt, ac, av); }
long patcherview_dragmove(t_patcherview *x, void *pt, long ac, t_atom *av) { return patcherview_filedrag(x, "dragmove", pt, ac, av); }
long patcherview_dragexit(t_patcherview *x, void *pt, long ac, t_atom *av) { return patcherview_filedrag(x, "dragexit", pt, ac, av); }
long patcherview_dropfiles(t_patcherview *x, void *pt, long ac, t_atom *av) { return patcherview_filedrag(x, "dropfiles", pt, ac, av); }

/* messages this edition accepts and ignores, answering 0 */
long patcherview_nothing(t_patcherview *) { return 0; }

// The cast gives null for a component of another type as well as for a missing one, so callers
// have a single case to test.
zek::view::BoxComponent *box_component_of(t_patcherview *x, t_object *box) {
  return x->component ? dynamic_cast<zek::view::BoxComponent *>(x->component->boxComponentFromBox(box)) : nullptr;
}

/* The box's component takes c and deletes it with itself or when given
   another; -1 when this view has no component for the box, and then the
   caller still owns c. */
long patcherview_setcontainedcomponent(t_patcherview *x, t_object *box, juce::Component *c) {
  zek::view::BoxComponent *bc = box_component_of(x, box);
  if (!bc) return -1;
  bc->setContainedComponent(c);
  return 0;
}

// The return value separates two cases in which out is null: -1 when this view has no component
// for the box, 0 when it has one that contains nothing.
long patcherview_getcontainedcomponent(t_patcherview *x, t_object *box, juce::Component **out) {
  zek::view::BoxComponent *bc = box_component_of(x, box);
  if (out) *out = bc ? bc->getContainedComponent() : nullptr;
  return bc ? 0 : -1;
}

/* a key typed on a box that edits its value in place (a number box's
   digit) opens the box's editor holding that text */
void patcherview_insertboxtext(t_patcherview *x, t_object *box, char *text) {
  if (x->component) x->component->beginEditBox(box, text);
}

/* The edit-box messages take atoms; a box ending its own edit sends
   "endeditbox" with no arguments at all, which is all that one reads. */
void patcherview_begineditbox(t_patcherview *x, t_symbol *, long ac, t_atom *av) {
  if (!x->component || ac < 1 || !av) return;
  if (t_jbox *b = jpatcher_boxfromatom((t_jpatcher *)x->patcher, av)) x->component->beginEditBox((t_object *)b, nullptr);
}
void patcherview_endeditbox(t_patcherview *x) {
  if (x->component) x->component->endEditBox();
}
void patcherview_seteditboxhighlightedregion(t_patcherview *x, t_symbol *, long ac, t_atom *av) {
  if (x->component && ac >= 2 && av)
    x->component->setEditBoxHighlightedRegion((int)atom_getlong(av), (int)atom_getlong(av + 1));
}
void patcherview_seteditboxcaretposition(t_patcherview *x, t_symbol *, long ac, t_atom *av) {
  if (x->component && ac >= 1 && av) x->component->setEditBoxCaretPosition((int)atom_getlong(av));
}

// The menu is placed relative to a window, so a view that has none answers 0 and shows nothing.
long patcherview_popupmenu(t_patcherview *x, t_jmenu *menu, long px, long py) {
  t_object *wind = nullptr;
  patcherview_getwind(x, &wind);
  if (!wind || !menu) return 0;
  return jmenu_popup(menu, wind, px, py, nullptr);
}

/* the object palette's placement mark */
void patcherview_showtarget(t_patcherview *x, long show, int px, int py) {
  if (!x->component) return;
  if (show) x->component->showTarget(px, py);
  else x->component->hideTarget();
}

/* ---- attributes ---- */

using zek_patcher::attr_out;
using zek_patcher::attr_out_long;
using zek_patcher::attr_out_obj;
using zek_patcher::attr_out_sym;

// The atoms are written only after attr_out has provided room for all four; if it can't, the
// caller's rectangle is not reported at all.
t_zek_err out_rect(const t_rect &r, long *ac, t_atom **av) {
  if (!attr_out(ac, av, 4)) return -1;
  atom_setfloat(*av, r.x);
  atom_setfloat(*av + 1, r.y);
  atom_setfloat(*av + 2, r.width);
  atom_setfloat(*av + 3, r.height);
  return 0;
}
/* rect setters read their numbers through 32-bit floats */
bool in_rect(long ac, t_atom *av, t_rect *r) {
  // Fewer than four atoms leave r untouched and make the setter fail; further atoms are ignored.
  // Through the narrower type 0.1 becomes about 0.1000000015, while whole numbers up to 16777216
  // stay exact.
  if (ac < 4 || !av) return false;
  r->x = (float)atom_getfloat(av);
  r->y = (float)atom_getfloat(av + 1);
  r->width = (float)atom_getfloat(av + 2);
  r->height = (float)atom_getfloat(av + 3);
  return true;
}

// Does not write the field itself: patcherview_vis and patcherview_invis do, together with the
// work that showing and hiding need. Showing by this attribute also brings the window to the
// front.
t_zek_err a_setvisible(t_patcherview *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return -1;
  if (atom_getlong(av)) patcherview_vis(x);
  else patcherview_invis(x);
  return 0;
}
// A well-formed value is accepted but not stored, so setting the attribute leaves the field as
// patcherview_new filled it.
t_zek_err a_setlocked(t_patcherview *, void *, long ac, t_atom *av) { return ac < 1 || !av ? -1 : 0; }
t_zek_err a_setpresentation(t_patcherview *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return -1;
  patcherview_setpresentation(x, atom_getlong(av));
  return 0;
}
t_zek_err a_getzoom(t_patcherview *x, void *, long *ac, t_atom **av) {
  if (!attr_out(ac, av, 1)) return -1;
  atom_setfloat(*av, x->component ? x->component->getZoomFactor() : 1.0);
  return 0;
}
// Keeps the rule that ZoomController::ZoomTo leaves to its caller. The conversion from world to
// canvas divides by the factor, so 0, an infinity or NaN must not get through.
t_zek_err a_setzoom(t_patcherview *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return -1;
  double z = atom_getfloat(av);
  if (!std::isfinite(z) || z <= 0) {
    object_error((t_object *)x, "zoomfactor: %g is not a zoom factor above 0", z);
    return -1;
  }
  if (x->component) x->component->ZoomTo(z);
  return 0;
}
// For the last view the index points past the end of the list, which gives a null object, so a
// walk from view to view ends there. A view that is not in the list answers null too.
t_zek_err a_getnextview(t_patcherview *x, void *, long *ac, t_atom **av) {
  t_object *next = nullptr;
  t_jpatcher *p = P(x);
  if (p && p->views) {
    long i = linklist_objptr2index(p->views, x);
    if (i >= 0) next = (t_object *)linklist_getindex(p->views, i + 1);
  }
  return attr_out_obj(next, ac, av);
}
t_zek_err a_getrect(t_patcherview *x, void *, long *ac, t_atom **av) {
  t_rect r = {0, 0, 0, 0};
  patcherview_getrect(x, &r);
  return out_rect(r, ac, av);
}
t_zek_err a_setrect(t_patcherview *x, void *, long ac, t_atom *av) {
  t_rect r;
  if (!in_rect(ac, av, &r)) return -1;
  patcherview_setrect(x, &r);
  return 0;
}
t_zek_err a_getwindowrect(t_patcherview *x, void *, long *ac, t_atom **av) {
  t_rect r = {0, 0, 0, 0};
  patcherview_getwindowrect(x, &r);
  return out_rect(r, ac, av);
}
t_zek_err a_setwindowrect(t_patcherview *x, void *, long ac, t_atom *av) {
  t_rect r;
  if (!in_rect(ac, av, &r)) return -1;
  patcherview_setwindowrect(x, &r);
  return 0;
}
t_zek_err a_getviewspan(t_patcherview *x, void *, long *ac, t_atom **av) {
  t_rect r = {0, 0, 0, 0};
  patcherview_getviewspan(x, &r);
  return out_rect(r, ac, av);
}
t_zek_err a_getvisiblecanvasrect(t_patcherview *x, void *, long *ac, t_atom **av) {
  t_rect r;
  patcherview_getvisiblecanvasrect(x, &r);
  return out_rect(r, ac, av);
}
t_zek_err a_setvisiblecanvasrect(t_patcherview *x, void *, long ac, t_atom *av) {
  t_rect r;
  if (!in_rect(ac, av, &r)) return -1;
  return patcherview_setvisiblecanvasrect(x, &r) == 0 ? 0 : -1;
}
// The loop does not stop at the first patcher component but climbs to the top, so the last one
// found, the outermost, wins. A view that is not nested in another answers with itself.
t_zek_err a_gettopview(t_patcherview *x, void *, long *ac, t_atom **av) {
  t_object *top = (t_object *)x;
  for (juce::Component *c = x->component ? x->component->getParentComponent() : nullptr; c; c = c->getParentComponent())
    if (auto *pc = dynamic_cast<PatcherComponent *>(c)) top = pc->getPatcherView();
  return attr_out_obj(top, ac, av);
}
// Only an integer atom is accepted; a float or a symbol is refused. The other direction's current
// flag is passed along because patcherview_setenablescrollbars sets both at once.
t_zek_err a_setscroll(t_patcherview *x, long ac, t_atom *av, bool horizontal) {
  if (ac < 1 || !av || atom_gettype(av) != ATOM_LONG) return -1;
  long v = (long)atom_getlong(av);
  if (horizontal) patcherview_setenablescrollbars(x, v, x->enablevscroll);
  else patcherview_setenablescrollbars(x, x->enablehscroll, v);
  return 0;
}
t_zek_err a_sethscroll(t_patcherview *x, void *, long ac, t_atom *av) { return a_setscroll(x, ac, av, true); }
t_zek_err a_setvscroll(t_patcherview *x, void *, long ac, t_atom *av) { return a_setscroll(x, ac, av, false); }
// The owner's selection comes first. A view without a component gives an empty list and not an
// error.
t_zek_err a_getselectedboxes(t_patcherview *x, void *, long *ac, t_atom **av) {
  if (x->owner && object_attr_get(x->owner, S("selectedboxes"))) return object_attr_getvalueof(x->owner, S("selectedboxes"), ac, av);
  if (!x->component) return attr_out(ac, av, 0) ? 0 : -1;
  return x->component->getSelectedBoxes(ac, av);
}
t_zek_err a_setselectedboxes(t_patcherview *x, void *, long ac, t_atom *av) {
  return x->component ? x->component->setSelectedBoxes(ac, av) : 0;
}
t_zek_err a_getselectedlines(t_patcherview *x, void *, long *ac, t_atom **av) {
  if (!x->component) return attr_out(ac, av, 0) ? 0 : -1;
  return x->component->getSelectedLines(ac, av);
}
t_zek_err a_setselectedlines(t_patcherview *x, void *, long ac, t_atom *av) {
  return x->component ? x->component->setSelectedLines(ac, av) : 0;
}
// What a font change applies to: the owner's choice if it has one, else the selected boxes, else
// the patcher itself.
t_zek_err a_getfonttarget(t_patcherview *x, void *, long *ac, t_atom **av) {
  if (x->owner && object_attr_get(x->owner, S("fonttarget"))) return object_attr_getvalueof(x->owner, S("fonttarget"), ac, av);
  if (x->component && x->component->boxselectcount() > 0) return x->component->getSelectedBoxes(ac, av);
  return attr_out_obj(x->patcher, ac, av);
}
t_zek_err a_geteditbox(t_patcherview *x, void *, long *ac, t_atom **av) {
  zek::view::BoxComponent *edit = x->component ? x->component->getCurrentEditBox() : nullptr;
  if (edit) return attr_out_obj(edit->getBox(), ac, av);
  // A count of 0 means that the caller brought no memory, so the pointer is set to null and there
  // is nothing to release. With a count above 0 the caller's own buffer pointer is left alone.
  if (ac && *ac == 0 && av) *av = nullptr;
  if (ac) *ac = 0;
  return 0;
}
// The owner has to offer the attribute and also answer without error; otherwise the patcher's flag
// is used. a_setdirty follows the same path, so that reading and writing normally meet the same
// object.
t_zek_err a_getdirty(t_patcherview *x, void *, long *ac, t_atom **av) {
  if (x->owner && object_attr_get(x->owner, S("dirty")) && object_attr_getvalueof(x->owner, S("dirty"), ac, av) == 0) return 0;
  return attr_out_long(x->patcher ? object_attr_getchar(x->patcher, S("dirty")) : 0, ac, av);
}
t_zek_err a_setdirty(t_patcherview *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return -1;
  if (x->owner && object_attr_get(x->owner, S("dirty")) && object_attr_setvalueof(x->owner, S("dirty"), ac, av) == 0) return 0;
  if (x->patcher) object_attr_setvalueof(x->patcher, S("dirty"), ac, av);
  return 0;
}
t_zek_err a_gettitle(t_patcherview *x, void *, long *ac, t_atom **av) { return attr_out_sym(patcherview_gettitle(x), ac, av); }
// Goes through the sources in the order of patcherview_gettitle: a title from the owner or on the
// view itself gives 1, else the patcher's own flag decides.
t_zek_err a_gettitleoverride(t_patcherview *x, void *, long *ac, t_atom **av) {
  long flag = 0;
  if ((x->owner && object_attr_get(x->owner, S("title"))) || x->title) flag = 1;
  else if (x->patcher) jpatcher_get_windowtitle(P(x), &flag);
  return attr_out_long(flag != 0, ac, av);
}
// One getter serves several attributes: the name is read from the attribute object and looked up
// on the owner first, then on the patcher. Whichever attribute uses it must therefore have the
// same name on both.
t_zek_err a_getfromowner(t_patcherview *x, t_object *attr, long *ac, t_atom **av) {
  t_symbol *name = (t_symbol *)object_method(attr, S("getname"));
  if (x->owner && object_attr_get(x->owner, name) && object_attr_getvalueof(x->owner, name, ac, av) == 0) return 0;
  return attr_out_sym(x->patcher ? object_attr_getsym(x->patcher, name) : nullptr, ac, av);
}
// Opaque white stands in when there is no patcher to ask.
t_zek_err a_getbgcolor(t_patcherview *x, void *, long *ac, t_atom **av) {
  t_jrgba c = {1, 1, 1, 1};
  if (x->patcher) jpatcher_get_bgcolor(x->patcher, &c);
  if (!attr_out(ac, av, 4)) return -1;
  jrgba_to_atoms(&c, *av);
  return 0;
}
// The colour is kept in the patcher and not in the view, so setting it here changes it for every
// view of that patcher.
t_zek_err a_setbgcolor(t_patcherview *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return -1;
  if (x->patcher) object_attr_setvalueof(x->patcher, S("bgcolor"), ac, av);
  return 0;
}
t_zek_err a_setgrid(t_patcherview *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return -1;
  char v = atom_getlong(av) != 0;
  // A repaint of the whole component is requested only when the value really changes.
  if (v != x->grid) {
    x->grid = v;
    if (x->component) x->component->repaint();
  }
  return 0;
}
t_zek_err a_settoolbarid(t_patcherview *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return -1;
  x->toolbarid = atom_getsym(av);
  if (auto *f = zek::view::frame_of(x)) f->toolbarChanged();
  return 0;
}
// Showing or hiding the toolbar changes the frame's layout, so the rectangle is read before the
// change and set again after it. Setting the present value returns early and leaves the window
// alone.
t_zek_err a_settoolbarvisible(t_patcherview *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return -1;
  char v = atom_getlong(av) != 0;
  if (v == x->toolbarvisible) return 0;
  t_rect r;
  bool have = patcherview_getrect(x, &r) == 0;
  x->toolbarvisible = v;
  if (auto *f = zek::view::frame_of(x)) f->setToolbarVisible(v);
  if (have) patcherview_setrect(x, &r);
  return 0;
}

t_zek_err patcherview_attr_getoprect(void *, void *, long *ac, t_atom **av) {
  if (!attr_out(ac, av, 4)) return -1;
  for (int i = 0; i < 4; i++) atom_setfloat(*av + i, s_oprect[i]);
  return 0;
}
// Replaces only as many numbers as it is given: the two atoms 10 and 20 change the first two and
// leave the others. An empty list changes nothing and still counts as success.
t_zek_err patcherview_attr_setoprect(void *, void *, long ac, t_atom *av) {
  for (long i = 0; i < 4 && i < ac && av; i++) s_oprect[i] = atom_getfloat(av + i);
  return 0;
}

}  // extern "C"

namespace {

#define F(field) ((long)offsetof(t_patcherview, field))
// The cast hides the handler's real signature, so the compiler can't notice when it does not fit
// the way the message is sent. Handlers added with ATOM_VARIABLE get the message symbol, a count
// and the atoms; those added with ATOM_UNTYPED get the sender's arguments as they are.
#define M_(fn) ((method)(fn))
const long RO = 0x202;

// A null getter or setter means that the field at offset is read or written directly. An attribute
// without a field of its own leaves offset at 0 and must bring its own accessors.
void add(const char *name, const char *type, long flags, method get, method set, long offset = 0) {
  class_addattr(s_class, attr_offset_new(name, gensym(type), flags, get, set, offset));
}

// Gives one handler to a whole list of names; the list must end with a null pointer, which is what
// stops the loop.
void add_methods(const char *const *names, method fn) {
  for (; *names; names++) class_addmethod(s_class, fn, *names, ATOM_UNTYPED, 0);
}

}  // namespace

void patcherview_geometry_methods(t_class *c);
extern "C" void patcherview_addcommands(t_class *c);

/* The class itself: built on its first look-up, so that a run without a
   window never makes it. */
static void patcherview_makeclass(void) {
  zek::view::need_toolkit_gui();
  if (s_class) return;
  s_class = class_new("patcherview", (method)patcherview_new, (method)patcherview_free, (long)sizeof(t_patcherview),
                      nullptr, ATOM_VARIABLE, 0);
  class_obexoffset_set(s_class, F(obex));
  add("visible", "char", 0, nullptr, M_(a_setvisible), F(visible));
  add("locked", "char", 0, nullptr, M_(a_setlocked), F(locked));
  add("unlockedinteraction", "char", 0, nullptr, nullptr, F(unlockedinteraction));
  add("presentation", "char", 0, nullptr, M_(a_setpresentation), F(presentation));
  add("zoomfactor", "float64", 0, M_(a_getzoom), M_(a_setzoom));
  add("nextview", "object", RO, M_(a_getnextview), nullptr);
  add("rect", "float64", 0, M_(a_getrect), M_(a_setrect));
  add("windowrect", "float64", 0, M_(a_getwindowrect), M_(a_setwindowrect));
  add("viewspan", "float64", RO, M_(a_getviewspan), nullptr);
  class_addattr(s_class, attr_offset_array_new("minimumviewspan", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                               F(minimumviewspan)));
  add("visiblecanvasrect", "float64", 0, M_(a_getvisiblecanvasrect), M_(a_setvisiblecanvasrect));
  add("patcher", "object", RO, nullptr, nullptr, F(patcher));
  add("topview", "object", RO, M_(a_gettopview), nullptr);
  add("owner", "object", 0, nullptr, nullptr, F(owner));
  add("listwindow", "char", 0, nullptr, nullptr, F(listwindow));
  add("enablehscroll", "char", 0, nullptr, M_(a_sethscroll), F(enablehscroll));
  add("enablevscroll", "char", 0, nullptr, M_(a_setvscroll), F(enablevscroll));
  // A second name for the same field and setter as "enablehscroll", so a change under one name
  // shows under the other; "hasvertscroll" is paired with "enablevscroll" likewise.
  add("hashorizscroll", "char", 0, nullptr, M_(a_sethscroll), F(enablehscroll));
  add("hasvertscroll", "char", 0, nullptr, M_(a_setvscroll), F(enablevscroll));
  add("selectedboxes", "object", 0, M_(a_getselectedboxes), M_(a_setselectedboxes));
  add("fonttarget", "object", RO, M_(a_getfonttarget), nullptr);
  add("selectedlines", "object", 0, M_(a_getselectedlines), M_(a_setselectedlines));
  add("editbox", "object", RO, M_(a_geteditbox), nullptr);
  add("dirty", "char", 0, M_(a_getdirty), M_(a_setdirty));
  // Reading computes the title, while writing goes straight to the field, since there is no
  // setter. A title written here ranks below the owner's and above the patcher's.
  add("title", "symbol", 0, M_(a_gettitle), nullptr, F(title));
  add("titleoverride", "char", RO, M_(a_gettitleoverride), nullptr);
  for (const char *n : {"name", "filepath", "savefilepath", "filename"}) add(n, "symbol", RO, M_(a_getfromowner), nullptr);
  add("bgcolor", "float64", 0, M_(a_getbgcolor), M_(a_setbgcolor));
  // Writing this attribute changes only the field; the "activate" message is what also tells the
  // frame, the component and the patcher's objects.
  add("active", "char", 0, nullptr, nullptr, F(active));
  add("grid", "char", 0, nullptr, M_(a_setgrid), F(grid));
  add("gridsnap", "char", 0, nullptr, nullptr, F(gridsnap));
  add("toolbarid", "symbol", 0, nullptr, M_(a_settoolbarid), F(toolbarid));
  add("toolbarheight", "long", 0, nullptr, nullptr, F(toolbarheight));
  add("toolbarvisible", "char", 0, nullptr, M_(a_settoolbarvisible), F(toolbarvisible));

  class_addmethod(s_class, M_(patcherview_gettypelist), "gettypelist", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_getdefext), "getdefext", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_getdeftype), "getdeftype", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_notify), "notify", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_refcountoverride), "refcountoverride", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_okclose), "okclose", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_forbidclose), "forbidclose", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_close), "close", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_hidewindow), "hidewindow", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_activate), "activate", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_vis), "vis", ATOM_UNTYPED, 0);
  // Shows the view without bringing it to the front, so the keyboard focus is left alone. The
  // unary plus turns the lambda into a plain function pointer, which the cast needs; this works
  // only as long as the lambda captures nothing.
  class_addmethod(s_class, M_(+[](t_patcherview *x) { patcherview_dovisible(x, 0); }), "makevisible", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(+[](t_patcherview *x) { patcherview_dovisible(x, 1); }), "makefrontmost", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_invis), "invis", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_moveifoffdisplay), "moveifoffdisplay", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_patchernotify), "patchernotify", ATOM_VARIABLE, 0);
  class_addmethod(s_class, M_(patcherview_boxnotify), "boxnotify", ATOM_VARIABLE, 0);
  class_addmethod(s_class, M_(patcherview_linenotify), "linenotify", ATOM_VARIABLE, 0);
  class_addmethod(s_class, M_(patcherview_popupmenu), "popupmenu", ATOM_UNTYPED, 0);
  /* "invalidatetoolbar" and "saveto" come with the frame's methods below */
  static const char *const ignored[] = {"saveboxprototype", "listprototypes", "listboxprototype", "applyboxprototype",
                                        "listboxcontextitems", "boxcontextitems", "atbclick", nullptr};
  add_methods(ignored, M_(patcherview_nothing));
  class_addmethod(s_class, M_(patcherview_insertboxtext), "insertboxtext", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_begineditbox), "begineditbox", ATOM_VARIABLE, 0);
  class_addmethod(s_class, M_(patcherview_endeditbox), "endeditbox", ATOM_VARIABLE, 0);
  class_addmethod(s_class, M_(patcherview_seteditboxhighlightedregion), "seteditboxhighlightedregion", ATOM_VARIABLE, 0);
  class_addmethod(s_class, M_(patcherview_seteditboxcaretposition), "seteditboxcaretposition", ATOM_VARIABLE, 0);
  class_addmethod(s_class, M_(patcherview_setcontainedcomponent), "setcontainedcomponent", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_getcontainedcomponent), "getcontainedcomponent", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_addmouselistener), "addmouselistener", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_removemouselistener), "removemouselistener", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_tinge), "tinge", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_showtarget), "showtarget", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_fadetinge), "fadetinge", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_rawsave), "rawsave", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_subpatcher), "subpatcher", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_patchercomponent), "patchercomponent", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_patchercontentcomponent), "patchercontentcomponent", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_getholder), "getholder", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_getcomponent), "getcomponent", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_getframecomponent), "getframecomponent", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_nativewindow), "nativewindow", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_boxcomponent), "boxcomponent", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_getvisiblecanvasrect_msg), "getvisiblecanvasrect", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_resizenotify), "resizenotify", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_visiblecanvasrectnotify), "visiblecanvasrectnotify", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_savewindow), "savewindow", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_window), "window", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_fullscreen), "fullscreen", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_topmost), "topmost", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_extension), "extension", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_getwind), "getwind", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_ownerdrawsresizer), "ownerdrawsresizer", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_getsyswind), "getsyswind", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_recreate_vis), "recreate_vis", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_recreate_invis), "recreate_invis", ATOM_UNTYPED, 0);
  /* without a box component for the box the layer messages answer -1 (null) */
  class_addmethod(s_class, M_(+[](t_patcherview *x, t_object *box, t_symbol *name) -> void * {
    return x->component ? x->component->getBoxLayer(box, name) : nullptr;
  }), "getboxlayer", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(+[](t_patcherview *x, t_object *box, t_symbol *name) -> long {
    return x->component ? x->component->invalidateBoxLayer(box, name) : -1;
  }), "invalidateboxlayer", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(+[](t_patcherview *x, t_object *box) -> long {
    return x->component ? x->component->invalidateAllBoxLayers(box) : -1;
  }), "invalidateallboxlayers", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(+[](t_patcherview *x, t_object *box, t_symbol *name) -> long {
    return x->component ? x->component->removeBoxLayer(box, name) : -1;
  }), "removeboxlayer", ATOM_UNTYPED, 0);
  patcherview_geometry_methods(s_class);
  add("findmaster", "object", 0, nullptr, nullptr, F(findmaster));
  class_addmethod(s_class, M_(patcherview_updatelookandfeel), "updatelookandfeel", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_wclose), "wclose", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_disableui), "disableui", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_select), "select", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_isinterestedinfiledrag), "isinterestedinfiledrag", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_dragenter), "dragenter", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_dragmove), "dragmove", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_dragexit), "dragexit", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M_(patcherview_dropfiles), "dropfiles", ATOM_UNTYPED, 0);
  zek::view::patcherview_addframemethods(s_class);
  patcherview_addcommands(s_class);
  /* the inspector window follows this view's selection */
  jinspector_addviewmethods(s_class);
  // Comes last, after all attributes and methods have been added, so that the class is complete
  // when it can be found by name.
  class_register(gensym("nobox"), s_class);
}

/* What the rest of the program relies on from start-up on (the toolkit,
   the desktop services, the preference) is set up at once. */
extern "C" void patcherview_initclass(void) {
  // Further calls return at once, so the class is announced, the services installed and the
  // preference defined a single time.
  static bool started = false;
  if (started) return;
  started = true;
  patcherview_initjuce();
  // Only announces the class: patcherview_makeclass runs when "patcherview" is first looked up,
  // and s_class stays null until then.
  zek::class_pending_add(gensym("nobox"), gensym("patcherview"), patcherview_makeclass);
  zek::view::install_desktop_services();
  preferences_define("objectpalette_rect", "atom", "Object Palette Size", "rect", "Clue", 0,
                     M_(patcherview_attr_getoprect), M_(patcherview_attr_setoprect), PREFERENCES_FLAGS_INVISIBLE);
}
