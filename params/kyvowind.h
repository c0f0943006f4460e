/* The device window object of a patcher view shown inside a host
   sequencer's window.  Main thread. */
#ifndef ZEK_PARAMS_KYVOWIND_H
#define ZEK_PARAMS_KYVOWIND_H

#include "zek/zek.h"

namespace zek {
class KyvoDeviceComponent;
}

enum { KYVOWIND_DEVICERECTS = 8 };

typedef struct _kyvowind {
  t_object ob;
  void *obex;
  zek::KyvoDeviceComponent *component; /* owned; null until made */
  t_object *assoc;                     /* the patcher view */
  t_atom_long devicerects[KYVOWIND_DEVICERECTS];
  void *windowhandle; /* the host's native window */
} t_kyvowind;

/* callback(associated object, data, kyvowind); non-zero stops the walk */
typedef long (*t_kyvowind_iterate_fn)(t_object *assoc, void *data, t_kyvowind *w);

typedef struct _kyvowind_iterate_data {
  t_kyvowind_iterate_fn fn;
  void *data;
} t_kyvowind_iterate_data;

extern "C" {
void kyvowind_initclass(void);
long kyvowind_iterate(t_kyvowind *x, t_kyvowind_iterate_fn fn, void *data);
long kyvowind_getrect(t_kyvowind *x, t_rect *r);
long kyvowind_setrect(t_kyvowind *x, t_rect *r);
void kyvowind_screentocanvas(t_kyvowind *x, long sx, long sy, double *cx, double *cy);
void kyvowind_canvastoscreen(t_kyvowind *x, double cx, double cy, long *sx, long *sy);
}

#endif
