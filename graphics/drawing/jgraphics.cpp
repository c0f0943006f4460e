/* Drawing contexts: the current state, the stack of saved states, groups
   and the user transform.  Invariant: every state holds one reference on
   its surface and on its source; the context holds one on its target.
   Transforms are the toolkit's float transforms.  Main thread only. */
#include "graphics/drawing/jgraphics_internal.h"

#include <cmath>
#include <unordered_map>

namespace {

/* A group surface larger than this is never useful on a screen and would
   only exhaust memory on a bad device size. */
constexpr double MAX_GROUP_SIDE = 16384;

// Does nothing for a surface without an image, such as the wrapper made in
// jgraphics_create_internal, or for one that already has a graphics. Several contexts on one image
// surface therefore share a single juce::Graphics. owns_graphics marks the object as made here and
// not borrowed.
void attach_graphics(t_jsurface *s) {
  if (s->image && !s->graphics) {
    s->graphics = new juce::Graphics(*s->image);
    s->owns_graphics = true;
  }
}

t_jgraphics_state *state_new(t_jsurface *surface, const juce::AffineTransform &device) {
  auto *st = new t_jgraphics_state;
  st->surface = jgraphics_surface_reference(surface);
  attach_graphics(surface);
  st->device_transform = device;
  st->source = jgraphics_pattern_create_rgba(0, 0, 0, 1);
  return st;
}

// The copy constructor duplicates raw pointers, so the copy must then take its own references on
// surface and source and its own dash array. Without that, freeing one of the two states would
// release what the other still uses.
t_jgraphics_state *state_copy(const t_jgraphics_state *from) {
  auto *st = new t_jgraphics_state(*from);
  jgraphics_surface_reference(st->surface);
  jgraphics_pattern_reference(st->source);
  if (from->dash_count > 0 && from->dash_lengths) {
    st->dash_lengths = (float *)malloc(sizeof(float) * (size_t)from->dash_count);
    memcpy(st->dash_lengths, from->dash_lengths, sizeof(float) * (size_t)from->dash_count);
  } else {
    st->dash_lengths = nullptr;
  }
  return st;
}

void state_free(t_jgraphics_state *st) {
  if (!st) return;
  free(st->dash_lengths);
  if (st->source) jgraphics_pattern_destroy(st->source);
  jgraphics_surface_destroy(st->surface);
  delete st;
}

/* The toolkit's singletons (the typeface cache) must go before their
   holders do at exit.  Registering a first object makes the toolkit's
   list of them before this record is complete, so this record's
   destructor runs while the list still exists. */
struct ToolkitShutdown {
  struct First : juce::DeletedAtShutdown {};
  ToolkitShutdown() { new First; }
  ~ToolkitShutdown() { juce::DeletedAtShutdown::deleteAll(); }
};

}  // namespace

void jgraphics_toolkit_shutdown_at_exit() { static ToolkitShutdown shutdown; }

namespace {

/* every context alive, with the serial it was made with */
std::unordered_map<const t_jgraphics *, uint64_t> &live_contexts() {
  // Allocated once and left undeleted, so a context destroyed during static destruction at exit
  // can still erase its entry.
  static auto *m = new std::unordered_map<const t_jgraphics *, uint64_t>;
  return *m;
}

t_jgraphics *context_new(t_jsurface *target, const juce::AffineTransform &device) {
  jgraphics_toolkit_shutdown_at_exit();
  static uint64_t serial;
  auto *g = new t_jgraphics;
  // The counter is incremented before use, so serials start at 1 and 0 stays free to mean not
  // alive. A new context that lands at a freed one's address gets a different serial, which is how
  // a stale pointer is told apart.
  live_contexts()[g] = ++serial;
  g->saved.ensureStorageAllocated(8);
  g->target = jgraphics_surface_reference(target);
  g->state = state_new(target, device);
  return g;
}

// Sets both transforms together. Code that changes user_transform must keep the inverse in step,
// because jgraphics_device_to_user reads only the stored inverse.
void set_user_transform(t_jgraphics *g, const juce::AffineTransform &t) {
  g->state->user_transform = t;
  g->state->inverse_user_transform = t.inverted();
}

}  // namespace

juce::Graphics *jgraphics_state_graphics(t_jgraphics *g) { return g->state->surface->graphics; }

extern "C" t_jgraphics *jgraphics_create(t_jsurface *target) {
  // A null target still yields a usable context, drawing into a private image of one pixel.
  if (!target) {
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 1, 1);
    t_jgraphics *g = context_new(s, {});
    jgraphics_surface_destroy(s); /* the context keeps the only references */
    return g;
  }
  return context_new(target, {});
}

extern "C" t_jgraphics *jgraphics_create_zoomed(t_jsurface *target, double zoom) {
  t_jgraphics *g = jgraphics_create(target);
  // The zoom goes into the device transform, so the user transform stays the identity and
  // jgraphics_get_matrix does not report the zoom.
  g->state->device_transform = juce::AffineTransform::scale((float)zoom);
  return g;
}

t_jgraphics *jgraphics_create_internal(juce::Graphics &gr, const juce::AffineTransform &device, double width,
                                       double height) {
  auto *s = new t_jsurface;
  // The graphics is borrowed: owns_graphics stays false, and the caller's object has to outlive
  // the drawing done through this context. With no image on the surface, attach_graphics leaves it
  // alone.
  s->graphics = &gr;
  s->device_width = width;
  s->device_height = height;
  t_jgraphics *g = context_new(s, device);
  jgraphics_surface_destroy(s);
  return g;
}

extern "C" t_jgraphics *jgraphics_reference(t_jgraphics *g) {
  if (g) g->refcount++;
  return g;
}

extern "C" void jgraphics_destroy(t_jgraphics *g) {
  if (!g || --g->refcount > 0) return;
  state_free(g->state);
  for (int i = g->saved.size(); --i >= 0;) state_free(g->saved.getUnchecked(i));
  jgraphics_surface_destroy(g->target);
  live_contexts().erase(g);
  delete g;
}

// Looks the address up without reading through it, so the pointer may belong to a context already
// deleted; the result is then 0, or the serial of a newer context at that address.
uint64_t jgraphics_live_serial(const t_jgraphics *g) {
  auto it = live_contexts().find(g);
  return it == live_contexts().end() ? 0 : it->second;
}

extern "C" t_jsurface *jgraphics_get_target(t_jgraphics *g) { return g->target; }

// Differs from the target between a push and a pop of a group. No reference is added for the
// caller, here or in jgraphics_get_target.
extern "C" t_jsurface *jgraphics_get_group_target(t_jgraphics *g) { return g->state->surface; }

// Stacks a copy and goes on with the current state object. The current path lives in the context,
// so it is neither saved nor restored.
extern "C" void jgraphics_save(t_jgraphics *g) {
  g->saved.add(state_copy(g->state));
  if (juce::Graphics *gr = g->state->surface->graphics) gr->saveState();
}

extern "C" void jgraphics_restore(t_jgraphics *g) {
  if (g->saved.isEmpty()) return;
  t_jgraphics_state *st = g->saved.removeAndReturn(g->saved.size() - 1);
  state_free(g->state);
  g->state = st;
  // The restored state holds the surface that was current at the matching save, so this undoes the
  // saveState made on that same graphics, even when a group surface was in use in between. A
  // restore with nothing saved returns early.
  if (juce::Graphics *gr = g->state->surface->graphics) gr->restoreState();
}

static int group_side(double v) {
  // 0.4 and negative sizes give 1, 300.7 gives 300 and 20000 gives 16384, so the group image
  // always has at least one pixel a side.
  if (!(v >= 1)) return 1; /* also NaN */
  return (int)std::min(v, MAX_GROUP_SIDE);
}

extern "C" void jgraphics_push_group(t_jgraphics *g) {
  jgraphics_save(g);
  t_jsurface *target = g->target;
  double w = target->device_width, h = target->device_height;
  if (target->image && w == 0 && h == 0) {
    /* an image target records no device size; its pixels are the screen */
    w = target->image->getWidth();
    h = target->image->getHeight();
  } else {
    float fw = (float)w, fh = (float)h;
    // The size is mapped as a point into device pixels: 100 by 50 under a zoom of 2 asks for a
    // group of 200 by 100.
    g->state->device_transform.transformPoint(fw, fh);
    w = fw;
    h = fh;
  }
  t_jsurface *group = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, group_side(w), group_side(h));
  juce::Graphics *previous = g->state->surface->graphics;
  attach_graphics(group);
  // A new juce::Graphics starts with the default font, so the current one is carried over. It has
  // to be read before the state's reference on the old surface is dropped below.
  if (previous) group->graphics->setFont(previous->getCurrentFont());
  jgraphics_surface_destroy(g->state->surface);
  g->state->surface = group; /* keeps the creation reference */
}

extern "C" t_jpattern *jgraphics_pop_group(t_jgraphics *g) {
  // The pattern must be made before the restore, which frees the state holding the group surface.
  // The matrix is then taken from the restored state, and the cached brush is dropped so that none
  // built with the earlier matrix is kept. The caller owns the returned pattern.
  t_jpattern *p = jgraphics_pattern_create_for_surface(g->state->surface);
  jgraphics_restore(g);
  p->matrix = g->state->user_transform;
  p->clearBrush();
  return p;
}

extern "C" void jgraphics_pop_group_to_source(t_jgraphics *g) {
  t_jpattern *p = jgraphics_pop_group(g);
  jgraphics_set_source(g, p);
  jgraphics_pattern_destroy(p);
}

extern "C" t_jsurface *jgraphics_pop_group_surface(t_jgraphics *g) {
  // The extra reference keeps the group surface alive through the restore and passes to the
  // caller, who must destroy it.
  t_jsurface *s = jgraphics_surface_reference(g->state->surface);
  jgraphics_restore(g);
  return s;
}

juce::AffineTransform jgraphics_transform_from_matrix(const t_jmatrix *m) {
  return juce::AffineTransform((float)m->xx, (float)m->xy, (float)m->x0, (float)m->yx, (float)m->yy,
                               (float)m->y0);
}

void jgraphics_matrix_from_transform(const juce::AffineTransform &t, t_jmatrix *m) {
  m->xx = t.mat00;
  m->xy = t.mat01;
  m->x0 = t.mat02;
  m->yx = t.mat10;
  m->yy = t.mat11;
  m->y0 = t.mat12;
}

/* The new operation goes first, so it acts in the caller's current user
   space; the inverse is kept alongside without a fresh inversion. */
extern "C" void jgraphics_translate(t_jgraphics *g, double tx, double ty) {
  t_jgraphics_state *st = g->state;
  st->user_transform = juce::AffineTransform::translation((float)tx, (float)ty).followedBy(st->user_transform);
  // The inverse of a product is the inverses in reverse order, so the undoing step goes last.
  // After a scale of 2 and a translation of 10, user x 0 maps to 20; going back, 20 is halved to
  // 10 and then moved by -10 to 0.
  st->inverse_user_transform =
      st->inverse_user_transform.followedBy(juce::AffineTransform::translation((float)-tx, (float)-ty));
}

extern "C" void jgraphics_scale(t_jgraphics *g, double sx, double sy) {
  t_jgraphics_state *st = g->state;
  st->user_transform = juce::AffineTransform::scale((float)sx, (float)sy).followedBy(st->user_transform);
  st->inverse_user_transform =
      st->inverse_user_transform.followedBy(juce::AffineTransform::scale((float)(1 / sx), (float)(1 / sy)));
}

extern "C" void jgraphics_rotate(t_jgraphics *g, double angle) {
  t_jgraphics_state *st = g->state;
  st->user_transform = juce::AffineTransform::rotation((float)angle).followedBy(st->user_transform);
  st->inverse_user_transform =
      st->inverse_user_transform.followedBy(juce::AffineTransform::rotation((float)-angle));
}

// An arbitrary matrix has no ready-made opposite as a translation or rotation does, so here the
// inverse is computed afresh from the combined transform.
extern "C" void jgraphics_transform(t_jgraphics *g, const t_jmatrix *m) {
  set_user_transform(g, jgraphics_transform_from_matrix(m).followedBy(g->state->user_transform));
}

extern "C" void jgraphics_set_matrix(t_jgraphics *g, const t_jmatrix *m) {
  set_user_transform(g, jgraphics_transform_from_matrix(m));
}

extern "C" void jgraphics_get_matrix(t_jgraphics *g, t_jmatrix *m) {
  jgraphics_matrix_from_transform(g->state->user_transform, m);
}

extern "C" void jgraphics_identity_matrix(t_jgraphics *g) { set_user_transform(g, {}); }

static void map_point(const juce::AffineTransform &t, double *x, double *y) {
  float fx = (float)*x, fy = (float)*y;
  t.transformPoint(fx, fy);
  *x = fx;
  *y = fy;
}

// Applies the user transform alone. With a zoom of 2 and a translation of 10, x 0 becomes 10 here
// but 20 through jgraphics_get_user_to_screen_transform, which adds the device transform.
extern "C" void jgraphics_user_to_device(t_jgraphics *g, double *x, double *y) {
  map_point(g->state->user_transform, x, y);
}

extern "C" void jgraphics_device_to_user(t_jgraphics *g, double *x, double *y) {
  map_point(g->state->inverse_user_transform, x, y);
}

juce::AffineTransform jgraphics_get_user_to_screen_transform(t_jgraphics *g) {
  return g->state->user_transform.followedBy(g->state->device_transform);
}
