/* The Parameters window of a top-level patcher: a controller
   (param_hub_window) owning a locked patcher with one param_hub_windata
   box, the client of a data view with one row per parameter record of
   the hub's current list.  Main thread. */
#ifndef ZEK_PARAMS_WINDOW_PARAM_WINDOW_H
#define ZEK_PARAMS_WINDOW_PARAM_WINDOW_H

#include "zek/zek.h"
#include "zek/zek_jdataview.h"

extern "C" {
/* "show_window" on the hub: brings its window up, making it when needed. */
void param_hub_show_window(t_object *hub);
void param_window_initclasses(void);
}

/* what tests and the hub reach */
t_object *param_hub_window_viewer(t_object *window);
t_jdataview *param_hub_window_dataview(t_object *window);
t_object *param_hub_window_patcher(t_object *window);
/* the rectangle the next window takes */
void param_hub_window_keptrect(double *r);
/* whether the cell of column col of record r is enabled under flag f */
bool param_window_cell_enabled(t_object *record, t_symbol *col, long f);

#endif
