/* Scenes drawn once through our drawing API and once through cairo, by the
   same description: a small painter interface with both behind it. */
#ifndef ZEK_TESTS_GRAPHICS_REFERENCE_SCENES_H
#define ZEK_TESTS_GRAPHICS_REFERENCE_SCENES_H

#include <cairo.h>

#include <functional>
#include <vector>

#include "graphics/drawing/jgraphics_internal.h"

/* Lets one scene description be drawn by two libraries: a scene calls a Painter, and one subclass
   passes the calls to jgraphics, the other to cairo. Neither painter keeps drawing state of its
   own; path, source, pen and transform live in the context it was given, so calls take effect in
   the order the scene makes them, with colour, width and transform set before the fill or stroke
   that uses them. Gradients and images are built, made the current source and released within one
   call. Where the two libraries take different arguments, as for radial gradients and rounded
   rectangles, the painter converts them. */
struct Stop {
  double offset, r, g, b, a;
};

/* Numbers reach both painters unchanged, so an argument has to mean the same to both: angles are
   in radians, and cap and join are plain integers that CairoPainter turns into cairo's enums. */
class Painter {
 public:
  virtual ~Painter() = default;
  virtual void move_to(double x, double y) = 0;
  virtual void line_to(double x, double y) = 0;
  virtual void curve_to(double x1, double y1, double x2, double y2, double x3, double y3) = 0;
  virtual void close() = 0;
  /* In cairo an arc runs from a1 towards larger angles and arc_negative towards smaller ones, so
     the same pair of angles gives complementary parts of the circle. With a current point, a line
     to the arc's start is added first. */
  virtual void arc(double xc, double yc, double r, double a1, double a2) = 0;
  virtual void arc_negative(double xc, double yc, double r, double a1, double a2) = 0;
  virtual void rectangle(double x, double y, double w, double h) = 0;
  /* ow and oh are the full width and height of the corner ovals, not radii: 40 and 24 give corners
     with radii 20 and 12. */
  virtual void rounded(double x, double y, double w, double h, double ow, double oh) = 0;
  virtual void rgba(double r, double g, double b, double a) = 0;
  /* Stop offsets run from 0 at (x1, y1) to 1 at (x2, y2). */
  virtual void linear(double x1, double y1, double x2, double y2, const std::vector<Stop> &stops) = 0;
  /* one circle: centre and radius */
  virtual void radial(double cx, double cy, double r, const std::vector<Stop> &stops) = 0;
  /* a tiled image pattern of w x h premultiplied ARGB pixels */
  virtual void image(const std::vector<uint32_t> &pixels, int w, int h) = 0;
  virtual void fill() = 0;
  virtual void stroke() = 0;
  virtual void width(double w) = 0;
  /* 0 is butt, 1 is round, and CairoPainter takes every other value as square. */
  virtual void cap(int c) = 0;
  /* 0 is miter, 1 is round, and CairoPainter takes every other value as bevel. */
  virtual void join(int j) = 0;
  /* Lengths alternate between drawn and skipped; both painters start the pattern at offset 0. */
  virtual void dash(const std::vector<double> &d) = 0;
  virtual void even_odd(bool on) = 0;
  virtual void translate(double x, double y) = 0;
  virtual void scale(double x, double y) = 0;
  virtual void rotate(double a) = 0;
  virtual void save() = 0;
  virtual void restore() = 0;
};

class OurPainter : public Painter {
 public:
  /* The context is borrowed: the caller creates and destroys it, and it must outlive the painter's
     calls. */
  explicit OurPainter(t_jgraphics *g) : g_(g) {}
  void move_to(double x, double y) override { jgraphics_move_to(g_, x, y); }
  void line_to(double x, double y) override { jgraphics_line_to(g_, x, y); }
  void curve_to(double x1, double y1, double x2, double y2, double x3, double y3) override {
    jgraphics_curve_to(g_, x1, y1, x2, y2, x3, y3);
  }
  void close() override { jgraphics_close_path(g_); }
  void arc(double xc, double yc, double r, double a1, double a2) override { jgraphics_arc(g_, xc, yc, r, a1, a2); }
  void arc_negative(double xc, double yc, double r, double a1, double a2) override {
    jgraphics_arc_negative(g_, xc, yc, r, a1, a2);
  }
  void rectangle(double x, double y, double w, double h) override { jgraphics_rectangle(g_, x, y, w, h); }
  void rounded(double x, double y, double w, double h, double ow, double oh) override {
    jgraphics_rectangle_rounded(g_, x, y, w, h, ow, oh);
  }
  void rgba(double r, double g, double b, double a) override { jgraphics_set_source_rgba(g_, r, g, b, a); }
  void linear(double x1, double y1, double x2, double y2, const std::vector<Stop> &stops) override {
    set(jgraphics_pattern_create_linear(x1, y1, x2, y2), stops);
  }
  /* The second point is passed as (cx + r, cy), on the rim of the circle, while the cairo painter
     passes the centre twice. For centre (64, 64) and radius 50 the call gets 64, 64, 0, 114, 64,
     50. */
  void radial(double cx, double cy, double r, const std::vector<Stop> &stops) override {
    set(jgraphics_pattern_create_radial(cx, cy, 0, cx + r, cy, r), stops);
  }
  void image(const std::vector<uint32_t> &pixels, int w, int h) override {
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, w, h);
    /* Each pixel is addressed through getPixelPointer, so the copy does not depend on how long the
       image's rows are in memory. */
    juce::Image::BitmapData data(*s->image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) *(uint32_t *)data.getPixelPointer(x, y) = pixels[(size_t)(y * w + x)];
    jgraphics_set_source_surface(g_, s);
    jgraphics_surface_destroy(s);
  }
  void fill() override { jgraphics_fill(g_); }
  void stroke() override { jgraphics_stroke(g_); }
  void width(double w) override { jgraphics_set_line_width(g_, w); }
  void cap(int c) override { jgraphics_set_line_cap(g_, c); }
  void join(int j) override { jgraphics_set_line_join(g_, j); }
  void dash(const std::vector<double> &d) override { jgraphics_set_dash(g_, d.data(), (long)d.size(), 0); }
  void even_odd(bool on) override { jgraphics_set_fill_rule(g_, on ? 1 : 0); }
  void translate(double x, double y) override { jgraphics_translate(g_, x, y); }
  void scale(double x, double y) override { jgraphics_scale(g_, x, y); }
  void rotate(double a) override { jgraphics_rotate(g_, a); }
  void save() override { jgraphics_save(g_); }
  void restore() override { jgraphics_restore(g_); }

 private:
  /* Takes over p: the caller hands in a fresh pattern and must not use it afterwards, as it is
     destroyed here once it has been made the source. */
  void set(t_jpattern *p, const std::vector<Stop> &stops) {
    for (const Stop &s : stops) jgraphics_pattern_add_color_stop_rgba(p, s.offset, s.r, s.g, s.b, s.a);
    jgraphics_set_source(g_, p);
    jgraphics_pattern_destroy(p);
  }
  t_jgraphics *g_;
};

/* Holds the cairo context without taking a reference, so the context must outlive the painter's
   calls. A cairo error stays in the context and turns later drawing into nothing, which then shows
   up as a difference in the pixels. */
class CairoPainter : public Painter {
 public:
  explicit CairoPainter(cairo_t *cr) : cr_(cr) {}
  void move_to(double x, double y) override { cairo_move_to(cr_, x, y); }
  void line_to(double x, double y) override { cairo_line_to(cr_, x, y); }
  void curve_to(double x1, double y1, double x2, double y2, double x3, double y3) override {
    cairo_curve_to(cr_, x1, y1, x2, y2, x3, y3);
  }
  void close() override { cairo_close_path(cr_); }
  void arc(double xc, double yc, double r, double a1, double a2) override { cairo_arc(cr_, xc, yc, r, a1, a2); }
  void arc_negative(double xc, double yc, double r, double a1, double a2) override {
    cairo_arc_negative(cr_, xc, yc, r, a1, a2);
  }
  void rectangle(double x, double y, double w, double h) override { cairo_rectangle(cr_, x, y, w, h); }
  /* corner ellipses of the full oval size, as our rounded rectangle has them */
  void rounded(double x, double y, double w, double h, double ow, double oh) override {
    const double pi = 3.14159265358979323846;
    /* An elliptical corner is a unit-circle arc drawn under a scale of ow / 2 by oh / 2. Both must
       be non-zero, since cairo puts the context into an error state on a scale by zero. */
    auto corner = [&](double cx, double cy, double a1, double a2) {
      /* cairo transforms path points as they are added, so restoring the matrix keeps the ellipse
         in the path while a later stroke still gets an undistorted pen. */
      cairo_save(cr_);
      cairo_translate(cr_, cx, cy);
      cairo_scale(cr_, ow / 2, oh / 2);
      cairo_arc(cr_, 0, 0, 1, a1, a2);
      cairo_restore(cr_);
    };
    /* Without a new sub-path the first arc would be joined by a line to whatever point was current
       before. */
    cairo_new_sub_path(cr_);
    /* The corners go top left, top right, bottom right, bottom left, and cairo's line from one arc
       to the next makes each straight side. For rounded(10, 20, 108, 80, 40, 24) the first arc is
       centred on (30, 32) and ends at (30, 20); the second is centred on (98, 32) and starts at
       (98, 20), which gives the top edge. */
    corner(x + ow / 2, y + oh / 2, pi, 1.5 * pi);
    corner(x + w - ow / 2, y + oh / 2, 1.5 * pi, 2 * pi);
    corner(x + w - ow / 2, y + h - oh / 2, 0, 0.5 * pi);
    corner(x + ow / 2, y + h - oh / 2, 0.5 * pi, pi);
    cairo_close_path(cr_);
  }
  void rgba(double r, double g, double b, double a) override { cairo_set_source_rgba(cr_, r, g, b, a); }
  void linear(double x1, double y1, double x2, double y2, const std::vector<Stop> &stops) override {
    set(cairo_pattern_create_linear(x1, y1, x2, y2), stops);
  }
  void radial(double cx, double cy, double r, const std::vector<Stop> &stops) override {
    set(cairo_pattern_create_radial(cx, cy, 0, cx, cy, r), stops);
  }
  void image(const std::vector<uint32_t> &pixels, int w, int h) override {
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    /* cairo wants a flush before its pixels are touched directly and a mark_dirty afterwards, or
       it may go on using what it held before. */
    cairo_surface_flush(s);
    unsigned char *data = cairo_image_surface_get_data(s);
    /* Rows are stepped by cairo's stride in bytes, which need not equal w * 4. */
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) *(uint32_t *)(data + y * stride + x * 4) = pixels[(size_t)(y * w + x)];
    cairo_surface_mark_dirty(s);
    cairo_pattern_t *p = cairo_pattern_create_for_surface(s);
    /* cairo's default for surface patterns is transparent outside the image; repeating makes the
       small tile cover the whole shape. */
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    /* Nearest sampling keeps the tile's pixels unblended. */
    cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
    cairo_set_source(cr_, p);
    /* The context now holds its own reference to the pattern, and the pattern one to the surface,
       so both local references can go. */
    cairo_pattern_destroy(p);
    cairo_surface_destroy(s);
  }
  void fill() override { cairo_fill(cr_); }
  void stroke() override { cairo_stroke(cr_); }
  void width(double w) override { cairo_set_line_width(cr_, w); }
  void cap(int c) override {
    cairo_set_line_cap(cr_, c == 0 ? CAIRO_LINE_CAP_BUTT : c == 1 ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_SQUARE);
  }
  void join(int j) override {
    cairo_set_line_join(cr_, j == 0 ? CAIRO_LINE_JOIN_MITER : j == 1 ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_BEVEL);
  }
  /* An empty list gives a count of 0, which turns dashing off in cairo. */
  void dash(const std::vector<double> &d) override { cairo_set_dash(cr_, d.data(), (int)d.size(), 0); }
  void even_odd(bool on) override {
    cairo_set_fill_rule(cr_, on ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  }
  void translate(double x, double y) override { cairo_translate(cr_, x, y); }
  void scale(double x, double y) override { cairo_scale(cr_, x, y); }
  void rotate(double a) override { cairo_rotate(cr_, a); }
  void save() override { cairo_save(cr_); }
  void restore() override { cairo_restore(cr_); }

 private:
  /* Takes over p in the same way as the other painter's helper: the context's reference keeps the
     pattern alive after the destroy. */
  void set(cairo_pattern_t *p, const std::vector<Stop> &stops) {
    for (const Stop &s : stops) cairo_pattern_add_color_stop_rgba(p, s.offset, s.r, s.g, s.b, s.a);
    /* Beyond the last stop the end colour goes on: a gradient of radius 50 filling a circle of
       radius 60 has a plain outer ring. */
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_set_source(cr_, p);
    cairo_pattern_destroy(p);
  }
  cairo_t *cr_;
};

#endif
