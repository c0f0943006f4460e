/* Private to the sketch engine: the font helper behind the sketch's text,
   on the toolkit's own font engine.  It draws into the current port, the
   pixel buffer that sketch_text_port_set made current. */
#ifndef ZEK_GRAPHICS_SKETCH_TEXT_H
#define ZEK_GRAPHICS_SKETCH_TEXT_H

#include "zek/zek.h"

typedef struct _atsufont_rect {
  int16_t top, left, bottom, right;
} t_atsufont_rect;

typedef struct _atsufont {
  void *style;  /* the face at its pixel size */
  void *layout; /* the text laid out on one line, or null */
  char16_t *text;
  long length;
} t_atsufont;

extern "C" {
ZEK_API t_atsufont *atsufont_new(t_symbol *name, long size);
ZEK_API void atsufont_settext(t_atsufont *f, const char *utf8);
ZEK_API void atsufont_size(t_atsufont *f, long x, long y, t_atsufont_rect *r);
ZEK_API void atsufont_draw(t_atsufont *f, long x, long y);
ZEK_API void atsufont_free(t_atsufont *f);
/* The line ascent and descent of the font, 16.16 fixed point. */
ZEK_API void atsufont_linemetrics(t_atsufont *f, long *ascent, long *descent);
}

#endif
