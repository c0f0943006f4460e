/* Binding the FFmpeg calls on first use (see qtimage_av.h). */
#include "builtins/qtimage_av.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace zek {

namespace {

#define ZEK_AV_STR2(x) #x
#define ZEK_AV_STR(x) ZEK_AV_STR2(x)

/* dependencies first, so each finds what it needs already loaded */
const char *const kLibraries[] = {
    "libavutil.so." ZEK_AV_STR(LIBAVUTIL_VERSION_MAJOR),
    "libswscale.so." ZEK_AV_STR(LIBSWSCALE_VERSION_MAJOR),
    "libavcodec.so." ZEK_AV_STR(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." ZEK_AV_STR(LIBAVFORMAT_VERSION_MAJOR),
};

std::mutex s_lock;
AvCalls s_calls;
bool s_bound = false;

template <class Fn>
bool bind(void *const *libs, size_t n, const char *name, Fn &fn) {
  for (size_t i = 0; i < n; ++i)
    if (void *p = dlsym(libs[i], name)) {
      fn = reinterpret_cast<Fn>(p);
      return true;
    }
  return false;
}

}  // namespace

const AvCalls *av_calls() {
  std::lock_guard<std::mutex> g(s_lock);
  if (s_bound) return &s_calls;
  void *libs[sizeof kLibraries / sizeof kLibraries[0]];
  const size_t n = sizeof kLibraries / sizeof kLibraries[0];
  auto close_all = [&](size_t loaded) {
    while (loaded > 0) dlclose(libs[--loaded]);
  };
  for (size_t i = 0; i < n; ++i)
    if (!(libs[i] = dlopen(kLibraries[i], RTLD_NOW | RTLD_LOCAL))) {
      close_all(i);
      return nullptr;
    }
  AvCalls c{};
#define ZEK_AV_BIND(name) bind(libs, n, #name, c.name)
  bool ok = ZEK_AV_BIND(av_log_set_level) && ZEK_AV_BIND(avformat_open_input) &&
            ZEK_AV_BIND(avformat_find_stream_info) && ZEK_AV_BIND(avformat_close_input) &&
            ZEK_AV_BIND(av_find_best_stream) && ZEK_AV_BIND(av_read_frame) && ZEK_AV_BIND(av_seek_frame) &&
            ZEK_AV_BIND(avcodec_alloc_context3) && ZEK_AV_BIND(avcodec_free_context) &&
            ZEK_AV_BIND(avcodec_parameters_to_context) && ZEK_AV_BIND(avcodec_open2) &&
            ZEK_AV_BIND(avcodec_flush_buffers) && ZEK_AV_BIND(avcodec_send_packet) &&
            ZEK_AV_BIND(avcodec_receive_frame) && ZEK_AV_BIND(av_packet_alloc) && ZEK_AV_BIND(av_packet_free) &&
            ZEK_AV_BIND(av_packet_unref) && ZEK_AV_BIND(av_frame_alloc) && ZEK_AV_BIND(av_frame_free) &&
            ZEK_AV_BIND(av_frame_unref) && ZEK_AV_BIND(av_pix_fmt_desc_get) && ZEK_AV_BIND(sws_getContext) &&
            ZEK_AV_BIND(sws_scale) && ZEK_AV_BIND(sws_freeContext);
#undef ZEK_AV_BIND
  if (!ok) {
    close_all(n);
    return nullptr;
  }
  /* bound for the process's life: the libraries stay loaded */
  s_calls = c;
  s_bound = true;
  return &s_calls;
}

}  // namespace zek
