/* Patcher view test helpers: the toolkit and the view class started
   without a display, patchers with boxes, a stand-in window class that
   logs what the view tells it and keeps a rect, a stand-in owner, a
   recorder for box outputs, and a pump of the main-thread queue. */
#ifndef ZEK_TESTS_VIEW_VIEW_FIXTURE_H
#define ZEK_TESTS_VIEW_VIEW_FIXTURE_H

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/objects/live_objects.h"
#include "patcher/records/jpatcher_record.h"
#include "tests/support/box_fixture.h"
#include "tests/support/console_capture.h"
#include "tests/support/patcher_fixture.h"
#include "view/patcher/PatcherComponent.h"
#include "view/ViewClock.h"
#include "view/patcherview_record.h"
#include "zek/zek_patcherview.h"

namespace viewtest {

inline t_symbol *S(const char *s) { return gensym(s); }

/* everything the stand-in windows, owners and recorders heard, in order */
inline std::vector<std::string> &log() {
  static std::vector<std::string> l;
  return l;
}

struct TestWind {
  t_object ob;
  t_object *view;
  long argc;
  t_rect rect;
};

inline void tw_vis(TestWind *, long front) { log().push_back("wind vis " + std::to_string(front)); }
inline void tw_invis(TestWind *) { log().push_back("wind invis"); }
/* an "exec" window message hides the view, as a script closing it would */
inline void tw_window(TestWind *x, t_object *, long argc, t_atom *argv) {
  bool exec = argc > 0 && atom_gettype(argv) == ATOM_SYMBOL && atom_getsym(argv) == S("exec");
  log().push_back(std::string("wind window") + (exec ? " exec" : ""));
  if (exec) object_method(x->view, S("invis"));
}
inline long tw_getrect(TestWind *x, t_rect *r) {
  *r = x->rect;
  return 1;
}
inline long tw_setrect(TestWind *x, t_rect *r) {
  x->rect = *r;
  return 1;
}
inline void tw_free(TestWind *) { log().push_back("wind free"); }
inline void *tw_new(t_symbol *s, long argc, t_atom *argv) {
  t_class *c = s ? class_findbyname(S("nobox"), s) : nullptr;
  TestWind *x = (TestWind *)object_alloc(c ? c : class_findbyname(S("nobox"), S("testwind")));
  x->view = argc > 0 ? (t_object *)atom_getobj(argv) : nullptr;
  x->argc = argc;
  x->rect = {0, 0, 0, 0};
  return x;
}

/* an owner that answers "okclose" with a set long */
struct TestOwner {
  t_object ob;
  long okclose;
};
inline void to_okclose(TestOwner *x, char *, long *answer) {
  log().push_back("owner okclose " + std::to_string(*answer));
  *answer = x->okclose;
}

/* a receiver of box outputs: logs "bang" and "int n" */
struct Recorder {
  t_object ob;
};
inline void rec_bang(Recorder *) { log().push_back("bang"); }
inline void rec_int(Recorder *, t_atom_long n) { log().push_back("int " + std::to_string((long)n)); }
inline void rec_float(Recorder *, double f) {
  char text[64];
  snprintf(text, sizeof text, "float %g", f);
  log().push_back(text);
}

inline void classes(bool withDocumentWindows) {
  static bool done = false;
  if (done) return;
  done = true;
  /* with document windows, the stand-in also takes the document window's name */
  for (const char *name : {"testwind", withDocumentWindows ? "jwind" : nullptr}) {
    if (!name) continue;
    t_class *w = class_new(name, (method)tw_new, (method)tw_free, sizeof(TestWind), nullptr, ATOM_VARIABLE, 0);
    class_addmethod(w, (method)tw_vis, "vis", ATOM_UNTYPED, 0);
    class_addmethod(w, (method)tw_invis, "invis", ATOM_UNTYPED, 0);
    class_addmethod(w, (method)tw_window, "window", ATOM_UNTYPED, 0);
    class_addmethod(w, (method)tw_getrect, "getrect", ATOM_UNTYPED, 0);
    class_addmethod(w, (method)tw_setrect, "setrect", ATOM_UNTYPED, 0);
    class_register(S("nobox"), w);
  }
  t_class *o = class_new("testowner", nullptr, nullptr, sizeof(TestOwner), nullptr, 0);
  class_addmethod(o, (method)to_okclose, "okclose", ATOM_UNTYPED, 0);
  class_register(S("nobox"), o);
  t_class *r = class_new("viewtestrecorder", nullptr, nullptr, sizeof(Recorder), nullptr, 0);
  class_addmethod(r, (method)rec_bang, "bang", 0);
  class_addmethod(r, (method)rec_int, "int", ATOM_LONG, 0);
  class_addmethod(r, (method)rec_float, "float", ATOM_FLOAT, 0);
  class_register(S("nobox"), r);
}

struct Environment : ::testing::Environment {
  std::unique_ptr<juce::ScopedJuceInitialiser_GUI> init;
  bool headless, documentWindows;
  explicit Environment(bool noDisplay, bool withDocumentWindows = false)
      : headless(noDisplay), documentWindows(withDocumentWindows) {}
  void SetUp() override {
    if (headless) unsetenv("DISPLAY");  // views must not need an X server
    init = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    zek_kernel_init();
    patcherview_initclass();
    classes(documentWindows);
  }
  void TearDown() override { init.reset(); }
};

/* a view of the patcher made with these atoms after it */
inline t_object *make_view(t_object *patcher, std::vector<t_atom> more = {}) {
  std::vector<t_atom> av(1 + more.size());
  atom_setobj(av.data(), patcher);
  for (size_t i = 0; i < more.size(); i++) av[1 + i] = more[i];
  return (t_object *)object_new_typed(S("nobox"), S("patcherview"), (long)av.size(), av.data());
}
inline t_object *make_view_in(t_object *patcher, const char *windowclass) {
  t_atom a;
  atom_setsym(&a, S(windowclass));
  return make_view(patcher, {a});
}

inline zek::view::PatcherComponent *component(t_object *view) { return ((t_patcherview *)view)->component; }

/* a box from its dictionary text ("@zekclass toggle @patching_rect ..."), the box */
inline t_object *dict_box(t_object *p, const char *attrs) {
  t_dictionary *d = box_dict(attrs);
  t_atom a, rv;
  atom_setobj(&a, d);
  atom_setobj(&rv, nullptr);
  object_method_typed(p, S("newobject"), 1, &a, &rv);
  object_free(d);
  return (t_object *)atom_getobj(&rv);
}

/* a box of any class from its text and rectangle, the box */
inline t_object *class_box(t_object *p, const char *cls, const char *text, double x, double y, double w, double h) {
  char attrs[512];
  snprintf(attrs, sizeof attrs, "@zekclass %s @patching_rect %g %g %g %g @text \"%s\"", cls, x, y, w, h, text);
  return dict_box(p, attrs);
}

/* a "newobj" box from its text, the box */
inline t_object *text_box(t_object *p, const char *text, double x = 10, double y = 10) {
  return class_box(p, "newobj", text, x, y, 60, 22);
}

/* hangs a recorder on outlet 0 of the box's object; freed by the caller */
inline t_object *record_outlet(t_object *box) {
  t_object *r = (t_object *)object_alloc(class_findbyname(S("nobox"), S("viewtestrecorder")));
  outlet_add(outlet_nth(jbox_get_object(box), 0), r);
  return r;
}

/* demos/arith.zekpat as a loaded patcher, its loadbang dropped */
inline t_object *load_demo() {
  std::ifstream in("demos/arith.zekpat");
  std::stringstream text;
  text << in.rdbuf();
  t_object *reader = jsonreader_new();
  t_atom result;
  atom_setobj(&result, nullptr);
  jsonreader_parse(reader, text.str().c_str(), &result);
  object_free(reader);
  t_dictionary *doc = (t_dictionary *)atom_getobj(&result);
  if (!doc) return nullptr;
  t_object *inner = nullptr;
  dictionary_getdictionary(doc, S("patcher"), &inner);
  t_atom a;
  atom_setobj(&a, inner ? inner : (t_object *)doc);
  loadbang_clearqueue();
  t_object *p = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 1, &a);
  loadbang_clearqueue();  // the demo's loadbang would play a note and quit
  object_free(doc);
  return p;
}

/* a toolkit event on c at the canvas point, pressed at down (or there) */
inline juce::MouseEvent event_at(zek::view::PatcherComponent *pc, juce::Component *c, double cx, double cy,
                                 juce::ModifierKeys mods, juce::Point<float> down = {}, int clicks = 1) {
  int x, y;
  pc->canvasToComponentPosition(c, cx, cy, x, y);
  juce::Point<float> p((float)x, (float)y);
  auto now = juce::Time::getCurrentTime();
  return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, mods,
                          juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, c, c, now, down.isOrigin() ? p : down,
                          now, clicks, false);
}

inline void pump() {
  for (int i = 0; i < 4; i++) sched_dequeue();
}

/* the whole view as the toolkit paints it, the kept pictures included */
inline juce::Image render(zek::view::PatcherComponent *pc) {
  juce::Image im(juce::Image::ARGB, pc->getWidth(), pc->getHeight(), true);
  juce::Graphics g(im);
  pc->paintEntireComponent(g, true);
  return im;
}

/* the largest difference of one channel of one pixel */
inline int max_difference(const juce::Image &a, const juce::Image &b) {
  int worst = 0;
  for (int y = 0; y < a.getHeight(); y++)
    for (int x = 0; x < a.getWidth(); x++) {
      juce::Colour p = a.getPixelAt(x, y), q = b.getPixelAt(x, y);
      worst = std::max({worst, std::abs(p.getRed() - q.getRed()), std::abs(p.getGreen() - q.getGreen()),
                        std::abs(p.getBlue() - q.getBlue()), std::abs(p.getAlpha() - q.getAlpha())});
    }
  return worst;
}

}  // namespace viewtest

#endif
