/* Private: the watchpoint, its history ring, the Watchpoints window's rows,
   viewer box and controller.  The watchpoint's lock guards its last
   message, count and history; everything else is main-thread state. */
#ifndef ZEK_TOOLWINDOWS_WATCHPOINTS_WIRETAP_PRIVATE_H
#define ZEK_TOOLWINDOWS_WATCHPOINTS_WIRETAP_PRIVATE_H

#include <mutex>

#include "toolwindows/ToolWindow.h"
#include "zek/zek.h"
#include "zek/zek_jbox.h"
#include "zek/zek_jdataview.h"
#include "zek/zek_wiretap.h"

enum { WIRETAP_MAXID = 1000, HISTORY_CAPACITY = 2048, HISTORY_RECENT = 3, HISTORY_RECENT_MAX = 16,
       HISTORY_RECENT_TEXT = 256 };

typedef struct _history {
  t_object ob;
  int32_t capacity;
  int32_t oldest;
  int32_t count;
  t_atom *atoms;
} t_history;

typedef struct _wiretap {
  t_object ob;
  t_symbol *senderclass;
  t_object *patcher;
  t_object *source;
  t_object *destination;
  t_object *cord;
  t_outlet *outlet;
  int32_t id;
  int32_t lastcount;
  t_atom *lastmessage;
  t_object *target;
  int32_t messagecount;
  t_history *history;
  int32_t historyon;
  int32_t flags;
  /* beyond the record: the lock and the main-thread redraw of the rows */
  std::mutex *lock;
  void *redraw; /* qelem: one notification of the rows however many messages came */
} t_wiretap;

typedef struct _tapdisplay {
  t_object ob;
  t_wiretap *wiretap;
  t_object *viewer;
  t_symbol *patchertitle;
} t_tapdisplay;

typedef struct _tapviewer {
  t_jbox box;
  t_jrgba brgba, frgba, frgba2;
  t_jdataview *dv;
  t_linklist *rows;
  double rowheight;
} t_tapviewer;

typedef struct _tapcontroller {
  t_object ob;
  t_object *viewer;
  t_object *patcher;
  t_dictionary *colwidths;
  zek::ToolWindowHost *host;
} t_tapcontroller;

/* history */
t_history *history_new(long capacity);
void history_clear(t_history *h);
long history_getcount(t_history *h);
void history_append(t_history *h, long count, t_atom *atoms);
long history_getatom(t_history *h, long index, t_atom *out);
/* size 0: *text is allocated for the caller (sysmem_freeptr) and *size set */
long history_totext(t_history *h, long flags, long *size, char **text);
void history_textrecent(t_history *h, long howmany, long size, char *text);
void history_initclass(void);

/* watchpoints, for the viewer */
t_linklist *wiretap_list(void);
long wiretap_setflags(t_wiretap *x, long flags);
/* copies under the lock */
long wiretap_valuetext(t_wiretap *x, char *text, long size);
long wiretap_messagecount(t_wiretap *x);
void wiretap_resetcount(t_wiretap *x);
void wiretap_recenttext(t_wiretap *x, char *text, long size);
long wiretap_historycount(t_wiretap *x);
void wiretap_clearhistory(t_wiretap *x);
void wiretap_openhistory(t_wiretap *x);

/* the viewer and its rows */
void tapviewer_initclass(void);
t_tapviewer *tapviewer_instance(void);
void tapviewer_addwiretap(t_wiretap *w, t_tapviewer *v);
void tapviewer_redrawall(void);

/* the controller */
void tapcontroller_initclass(void);
void tapcontroller_redraw(void);
t_object *tapcontroller_instance(void);
void tapcontroller_getrect(double *r);

#endif
