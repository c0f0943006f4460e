/* Offscreen GL contexts on EGL's surfaceless platform.  One display for
   the process, initialised on first use and never terminated (the driver
   keeps its own state to exit).  A surfaceless context has no default
   framebuffer, so each context draws into its own framebuffer object; its
   viewport is set to the buffer because such a context starts at 0 x 0. */
#define GL_GLEXT_PROTOTYPES 1
#include "platform/egl_offscreen.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace zek::egl {

// Gives each buffer a GL context whose drawing lands in a texture, and moves pixels between that
// texture and top-first memory. Creation brings up the display, makes the context, makes it
// current and only then builds the framebuffer, since GL calls act on the current context. Upload,
// readback and destroy go through the same switch, which relies on s_current to know what is
// bound. Failures leave their text in s_error.
struct Offscreen {
  EGLContext context = EGL_NO_CONTEXT;
  GLuint framebuffer = 0;
  GLuint color = 0;
  GLuint depth = 0;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> scratch; /* one flipped rectangle, or one row */
};

namespace {

EGLDisplay s_display = EGL_NO_DISPLAY;
bool s_tried = false;
// Mirrors what EGL has bound. A switch made by calling EGL directly would leave it stale, and the
// shortcut in make_current_raw would then skip a needed switch.
Offscreen *s_current = nullptr;
std::atomic<long> s_live{0};
const char *s_error = "no error";

const char *egl_error_name(EGLint code) {
  switch (code) {
    case EGL_SUCCESS: return "EGL_SUCCESS";
    case EGL_NOT_INITIALIZED: return "EGL_NOT_INITIALIZED";
    case EGL_BAD_ACCESS: return "EGL_BAD_ACCESS";
    case EGL_BAD_ALLOC: return "EGL_BAD_ALLOC";
    case EGL_BAD_ATTRIBUTE: return "EGL_BAD_ATTRIBUTE";
    case EGL_BAD_CONFIG: return "EGL_BAD_CONFIG";
    case EGL_BAD_CONTEXT: return "EGL_BAD_CONTEXT";
    case EGL_BAD_DISPLAY: return "EGL_BAD_DISPLAY";
    case EGL_BAD_MATCH: return "EGL_BAD_MATCH";
    case EGL_BAD_PARAMETER: return "EGL_BAD_PARAMETER";
    case EGL_BAD_SURFACE: return "EGL_BAD_SURFACE";
    case EGL_CONTEXT_LOST: return "EGL_CONTEXT_LOST";
    default: return "EGL error";
  }
}

// Keeps the pointer and not a copy, so the text must outlive the call; the callers pass string
// literals. The false result lets them report and return in one statement.
bool fail(const char *text) {
  s_error = text;
  return false;
}

// The setup runs once: s_display is set only when every step has succeeded, and after a failure
// s_tried makes later calls fail without trying again.
bool display() {
  if (s_display != EGL_NO_DISPLAY) return true;
  if (s_tried) return fail("no EGL display");
  s_tried = true;
  /* every context is the software renderer, whatever the machine has */
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  auto get_display = (PFNEGLGETPLATFORMDISPLAYEXTPROC)eglGetProcAddress("eglGetPlatformDisplayEXT");
  if (!get_display) return fail("no eglGetPlatformDisplayEXT");
  EGLDisplay d = get_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (d == EGL_NO_DISPLAY) return fail(egl_error_name(eglGetError()));
  EGLint major = 0, minor = 0;
  if (!eglInitialize(d, &major, &minor)) return fail(egl_error_name(eglGetError()));
  // EGL creates contexts for the bound API, which is OpenGL ES by default; the profile attributes
  // used in offscreen_create belong to desktop OpenGL.
  if (!eglBindAPI(EGL_OPENGL_API)) return fail(egl_error_name(eglGetError()));
  s_display = d;
  return true;
}

bool make_current_raw(Offscreen *o) {
  if (s_current == o) return true;
  EGLContext c = o ? o->context : EGL_NO_CONTEXT;
  if (s_display == EGL_NO_DISPLAY) return o == nullptr;
  if (!eglMakeCurrent(s_display, EGL_NO_SURFACE, EGL_NO_SURFACE, c)) return fail(egl_error_name(eglGetError()));
  // Recorded only after EGL accepted the switch, so a failed one leaves the earlier record
  // standing.
  s_current = o;
  if (o) glBindFramebuffer(GL_FRAMEBUFFER, o->framebuffer);
  return true;
}

// Needs o's context to be current, because the names mean something only there. Zero marks an
// object that was not made, such as the depth buffer of a colour-only context.
void release_objects(Offscreen *o) {
  if (o->depth) glDeleteRenderbuffers(1, &o->depth);
  if (o->color) glDeleteTextures(1, &o->color);
  if (o->framebuffer) glDeleteFramebuffers(1, &o->framebuffer);
  o->depth = o->color = o->framebuffer = 0;
}

}  // namespace

// On success the new context is left current. The error text is a literal that the caller does not
// free.
Offscreen *offscreen_create(int width, int height, bool depth, Step *step, const char **error) {
  *error = nullptr;
  *step = STEP_CONTEXT;
  if (width <= 0 || height <= 0 || !display()) {
    *error = width <= 0 || height <= 0 ? "bad size" : s_error;
    return nullptr;
  }
  static const EGLint config_attrs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                        EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(s_display, config_attrs, &config, 1, &count)) count = 0;
  static const EGLint context_attrs[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                         EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
  auto *o = new Offscreen;
  o->width = width;
  o->height = height;
  // With no matching config the context is requested without one; it never draws to an EGL
  // surface.
  o->context = eglCreateContext(s_display, count ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, context_attrs);
  if (o->context == EGL_NO_CONTEXT) {
    *error = s_error = egl_error_name(eglGetError());
    delete o;
    return nullptr;
  }
  // Counted as soon as the context exists, so that the failure paths below, which end in
  // offscreen_destroy, balance the count.
  s_live++;
  // Kept for the framebuffer failure below: offscreen_destroy leaves no context current, so the
  // caller's one is bound again afterwards.
  Offscreen *previous = s_current;
  *step = STEP_CURRENT;
  if (!make_current_raw(o)) {
    *error = s_error;
    offscreen_destroy(o);
    return nullptr;
  }
  GLint binding = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
  glGenFramebuffers(1, &o->framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, o->framebuffer);
  glGenTextures(1, &o->color);
  glBindTexture(GL_TEXTURE_2D, o->color);
  // The default minifying filter needs mipmaps, and only level 0 is made here, so sampling the
  // texture depends on this setting.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, o->color, 0);
  glBindTexture(GL_TEXTURE_2D, (GLuint)binding);
  if (depth) {
    glGenRenderbuffers(1, &o->depth);
    glBindRenderbuffer(GL_RENDERBUFFER, o->depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, o->depth);
  }
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  // A status of 0 means that the check itself failed, not that the framebuffer was found
  // incomplete.
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    *step = STEP_BUFFER;
    *error = s_error = status == 0 ? "framebuffer error" : "incomplete framebuffer";
    offscreen_destroy(o);
    make_current_raw(previous);
    return nullptr;
  }
  glViewport(0, 0, width, height);
  /* what the setup left in the error state is not the caller's */
  while (glGetError() != GL_NO_ERROR) {
  }
  return o;
}

// Leaves no context current, even if another one was before the call; a caller that goes on
// drawing must make its own current again.
void offscreen_destroy(Offscreen *o) {
  if (!o) return;
  if (o->context != EGL_NO_CONTEXT) {
    /* the objects go with the context, but only a current context can
       delete them; a context still current would outlive its destroy */
    if (make_current_raw(o)) release_objects(o);
    make_current_raw(nullptr);
    eglDestroyContext(s_display, o->context);
    s_live--;
  }
  // Matters when unbinding failed: a later Offscreen allocated at the same address would otherwise
  // pass for the current one.
  if (s_current == o) s_current = nullptr;
  delete o;
}

bool offscreen_make_current(Offscreen *o) { return make_current_raw(o); }

Offscreen *offscreen_current() { return s_current; }

// x1 and y1 are exclusive, and the rectangle is clipped to the buffer. In a buffer 100 high, y0 =
// 10 and y1 = 30 copy memory rows 29 down to 10 into GL rows 70 to 89, so memory row 10 lands on
// GL row 89.
void offscreen_upload(Offscreen *o, const uint8_t *memory, size_t stride, int x0, int y0, int x1, int y1) {
  if (!o || !memory || !make_current_raw(o)) return;
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  if (x1 > o->width) x1 = o->width;
  if (y1 > o->height) y1 = o->height;
  if (x0 >= x1 || y0 >= y1) return;
  size_t rw = (size_t)(x1 - x0), rh = (size_t)(y1 - y0);
  o->scratch.resize(rw * rh * 4);
  for (size_t k = 0; k < rh; k++)
    std::memcpy(o->scratch.data() + k * rw * 4, memory + (size_t)(y1 - 1 - k) * stride + (size_t)x0 * 4, rw * 4);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // The scratch rows are packed without gaps; a row length left by the caller would skew the
  // picture.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  // Names the texture directly, so the caller's texture binding is not touched.
  glTextureSubImage2D(o->color, 0, x0, o->height - y1, (GLsizei)rw, (GLsizei)rh, GL_BGRA, GL_UNSIGNED_BYTE,
                      o->scratch.data());
  glPopClientAttrib();
}

void offscreen_readback(Offscreen *o, uint8_t *memory, size_t stride) {
  if (!o || !memory || !make_current_raw(o)) return;
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // GL counts this in pixels, so the stride must be a multiple of 4: 448 bytes give 112 pixels,
  // even if the buffer is only 100 wide.
  glPixelStorei(GL_PACK_ROW_LENGTH, (GLint)(stride / 4));
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  glReadPixels(0, 0, o->width, o->height, GL_BGRA, GL_UNSIGNED_BYTE, memory);
  glPopClientAttrib();
  size_t row = (size_t)o->width * 4;
  o->scratch.resize(row);
  // Turns the picture over in place by swapping rows from both ends; with 5 rows, 0 and 4 then 1
  // and 3 change places and row 2 stays. Padding beyond the width is not touched.
  for (int top = 0, bottom = o->height - 1; top < bottom; top++, bottom--) {
    uint8_t *a = memory + (size_t)top * stride, *b = memory + (size_t)bottom * stride;
    std::memcpy(o->scratch.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, o->scratch.data(), row);
  }
}

// A later success does not clear the text, so it tells something only right after a failure.
const char *last_error() { return s_error; }

long live_contexts() { return s_live.load(); }

}  // namespace zek::egl
