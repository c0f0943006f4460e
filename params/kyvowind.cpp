/* kyvowind: the window object of a patcher view that a host sequencer
   shows in one of its own windows.  It answers the window messages a view
   sends its window; its device component appears in an overlay window
   over "windowhandle", placed by "devicerects".  Every kyvowind stands in
   one list, in creation order.  Main thread. */
#include "params/kyvowind.h"

#include <cstddef>

#include "params/KyvoDeviceComponent.h"

namespace {

t_class *s_class;
// Made with the first window and kept afterwards. It refers to the windows without owning them;
// each one takes itself out in kyvowind_free.
t_linklist *s_list;

t_symbol *S(const char *s) { return gensym(s); }

// The rectangle starts as zeros, so if the view supplies none the component gets an empty size.
void kyvowind_makewind(t_kyvowind *x) {
  double r[4] = {0, 0, 0, 0};
  object_attr_getdouble_array(x->assoc, S("windowrect"), 4, r);
  x->component = new zek::KyvoDeviceComponent(x, x->assoc);
  /* a rectangle at (0, 0) gives only the size */
  if (r[0] == 0 && r[1] == 0) x->component->setSize((int)r[2], (int)r[3]);
  else x->component->setBounds((int)r[0], (int)r[1], (int)r[2], (int)r[3]);
}

// The first argument must be a non-null object, the view this window is for; otherwise no window
// is made and null is returned.
void *kyvowind_new(t_symbol *, long ac, t_atom *av) {
  if (ac < 1 || !av || atom_gettype(av) != ATOM_OBJECT || !atom_getobj(av)) return nullptr;
  auto *x = (t_kyvowind *)object_alloc(s_class);
  if (!x) return nullptr;
  object_register(S("nobox"), symbol_unique(), x);
  x->assoc = (t_object *)atom_getobj(av);
  for (t_atom_long &d : x->devicerects) d = 0;
  // Cleared before the attachments below, since kyvowind_notify and the message handlers test it
  // to learn whether there is a component yet.
  x->component = nullptr;
  x->windowhandle = nullptr;
  object_attach_byptr(x, x->assoc);
  // Attached to itself so that changes to its own attributes arrive in kyvowind_notify; that is
  // how a new "devicerects" moves the component.
  object_attach_byptr(x, x);
  kyvowind_makewind(x);
  if (!s_list) {
    s_list = linklist_new();
    if (s_list) linklist_flags(s_list, OBJ_FLAG_REF);
  }
  if (s_list) linklist_append(s_list, x);
  return x;
}

// Undoes kyvowind_new: out of the list first, so kyvowind_iterate no longer meets it, then both
// attachments, then the component, whose destructor closes the overlay window.
void kyvowind_free(t_kyvowind *x) {
  if (s_list) linklist_chuckobject(s_list, x);
  if (x->assoc) object_detach_byptr(x, x->assoc);
  object_detach_byptr(x, x);
  delete x->component;
  x->component = nullptr;
}

void *kyvowind_scrollto(t_kyvowind *x, t_pt *pt, void *flag) {
  return x->assoc ? object_method(x->assoc, S("scrollto"), pt, flag) : nullptr;
}

// Reacts to one thing, a change of this window's own "devicerects"; data is then the attribute
// object, asked for its name. Messages from the view, to which the window is attached as well, are
// dropped by the sender test.
void kyvowind_notify(t_kyvowind *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (sender != x || msg != S("attr_modified") || !data) return;
  if ((t_symbol *)object_method(data, S("getname")) == S("devicerects") && x->component)
    x->component->updateDeviceRects();
}

long kyvowind_close(t_kyvowind *x) {
  if (x->assoc) object_method(x->assoc, S("close"));
  return 0;
}

// The host's handle is read at this moment, so "windowhandle" has to be set before "vis". A handle
// set while the window is shown takes effect at the next "vis".
void kyvowind_vis(t_kyvowind *x) {
  if (x->component) x->component->makeVisible(x->windowhandle);
}

void kyvowind_invis(t_kyvowind *x) {
  if (x->component) x->component->makeInvisible();
}

t_object *kyvowind_getassoc(t_kyvowind *x) { return x->assoc; }

// Null until the window is shown and again after "invis", because the overlay exists just between
// the two.
void *kyvowind_getsyswind(t_kyvowind *x) {
  zek::OverlayWindow *o = x->component ? x->component->getOverlayWindow() : nullptr;
  return o ? (void *)o->window : nullptr;
}

void kyvowind_repaint(t_kyvowind *x) {
  if (x->component) x->component->repaint();
}

}  // namespace

// Calls fn for each window with a view, in creation order, and stops at the first nonzero result,
// which it returns. 0 means that every call gave 0 or that there was nothing to visit. The window
// argument is ignored, so null will do.
extern "C" long kyvowind_iterate(t_kyvowind *, t_kyvowind_iterate_fn fn, void *data) {
  if (!fn || !s_list) return 0;
  // The size is read once: a window added by fn is not visited in this pass.
  for (long i = 0, n = linklist_getsize(s_list); i < n; i++) {
    auto *w = (t_kyvowind *)linklist_getindex(s_list, i);
    if (!w || !w->assoc) continue;
    if (long r = fn(w->assoc, data, w)) return r;
  }
  return 0;
}

/* -1 with the rectangle, 0 without a component or an overlay window */
extern "C" long kyvowind_getrect(t_kyvowind *x, t_rect *r) {
  zek::OverlayWindow *o = x && x->component ? x->component->getOverlayWindow() : nullptr;
  if (!r || !o || !o->window) return 0;
  // Screen coordinates of the overlay window, not the component's own bounds, which start at (0,
  // 0) inside it.
  juce::Rectangle<int> b = o->window->getScreenBounds();
  r->x = b.getX();
  r->y = b.getY();
  r->width = b.getWidth();
  r->height = b.getHeight();
  return -1;
}

// Acts on the component alone and leaves the overlay window where it is; -1 when the bounds were
// set, 0 otherwise.
extern "C" long kyvowind_setrect(t_kyvowind *x, t_rect *r) {
  if (!x || !x->component || !r) return 0;
  x->component->setBounds((int)r->x, (int)r->y, (int)r->width, (int)r->height);
  return -1;
}

// A null source component tells JUCE that the point is in screen coordinates. Either output may be
// null, and without a component both are left unchanged, so callers should set them beforehand.
extern "C" void kyvowind_screentocanvas(t_kyvowind *x, long sx, long sy, double *cx, double *cy) {
  if (!x || !x->component) return;
  juce::Point<int> p = x->component->getLocalPoint(nullptr, juce::Point<int>((int)sx, (int)sy));
  if (cx) *cx = p.x;
  if (cy) *cy = p.y;
}

// Reverse of the conversion above. Fractions are cut off before converting, so 10.7 is taken as
// 10.
extern "C" void kyvowind_canvastoscreen(t_kyvowind *x, double cx, double cy, long *sx, long *sy) {
  if (!x || !x->component) return;
  juce::Point<int> p = x->component->localPointToGlobal(juce::Point<int>((int)cx, (int)cy));
  if (sx) *sx = p.x;
  if (sy) *sy = p.y;
}

extern "C" void kyvowind_initclass(void) {
  if (s_class) return;
  t_class *c = class_new("kyvowind", (method)kyvowind_new, (method)kyvowind_free, sizeof(t_kyvowind), nullptr,
                         ATOM_VARIABLE, 0);
  class_obexoffset_set(c, offsetof(t_kyvowind, obex));
  // Read-only from outside: the view is fixed in kyvowind_new, and kyvowind_free must detach from
  // the same object.
  class_addattr(c, attr_offset_new("assoc", S("object"), ATTR_NOSET | ATTR_NOSET_USER, nullptr, nullptr,
                                   offsetof(t_kyvowind, assoc)));
  class_addattr(c, attr_offset_new("windowhandle", S("object"), 0, nullptr, nullptr,
                                   offsetof(t_kyvowind, windowhandle)));
  // Stored straight into the struct without a setter, which is why the component learns of a
  // change through kyvowind_notify.
  class_addattr(c, attr_offset_array_new("devicerects", S("long"), KYVOWIND_DEVICERECTS, 0, nullptr, nullptr, 0,
                                         offsetof(t_kyvowind, devicerects)));
  class_addmethod(c, (method)kyvowind_scrollto, "scrollto", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)kyvowind_iterate, "iterate", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)kyvowind_notify, "notify", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)kyvowind_close, "close", 0);
  class_addmethod(c, (method)kyvowind_vis, "vis", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)kyvowind_invis, "invis", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)kyvowind_getrect, "getrect", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)kyvowind_setrect, "setrect", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)kyvowind_getassoc, "getassoc", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)kyvowind_getsyswind, "getsyswind", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)kyvowind_repaint, "repaint", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)kyvowind_screentocanvas, "screentocanvas", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)kyvowind_canvastoscreen, "canvastoscreen", ATOM_UNTYPED, 0);
  class_register(S("nobox"), c);
  // Set last; it is both the guard against a second registration and the class kyvowind_new
  // allocates from.
  s_class = c;
}
