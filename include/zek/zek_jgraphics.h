/* The drawing API: contexts, paths, matrices, patterns, colours, fill and
   stroke.  Contexts, surfaces, patterns, paths and fonts are opaque
   handles; matrices, colours, points and rectangles are plain records.
   Main thread only; no call takes a lock.
   Defined in libzekhost. */
#ifndef ZEK_JGRAPHICS_H
#define ZEK_JGRAPHICS_H

#include "zek_geometry.h"
#include "zek_types.h"

/* Declares a drawing pipeline whose state sits behind a t_jgraphics handle. A caller makes a
   surface, opens a context on it, picks a source (colour, pattern or surface), builds a path, then
   fills or strokes it. The path calls carry neither colour nor line width; those are set on the
   context separately, so set them before the drawing call that should use them. Matrices stand
   apart as plain records: the caller fills one, then hands it to a context or a pattern. */
ZEK_EXTERN_C_BEGIN

typedef struct _jgraphics t_jgraphics;
/* An incomplete type here, like the other handles: callers can hold and pass pointers but cannot
   allocate, copy or look inside one, so its layout may change without touching them. */
typedef struct _jsurface t_jsurface;
typedef struct _jpattern t_jpattern;
typedef struct _jpath t_jpath;
/* Declared ahead of the two includes at the end, so those headers can already use it. */
typedef struct _jfont t_jfont;

/* x' = xx*x + xy*y + x0, y' = yx*x + yy*y + y0 */
typedef struct _jmatrix {
  /* Stored column by column, not in the order the formula reads: yx comes second, before xy. A
     positional initialiser for scale 2, 3 with offset 10, 5 is {2, 0, 0, 3, 10, 5}; it takes the
     point 4, 1 to 2*4 + 10 = 18 and 3*1 + 5 = 8. */
  double xx, yx, xy, yy, x0, y0;
} t_jmatrix;

/* jgraphics_image_surface_create takes the format as a plain long, so the compiler does not reject
   a value outside this list. */
typedef enum _jgraphics_format {
  JGRAPHICS_FORMAT_ARGB32 = 0,
  JGRAPHICS_FORMAT_RGB24 = 1,
  JGRAPHICS_FORMAT_A8 = 2
} t_jgraphics_format;

/* jgraphics_pattern_get_type answers a long, to be compared with these values. The numbers are
   written out so that a new entry cannot shift the existing ones. */
typedef enum _jgraphics_pattern_type {
  JGRAPHICS_PATTERN_TYPE_SOLID = 0,
  JGRAPHICS_PATTERN_TYPE_SURFACE = 1,
  JGRAPHICS_PATTERN_TYPE_LINEAR = 2,
  JGRAPHICS_PATTERN_TYPE_RADIAL = 3
} t_jgraphics_pattern_type;

/* Decides what a pattern yields outside its own area. For a tile 10 wide sampled at x = 12, repeat
   reads x = 2, reflect reads x = 8, pad reads the nearest edge and none yields transparency. */
typedef enum _jgraphics_extend {
  JGRAPHICS_EXTEND_NONE = 0,
  JGRAPHICS_EXTEND_REPEAT = 1,
  JGRAPHICS_EXTEND_REFLECT = 2,
  JGRAPHICS_EXTEND_PAD = 3
} t_jgraphics_extend;

/* The rules differ where outlines overlap. Inside two nested shapes drawn in the same direction
   the winding count is 2: winding fills there because it is not zero, even-odd leaves a hole
   because it is even. */
typedef enum _jgraphics_fill_rule {
  JGRAPHICS_FILL_RULE_WINDING = 0,
  JGRAPHICS_FILL_RULE_EVEN_ODD = 1
} t_jgraphics_fill_rule;

typedef enum _jgraphics_line_cap {
  JGRAPHICS_LINE_CAP_BUTT = 0,
  JGRAPHICS_LINE_CAP_ROUND = 1,
  JGRAPHICS_LINE_CAP_SQUARE = 2
} t_jgraphics_line_cap;

/* A miter runs the outer edges on to a point, so it reaches furthest beyond the path. With width 4
   and a right-angled corner the tip lies about 5.7 from the inner corner. */
typedef enum _jgraphics_line_join {
  JGRAPHICS_LINE_JOIN_MITER = 0,
  JGRAPHICS_LINE_JOIN_ROUND = 1,
  JGRAPHICS_LINE_JOIN_BEVEL = 2
} t_jgraphics_line_join;

/* surfaces */
ZEK_API t_jsurface *jgraphics_image_surface_create(long format, long width, long height);
ZEK_API long jgraphics_image_surface_get_width(t_jsurface *s);
ZEK_API long jgraphics_image_surface_get_height(t_jsurface *s);
ZEK_API t_jsurface *jgraphics_surface_reference(t_jsurface *s);
ZEK_API void jgraphics_surface_destroy(t_jsurface *s);

/* contexts and the state stack */
ZEK_API t_jgraphics *jgraphics_create(t_jsurface *target);
ZEK_API t_jgraphics *jgraphics_reference(t_jgraphics *g);
ZEK_API void jgraphics_destroy(t_jgraphics *g);
ZEK_API t_jsurface *jgraphics_get_target(t_jgraphics *g);
ZEK_API t_jsurface *jgraphics_get_group_target(t_jgraphics *g);
ZEK_API void jgraphics_save(t_jgraphics *g);
ZEK_API void jgraphics_restore(t_jgraphics *g);
ZEK_API void jgraphics_push_group(t_jgraphics *g);
/* The three pop calls differ in how the result comes back: as a pattern here, as a surface from
   jgraphics_pop_group_surface, and with no handle at all from jgraphics_pop_group_to_source. */
ZEK_API t_jpattern *jgraphics_pop_group(t_jgraphics *g);
ZEK_API void jgraphics_pop_group_to_source(t_jgraphics *g);
ZEK_API t_jsurface *jgraphics_pop_group_surface(t_jgraphics *g);
ZEK_API t_jgraphics *jgraphics_create_zoomed(t_jsurface *target, double zoom);

/* user transform and coordinate mappings */
ZEK_API void jgraphics_translate(t_jgraphics *g, double tx, double ty);
ZEK_API void jgraphics_scale(t_jgraphics *g, double sx, double sy);
ZEK_API void jgraphics_rotate(t_jgraphics *g, double angle);
ZEK_API void jgraphics_transform(t_jgraphics *g, const t_jmatrix *m);
ZEK_API void jgraphics_set_matrix(t_jgraphics *g, const t_jmatrix *m);
ZEK_API void jgraphics_get_matrix(t_jgraphics *g, t_jmatrix *m);
ZEK_API void jgraphics_identity_matrix(t_jgraphics *g);
/* x and y are both input and output; keep a copy if the user coordinates are still needed
   afterwards. */
ZEK_API void jgraphics_user_to_device(t_jgraphics *g, double *x, double *y);
ZEK_API void jgraphics_device_to_user(t_jgraphics *g, double *x, double *y);

/* paths */
ZEK_API void jgraphics_new_path(t_jgraphics *g);
ZEK_API void jgraphics_close_path(t_jgraphics *g);
ZEK_API void jgraphics_move_to(t_jgraphics *g, double x, double y);
ZEK_API void jgraphics_line_to(t_jgraphics *g, double x, double y);
ZEK_API void jgraphics_curve_to(t_jgraphics *g, double x1, double y1, double x2, double y2, double x3,
                                double y3);
ZEK_API void jgraphics_rel_move_to(t_jgraphics *g, double dx, double dy);
ZEK_API void jgraphics_rel_line_to(t_jgraphics *g, double dx, double dy);
ZEK_API void jgraphics_rel_curve_to(t_jgraphics *g, double dx1, double dy1, double dx2, double dy2,
                                    double dx3, double dy3);
ZEK_API void jgraphics_arc(t_jgraphics *g, double xc, double yc, double radius, double angle1,
                           double angle2);
ZEK_API void jgraphics_arc_negative(t_jgraphics *g, double xc, double yc, double radius, double angle1,
                                    double angle2);
ZEK_API void jgraphics_ovalarc(t_jgraphics *g, double xc, double yc, double radiusx, double radiusy,
                               double angle1, double angle2);
ZEK_API void jgraphics_rectangle(t_jgraphics *g, double x, double y, double width, double height);
ZEK_API void jgraphics_ellipse(t_jgraphics *g, double x, double y, double width, double height);
ZEK_API void jgraphics_oval(t_jgraphics *g, double x, double y, double width, double height);
ZEK_API void jgraphics_rectangle_rounded(t_jgraphics *g, double x, double y, double width, double height,
                                         double ovalwidth, double ovalheight);
/* The one call in this header that hands out a t_jpath. Paths have no reference call here, unlike
   surfaces, contexts and patterns, so settle on a single holder to pass it to
   jgraphics_path_destroy. */
ZEK_API t_jpath *jgraphics_copy_path(t_jgraphics *g);
ZEK_API void jgraphics_append_path(t_jgraphics *g, t_jpath *p);
ZEK_API void jgraphics_path_destroy(t_jpath *p);
ZEK_API void jgraphics_path_roundcorners(t_jgraphics *g, double radius);
ZEK_API void jgraphics_get_current_point(t_jgraphics *g, double *x, double *y);
ZEK_API long jgraphics_in_fill(t_jgraphics *g, double x, double y);
ZEK_API long jgraphics_path_intersects_line(t_jgraphics *g, double x1, double y1, double x2, double y2);
/* Answers two corners, not a corner and a size as jgraphics_rectangle takes. Corners 10, 20 and
   40, 60 mean a width of 30 and a height of 40. */
ZEK_API void jgraphics_fill_extents(t_jgraphics *g, double *x1, double *y1, double *x2, double *y2);

/* rectangle and point tests */
ZEK_API long jgraphics_ptinrect(t_pt p, t_rect r);
/* Pass the same ovalwidth and ovalheight that were given to jgraphics_rectangle_rounded, or hits
   near the corners will disagree with the drawn shape. */
ZEK_API long jgraphics_ptinroundedrect(t_pt p, t_rect r, double ovalwidth, double ovalheight);
ZEK_API long jgraphics_rectintersectsrect(const t_rect *a, const t_rect *b);
ZEK_API long jgraphics_rectcontainsrect(const t_rect *outer, const t_rect *inner);
/* Only r is writable, and the result comes back in it; near and bounds are read through const
   pointers. */
ZEK_API void jgraphics_position_one_rect_near_another_rect_but_keep_inside_a_third_rect(
    t_rect *r, const t_rect *near, const t_rect *bounds);

/* matrices */
ZEK_API void jgraphics_matrix_init(t_jmatrix *m, double xx, double yx, double xy, double yy, double x0,
                                   double y0);
ZEK_API void jgraphics_matrix_init_identity(t_jmatrix *m);
ZEK_API void jgraphics_matrix_init_translate(t_jmatrix *m, double tx, double ty);
ZEK_API void jgraphics_matrix_init_scale(t_jmatrix *m, double sx, double sy);
ZEK_API void jgraphics_matrix_init_rotate(t_jmatrix *m, double angle);
/* Works on the matrix already in m, unlike the init calls above, as do scale and rotate below. A
   local t_jmatrix starts with undefined contents, so initialise it first. */
ZEK_API void jgraphics_matrix_translate(t_jmatrix *m, double tx, double ty);
ZEK_API void jgraphics_matrix_scale(t_jmatrix *m, double sx, double sy);
ZEK_API void jgraphics_matrix_rotate(t_jmatrix *m, double angle);
/* Inverts in place and reports no status. A matrix has an inverse only when xx*yy - xy*yx is not
   zero, so a caller that may hold a flattened one (a scale of 0, say) should test that beforehand. */
ZEK_API void jgraphics_matrix_invert(t_jmatrix *m);
/* The order of a and b matters, since matrix products do not commute. Doubling and moving by 10
   takes 3 to 16 when the doubling comes first, but to 26 when the move does. */
ZEK_API void jgraphics_matrix_multiply(t_jmatrix *result, const t_jmatrix *a, const t_jmatrix *b);
ZEK_API void jgraphics_matrix_transform_point(const t_jmatrix *m, double *x, double *y);

/* patterns */
ZEK_API t_jpattern *jgraphics_pattern_create_rgba(double r, double g, double b, double a);
ZEK_API t_jpattern *jgraphics_pattern_create_for_surface(t_jsurface *s);
ZEK_API t_jpattern *jgraphics_pattern_create_linear(double x1, double y1, double x2, double y2);
ZEK_API t_jpattern *jgraphics_pattern_create_radial(double cx1, double cy1, double r1, double cx2,
                                                    double cy2, double r2);
/* The linear and radial creators take geometry only; colours arrive through this call, one stop at
   a time, so a blend of two colours needs two calls. */
ZEK_API void jgraphics_pattern_add_color_stop_rgba(t_jpattern *p, double offset, double r, double g,
                                                   double b, double a);
ZEK_API t_jpattern *jgraphics_pattern_reference(t_jpattern *p);
ZEK_API void jgraphics_pattern_destroy(t_jpattern *p);
ZEK_API long jgraphics_pattern_get_type(t_jpattern *p);
ZEK_API void jgraphics_pattern_set_extend(t_jpattern *p, long extend);
ZEK_API long jgraphics_pattern_get_extend(t_jpattern *p);
ZEK_API void jgraphics_pattern_set_matrix(t_jpattern *p, const t_jmatrix *m);
ZEK_API void jgraphics_pattern_get_matrix(t_jpattern *p, t_jmatrix *m);

/* sources */
ZEK_API void jgraphics_set_source_rgba(t_jgraphics *g, double r, double gr, double b, double a);
/* Takes a colour record by pointer. In the neighbouring calls green is spelled gr because g
   already names the context. */
ZEK_API void jgraphics_set_source_jrgba(t_jgraphics *g, const t_jrgba *c);
ZEK_API void jgraphics_set_source_rgb(t_jgraphics *g, double r, double gr, double b);
ZEK_API void jgraphics_set_source(t_jgraphics *g, t_jpattern *p);
ZEK_API void jgraphics_set_source_surface(t_jgraphics *g, t_jsurface *s);
ZEK_API void jgraphics_set_source_shared(t_jgraphics *g, long index);
ZEK_API void jgraphics_scale_source_rgba(t_jgraphics *g, double rs, double gs, double bs, double as);
ZEK_API void jgraphics_translate_source_rgba(t_jgraphics *g, double ro, double go, double bo, double ao);
ZEK_API void jgraphics_init(void);

/* colours */
ZEK_API void jrgba_set(t_jrgba *c, double r, double g, double b, double a);
ZEK_API void jrgba_copy(t_jrgba *dst, const t_jrgba *src);
ZEK_API long jrgba_compare(const t_jrgba *a, const t_jrgba *b);
ZEK_API void jgraphics_clip_rgba(t_jrgba *c);
/* Receives no count, so it cannot check the room in av; the caller must supply an array large
   enough for the whole colour. The reverse call, atoms_to_jrgba, does get a count. */
ZEK_API void jrgba_to_atoms(const t_jrgba *c, t_atom *av);
ZEK_API long atoms_to_jrgba(long ac, const t_atom *av, t_jrgba *c);
ZEK_API long object_attr_getjrgba(void *o, t_symbol *attr, t_jrgba *c);
ZEK_API long object_attr_setjrgba(void *o, t_symbol *attr, const t_jrgba *c);
/* installable as attribute setters */
ZEK_API t_zek_err jgraphics_attr_setrgba(void *o, void *attr, long ac, t_atom *av);
ZEK_API t_zek_err jgraphics_attr_setrgb_alias(void *o, void *attr, long ac, t_atom *av);

/* stroke and fill settings */
ZEK_API long jgraphics_round(double d);
ZEK_API void jgraphics_set_line_width(t_jgraphics *g, double w);
ZEK_API double jgraphics_get_line_width(t_jgraphics *g);
ZEK_API void jgraphics_set_fill_rule(t_jgraphics *g, long r);
ZEK_API long jgraphics_get_fill_rule(t_jgraphics *g);
ZEK_API void jgraphics_set_line_cap(t_jgraphics *g, long c);
ZEK_API long jgraphics_get_line_cap(t_jgraphics *g);
ZEK_API void jgraphics_set_line_join(t_jgraphics *g, long j);
ZEK_API long jgraphics_get_line_join(t_jgraphics *g);
/* count is the number of doubles in dashes, not a size in bytes. */
ZEK_API void jgraphics_set_dash(t_jgraphics *g, const double *dashes, long count, double offset);

/* drawing */
ZEK_API void jgraphics_fill(t_jgraphics *g);
ZEK_API void jgraphics_fill_preserve(t_jgraphics *g);
ZEK_API void jgraphics_stroke(t_jgraphics *g);
ZEK_API void jgraphics_stroke_preserve(t_jgraphics *g);
ZEK_API void jgraphics_paint(t_jgraphics *g);
ZEK_API void jgraphics_paint_with_alpha(t_jgraphics *g, double alpha);
ZEK_API void jgraphics_rectangle_fill_fast(t_jgraphics *g, double x, double y, double width,
                                           double height);
/* The border thickness is an argument here, as width is in jgraphics_line_draw_fast, whereas
   jgraphics_stroke has only the context to take it from. */
ZEK_API void jgraphics_rectangle_draw_fast(t_jgraphics *g, double x, double y, double width,
                                           double height, double border);
ZEK_API void jgraphics_line_draw_fast(t_jgraphics *g, double x1, double y1, double x2, double y2,
                                      double width);
/* spacing comes before the rectangle. Since these are all doubles, swapped arguments still
   compile. */
ZEK_API void jgraphics_diagonal_line_fill(t_jgraphics *g, double spacing, double x, double y,
                                          double width, double height);

/* Closed before the includes below, so their contents stay outside this block. Those includes come
   last so that the handles and records above are already declared when they are read. */
ZEK_EXTERN_C_END

/* pictures, SVG, fonts and text */
#include "zek_jgraphics_image.h"
#include "zek_jgraphics_text.h"

#endif
