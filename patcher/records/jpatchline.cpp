/* Patch cords: making a cord from a document entry or from box
   references, plugging it into the kernel connection, its midpoints with
   snapping and straight ends, hit testing, the cached path and bounds,
   colours, paint methods, probing and watchpoints, and its dictionary
   form.  Main thread. */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "patcher/patcher_upcalls.h"
#include "patcher/records/jbox_private.h"
#include "kernel/threads/main_thread.h"
#include "patcher/records/jpatcher_record.h"
#include "zek/zek.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_jbox.h"
#include "zek/zek_patcherview.h"
#include "zek/zek_astar.h"
#include "zek/zek_preferences.h"
#include "zek/zek_wiretap.h"
#include "kernel/symbols/literal_symbol.h"

#define SYM(lit) ZEK_LITERAL_SYMBOL(lit)

extern "C" {
/* watchpoints, the view's drawing context and the preferences */
/* automatic routing: 0 when it found a route */
/* the routing search's cost of a move, once routing is built */
}

namespace {

t_class *s_class;

std::unordered_map<t_symbol *, t_jpatchline_paintmethod> &paintmethods() {
  static std::unordered_map<t_symbol *, t_jpatchline_paintmethod> table;
  return table;
}

/* one context for building every cord's path */
t_jgraphics *path_context() {
  static t_jgraphics *g;
  static t_jsurface *s;
  if (!g) {
    s = jgraphics_image_surface_create(0, 1, 1);
    g = s ? jgraphics_create(s) : nullptr;
  }
  return g;
}

t_jpatchline_trail *trail_new(long capacity) {
  if (capacity < 10) capacity = 10;
  auto *t = (t_jpatchline_trail *)sysmem_newptrclear((long)(sizeof(t_jpatchline_trail) + (capacity - 1) * sizeof(t_pt)));
  if (t) t->capacity = (int32_t)capacity;
  return t;
}

/* Most cords have no midpoints: they share one empty block (count and
   capacity 0, never written) until their first point, so a reader of the
   record always finds a block and a patcher of many cords pays for none. */
t_jpatchline_trail s_no_midpoints = {0, 0, {{0, 0}}};

bool trail_reserve(t_jpatchline *x, long need) {
  if (x->trail && x->trail->capacity >= need) return true;
  long cap = x->trail ? x->trail->capacity : 0;
  /* the first block of its own holds the larger of 10 and need */
  if (cap == 0) cap = std::max(10L, need);
  while (cap < need) cap += 20;
  t_jpatchline_trail *t = trail_new(cap);
  if (!t) return false;
  if (x->trail) {
    t->count = x->trail->count;
    memcpy(t->points, x->trail->points, sizeof(t_pt) * (size_t)x->trail->count);
    if (x->trail != &s_no_midpoints) sysmem_freeptr(x->trail);
  }
  x->trail = t;
  return true;
}

long count(t_jpatchline *x) { return x->trail ? x->trail->count : 0; }
t_pt &mid(t_jpatchline *x, long i) { return x->trail->points[i]; }

/* a box reference: an object, or a symbol renamed by a paste, an id or a
   scripting name */
t_jbox *box_ref(t_jpatcher *p, t_atom *a) {
  if (atom_gettype(a) == ATOM_OBJECT) {
    t_object *o = (t_object *)atom_getobj(a);
    return zek_patcher::is_box(o) ? (t_jbox *)o : nullptr;
  }
  if (atom_gettype(a) != ATOM_SYMBOL) return nullptr;
  t_symbol *s = atom_getsym(a);
  t_symbol *renamed = jpatcher_getnamechange(p, s);
  if (renamed) s = renamed;
  t_object *b = jpatcher_getboxfromid(p, s);
  if (!b) b = jpatcher_getnamedbox(p, s);
  return zek_patcher::is_box(b) ? (t_jbox *)b : nullptr;
}

void read_end(t_jpatcher *p, long ac, t_atom *av, t_jbox **box, long *num) {
  *box = nullptr;
  *num = -1;
  if (ac < 2 || !av) return;
  *box = box_ref(p, av);
  *num = (long)atom_getlong(av + 1);
}

/* the outlet's type, followed through the outlet boxes of subpatchers */
t_symbol *outlet_type(t_outlet *o, int depth = 0) {
  if (!o || depth > 64) return nullptr;
  if (o->o_flags & OUTLET_CHAINED) {
    t_inlet *in = o->o_chain;
    if (!in || !object_valid(in) || object_classname((t_object *)in) != SYM("inlet")) return nullptr;
    for (t_dll *b = in->i_backlinks; b; b = b->d_next) {
      t_outlet *src = (t_outlet *)b->d_x2;
      if (src && object_valid(src) && object_classname((t_object *)src) == SYM("outlet"))
        return outlet_type(src, depth + 1);
    }
    return nullptr;
  }
  return o->o_type;
}

bool pt_start(t_jpatchline *x, t_pt *out) {
  if (x->box1) {
    t_rect r;
    if (jbox_ioplacement(x->box1, nullptr, x->outletnum, &r, nullptr, 1)) return false;
    out->x = x->box1->b_patching_rect.x + r.x + r.width / 2;
    out->y = x->box1->b_patching_rect.y + r.y + r.height - 1;
    return true;
  }
  if (count(x) == 0) return false;
  *out = mid(x, 0);
  return true;
}

bool pt_end(t_jpatchline *x, t_pt *out) {
  if (x->box2) {
    t_rect r;
    if (jbox_ioplacement(x->box2, nullptr, x->inletnum, &r, nullptr, 0)) return false;
    out->x = x->box2->b_patching_rect.x + r.x + r.width / 2;
    out->y = x->box2->b_patching_rect.y + r.y;
    return true;
  }
  if (count(x) == 0) return false;
  *out = mid(x, count(x) - 1);
  return true;
}

/* A cord whose bounds were asked but which was never drawn keeps this shared
   empty path in place of its own: a headless load asks every cord's bounds
   and draws none, and the copied path is most of what a cord costs then. */
t_jpath *bounds_only() {
  static t_jpath *empty = [] {
    t_jgraphics *g = path_context();
    if (!g) return (t_jpath *)nullptr;
    jgraphics_new_path(g);
    return jgraphics_copy_path(g);
  }();
  return empty;
}

bool has_path(t_jpatchline *x) { return x->path && x->path != bounds_only(); }

void drop_path(t_jpatchline *x) {
  if (has_path(x)) jgraphics_path_destroy((t_jpath *)x->path);
  x->path = nullptr;
}

/* snapping of one midpoint toward its predecessor (index already valid) */
void dosetmidpoint(t_jpatchline *x, long i, double px, double py) {
  if (x->straightthresh > 0) {
    t_pt prev;
    bool have = true;
    if (i > 0) prev = mid(x, i - 1);
    else if (x->box1) have = pt_start(x, &prev);
    else if (count(x) == 1) have = pt_end(x, &prev);
    else if (count(x) > 1) prev = mid(x, 1);
    else have = false;
    if (have) {
      double dx = std::fabs(prev.x - px), dy = std::fabs(prev.y - py);
      if (dx > dy) {
        if (dy <= x->straightthresh && !(i == 0 && x->box1)) py = prev.y;
      } else if (dx <= x->straightthresh) {
        px = prev.x;
      }
    }
  }
  mid(x, i) = {px, py};
}

bool dostraighten(t_jpatchline *x, bool notify) {
  long n = count(x);
  if (n < 2) return false;
  bool applied = false;
  t_pt p;
  if (x->straightstart && pt_start(x, &p)) {
    mid(x, x->box1 ? 0 : 1).x = p.x;
    applied = true;
  }
  if (x->straightend && pt_end(x, &p)) {
    mid(x, x->box2 ? n - 1 : n - 2).x = p.x;
    applied = true;
  }
  if (applied && notify) jpatchline_notifychanged(x);
  return applied;
}

void straightenends(t_jpatchline *x) {
  long n = count(x);
  if (n < 2) return;
  t_pt s, e;
  if (pt_start(x, &s)) {
    if (mid(x, 0).y == mid(x, 1).y) mid(x, 0).x = s.x;
    double mx = mid(x, x->box1 ? 0 : 1).x;
    x->straightstart = std::fabs(mx - s.x) < 6;
    if (x->straightstart) mid(x, 0).x = s.x;
  }
  if (pt_end(x, &e)) {
    if (mid(x, n - 1).y == mid(x, n - 2).y) mid(x, n - 1).x = e.x;
    double mx = mid(x, x->box2 ? n - 1 : n - 2).x;
    x->straightend = std::fabs(mx - e.x) < 6;
    if (x->straightend) mid(x, n - 1).x = e.x;
  }
  dostraighten(x, false);
}

void notify_boxes(t_jpatchline *x, long state) {
  if (!x->box1 || !x->box2) return;
  t_object *src = jbox_getobject(x->box1), *dst = jbox_getobject(x->box2);
  for (t_object *o : {src, dst})
    if (o && zgetfn(o, SYM("patchlineupdate")))
      object_method(o, SYM("patchlineupdate"), x, (void *)(t_ptr_int)state, src, (void *)(t_ptr_int)x->outletnum, dst,
                    (void *)(t_ptr_int)x->inletnum);
}

t_jrgba pulse_colour(t_jpatchline *x, long width) {
  if (width == 1) return x->color;
  double d = (width - 1) * 0.05;
  return {std::max(0.0, 0.866 - d), std::max(0.0, 0.274 - d), std::max(0.0, 0.321 - d), x->color.alpha};
}

long pulse_width(long phase) { return phase <= 3 ? phase + 1 : 6 - phase; }

void typed_paint(t_jpatchline *x, t_object *view, long selected, t_jrgba first, double dash, double alpha) {
  t_jgraphics *g = zek::patcher_up::patcherview_get_jgraphics(view);
  if (!g || !has_path(x)) return;
  jgraphics_set_line_width(g, 3);
  jgraphics_append_path(g, (t_jpath *)x->path);
  jgraphics_set_source_jrgba(g, &first);
  jgraphics_stroke_preserve(g);
  double d[2] = {dash, dash};
  jgraphics_set_dash(g, d, 2, 0);
  t_jrgba c;
  jpatchline_getcolor(x, &c);
  if (!selected) c.alpha *= alpha;
  jgraphics_set_source_jrgba(g, &c);
  jgraphics_stroke(g);
  jgraphics_set_dash(g, nullptr, 0, 0);
}

void paint_signal(t_jpatchline *x, t_object *view, long selected) {
  t_jrgba c = selected ? t_jrgba{230 / 255.0, 191 / 255.0, 14 / 255.0, 1} : x->patcher->default_sigplcolor;
  typed_paint(x, view, selected, c, 3, 0.75);
}
void paint_matrix(t_jpatchline *x, t_object *view, long selected) {
  t_jrgba c = selected ? t_jrgba{0.9, 0.5, 0.9, 1} : x->patcher->default_matrixplcolor;
  typed_paint(x, view, selected, c, 1.5, 0.75);
}
void paint_texture(t_jpatchline *x, t_object *view, long selected) {
  t_jrgba c = selected ? t_jrgba{243 / 255.0, 181 / 255.0, 83 / 255.0, 1} : t_jrgba{142 / 255.0, 198 / 255.0, 243 / 255.0, 1};
  typed_paint(x, view, selected, c, 1.5, 0.7);
}

/* ---- attributes ---- */

using zek_patcher::attr_out;

t_zek_err g_points(long n, const double *v, long *ac, t_atom **av) {
  if (!attr_out(ac, av, n)) return -1;
  for (long i = 0; i < n; i++) atom_setfloat(*av + i, v[i]);
  return 0;
}
t_zek_err g_startpoint(t_jpatchline *x, void *, long *ac, t_atom **av) {
  t_pt p = {0, 0};
  pt_start(x, &p);
  double v[2] = {p.x, p.y};
  return g_points(2, v, ac, av);
}
t_zek_err g_endpoint(t_jpatchline *x, void *, long *ac, t_atom **av) {
  t_pt p = {0, 0};
  pt_end(x, &p);
  double v[2] = {p.x, p.y};
  return g_points(2, v, ac, av);
}
t_zek_err g_nummidpoints(t_jpatchline *x, void *, long *ac, t_atom **av) {
  return zek_patcher::attr_out_long(count(x), ac, av);
}
t_zek_err g_midpoints(t_jpatchline *x, void *, long *ac, t_atom **av) {
  long n = std::min(count(x) * 2, 1024L);
  if (n == 0) {  // a straight cord: the empty list, which undo restores as such
    *ac = 0;
    return 0;
  }
  if (!attr_out(ac, av, n)) return -1;
  for (long i = 0; i < n; i++) atom_setfloat(*av + i, i % 2 ? mid(x, i / 2).y : mid(x, i / 2).x);
  return 0;
}
t_zek_err s_midpoints(t_jpatchline *x, void *, long ac, t_atom *av) { return jpatchline_settrail(x, ac, av); }
t_zek_err g_allpoints(t_jpatchline *x, void *, long *ac, t_atom **av) {
  std::vector<double> v;
  t_pt p;
  if (x->box1 && pt_start(x, &p)) v.insert(v.end(), {p.x, p.y});
  for (long i = 0; i < count(x); i++) v.insert(v.end(), {mid(x, i).x, mid(x, i).y});
  if (x->box2 && pt_end(x, &p)) v.insert(v.end(), {p.x, p.y});
  if (v.size() > 1024) v.resize(1024);
  for (double &d : v) d = (float)d;
  return g_points((long)v.size(), v.data(), ac, av);
}
t_zek_err g_pending(t_jpatchline *x, void *, long *ac, t_atom **av) {
  return zek_patcher::attr_out_long(x->box2 ? 0 : 1, ac, av);
}
t_zek_err g_nextline(t_jpatchline *x, void *, long *ac, t_atom **av) {
  return zek_patcher::attr_out_obj(jpatchline_get_nextline((t_object *)x), ac, av);
}
t_zek_err s_hidden(t_jpatchline *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return -1;
  x->hidden = atom_getlong(av) != 0;
  jpatcher_linenotify(x->patcher, x, SYM("hidden"));
  return 0;
}
t_zek_err s_color(t_jpatchline *x, void *, long ac, t_atom *av) {
  if (ac < 3 || !av) return -1;
  t_jrgba c = {(float)atom_getfloat(av), (float)atom_getfloat(av + 1), (float)atom_getfloat(av + 2),
               ac > 3 ? (float)atom_getfloat(av + 3) : 1.0};
  jpatchline_setcolor(x, &c);
  return 0;
}
t_zek_err s_defpaintmethod(t_jpatchline *x, void *, long ac, t_atom *av) {
  x->defpaintmethod = ac > 0 && av ? atom_getsym(av) : nullptr;
  jpatchline_initpaintmethod(x);
  return 0;
}

#define F(field) ((long)offsetof(t_jpatchline, field))
#define M_(f) ((method)(f))

void add_attributes(t_class *c) {
  const long RO = 0x202;
  auto add = [&](t_object *a) { class_addattr(c, a); };
  add(attr_offset_array_new("startpoint", SYM("float64"), 2, RO, M_(g_startpoint), nullptr, 0, 0));
  add(attr_offset_array_new("endpoint", SYM("float64"), 2, RO, M_(g_endpoint), nullptr, 0, 0));
  add(attr_offset_new("nummidpoints", SYM("long"), RO, M_(g_nummidpoints), nullptr, 0));
  add(attr_offset_array_new("midpoints", SYM("float64"), 1024, 0, M_(g_midpoints), M_(s_midpoints), 0, 0));
  add(attr_offset_array_new("allpoints", SYM("float64"), 1024, RO, M_(g_allpoints), nullptr, 0, 0));
  add(attr_offset_new("box1", SYM("object"), RO, nullptr, nullptr, F(box1)));
  add(attr_offset_new("outletnum", SYM("long"), RO, nullptr, nullptr, F(outletnum)));
  add(attr_offset_new("box2", SYM("object"), RO, nullptr, nullptr, F(box2)));
  add(attr_offset_new("inletnum", SYM("long"), RO, nullptr, nullptr, F(inletnum)));
  add(attr_offset_new("pending", SYM("char"), RO, M_(g_pending), nullptr, 0));
  add(attr_offset_new("hidden", SYM("char"), 0, nullptr, M_(s_hidden), F(hidden)));
  add(attr_offset_array_new("color", SYM("float64"), 4, 0, nullptr, M_(s_color), 0, F(color)));
  add(attr_offset_new("straightthresh", SYM("float64"), 0, nullptr, nullptr, F(straightthresh)));
  add(attr_offset_new("straightstart", SYM("char"), 0, nullptr, nullptr, F(straightstart)));
  add(attr_offset_new("straightend", SYM("char"), 0, nullptr, nullptr, F(straightend)));
  add(attr_offset_new("nextline", SYM("object"), RO, M_(g_nextline), nullptr, 0));
  add(attr_offset_new("wiretap", SYM("object"), RO, nullptr, nullptr, F(wiretap)));
  add(attr_offset_new("inlet", SYM("object"), RO, nullptr, nullptr, F(inlet)));
  add(attr_offset_new("outlet", SYM("object"), RO, nullptr, nullptr, F(outlet)));
  add(attr_offset_new("defpaintmethod", SYM("symbol"), 0, nullptr, M_(s_defpaintmethod), F(defpaintmethod)));
}

/* ---- methods ---- */

t_zek_err m_insertsegment(t_jpatchline *x, long i, double px, double py) { return jpatchline_insertsegment(x, i, px, py); }
t_zek_err m_removesegment(t_jpatchline *x, long i) { return jpatchline_removesegment(x, i); }
t_zek_err m_completeconnection(t_jpatchline *x, t_object *box, long n) {
  return jpatchline_completeconnection(x, zek_patcher::is_box(box) ? (t_jbox *)box : nullptr, n);
}
t_zek_err m_setmidpoint(t_jpatchline *x, long i, double px, double py) { return jpatchline_setmidpoint(x, i, px, py); }
t_zek_err m_offsetmidpoints(t_jpatchline *x, double dx, double dy) { return jpatchline_offsetmidpoints(x, dx, dy); }
void m_getbounds(t_jpatchline *x, t_rect *r) { jpatchline_getbounds(x, r); }

void m_paint(t_jpatchline *x, t_object *view, long selected) {
  t_jgraphics *g = zek::patcher_up::patcherview_get_jgraphics(view);
  if (!g) return;
  if (!has_path(x)) jpatchline_updatepath(x);
  if (!has_path(x)) return;
  if (x->paintmethod) {
    ((void (*)(t_jpatchline *, t_object *, long))x->paintmethod->paint)(x, view, selected);
  } else {
    t_jrgba c;
    double w = 1;
    if (x->pulsate) {
      w = pulse_width(x->pulsephase);
      c = pulse_colour(x, (long)w);
    } else {
      jpatchline_getcolor(x, &c);
    }
    jgraphics_set_line_width(g, w);
    jgraphics_set_source_jrgba(g, &c);
    jgraphics_append_path(g, (t_jpath *)x->path);
    jgraphics_stroke(g);
  }
  if (selected) {
    jgraphics_set_line_cap(g, 1);
    jgraphics_set_line_width(g, 7);
    jgraphics_set_source_rgba(g, 0, 0.2, 0.8, 0.2);
    jgraphics_append_path(g, (t_jpath *)x->path);
    jgraphics_stroke(g);
  }
}

void m_pulsate(t_jpatchline *x, long on) {
  x->pulsate = on != 0;
  jpatcher_linenotify(x->patcher, x, SYM("pulsate"));
}

bool probe_ready(t_jpatchline *x, t_object **src, t_symbol **type) {
  *src = x->box1 ? x->box1->b_firstin : nullptr;
  *type = x->outlet ? outlet_type(x->outlet) : nullptr;
  return *src && x->outlet && *type;
}
void *m_startprobe(t_jpatchline *x, void **result) {
  if (result) *result = nullptr;
  t_object *src;
  t_symbol *type;
  x->probing = 1;
  if (!probe_ready(x, &src, &type)) return nullptr;
  char name[256];
  snprintf(name, sizeof name, "%s_%s", type->s_name, "startprobe");
  if (zgetfn(src, gensym(name))) object_method(src, gensym(name));
  return nullptr;
}
void *m_getprobevalue(t_jpatchline *x, void *, long *ac, t_atom **av) {
  t_object *src;
  t_symbol *type;
  long status = -1;
  if (probe_ready(x, &src, &type)) {
    char name[256];
    snprintf(name, sizeof name, "%s_probevalue", type->s_name);
    if (zgetfn(src, gensym(name)))
      object_method(src, gensym(name), (void *)(t_ptr_int)-1, (void *)(t_ptr_int)outlet_ordinal(x->outlet), &status, ac,
                    av);
  }
  if (status && ac) *ac = 0;
  return nullptr;
}
void *m_endprobe(t_jpatchline *x) {
  if (!x->probing) return nullptr;
  t_object *src;
  t_symbol *type;
  if (probe_ready(x, &src, &type)) {
    char name[256];
    snprintf(name, sizeof name, "%s_%s", type->s_name, "endprobe");
    if (zgetfn(src, gensym(name))) object_method(src, gensym(name));
  }
  x->probing = 0;
  return nullptr;
}

void m_addwiretap(t_jpatchline *x, long id, long flags) {
  if (x->wiretap) {
    wiretap_set_flags(x->wiretap, flags);
    jpatcher_linenotify(x->patcher, x, SYM("linechanged"));
    return;
  }
  x->wiretap = zek::patcher_up::wiretap_new(x->outlet, x->box1 ? jbox_getobject(x->box1) : nullptr,
                                             x->box2 ? jbox_getobject(x->box2) : nullptr, x->inlet, x->patcher, x, id,
                                             flags);
  if (x->wiretap) jpatcher_linenotify(x->patcher, x, SYM("addwiretap"));
}
void m_removewiretap(t_jpatchline *x) {
  if (!x->wiretap) return;
  jpatcher_linenotify(x->patcher, x, SYM("removewiretap"));
  zek::patcher_up::wiretap_remove(x->wiretap);
  object_free(x->wiretap);
  x->wiretap = nullptr;
}
void m_disablewiretap(t_jpatchline *x) {
  if (!x->wiretap) return;
  wiretap_set_flags(x->wiretap, 0);
  jpatcher_linenotify(x->patcher, x, SYM("linechanged"));
}

void m_route(t_jpatchline *x) {
  if (jpatchline_autoroute(x) == 0) return;
  jpatchline_lineup(x);
}
}  // namespace

/* ---- class ---- */

extern "C" void jpatchline_initclass(void) {
  if (s_class) return;
  t_class *c = class_new("jpatchline", (method)jpatchline_new, (method)jpatchline_free, sizeof(t_jpatchline), nullptr,
                         ATOM_VARIABLE, 0);
  add_attributes(c);
  class_addmethod(c, M_(m_insertsegment), "insertsegment", ATOM_LONG, ATOM_FLOAT, ATOM_FLOAT, 0);
  class_addmethod(c, M_(m_removesegment), "removesegment", ATOM_LONG, 0);
  class_addmethod(c, M_(m_completeconnection), "completeconnection", ATOM_OBJECT, ATOM_LONG, 0);
  class_addmethod(c, M_(m_setmidpoint), "setmidpoint", ATOM_LONG, ATOM_FLOAT, ATOM_FLOAT, 0);
  class_addmethod(c, M_(m_offsetmidpoints), "offsetmidpoints", ATOM_FLOAT, ATOM_FLOAT, 0);
  class_addmethod(c, M_(jpatchline_movesegment), "movesegment", ATOM_VARIABLE_RESULT, 0);
  class_addmethod(c, M_(jpatchline_hittest), "hittest", ATOM_VARIABLE_RESULT, 0);
  class_addmethod(c, M_(jpatchline_straighten), "straighten", ATOM_VARIABLE_RESULT, 0);
  class_addmethod(c, M_(jpatchline_lineup), "lineup", 0);
  class_addmethod(c, M_(m_route), "route", 0);
  class_addmethod(c, M_(jpatchline_movementcost), "movementcost", ATOM_UNTYPED, 0);
  class_addmethod(c, M_(jpatchline_appendtodictionary), "appendtodictionary", ATOM_UNTYPED, 0);
  class_addmethod(c, M_(m_getbounds), "getbounds", ATOM_UNTYPED, 0);
  class_addmethod(c, M_(m_paint), "paint", ATOM_UNTYPED, 0);
  class_addmethod(c, M_(m_startprobe), "startprobe", ATOM_UNTYPED, 0);
  class_addmethod(c, M_(m_getprobevalue), "getprobevalue", ATOM_UNTYPED, 0);
  class_addmethod(c, M_(m_endprobe), "endprobe", ATOM_UNTYPED, 0);
  class_addmethod(c, M_(m_addwiretap), "addwiretap", ATOM_UNTYPED, 0);
  class_addmethod(c, M_(m_removewiretap), "removewiretap", ATOM_UNTYPED, 0);
  class_addmethod(c, M_(m_disablewiretap), "disablewiretap", ATOM_UNTYPED, 0);
  class_addmethod(c, M_(m_pulsate), "pulsate", ATOM_LONG, 0);
  class_register(SYM("nobox"), c);
  s_class = c;
  jpatchline_addpaintmethod(SYM("signal"), M_(paint_signal), 3, 3);
  jpatchline_addpaintmethod(SYM("vdr_matrix"), M_(paint_matrix), 3, 3);
  jpatchline_addpaintmethod(SYM("vdr_gl_texture"), M_(paint_texture), 3, 3);
}

namespace zek_patcher {
/* object_class answers null for what is not a live object */
bool is_line(const void *x) { return s_class && x && object_class((void *)x) == s_class; }
}  // namespace zek_patcher

extern "C" t_jpatchline *jpatchline_new(t_symbol *, long argc, t_atom *argv) {
  ZEK_ASSERT_MAIN_THREAD();
  if (argc < 1 || !argv) return nullptr;
  if (atom_gettype(argv) != ATOM_OBJECT || !zek_patcher::is_patcher(atom_getobj(argv))) {
    error("jpatchline_new: missing patcher");
    return nullptr;
  }
  t_jpatcher *p = (t_jpatcher *)atom_getobj(argv);
  t_dictionary *d = argc > 1 ? (t_dictionary *)object_dictionaryarg(argc - 1, argv + 1) : nullptr;
  t_jbox *b1 = nullptr, *b2 = nullptr;
  long out = -1, in = -1;
  if (d) {
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, SYM("source"), &ac, &av) == 0) read_end(p, ac, av, &b1, &out);
    if (b1 && !b1->b_bogus && jbox_numoutlets(b1) < out + 1)
      object_error((t_object *)b1, "jpatchline_new: index out of range");
    if (dictionary_getatoms(d, SYM("destination"), &ac, &av) == 0) read_end(p, ac, av, &b2, &in);
  } else {
    read_end(p, argc - 1, argv + 1, &b1, &out);
    if (b1 && !b1->b_bogus && jbox_numoutlets(b1) < out + 1)
      object_error((t_object *)b1, "jpatchline_new: index out of range");
    read_end(p, argc - 3, argv + 3, &b2, &in);
  }
  bool valid = b1 ? (out >= 0 && (!b2 || in >= 0)) : (b2 && in >= 0);
  if (!valid) return nullptr;

  t_jpatchline *x = (t_jpatchline *)object_alloc(s_class);
  if (!x) return nullptr;
  x->patcher = p;
  x->box1 = b1;
  x->box2 = b2;
  x->outletnum = (int32_t)(b1 ? out : -1);
  x->inletnum = (int32_t)(b2 ? in : -1);
  x->trail = &s_no_midpoints;
  x->straightthresh = 6;
  zek_patcher::PasteLineColour *kept = zek_patcher::g_paste_line_colour;
  if (kept && kept->patcher == p && kept->known) {
    x->color = kept->colour;
  } else {
    x->color = p->default_plcolor;
    jpatcher_getdefaultcolor(p, SYM("default_plcolor"), &x->color);
    if (kept && kept->patcher == p) {
      kept->colour = x->color;
      kept->known = true;
    }
  }
  x->colorset = 0;
  x->outlet = b1 ? (t_outlet *)jbox_getoutlet(b1, out) : nullptr;
  x->inlet = b2 ? (t_inlet *)jbox_getinlet(b2, in) : nullptr;
  if (b1 && b2 && jpatchline_completeconnection(x, nullptr, 0)) {
    x->patcher = nullptr;  // never linked: freeing must not unlink or notify
    object_free(x);
    return nullptr;
  }
  if (d) {
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, SYM("hidden"), &ac, &av) == 0) s_hidden(x, nullptr, ac, av);
    if (dictionary_getatoms(d, SYM("color"), &ac, &av) == 0) s_color(x, nullptr, ac, av);
    if (dictionary_getatoms(d, SYM("midpoints"), &ac, &av) == 0 && ac > 0) jpatchline_settrail(x, ac, av);
  }
  jpatchline_initpaintmethod(x);
  jpatcher_linkline(p, x);
  jpatcher_linenotify(p, x, SYM("newobject"));
  t_atom_long id = 0, flags = 0;
  if (d && dictionary_getlong(d, SYM("watchpoint_id"), &id) == 0 && dictionary_getlong(d, SYM("watchpoint_flags"), &flags) == 0)
    m_addwiretap(x, (long)id, (long)flags);
  return x;
}

extern "C" void jpatchline_free(t_jpatchline *x) {
  ZEK_ASSERT_MAIN_THREAD();
  if (!x) return;
  if (x->connected && x->box1 && x->box2) {
    m_endprobe(x);
    jpatchline_unplug(x);
  }
  if (x->patcher) {
    jpatcher_linenotify(x->patcher, x, SYM("free"));
    jpatcher_unlinkline(x->patcher, x);
  }
  if (x->trail != &s_no_midpoints) sysmem_freeptr(x->trail);
  x->trail = nullptr;
  drop_path(x);
  if (x->wiretap) {
    zek::patcher_up::wiretap_remove(x->wiretap);
    object_free(x->wiretap);
    x->wiretap = nullptr;
  }
}

/* ---- connection ---- */

extern "C" t_zek_err jpatchline_completeconnection(t_jpatchline *x, t_jbox *box, long num) {
  if (!x) return -1;
  if (x->connected) {
    error("jpatchline_completeconnection: connection already completed.");
    return -1;
  }
  if (box) {
    if (!x->box1) {
      x->box1 = box;
      x->outletnum = (int32_t)num;
    } else {
      x->box2 = box;
      x->inletnum = (int32_t)num;
    }
  }
  if (x->box1 && x->box2) {
    if (!x->box2->b_bogus && !jbox_getinlet(x->box2, x->inletnum)) {
      error("jpatchline_completeconnection: index out of range.");
      return -1;
    }
    return jpatchline_plugin(x);
  }
  error("jpatchline_completeeconnection: not enough information.");
  return -1;
}

extern "C" t_zek_err jpatchline_plugin(t_jpatchline *x) {
  if (!x || !x->box1 || !x->box2) return -1;
  x->outlet = nullptr;
  x->inlet = nullptr;
  t_outlet *o = (t_outlet *)jbox_getoutlet(x->box1, x->outletnum);
  if (!o && x->box1->b_bogus) o = (t_outlet *)jbogus_makeoutlet(x->box1, x->outletnum);
  if (!o) {
    object_error((t_object *)x->box1, "jpatchline_plugin: box missing outlet number %ld", (long)x->outletnum + 1);
    return -1;
  }
  t_object *in = (t_object *)jbox_getinlet(x->box2, x->inletnum);
  if (!in && x->box2->b_bogus) in = jbogus_makeinlet(x->box2, x->inletnum);
  if (!in) {
    object_error((t_object *)x->box2, "jpatchline_plugin: box missing inlet number %ld", (long)x->inletnum + 1);
    return -1;
  }
  if (outlet_add(o, in) != 0) {
    t_object *src = jbox_getobject(x->box1), *dst = jbox_getobject(x->box2);
    object_error(src, "error connecting outlet %ld to %s inlet %ld", (long)x->outletnum + 1,
                 dst ? object_classname(dst)->s_name : "?", (long)x->inletnum + 1);
    return -1;
  }
  x->connected = 1;
  x->outlet = o;
  x->inlet = (t_inlet *)in;
  jpatchline_initpaintmethod(x);
  jbox_sort_outlet(x->box1, o);
  straightenends(x);
  jpatchline_notifychanged(x);
  notify_boxes(x, 1);
  return 0;
}

extern "C" void jpatchline_unplug(t_jpatchline *x) {
  if (!x || !x->outlet || !x->inlet) return;
  x->connected = 0;
  notify_boxes(x, 0);
  outlet_rm(x->outlet, (t_object *)x->inlet);
  x->outlet = nullptr;
  x->inlet = nullptr;
}

extern "C" void jpatchline_patchlineupdate(t_jpatchline *x, long state) {
  if (x) notify_boxes(x, state);
}

extern "C" void jpatchline_updateinletnum(t_jpatchline *x, long notify) {
  if (!x || !x->box2 || !x->inlet) return;
  for (long i = 0, n = jbox_numinlets(x->box2); i < n; i++) {
    if (jbox_getinlet(x->box2, i) == (void *)x->inlet) {
      x->inletnum = (int32_t)i;
      if (notify) jpatchline_notifychanged(x);
      return;
    }
  }
  error("jpatchline_updateinletnum: inlet not found");
}

extern "C" void jpatchline_updateoutletnum(t_jpatchline *x, long notify) {
  if (!x || !x->box1 || !x->outlet) return;
  for (long i = 0, n = jbox_numoutlets(x->box1); i < n; i++) {
    if (jbox_getoutlet(x->box1, i) == (void *)x->outlet) {
      x->outletnum = (int32_t)i;
      if (notify) jpatchline_notifychanged(x);
      return;
    }
  }
  error("jpatchline_updateoutletnum: outlet not found");
}

extern "C" void jpatchline_notifychanged(t_jpatchline *x) {
  if (!x) return;
  drop_path(x);
  jpatcher_linenotify(x->patcher, x, SYM("linechanged"));
}

/* ---- geometry ---- */

extern "C" t_zek_err jpatchline_getstartpoint(t_jpatchline *x, t_pt *out) {
  return x && out && pt_start(x, out) ? 0 : -1;
}
extern "C" t_zek_err jpatchline_getendpoint(t_jpatchline *x, t_pt *out) { return x && out && pt_end(x, out) ? 0 : -1; }
extern "C" long jpatchline_getnummidpoints(t_jpatchline *x) { return x ? count(x) : 0; }

extern "C" t_zek_err jpatchline_settrail(t_jpatchline *x, long ac, t_atom *av) {
  if (!x) return -1;
  long n = av ? ac / 2 : 0;
  if (!trail_reserve(x, std::max(10L, n))) return -1;
  t_pt off = {0, 0};
  if (x->patcher) jpatcher_getoffset(x->patcher, &off);
  x->trail->count = (int32_t)n;
  std::vector<t_pt> in((size_t)n);
  for (long i = 0; i < n; i++)
    in[(size_t)i] = {(float)atom_getfloat(av + 2 * i) + off.x, (float)atom_getfloat(av + 2 * i + 1) + off.y};
  /* Straightening can move a point next to its predecessor, so the shape
     stored would snap again when read back as 32-bit floats: a saved cord
     would change on every load.  Repeat until what is stored reads back
     to itself (two passes in practice). */
  for (int pass = 0; pass < 8; pass++) {
    // every point is in place before any snaps: midpoint 0 of a cord with
    // no source snaps toward midpoint 1
    for (long i = 0; i < n; i++) mid(x, i) = in[(size_t)i];
    for (long i = 0; i < n; i++) dosetmidpoint(x, i, in[(size_t)i].x, in[(size_t)i].y);
    straightenends(x);
    bool settled = true;
    for (long i = 0; i < n; i++) {
      t_pt read = {(float)mid(x, i).x, (float)mid(x, i).y};
      if (pass > 0 && (read.x != in[(size_t)i].x || read.y != in[(size_t)i].y)) settled = false;
      in[(size_t)i] = read;
    }
    if (pass > 0 && settled) break;
  }
  jpatchline_notifychanged(x);
  return 0;
}

extern "C" t_zek_err jpatchline_setmidpoint(t_jpatchline *x, long index, double px, double py) {
  if (!x || count(x) == 0) return -1;
  if (index < 0 || index >= count(x)) index = count(x) - 1;
  dosetmidpoint(x, index, px, py);
  jpatchline_notifychanged(x);
  return 0;
}

extern "C" t_zek_err jpatchline_insertsegment(t_jpatchline *x, long index, double px, double py) {
  if (!x || !trail_reserve(x, count(x) + 1)) return -1;
  long n = count(x);
  if (index < 0 || index > n) index = n;
  memmove(&mid(x, index + 1), &mid(x, index), sizeof(t_pt) * (size_t)(n - index));
  mid(x, index) = {px, py};
  x->trail->count++;
  jpatchline_notifychanged(x);
  return 0;
}

extern "C" t_zek_err jpatchline_removesegment(t_jpatchline *x, long index) {
  if (!x) return -1;
  long n = count(x);
  if (n == 0) return 0;
  if (index < 0 || index >= n) index = n - 1;
  memmove(&mid(x, index), &mid(x, index + 1), sizeof(t_pt) * (size_t)(n - index - 1));
  x->trail->count--;
  jpatchline_notifychanged(x);
  return 0;
}

extern "C" t_zek_err jpatchline_offsetmidpoints(t_jpatchline *x, double dx, double dy) {
  if (!x) return -1;
  for (long i = 0; i < count(x); i++) {
    mid(x, i).x += dx;
    mid(x, i).y += dy;
  }
  dostraighten(x, false);
  jpatchline_notifychanged(x);
  return 0;
}

extern "C" t_zek_err jpatchline_movesegment(t_jpatchline *x, t_symbol *, long ac, t_atom *av, t_atom *rv) {
  if (rv) atom_setlong(rv, 0);
  if (!x || ac < 3 || !av) return -1;
  long i = (long)atom_getlong(av);
  if (i < 1 || i > count(x) - 1) return -1;
  double dx = atom_getfloat(av + 1), dy = atom_getfloat(av + 2);
  bool force = ac > 3 && atom_getlong(av + 3);
  t_pt &a = mid(x, i - 1), &b = mid(x, i);
  bool horizontal = a.y == b.y, vertical = a.x == b.x;
  if (force || !horizontal) {
    a.x += dx;
    b.x += dx;
  }
  if (force || !vertical) {
    a.y += dy;
    b.y += dy;
  }
  jpatchline_notifychanged(x);
  return 0;
}

extern "C" t_zek_err jpatchline_straighten(t_jpatchline *x, t_symbol *, long ac, t_atom *av, t_atom *rv) {
  if (rv) atom_setlong(rv, 0);
  if (!x) return -1;
  bool notify = ac > 0 && av ? atom_getlong(av) != 0 : true;
  dostraighten(x, notify);
  return 0;
}

namespace {

/* segment against segment in 32-bit floats, end points included */
bool crosses(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy) {
  auto cross = [](float ox, float oy, float px, float py, float qx, float qy) {
    return (px - ox) * (qy - oy) - (py - oy) * (qx - ox);
  };
  auto on = [](float ox, float oy, float px, float py, float qx, float qy) {
    return std::min(ox, px) <= qx && qx <= std::max(ox, px) && std::min(oy, py) <= qy && qy <= std::max(oy, py);
  };
  float d1 = cross(cx, cy, dx, dy, ax, ay), d2 = cross(cx, cy, dx, dy, bx, by);
  float d3 = cross(ax, ay, bx, by, cx, cy), d4 = cross(ax, ay, bx, by, dx, dy);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  return (d1 == 0 && on(cx, cy, dx, dy, ax, ay)) || (d2 == 0 && on(cx, cy, dx, dy, bx, by)) ||
         (d3 == 0 && on(ax, ay, bx, by, cx, cy)) || (d4 == 0 && on(ax, ay, bx, by, dx, dy));
}

bool segment_hits(t_pt a, t_pt b, const t_rect &r) {
  float l = (float)r.x, t = (float)r.y, rt = (float)(r.x + r.width), bt = (float)(r.y + r.height);
  float ax = (float)a.x, ay = (float)a.y, bx = (float)b.x, by = (float)b.y;
  if ((ax < l && bx < l) || (ay < t && by < t) || (ax > rt && bx > rt) || (ay > bt && by > bt)) return false;
  return crosses(ax, ay, bx, by, l, t, rt, t) || crosses(ax, ay, bx, by, rt, t, rt, bt) ||
         crosses(ax, ay, bx, by, l, bt, rt, bt) || crosses(ax, ay, bx, by, l, t, l, bt);
}

}  // namespace

extern "C" t_zek_err jpatchline_hittest(t_jpatchline *x, t_symbol *, long ac, t_atom *av, t_atom *rv) {
  if (rv) atom_setlong(rv, -1);
  if (!x || ac < 4 || !av) return -1;
  t_rect r = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
  long n = count(x);
  t_pt s, e;
  bool hs = pt_start(x, &s), he = x->box2 && pt_end(x, &e);
  long result = -1;
  if (n == 0) {
    if (hs && he && segment_hits(s, e, r)) result = 0;
  } else {
    if (hs && segment_hits(s, mid(x, 0), r)) result = 0;
    for (long i = 1; result < 0 && i < n; i++)
      if (segment_hits(mid(x, i - 1), mid(x, i), r)) result = i;
    if (result < 0 && he && segment_hits(mid(x, n - 1), e, r)) result = n;
  }
  if (rv) atom_setlong(rv, result);
  return 0;
}

extern "C" void jpatchline_lineup(t_jpatchline *x) {
  t_pt s, e;
  if (!x || !pt_start(x, &s) || !pt_end(x, &e)) return;
  t_atom av[8];
  long n;
  if (s.y < e.y) {
    double m = (s.y + e.y) / 2;
    double v[4] = {s.x, m, e.x, m};
    for (int i = 0; i < 4; i++) atom_setfloat(av + i, v[i]);
    n = 4;
  } else {
    double c = (s.x + e.x) / 2;
    double v[8] = {s.x, s.y + 10, c, s.y + 10, c, e.y - 10, e.x, e.y - 10};
    for (int i = 0; i < 8; i++) atom_setfloat(av + i, v[i]);
    n = 8;
  }
  t_pt off = {0, 0};
  jpatcher_getoffset(x->patcher, &off);
  if (off.x || off.y)
    for (long i = 0; i < n; i++) atom_setfloat(av + i, atom_getfloat(av + i) - (i % 2 ? off.y : off.x));
  jpatchline_settrail(x, n, av);
}

/* the cord's path and bounds from its ends and midpoints; the path itself is
   kept only when asked for (painting), the bounds always */
static void trace(t_jpatchline *x, bool keep) {
  t_jpath *mark = bounds_only(); /* first, since making it clears the context's path */
  t_jgraphics *g = path_context();
  if (!g) return;
  auto centre = [](double v) { return std::trunc(v) + 0.5; };
  jgraphics_new_path(g);
  t_pt s, e;
  if (!pt_start(x, &s)) {
    drop_path(x);
    return;
  }
  jgraphics_move_to(g, centre(s.x), centre(s.y));
  for (long i = 0; i < count(x); i++) jgraphics_line_to(g, centre(mid(x, i).x), centre(mid(x, i).y));
  if (x->box2 && pt_end(x, &e)) jgraphics_line_to(g, centre(e.x), centre(e.y));
  jgraphics_path_roundcorners(g, 3);
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  jgraphics_fill_extents(g, &x1, &y1, &x2, &y2);
  double m = x->paintmethod ? x->paintmethod->margin : 7;
  x->bounds = {x1 - m, y1 - m, x2 - x1 + 2 * m, y2 - y1 + 2 * m};
  drop_path(x);
  x->path = keep ? jgraphics_copy_path(g) : mark;
}

extern "C" void jpatchline_updatepath(t_jpatchline *x) {
  if (x) trace(x, true);
}

extern "C" void jpatchline_getbounds(t_jpatchline *x, t_rect *out) {
  if (!x || !out) return;
  if (!x->path) trace(x, false);
  if (!x->path) *out = {0, 0, 0, 0};
  else *out = x->bounds;
}

/* ---- look ---- */

extern "C" void jpatchline_getcolor(t_jpatchline *x, t_jrgba *out) {
  if (!x || !out) return;
  if (x->colorset) *out = x->color;
  else {
    *out = x->patcher ? x->patcher->default_plcolor : t_jrgba{0, 0, 0, 1};
    if (x->patcher) jpatcher_getdefaultcolor(x->patcher, SYM("default_plcolor"), out);
  }
}

extern "C" void jpatchline_setcolor(t_jpatchline *x, t_jrgba *c) {
  if (!x || !c) return;
  x->color = *c;
  t_jrgba def = x->patcher ? x->patcher->default_plcolor : t_jrgba{0, 0, 0, 1};
  if (x->patcher) jpatcher_getdefaultcolor(x->patcher, SYM("default_plcolor"), &def);
  x->colorset = !(def.red == c->red && def.green == c->green && def.blue == c->blue && def.alpha == c->alpha);
  jpatcher_linenotify(x->patcher, x, SYM("color"));
}

extern "C" t_symbol *jpatchline_gettype(t_jpatchline *x) {
  if (!x) return nullptr;
  if (x->connected && x->outlet) {
    if (t_symbol *t = outlet_type(x->outlet)) return t;
  }
  if (x->connected && x->inlet && object_classname((t_object *)x->inlet) == SYM("inlet")) return x->inlet->i_type;
  return nullptr;
}

extern "C" void jpatchline_addpaintmethod(t_symbol *type, method paint, double linewidth, double margin) {
  if (!type) return;
  paintmethods()[type] = {paint, linewidth, margin};
}

extern "C" void jpatchline_initpaintmethod(t_jpatchline *x) {
  if (!x) return;
  x->paintmethod = nullptr;
  t_symbol *type = jpatchline_gettype(x);
  if (!type) type = x->defpaintmethod;
  if (!type) return;
  auto it = paintmethods().find(type);
  if (it != paintmethods().end()) x->paintmethod = &it->second;
}

extern "C" void jpatchline_appendtodictionary(t_jpatchline *x, t_dictionary *d) {
  if (!x || !d) return;
  t_atom a[2];
  atom_setsym(a, x->box1 ? x->box1->b_id : gensym(""));
  atom_setlong(a + 1, x->outletnum);
  dictionary_appendatoms(d, SYM("source"), 2, a);
  atom_setsym(a, x->box2 ? x->box2->b_id : gensym(""));
  atom_setlong(a + 1, x->inletnum);
  dictionary_appendatoms(d, SYM("destination"), 2, a);
  dictionary_appendlong(d, SYM("hidden"), x->hidden ? 1 : 0);
  if ((x->patcher && x->patcher->imprint) || x->colorset) {
    t_atom c[4];
    atom_setfloat(c, x->color.red);
    atom_setfloat(c + 1, x->color.green);
    atom_setfloat(c + 2, x->color.blue);
    atom_setfloat(c + 3, x->color.alpha);
    dictionary_appendatoms(d, SYM("color"), 4, c);
  }
  long n = count(x);
  std::vector<t_atom> m((size_t)n * 2);
  for (long i = 0; i < n; i++) {
    atom_setfloat(&m[(size_t)i * 2], mid(x, i).x);
    atom_setfloat(&m[(size_t)i * 2 + 1], mid(x, i).y);
  }
  dictionary_appendatoms(d, SYM("midpoints"), (long)m.size(), m.data());
  if (x->wiretap && zek::patcher_up::preferences_getlong("savewatchpoints")) {
    dictionary_appendlong(d, SYM("watchpoint_id"), wiretap_get_id(x->wiretap));
    dictionary_appendlong(d, SYM("watchpoint_flags"), wiretap_get_flags(x->wiretap));
  }
}

/* ---- accessors ---- */

#define LINE(l) (zek_patcher::is_line(l) ? (t_jpatchline *)(l) : nullptr)

extern "C" t_object *jpatchline_get_box1(t_object *l) {
  t_jpatchline *x = LINE(l);
  return x ? (t_object *)x->box1 : nullptr;
}
extern "C" long jpatchline_get_outletnum(t_object *l) {
  t_jpatchline *x = LINE(l);
  return x ? x->outletnum : -1;
}
extern "C" t_object *jpatchline_get_box2(t_object *l) {
  t_jpatchline *x = LINE(l);
  return x ? (t_object *)x->box2 : nullptr;
}
extern "C" long jpatchline_get_inletnum(t_object *l) {
  t_jpatchline *x = LINE(l);
  return x ? x->inletnum : -1;
}
extern "C" t_object *jpatchline_get_nextline(t_object *l) {
  t_jpatchline *x = LINE(l);
  if (!x || !x->patcher || !x->patcher->lines) return nullptr;
  void *next = nullptr;
  linklist_next(x->patcher->lines, x, &next);
  return (t_object *)next;
}
extern "C" char jpatchline_get_hidden(t_object *l) {
  t_jpatchline *x = LINE(l);
  return x ? x->hidden : 0;
}
extern "C" t_zek_err jpatchline_set_hidden(t_object *l, char hidden) {
  t_jpatchline *x = LINE(l);
  if (!x) return -1;
  t_atom a;
  atom_setlong(&a, hidden);
  return s_hidden(x, nullptr, 1, &a);
}
