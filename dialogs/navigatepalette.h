/* The navigator palette: a reduced picture of a patcher view's canvas
   with a zoom box over the part the view shows; moving the zoom box
   scrolls the view.  Main thread. */
#ifndef ZEK_DIALOGS_NAVIGATEPALETTE_H
#define ZEK_DIALOGS_NAVIGATEPALETTE_H

#include "zek/zek.h"

enum { NAVIGATOR_MARGIN = 15, NAVIGATOR_FIRST_HEIGHT = 120 };

typedef struct _navigatepalette {
  t_object ob;
  t_object *picturebox; /* "imgbox" */
  t_object *patcher;    /* the palette's own patcher */
  t_object *zoomer;
  t_object *view; /* the patcher view navigated */
  double viewspan[4];
  double picturesize[2];
  char updating; /* set while the palette moves the zoom box itself */
} t_navigatepalette;

extern "C" {
/* makes the palette for view, stores it at *out and answers its patcher */
t_object *navigatepalette_startup(t_navigatepalette **out, t_object *view);
void navigatepalette_update(t_navigatepalette *x, t_object *paletteview, t_object *view);
/* the picture size (w, h) fitted to the preferred size, as the palette shows it */
void navigatepalette_fit(double *w, double *h);
/* the preferred size the user gave by resizing the palette (0, 0 until then) */
void navigatepalette_preferred(double *w, double *h);
void zoomer_initclass(void);
}

#endif
