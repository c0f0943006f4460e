/* Image import: a 1920 x 1080 JPEG through qtimage_open against the
   toolkit's JPEG decoder alone on the same bytes (the ratio is the cost of
   the import's own reading, scaling and byte order), and one frame of a
   30-frame movie at a given time. */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <juce_gui_basics/juce_gui_basics.h>

#include "zek/zek.h"
#include "zek/zek_qtimage.h"

namespace {

// Builds its own test material in a temporary folder, a JPEG and a short movie, and times the
// decoding of both. The JPEG bytes are also kept in memory, so the toolkit decoder and
// qtimage_open work on the same picture, one from memory and one from the file. The constructor
// turns the folder into the path number that qtimage_open takes with a file name. Everything is
// made once, on the first call of fixture, and the folder is removed when the program ends.
struct Fixture {
  std::string folder, jpegname = "big.jpg", moviename = "movie.mov";
  juce::MemoryBlock jpeg;
  short path = 0;
  Fixture() {
    zek_kernel_init();
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a literal.
    char templ[] = "/tmp/zekqtibench.XXXXXX";
    folder = mkdtemp(templ);
    juce::Image im(juce::Image::RGB, 1920, 1080, true);
    juce::Graphics g(im);
    g.setGradientFill(juce::ColourGradient(juce::Colours::red, 0, 0, juce::Colours::blue, 1920, 1080, false));
    g.fillAll();
    juce::MemoryOutputStream out(jpeg, false);
    juce::JPEGImageFormat().writeImageToStream(im, out);
    // The stream lets the block grow beyond what was written; flushing trims it, so getSize below
    // is the true length of the JPEG.
    out.flush();
    std::ofstream(folder + "/" + jpegname, std::ios::binary).write((const char *)jpeg.getData(), (long)jpeg.getSize());
    write_movie(folder + "/" + moviename);
    t_pathobject *p = pathobject_newfromstring(folder.c_str());
    path = p ? pathobject_genpath(p) : 0;
    pathobject_free(p);
  }
  ~Fixture() { std::filesystem::remove_all(folder); }
  // Writes 30 frames at 30 per second, one second of film. The order is fixed: the encoder is
  // opened before its parameters are copied to the stream, and the file is opened before the
  // header goes out.
  static void write_movie(const std::string &file) {
    AVFormatContext *fmt = nullptr;
    avformat_alloc_output_context2(&fmt, nullptr, "mov", file.c_str());
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    AVStream *st = avformat_new_stream(fmt, nullptr);
    AVCodecContext *c = avcodec_alloc_context3(codec);
    c->width = 640;
    c->height = 360;
    c->pix_fmt = AV_PIX_FMT_YUVJ420P;
    c->time_base = {1, 30};
    st->time_base = {1, 30};
    if (avcodec_open2(c, codec, nullptr) < 0 || avcodec_parameters_from_context(st->codecpar, c) < 0 ||
        avio_open(&fmt->pb, file.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(fmt, nullptr) < 0) {
      /* the movie benchmark then reports that it has no frame */
      avcodec_free_context(&c);
      if (fmt->pb) avio_closep(&fmt->pb);
      avformat_free_context(fmt);
      return;
    }
    AVFrame *f = av_frame_alloc();
    AVPacket *pkt = av_packet_alloc();
    f->format = c->pix_fmt;
    f->width = c->width;
    f->height = c->height;
    av_frame_get_buffer(f, 0);
    // The pass with i = 30 draws nothing and sends a null frame, which tells the encoder to give
    // up what it still holds.
    for (int i = 0; i <= 30; i++) {
      if (i < 30) {
        // The encoder may still refer to the last frame's buffer; this makes a private copy if so,
        // before the pixels are overwritten.
        av_frame_make_writable(f);
        // Each plane gets one flat value, so frames differ: luma is 0 in frame 0 and 232 in frame
        // 29. The two chroma planes are half as wide and high. Rows are reached by linesize, which
        // may be larger than the width.
        for (int p = 0; p < 3; p++)
          for (int y = 0; y < (p ? 180 : 360); y++)
            memset(f->data[p] + y * f->linesize[p], (i * 8 + p * 40) & 255, (size_t)(p ? 320 : 640));
        f->pts = i;
      }
      avcodec_send_frame(c, i < 30 ? f : nullptr);
      while (avcodec_receive_packet(c, pkt) == 0) {
        pkt->duration = 1;
        // Writing the header may have changed the stream's time base. If it became 1/15360, say,
        // pts 15 turns into 7680.
        av_packet_rescale_ts(pkt, c->time_base, st->time_base);
        pkt->stream_index = st->index;
        av_interleaved_write_frame(fmt, pkt);
      }
    }
    // The trailer writes the index that a mov file needs to be read, so it must precede closing
    // the file.
    av_write_trailer(fmt);
    av_packet_free(&pkt);
    av_frame_free(&f);
    avcodec_free_context(&c);
    avio_closep(&fmt->pb);
    avformat_free_context(fmt);
  }
};

Fixture &fixture() {
  static Fixture f;
  return f;
}

void BM_ToolkitJpegDecode(benchmark::State &state) {
  Fixture &f = fixture();
  for (auto _ : state) {
    // Reads the block in place without a copy; a new stream each pass starts again at the first
    // byte.
    juce::MemoryInputStream in(f.jpeg, false);
    juce::Image im = juce::JPEGImageFormat().decodeImage(in);
    benchmark::DoNotOptimize(im.getWidth());
  }
}
BENCHMARK(BM_ToolkitJpegDecode)->Unit(benchmark::kMillisecond);

void BM_QtimageOpenJpeg(benchmark::State &state) {
  Fixture &f = fixture();
  for (auto _ : state) {
    void *image = nullptr;
    short err = qtimage_open(f.jpegname.data(), f.path, &image, nullptr);
    if (err || !image) state.SkipWithError("qtimage_open failed");
    sketch_native_image_free((t_sketch_native_image *)image);
  }
}
BENCHMARK(BM_QtimageOpenJpeg)->Unit(benchmark::kMillisecond);

void BM_MovieFrameAtTime(benchmark::State &state) {
  Fixture &f = fixture();
  void *o = qti_extra_new();
  qti_extra_time_set(o, (double)state.range(0));
  for (auto _ : state) {
    void *image = nullptr;
    if (qtimage_open(f.moviename.data(), f.path, &image, o) || !image) state.SkipWithError("no frame");
    sketch_native_image_free((t_sketch_native_image *)image);
  }
  qti_extra_free(o);
}
BENCHMARK(BM_MovieFrameAtTime)->Arg(0)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
