/*
 * Supplies patcher tests with boxes, cords and a listener, and turns what happens to them into
 * strings a test can compare. Boxes are made from a dictionary sent to the patcher, and their
 * constructor reads the port counts back from it. The listener is an ordinary object linked as a
 * view; it points back to the C++ recorder that owns it, and its handlers append to that
 * recorder's list.
 */
#include "tests/support/patcher_fixture.h"

#include "kernel/objects/live_objects.h"

#include <cstddef>
#include <cstdio>
#include <map>

namespace {

struct IoBox {
  t_jbox box;
  t_outlet *first;
};

// Looks the class up by name, so iobox_class() must have run before a box is made, also when the
// box comes from a document.
void *iobox_new(t_symbol *, long argc, t_atom *argv) {
  t_class *c = class_findbyname(gensym("box"), gensym("iobox"));
  IoBox *x = (IoBox *)object_alloc(c);
  if (!x) return nullptr;
  jbox_new(&x->box, JBOX_DRAWFIRSTIN, argc, argv);
  x->box.b_firstin = (t_object *)x;
  /* a box read from a document gets back the inlets and outlets it wrote */
  t_dictionary *d = argc > 1 ? (t_dictionary *)object_dictionaryarg(argc - 1, argv + 1) : nullptr;
  box_add_ports((t_object *)x, d, 1, 0);
  jbox_ready(&x->box);
  return x;
}
void iobox_free(IoBox *x) { jbox_free(&x->box); }
void iobox_int(IoBox *x, t_atom_long n) {
  char text[64];
  snprintf(text, sizeof text, "%s %ld", x->box.b_id->s_name, (long)n);
  iobox_log().push_back(text);
}

t_class *iobox_class() {
  static t_class *c = [] {
    zek_kernel_init();
    t_class *k = class_new("iobox", (method)iobox_new, (method)iobox_free, sizeof(IoBox), nullptr, ATOM_VARIABLE, 0);
    jbox_initclass(k, JBOX_DRAWFIRSTIN);
    class_addmethod(k, (method)iobox_int, "int", ATOM_LONG, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

struct View {
  t_object ob;
  RecordingView *owner;
};

// Drops the notification once the owner is cleared. A first argument that is a symbol joins the
// kind, as in "boxnotify redraw"; otherwise the kind stands alone.
void record(View *v, const char *kind, long ac, t_atom *av) {
  if (!v->owner) return;
  std::string s = kind;
  if (ac > 0 && atom_gettype(av) == ATOM_SYMBOL) s += std::string(" ") + atom_getsym(av)->s_name;
  v->owner->heard.push_back(s);
}
void v_box(View *v, t_symbol *, long ac, t_atom *av) { record(v, "boxnotify", ac, av); }
void v_line(View *v, t_symbol *, long ac, t_atom *av) { record(v, "linenotify", ac, av); }
void v_patcher(View *v, t_symbol *, long ac, t_atom *av) { record(v, "patchernotify", ac, av); }

t_class *view_class() {
  static t_class *c = [] {
    t_class *k = class_new("recordingview", nullptr, nullptr, sizeof(View), nullptr, 0);
    class_addmethod(k, (method)v_box, "boxnotify", ATOM_VARIABLE, 0);
    class_addmethod(k, (method)v_line, "linenotify", ATOM_VARIABLE, 0);
    class_addmethod(k, (method)v_patcher, "patchernotify", ATOM_VARIABLE, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

}  // namespace

void box_add_ports(t_object *x, t_dictionary *d, t_atom_long ins, t_atom_long outs) {
  if (d) {
    dictionary_getlong(d, gensym("numinlets"), &ins);
    dictionary_getlong(d, gensym("numoutlets"), &outs);
  }
  // Starts at 1 because the object itself serves as the first inlet: ins 3 appends two, while 1 or
  // 0 appends none.
  for (long i = 1; i < ins; i++) inlet_append(x, nullptr, nullptr, nullptr);
  for (long i = 0; i < outs; i++) outlet_append(x, nullptr, nullptr);
}

std::vector<std::string> &iobox_log() {
  static std::vector<std::string> log;
  return log;
}

t_jbox *iobox(t_object *patcher, double x, double y, double w, double h, long ins, long outs, const char *id) {
  iobox_class();
  t_dictionary *d =
      id ? dictionary_sprintf("@zekclass iobox @patching_rect %g %g %g %g @numinlets %ld @numoutlets %ld @id %s", x, y,
                              w, h, ins, outs, id)
         : dictionary_sprintf("@zekclass iobox @patching_rect %g %g %g %g @numinlets %ld @numoutlets %ld", x, y, w, h,
                              ins, outs);
  t_atom a, rv = {};
  atom_setobj(&a, d);
  jpatcher_newobject((t_jpatcher *)patcher, gensym("newobject"), 1, &a, &rv);
  // The dictionary made above belongs to this function and is freed once the box has been built
  // from it.
  object_free(d);
  t_jbox *b = (t_jbox *)atom_getobj(&rv);
  return b;
}

// The cord class takes its five atoms in this order: patcher, source box, outlet, destination box,
// inlet.
t_jpatchline *cord(t_object *patcher, t_jbox *a, long out, t_jbox *b, long in) {
  t_atom av[5];
  atom_setobj(av, patcher);
  atom_setobj(av + 1, a);
  atom_setlong(av + 2, out);
  atom_setobj(av + 3, b);
  atom_setlong(av + 4, in);
  return (t_jpatchline *)object_new_typed(gensym("nobox"), gensym("jpatchline"), 5, av);
}

RecordingView::RecordingView(t_object *p) : patcher(p), patcher_serial(zek::live_serial(p)) {
  view = (t_object *)object_alloc(view_class());
  ((View *)view)->owner = this;
  // Linked after the owner is set, so a notification sent during linking is already recorded.
  jpatcher_linkview((t_jpatcher *)p, view);
}

RecordingView::~RecordingView() {
  /* a test may free the patcher first: its view list went with it */
  if (zek::live_serial(patcher) == patcher_serial) jpatcher_unlinkview((t_jpatcher *)patcher, view);
  ((View *)view)->owner = nullptr;
  // The owner is cleared first, so a notification arriving while the view is freed cannot reach
  // the dying recorder.
  object_free(view);
}

// Compares whole strings: "boxnotify" does not count "boxnotify redraw".
long RecordingView::count(const std::string &what) const {
  long n = 0;
  for (const std::string &s : heard) n += s == what;
  return n;
}
