/* The preset box's record and the calls its three files share.  Slots
   hold entries [length, box id, class name, selector, arguments...]:
   the box id is resolved at recall, so a box freed after a store is
   skipped instead of being called through a stale pointer.  Main thread. */
#ifndef ZEK_PARAMS_PRESET_JPRESET_PRIVATE_H
#define ZEK_PARAMS_PRESET_JPRESET_PRIVATE_H

#include "params/preset/jpreset.h"
#include "zek/zek.h"
#include "zek/zek_atomarray.h"
#include "zek/zek_jbox.h"
#include "zek/zek_jgraphics.h"

enum { PRESET_MAXSLOT = 2048, PRESET_ENTRYHEAD = 4 };

struct t_preobj {
  t_object ob;
  char stored;
  char legacy;
  t_atomarray *data;
};

struct t_vpreset {
  t_object ob;
  t_linklist *slots;
};

struct t_jpreset {
  t_jbox box;
  char embed;
  char recalling;
  char storepending;
  char showtrack;
  char convertpending;
  char reformatpending;
  int32_t active;
  int32_t clicked;
  int32_t hover;
  t_linklist *slots;
  t_symbol *readtype;
  t_outlet *recalledout; /* outlet 1 */
  t_outlet *storedout;   /* outlet 3 */
  t_outlet *excludeout;  /* outlet 2 */
  t_outlet *includeout;  /* outlet 0 */
  t_atom_long spacing, bubblesize, margin;
  t_jrgba bgcolor, bordercolor, textcolor, circlecolor, emptycolor;
  t_jrgba stored1, stored2, active1, active2, clicked1, clicked2;
  t_symbol *linkname;
  t_object *linked;
  int32_t writefilter;
};

t_preobj *jpreset_newslot();
t_preobj *jpreset_slot(t_jpreset *x, long n);           /* null when slot n does not exist */
t_preobj *jpreset_growto(t_jpreset *x, long n);         /* appends slots until n exists */
bool jpreset_slot_stored(t_preobj *s);
void jpreset_store(t_jpreset *x, t_atom_long n);
void jpreset_clear(t_jpreset *x, t_atom_long n);
void jpreset_execute(t_jpreset *x, long n);
/* the object a box id names in the box's patcher, or null */
t_object *jpreset_resolve(t_jpreset *x, t_symbol *id);

/* data and files */
void jpreset_finish_pending(t_jpreset *x);
void jpreset_jsave(t_jpreset *x, void *a, void *b);
t_zek_err jpreset_attr_setpresetdata(t_jpreset *x, void *attr, long ac, t_atom *av);
void jpreset_loadbang(t_jpreset *x);
void jpreset_read(t_jpreset *x, t_symbol *s, long ac, t_atom *av);
void jpreset_write(t_jpreset *x, t_symbol *s, long ac, t_atom *av);
void jpreset_name(t_jpreset *x, t_symbol *s, long ac, t_atom *av);
void jpreset_takelegacy(t_jpreset *x);
void vpreset_initclass();

/* drawing and mouse */
void jpreset_paint(t_jpreset *x, t_object *view);
/* the grid for a W by H box, on any context */
void jpreset_draw(t_jpreset *x, t_jgraphics *g, double W, double H);
void jpreset_getdrawparams(t_jpreset *x, t_object *view, t_jboxdrawparams *p);
void jpreset_mousedown(t_jpreset *x, t_object *view, t_pt pt, long modifiers);
void jpreset_mouseup(t_jpreset *x, t_object *view, t_pt pt, long modifiers);
void jpreset_mousemove(t_jpreset *x, t_object *view, t_pt pt, long modifiers);
void jpreset_mouseleave(t_jpreset *x, t_object *view, t_pt pt, long modifiers);
void jpreset_mousedrag(t_jpreset *x, t_object *view, t_pt pt, long modifiers);
/* the slot under a point of a w by h box, 1 .. */
long jpreset_slot_at(const t_jpreset *x, double w, double h, double px, double py);

#endif
