/* Binding the FFmpeg calls on first use (see qtimage_av.h). */
#include "builtins/qtimage_av.h"

#include "platform/lazy_calls.h"

namespace zek {

namespace {

// Names the four FFmpeg libraries by major version and fills the AvCalls table from them. av_calls
// hands out the table through s_av, which is given the library list and bind_av as its binder.
#define ZEK_AV_STR2(x) #x
// The extra level lets the version macro expand to its number first; applying # directly would put
// the macro's name into the file name.
#define ZEK_AV_STR(x) ZEK_AV_STR2(x)

// The chain stops at the first name that fails to bind and returns false, so a partly filled table
// is not reported as success. A call added to AvCalls needs its line here too.
bool bind_av(const LibrarySet &l, AvCalls &c) {
#define ZEK_AV_BIND(name) l.bind(#name, c.name)
  return ZEK_AV_BIND(av_log_set_level) && ZEK_AV_BIND(avformat_open_input) &&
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
}

/* the major versions built against, dependencies first */
LazyCalls<AvCalls> s_av({"libavutil.so." ZEK_AV_STR(LIBAVUTIL_VERSION_MAJOR),
                         "libswscale.so." ZEK_AV_STR(LIBSWSCALE_VERSION_MAJOR),
                         "libavcodec.so." ZEK_AV_STR(LIBAVCODEC_VERSION_MAJOR),
                         "libavformat.so." ZEK_AV_STR(LIBAVFORMAT_VERSION_MAJOR)},
                        bind_av);

}  // namespace

const AvCalls *av_calls() { return s_av.get(); }

}  // namespace zek
