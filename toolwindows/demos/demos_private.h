/* Private: the data view of a demonstration box, for tests. */
#ifndef ZEK_TOOLWINDOWS_DEMOS_DEMOS_PRIVATE_H
#define ZEK_TOOLWINDOWS_DEMOS_DEMOS_PRIVATE_H

#include "zek/zek_jdataview.h"

/* null for a box of any other class */
t_jdataview *jdatatest_dataview(t_object *box);
t_jdataview *fcb_dataview(t_object *box);

#endif
