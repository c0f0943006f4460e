/* Offscreen GL contexts without a display: EGL on the surfaceless
   platform, software rendering forced, a desktop compatibility-profile
   context per buffer drawing into a framebuffer object of the buffer's
   size (colour RGBA8 in a texture, optional 16-bit depth).  Main thread
   only: the current context is the calling thread's. */
#ifndef ZEK_PLATFORM_EGL_OFFSCREEN_H
#define ZEK_PLATFORM_EGL_OFFSCREEN_H

#include <cstddef>
#include <cstdint>

namespace zek::egl {

struct Offscreen;

/* The steps of making a context, named in a failure. */
enum Step { STEP_CONTEXT = 1, STEP_BUFFER = 2, STEP_CURRENT = 3 };

/* Null on failure, with the failing step and its error text. */
Offscreen *offscreen_create(int width, int height, bool depth, Step *step, const char **error);
void offscreen_destroy(Offscreen *o);

/* Makes o current (null: none).  Cheap when it already is. */
bool offscreen_make_current(Offscreen *o);
Offscreen *offscreen_current();

/* Memory rows run top first; GL rows bottom first.  Both calls make o
   current and leave it current, and leave the caller's GL state as it
   was (pixel-store settings, texture binding). */
void offscreen_upload(Offscreen *o, const uint8_t *memory, size_t stride, int x0, int y0, int x1, int y1);
void offscreen_readback(Offscreen *o, uint8_t *memory, size_t stride);

/* The text of the layer's last failure ("EGL_BAD_ALLOC" ...). */
const char *last_error();

/* Contexts alive now: tests check that freed buffers give theirs back. */
long live_contexts();

}  // namespace zek::egl

#endif
