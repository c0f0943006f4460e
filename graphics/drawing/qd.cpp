/* The older drawing style over a drawing context.  The state owns
   nothing; polygons and regions are recorded in the context's current
   path and handed out as path copies. */
#include "zek/zek_qd.h"

#include <cmath>
#include <cstddef>

#include "graphics/drawing/jgraphics_internal.h"
#include "kernel/objects/upcalls.h"
#include "zek/zek_jpatcher_helpers.h"

// Keeps a pen, colours and a recording flag on top of a drawing context and turns each drawing
// call into path, fill and stroke calls on it. Shapes are drawn with the context's source colour,
// which the foreground setters update at once, while the background colour is only stored until an
// erase needs it. Between an open and a close call, pen moves and lines add to the context's path
// instead of being drawn, and closing returns a copy that the caller must destroy. Integer
// rectangles are mostly widened to doubles and passed to the same code as floating ones.
static_assert(sizeof(Point) == 4 && offsetof(Point, v) == 0 && offsetof(Point, h) == 2, "Point layout");
static_assert(sizeof(Rect) == 8 && offsetof(Rect, left) == 2 && offsetof(Rect, right) == 6, "Rect layout");
static_assert(sizeof(RGBColor) == 6, "RGBColor layout");
// The record's layout is fixed byte for byte, so moving or resizing a field stops the build here.
// The offsets follow from the sizes: a colour is four doubles, so q_forecolor at 56 puts
// q_backcolor at 88 and q_penwidth at 120.
static_assert(offsetof(t_qd, q_penh) == sizeof(t_object) && offsetof(t_qd, q_graphics) == 48 &&
                  offsetof(t_qd, q_forecolor) == 56 && offsetof(t_qd, q_backcolor) == 88 &&
                  offsetof(t_qd, q_penwidth) == 120 && offsetof(t_qd, q_recording) == 136 &&
                  offsetof(t_qd, q_reserved1) == 144 && offsetof(t_qd, q_reserved2) == 160 &&
                  offsetof(t_qd, q_reserved3) == 164 && offsetof(t_qd, q_opcolor) == 176 && sizeof(t_qd) == 208,
              "t_qd layout");

namespace {

t_class *s_qd_class;

constexpr double kDegrees = M_PI / 180;

/* Truncated toward zero like the 16-bit fields always were; values past
   their range stop at its ends instead of being undefined. */
short to_short(double d) {
  // Only NaN differs from itself. It is caught first because it would pass both range tests below
  // and reach the cast.
  if (!(d == d)) return 0;
  if (d <= -32768) return -32768;
  if (d >= 32767) return 32767;
  return (short)d;
}

unsigned short to_component(double c) {
  if (!(c > 0)) return 0; /* NaN too */
  if (c >= 1) return 65535;
  // Rounds to nearest: 0.5 gives 32767.5 + 0.5 = 32768.
  return (unsigned short)(c * 65535 + 0.5);
}

t_rect trect(const Rect *r) {
  t_rect t;
  qd_RectToTRect(r, &t);
  return t;
}

// Angles come in degrees, with 0 at the top and not at the right, hence the added 3 * pi / 2.
// Start 0 with arc 90 runs from 3 * pi / 2 to 2 * pi. The inset shortens both radii so that a
// stroke of twice that width stays inside r.
void add_arc(t_qd *q, const t_rect &r, double start, double arc, double inset) {
  double cx = r.x + r.width / 2, cy = r.y + r.height / 2;
  double rx = r.width / 2 - inset, ry = r.height / 2 - inset;
  double a1 = start * kDegrees + 3 * M_PI / 2, a2 = a1 + arc * kDegrees;
  /* a negative arc runs counter-clockwise: the wedge it names, not its complement */
  if (arc < 0) jgraphics_ovalarc_negative(q->q_graphics, cx, cy, rx, ry, a1, a2);
  else jgraphics_ovalarc(q->q_graphics, cx, cy, rx, ry, a1, a2);
}

// Adds a pie slice to the path: the arc, a line from its end to the centre, and the closing line
// back to its start. The caller fills or strokes it.
void wedge(t_qd *q, const Rect *r, double start, double arc) {
  t_rect t = trect(r);
  add_arc(q, t, start, arc, 0);
  jgraphics_line_to(q->q_graphics, t.x + t.width / 2, t.y + t.height / 2);
  jgraphics_close_path(q->q_graphics);
}

// A second open while either kind is recording is ignored, so it cannot wipe the path gathered so
// far.
void open_recording(t_qd *q, short kind) {
  if (q->q_recording) return;
  q->q_recording = kind;
  jgraphics_new_path(q->q_graphics);
}

t_jpath *close_recording(t_qd *q, short kind) {
  // Closing the wrong kind, or closing when nothing is open, returns null and leaves any running
  // recording as it is.
  if (q->q_recording != kind) return nullptr;
  jgraphics_close_path(q->q_graphics);
  // A copy, because the context's own path is replaced by the next shape. The caller owns it and
  // releases it with qd_KillPoly or qd_DisposeRgn.
  t_jpath *p = jgraphics_copy_path(q->q_graphics);
  if (kind == 1) q->q_reserved2 = 0;
  q->q_recording = 0;
  return p;
}

// Starts a new path in the context, which would discard a recording in progress. The shape p is
// only read and stays with the caller, so it can be drawn again.
void draw_path(t_qd *q, t_jpath *p, bool fill) {
  jgraphics_new_path(q->q_graphics);
  jgraphics_append_path(q->q_graphics, p);
  if (fill) jgraphics_fill(q->q_graphics);
  else jgraphics_stroke(q->q_graphics);
}

}  // namespace

/* state */

extern "C" void qd_initclass(void) {
  // The class is created once; after a failure the pointer stays null and the next qd_new tries
  // again.
  if (s_qd_class) return;
  t_class *c = class_new("qd", (method)qd_new, nullptr, sizeof(t_qd), nullptr, ATOM_UNTYPED, 0);
  if (!c) return;
  class_register(gensym("nobox"), c);
  s_qd_class = c;
}

extern "C" t_qd *qd_new(t_jgraphics *g) {
  qd_initclass();
  if (!s_qd_class) return nullptr;
  auto *q = (t_qd *)object_alloc(s_qd_class);
  if (!q) return nullptr;
  // Set here because qd_initialize leaves these fields alone; a later reset therefore keeps the
  // alpha of the op colour.
  q->q_opcolor.alpha = 0;
  q->q_reserved3[0] = q->q_reserved3[1] = q->q_reserved3[2] = 0;
  qd_initialize(q, g);
  return q;
}

// Resets the record only and makes no call on the context, so the context's source colour stays
// what it was until a foreground setter runs. The object header is not touched either, so a record
// held by value can be initialized too.
extern "C" void qd_initialize(t_qd *q, t_jgraphics *g) {
  q->q_penh = q->q_penv = 0;
  q->q_graphics = g;
  q->q_forecolor = {0, 0, 0, 1};
  q->q_backcolor = {0, 0, 0, 1};
  q->q_penwidth = q->q_penheight = 1;
  q->q_recording = 0;
  q->q_reserved1[0] = q->q_reserved1[1] = 0;
  q->q_reserved2 = 0;
  q->q_opcolor.red = q->q_opcolor.green = q->q_opcolor.blue = 0;
}

/* The object header is not drawing state: a record held by value must not
   give its header to an object, nor take one. */
extern "C" void qd_copystate(t_qd *dst, const t_qd *src) {
  // q_graphics is deliberately absent from the list: dst goes on drawing into its own context. The
  // foreground colour is copied as data only and is not made that context's source.
  dst->q_penh = src->q_penh;
  dst->q_penv = src->q_penv;
  dst->q_forecolor = src->q_forecolor;
  dst->q_backcolor = src->q_backcolor;
  dst->q_penwidth = src->q_penwidth;
  dst->q_penheight = src->q_penheight;
  dst->q_recording = src->q_recording;
  dst->q_reserved1[0] = src->q_reserved1[0];
  dst->q_reserved1[1] = src->q_reserved1[1];
  for (int i = 0; i < 3; i++) dst->q_reserved3[i] = src->q_reserved3[i];
  dst->q_opcolor = src->q_opcolor;
}

/* pen */

extern "C" void qd_PenNormal(t_qd *q) { q->q_penwidth = q->q_penheight = 1; }
extern "C" void qd_PenSize(t_qd *q, double width, double height) {
  q->q_penwidth = width;
  q->q_penheight = height;
}
extern "C" void qd_GetPenSize(t_qd *q, double *width, double *height) {
  if (width) *width = q->q_penwidth;
  if (height) *height = q->q_penheight;
}
extern "C" void qd_GetPenLoc(t_qd *q, double *h, double *v) {
  if (h) *h = q->q_penh;
  if (v) *v = q->q_penv;
}

// Outside a recording this only remembers the position; nothing reaches the context until a line
// is drawn from it.
extern "C" void qd_MoveTo(t_qd *q, double h, double v) {
  if (q->q_recording) jgraphics_move_to(q->q_graphics, h, v);
  q->q_penh = h;
  q->q_penv = v;
}
extern "C" void qd_Move(t_qd *q, double dh, double dv) { qd_MoveTo(q, q->q_penh + dh, q->q_penv + dv); }

// Draws or records one line without moving the pen; qd_LineTo does that itself.
extern "C" void qd_LineSegment(t_qd *q, double x1, double y1, double x2, double y2) {
  t_jgraphics *g = q->q_graphics;
  // A recorded outline keeps the exact coordinates, without the half-pen shift used for drawing.
  if (q->q_recording) {
    jgraphics_move_to(g, x1, y1);
    jgraphics_line_to(g, x2, y2);
    return;
  }
  /* the pen hangs right and below the point: a 1-wide line covers its pixels */
  double p = q->q_penwidth / 2;
  jgraphics_new_path(g);
  jgraphics_move_to(g, x1 + p, y1 + p);
  jgraphics_line_to(g, x2 + p, y2 + p);
  jgraphics_set_line_width(g, q->q_penwidth);
  // Square caps add half the pen width at each end, so a 1-wide line from (0,0) to (10,0) runs
  // from 0.5 to 10.5 and covers x from 0 to 11, eleven whole pixels. A slanted line gets round
  // caps.
  jgraphics_set_line_cap(g, (x1 == x2 || y1 == y2) ? JGRAPHICS_LINE_CAP_SQUARE : JGRAPHICS_LINE_CAP_ROUND);
  jgraphics_stroke(g);
}

extern "C" void qd_LineTo(t_qd *q, double h, double v) {
  if (q->q_recording) jgraphics_line_to(q->q_graphics, h, v);
  else qd_LineSegment(q, q->q_penh, q->q_penv, h, v);
  // Updated in both modes, so relative moves and lines also work while recording.
  q->q_penh = h;
  q->q_penv = v;
}
extern "C" void qd_Line(t_qd *q, double dh, double dv) { qd_LineTo(q, q->q_penh + dh, q->q_penv + dv); }

/* colours */

extern "C" void qd_SetForeJColor(t_qd *q, const t_jrgba *c) {
  // Stored as well as sent to the context, because an erase changes the source and needs this
  // value to put it back.
  q->q_forecolor = *c;
  jgraphics_set_source_jrgba(q->q_graphics, c);
}
// Takes effect at the next erase; the context is not told.
extern "C" void qd_SetBackJColor(t_qd *q, const t_jrgba *c) { q->q_backcolor = *c; }
extern "C" void qd_SetOpJColor(t_qd *q, const t_jrgba *c) { q->q_opcolor = *c; }
extern "C" void qd_GetForeJColor(t_qd *q, t_jrgba *c) { *c = q->q_forecolor; }
extern "C" void qd_GetBackJColor(t_qd *q, t_jrgba *c) { *c = q->q_backcolor; }
extern "C" void qd_GetOpJColor(t_qd *q, t_jrgba *c) { *c = q->q_opcolor; }

// 65535 maps to 1.0. The integer colour has no alpha, so the result is opaque, which also holds
// for an op colour set through qd_OpColor.
extern "C" void qd_RGBColorToJRGBA(const RGBColor *in, t_jrgba *out) {
  const double k = 1.0 / 65535;
  *out = {in->red * k, in->green * k, in->blue * k, 1};
}

/* Clamped first: 1.5 is full scale, not a wrapped 32767. */
extern "C" void qd_JRGBAToRGBColor(const t_jrgba *in, RGBColor *out) {
  out->red = to_component(in->red);
  out->green = to_component(in->green);
  out->blue = to_component(in->blue);
}

extern "C" void qd_RGBForeColor(t_qd *q, const RGBColor *c) {
  t_jrgba j;
  qd_RGBColorToJRGBA(c, &j);
  qd_SetForeJColor(q, &j);
}
extern "C" void qd_RGBBackColor(t_qd *q, const RGBColor *c) { qd_RGBColorToJRGBA(c, &q->q_backcolor); }
extern "C" void qd_OpColor(t_qd *q, const RGBColor *c) { qd_RGBColorToJRGBA(c, &q->q_opcolor); }
extern "C" void qd_GetForeColor(t_qd *q, RGBColor *c) { qd_JRGBAToRGBColor(&q->q_forecolor, c); }
extern "C" void qd_GetBackColor(t_qd *q, RGBColor *c) { qd_JRGBAToRGBColor(&q->q_backcolor, c); }
extern "C" void qd_GetPortOpColor(t_qd *q, RGBColor *c) { qd_JRGBAToRGBColor(&q->q_opcolor, c); }

/* Indices outside the tables leave the colour as it was. */
static constexpr long kBoxColors = 16, kPaletteColors = 48;

extern "C" void qd_BoxcolorIndexForeColor(t_qd *q, long index) {
  // Box colours count from 1 to 16, while the palette functions below count from 0 to 47.
  if (index < 1 || index > kBoxColors) return;
  t_jrgba c;
  // c has no initial value, so it is used only when the lookup reports success.
  if (zek::up::set_jrgba_from_boxcolor_index(index, &c)) qd_SetForeJColor(q, &c);
}
extern "C" void qd_IndexForeColor(t_qd *q, long index) {
  if (index < 0 || index >= kPaletteColors) return;
  t_jrgba c;
  if (zek::up::set_jrgba_from_palette_index((short)index, &c)) qd_SetForeJColor(q, &c);
}
extern "C" void qd_IndexBackColor(t_qd *q, long index) {
  if (index < 0 || index >= kPaletteColors) return;
  zek::up::set_jrgba_from_palette_index((short)index, &q->q_backcolor);
}
extern "C" void qd_Black(t_qd *q) {
  t_jrgba c = {0, 0, 0, 1};
  qd_SetForeJColor(q, &c);
}
extern "C" void qd_White(t_qd *q) {
  t_jrgba c = {1, 1, 1, 1};
  qd_SetForeJColor(q, &c);
}

/* pixels: outside the surface nothing is written and black is read */

extern "C" void qd_SetCPixel(t_jsurface *s, short x, short y, const RGBColor *c) {
  if (!s || !s->image || !c) return;
  juce::Image &im = *s->image;
  if (x < 0 || y < 0 || x >= im.getWidth() || y >= im.getHeight()) return;
  // Scales 16 bits to 8 with rounding: 32768 gives 128 and 65535 gives 255. The largest sum, 65535
  // * 255 + 32767, still fits in 32 unsigned bits.
  auto byte = [](unsigned short v) { return (juce::uint8)((v * 255u + 32767u) / 65535u); };
  im.setPixelAt(x, y, juce::Colour(byte(c->red), byte(c->green), byte(c->blue), (juce::uint8)255));
}

extern "C" void qd_GetCPixel(t_jsurface *s, double x, double y, RGBColor *c) {
  if (!c) return;
  *c = {0, 0, 0};
  // Written as a negated test so that NaN coordinates fail it and read black. A value between -1
  // and 0 passes, since the cast below truncates it to pixel 0.
  if (!s || !s->image || !(x > -1 && y > -1)) return;
  juce::Image &im = *s->image;
  if (x >= im.getWidth() || y >= im.getHeight()) return;
  // Multiplying by 257 spreads 8 bits over the full 16, so 255 becomes 65535. Writing the result
  // back with qd_SetCPixel gives the same byte.
  juce::Colour p = im.getPixelAt((int)x, (int)y);
  *c = {(unsigned short)(p.getRed() * 257), (unsigned short)(p.getGreen() * 257),
        (unsigned short)(p.getBlue() * 257)};
}

/* points and rectangles */

extern "C" void qd_PointToTPt(Point p, t_pt *out) { *out = {(double)p.h, (double)p.v}; }
extern "C" void qd_TPtToPoint(t_pt p, Point *out) {
  // Adding a half before the truncation rounds positive values to nearest: 2.6 becomes 3.1, then
  // 3.
  out->h = to_short(p.x + 0.5);
  out->v = to_short(p.y + 0.5);
}
// Takes edges but stores a size: 10, 20, 50, 80 becomes an origin of 10, 20 with width 40 and
// height 60.
extern "C" t_rect *qd_SetTRect(t_rect *r, double left, double top, double right, double bottom) {
  *r = {left, top, right - left, bottom - top};
  return r;
}
// Each side moves by the inset, so the size shrinks by twice as much; negative values grow the
// rectangle. There is no lower limit, so an inset past half the size gives a negative width or
// height.
extern "C" t_rect *qd_InsetTRect(t_rect *r, double dx, double dy) {
  r->x += dx;
  r->y += dy;
  r->width -= 2 * dx;
  r->height -= 2 * dy;
  return r;
}
extern "C" t_rect *qd_OffsetTRect(t_rect *r, double dx, double dy) {
  r->x += dx;
  r->y += dy;
  return r;
}
extern "C" long qd_EqualTRect(const t_rect *a, const t_rect *b) {
  return a->x == b->x && a->y == b->y && a->width == b->width && a->height == b->height;
}
// All four edges count as inside, so a point on an edge shared by two rectangles is in both.
// qd_PtInRect follows the same rule.
extern "C" long qd_TPtInTRect(t_pt p, const t_rect *r) {
  return r->x <= p.x && p.x <= r->x + r->width && r->y <= p.y && p.y <= r->y + r->height;
}
extern "C" void qd_SetRect(Rect *r, short left, short top, short right, short bottom) {
  r->left = left;
  r->top = top;
  r->right = right;
  r->bottom = bottom;
}
extern "C" void qd_InsetRect(Rect *r, short dh, short dv) {
  r->top = (short)(r->top + dv);
  r->left = (short)(r->left + dh);
  r->right = (short)(r->right - dh);
  r->bottom = (short)(r->bottom - dv);
}
extern "C" void qd_OffsetRect(Rect *r, short dh, short dv) {
  r->top = (short)(r->top + dv);
  r->bottom = (short)(r->bottom + dv);
  r->left = (short)(r->left + dh);
  r->right = (short)(r->right + dh);
}
extern "C" long qd_EqualRect(const Rect *a, const Rect *b) {
  return a->top == b->top && a->left == b->left && a->bottom == b->bottom && a->right == b->right;
}
extern "C" long qd_PtInRect(Point p, const Rect *r) {
  return r->left <= p.h && p.h <= r->right && r->top <= p.v && p.v <= r->bottom;
}
// Truncates the edges, not the size: x 1.6 with width 2.6 gives left 1 and right 4, so the result
// is 3 wide.
extern "C" void qd_TRectToRect(const t_rect *in, Rect *out) {
  out->left = to_short(in->x);
  out->top = to_short(in->y);
  out->bottom = to_short(in->y + in->height);
  out->right = to_short(in->x + in->width);
}
// The subtraction is done in int, so even a rectangle from -32768 to 32767 gets its true width of
// 65535.
extern "C" void qd_RectToTRect(const Rect *in, t_rect *out) {
  *out = {(double)in->left, (double)in->top, (double)(in->right - in->left), (double)(in->bottom - in->top)};
}
// Keeps only the size and moves the rectangle to the origin, so the width is truncated by itself,
// unlike in qd_TRectToRect.
extern "C" void qd_TRectToRectZero(const t_rect *in, Rect *out) {
  out->top = out->left = 0;
  out->right = to_short(in->width);
  out->bottom = to_short(in->height);
}
extern "C" void qd_TRectToTRectZero(const t_rect *in, t_rect *out) { *out = {0, 0, in->width, in->height}; }

/* shapes */

extern "C" void qd_PaintTRect(t_qd *q, const t_rect *r) {
  jgraphics_rectangle_fill_fast(q->q_graphics, r->x, r->y, r->width, r->height);
}
extern "C" void qd_PaintRect(t_qd *q, const Rect *r) {
  t_rect t = trect(r);
  qd_PaintTRect(q, &t);
}
extern "C" void qd_EraseTRect(t_qd *q, const t_rect *r) {
  // Filling uses the context's source, so the background colour has to be installed first and the
  // foreground put back afterwards. Without the restore, later shapes would be drawn in the
  // background colour.
  jgraphics_set_source_jrgba(q->q_graphics, &q->q_backcolor);
  jgraphics_rectangle_fill_fast(q->q_graphics, r->x, r->y, r->width, r->height);
  t_jrgba fore = q->q_forecolor;
  qd_SetForeJColor(q, &fore);
}
extern "C" void qd_EraseRect(t_qd *q, const Rect *r) {
  t_rect t = trect(r);
  qd_EraseTRect(q, &t);
}
extern "C" void qd_FrameRect(t_qd *q, const Rect *r) {
  t_rect t = trect(r);
  jgraphics_rectangle_draw_fast(q->q_graphics, t.x, t.y, t.width, t.height, q->q_penwidth);
}
extern "C" void qd_PaintTOval(t_qd *q, const t_rect *r) {
  jgraphics_ellipse(q->q_graphics, r->x, r->y, r->width, r->height);
  jgraphics_fill(q->q_graphics);
}
extern "C" void qd_PaintOval(t_qd *q, const Rect *r) {
  t_rect t = trect(r);
  qd_PaintTOval(q, &t);
}
extern "C" void qd_FrameOval(t_qd *q, const Rect *r) {
  t_rect t = trect(r);
  double p = q->q_penwidth / 2;
  // A stroke is centred on its path, so moving the path in by half the pen keeps the frame inside
  // the rectangle. With a pen of 2, a box from 0 to 10 gives an oval from 1 to 9 whose stroke
  // reaches back out to 0 and 10.
  qd_InsetTRect(&t, p, p);
  jgraphics_ellipse(q->q_graphics, t.x, t.y, t.width, t.height);
  jgraphics_set_line_width(q->q_graphics, q->q_penwidth);
  jgraphics_stroke(q->q_graphics);
}
extern "C" void qd_PaintArc(t_qd *q, const Rect *r, double start, double arc) {
  wedge(q, r, start, arc);
  jgraphics_fill(q->q_graphics);
}
extern "C" void qd_FramePie(t_qd *q, const Rect *r, double start, double arc) {
  wedge(q, r, start, arc);
  jgraphics_stroke(q->q_graphics);
}
extern "C" void qd_FrameArc(t_qd *q, const Rect *r, double start, double arc) {
  // Half the pen goes in as the inset, which keeps the stroke within the rectangle. Only the curve
  // is drawn, with no lines to the centre as in qd_FramePie.
  add_arc(q, trect(r), start, arc, q->q_penwidth / 2);
  jgraphics_set_line_width(q->q_graphics, q->q_penwidth);
  jgraphics_stroke(q->q_graphics);
}
extern "C" void qd_PaintRoundTRect(t_qd *q, const t_rect *r, double ovalwidth, double ovalheight) {
  jgraphics_rectangle_rounded(q->q_graphics, r->x, r->y, r->width, r->height, ovalwidth, ovalheight);
  jgraphics_fill(q->q_graphics);
}
extern "C" void qd_PaintRoundRect(t_qd *q, const Rect *r, short ovalwidth, short ovalheight) {
  t_rect t = trect(r);
  double p = q->q_penwidth / 2;
  qd_InsetTRect(&t, p, p);
  jgraphics_rectangle_rounded(q->q_graphics, t.x, t.y, t.width, t.height, ovalwidth, ovalheight);
  // The path must survive the fill, because the stroke that follows uses it again to cover the
  // half pen removed by the inset.
  jgraphics_fill_preserve(q->q_graphics);
  jgraphics_stroke(q->q_graphics);
}
extern "C" void qd_FrameRoundRect(t_qd *q, const Rect *r, short ovalwidth, short ovalheight) {
  t_rect t = trect(r);
  double p = q->q_penwidth / 2;
  qd_InsetTRect(&t, p, p);
  jgraphics_rectangle_rounded(q->q_graphics, t.x, t.y, t.width, t.height, ovalwidth, ovalheight);
  jgraphics_set_line_width(q->q_graphics, q->q_penwidth);
  jgraphics_stroke(q->q_graphics);
}

/* polygons and regions */

extern "C" void qd_OpenPoly(t_qd *q) { open_recording(q, 1); }
extern "C" t_jpath *qd_ClosePoly(t_qd *q) { return close_recording(q, 1); }
extern "C" void qd_OpenRgn(t_qd *q) { open_recording(q, 2); }
extern "C" t_jpath *qd_CloseRgn(t_qd *q) { return close_recording(q, 2); }
extern "C" void qd_PaintPoly(t_qd *q, t_jpath *p) { draw_path(q, p, true); }
extern "C" void qd_PaintRgn(t_qd *q, t_jpath *p) { draw_path(q, p, true); }
extern "C" void qd_FramePoly(t_qd *q, t_jpath *p) { draw_path(q, p, false); }
extern "C" void qd_FrameRgn(t_qd *q, t_jpath *p) { draw_path(q, p, false); }
// Ends the caller's ownership of a path from qd_ClosePoly; p must not be painted or framed after
// this.
extern "C" void qd_KillPoly(t_qd *, t_jpath *p) { jgraphics_path_destroy(p); }
extern "C" void qd_DisposeRgn(t_qd *, t_jpath *p) { jgraphics_path_destroy(p); }
