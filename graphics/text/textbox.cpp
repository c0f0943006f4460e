/* Fitted text: the largest font size from a range whose text fits a
   rectangle less its margins, measured by the fonts' own measure (which
   the font layer installs), and the text drawn at it.  Main thread. */
#include "zek/zek.h"
#include "zek/zek_jbox.h"
#include "zek/zek_jgraphics.h"

namespace {
t_textbox_measure s_measure;
}  // namespace

extern "C" void jgraphics_textbox_setmeasure(t_textbox_measure measure) { s_measure = measure; }

extern "C" double jgraphics_textbox_fit(const char *text, t_rect *rect, t_symbol *fontname, long weight, long slant,
                                        double margin, double smallest, double largest, t_rect *layout) {
  if (!text || !rect || !s_measure) return 0;
  double w = rect->width - margin * rect->width, h = rect->height - margin * rect->height;
  for (double size = largest; size >= smallest; size -= 1) {
    double tw = 0, th = 0;
    s_measure(text, fontname, weight, slant, size, &tw, &th);
    if (tw < w && th < h) {
      if (layout) *layout = {rect->x + margin * rect->width, rect->y + margin * rect->height, w, h};
      return size;
    }
  }
  return 0;
}

extern "C" void jgraphics_textbox(void *g, const char *text, t_rect *rect, t_jrgba *color, long justification,
                                  t_symbol *fontname, long weight, long slant, double margin, double smallest,
                                  double largest) {
  t_rect at;
  double size = jgraphics_textbox_fit(text, rect, fontname, weight, slant, margin, smallest, largest, &at);
  if (size <= 0 || !g) return;
  t_jfont *font = jfont_create(fontname ? fontname->s_name : "", slant, weight, size);
  t_jtextlayout *layout = jtextlayout_create();
  if (layout && font) {
    jtextlayout_set(layout, text, font, at.x, at.y, at.width, at.height, justification, 3);
    jtextlayout_settextcolor(layout, color);
    jtextlayout_draw(layout, (t_jgraphics *)g);
  }
  if (layout) jtextlayout_destroy(layout);
  if (font) jfont_destroy(font);
}
