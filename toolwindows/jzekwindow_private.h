/* Private: the console (the posting queue, its drain and its window), its
   rows and the viewer box that shows them through a data view.  The
   queue is filled on any thread; everything else is main-thread state. */
#ifndef ZEK_TOOLWINDOWS_JZEKWINDOW_PRIVATE_H
#define ZEK_TOOLWINDOWS_JZEKWINDOW_PRIVATE_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/objects/live_objects.h"
#include "kernel/text/console_sink.h"
#include "zek/zek.h"
#include "zek/zek_jdataview.h"

namespace zek {
class ConsoleWindow;
class DataViewComponentIface;
}  // namespace zek

enum {
  JZEKWINDOW_CAPACITY = 10000,
  JZEKWINDOW_LINEMAX = 2049, /* characters of a built line */
  JZEKWINDOW_BATCH = 128,    /* rows handed to the data view at once */
  JZEKWINDOW_DRAINMAX = 10000
};

/* One posted text waiting for the drain.  The poster is held by serial:
   by the time the drain reads it the object may be gone. */
struct postentry {
  zek::LiveRef object;
  t_symbol *name;
  char *text;
  int8_t kind;
  int8_t flags;
};

/* A console line as the viewer shows it. */
struct postrow {
  t_object ob;
  t_object *viewer;
  zek::LiveRef object; /* get() is null once the poster is freed */
  t_symbol *name;
  char *text;
  long kind;
  long order;
};

struct jzekwindow {
  t_object ob;
  t_object *viewer;
  t_object *patcher;
  postentry *ring;
  long capacity;
  long readindex, writeindex, count; /* guarded by the console mutex */
  postrow *currentrow;
  char *linebuf;
  zek::LiveRef pendingobject;
  long pendingkind;
  t_symbol *pendingname;
  t_qelem *drain;
  t_dictionary *colwidths;
  char embedded;
  t_sysqelem *sysdrain;
  t_clock *rateclock;
  std::atomic<double> nextdrain;  /* read and written whole by posters */
  std::atomic<int32_t> clockpending;
  char overflow; /* guarded by the console mutex */
  /* the view and its on-screen side; the component is owned here until a
     box component can hold it */
  t_object *view;
  zek::DataViewComponentIface *component;
  zek::ConsoleWindow *window;
};

struct zekviewer {
  t_jbox box;
  t_jrgba brgba, frgba, frgba3, frgba4, frgba5, frgba2;
  double darkening;
  t_jdataview *dv;
  std::vector<postrow *> *rows; /* owns the rows, in order of arrival */
  double rowheight;
  postrow *pending[JZEKWINDOW_BATCH];
  long pendingcount;
};

extern "C" {
ZEK_API void jzekwindow_initclass(void);
ZEK_API void jzekwindow_show(void);
ZEK_API void jzekwindow_shutdown(void);
}

/* The console, or null.  Main thread. */
jzekwindow *jzekwindow_instance();
/* Installs or removes the console sink; start-up installs it where a
   display exists.  Without it posting goes to standard output. */
void jzekwindow_setsink(bool on);
bool jzekwindow_sinkinstalled();
/* Whether show puts the console on the desktop (a display exists). */
void jzekwindow_setdisplay(bool on);
bool jzekwindow_hasdisplay();
/* The drain, run by the qelem or the system queue. */
void jzekwindow_qfn(jzekwindow *x);
void jzekwindow_tick(jzekwindow *x);
long jzekwindow_dequeue(jzekwindow *x, postentry *out);
/* Lines waiting before the console exists. */
long jzekwindow_prepostcount();
/* Test hook: runs in the drain between an empty dequeue and the check
   that may end it, where a post from another thread can fall. */
extern void (*jzekwindow_emptyhook)(void);

void jzekwindow_makepatcher(jzekwindow *x, const double *rect);
double jzekwindow_fontheight(t_symbol *name, double size);
long jzekwindow_rowheight(t_symbol *name, double size);
void jzekwindow_setfont(jzekwindow *x, t_symbol *name, double size);
void jzekwindow_forgetrow(postrow *row);
void jzekwindow_viewclosed(jzekwindow *x, const double *rect);
void jzekwindow_console_commands(t_class *c);
t_symbol *jzekwindow_fontname();
double jzekwindow_fontsize();
void jzekwindow_saverect(double *rect);
void jzekwindow_setsaverect(const double *rect);

void zekviewer_initclass();
zekviewer *zekviewer_instance();
postrow *zekviewer_addrow(zekviewer *v, t_object *obj, t_symbol *name, const char *text, long kind);
void zekviewer_appendtorow(zekviewer *v, postrow *row, const char *text);
void zekviewer_flushrows(zekviewer *v, bool force);
void zekviewer_clearall(zekviewer *v);
void zekviewer_clr(zekviewer *v);
void postrow_initclass();
postrow *postrow_new(t_object *viewer, t_object *obj, t_symbol *name, const char *text, long kind);
void postrow_append(postrow *row, const char *text);

/* Object show: the highlight the view draws over a tint request, at most
   this many objects. */
enum { OBJECT_TINGE_MAX = 256 };
extern "C" {
ZEK_API void object_show_ifvisible(long n, t_object **objs);
ZEK_API void object_tinge(t_object *view, long n, t_object **objs);
}

#endif
