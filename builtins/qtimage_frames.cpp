/* Stills and movie frames for image import.  Stills (PNG, GIF, JPEG) go
   through the project's own readers, which check the size before decoding
   and stop at damage; anything else is opened as a movie with FFmpeg, and
   the frame shown at the asked time is the last one starting at or before
   it.  Main thread (or the caller's own exclusion). */
#include "builtins/qtimage_frames.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "builtins/qtimage_av.h"

#include "files/io/picture_header.h"
#include "graphics/sketch/sketch_imagefile.h"
#include "zek/zek_sketch.h"

namespace zek {

namespace {

// Gets the natural size of a picture file, or one frame of it as packed BGRA. A signature check
// picks the path: stills are read whole into memory and decoded, anything else goes through Movie,
// which opens the container and its decoder. read_movie_frame then seeks back, decodes forward and
// lets keep overwrite the output with each candidate until the asked time is passed. MAX_SIDE
// bounds both paths.
enum { MAX_SIDE = 16384 };

/* a still's signature in the first bytes: only then is the whole file read */
bool still_signature(const std::string &path) {
  unsigned char head[PICTURE_SIGNATURE_BYTES] = {};
  FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  // Judged on the n bytes really read, so a file shorter than the signature buffer is not matched
  // against its zero padding.
  return picture_format_of(head, n) != PICTURE_UNKNOWN;
}

bool read_file(const std::string &path, std::vector<unsigned char> *bytes) {
  FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fseek(f, 0, SEEK_END);
  long n = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  bool ok = n >= 0;
  if (ok) {
    bytes->resize((size_t)n);
    // An empty file succeeds with no bytes; it is left to the header check to refuse it.
    ok = n == 0 || std::fread(bytes->data(), 1, (size_t)n, f) == (size_t)n;
  }
  std::fclose(f);
  return ok;
}

bool is_still(const std::vector<unsigned char> &b, t_picture_header *header) {
  return picture_header_read(b.data(), b.size(), header);
}

int read_still(const std::vector<unsigned char> &b, QtiFrame *out) {
  long status = 0;
  t_sketch_native_image *im = sketch_imagefile_decode(b.data(), b.size(), MAX_SIDE, &status);
  if (!im)
    return status == SKETCH_IMAGEFILE_MEMORY      ? QTI_ERR_MEMORY
           : status == SKETCH_IMAGEFILE_TOO_LARGE ? QTI_ERR_TOO_LARGE
                                                  : QTI_ERR_DECODE;
  out->width = im->width;
  out->height = im->height;
  out->bgra.resize((size_t)im->width * (size_t)im->height * 4);
  // Copied row by row because the decoded image may pad its rows, while QtiFrame holds them packed
  // at width * 4.
  for (int j = 0; j < im->height; j++)
    std::memcpy(&out->bgra[(size_t)j * (size_t)im->width * 4], im->data + (size_t)j * (size_t)im->rowstride,
                (size_t)im->width * 4);
  sketch_native_image_free(im);
  t_picture_header header;
  out->depth32 = is_still(b, &header) && header.alpha;
  return 0;
}

// Owns the opened container and decoder. open can stop at any step and leave the rest null; the
// destructor frees what exists, and av is set before either pointer can be.
struct Movie {
  const AvCalls *av = nullptr;
  AVFormatContext *format = nullptr;
  AVCodecContext *codec = nullptr;
  int stream = -1;
  ~Movie() {
    if (codec) av->avcodec_free_context(&codec);
    if (format) av->avformat_close_input(&format);
  }
  int open(const std::string &path) {
    if (!(av = av_calls())) return QTI_ERR_UNREADABLE;
    av->av_log_set_level(AV_LOG_QUIET);
    if (av->avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return QTI_ERR_UNREADABLE;
    if (av->avformat_find_stream_info(format, nullptr) < 0) return QTI_ERR_UNREADABLE;
    const AVCodec *dec = nullptr;
    stream = av->av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &dec, 0);
    if (stream < 0 || !dec) return QTI_ERR_NOVIDEO;
    codec = av->avcodec_alloc_context3(dec);
    if (!codec) return QTI_ERR_MEMORY;
    if (av->avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) < 0) return QTI_ERR_DECODE;
    if (av->avcodec_open2(codec, dec, nullptr) < 0) return QTI_ERR_DECODE;
    // Refuses bad or oversized dimensions before any frame buffer is allocated for them.
    int w = codec->width, h = codec->height;
    if (w <= 0 || h <= 0) return QTI_ERR_DECODE;
    if (w > MAX_SIDE || h > MAX_SIDE) return QTI_ERR_TOO_LARGE;
    return 0;
  }
  // Length in seconds. The stream's own duration counts in its time base: 90000 at 1/30000 is 3 s.
  // The container's counts in AV_TIME_BASE units. With neither known the result is 0, and
  // read_movie_frame then clamps positive times to the start.
  double duration() const {
    AVStream *s = format->streams[stream];
    if (s->duration > 0) return s->duration * av_q2d(s->time_base);
    return format->duration > 0 ? (double)format->duration / AV_TIME_BASE : 0;
  }
};

bool keep(const AvCalls *av, const AVFrame *f, QtiFrame *out) {
  int w = f->width, h = f->height;
  // Checked again per frame, since a decoded frame can differ in size from what the codec
  // announced.
  if (w <= 0 || h <= 0 || w > MAX_SIDE || h > MAX_SIDE) return false;
  // Source and target sizes are equal, so this converts the pixel format without scaling.
  SwsContext *sws = av->sws_getContext(w, h, (AVPixelFormat)f->format, w, h, AV_PIX_FMT_BGRA, SWS_POINT, nullptr,
                                   nullptr, nullptr);
  if (!sws) return false;
  out->width = w;
  out->height = h;
  // At the limit this is 16384 * 16384 * 4 = 1073741824 bytes, hence the size_t arithmetic.
  out->bgra.assign((size_t)w * (size_t)h * 4, 0);
  uint8_t *dst[4] = {out->bgra.data(), nullptr, nullptr, nullptr};
  int stride[4] = {w * 4, 0, 0, 0};
  av->sws_scale(sws, f->data, f->linesize, 0, h, dst, stride);
  av->sws_freeContext(sws);
  const AVPixFmtDescriptor *d = av->av_pix_fmt_desc_get((AVPixelFormat)f->format);
  out->depth32 = d && (d->flags & AV_PIX_FMT_FLAG_ALPHA);
  return true;
}

int read_movie_frame(const std::string &path, double ms, QtiFrame *out) {
  Movie m;
  if (int err = m.open(path)) return err;
  const AvCalls *av = m.av;
  AVStream *s = m.format->streams[m.stream];
  double seconds = ms * 0.001, length = m.duration();
  if (seconds > length) seconds = length;
  if (seconds < 0) seconds = 0;
  int64_t start = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
  // Converted to the stream's ticks: 2500 ms at a time base of 1/512 from start 0 gives 1280. With
  // frames at 1270 and 1290, the first is kept and the second ends the search.
  int64_t target = start + (int64_t)(seconds / av_q2d(s->time_base));
  // Lands on a key frame at or before the target, as later frames cannot be decoded without it.
  // The result is not tested: if the seek fails, decoding goes on from the current position.
  av->av_seek_frame(m.format, m.stream, target, AVSEEK_FLAG_BACKWARD);
  av->avcodec_flush_buffers(m.codec);
  // The deleters are plain function pointers and cannot capture av, so they ask av_calls again.
  std::unique_ptr<AVPacket, void (*)(AVPacket *)> packet(av->av_packet_alloc(), [](AVPacket *p) { av_calls()->av_packet_free(&p); });
  std::unique_ptr<AVFrame, void (*)(AVFrame *)> frame(av->av_frame_alloc(), [](AVFrame *f) { av_calls()->av_frame_free(&f); });
  if (!packet || !frame) return QTI_ERR_MEMORY;
  bool have = false, done = false, draining = false;
  while (!done) {
    if (!draining) {
      int r = av->av_read_frame(m.format, packet.get());
      if (r < 0) {
        draining = true;
        // A null packet tells the decoder that input has ended, which releases the frames it still
        // holds back; without it the last frames would be lost.
        av->avcodec_send_packet(m.codec, nullptr);
      } else {
        // Packets of other streams are skipped, but each one read still has to be unreferenced.
        if (packet->stream_index == m.stream) av->avcodec_send_packet(m.codec, packet.get());
        av->av_packet_unref(packet.get());
      }
    }
    for (;;) {
      int r = av->avcodec_receive_frame(m.codec, frame.get());
      // The decoder wants more input, so the outer loop reads another packet. Other negative
      // results, including the end of the stream, finish the search.
      if (r == AVERROR(EAGAIN)) break;
      if (r < 0) {
        done = true;
        break;
      }
      int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
      /* the first frame past the time ends the search, unless none came before */
      if (have && pts != AV_NOPTS_VALUE && pts > target) {
        done = true;
        break;
      }
      if (keep(av, frame.get(), out)) have = true;
      // Reached past the target when no earlier frame was kept: this one is used if it converts,
      // and the search ends. A frame without a timestamp does not end it.
      if (pts != AV_NOPTS_VALUE && pts > target) done = true;
      av->av_frame_unref(frame.get());
      if (done) break;
    }
  }
  return have ? 0 : QTI_ERR_DECODE;
}

}  // namespace

// Decodes no picture itself: a still's size comes from its header, a movie's from the opened
// codec. The outputs are written only on success.
int qti_natural_size(const std::string &path, int *width, int *height) {
  std::vector<unsigned char> bytes;
  if (still_signature(path)) {
    t_picture_header header;
    if (!read_file(path, &bytes)) return QTI_ERR_UNREADABLE;
    if (!is_still(bytes, &header)) return QTI_ERR_DECODE;
    /* the side limit of an import, not the format's */
    if (header.width > MAX_SIDE || header.height > MAX_SIDE) return QTI_ERR_TOO_LARGE;
    *width = (int)header.width;
    *height = (int)header.height;
    return 0;
  }
  Movie m;
  if (int err = m.open(path)) return err;
  *width = m.codec->width;
  *height = m.codec->height;
  return 0;
}

int qti_read_frame(const std::string &path, double ms, QtiFrame *out) {
  if (!still_signature(path)) return read_movie_frame(path, ms, out);
  std::vector<unsigned char> bytes;
  t_picture_header header;
  if (!read_file(path, &bytes)) return QTI_ERR_UNREADABLE;
  if (!is_still(bytes, &header)) return QTI_ERR_DECODE;
  return read_still(bytes, out);
}

}  // namespace zek
