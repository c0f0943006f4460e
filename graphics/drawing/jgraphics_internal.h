/* The drawing API's records as the graphics files share them, and the
   host-internal entry points that take toolkit types (those that take
   none are in jgraphics_calls.h).  Main thread only. */
#ifndef ZEK_GRAPHICS_JGRAPHICS_INTERNAL_H
#define ZEK_GRAPHICS_JGRAPHICS_INTERNAL_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "graphics/drawing/jgraphics_calls.h"

struct _jfont {
  int refcount = 1;
  juce::Font font;
};

struct _jsurface {
  juce::Image *image = nullptr;
  juce::Graphics *graphics = nullptr;
  bool owns_graphics = false;
  double device_width = 0, device_height = 0;
  double device_offset_x = 0, device_offset_y = 0;
  int refcount = 1;
  t_symbol *cache_key = nullptr;
};

struct _jpattern {
  /* Solid patterns are recoloured in place when the state holds the only
     reference, instead of being replaced. */
  virtual bool recolor(double, double, double, double) { return false; }

  int refcount = 1;
  juce::AffineTransform matrix;
  int extend = 0;
  juce::FillType *brush = nullptr; /* cached, owned */

  virtual ~_jpattern() { clearBrush(); }
  virtual int getType() const = 0;
  /* the pattern keeps ownership of the returned brush */
  virtual juce::FillType *getBrush(const juce::AffineTransform &transform, double opacity) = 0;
  void clearBrush() {
    delete brush;
    brush = nullptr;
  }
};

struct t_jgraphics_state {
  t_jsurface *surface = nullptr;
  juce::AffineTransform device_transform;
  juce::AffineTransform user_transform;
  juce::AffineTransform inverse_user_transform;
  juce::AffineTransform source_transform;
  t_jcolortransform color_transform;
  int fill_rule = 0;
  int line_cap = 0;
  int line_join = 0;
  double line_width = 1.0;
  int dash_count = 0;
  float *dash_lengths = nullptr; /* malloc'd, owned */
  double dash_offset = 0;
  t_jfont font;
  t_jpattern *source = nullptr;
  juce::Colour color{0xff000000};
};

struct _jgraphics {
  t_jgraphics_state *state = nullptr;
  juce::Path path; /* path space; not part of the state */
  juce::Array<t_jgraphics_state *> saved;
  t_jsurface *target = nullptr;
  int refcount = 1;
  /* scratch paths kept for their storage, so drawing a frame does not
     allocate a path per shape */
  juce::Path shape;
  juce::Path outline;
};

struct _jpath {
  juce::Path path;
};

/* contexts */
t_jgraphics *jgraphics_create_internal(juce::Graphics &g, const juce::AffineTransform &device, double width,
                                       double height);
juce::AffineTransform jgraphics_get_user_to_screen_transform(t_jgraphics *g);
juce::Graphics *jgraphics_state_graphics(t_jgraphics *g);

/* surfaces */
t_jsurface *jgraphics_image_surface_create_from_juce_image(juce::Image *image);
/* the same call under the name other modules know it by */
t_jsurface *jgraphics_image_surface_create_from_juce(juce::Image *image);
/* the image a context draws into, or null when it draws through a
   toolkit graphics */
juce::Image *jgraphics_target_image(t_jgraphics *g);
/* The context's image surface shows im's pixels instead of its own, and
   shares them: neither is drawn into again, so the context draws no
   more.  False, changing nothing, when the size or format differs. */
bool jgraphics_target_share_image(t_jgraphics *g, const juce::Image &im);
/* image-file bytes as an ARGB image (invalid when they do not decode);
   GIF: the first frame */
juce::Image jgraphics_decode_png(const unsigned char *data, size_t size);
juce::Image jgraphics_decode_jpeg(const unsigned char *data, size_t size);
juce::Image jgraphics_decode_gif(const unsigned char *data, size_t size);

/* paths: appends p (path space) after mapping it through the user transform */
void jgraphics_append_juce_path(t_jgraphics *g, const juce::Path &p);

/* between the double rectangle and the toolkit's integer one (truncated) */
void juce_rectangle_from_rect(const t_rect *r, juce::Rectangle<int> *out);
void rect_from_juce_rectangle(const juce::Rectangle<int> *in, t_rect *r);

/* patterns and colours */
juce::Colour juce_color_from_doubles(double r, double g, double b, double a);
juce::Colour juce_color_from_jrgba(const t_jrgba *c);
t_jrgba jrgba_from_juce_color(juce::Colour c);

/* fill and stroke */
double jgraphics_scale_factor_from_transform(const juce::AffineTransform &t);

/* Solid fills that write an image surface's pixels themselves, for
   surfaces whose own graphics draws unclipped and untransformed: the
   result is the toolkit's, pixel for pixel.  The rectangle is in pixels. */
void jgraphics_direct_fill_path(t_jsurface *s, juce::Colour colour, const juce::Path &p,
                                const juce::AffineTransform &t);
void jgraphics_direct_fill_rect(t_jsurface *s, juce::Colour colour, juce::Rectangle<int> r);

/* transforms between the published record and the toolkit's */
juce::AffineTransform jgraphics_transform_from_matrix(const t_jmatrix *m);
void jgraphics_matrix_from_transform(const juce::AffineTransform &t, t_jmatrix *m);

#endif
