/* Private: the patcher record and what the record sources share.  The
   record's fields keep their documented order; the id index at the end
   is this module's own, so that id look-up stays constant time while a
   large document loads. */
#ifndef ZEK_PATCHER_RECORDS_JPATCHER_RECORD_H
#define ZEK_PATCHER_RECORDS_JPATCHER_RECORD_H

#include <vector>

#include "zek/zek.h"
#include "patcher/jpatcher_private.h"
#include "zek/zek_jbox.h"

#pragma GCC diagnostic ignored "-Wcast-function-type"

typedef struct _jpatcher_setfont {
  t_symbol *fontname;
  short fontnumber;
  double fontsize;
  int32_t flag;
} t_jpatcher_setfont;

struct _jpatcher {
  t_object ob;
  t_hashtab *obex;
  t_linklist *boxes;
  t_linklist *lines;
  t_linklist *views;
  t_object *box;
  int32_t loadbangserial;
  t_jpatcher *nextloadbang;
  double defrect[4];
  t_symbol *title;
  t_symbol *name;
  t_symbol *filename;
  int32_t path;
  t_atom_long nextobjid;
  t_jrgba bgcolor;
  t_object *controller;
  t_object *redrawqelem;
  t_hashtab *boxnames;
  t_dictionary *namechanges;
  t_linklist *newobjects;
  t_object *parentpatcher;
  t_object *parentbox;
  t_object *lastobject;
  t_jpatcher_setfont *setfont;
  t_object *lastline;
  t_atom_long hiddenmode;
  t_atom_long linecount;
  double offset[2];
  t_object *vismessages;
  char freeing;
  char locked;
  char noedit;
  char abstraction;
  char cansave;
  char bglocked;
  char compiled;
  char freed;
  t_object *assoc;
  double gridsize[2];
  double boxscale;
  double fontscale;
  double inlettargetwidth;
  double inletscaleratio;
  double ioplacementvalue;
  t_jrgba locked_iocolor;
  t_jrgba unlocked_iocolor;
  double inletheight, inletoffset, outletheight, outletoffset;
  double cornersize, borderthickness, boxmeasure;
  t_jrgba bordercolor;
  t_jrgba boxfillcolor;
  t_atom_long boxanimatetime;
  char presentation;
  char freebangdone;
  char windowflags[2];
  char enablehscroll, enablevscroll;
  char openinpresentation;
  char toolbarvisible;
  t_atom_long toolbarheight;
  t_symbol *toolbarid;
  t_symbol *default_fontname;
  double default_fontsize;
  t_atom_long default_fontface;
  char notifyflag;
  t_symbol *globalpatchername;
  t_symbol *patcherid;
  t_object *collective;
  t_linklist *pvars;
  t_symbol *defaultfocusbox;
  char allowmod;
  t_jrgba editing_bgcolor;
  t_jrgba default_plcolor;
  char gridonopen, gridsnaponopen, imprint, importing;
  char legacyloaded;
  char savingdefault;
  char visited;
  double inletinset;
  t_jrgba default_sigplcolor, default_matrixplcolor;
  t_symbol *legacyfilename;
  t_linklist *obtrusiveerrors;
  t_object *saveview;
  t_jrgba edit_framecolor;
  double openrect[4];
  t_linklist *boxlisteners;
  t_atom_long fileversion;
  t_atom_long tempmarks;
  char save_frozen_text;
  char bulkupdate;
  t_object *dspchain;
  t_linklist *dependencyentries;
  t_object *dependencylistobject;
  double zoomfactor;
  double devicewidth, deviceheight;
  t_object *watcher;
  t_atom_long dirtystate;
  char outletsdisabled; /* a stack overflow's message is waiting to be dismissed */
  void *idindex; /* box id -> box (an std::unordered_map), owned */
};

extern "C" {
/* set while a bpatcher loads: its subpatchers open no windows */
extern char g_dont_show_subpatchers;
void *jpatcher_setname(t_jpatcher *x, t_symbol *s);
void *jpatcher_settitle(t_jpatcher *x, t_symbol *s);
void *jpatcher_setdspchain(t_jpatcher *x, t_object *chain);
/* the pvars of a name follow its box coming and going */
void jpatcher_connectpvars(t_jpatcher *x, t_symbol *name);
void jpatcher_disconnectpvars(t_jpatcher *x, t_symbol *name);
}

namespace zek_patcher {

/* true when x is an instance of a class set up by jbox_initclass */
bool is_box(const void *x);
/* what an object's "nextobject" (next) or "prevobject" attribute
   answers: for a box, the box after or before it in its patcher */
t_object *box_neighbour(t_object *box, bool next);
/* true when x is a patch cord */
bool is_line(const void *x);
/* true when x is a patcher record */
bool is_patcher(const void *x);
/* every patcher alive, in the order they were made */
std::vector<t_jpatcher *> all_patchers();
/* the patcher's arguments ("arguments" attribute); count 0 for none;
   the caller frees *av when *ac > 0 */
long patcher_arguments(t_jpatcher *x, t_atom **av);
t_class *patcher_class();
/* the keys of a dictionary in insertion order, copied so that the walk
   may change the dictionary */
std::vector<t_symbol *> keys_in_order(t_dictionary *d);
/* replaces "#1".."#9" in the values of every key by the arguments */
void replace_args_in_all_keys(t_dictionary *d, long nargs, t_atom *args);
/* the elements of a main-thread list in order, in one walk (index look-ups
   walk from the head each time) */
template <typename T>
std::vector<T *> items(t_linklist *l) {
  std::vector<T *> out;
  if (!l) return out;
  out.reserve((size_t)l->count);
  for (t_llelem *e = l->head; e; e = e->next) out.push_back((T *)e->thing);
  return out;
}
/* every cord of a patcher; copied first: what f does may free cords */
template <typename F>
void each_line(t_jpatcher *x, F f) {
  if (!x || !x->lines) return;
  for (t_jpatchline *l : items<t_jpatchline>(x->lines)) f(l);
}
/* the boxes that atoms name (by object or by id), unknown ones left out */
std::vector<t_jbox *> boxes_of(t_jpatcher *x, long ac, t_atom *av);
/* getter results: the caller's atoms, or new ones when it gives none */
inline bool attr_out(long *ac, t_atom **av, long n) {
  char alloc;
  if (atom_alloc_array(n, ac, av, &alloc)) return false;
  *ac = n;
  return true;
}
inline t_zek_err attr_out_long(long v, long *ac, t_atom **av) {
  if (!attr_out(ac, av, 1)) return -1;
  atom_setlong(*av, (t_atom_long)v);
  return 0;
}
inline t_zek_err attr_out_obj(void *o, long *ac, t_atom **av) {
  if (!attr_out(ac, av, 1)) return -1;
  atom_setobj(*av, o);
  return 0;
}
inline t_zek_err attr_out_sym(t_symbol *s, long *ac, t_atom **av) {
  if (!attr_out(ac, av, 1)) return -1;
  atom_setsym(*av, s ? s : gensym(""));
  return 0;
}
/* the redraw element's walk */
void patcher_redraw_boxes(t_jpatcher *x);
/* id index upkeep */
void index_box(t_jpatcher *x, t_jbox *b);
void unindex_box(t_jpatcher *x, t_jbox *b);
void index_free(t_jpatcher *x);

}  // namespace zek_patcher

#endif
