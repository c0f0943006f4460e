/* "jgraphics_tester"'s thirty sample paintings that exercise the drawing
   API (arcs, curves, fills and strokes, gradients, caps and joins, dashes,
   groups, offscreen surfaces, text layout, scrolling, rounded rectangles,
   ellipses); the box that paints one of them is the patcher's.  Main
   thread, or any thread with its own context. */
#include "graphics/drawing/jgraphics_tester.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstddef>
#include <initializer_list>
#include <new>
#include <vector>

#include "zek/zek_jbox.h"
#include "zek/zek_jdesktop.h"
#include "zek/zek_jgraphics_image.h"
#include "zek/zek_path.h"

namespace {

using P = t_jgraphics_tester_params;

// A parameter of 0 counts as unset, so a routine reading through this cannot be given a literal 0.
// Where 0 is a meaningful value, as for the scroll offsets, the routine reads param directly.
double param_or(const P *p, int i, double fallback) { return p->param[i] != 0 ? p->param[i] : fallback; }

void arcs(t_jgraphics *g, const P *p) {
  double r = p->width * 0.35;
  jgraphics_set_line_width(g, param_or(p, 0, 6));
  jgraphics_arc(g, p->width / 2, p->height / 2, r, M_PI / 4, M_PI);
  jgraphics_stroke(g);
  // The stroke has used up the path, so the small dot starts a new one and the two shapes take
  // different colours.
  jgraphics_set_source_rgba(g, 1, 0.2, 0.2, 0.6);
  jgraphics_set_line_width(g, 2);
  jgraphics_arc(g, p->width / 2, p->height / 2, 6, 0, 2 * M_PI);
  jgraphics_fill(g);
}

// Has the same end angles as arcs but runs the other way round, so it covers the remaining 225
// degrees instead of 135.
void arc_negative(t_jgraphics *g, const P *p) {
  jgraphics_set_line_width(g, param_or(p, 0, 6));
  jgraphics_arc_negative(g, p->width / 2, p->height / 2, p->width * 0.35, M_PI / 4, M_PI);
  jgraphics_stroke(g);
}

void curve(t_jgraphics *g, const P *p) {
  double w = p->width, h = p->height;
  jgraphics_move_to(g, w * 0.1, h * 0.5);
  // The control points sit near the top and then near the bottom, while both ends are at half
  // height, which gives an S lying on its side.
  jgraphics_curve_to(g, w * 0.3, h * 0.05, w * 0.7, h * 0.95, w * 0.9, h * 0.5);
  jgraphics_set_line_width(g, param_or(p, 0, 8));
  jgraphics_stroke(g);
}

void fill_and_stroke(t_jgraphics *g, const P *p) {
  double w = p->width, h = p->height;
  jgraphics_move_to(g, w * 0.2, h * 0.2);
  jgraphics_line_to(g, w * 0.8, h * 0.3);
  jgraphics_line_to(g, w * 0.5, h * 0.85);
  jgraphics_close_path(g);
  jgraphics_set_source_rgb(g, 0.3, 0.3, 1);
  // Keeps the path, so the stroke below outlines the same triangle; a plain fill would leave
  // nothing to stroke. Stroking last puts the whole line on top of the fill.
  jgraphics_fill_preserve(g);
  jgraphics_set_source_rgb(g, 0, 0, 0);
  jgraphics_set_line_width(g, 4);
  jgraphics_stroke(g);
}

void gradient_linear(t_jgraphics *g, const P *p) {
  t_jpattern *pat = jgraphics_pattern_create_linear(0, 0, p->width, p->height);
  jgraphics_pattern_add_color_stop_rgba(pat, 0, 1, 0, 0, 1);
  jgraphics_pattern_add_color_stop_rgba(pat, 1, 0, 0, 1, 1);
  jgraphics_set_source(g, pat);
  jgraphics_rectangle(g, 0, 0, p->width, p->height);
  jgraphics_fill(g);
  // Drops only the creation reference. The context's state holds its own on the source, so the
  // gradient lives until that source is replaced or the state is freed.
  jgraphics_pattern_destroy(pat);
}

void gradient_radial(t_jgraphics *g, const P *p) {
  double cx = p->width / 2, cy = p->height / 2;
  t_jpattern *pat = jgraphics_pattern_create_radial(cx, cy, 2, cx, cy, p->width / 2);
  jgraphics_pattern_add_color_stop_rgba(pat, 0, 1, 1, 1, 1);
  jgraphics_pattern_add_color_stop_rgba(pat, 1, 0, 0.4, 0, 1);
  jgraphics_set_source(g, pat);
  jgraphics_ellipse(g, 4, 4, p->width - 8, p->height - 8);
  jgraphics_fill(g);
  jgraphics_pattern_destroy(pat);
}

void caps(t_jgraphics *g, const P *p) {
  jgraphics_set_line_width(g, param_or(p, 0, 12));
  for (int i = 0; i < 3; i++) {
    double x = p->width * (0.25 + 0.25 * i);
    // The loop index is passed as the cap style itself, so the three bars at 25, 50 and 75 percent
    // of the width show styles 0, 1 and 2. Stroking inside the loop is needed because each bar has
    // its own style.
    jgraphics_set_line_cap(g, i);
    jgraphics_move_to(g, x, p->height * 0.2);
    jgraphics_line_to(g, x, p->height * 0.8);
    jgraphics_stroke(g);
  }
}

void joins(t_jgraphics *g, const P *p) {
  jgraphics_set_line_width(g, param_or(p, 0, 10));
  for (int i = 0; i < 3; i++) {
    // The three corners start at 30, 55 and 80 percent of the height, and each peak rises 18
    // percent above its ends.
    double y = p->height * (0.3 + 0.25 * i);
    jgraphics_set_line_join(g, i);
    jgraphics_move_to(g, p->width * 0.15, y);
    jgraphics_line_to(g, p->width * 0.5, y - p->height * 0.18);
    jgraphics_line_to(g, p->width * 0.85, y);
    jgraphics_stroke(g);
  }
}

/* the image routines show a file read with "read"; there is none here */
void image(t_jgraphics *, const P *) {}
// The empty bodies hold places 8 and 9 in kRoutines, so the numbers of the later routines do not
// shift.
void image_pattern(t_jgraphics *, const P *) {}

void dashes(t_jgraphics *g, const P *p) {
  // Lengths alternate between drawn and skipped: by default 12 on, 4 off, 2 on, 4 off, a pattern
  // that repeats every 22 units. The second parameter is the starting offset, where 0 is a valid
  // value.
  const double d[] = {param_or(p, 0, 12), 4, 2, 4};
  jgraphics_set_dash(g, d, 4, p->param[1]);
  jgraphics_set_line_width(g, 5);
  jgraphics_rectangle(g, 10, 10, p->width - 20, p->height - 20);
  jgraphics_stroke(g);
  jgraphics_set_dash(g, nullptr, 0, 0);
}

// Both shapes are drawn opaque into the group and the alpha is applied once to the result. Where
// they overlap only the blue shows; painting each at half alpha would let the red through. The pop
// also brings back the source colour from before the push, then replaces it with the group.
void group(t_jgraphics *g, const P *p) {
  jgraphics_push_group(g);
  jgraphics_set_source_rgb(g, 0.8, 0, 0);
  jgraphics_rectangle(g, 10, 10, p->width * 0.6, p->height * 0.6);
  jgraphics_fill(g);
  jgraphics_set_source_rgb(g, 0, 0, 0.8);
  jgraphics_ellipse(g, p->width * 0.3, p->height * 0.3, p->width * 0.6, p->height * 0.6);
  jgraphics_fill(g);
  jgraphics_pop_group_to_source(g);
  jgraphics_paint_with_alpha(g, param_or(p, 0, 0.5));
}

void offscreen(t_jgraphics *g, const P *p) {
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 16, 16);
  // A second context draws the tile, so the state and path of g are untouched. Destroying it
  // leaves the surface alive through the creation reference, which is released only after the
  // pattern has been used.
  t_jgraphics *o = jgraphics_create(s);
  jgraphics_set_source_rgb(o, 0, 0.5, 0);
  jgraphics_rectangle(o, 0, 0, 8, 8);
  jgraphics_rectangle(o, 8, 8, 8, 8);
  jgraphics_fill(o);
  jgraphics_destroy(o);
  t_jpattern *pat = jgraphics_pattern_create_for_surface(s);
  jgraphics_pattern_set_extend(pat, JGRAPHICS_EXTEND_REPEAT);
  jgraphics_set_source(g, pat);
  jgraphics_rectangle(g, 0, 0, p->width, p->height);
  jgraphics_fill(g);
  jgraphics_pattern_destroy(pat);
  jgraphics_surface_destroy(s);
}

/* lines of a laid-out paragraph, as the boxes their words take */
void text_layout(t_jgraphics *g, const P *p) {
  // Each row is a line of word widths, and a 0 ends a short line. The first row puts its boxes at
  // x 10, 33, 68 and 85, each one the previous x plus its width plus a gap of 5.
  const int words[][4] = {{18, 30, 12, 22}, {26, 14, 34, 0}, {20, 24, 16, 28}, {30, 10, 0, 0}};
  double y = 12, lead = param_or(p, 0, 16);
  jgraphics_set_source_rgba(g, 0.1, 0.1, 0.1, 1);
  for (auto &line : words) {
    double x = 10;
    for (int w : line) {
      if (!w) break;
      jgraphics_rectangle(g, x, y, w, 9);
      x += w + 5;
    }
    y += lead;
  }
  // All the boxes are gathered into one path and filled together, since they share a colour.
  jgraphics_fill(g);
}

void scrolling(t_jgraphics *g, const P *p) {
  // The offsets are negated so that a larger value moves the content up and left, as scrolling
  // does. The bars are 14 high and 18 apart, so without an offset they span y 4 to 144.
  jgraphics_translate(g, -p->param[0], -p->param[1]);
  for (int i = 0; i < 8; i++) {
    jgraphics_set_source_rgb(g, i / 8.0, 0.5, 1 - i / 8.0);
    jgraphics_rectangle(g, 4, 4 + i * 18, p->width - 8, 14);
    jgraphics_fill(g);
  }
}

void rounded(t_jgraphics *g, const P *p) {
  double o = param_or(p, 0, 24);
  jgraphics_rectangle_rounded(g, 10, 10, p->width - 20, p->height - 20, o, o);
  jgraphics_set_source_rgb(g, 0.9, 0.6, 0.1);
  jgraphics_fill_preserve(g);
  jgraphics_set_source_rgb(g, 0, 0, 0);
  jgraphics_set_line_width(g, 3);
  jgraphics_stroke(g);
}

void ellipses(t_jgraphics *g, const P *p) {
  for (int i = 0; i < 4; i++) {
    jgraphics_set_source_rgba(g, 0.2 * i, 0.3, 0.8, 0.5);
    // Each step moves the left edge in by 10 and cuts the width by 20, so the ellipses keep a
    // common vertical axis while sliding down by 14. The half alpha makes their overlaps visible.
    jgraphics_ellipse(g, 6 + i * 10, 6 + i * 14, p->width - 12 - i * 20, p->height * 0.4);
    jgraphics_fill(g);
  }
}

// Sets no colour, so it paints with whatever source the context already has.
void rectangle(t_jgraphics *g, const P *p) {
  jgraphics_rectangle(g, p->width * 0.2, p->height * 0.2, p->width * 0.6, p->height * 0.6);
  jgraphics_fill(g);
}

void relative_path(t_jgraphics *g, const P *p) {
  jgraphics_move_to(g, 10, p->height - 10);
  // Each pass advances a fifth of the width and climbs a sixth of the height, so five passes rise
  // five sixths of the height.
  for (int i = 0; i < 5; i++) {
    jgraphics_rel_line_to(g, p->width / 10, -p->height / 6);
    jgraphics_rel_curve_to(g, 4, -10, 8, 10, p->width / 10, 0);
  }
  jgraphics_set_line_width(g, 3);
  jgraphics_stroke(g);
}

void oval_arc(t_jgraphics *g, const P *p) {
  jgraphics_ovalarc(g, p->width / 2, p->height / 2, p->width * 0.4, p->height * 0.2, 0, 1.5 * M_PI);
  // The line to the centre turns the three-quarter arc into a pie shape; closing the path directly
  // would cut straight across between the arc's ends.
  jgraphics_line_to(g, p->width / 2, p->height / 2);
  jgraphics_close_path(g);
  jgraphics_fill(g);
}

void round_corners(t_jgraphics *g, const P *p) {
  jgraphics_move_to(g, 10, 10);
  jgraphics_line_to(g, p->width - 10, 20);
  jgraphics_line_to(g, p->width / 2, p->height - 10);
  jgraphics_close_path(g);
  // Works on the path built so far, so it has to come after the triangle is closed and before the
  // fill uses it up.
  jgraphics_path_roundcorners(g, param_or(p, 0, 12));
  jgraphics_fill(g);
}

void even_odd(t_jgraphics *g, const P *p) {
  jgraphics_set_fill_rule(g, JGRAPHICS_FILL_RULE_EVEN_ODD);
  jgraphics_rectangle(g, 10, 10, p->width - 20, p->height - 20);
  // Points in the inner rectangle are enclosed twice, an even count, so they stay unpainted and a
  // frame 20 wide remains.
  jgraphics_rectangle(g, 30, 30, p->width - 60, p->height - 60);
  jgraphics_fill(g);
  jgraphics_set_fill_rule(g, JGRAPHICS_FILL_RULE_WINDING);
}

void rotated(t_jgraphics *g, const P *p) {
  jgraphics_translate(g, p->width / 2, p->height / 2);
  for (int i = 0; i < 6; i++) {
    // The rotations add up, so the bars lie at 30, 60 and so on to 180 degrees around the centre
    // set above. At alpha 0.3 the six layers at the centre build up to about 0.88 coverage, 1
    // minus 0.7 to the sixth power.
    jgraphics_rotate(g, M_PI / 6);
    jgraphics_set_source_rgba(g, 0, 0, 0, 0.3);
    jgraphics_rectangle(g, -p->width * 0.3, -4, p->width * 0.6, 8);
    jgraphics_fill(g);
  }
}

void scaled(t_jgraphics *g, const P *p) {
  // With the defaults of 2 and 0.5, the ellipse's corner at 5, 40 lands at 10, 20, and its box
  // becomes 70 percent of the width by 45 percent of the height.
  jgraphics_scale(g, param_or(p, 0, 2), param_or(p, 1, 0.5));
  jgraphics_ellipse(g, 5, 40, p->width * 0.35, p->height * 0.9);
  jgraphics_fill(g);
}

void colour_transform(t_jgraphics *g, const P *p) {
  jgraphics_set_source_rgb(g, 0.2, 0.8, 0.4);
  // Green is halved from 0.8 to 0.4, and the next call raises red from 0.2 to 0.5, so the fill
  // comes out as 0.5, 0.4, 0.4.
  jgraphics_scale_source_rgba(g, 1, 0.5, 1, 1);
  jgraphics_translate_source_rgba(g, 0.3, 0, 0, 0);
  jgraphics_rectangle(g, 8, 8, p->width - 16, p->height - 16);
  jgraphics_fill(g);
}

void hatching(t_jgraphics *g, const P *p) {
  jgraphics_diagonal_line_fill(g, param_or(p, 0, 6), 0, 0, p->width, p->height);
}

void fast(t_jgraphics *g, const P *p) {
  jgraphics_rectangle_fill_fast(g, 10, 10, p->width / 3, p->height / 3);
  jgraphics_rectangle_draw_fast(g, p->width / 2, p->height / 2, p->width / 3, p->height / 3, 3);
  jgraphics_line_draw_fast(g, 0, p->height - 1, p->width, 0, 2);
}

void checkerboard(t_jgraphics *g, const P *p) {
  jgraphics_set_source_shared(g, 0);
  jgraphics_rectangle(g, 0, 0, p->width, p->height);
  jgraphics_fill(g);
}

void nested_state(t_jgraphics *g, const P *p) {
  for (int i = 0; i < 5; i++) {
    jgraphics_save(g);
    // No restore happens inside the loop, so the shifts accumulate: the squares sit at 0, 8, 24,
    // 48 and 80 from the start.
    jgraphics_translate(g, i * 8, i * 8);
    jgraphics_set_source_rgb(g, i / 5.0, 0, 1 - i / 5.0);
    jgraphics_rectangle(g, 10, 10, p->width / 2, p->height / 2);
    jgraphics_fill(g);
  }
  // Must match the saves one for one, or the restore in jgraphics_tester_paint_routine would bring
  // back one of these inner states instead of the caller's.
  for (int i = 0; i < 5; i++) jgraphics_restore(g);
}

void copied_path(t_jgraphics *g, const P *p) {
  jgraphics_move_to(g, p->width / 2, 8);
  for (int i = 1; i < 5; i++) {
    // Steps of 144 degrees from the top visit every second corner of a pentagon, which draws a
    // five-pointed star.
    double a = i * 4 * M_PI / 5 - M_PI / 2;
    jgraphics_line_to(g, p->width / 2 + std::cos(a) * p->width * 0.42, p->height / 2 + std::sin(a) * p->height * 0.42);
  }
  jgraphics_close_path(g);
  // Taken before the fill, which empties the current path; appending the copy afterwards lets the
  // outline be stroked. The copy belongs to this routine and is destroyed at the end.
  t_jpath *star = jgraphics_copy_path(g);
  jgraphics_fill(g);
  jgraphics_append_path(g, star);
  jgraphics_set_source_rgb(g, 1, 0, 0);
  jgraphics_set_line_width(g, 2);
  jgraphics_stroke(g);
  jgraphics_path_destroy(star);
}

// The position in this table is the routine's number, so reordering it changes which painting an
// index selects.
void (*const kRoutines[JGRAPHICS_TESTER_ROUTINES])(t_jgraphics *, const P *) = {
    arcs,         arc_negative, curve,         fill_and_stroke, gradient_linear, gradient_radial,
    caps,         joins,        image,         image_pattern,   dashes,          group,
    offscreen,    text_layout,  scrolling,     rounded,         ellipses,        rectangle,
    relative_path, oval_arc,    round_corners, even_odd,        rotated,         scaled,
    colour_transform, hatching, fast,          checkerboard,    nested_state,    copied_path,
};
// The array takes its size from JGRAPHICS_TESTER_ROUTINES, so this ties that constant to 30;
// adding a routine means changing both.
static_assert(sizeof kRoutines / sizeof kRoutines[0] == 30, "thirty routines");

}  // namespace

// The save and restore confine the routine's colours, line settings and transforms to this call.
// The path is not part of the saved state, so it is cleared separately. An index out of range or a
// null argument paints nothing.
void jgraphics_tester_paint_routine(long index, t_jgraphics *g, const t_jgraphics_tester_params *p) {
  if (!g || !p || index < 0 || index >= JGRAPHICS_TESTER_ROUTINES) return;
  jgraphics_save(g);
  kRoutines[index](g, p);
  jgraphics_restore(g);
  jgraphics_new_path(g);
}
