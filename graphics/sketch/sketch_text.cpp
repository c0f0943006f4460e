/* The sketch's text: rasterised by the toolkit's font engine straight into
   the sketch's pixel buffer (the toolkit's ARGB lies in memory as blue,
   green, red, alpha, the buffer's order) where the pen projects, not
   drawn with GL.  GL drawing is read back first and the text's rectangle
   is marked written after, so the framebuffer gets it before the next
   GL call.  The pen then moves past the text. */
#include "graphics/sketch/sketch_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

#include "graphics/drawing/jgraphics_internal.h"
#include "graphics/text/nativetext.h"
#include "graphics/sketch/sketch_gl.h"
#include "zek/zek_charset.h"
#include "graphics/text/utf8text.h"

#pragma GCC diagnostic ignored "-Wcast-function-type"

namespace {

using namespace zek::sketchargs;

// Draws, measures and aligns text for the sketch, and moves the pen past it. A text message
// projects the pen to a pixel, builds a font object, lays out the string, draws it into the
// image's memory and turns the new pixel position back into world coordinates. The font object is
// made for one message and freed at its end; the face last looked up and the ink of measured
// glyphs are kept between messages. The target image and colour reach the drawing function through
// a shared port that is set just for the duration of a text message.
inline const t_sketch_gl &G() { return sketch_gl(); }

/* The drawing port: the buffer text goes into and the text colour. */
struct Port {
  // Borrowed from the sketch, not owned; while it is null atsufont_draw does nothing.
  t_sketch_native_image *image = nullptr;
  juce::Colour colour{0xff000000};
};
Port s_port;

struct Layout {
  juce::GlyphArrangement glyphs;
  juce::Rectangle<float> ink; /* at (0, 0) */
};

// The C structure keeps the font and the layout as untyped pointers to objects made with new, so
// atsufont_free has to delete them through these casts.
juce::Font *face(t_atsufont *f) { return (juce::Font *)f->style; }
Layout *layout(t_atsufont *f) { return (Layout *)f->layout; }

bool family_known(const juce::String &family) {
  // The list of families is built at the first call and kept, so a font installed later is not
  // found until the program restarts. Names are compared in lower case.
  static const std::set<juce::String> names = [] {
    std::set<juce::String> s;
    for (const juce::String &n : juce::Font::findAllTypefaceNames()) s.insert(n.toLowerCase());
    return s;
  }();
  return names.count(family.toLowerCase()) != 0;
}

// Clamped first, because converting an out-of-range double to an integer is undefined in C++:
// 40000 becomes 32767.
int16_t to16(double v) { return (int16_t)std::clamp(v, -32768.0, 32767.0); }

}  // namespace

// Returns null without memory, without a name, or when the family is not installed, and the caller
// frees what it gets with atsufont_free. A negative size counts as 0.
extern "C" t_atsufont *atsufont_new(t_symbol *name, long size) {
  auto *f = (t_atsufont *)sysmem_newptrclear((long)sizeof(t_atsufont));
  if (!f) return nullptr;
  jgraphics_toolkit_shutdown_at_exit();
  f->style = new juce::Font();
  if (!name || !name->s_name[0]) {
    atsufont_free(f);
    return nullptr;
  }
  /* the face of the last name and size: a run of texts looks it up once */
  static t_symbol *last_name = nullptr;
  static long last_size = -1;
  static juce::Font last_font;
  // Names are symbols and are compared by pointer. The remembered face changes only after a
  // successful lookup, so an unknown name is looked up and reported again each time.
  if (name != last_name || size != last_size) {
    const juce::String family = zek::installedFamilyName(zek::fromUTF8(name->s_name));
    if (!family_known(family)) {
      error("atsufont_new: ATSUFindFontFromName failed");
      atsufont_free(f);
      return nullptr;
    }
    last_font = juce::Font(family, 12.0f, juce::Font::plain).withPointHeight((float)std::max(size, 0L));
    last_name = name;
    last_size = size;
  }
  *face(f) = last_font;
  return f;
}

namespace {

/* A glyph's ink at the origin, per face and size: the outline of every
   text need not be built again to measure it. */
juce::Rectangle<float> glyph_ink(const juce::Font &font, const juce::PositionedGlyph &g) {
  struct Key {
    const void *face;
    float height, scale;
    int glyph;
    bool operator<(const Key &o) const {
      return std::tie(face, height, scale, glyph) < std::tie(o.face, o.height, o.scale, o.glyph);
    }
  };
  static std::map<Key, juce::Rectangle<float>> cache;
  const Key key{font.getTypefacePtr().get(), font.getHeight(), font.getHorizontalScale(), (int)g.getCharacter()};
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  juce::Path outline;
  g.createPath(outline);
  // Moved back by the glyph's own position, so that one entry serves the same glyph anywhere in a
  // line; atsufont_settext adds the position again.
  const juce::Rectangle<float> ink = outline.isEmpty() ? juce::Rectangle<float>()
                                                       : outline.getBounds().translated(-g.getLeft(), -g.getBaselineY());
  // Keeps the cache from growing without bound. Emptying it costs no more than measuring again,
  // since results are returned by value.
  if (cache.size() > 65536) cache.clear();
  cache.emplace(key, ink);
  return ink;
}

}  // namespace

// Replaces the earlier text and reuses the layout object; null counts as empty text. A layout
// exists afterwards even when there is nothing to show.
extern "C" void atsufont_settext(t_atsufont *f, const char *utf8) {
  if (!f) return;
  if (f->text) sysmem_freeptr(f->text);
  f->text = charset_utf8tounicode(utf8 ? utf8 : "", &f->length);
  if (!f->text) f->length = 0;
  if (!f->layout) f->layout = new Layout();
  Layout *l = layout(f);
  l->glyphs.clear();
  l->ink = {};
  if (!f->text || f->length <= 0) return;
  const juce::String text(juce::CharPointer_UTF16((const juce::CharPointer_UTF16::CharType *)f->text),
                          (size_t)f->length);
  // Laid out with the baseline starting at (0, 0); the real position is added when measuring or
  // drawing.
  l->glyphs.addLineOfText(*face(f), text, 0, 0);
  for (int i = 0; i < l->glyphs.getNumGlyphs(); i++) {
    const juce::PositionedGlyph &g = l->glyphs.getGlyph(i);
    const juce::Rectangle<float> ink = glyph_ink(*face(f), g);
    // A space has no outline and adds nothing, so the ink of a text ends at its last visible glyph
    // and trailing spaces don't widen it.
    if (ink.isEmpty()) continue;
    const juce::Rectangle<float> placed = ink.translated(g.getLeft(), g.getBaselineY());
    l->ink = l->ink.isEmpty() ? placed : l->ink.getUnion(placed);
  }
}

// The ink's bounds for a text whose baseline starts at x, y. Without a layout or text r is left as
// it was, which is why the callers zero it first. Text with no ink gives an empty rectangle at x,
// y.
extern "C" void atsufont_size(t_atsufont *f, long x, long y, t_atsufont_rect *r) {
  if (!f || !r || !f->layout || !f->text) return;
  const juce::Rectangle<float> &ink = layout(f)->ink;
  if (ink.isEmpty()) {
    *r = {to16((double)y), to16((double)x), to16((double)y), to16((double)x)};
    return;
  }
  // Rounded outwards to whole pixels: ink from 0.3 to 10.2 drawn at x = 5 gives left 5 and right
  // 16.
  r->top = to16(std::floor(ink.getY()) + (double)y);
  r->left = to16(std::floor(ink.getX()) + (double)x);
  r->bottom = to16(std::ceil(ink.getBottom()) + (double)y);
  r->right = to16(std::ceil(ink.getRight()) + (double)x);
}

extern "C" void atsufont_draw(t_atsufont *f, long x, long y) {
  t_sketch_native_image *img = s_port.image;
  if (!f || !f->layout || !img || !img->data) return;
  /* the buffer's own memory, not a copy: an image over external data */
  t_jsurface *surface = jgraphics_image_surface_create_for_data(img->data, JGRAPHICS_FORMAT_ARGB32, img->width,
                                                                img->height, img->rowstride, nullptr, nullptr);
  if (!surface) return;
  {
    // The inner block ends the Graphics object before the surface it draws on is destroyed.
    juce::Graphics g(*surface->image);
    g.setColour(s_port.colour);
    layout(f)->glyphs.draw(g, juce::AffineTransform::translation((float)x, (float)y));
  }
  jgraphics_surface_destroy(surface);
}

// Both are 16.16 fixed point: an ascent of 10.5 pixels is returned as 688128. Without a font they
// are 0.
extern "C" void atsufont_linemetrics(t_atsufont *f, long *ascent, long *descent) {
  if (ascent) *ascent = f ? (long)std::lround(face(f)->getAscent() * 65536.0) : 0;
  if (descent) *descent = f ? (long)std::lround(face(f)->getDescent() * 65536.0) : 0;
}

// Also takes null and a font that was only partly built, as atsufont_new passes it on failure.
extern "C" void atsufont_free(t_atsufont *f) {
  if (!f) return;
  delete face(f);
  delete layout(f);
  if (f->text) sysmem_freeptr(f->text);
  sysmem_freeptr(f);
}

namespace {

/* Pixel positions from projected floats: a value within float noise of
   a whole pixel is that pixel, so a pen that went to world coordinates
   and back lands where it was. */
long to_pixel(double v) {
  if (std::isnan(v)) return 0;
  v = std::clamp(v, -1e6, 1e6); /* a pen far off the buffer draws nothing either way */
  // 99.9996 is within a thousandth of 100 and becomes 100, while 99.6 is cut to 99.
  const double r = std::round(v);
  if (std::fabs(v - r) < 1e-3) return (long)r;
  return (long)std::trunc(v);
}

long pixel_size(const t_sketch *x) {
  const double size = (double)x->fontsize * (sketch_isdouble(x) ? 2 : 1);
  // Written as a negation so that NaN, which fails every comparison, ends up as 0 along with
  // negative sizes.
  if (!(size >= 0)) return 0;
  return (long)std::min(size, 2.0 * (double)SKETCH_MAX_FONTSIZE);
}

struct Camera {
  GLint viewport[4];
  GLdouble modelview[16], projection[16];
  // Taken once per text, so that the pen is projected and brought back with the same matrices and
  // viewport.
  Camera() {
    G().GetIntegerv(GL_VIEWPORT, viewport);
    G().GetDoublev(GL_MODELVIEW_MATRIX, modelview);
    G().GetDoublev(GL_PROJECTION_MATRIX, projection);
  }
};

/* The width a text takes: its image bounds plus 2 (4 in double size). */
long text_width(t_atsufont *f, bool twice) {
  // Without a font the width is still 2, or 4 in double size, so a text that can't be drawn moves
  // a left-aligned pen by that much.
  long w = 2;
  if (f) {
    t_atsufont_rect r{};
    atsufont_size(f, 0, 0, &r);
    w = std::abs(r.right - r.left) + 2;
  }
  return twice ? w + 2 : w;
}

const char *text_arg(long ac, t_atom *av) {
  t_symbol *s = sketch_syms().empty;
  atom_arg_getsym(&s, 0, ac, av);
  return s->s_name;
}

// Does nothing without a GL context and an image. If the font can't be made nothing is drawn, but
// the pen is still updated.
void m_text(t_sketch *x, t_symbol *, long ac, t_atom *av) {
  if (!x->context || !x->image) return;
  sketch_glend_reading(x);
  const t_sketch_syms &y = sketch_syms();
  const bool twice = sketch_isdouble(x);
  Camera cam;
  GLdouble wx = 0, wy = 0, depth = 0;
  double sx = 0, sy = 0;
  if (G().uProject(x->pen[0], x->pen[1], x->pen[2], cam.modelview, cam.projection, cam.viewport, &wx, &wy, &depth) ==
      GL_TRUE) {
    // GL counts window rows from the bottom and the buffer from the top, hence the flip: in a
    // viewport 240 high, wy = 200 is row 40.
    const double vh = cam.viewport[3];
    if (twice) {
      // In double size x is brought to an even pixel and y to a whole one: wx = 101.2 gives 100.
      sx = std::trunc((wx + 0.5) * 0.5) * 2;
      sy = std::trunc(vh - wy + 0.5) * 0.5 * 2;
    } else {
      sx = wx;
      sy = vh - wy;
    }
  } else {
    // If the pen can't be projected, the text goes to the buffer's top left corner.
    depth = 0;
  }
  GLfloat colour[4] = {0, 0, 0, 1};
  G().GetFloatv(GL_CURRENT_COLOR, colour);
  sketch_sync_tomemory(x->image);
  const Port saved = s_port;
  s_port.image = x->image;
  auto channel = [](float v) {
    const double c = std::clamp((double)(std::isnan(v) ? 0 : v), 0.0, 1.0);
    // Scales to 16 bits and keeps the upper 8, so 1.0 gives 255 and 0.5 gives 127. The GL alpha is
    // not passed on; the text colour is opaque.
    return (juce::uint8)(((unsigned)(c * 65535)) >> 8);
  };
  s_port.colour = juce::Colour(channel(colour[0]), channel(colour[1]), channel(colour[2]));
  t_atsufont *f = atsufont_new(x->fontname, pixel_size(x));
  const char *text = text_arg(ac, av);
  if (f) atsufont_settext(f, text);
  const long W = text_width(f, twice);
  long H = 0;
  if (f) {
    t_atsufont_rect r{};
    atsufont_size(f, 0, 0, &r);
    H = std::abs(r.bottom - r.top);
  }
  long V = 0;
  // V is how far the baseline lies below the pen. With an ascent of 12 and a descent of 4 pixels
  // it is 12 for top and 8 - 4 = 4 for center; with other alignments the pen is on the baseline.
  if (x->valign == y.top || x->valign == y.center) {
    if (f && f->layout) {
      long A = 0, De = 0;
      atsufont_linemetrics(f, &A, &De);
      V = x->valign == y.top ? A / 65536 : (((De + A) >> 1) - De) / 65536;
    } else {
      V = H;
    }
  }
  // With the pen at 100 and a width of 50, right-aligned text starts at 50 and centred text at 75,
  // and the pen stays at 100. Otherwise the text starts at 100 and the pen moves on to 150.
  double dx = sx, pen_sx = sx;
  if (x->halign == y.right)
    dx = sx - (double)W;
  else if (x->halign == y.center)
    dx = sx - std::trunc(((double)W + 0.5) * 0.5);
  else
    pen_sx = sx + (double)W;
  long dy = to_pixel(sy);
  // Only the drawing position is shifted, not pen_sy, so the next text lines up with this one.
  if (x->valign == y.top || x->valign == y.center) dy += V;
  double pen_sy = sy;
  if (f) {
    const long px = to_pixel(dx);
    t_atsufont_rect r{};
    atsufont_size(f, px, dy, &r);
    /* text wholly off the buffer is not drawn: the rasteriser's fixed
       point does not reach coordinates that far out */
    if (r.right > 0 && r.left < x->image->width && r.bottom > 0 && r.top < x->image->height) {
      atsufont_draw(f, px, dy);
      /* a pixel of antialiasing either side of the ink */
      sketch_sync_written(x->image, std::max(0, r.left - 2), std::max(0, r.top - 2),
                          std::min(x->image->width, r.right + 2), std::min(x->image->height, r.bottom + 2));
    }
    atsufont_free(f);
  }
  s_port = saved;
  if (twice) pen_sx *= 0.5, pen_sy *= 0.5;
  const double vh = cam.viewport[3];
  // Undoes the flip and the halving above. The depth from the projection is used again, so the pen
  // keeps its distance from the viewer.
  const double winx = twice ? 2 * pen_sx : pen_sx, winy = twice ? vh - 2 * pen_sy : vh - pen_sy;
  GLdouble px, py, pz;
  if (G().uUnProject(winx, winy, depth, cam.modelview, cam.projection, cam.viewport, &px, &py, &pz) == GL_TRUE) {
    x->pen[0] = (float)px, x->pen[1] = (float)py, x->pen[2] = (float)pz;
  } else {
    x->pen[0] = x->pen[1] = x->pen[2] = 0;
  }
}

// Returns the text's width and the font size without drawing, and needs no GL context. The text is
// measured as m_text does it, at double size if that is on, and the width is then halved: ink 40
// wide gives 44 and then 22.
t_zek_err m_gettextinfo(t_sketch *x, t_symbol *, long ac, t_atom *av, t_atom *rv) {
  const bool twice = sketch_isdouble(x);
  t_atsufont *f = atsufont_new(x->fontname, pixel_size(x));
  if (f) atsufont_settext(f, text_arg(ac, av));
  long W = text_width(f, twice);
  if (twice) W = (long)std::trunc(((double)W + 0.5) * 0.5);
  atsufont_free(f);
  t_atom out[2];
  atom_setlong(out, (t_atom_long)W);
  atom_setlong(out + 1, (t_atom_long)std::trunc((double)x->fontsize));
  if (rv) atom_setobj(rv, atomarray_new(2, out));
  return 0;
}

// Without an argument the font is sans_serif, which stands for geneva. The name is not checked
// here; an unknown one is reported when a text is drawn or measured.
void m_font(t_sketch *x, t_symbol *, long ac, t_atom *av) {
  const t_sketch_syms &y = sketch_syms();
  t_symbol *name = y.sans_serif;
  atom_arg_getsym(&name, 0, ac, av);
  x->fontname = name == y.sans_serif ? y.geneva : name;
}

void m_fontsize(t_sketch *x, t_symbol *, long ac, t_atom *av) {
  float size = arg_float(ac, av, 0, 9);
  // NaN would pass the comparison with the maximum, so it is turned into 0 first. A negative size
  // is stored as it is and counts as 0 in pixel_size.
  if (std::isnan(size)) size = 0;
  if (size > (float)SKETCH_MAX_FONTSIZE) {
    object_error((t_object *)x, "fontsize: %g capped at %d", (double)size, SKETCH_MAX_FONTSIZE);
    size = (float)SKETCH_MAX_FONTSIZE;
  }
  x->fontsize = size;
}

void m_textalign(t_sketch *x, t_symbol *, long ac, t_atom *av) {
  // The fields themselves serve as the defaults, so an alignment that is not given stays as it
  // was. Names are stored unchecked; m_text treats one it doesn't know as left or as baseline.
  atom_arg_getsym(&x->halign, 0, ac, av);
  atom_arg_getsym(&x->valign, 1, ac, av);
}

}  // namespace

extern "C" void sketch_text_addmethods(t_class *c) {
  class_addmethod(c, as_method(m_text), "text", ATOM_VARIABLE, 0);
  class_addmethod(c, as_method(m_textalign), "textalign", ATOM_VARIABLE, 0);
  // Registered with a result type because m_gettextinfo takes an extra atom to return its array
  // in.
  class_addmethod(c, as_method(m_gettextinfo), "gettextinfo", ATOM_VARIABLE_RESULT, 0);
  class_addmethod(c, as_method(m_font), "font", ATOM_VARIABLE, 0);
  class_addmethod(c, as_method(m_fontsize), "fontsize", ATOM_VARIABLE, 0);
}
