/* Sketch drawing contexts: one offscreen GL context per native image, the
   process-wide current sketch context, and the layer that keeps each
   image's memory and its framebuffer equal (see sketch_internal.h).
   Every context is the software renderer.  Main thread only. */
#include <algorithm>

#include "graphics/sketch/sketch_internal.h"
#include "platform/egl_offscreen.h"

namespace {

t_sketch_context *s_current = nullptr;
bool s_initialised = false;

/* past this many separate rectangles a begin-end block's writes merge */
constexpr size_t MAX_SEPARATE = 4096;

void upload_pending(t_sketch_context *c) {
  t_sketch_native_image *img = c->target;
  if (img)
    for (const auto &r : c->written)
      zek::egl::offscreen_upload(c->glcontext, img->data, (size_t)img->rowstride, r.x0, r.y0, r.x1, r.y1);
  c->written.clear();
}

}  // namespace

void sketch_sync_tomemory(t_sketch_native_image *image) {
  t_sketch_context *c = image ? image->context : nullptr;
  /* GL cannot be read inside begin and end: the memory keeps the last readback */
  if (!c || !c->gl_newer || c->in_begin || !c->glcontext) return;
  zek::egl::Offscreen *was = zek::egl::offscreen_current();
  upload_pending(c);
  zek::egl::offscreen_readback(c->glcontext, image->data, (size_t)image->rowstride);
  c->gl_newer = false;
  /* a pixel read needs no context: leave current what was */
  zek::egl::offscreen_make_current(was);
}

void sketch_sync_written(t_sketch_native_image *image, int x0, int y0, int x1, int y1) {
  t_sketch_context *c = image ? image->context : nullptr;
  if (!c || x0 >= x1 || y0 >= y1) return;
  const bool stale = c->gl_newer && c->in_begin;
  if (c->written.empty() || (stale && c->written.size() < MAX_SEPARATE)) {
    c->written.push_back({x0, y0, x1, y1});
    return;
  }
  auto &u = c->written.back();
  u.x0 = std::min(u.x0, x0);
  u.y0 = std::min(u.y0, y0);
  u.x1 = std::max(u.x1, x1);
  u.y1 = std::max(u.y1, y1);
}

bool sketch_gl_enforce(t_sketch_context *c, bool draws) {
  if (!c || !c->glcontext) return false;
  if (!zek::egl::offscreen_make_current(c->glcontext)) return false;
  if (!c->in_begin) upload_pending(c);
  if (draws) c->gl_newer = true;
  return true;
}

void sketch_context_setinbegin(t_sketch_context *c, bool open) {
  if (c) c->in_begin = open;
}

extern "C" void sketch_sys_init(void) { s_initialised = true; }

extern "C" t_sketch_context *sketch_create_context(t_sketch_native_image *image, t_sketch_context_options *options) {
  if (options) options->rendererid = 0;
  if (!image) {
    error("sketch_create_context: NULL target");
    return nullptr;
  }
  if (!image->data) return nullptr;
  const bool depth = options && (options->flags & SKETCH_CONTEXT_DEPTH);
  const char *why = nullptr;
  zek::egl::Step step = zek::egl::STEP_CONTEXT;
  zek::egl::Offscreen *gl = zek::egl::offscreen_create(image->width, image->height, depth, &step, &why);
  if (!gl) {
    const char *format = step == zek::egl::STEP_BUFFER    ? "sketch_create_context: aglSetOffscreen failed - %s"
                         : step == zek::egl::STEP_CURRENT ? "sketch_create_context: aglSetCurrentContext failed - %s"
                                                          : "sketch_create_context: aglCreateContext failed - %s";
    error(format, why ? why : "unknown");
    zek::egl::offscreen_make_current(s_current ? s_current->glcontext : nullptr);
    return nullptr;
  }
  auto *c = new t_sketch_context{};
  c->glcontext = gl;
  c->target = c->target2 = image;
  c->restoreport = options ? options->restoreport : 0;
  image->context = c;
  s_current = c;
  /* every context here is the generic software renderer */
  if (options) options->rendererid = SKETCH_RENDERER_GENERIC_FLOAT;
  return c;
}

extern "C" int sketch_destroy_context(t_sketch_context *c) {
  if (c == s_current) s_current = nullptr;
  if (!c) return 1;
  if (c->target && c->target->context == c) c->target->context = nullptr;
  zek::egl::offscreen_destroy(c->glcontext);
  delete c;
  /* the platform's current context went with it: the current sketch
     context (none here) must stay the one GL draws into */
  zek::egl::offscreen_make_current(s_current ? s_current->glcontext : nullptr);
  return 1;
}

extern "C" int sketch_setcontext_sys(t_sketch_context *c) {
  s_current = c;
  if (c && c->glcontext) return zek::egl::offscreen_make_current(c->glcontext) ? 1 : 0;
  return 1;
}

extern "C" t_sketch_context *sketch_getcontext_sys(void) { return s_current; }

/* The buffer never changes size under a context, so there is nothing to
   update; a context without its target cannot be. */
extern "C" int sketch_update_context(t_sketch_context *c) { return c && c->glcontext ? 1 : 0; }

/* Offscreen: no second buffer to swap to. */
extern "C" int sketch_swap_buffers(t_sketch_context *c) { return c ? 1 : 0; }
