/* User-interface box tests: the box bundles found on the search path
   (with the shipped init file's extra names), a stand-in view that is
   locked or not, logs the edit requests a box makes and lends the
   drawing context the test set, painting a box the way the host does
   (background from the draw parameters, the box's own paint, the
   border), recorders on the outlets and a simulated clock. */
#ifndef ZEK_TESTS_PLUGINS_UIBOX_FIXTURE_H
#define ZEK_TESTS_PLUGINS_UIBOX_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "patcher/records/jbox_calls.h"
#include "tests/plugins/plugin_fixture.h"
#include "tests/support/box_fixture.h"
#include "zek/zek_patcherview.h"

namespace uitest {

struct TestView {
  t_object ob;
  char locked;
  char presentation;
  t_object *editbox;
};

inline std::vector<std::string> &viewlog() {
  static std::vector<std::string> l;
  return l;
}

inline t_jgraphics *&context() {
  static t_jgraphics *g;
  return g;
}

inline void tv_insertboxtext(TestView *, t_object *, const char *text) {
  viewlog().push_back(std::string("insertboxtext ") + (text ? text : ""));
}
inline void tv_endeditbox(TestView *) { viewlog().push_back("endeditbox"); }

inline t_class *view_class() {
  static t_class *c = [] {
    t_class *k = class_new("uiboxtestview", nullptr, nullptr, (long)sizeof(TestView), nullptr, 0);
    class_addmethod(k, (method)tv_insertboxtext, "insertboxtext", ATOM_UNTYPED, 0);
    class_addmethod(k, (method)tv_endeditbox, "endeditbox", ATOM_UNTYPED, 0);
    class_addattr(k, attr_offset_new("locked", gensym("char"), 0, nullptr, nullptr, (long)offsetof(TestView, locked)));
    class_addattr(k, attr_offset_new("presentation", gensym("char"), 0, nullptr, nullptr,
                                     (long)offsetof(TestView, presentation)));
    class_addattr(k, attr_offset_new("editbox", gensym("object"), 0, nullptr, nullptr,
                                     (long)offsetof(TestView, editbox)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

/* Runs what waits in the main thread's queue (deferred text updates). */
inline void pump_queue() {
  for (int i = 0; i < 4; i++) sched_dequeue();
}

/* Counts the "modified" (and "bang") notifications of the box it listens to. */
struct Listener {
  t_object ob;
  long modified;
  long bangs;
};
inline t_zek_err listener_notify(Listener *x, t_symbol *, t_symbol *msg, void *, void *) {
  if (msg == gensym("modified")) x->modified++;
  if (msg == gensym("bang")) x->bangs++;
  return 0;
}
inline Listener *listen_to(t_jbox *b) {
  static t_class *c = [] {
    t_class *k = class_new("uiboxtestlistener", nullptr, nullptr, (long)sizeof(Listener), nullptr, 0);
    class_addmethod(k, (method)listener_notify, "notify", ATOM_UNTYPED, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *l = (Listener *)object_alloc(c);
  l->modified = 0;
  l->bangs = 0;
  object_attach_byptr_register(l, b, gensym("box"));
  return l;
}
inline void stop_listening(Listener *l, t_jbox *b) {
  object_detach_byptr(l, b);
  freeobject(&l->ob);
}

/* The "_preset" capture: what a box's "preset" appends, as text. */
inline std::string preset_text(t_object *box) {
  t_binbuf *buf = binbuf_new();
  t_object *prev = gensym("_preset")->s_thing;
  gensym("_preset")->s_thing = (t_object *)buf;
  object_method(box, gensym("preset"));
  gensym("_preset")->s_thing = prev;
  std::string out;
  long ti = 0, doff = 0;
  t_atom a;
  while (!binbuf_getatom(buf, &ti, &doff, &a)) {
    if (a.a_type == ATOM_OBJECT) out += a.a_w.w_obj == box ? "<box>" : "<object>";
    else if (a.a_type == ATOM_SEMICOLON) out += ";";
    else out += boxtest::atom_text(a);
    out += " ";
  }
  freeobject((t_object *)buf);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

/* A dictionary from "key values" text, for comparing texts of atoms. */
inline t_dictionary *dict_of(const char *text) {
  static std::vector<t_dictionary *> kept;
  std::vector<t_atom> av = boxtest::parse(text);
  t_dictionary *d = dictionary_new();
  if (!av.empty()) dictionary_appendatoms(d, atom_getsym(av.data()), (long)av.size() - 1, av.data() + 1);
  kept.push_back(d);
  return d;
}

/* A class's host method by name. */
inline method class_method_of(const char *cls, const char *name) {
  t_class *c = class_findbyname(gensym("box"), gensym(cls));
  return c ? class_method(c, gensym(name)) : nullptr;
}

/* What a class's "stdargs" makes of plain arguments, as "key value; ..." */
inline std::string stdargs_text(const char *cls, const char *args, t_object *patcher = nullptr,
                                const std::vector<const char *> &keys = {}) {
  auto f = (t_jbox_stdargs_fn)class_method_of(cls, "stdargs");
  if (!f) return "<no stdargs>";
  std::vector<t_atom> av = boxtest::parse(args);
  t_dictionary *d = dictionary_new();
  if (patcher) dictionary_appendobject_flags(d, gensym("#P"), patcher, DICTIONARY_ENTRY_REFERENCE);
  f(d, gensym(cls), (long)av.size(), av.data());
  std::string out;
  for (const char *k : keys) out += (out.empty() ? "" : "; ") + std::string(k) + " " + dict_text(d, k);
  object_free(d);
  return out;
}

/* The bundle folder on the search path and every "zek objectfile" line of
   the shipped init file entered, as start-up does. */
inline void prepare() {
  plugtest::prepare();
  static bool done = [] {
    std::ifstream in("plugins/init/zek-objectmappings.txt");
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string zek, verb, name, file;
      words >> zek >> verb >> name >> file;
      if (verb != "objectfile" || file.empty()) continue;
      if (file.back() == ';') file.pop_back();
      nametab_add(gensym(name.c_str()), gensym(file.c_str()), gensym(""));
    }
    return true;
  }();
  (void)done;
}

/* The drawing context of the test view only. */
inline bool is_test_view(t_object *v) { return v && object_valid(v) && object_class(v) == view_class(); }

/* Paints a box into a w x h (times zoom) picture as the host would. */
inline t_jsurface *paint(t_jbox *b, t_object *view, double w, double h, double zoom = 1) {
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, (long)(w * zoom), (long)(h * zoom));
  t_jgraphics *g = jgraphics_create(s);
  jgraphics_scale(g, zoom, zoom);
  t_jboxdrawparams p = {};
  p.d_borderthickness = 0;
  p.d_bordercolor = {0, 0, 0, 1};
  p.d_boxfillcolor = {1, 1, 1, 1};
  jbox_call_getdrawparams((t_object *)b, view, &p);
  if (b->b_drawbackground && p.d_boxfillcolor.alpha > 0) {
    jgraphics_set_source_jrgba(g, &p.d_boxfillcolor);
    jgraphics_rectangle_rounded(g, 0, 0, w, h, p.d_cornersize, p.d_cornersize);
    jgraphics_fill(g);
  }
  context() = g;
  jbox_call_paint((t_object *)b, view);
  context() = nullptr;
  if (p.d_borderthickness > 0 && p.d_bordercolor.alpha > 0) {
    double t = p.d_borderthickness;
    jgraphics_set_source_jrgba(g, &p.d_bordercolor);
    jgraphics_set_line_width(g, t);
    jgraphics_rectangle_rounded(g, t / 2, t / 2, w - t, h - t, p.d_cornersize, p.d_cornersize);
    jgraphics_stroke(g);
  }
  jgraphics_destroy(g);
  return s;
}

inline t_jrgba pixel(t_jsurface *s, long x, long y) {
  t_jrgba c = {};
  jgraphics_image_surface_get_pixel(s, x, y, &c);
  return c;
}

/* With ZEK_BOX_IMAGES=<folder> the pictures are kept for a person to look at. */
inline void keep(t_jsurface *s, const char *name) {
  const char *dir = getenv("ZEK_BOX_IMAGES");
  if (!dir) return;
  void *data = nullptr;
  long size = 0;
  jgraphics_write_image_surface_to_filedata(s, 0, &data, &size);
  std::ofstream(std::string(dir) + "/" + name + ".png", std::ios::binary).write((const char *)data, size);
  sysmem_freeptr(data);
}

/* A patcher, a view, recorders on a box's outlets, redraw marks. */
class UiBoxTest : public SchedTest {
 protected:
  void SetUp() override {
    SchedTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(prepare());
    patcher = test_patcher();
    ASSERT_TRUE(patcher);
    view = (t_object *)object_alloc(view_class());
    boxtest::log().clear();
    viewlog().clear();
  }
  void TearDown() override {
    for (auto *r : recs) freeobject(&r->ob);
    if (patcher) object_free(patcher);
    if (view) freeobject(view);
    SchedTest::TearDown();
  }
  t_jbox *make(const char *text) {
    t_jbox *b = (t_jbox *)newobject_sprintf(patcher, "@zekclass %s", text);
    if (!b) return nullptr;
    for (long i = 0; i < outlet_count((t_object *)b); i++) {
      boxtest::Recorder *r = boxtest::recorder_new(i);
      outlet_add(outlet_nth((t_object *)b, i), &r->ob);
      recs.push_back(r);
    }
    return b;
  }
  /* "int 5; bang" into the box, answering what its outlets sent */
  std::string run(t_jbox *b, const char *messages) {
    boxtest::log().clear();
    std::string all = messages;
    for (size_t pos = 0; pos <= all.size();) {
      size_t end = all.find(';', pos);
      if (end == std::string::npos) end = all.size();
      std::string one = all.substr(pos, end - pos);
      if (one.find_first_not_of(' ') != std::string::npos) boxtest::send_text((t_object *)b, one.c_str());
      pos = end + 1;
    }
    return sent();
  }
  /* a float the message text cannot spell (NaN, infinities) */
  std::string send_float(t_jbox *b, float f) {
    t_atom a;
    atom_setfloat(&a, f);
    typedmess((t_object *)b, gensym("float"), 1, &a);
    return sent();
  }
  std::string sent() {
    std::string out;
    for (const std::string &l : boxtest::log()) out += (out.empty() ? "" : "; ") + l;
    boxtest::log().clear();
    return out;
  }
  /* whether the box asked for a redraw since the last call */
  static bool redrawn(t_jbox *b) {
    bool r = b->b_redrawlevel != 0;
    b->b_redrawlevel = 0;
    return r;
  }
  void set_locked(bool locked) { ((TestView *)view)->locked = locked ? 1 : 0; }
  t_object *patcher = nullptr;
  t_object *view = nullptr;
  std::vector<boxtest::Recorder *> recs;
};

}  // namespace uitest

/* The host's view call, answered for the test view only. */
extern "C" t_jgraphics *patcherview_get_jgraphics(t_object *view) {
  return uitest::is_test_view(view) ? uitest::context() : nullptr;
}

#endif
