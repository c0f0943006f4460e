/* The "jwind" class: a document window for one owner object (a patcher
   view or any object that shows itself in a window).  It gives the owner
   showing, placing, the title and modified mark, closing with the save
   question, saving, the old "window" messages and the window order.  The
   native window exists from the end of creation until the record is
   freed.  Main thread, except "repaint", which any thread may send. */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/menu_shortcuts.h"
#include "kernel/threads/main_thread.h"
#include "view/window/ModalEditorWindow.h"
#include "graphics/desktop/jdesktop_internal.h"
#include "view/window/ZekTopLevelWindow.h"
#include "view/window/jwind_record.h"
#include "view/ViewTooltips.h"
#include "zek/zek_alert.h"
#include "zek/zek_dialog.h"
#include "zek/zek_fileformat.h"
#include "zek/zek_jmenu.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jwind.h"
#include "zek/zek_patcherview.h"
#include "zek/zek_preferences.h"

// Carries out window commands for an owner object by turning messages and attributes into calls on
// the ZekTopLevelWindow held in its record. Attribute values come from the record, from the window
// through a table of style getters and setters, or from the owner by forwarding. The old window
// messages collect flags and a rect in the record until exec applies them together. Next and
// previous follow the window class's own order, while lookups and closing walk the toolkit's list,
// which can hold windows of other kinds. Closing settles unsaved changes first and then tells the
// owner to close.
extern "C" void interface_menubar_process(long id);

using zek::view::ZekTopLevelWindow;

namespace {

t_class *s_class;

// gensym gives one symbol per text, so the code below compares symbols by pointer.
t_symbol *S(const char *s) { return gensym(s); }

// Null for a null record and for one without a window, as in creation before makewind, so handlers
// test it before touching the window.
ZekTopLevelWindow *W(t_jwind *x) { return x ? x->window : nullptr; }

t_object *zek_object() {
  t_object *z = S("zek")->s_thing;
  return z && object_valid(z) ? z : nullptr;
}

bool owner_has(t_jwind *x, const char *name) { return x->assoc && zgetfn(x->assoc, S(name)) != nullptr; }

/* a symbol attribute of the owner, or null when missing or empty */
t_symbol *owner_sym(t_jwind *x, const char *name) {
  if (!x->assoc || !object_attr_get(x->assoc, S(name))) return nullptr;
  t_symbol *s = object_attr_getsym(x->assoc, S(name));
  return s && s->s_name && s->s_name[0] ? s : nullptr;
}

// A missing owner or attribute reads as 0, so an owner without a dirty attribute counts as
// unmodified in jwind_close.
long owner_long(t_jwind *x, const char *name) {
  return x->assoc && object_attr_get(x->assoc, S(name)) ? (long)object_attr_getlong(x->assoc, S(name)) : 0;
}

/* ---- repaint request ---- */

void repaint_fn(JwindRepaint *r) {
  // jwind_free nulls this pointer, so an element that still fires afterwards finds nothing to
  // repaint.
  t_jwind *x = r->wind.load();
  if (x && x->window) x->window->repaint();
}

void repaint_free_later(t_object *, t_symbol *, short argc, t_atom *argv) {
  if (argc < 1) return;
  auto *r = (JwindRepaint *)atom_getobj(argv);
  qelem_free(r->qelem);
  delete r;
}

/* ---- creation ---- */

void makewind(t_jwind *x) {
  x->window = new ZekTopLevelWindow(x, x->assoc);
  t_rect r = {0, 0, 0, 0};
  long ac = 0;
  t_atom *av = nullptr;
  if (object_attr_get(x->assoc, S("windowrect")) && object_attr_getvalueof(x->assoc, S("windowrect"), &ac, &av) == 0 &&
      ac >= 4) {
    r = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
  }
  // The values are already copied into r, and this runs even when the read failed or gave fewer
  // than four, so an allocated array is released either way.
  if (av) sysmem_freeptr(av);
  // An owner without windowrect leaves r at zero and ends here too, keeping the bounds the window
  // already has.
  if (r.width <= 0 || r.height <= 0) return;
  /* a rect at (0, 0) keeps the cascade position */
  if (r.x == 0 && r.y == 0) x->window->setSize((int)r.width, (int)r.height);
  else x->window->setBounds((int)r.x, (int)r.y, (int)r.width, (int)r.height);
}

void *jwind_new(t_symbol *, long argc, t_atom *argv) {
  ZEK_ASSERT_MAIN_THREAD();
  if (argc < 1 || atom_gettype(argv) != ATOM_OBJECT || !atom_getobj(argv)) return nullptr;
  /* a native window needs a display; headless, owners go without */
  if (!zek::desktop_connected()) return nullptr;
  t_jwind *x = (t_jwind *)object_alloc(s_class);
  if (!x) return nullptr;
  object_register(S("nobox"), symbol_unique(), x);
  x->window = nullptr;
  x->assoc = (t_object *)atom_getobj(argv);
  x->refcount = 0;
  x->flagcount = 0;
  x->rectpending = 0;
  x->hasmenu = 1;
  x->active = 0;
  x->closing = 0;
  for (int32_t &v : x->contentlimits) v = 0;
  // The request is a separate allocation so that it can outlive the record while another thread
  // still holds it.
  x->repaint = new JwindRepaint{{x}, nullptr};
  x->repaint->qelem = qelem_new(x->repaint, (method)repaint_fn);
  // Attaching to the owner brings its attr_modified notices to m_notify, which keeps the title and
  // the dirty mark current.
  object_attach_byptr(x, x->assoc);
  makewind(x);
  return x;
}

void jwind_free(t_jwind *x) {
  ZEK_ASSERT_MAIN_THREAD();
  /* another thread may still ask for a repaint: the request dies first,
     its element goes after a main-thread pass */
  if (x->repaint) {
    x->repaint->wind.store(nullptr);
    t_atom a;
    atom_setobj(&a, x->repaint);
    // If the release cannot be queued it happens here at once, so the element and the request do
    // not leak.
    if (!defer_low(nullptr, (method)repaint_free_later, nullptr, 1, &a)) {
      qelem_free(x->repaint->qelem);
      delete x->repaint;
    }
    x->repaint = nullptr;
  }
  // The menu code may hold this window as its target and would otherwise keep a pointer to a freed
  // record.
  jmenu_cleartargetwind((t_object *)x);
  if (x->assoc) object_detach_byptr(x, x->assoc);
  delete x->window;
  x->window = nullptr;
  x->assoc = nullptr;
}

/* ---- messages ---- */

void process_item(long argc, t_atom *argv) {
  // Menu commands arrive with their item id as a long, which goes on to the menu bar; the same
  // messages sent without arguments skip this.
  if (argc > 0 && argv && atom_gettype(argv) == ATOM_LONG) interface_menubar_process((long)atom_getlong(argv));
}

/* the menu's Close passes its item id, which closing has no use for */
void m_close(t_jwind *x, t_symbol *, long, t_atom *) { jwind_close((t_object *)x); }
void m_minimize(t_jwind *x, t_symbol *, long argc, t_atom *argv) {
  // A floating or hidden window is left as it is, but the menu item is still processed below.
  if (W(x) && W(x)->isVisible() && !W(x)->isFloating()) W(x)->setMinimised(true);
  process_item(argc, argv);
}
void m_restore(t_jwind *x, t_symbol *, long argc, t_atom *argv) {
  if (W(x)) zek::windowRestore(W(x));
  process_item(argc, argv);
}
/* the native zoom command: this desktop's is maximising */
void m_zoomwindow(t_jwind *x, t_symbol *, long argc, t_atom *argv) {
  if (W(x)) W(x)->setMaximised(!W(x)->isMaximised());
  process_item(argc, argv);
}
void m_refresh(t_jwind *x) {
  if (W(x)) W(x)->sendLookAndFeelChange();
}
void m_selectwindow(t_jwind *x) {
  if (W(x)) W(x)->bringToFront(true);
}
void m_sendtoback(t_jwind *x) {
  if (W(x)) W(x)->sendToBack();
}
void m_sendwindowtoback(t_jwind *x, t_symbol *, long argc, t_atom *argv) {
  m_sendtoback(x);
  process_item(argc, argv);
}
void m_previouswindow(t_jwind *x) {
  // A window already in front has nothing before it, so the walk wraps to the bottom: in the order
  // A, B, C it goes from A to C.
  t_object *prev = jwind_getprev((t_object *)x);
  if (!prev) prev = jwind_getbottomwindow();
  if (prev) m_selectwindow((t_jwind *)prev);
}
void m_nextwindow(t_jwind *x) {
  // The neighbour is read before this window moves, since sending it back changes the order. From
  // A in A, B, C it finds B, the order becomes B, C, A, and B is selected. From C nothing follows,
  // so the top window A is taken.
  t_object *next = jwind_getnext((t_object *)x);
  m_sendtoback(x);
  if (!next) next = jwind_gettopwindow();
  if (next) m_selectwindow((t_jwind *)next);
}

t_zek_err m_notify(t_jwind *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  // Other senders and messages are ignored. data must be the changed attribute, because its
  // getname tells which one it was.
  if (!W(x) || sender != x->assoc || msg != S("attr_modified") || !data) return 0;
  t_symbol *name = (t_symbol *)object_method(data, S("getname"));
  if (name == S("dirty")) W(x)->updateDirty();
  else if (name == S("title")) W(x)->updateTitle();
  return 0;
}

void *m_scrollto(t_jwind *x, void *a, void *b) {
  return x->assoc ? object_method(x->assoc, S("scrollto"), a, b) : nullptr;
}
void m_vis(t_jwind *x) {
  if (W(x)) W(x)->makeVisible();
}
void m_invis(t_jwind *x) {
  if (W(x)) W(x)->makeInvisible();
}
// Like setrect it answers -1 for done and 0 for no window or no rect, unlike the attribute
// functions below, where 0 is success and -1 failure.
long m_getrect(t_jwind *x, t_rect *r) {
  if (!W(x) || !r) return 0;
  auto b = W(x)->getBounds();
  *r = {(double)b.getX(), (double)b.getY(), (double)b.getWidth(), (double)b.getHeight()};
  return -1;
}
long m_setrect(t_jwind *x, t_rect *r) {
  if (!W(x) || !r) return 0;
  W(x)->setBounds((int)r->x, (int)r->y, (int)r->width, (int)r->height);
  return -1;
}
// Registered as both imbed and retain. While the count is not zero, jwind_close hides the window
// instead of closing it, unless the owner's refcountoverride answers nonzero.
void *m_retain(t_jwind *x) {
  x->refcount++;
  return x;
}
// Dropping the last reference closes and frees nothing here; it lets a later jwind_close go
// through.
void *m_release(t_jwind *x) {
  x->refcount--;
  return x;
}
long m_save(t_jwind *x) { return jwind_save((t_object *)x); }
long m_saveas(t_jwind *x) { return jwind_saveas((t_object *)x); }
void *m_getassoc(t_jwind *x) { return x->assoc; }
void *m_getwind(t_jwind *x) { return x; }
// The handle belongs to the current peer, so it can change when the native window is re-created,
// and it is null while there is no peer.
void *m_getsyswind(t_jwind *x) {
  juce::ComponentPeer *peer = W(x) ? W(x)->getPeer() : nullptr;
  return peer ? peer->getNativeHandle() : nullptr;
}
// Setting the queue element leaves the drawing call to repaint_fn, since components must not be
// touched from other threads.
void m_repaint(t_jwind *x) {
  if (JwindRepaint *r = x->repaint)
    if (r->wind.load()) qelem_set(r->qelem);
}
// A null source component means screen coordinates to JUCE. Either result pointer may be null, and
// without a window neither is written.
void m_screentocanvas(t_jwind *x, long sx, long sy, double *ox, double *oy) {
  if (!W(x)) return;
  auto p = W(x)->getLocalPoint(nullptr, juce::Point<int>((int)sx, (int)sy));
  if (ox) *ox = p.x;
  if (oy) *oy = p.y;
}
// The inverse of m_screentocanvas; canvas coordinates are first cut to whole pixels, so 10.7 is
// mapped as 10.
void m_canvastoscreen(t_jwind *x, double cx, double cy, long *ox, long *oy) {
  if (!W(x)) return;
  auto p = W(x)->localPointToGlobal(juce::Point<int>((int)cx, (int)cy));
  if (ox) *ox = p.x;
  if (oy) *oy = p.y;
}
void m_moveifoffdisplay(t_jwind *x) {
  if (W(x)) W(x)->moveIfOffDisplay();
}
void m_movetomainscreen(t_jwind *x) {
  if (!W(x)) return;
  auto displays = zek::desktop_displays();
  if (displays.empty()) return;
  // The first display listed is taken as the main one. A work area starting at (0, 30) puts the
  // top left corner at (100, 130), and the size stays.
  W(x)->setTopLeftPosition(displays.front().work.getX() + 100, displays.front().work.getY() + 100);
}
long m_one(t_jwind *) { return 1; }
void m_bringtofront(t_jwind *x) {
  if (W(x)) W(x)->bringToFront(true);
}
void m_sendbehind(t_jwind *x, t_jwind *other) {
  // The other record is checked for validity before its window is read, and a window cannot be put
  // behind itself.
  if (!W(x) || !other || !object_valid((t_object *)other) || !W(other) || other == x) return;
  W(x)->sendBehind(W(other));
}
void m_fullscreen(t_jwind *x, long flag) {
  if (W(x)) W(x)->setFullScreenMode(flag != 0);
}
void m_topmost(t_jwind *x, long flag) {
  if (W(x)) W(x)->setTopmost(flag != 0);
}

/* ---- the old window messages ---- */

void queue_flag(t_jwind *x, t_symbol *s) {
  // Flags wait here until jw_exec applies them in order of arrival. Once JWIND_FLAGQUEUE entries
  // are waiting, further ones are dropped without a message.
  if (x->flagcount < JWIND_FLAGQUEUE) x->flags[x->flagcount++] = s;
}

void reply(t_symbol *s, long argc, t_atom *argv) {
  // The symbol holds the address of an outlet pointer, so each reply looks the outlet up afresh;
  // with either pointer null the answer goes nowhere.
  t_outlet **slot = (t_outlet **)S("g_thispatcher_out")->s_thing;
  t_outlet *out = slot ? *slot : nullptr;
  if (out) outlet_anything(out, s, (short)argc, argv);
}

void jw_flags(t_jwind *x, t_object *, long argc, t_atom *argv) {
  // Reading stops at the first argument that is not a symbol, so of grow, 1, zoom just grow is
  // queued.
  for (long i = 0; i < argc && atom_gettype(argv + i) == ATOM_SYMBOL; i++) queue_flag(x, atom_getsym(argv + i));
}
void jw_title(t_jwind *x) { queue_flag(x, S("title")); }
void jw_notitle(t_jwind *x) { queue_flag(x, S("notitle")); }
void jw_menu(t_jwind *x) { queue_flag(x, S("menu")); }
void jw_nomenu(t_jwind *x) { queue_flag(x, S("nomenu")); }
void jw_zoom(t_jwind *x, t_object *, long argc, t_atom *argv) {
  queue_flag(x, argc > 0 && atom_getlong(argv) ? S("maximize") : S("restore"));
}
// The message gives left, top, right, bottom, while the owner's rect wants left, top, width,
// height: 100 80 500 380 is stored as 100 80 400 300. Nothing moves until jw_exec.
void jw_size(t_jwind *x, t_object *, long argc, t_atom *argv) {
  if (argc != 4) return;
  x->pendingrect[0] = argv[0];
  x->pendingrect[1] = argv[1];
  atom_setlong(x->pendingrect + 2, atom_getlong(argv + 2) - atom_getlong(argv));
  atom_setlong(x->pendingrect + 3, atom_getlong(argv + 3) - atom_getlong(argv + 1));
  x->rectpending = 1;
}

/* minima 50..32768 (default 50), maxima minimum..32768 (default 32768) */
void read_limits(long argc, t_atom *argv, int32_t out[4]) {
  // The minima must be filled in first because they are the lower bounds of the maxima. Arguments
  // 100 40 60 give minima of 100 and 50, a maximum width of 60 raised to 100, and a maximum height
  // of 32768.
  auto clamp = [](long v, long lo) { return (int32_t)(v < lo ? lo : v > 32768 ? 32768 : v); };
  out[0] = clamp(argc > 0 ? (long)atom_getlong(argv) : 50, 50);
  out[1] = clamp(argc > 1 ? (long)atom_getlong(argv + 1) : 50, 50);
  out[2] = clamp(argc > 2 ? (long)atom_getlong(argv + 2) : 32768, out[0]);
  out[3] = clamp(argc > 3 ? (long)atom_getlong(argv + 3) : 32768, out[1]);
}

void jw_constrain(t_jwind *x, t_object *, long argc, t_atom *argv) {
  if (!W(x)) return;
  int32_t l[4];
  read_limits(argc, argv, l);
  W(x)->setResizeLimits(l[0], l[1], l[2], l[3]);
  // All zeros marks the content limits as unset, which makes m_savewindow write the window's own
  // limits instead.
  for (int32_t &v : x->contentlimits) v = 0;
}

void jw_constraincontent(t_jwind *x, t_object *patcher, long argc, t_atom *argv) {
  if (!W(x)) return;
  int32_t l[4];
  read_limits(argc, argv, l);
  // The limits are kept as given, without frame or toolbar, so that m_savewindow can write them
  // back in the same terms.
  for (int i = 0; i < 4; i++) x->contentlimits[i] = l[i];
  juce::BorderSize<int> frame;
  if (auto *peer = W(x)->getPeer())
    if (auto f = peer->getFrameSizeIfPresent()) frame = *f;
  int fw = frame.getLeftAndRight(), fh = frame.getTopAndBottom();
  int tb = 0;
  if (patcher && object_valid(patcher) && object_attr_getchar(patcher, S("toolbarvisible")))
    tb = (int)object_attr_getlong(patcher, S("toolbarheight"));
  // The limits grow by what surrounds the content: a minimum height of 200 with 30 of frame and a
  // visible toolbar of 26 becomes 256. Without a peer or a known frame size the frame counts as
  // zero.
  W(x)->setResizeLimits(l[0] + fw, l[1] + fh + tb, l[2] + fw, l[3] + fh + tb);
}

void apply_flag(t_jwind *x, t_symbol *s) {
  struct Pair {
    const char *on, *off, *attr;
  };
  // The first word of a pair sets the attribute to 1 and the second to 0, so the real work is done
  // by that attribute's setter.
  static const Pair pairs[] = {{"float", "nofloat", "floating"}, {"title", "notitle", "hastitlebar"},
                               {"zoom", "nozoom", "haszoom"},    {"close", "noclose", "hasclose"},
                               {"minimize", "nominimize", "hasminimize"}, {"menu", "nomenu", "hasmenu"}};
  if (s == S("grow") || s == S("nogrow")) {
    char v = s == S("grow");
    // One word drives three attributes: hasgrow is a style of this window, while the two scroll
    // bar attributes are forwarded to the owner.
    for (const char *a : {"hasgrow", "hashorizscroll", "hasvertscroll"}) object_attr_setchar(x, S(a), v);
    return;
  }
  for (const Pair &p : pairs)
    if (s == S(p.on) || s == S(p.off)) {
      object_attr_setchar(x, S(p.attr), s == S(p.on));
      return;
    }
  // Words that match nothing here or above are ignored.
  if (s == S("maximize") && W(x)) W(x)->setMaximize(true);
  else if (s == S("restore") && W(x)) W(x)->setMaximize(false);
}

void jw_exec(t_jwind *x) {
  // The stored rect goes to the owner rather than to the window, and its mark is cleared so that a
  // second exec does not apply it again.
  if (x->rectpending) {
    if (x->assoc) object_attr_setvalueof(x->assoc, S("rect"), 4, x->pendingrect);
    x->rectpending = 0;
  }
  // Several flags can each call for a new native window, so re-creation is held off while they are
  // applied and allowed again after the loop.
  if (W(x)) W(x)->setRecreateDisabled(true);
  // Later flags win over earlier ones for the same attribute: title followed by notitle leaves no
  // title bar.
  for (int32_t i = 0; i < x->flagcount; i++) apply_flag(x, x->flags[i]);
  x->flagcount = 0;
  if (W(x)) W(x)->setRecreateDisabled(false);
}

void jw_gettitle(t_jwind *x) {
  if (!W(x)) return;
  t_atom a;
  atom_setsym(&a, W(x)->isPlainBorder() ? S("notitle") : S("title"));
  reply(S("window"), 1, &a);
}

bool owner_rect(t_jwind *x, t_object *patcher, t_rect *r) {
  // With an owner its view rect decides, even when reading it fails; the patcher's default rect
  // serves when there is no owner.
  if (x->assoc) return patcherview_get_rect(x->assoc, r) == 0;
  return patcher && jpatcher_get_defrect(patcher, r) == 0;
}

void jw_getsize(t_jwind *x, t_object *patcher) {
  t_rect r;
  if (!owner_rect(x, patcher, &r)) return;
  t_atom a[5];
  atom_setsym(a, S("size"));
  // The answer has the form jw_size takes, so a rect at (100, 80) of 400 by 300 is sent as 100 80
  // 500 380.
  long l = (long)r.x, t = (long)r.y;
  atom_setlong(a + 1, l);
  atom_setlong(a + 2, t);
  atom_setlong(a + 3, l + (long)r.width);
  atom_setlong(a + 4, t + (long)r.height);
  reply(S("window"), 5, a);
}

void jw_getflags(t_jwind *x) {
  if (!W(x)) return;
  // The low bits are JUCE's peer style flags for resizable (0x10), minimise (0x20), maximise
  // (0x40) and close (0x80), and 0x400 is STYLE_FLOATING. A value of 0xB0 therefore answers grow,
  // close, nozoom, nofloat, minimize.
  int bits = W(x)->getStyleBits();
  t_atom a[6];
  atom_setsym(a, S("flags"));
  atom_setsym(a + 1, bits & 0x10 ? S("grow") : S("nogrow"));
  atom_setsym(a + 2, bits & 0x80 ? S("close") : S("noclose"));
  atom_setsym(a + 3, bits & 0x40 ? S("zoom") : S("nozoom"));
  atom_setsym(a + 4, bits & 0x400 ? S("float") : S("nofloat"));
  atom_setsym(a + 5, bits & 0x20 ? S("minimize") : S("nominimize"));
  reply(S("window"), 6, a);
}

void m_window(t_jwind *x, t_object *patcher, long count, t_atom *argv) {
  if (!W(x)) return;
  if (count < 1 || !argv || atom_gettype(argv) != ATOM_SYMBOL) {
    error("patcher: window: bad arguments");
    return;
  }
  char name[256];
  // The first argument picks the handler: size 100 80 500 380 calls jw_size with the four numbers,
  // without the word itself. The prefix limits this message to methods whose names start with jw_.
  snprintf(name, sizeof name, "jw_%s", atom_getsym(argv)->s_name);
  if (!zgetfn((t_object *)x, S(name))) {
    error("patcher: window: bad arguments");
    return;
  }
  object_method(x, S(name), patcher, (void *)(t_ptr_int)(count - 1), argv + 1);
}

void insert(t_binbuf *b, t_symbol *s, std::vector<t_atom> atoms) {
  binbuf_insert(b, s, (short)atoms.size(), atoms.data());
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

// Writes the state as messages that m_window can read back. exec must come last, since flags, size
// and title are merely queued until it applies them.
void m_savewindow(t_jwind *x, t_binbuf *b, t_symbol *s) {
  if (!W(x) || !b || !s) return;
  auto flag = [&](const char *attr, const char *on, const char *off) {
    return sym(object_attr_getchar(x, S(attr)) ? on : off);
  };
  insert(b, s,
         {sym("window"), sym("flags"), flag("hasgrow", "grow", "nogrow"), flag("hasclose", "close", "noclose"),
          flag("haszoom", "zoom", "nozoom"), flag("floating", "float", "nofloat"), flag("hasmenu", "menu", "nomenu"),
          flag("hasminimize", "minimize", "nominimize")});
  const int32_t *c = x->contentlimits;
  // Limits set by constraincontent win. read_limits yields at least 50 for each of them, so a
  // nonzero entry shows they were set.
  if (c[0] || c[1] || c[2] || c[3]) {
    insert(b, s, {sym("window"), sym("constraincontent"), num(c[0]), num(c[1]), num(c[2]), num(c[3])});
  } else if (auto *k = W(x)->getConstrainer()) {
    insert(b, s, {sym("window"), sym("constrain"), num(k->getMinimumWidth()), num(k->getMinimumHeight()),
                  num(k->getMaximumWidth()), num(k->getMaximumHeight())});
  }
  t_rect r;
  // The owner's rect is preferred because jw_exec gives the size back to the owner; the window's
  // bounds stand in when there is no owner or the read fails.
  if (!x->assoc || patcherview_get_rect(x->assoc, &r) != 0) {
    auto bb = W(x)->getBounds();
    r = {(double)bb.getX(), (double)bb.getY(), (double)bb.getWidth(), (double)bb.getHeight()};
  }
  long l = (long)r.x, t = (long)r.y;
  insert(b, s, {sym("window"), sym("size"), num(l), num(t), num(l + (long)r.width), num(t + (long)r.height)});
  insert(b, s, {sym("window"), sym(object_attr_getchar(x, S("hastitlebar")) ? "title" : "notitle")});
  insert(b, s, {sym("window"), sym("exec")});
}

/* ---- attributes ---- */

bool out(long *ac, t_atom **av, long n) {
  // atom_alloc_array returns nonzero on failure, hence the reversed sense here; the getters fill
  // in the values afterwards.
  char alloc;
  if (atom_alloc_array(n, ac, av, &alloc)) return false;
  *ac = n;
  return true;
}
t_zek_err out_long(long v, long *ac, t_atom **av) {
  if (!out(ac, av, 1)) return -1;
  atom_setlong(*av, v);
  return 0;
}
t_zek_err out_obj(void *o, long *ac, t_atom **av) {
  if (!out(ac, av, 1)) return -1;
  atom_setobj(*av, o);
  return 0;
}
t_symbol *attr_name(t_object *attr) { return (t_symbol *)object_method(attr, S("getname")); }

// The record keeps no copy of these values: the attribute's own name is looked up on the owner,
// and an owner without it gives -1.
t_zek_err a_getowner(t_jwind *x, t_object *attr, long *ac, t_atom **av) {
  if (!x->assoc || !object_attr_get(x->assoc, attr_name(attr))) return -1;
  return object_attr_getvalueof(x->assoc, attr_name(attr), ac, av);
}
t_zek_err a_setowner(t_jwind *x, t_object *attr, long ac, t_atom *av) {
  if (!x->assoc || !object_attr_get(x->assoc, attr_name(attr))) return -1;
  return object_attr_setvalueof(x->assoc, attr_name(attr), ac, av);
}

/* one style boolean: its getter and setter */
struct StyleBool {
  const char *name;
  bool (*get)(ZekTopLevelWindow &);
  // The setter gets the record too, since hastitlebar must tell this window from the active one.
  void (*set)(t_jwind *, ZekTopLevelWindow &, bool);
};

void recreate(ZekTopLevelWindow &w) { w.recreateDesktopWindow(); }

// The names serve twice: jwind_initclass registers an attribute for each row, and style_of finds
// the row again by that name. A further style boolean needs a row here and no registration of its
// own.
const StyleBool kStyles[] = {
    {"hasgrow", [](ZekTopLevelWindow &w) { return w.isResizable(); },
     [](t_jwind *, ZekTopLevelWindow &w, bool v) { w.setResizable(v, false); }},
    {"hastitlebar", [](ZekTopLevelWindow &w) { return !w.isPlainBorder(); },
     [](t_jwind *x, ZekTopLevelWindow &w, bool v) {
       // The attribute is the reverse of the stored flag: hastitlebar 1 clears the plain border.
       w.setPlainBorder(!v);
       t_object *z = zek_object();
       t_object *active = z ? object_attr_getobj(z, S("activewindow")) : nullptr;
       // A changed border can put a new native window in front, so another window that was active
       // is raised again.
       if (active && active != (t_object *)x && object_valid(active)) object_method(active, S("bringtofront"));
     }},
    {"haszoom", [](ZekTopLevelWindow &w) { return w.hasZoom(); },
     [](t_jwind *, ZekTopLevelWindow &w, bool v) {
       // The flag is stored before the re-creation so that the new native window can be made with
       // it.
       w.setHasZoom(v);
       recreate(w);
     }},
    {"hasminimize", [](ZekTopLevelWindow &w) { return w.hasMinimize(); },
     [](t_jwind *, ZekTopLevelWindow &w, bool v) {
       w.setHasMinimize(v);
       recreate(w);
     }},
    {"hasclose", [](ZekTopLevelWindow &w) { return w.hasClose(); },
     [](t_jwind *, ZekTopLevelWindow &w, bool v) {
       w.setHasClose(v);
       recreate(w);
     }},
    {"floating", [](ZekTopLevelWindow &w) { return w.isFloating(); },
     [](t_jwind *, ZekTopLevelWindow &w, bool v) { w.setFloating(v); }},
    {"fullscreen", [](ZekTopLevelWindow &w) { return w.isFullScreen(); },
     [](t_jwind *, ZekTopLevelWindow &w, bool v) { w.setFullScreenMode(v); }},
    {"zoomed", [](ZekTopLevelWindow &w) { return w.isMaximised(); },
     [](t_jwind *, ZekTopLevelWindow &w, bool v) { w.setMaximised(v); }},
    {"minimized", [](ZekTopLevelWindow &w) { return w.isMinimised(); },
     [](t_jwind *, ZekTopLevelWindow &w, bool v) {
       if (v) w.setMinimised(true);
       else zek::windowRestore(&w);
     }},
};

const StyleBool *style_of(t_object *attr) {
  t_symbol *n = attr_name(attr);
  for (const StyleBool &s : kStyles)
    if (S(s.name) == n) return &s;
  return nullptr;
}
t_zek_err a_getstyle(t_jwind *x, t_object *attr, long *ac, t_atom **av) {
  const StyleBool *s = style_of(attr);
  if (!W(x) || !s) return -1;
  return out_long(s->get(*W(x)) ? 1 : 0, ac, av);
}
t_zek_err a_setstyle(t_jwind *x, t_object *attr, long ac, t_atom *av) {
  const StyleBool *s = style_of(attr);
  if (!W(x) || !s || ac < 1 || !av) return -1;
  s->set(x, *W(x), atom_getlong(av) != 0);
  return 0;
}

t_zek_err a_getsize(t_jwind *x, void *, long *ac, t_atom **av) {
  if (!W(x) || !out(ac, av, 2)) return -1;
  atom_setfloat(*av, W(x)->getWidth());
  atom_setfloat(*av + 1, W(x)->getHeight());
  return 0;
}
t_zek_err a_setsize(t_jwind *x, void *, long ac, t_atom *av) {
  if (!W(x) || ac < 2 || !av) return -1;
  W(x)->setSize((int)atom_getfloat(av), (int)atom_getfloat(av + 1));
  return 0;
}
t_zek_err a_getrect(t_jwind *x, void *, long *ac, t_atom **av) {
  if (!W(x) || !out(ac, av, 4)) return -1;
  auto b = W(x)->getBounds();
  atom_setfloat(*av, b.getX());
  atom_setfloat(*av + 1, b.getY());
  atom_setfloat(*av + 2, b.getWidth());
  atom_setfloat(*av + 3, b.getHeight());
  return 0;
}
t_zek_err a_setrect(t_jwind *x, void *, long ac, t_atom *av) {
  if (!W(x) || ac < 4 || !av) return -1;
  W(x)->setBounds((int)atom_getfloat(av), (int)atom_getfloat(av + 1), (int)atom_getfloat(av + 2),
                  (int)atom_getfloat(av + 3));
  return 0;
}
t_zek_err a_getnext(t_jwind *x, void *, long *ac, t_atom **av) {
  t_object *n = jwind_getnext((t_object *)x);
  // With no window behind this one the read fails instead of giving a null object.
  return n ? out_obj(n, ac, av) : -1;
}
t_zek_err a_getprev(t_jwind *x, void *, long *ac, t_atom **av) {
  t_object *p = jwind_getprev((t_object *)x);
  return p ? out_obj(p, ac, av) : -1;
}
t_zek_err a_sethasmenu(t_jwind *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return -1;
  x->hasmenu = atom_getlong(av) != 0;
  return 0;
}
t_zek_err a_getone(t_jwind *, void *, long *ac, t_atom **av) { return out_long(1, ac, av); }

/* ---- class methods ---- */

t_object *cm_withnativehandle(void *, void *handle) {
  for (int i = 0, n = juce::TopLevelWindow::getNumTopLevelWindows(); i < n; i++) {
    auto *w = dynamic_cast<ZekTopLevelWindow *>(juce::TopLevelWindow::getTopLevelWindow(i));
    if (!w || !w->getJWind()) continue;
    t_jwind *x = w->getJWind();
    // An owner may name its own native window through getnativewind, which then replaces the
    // peer's handle. When neither gives one, h stays null and the window is passed over.
    void *h = nullptr;
    if (owner_has(x, "getnativewind")) object_method(x->assoc, S("getnativewind"), &h);
    else if (auto *peer = w->getPeer()) h = peer->getNativeHandle();
    if (h && h == handle) return (t_object *)x;
  }
  return nullptr;
}

typedef long (*t_iterfn)(t_object *owner, void *arg, t_object *wind);

long cm_iterate(void *, method fn, void *arg) {
  if (!fn) return 0;
  // Counting down keeps the lower indices usable when the callback frees the window it was given.
  // The first nonzero result ends the walk and is returned.
  for (long i = jwind_getcount() - 1; i >= 0; i--) {
    t_jwind *x = (t_jwind *)jwind_getat(i);
    if (!x || !x->assoc) continue;
    if (long r = ((t_iterfn)(void (*)(void))fn)(x->assoc, arg, (t_object *)x)) return r;
  }
  return 0;
}

long cm_closeall(void *) { return jwind_closeall(); }

/* ---- closing helpers ---- */

t_object *patcher_of_owner(t_object *owner) {
  // Other kinds of owner give null, which keeps them out of the parent search in jwind_close.
  if (!owner || !object_valid(owner) || object_classname(owner) != S("patcherview")) return nullptr;
  return patcherview_get_patcher(owner);
}

bool descends_from(t_object *p, t_object *ancestor) {
  // A patcher counts as its own descendant, so a second window on the same patcher matches too.
  // The depth limit ends the walk even if the parent links form a ring.
  for (int depth = 0; p && depth < 4096; depth++, p = jpatcher_get_parentpatcher(p))
    if (p == ancestor) return true;
  return false;
}

struct NoCancelClear {
  /* the advise question clears its one-shot flag when it runs; every
     other way out clears it here */
  ~NoCancelClear() { zek_alert_clearnocancel(); }
};

}  // namespace

namespace zek::view {

t_class *jwind_class() { return s_class; }

t_jwind *jwind_cast(t_object *o) {
  // Null, invalid objects and other classes all give null. jwind_close relies on this to learn
  // whether a window survived a call.
  return o && s_class && object_valid(o) && object_classname(o) == S("jwind") ? (t_jwind *)o : nullptr;
}

bool jwind_owner_has(t_jwind *x, const char *name) { return x && owner_has(x, name); }

}  // namespace zek::view

extern "C" {

t_object *jwind_getactive(void) {
  for (int i = 0, n = juce::TopLevelWindow::getNumTopLevelWindows(); i < n; i++) {
    auto *t = juce::TopLevelWindow::getTopLevelWindow(i);
    if (t && t->isActiveWindow())
      if (auto *w = dynamic_cast<ZekTopLevelWindow *>(t)) return (t_object *)w->getJWind();
  }
  return nullptr;
}

// Counts the toolkit's top-level windows of all kinds, so jwind_getat can return null for an index
// inside the range and callers must skip it.
long jwind_getcount(void) { return juce::TopLevelWindow::getNumTopLevelWindows(); }

t_object *jwind_getat(long n) {
  if (n < 0 || n >= jwind_getcount()) return nullptr;
  auto *w = dynamic_cast<ZekTopLevelWindow *>(juce::TopLevelWindow::getTopLevelWindow((int)n));
  return w ? (t_object *)w->getJWind() : nullptr;
}

// Compares peer handles alone and does not ask owners for getnativewind, unlike
// cm_withnativehandle.
t_object *jwind_fromsyswind(void *native) {
  if (!native) return nullptr;
  for (long i = jwind_getcount() - 1; i >= 0; i--) {
    auto *w = dynamic_cast<ZekTopLevelWindow *>(juce::TopLevelWindow::getTopLevelWindow((int)i));
    if (w && w->getPeer() && w->getPeer()->getNativeHandle() == native) return (t_object *)w->getJWind();
  }
  return nullptr;
}

t_object *jwind_getnext(t_object *o) {
  t_jwind *x = zek::view::jwind_cast(o);
  if (!W(x)) return nullptr;
  // The order runs front to back, so next is the window behind: in A, B, C it is C for B and null
  // for C.
  const auto &order = ZekTopLevelWindow::order();
  for (size_t i = 0; i < order.size(); i++)
    if (order[i] == W(x)) return i + 1 < order.size() ? (t_object *)order[i + 1]->getJWind() : nullptr;
  return nullptr;
}

t_object *jwind_getprev(t_object *o) {
  t_jwind *x = zek::view::jwind_cast(o);
  if (!W(x)) return nullptr;
  const auto &order = ZekTopLevelWindow::order();
  for (size_t i = 0; i < order.size(); i++)
    if (order[i] == W(x)) return i > 0 ? (t_object *)order[i - 1]->getJWind() : nullptr;
  return nullptr;
}

t_object *jwind_gettopwindow(void) {
  const auto &order = ZekTopLevelWindow::order();
  return order.empty() ? nullptr : (t_object *)order.front()->getJWind();
}

t_object *jwind_getbottomwindow(void) {
  const auto &order = ZekTopLevelWindow::order();
  return order.empty() ? nullptr : (t_object *)order.back()->getJWind();
}

long jwind_canclose(t_object *o) {
  t_jwind *x = zek::view::jwind_cast(o);
  return W(x) && (W(x)->getStyleBits() & juce::ComponentPeer::windowHasCloseButton) ? 1 : 0;
}

void jwind_close_temporaries(void) { zek::removeTemporaryWindows(); }

void jwind_setactivelock(long flag) {
  for (ZekTopLevelWindow *w : ZekTopLevelWindow::order()) {
    t_jwind *x = w->getJWind();
    if (!x || !x->assoc) continue;
    // The window class and the JUCE component each have their own flag for this, and both become
    // the opposite of the lock.
    w->setClicksBringToFront(!flag);
    w->setBroughtToFrontOnMouseClick(!flag);
    if (owner_has(x, "invalidatetoolbar")) object_method(x->assoc, S("invalidatetoolbar"));
  }
}

void jwind_setlockactivewindow(long flag) { zek::setActiveWindowLocked(flag != 0); }

// Returns 0 when the window was closed, hidden or is already closing, and -1 when something
// refused. The owner's close comes last, after the checks for a modal block, references,
// forbidclose, unsaved changes and dirty windows below this patcher.
long jwind_close(t_object *o) {
  NoCancelClear clear;
  t_jwind *x = zek::view::jwind_cast(o);
  if (!x) return -1;
  // The owner's close method may call back into here; the nested call ends at once with success.
  if (x->closing) return 0;
  ZekTopLevelWindow *w = W(x);
  if (w) {
    if (juce::Component *modal = juce::Component::getCurrentlyModalComponent())
      if (modal != w && !modal->isParentOf(w) && w->isCurrentlyBlockedByAnotherModalComponent()) {
        // The modal component is told of the attempt so that it can react, except for a modal
        // editor window; closing is refused either way.
        if (!modaleditorwindow_is(modal)) modal->inputAttemptWhenModal();
        return -1;
      }
  }
  // A nonzero answer from the owner lets the close go on even though references remain.
  long override = owner_has(x, "refcountoverride") ? (long)(t_ptr_int)object_method(x->assoc, S("refcountoverride")) : 0;
  // Others still hold the window, so it leaves the screen but stays alive, and unsaved changes
  // need no question yet.
  if (override == 0 && x->refcount != 0) {
    if (!w) return 0;
    if (owner_has(x, "hidewindow")) object_method(x->assoc, S("hidewindow"));
    else w->makeInvisible();
    return 0;
  }
  if (owner_has(x, "forbidclose") && object_method(x->assoc, S("forbidclose"))) return -1;
  bool straight = false;
  if (x->assoc && owner_long(x, "dirty")) {
    t_symbol *name = owner_sym(x, "filename");
    if (!name) name = owner_sym(x, "name");
    if (!name) name = owner_sym(x, "title");
    if (w) w->bringToFront(true);
    char question[1024];
    snprintf(question, sizeof question, "Save changes to \"%s\" before closing?", name ? name->s_name : "");
    short answer = 0;
    if (owner_has(x, "okclose")) {
      // The owner may settle the matter itself: 2 drops the changes, 3 goes on with the dirty flag
      // as it is, 4 cancels, and other answers lead to the standard question.
      object_method(x->assoc, S("okclose"), question, &answer);
      if (answer == 2) {
        object_attr_setchar(x->assoc, S("dirty"), 0);
        straight = true;
      } else if (answer == 3) {
        straight = true;
      } else if (answer == 4) {
        return -1;
      }
    }
    if (!straight) {
      short hit = wind_advise((t_object *)x, "%s", question);
      // The record may have been freed while the question was open, so x must not be touched
      // before this check.
      if (!zek::view::jwind_cast(o)) return -1;
      // Here 3 cancels, 2 discards by clearing dirty, and 1 saves; a save that fails or is
      // cancelled stops the close, so the changes are not lost.
      if (hit == 3) return -1;
      if (hit == 2) object_attr_setchar(x->assoc, S("dirty"), 0);
      else if (hit == 1 && jwind_save((t_object *)x) != 0) return -1;
    }
  }
  // An owner that settled its changes with 2 or 3 also skips this round over the windows below it.
  if (!straight && x->assoc) {
    t_object *mine = patcher_of_owner(x->assoc);
    if (mine) {
      // Each dirty window on this patcher or one below it closes through this same function, so
      // one refusal stops the whole close. Closing can shorten the list; jwind_getat then gives
      // null for an index past its end.
      for (long i = jwind_getcount() - 1; i >= 0; i--) {
        t_jwind *other = (t_jwind *)jwind_getat(i);
        if (!other || other == x || !other->assoc || !owner_long(other, "dirty")) continue;
        t_object *p = patcher_of_owner(other->assoc);
        if (p && descends_from(p, mine) && jwind_close((t_object *)other) == -1) return -1;
      }
    }
  }
  if (x->assoc) {
    x->closing = 1;
    object_method(x->assoc, S("close"));
    /* the owner as a rule frees the window */
    if (zek::view::jwind_cast(o)) x->closing = 0;
  }
  return 0;
}

long jwind_closeall(void) {
  // The first pass takes windows with a close button and the second what remains. A cancel during
  // the first pass therefore leaves the windows without a close button untouched.
  for (int pass = 0; pass < 2; pass++)
    for (long i = jwind_getcount() - 1; i >= 0; i--) {
      t_object *w = jwind_getat(i);
      if (!w) continue;
      if (pass == 0 && !object_attr_getchar(w, S("hasclose"))) continue;
      if (jwind_close(w) != 0) return -1;
    }
  return 0;
}

long jwind_save(t_object *o) {
  t_jwind *x = zek::view::jwind_cast(o);
  if (!x || !x->assoc) return -1;
  // An owner that saves in its own way sets flag to make its result count; with flag left at 0 the
  // ordinary save follows.
  if (owner_has(x, "rawsave")) {
    long flag = 0;
    long r = (long)(t_ptr_int)object_method(x->assoc, S("rawsave"), &flag);
    if (flag) return r;
  }
  t_symbol *file = owner_sym(x, "filepath");
  long saveflag = 0;
  if (!file) {
    // This path is the second choice, and saveflag 1 tells saveto that the name came from here.
    file = owner_sym(x, "savefilepath");
    saveflag = 1;
  }
  if (!file) return jwind_saveas(o);
  short path = 0;
  char name[ZEK_PATH_CHARS] = "";
  // A path that cannot be split into folder and name leads to the dialog instead of an error.
  if (path_frompathname(file->s_name, &path, name) != 0 || !name[0]) return jwind_saveas(o);
  long r = (long)(t_ptr_int)object_method(x->assoc, S("saveto"), name, (void *)(t_ptr_int)path,
                                          (void *)(t_ptr_int)saveflag);
  return r == 0 ? 0 : jwind_saveas(o);
}

long jwind_saveas(t_object *o) {
  t_jwind *x = zek::view::jwind_cast(o);
  if (!x || !x->assoc) return -1;
  dialog_setkey(ZEK_FOURCC('m', 's', 'a', 'v'));
  // The outputs start at zero or empty, so one that the owner leaves alone means no default type,
  // no list or no extension.
  long deftype = 0, count = 0;
  long *typelist = nullptr;
  char defext[64] = "";
  object_method(x->assoc, S("getdeftype"), &deftype);
  object_method(x->assoc, S("gettypelist"), &count, &typelist);
  object_method(x->assoc, S("getdefext"), defext);
  // The text must end inside the array even if all 64 bytes were filled.
  defext[63] = 0;
  std::vector<t_fourcc> types;
  for (long i = 0; typelist && i < count && i < 256; i++) types.push_back((t_fourcc)typelist[i]);
  char name[ZEK_FILENAME_CHARS] = "";
  short path = 0;
  bool proposed = false;
  if (t_symbol *fp = owner_sym(x, "filepath")) {
    char file[ZEK_PATH_CHARS] = "";
    if (path_frompathname(fp->s_name, &path, file) == 0) {
      saveasdialog_pathset(path, 1);
      if (file[0]) {
        snprintf(name, sizeof name, "%.*s", (int)sizeof name - 1, file);
        proposed = true;
      }
    }
  }
  if (!proposed) {
    // The attempt above may have written path, so the second proposal starts again from 0.
    path = 0;
    t_symbol *n = owner_sym(x, "filename");
    if (!n) n = owner_sym(x, "name");
    if (n) {
      char suffix[64] = "";
      fileformat_typesuffix(n->s_name, suffix, types.data(), (long)types.size());
      // A name with a recognised suffix keeps it, otherwise the default is added: with a default
      // of .txt, notes becomes notes.txt.
      snprintf(name, sizeof name, "%s%s", n->s_name, suffix[0] ? "" : defext);
    } else {
      snprintf(name, sizeof name, "Untitled%s", defext);
    }
  }
  t_fourcc chosen = (t_fourcc)deftype;
  long result;
  if (saveasdialog_extended(name, &path, &chosen, types.data(), (short)types.size()) != 0) {
    result = -1;
  } else {
    result = (long)(t_ptr_int)object_method(x->assoc, S("saveto"), name, (void *)(t_ptr_int)path, (void *)0);
    // The file joins the recent list after saveto reports success, so a failed save adds no entry.
    if (result == 0) recent_add(name, path, chosen, 0);
  }
  // The owner hands its type array over to this function, which frees it after a cancel as well as
  // after a save.
  if (typelist) sysmem_freeptr(typelist);
  return result;
}

void jwind_initclass(void) {
  // A second call changes nothing. s_class is set at the very end, so it stays null until the
  // class is registered.
  if (s_class) return;
  t_class *c = class_new("jwind", (method)jwind_new, (method)jwind_free, (long)sizeof(t_jwind), nullptr,
                         ATOM_VARIABLE, 0);
  class_obexoffset_set(c, (long)offsetof(t_jwind, obex));
#define M_(f) ((method)(f))
  struct Text {
    const char *name;
    method fn;
  };
  // These take a typed argument list because a menu item id may follow the message.
  const Text text[] = {{"close", M_(m_close)},       {"minimize", M_(m_minimize)},
                       {"restore", M_(m_restore)},   {"zoomwindow", M_(m_zoomwindow)},
                       {"sendwindowtoback", M_(m_sendwindowtoback)}};
  for (const Text &t : text) class_addmethod(c, t.fn, t.name, ATOM_VARIABLE, 0);
  const Text plain[] = {{"refresh", M_(m_refresh)},
                        {"selectwindow", M_(m_selectwindow)},
                        {"previouswindow", M_(m_previouswindow)},
                        {"nextwindow", M_(m_nextwindow)}};
  for (const Text &t : plain) class_addmethod(c, t.fn, t.name, 0);
  // Untyped methods receive raw C arguments such as rect pointers or doubles. The cast hides each
  // handler's signature from the compiler, so a changed parameter list must be matched by hand in
  // its callers.
  const Text priv[] = {
      {"notify", M_(m_notify)},           {"scrollto", M_(m_scrollto)},
      {"vis", M_(m_vis)},                 {"invis", M_(m_invis)},
      {"getrect", M_(m_getrect)},         {"setrect", M_(m_setrect)},
      {"imbed", M_(m_retain)},            {"retain", M_(m_retain)},
      {"unimbed", M_(m_release)},         {"release", M_(m_release)},
      {"save", M_(m_save)},               {"saveas", M_(m_saveas)},
      {"savewindow", M_(m_savewindow)},   {"window", M_(m_window)},
      {"fullscreen", M_(m_fullscreen)},   {"topmost", M_(m_topmost)},
      {"getassoc", M_(m_getassoc)},       {"getwind", M_(m_getwind)},
      {"getsyswind", M_(m_getsyswind)},   {"repaint", M_(m_repaint)},
      {"screentocanvas", M_(m_screentocanvas)}, {"canvastoscreen", M_(m_canvastoscreen)},
      {"moveifoffdisplay", M_(m_moveifoffdisplay)}, {"movetomainscreen", M_(m_movetomainscreen)},
      {"focusonvis", M_(m_one)},          {"paintsbackground", M_(m_one)},
      {"bringtofront", M_(m_bringtofront)}, {"sendtoback", M_(m_sendtoback)},
      {"sendbehind", M_(m_sendbehind)},   {"jw_flags", M_(jw_flags)},
      {"jw_title", M_(jw_title)},         {"jw_notitle", M_(jw_notitle)},
      {"jw_zoom", M_(jw_zoom)},           {"jw_menu", M_(jw_menu)},
      {"jw_nomenu", M_(jw_nomenu)},       {"jw_size", M_(jw_size)},
      {"jw_constrain", M_(jw_constrain)}, {"jw_constraincontent", M_(jw_constraincontent)},
      {"jw_exec", M_(jw_exec)},           {"jw_gettitle", M_(jw_gettitle)},
      {"jw_getsize", M_(jw_getsize)},     {"jw_getflags", M_(jw_getflags)},
  };
  for (const Text &t : priv) class_addmethod(c, t.fn, t.name, ATOM_UNTYPED, 0);
  class_addmethod(c, M_(cm_closeall), "closeall", ATOM_UNTYPED, 0);
  class_addmethod(c, M_(cm_withnativehandle), "withnativehandle", ATOM_UNTYPED, 0);
  class_addmethod(c, M_(cm_iterate), "iterate", ATOM_UNTYPED, 0);

  const long RO = 0x202;
  auto add = [&](const char *name, const char *type, long flags, method get, method set, long offset = 0) {
    class_addattr(c, attr_offset_new(name, gensym(type), flags, get, set, offset));
  };
  // With neither getter nor setter, the value is read and written directly in the record at the
  // given offset.
  add("refcount", "long", 0, nullptr, nullptr, (long)offsetof(t_jwind, refcount));
  add("active", "char", 0, nullptr, nullptr, (long)offsetof(t_jwind, active));
  // These names must match the owner's attributes, because both handlers forward under the same
  // name.
  for (const char *n : {"hashorizscroll", "hasvertscroll", "visible", "dirty", "listwindow"})
    add(n, "char", 0, M_(a_getowner), M_(a_setowner));
  add("title", "symbol", 0, M_(a_getowner), M_(a_setowner));
  add("filepath", "symbol", RO, M_(a_getowner), M_(a_setowner));
  for (const StyleBool &s : kStyles) add(s.name, "char", 0, M_(a_getstyle), M_(a_setstyle));
  class_addattr(c, attr_offset_array_new("size", gensym("float64"), 2, 0, M_(a_getsize), M_(a_setsize), 0, 0));
  class_addattr(c, attr_offset_array_new("rect", gensym("float64"), 4, 0, M_(a_getrect), M_(a_setrect), 0, 0));
  add("assoc", "object", RO, nullptr, nullptr, (long)offsetof(t_jwind, assoc));
  add("next", "object", RO, M_(a_getnext), nullptr);
  add("prev", "object", RO, M_(a_getprev), nullptr);
  // Reading uses the offset, while writing goes through the setter, which stores 0 or 1.
  add("hasmenu", "char", 0, nullptr, M_(a_sethasmenu), (long)offsetof(t_jwind, hasmenu));
  add("reallyhasmenu", "char", RO, M_(a_getone), nullptr);
#undef M_
  class_register(gensym("nobox"), c);
  s_class = c;
}

}  // extern "C"
