/* Fonts, text in a context and text layouts (wrapped, curtailed,
   justified, with character boxes for editing).  Sizes are character
   heights, multiplied by the global font scale.  Included by
   zek_jgraphics.h.  Main thread only.
   Defined in libzekhost. */
#ifndef ZEK_JGRAPHICS_TEXT_H
#define ZEK_JGRAPHICS_TEXT_H

#include "zek_jgraphics.h"

/* Declares font objects, text calls on a context that carries a selected font, and layouts that
   keep text, font, box and flags together. A font goes from a create call into
   jgraphics_select_jfont, a measuring call or jtextlayout_set. A layout is created, filled by
   jtextlayout_set, and then measured, drawn or queried by character. The font scale, default names
   and native text flags take no font or context, so they are settings of the whole library. */
ZEK_EXTERN_C_BEGIN

typedef struct _jtextlayout t_jtextlayout;

typedef struct _jfontextents {
  double ascent;
  double descent;
  double height;
  double rir_x_advance;
  double rir_y_advance;
} t_jfontextents;

/* justification bits of a text layout */
enum {
  /* A horizontal bit is combined with a vertical one: right and bottom is 2 | 16 = 18. */
  JGRAPHICS_TEXT_JUSTIFICATION_LEFT = 1,
  JGRAPHICS_TEXT_JUSTIFICATION_RIGHT = 2,
  JGRAPHICS_TEXT_JUSTIFICATION_HCENTERED = 4,
  JGRAPHICS_TEXT_JUSTIFICATION_TOP = 8,
  JGRAPHICS_TEXT_JUSTIFICATION_BOTTOM = 16,
  JGRAPHICS_TEXT_JUSTIFICATION_VCENTERED = 32,
  JGRAPHICS_TEXT_JUSTIFICATION_HJUSTIFIED = 64,
  /* Not a bit of its own but 4 | 32, so a test for both must compare (value & 36) with 36; a plain
     non-zero test also passes when just one is set. */
  JGRAPHICS_TEXT_JUSTIFICATION_CENTERED = 36
};
/* option bits of a text layout */
enum { JGRAPHICS_TEXTLAYOUT_NOWRAP = 1, JGRAPHICS_TEXTLAYOUT_USEELLIPSIS = 2 };

/* fonts */
ZEK_API t_jfont *jfont_create(const char *name, long slant, long weight, double size);
ZEK_API t_jfont *jfont_create_from_zekfont(short fontnum, short size);
ZEK_API t_jfont *jfont_reference(t_jfont *f);
ZEK_API void jfont_destroy(t_jfont *f);
/* Changes the font object itself and returns nothing, so all code holding the same pointer gets
   the new size. */
ZEK_API void jfont_set_font_size(t_jfont *f, double size);
ZEK_API void jfont_set_underline(t_jfont *f, long flag);
ZEK_API double jfont_get_heighttocharheightratio(t_jfont *f);
ZEK_API void jfont_extents(t_jfont *f, t_jfontextents *e);
ZEK_API void jfont_text_measure(t_jfont *f, const char *utf8, double *width, double *height);
ZEK_API void jfont_text_measure_wrapped(t_jfont *f, const char *utf8, double wrapwidth, long includewhitespace,
                                        double *width, double *height, long *numlines);
/* names takes the address of a t_symbol ** variable, which receives the array; count tells how
   many entries to read. */
ZEK_API long jfont_getfontlist(long *count, t_symbol ***names);
ZEK_API double jgraphics_getfontscale(void);
/* With a scale of 1.5, a font of size 12 comes out at 18. */
ZEK_API void jgraphics_setfontscale(double scale);
ZEK_API void jfont_set_juce_default_fontname(const char *name);
ZEK_API void jfont_set_juce_fallback_fontname(const char *name);
ZEK_API void jfont_copy_juce_default_fontname(char *buf, long size);
ZEK_API void jfont_copy_juce_fallback_fontname(char *buf, long size);
ZEK_API void jfont_copy_juce_platform_fontname(char *buf, long size);
ZEK_API long jgraphics_fontname_hasglyph(const char *name);

/* text in a context */
ZEK_API void jgraphics_select_font_face(t_jgraphics *g, const char *name, long slant, long weight);
ZEK_API void jgraphics_select_jfont(t_jgraphics *g, t_jfont *f);
/* jgraphics_select_font_face has no size parameter, so the size is given here; a t_jfont carries
   its own. */
ZEK_API void jgraphics_set_font_size(t_jgraphics *g, double size);
ZEK_API void jgraphics_set_underline(t_jgraphics *g, long flag);
ZEK_API void jgraphics_font_extents(t_jgraphics *g, t_jfontextents *e);
ZEK_API void jgraphics_text_measure(t_jgraphics *g, const char *utf8, double *width, double *height);
ZEK_API void jgraphics_text_measure_wrapped(t_jgraphics *g, const char *utf8, double wrapwidth,
                                            long includewhitespace, double *width, double *height,
                                            long *numlines);
ZEK_API void jgraphics_show_text(t_jgraphics *g, const char *utf8);

/* text layouts */
ZEK_API t_jtextlayout *jtextlayout_create(void);
ZEK_API t_jtextlayout *jtextlayout_withbgcolor(t_jgraphics *g, const t_jrgba *bgcolor);
ZEK_API void jtextlayout_destroy(t_jtextlayout *l);
/* Text, font, box and flags are passed together, so changing one means passing the others again.
   The text colour is not among them and goes through jtextlayout_settextcolor. */
ZEK_API void jtextlayout_set(t_jtextlayout *l, const char *utf8, t_jfont *f, double x, double y, double width,
                             double height, long justification, long options);
ZEK_API void jtextlayout_settextcolor(t_jtextlayout *l, const t_jrgba *c);
ZEK_API void jtextlayout_measure(t_jtextlayout *l, long start, long numchars, long includewhitespace,
                                 double *width, double *height, long *numlines);
ZEK_API void jtextlayout_draw(t_jtextlayout *l, t_jgraphics *g);
/* Use this count, not strlen, to bound the index calls: "café" is five bytes in UTF-8 but four
   characters. */
ZEK_API long jtextlayout_getnumchars(t_jtextlayout *l);
ZEK_API long jtextlayout_getcharbox(t_jtextlayout *l, long index, t_rect *r);
ZEK_API long jtextlayout_getchar(t_jtextlayout *l, long index, long *ch);

/* native text settings */
ZEK_API void jgraphics_setnativetextrendering(long flag);
ZEK_API long jgraphics_getnativetextrendering(void);
ZEK_API void jgraphics_setnativetextrenderingtotransparentimages(long flag);
ZEK_API long jgraphics_getnativetextrenderingtotransparentimages(void);
/* Takes a float while the getter returns a double: 12.5 comes back exactly, but 12.1 does not
   compare equal to the double 12.1. */
ZEK_API void jgraphics_setmaxcharheightforsubpixelantialiasing(float height);
ZEK_API double jgraphics_getmaxcharheightforsubpixelantialiasing(void);
ZEK_API long jgraphics_system_canantialiastexttotransparentbg(void);

/* a box's font attributes */
ZEK_API long jbox_fontface_to_weight_slant(t_object *box, long *weight, long *slant);
/* Mind the order when passing these on: jfont_create takes slant before weight, while
   jbox_fontface_to_weight_slant gives weight first. Both are long, so a swap compiles. */
ZEK_API long jbox_get_font_weight(t_object *box);
ZEK_API long jbox_get_font_slant(t_object *box);
ZEK_API t_jfont *jbox_createfont(t_object *box);

ZEK_EXTERN_C_END

#endif
