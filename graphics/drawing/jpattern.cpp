/* Patterns (solid, image, linear and radial gradient), the source-setting
   calls with the per-channel colour transform, the shared checkerboard,
   and the colour record's functions.  A pattern turns itself into a
   toolkit brush on request and keeps that brush; main thread only. */
#include "graphics/drawing/jgraphics_internal.h"

#include <cmath>

namespace {

/* A transformed image tile is cropped to these bounds: a tiny-scale
   pattern matrix would otherwise ask for gigantic images. */
constexpr float MAX_TILE_SIDE = 16384;
// 1,048,576 pixels for the whole tile: one 16384 wide can have 64 rows at most.
constexpr float MAX_TILE_PIXELS = 1 << 20;
/* The toolkit sizes a gradient's colour table from its length in ints. */
constexpr float MAX_GRADIENT_LENGTH = 1 << 24;

double unit(double v) {
  if (!(v > 0)) return 0; /* also NaN */
  return v > 1 ? 1 : v;
}

float request_opacity(double opacity) { return (float)unit(opacity); }

// The pattern owns its brush. Replacing it frees the old one, so a pointer from an earlier
// getBrush call must not be kept.
juce::FillType *replace_brush(t_jpattern *p, juce::FillType *fresh) {
  delete p->brush;
  p->brush = fresh;
  return fresh;
}

// A single colour looks the same under each transform, so getBrush ignores the one it is given.
struct t_jpattern_solid : t_jpattern {
  t_jrgba color;
  int getType() const override { return JGRAPHICS_PATTERN_TYPE_SOLID; }
  // Returning true tells jgraphics_set_source_rgba that the pattern took the new colour and need
  // not be replaced. There is no brush to clear, because getBrush sets the fill anew on each call.
  bool recolor(double r, double g, double b, double a) override {
    color = {r, g, b, a};
    return true;
  }
  /* held inline: a solid source is made for nearly every colour change */
  juce::FillType fill;
  // The fill lives inside the pattern, so the pointer is good for as long as the pattern is, and
  // the caller must not delete it. An alpha of 0.5 drawn at opacity 0.5 gives 0.25.
  juce::FillType *getBrush(const juce::AffineTransform &, double opacity) override {
    /* a solid brush's opacity is its colour's alpha */
    fill.setColour(juce_color_from_jrgba(&color).withMultipliedAlpha(request_opacity(opacity)));
    return &fill;
  }
};

bool finite_transform(const juce::AffineTransform &t) {
  return std::isfinite(t.mat00) && std::isfinite(t.mat01) && std::isfinite(t.mat02) && std::isfinite(t.mat10) &&
         std::isfinite(t.mat11) && std::isfinite(t.mat12);
}

// Gives getBrush a brush to return where it would otherwise have none.
juce::FillType *transparent(t_jpattern *p) { return replace_brush(p, new juce::FillType(juce::Colours::transparentBlack)); }

// Repeats a surface's image. The toolkit's fill is given pixels that are already transformed, kept
// in transformed_image, and then only has to be shifted into place.
struct t_jpattern_image : t_jpattern {
  t_jsurface *surface = nullptr;
  juce::Image image;
  juce::Image *transformed_image = nullptr;
  // The transform that the kept tile was built with; a different one calls for a rebuild.
  juce::AffineTransform last_transform;
  // Where the tile's top left corner belongs in the target.
  double anchor_x = 0, anchor_y = 0;

  ~t_jpattern_image() override {
    delete transformed_image;
    // Gives back the reference taken in jgraphics_pattern_create_for_surface.
    jgraphics_surface_destroy(surface);
  }
  int getType() const override { return JGRAPHICS_PATTERN_TYPE_SURFACE; }

  juce::FillType *getBrush(const juce::AffineTransform &transform, double opacity) override {
    if (!image.isValid()) return transparent(this);
    // The pattern matrix leads from user space to the pattern, so its inverse places the image in
    // user space, and transform carries it on to the target. A pattern matrix with scale 2 thus
    // shows the image at half size.
    juce::AffineTransform t = matrix.inverted().followedBy(transform);
    juce::FillType *b;
    if (t.isIdentity()) {
      b = replace_brush(this, new juce::FillType(image, anchor((int)anchor_x, (int)anchor_y)));
    } else {
      if (!finite_transform(t)) return transparent(this);
      // Drawing again with the same transform reuses the tile; just the small fill object is made
      // anew.
      if (!transformed_image || !(t == last_transform)) {
        if (!rebuild(t)) return transparent(this);
      }
      b = replace_brush(this, new juce::FillType(*transformed_image, anchor((int)anchor_x, (int)anchor_y)));
    }
    // Opacity is not part of the tile, so it can change from one draw to the next without a
    // rebuild.
    b->setOpacity(request_opacity(opacity));
    return b;
  }

  static juce::AffineTransform anchor(int x, int y) { return juce::AffineTransform::translation((float)x, (float)y); }

  /* The tile is the image drawn through t, plus its four neighbours, so
     its edges carry the pixels the repeat places beside them. */
  bool rebuild(const juce::AffineTransform &t) {
    juce::Image src = image.getFormat() == juce::Image::ARGB ? image : image.convertedToFormat(juce::Image::ARGB);
    float w = (float)src.getWidth(), h = (float)src.getHeight();
    juce::Rectangle<float> bounds = juce::Rectangle<float>(0, 0, w, h).transformedBy(t);
    // Fails before anything is touched, so the old tile and the transform recorded for it still
    // match.
    if (!std::isfinite(bounds.getX()) || !std::isfinite(bounds.getY()) || !std::isfinite(bounds.getWidth()) ||
        !std::isfinite(bounds.getHeight()))
      return false;
    // An image scaled below one pixel still gets a tile of one: 10 pixels at a scale of 0.01 would
    // be 0.1 wide.
    float bw = std::min(std::max(1.0f, bounds.getWidth()), MAX_TILE_SIDE);
    float bh = std::min(std::max(1.0f, bounds.getHeight()), MAX_TILE_SIDE);
    // The height gives way to keep the area within the limit: a tile 4096 wide can be 256 high.
    bh = std::max(1.0f, std::min(bh, std::floor(MAX_TILE_PIXELS / std::floor(bw))));
    // Moves the drawn image to the tile's 0,0. Bounds that start at 30,40 are drawn shifted by
    // -30,-40, and the anchor set below puts them back.
    juce::AffineTransform tt = t.translated(-bounds.getX(), -bounds.getY());
    delete transformed_image;
    // The last argument clears the tile, so pixels that no copy reaches stay transparent.
    transformed_image = new juce::Image(juce::Image::ARGB, (int)bw, (int)bh, true);
    {
      juce::Graphics tg(*transformed_image);
      tg.drawImageTransformed(src, tt);
      // The offsets are in the image's own pixels and are applied before tt, so the neighbours are
      // rotated and scaled along with the image.
      const float offsets[4][2] = {{w, 0}, {-w, 0}, {0, h}, {0, -h}};
      for (const auto &o : offsets)
        tg.drawImageTransformed(src, juce::AffineTransform::translation(o[0], o[1]).followedBy(tt));
    }
    last_transform = t;
    anchor_x = bounds.getX();
    anchor_y = bounds.getY();
    return true;
  }
};

// Serves linear and radial gradients alike; isRadial tells them apart. The two points are in
// pattern space, and the brush carries the transform to the target.
struct t_jpattern_gradient : t_jpattern {
  juce::ColourGradient gradient;
  double radius1 = 0, radius2 = 0;
  int getType() const override {
    return gradient.isRadial ? JGRAPHICS_PATTERN_TYPE_RADIAL : JGRAPHICS_PATTERN_TYPE_LINEAR;
  }
  juce::FillType *getBrush(const juce::AffineTransform &transform, double opacity) override {
    juce::AffineTransform t = matrix.inverted().followedBy(transform);
    int n = gradient.getNumColours();
    juce::FillType *b;
    if (n == 0 || !finite_transform(t)) {
      b = transparent(this);
    } else {
      /* the toolkit needs two stops and a gradient of non-zero length */
      juce::Point<float> a = gradient.point1.transformedBy(t), e = gradient.point2.transformedBy(t);
      // Measured after mapping, because it is the length in the target that matters: 100 units at
      // a scale of 0.000001 count as too short.
      float length = a.getDistanceFrom(e);
      if (!std::isfinite(length))
        b = transparent(this);
      else if (length > MAX_GRADIENT_LENGTH)  /* its table size would overflow: the start colour */
        b = replace_brush(this, new juce::FillType(gradient.getColour(0)));
      else if (n == 1 || length < 1.0e-3f)
        b = replace_brush(this, new juce::FillType(gradient.getColour(n - 1)));
      else {
        /* the gradient brush is kept while the stops and matrix stand
           (changing them clears it): only its transform moves */
        b = brush && brush->isGradient() ? brush : replace_brush(this, new juce::FillType(gradient));
        b->transform = t;
      }
    }
    b->setOpacity(request_opacity(opacity));
    return b;
  }
};

// Made once and then shared by the contexts that ask for it. This pointer keeps a reference of its
// own, so a context that lets go of the pattern does not free it.
t_jpattern *shared_checkerboard = nullptr;

// Does nothing once the pattern exists, so it can be called freely.
void install_shared_patterns() {
  if (shared_checkerboard) return;
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_RGB24, 8, 8);
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++)
      s->image->setPixelAt(x, y, ((x + y) & 1) ? juce::Colours::white : juce::Colours::black);
  shared_checkerboard = jgraphics_pattern_create_for_surface(s);
  // The pattern has taken its own reference to the surface, so the one from creating it is
  // dropped.
  jgraphics_surface_destroy(s);
}

}  // namespace

// Each channel is limited to 0..1 before scaling, so it cannot wrap round in a byte: 0.2 gives 51,
// 1.7 gives 255, and NaN gives 0.
juce::Colour juce_color_from_doubles(double r, double g, double b, double a) {
  auto byte = [](double v) { return (juce::uint8)juce::roundToIntAccurate(unit(v) * 255.0); };
  return juce::Colour(byte(r), byte(g), byte(b), byte(a));
}

juce::Colour juce_color_from_jrgba(const t_jrgba *c) { return juce_color_from_doubles(c->red, c->green, c->blue, c->alpha); }

// The reverse, at byte precision: 51 gives 0.2, which converts back to 51.
t_jrgba jrgba_from_juce_color(juce::Colour c) {
  return {c.getRed() / 255.0, c.getGreen() / 255.0, c.getBlue() / 255.0, c.getAlpha() / 255.0};
}

// The caller gets the first reference and returns it with jgraphics_pattern_destroy. The values
// are stored as given and limited only when they become a colour.
extern "C" t_jpattern *jgraphics_pattern_create_rgba(double r, double g, double b, double a) {
  auto *p = new t_jpattern_solid;
  p->color = {r, g, b, a};
  return p;
}

// Takes a reference of its own, so the caller keeps the one it has on s. A null surface, or one
// without an image, still gives a pattern, but its image is not valid and getBrush answers with
// transparent black.
extern "C" t_jpattern *jgraphics_pattern_create_for_surface(t_jsurface *s) {
  auto *p = new t_jpattern_image;
  p->surface = jgraphics_surface_reference(s);
  if (s && s->image) p->image = *s->image;
  return p;
}

// Starts without colour stops; they are added with jgraphics_pattern_add_color_stop_rgba.
extern "C" t_jpattern *jgraphics_pattern_create_linear(double x1, double y1, double x2, double y2) {
  auto *p = new t_jpattern_gradient;
  p->gradient.point1 = {(float)x1, (float)y1};
  p->gradient.point2 = {(float)x2, (float)y2};
  p->gradient.isRadial = false;
  p->extend = JGRAPHICS_EXTEND_PAD;
  return p;
}

extern "C" t_jpattern *jgraphics_pattern_create_radial(double cx1, double cy1, double r1, double cx2, double cy2,
                                                       double r2) {
  auto *p = new t_jpattern_gradient;
  /* one circle at the first centre whose radius reaches the second centre */
  p->gradient.point1 = {(float)cx1, (float)cy1};
  p->gradient.point2 = {(float)cx2, (float)cy2};
  p->gradient.isRadial = true;
  p->radius1 = (float)r1;
  p->radius2 = (float)r2;
  p->extend = JGRAPHICS_EXTEND_PAD;
  return p;
}

extern "C" void jgraphics_pattern_add_color_stop_rgba(t_jpattern *p, double offset, double r, double g, double b,
                                                      double a) {
  // A null pattern, or one that is not a gradient, fails the cast and is left alone.
  auto *gp = dynamic_cast<t_jpattern_gradient *>(p);
  if (!gp) return;
  gp->gradient.addColour(unit(offset), juce_color_from_doubles(r, g, b, a));
  // A kept brush holds its own copy of the gradient and would go on showing the old stops.
  gp->clearBrush();
}

// Returns p, so that a reference can be taken and stored in one step; null passes through.
extern "C" t_jpattern *jgraphics_pattern_reference(t_jpattern *p) {
  if (p) p->refcount++;
  return p;
}

// Drops one reference and deletes the pattern with the last.
extern "C" void jgraphics_pattern_destroy(t_jpattern *p) {
  if (p && --p->refcount <= 0) delete p;
}

extern "C" long jgraphics_pattern_get_type(t_jpattern *p) { return p->getType(); }

extern "C" void jgraphics_pattern_set_extend(t_jpattern *p, long extend) { p->extend = (int)extend; }

extern "C" long jgraphics_pattern_get_extend(t_jpattern *p) { return p->extend; }

// The matrix enters the transform that brushes are built with, so the brush is dropped and made
// again at the next draw.
extern "C" void jgraphics_pattern_set_matrix(t_jpattern *p, const t_jmatrix *m) {
  p->matrix = jgraphics_transform_from_matrix(m);
  p->clearBrush();
}

extern "C" void jgraphics_pattern_get_matrix(t_jpattern *p, t_jmatrix *m) { jgraphics_matrix_from_transform(p->matrix, m); }

extern "C" void jgraphics_set_source(t_jgraphics *g, t_jpattern *p) {
  t_jgraphics_state *st = g->state;
  // Setting the same pattern again changes nothing, source_transform included. The test also
  // protects the order below: releasing the old source first could free p if the two were the
  // same.
  if (p == st->source) return;
  /* the toolkit graphics keeps whatever brush was installed last: drawing
     installs the new source's brush before it draws */
  if (st->source) jgraphics_pattern_destroy(st->source);
  st->source = jgraphics_pattern_reference(p);
  // Records the user transform at the time of setting, so the source can stay in place when the
  // user transform changes later.
  if (p) st->source_transform = st->user_transform;
}

// The context's colour transform is applied here, once: with scale 0.5 and offset 0.25, a red of
// 0.5 stays 0.5. Results outside 0..1 are limited when the colour is made.
extern "C" void jgraphics_set_source_rgba(t_jgraphics *g, double r, double gr, double b, double a) {
  t_jgraphics_state *st = g->state;
  const t_jcolortransform &ct = st->color_transform;
  r = r * ct.red_scale + ct.red_offset;
  gr = gr * ct.green_scale + ct.green_offset;
  b = b * ct.blue_scale + ct.blue_offset;
  a = a * ct.alpha_scale + ct.alpha_offset;
  /* nobody else can see a solid source only this state holds: recolouring
     it is the same as replacing it */
  if (st->source && st->source->refcount == 1 && st->source->recolor(r, gr, b, a)) {
    // A reused pattern may still carry settings from its earlier use; these are put back so that
    // it acts like a new one.
    st->source->matrix = {};
    st->source->extend = 0;
  } else {
    if (st->source) jgraphics_pattern_destroy(st->source);
    // The reference from creation passes straight to the state, so none is added here.
    st->source = jgraphics_pattern_create_rgba(r, gr, b, a);
  }
  st->source_transform = st->user_transform;
  st->color = juce_color_from_doubles(r, gr, b, a);
}

extern "C" void jgraphics_set_source_jrgba(t_jgraphics *g, const t_jrgba *c) {
  if (g && c) jgraphics_set_source_rgba(g, c->red, c->green, c->blue, c->alpha);
}

// The alpha of 1 still goes through the colour transform and can come out lower.
extern "C" void jgraphics_set_source_rgb(t_jgraphics *g, double r, double gr, double b) {
  jgraphics_set_source_rgba(g, r, gr, b, 1);
}

extern "C" void jgraphics_set_source_surface(t_jgraphics *g, t_jsurface *s) {
  t_jpattern *p = jgraphics_pattern_create_for_surface(s);
  jgraphics_set_source(g, p);
  // The state now holds its own reference; dropping this one leaves the state as the pattern's
  // sole owner.
  jgraphics_pattern_destroy(p);
}

// Calling this first is optional for the checkerboard: jgraphics_set_source_shared installs it on
// demand.
extern "C" void jgraphics_init(void) { install_shared_patterns(); }

extern "C" void jgraphics_set_source_shared(t_jgraphics *g, long index) {
  // Index 0, the checkerboard, is the only one there is; another index is reported and the source
  // stays as it was.
  if (index != 0) {
    error("jgraphics_set_source_shared: no shared pattern %ld", index);
    return;
  }
  install_shared_patterns();
  jgraphics_set_source(g, shared_checkerboard);
}

// Factors build up by multiplication and act on colours set afterwards; the present source keeps
// its colour. Offsets are not scaled, so the order of scale and translate calls does not matter:
// scale 0.5 and offset 0.1 take 0.8 to 0.5 either way.
extern "C" void jgraphics_scale_source_rgba(t_jgraphics *g, double rs, double gs, double bs, double as) {
  t_jcolortransform &ct = g->state->color_transform;
  ct.red_scale *= rs;
  ct.green_scale *= gs;
  ct.blue_scale *= bs;
  ct.alpha_scale *= as;
}

// Offsets add up, and are applied after the scale, again just to colours set from here on.
extern "C" void jgraphics_translate_source_rgba(t_jgraphics *g, double ro, double go, double bo, double ao) {
  t_jcolortransform &ct = g->state->color_transform;
  ct.red_offset += ro;
  ct.green_offset += go;
  ct.blue_offset += bo;
  ct.alpha_offset += ao;
}
