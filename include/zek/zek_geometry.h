/* Colour and geometry values shared by all user-interface code: colours
   as four doubles 0..1, rects, points and sizes as doubles, and the two
   older integer forms (16-bit RGB, the QuickDraw-style rect).
   Declares no function or variable of a library. */
#ifndef ZEK_GEOMETRY_H
#define ZEK_GEOMETRY_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

typedef struct _jrgba {
  double red, green, blue, alpha;
} t_jrgba;

typedef struct _rect {
  double x, y, width, height;
} t_rect;

typedef struct _pt {
  double x, y;
} t_pt;

typedef struct _size {
  double width, height;
} t_size;

/* 0..65535 a component, no alpha */
typedef struct _rgbcolor {
  unsigned short red, green, blue;
} t_rgbcolor;

typedef struct _qdrect {
  short top, left, bottom, right;
} t_qdrect;

ZEK_EXTERN_C_END

#endif
