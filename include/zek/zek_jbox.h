/* Patchers and boxes: the box record that every user-interface class
   embeds first in its own record, the box flags a class hands to
   jbox_initclass and jbox_new, the patcher's constructor and its box
   making, placeholders and assistance.  The patcher record itself is
   reached through these calls and its attributes.  Main thread.
   Defined in libzekhost. */
#ifndef ZEK_JBOX_H
#define ZEK_JBOX_H

#include "zek_types.h"
#include "zek_atombuf.h"
#include "zek_dictionary.h"
#include "zek_geometry.h"

/* Declares the record behind every box and the calls that make, place, connect and save boxes in a
   patcher. A box class registers its flags through jbox_initclass, then fills the box part of each
   new record with jbox_new. The patcher side makes boxes from atoms or dictionaries and hands out
   their ids. The geometry calls work on one of two rects, chosen by a symbol, since a box has
   separate places in patching and in presentation. Inlets, outlets, fonts and colors have their
   own setters, and hit testing turns a point in a view into a part of the box. */
ZEK_EXTERN_C_BEGIN

struct hashtab;
/* The struct is left incomplete here, so callers can hold a pointer but cannot take its size or
   reach a member. Its layout can therefore change without rebuilding them, which is not so for
   t_jbox below. */
typedef struct _jpatcher t_jpatcher;

/* Box flags (the word a box class passes to jbox_initclass and jbox_new). */
enum {
  /* Each value is a single bit, so a class joins them with OR: JBOX_DRAWFIRSTIN, JBOX_NODRAWBOX
     and JBOX_GROWY together give 0x1 + 0x2 + 0x20 = 0x23. The numbers are part of the interface to
     compiled box classes, so a bit must not be renumbered or given a new use, the ignored ones
     included. */
  JBOX_DRAWFIRSTIN = 0x1,
  JBOX_NODRAWBOX = 0x2,      /* no border */
  JBOX_DRAWINLAST = 0x4,
  JBOX_FLAG3 = 0x8,          /* ignored, kept in the words older boxes pass */
  JBOX_NOGROW = 0x10,
  JBOX_GROWY = 0x20,
  JBOX_GROWBOTH = 0x40,
  JBOX_IGNORELOCKCLICK = 0x80,
  JBOX_HILITE = 0x100,
  JBOX_BACKGROUND = 0x200,
  JBOX_FLAG10 = 0x400,       /* ignored, kept in the words older boxes pass */
  JBOX_TEXTFIELD = 0x800,
  JBOX_MOUSEDRAGDELTA = 0x1000,
  JBOX_COLOR = 0x2000,
  JBOX_BINBUF = 0x4000,
  JBOX_DRAWIOLOCKED = 0x8000,
  JBOX_DRAWBACKGROUND = 0x10000,
  JBOX_FLAG17 = 0x20000,
  JBOX_FONTATTR = 0x40000,
  JBOX_FIXWIDTH = 0x80000,
  JBOX_FLAG20 = 0x100000     /* ignored, kept in the words older boxes pass */
};

/* Attribute flag of box attributes: applying a box dictionary to the
   object inside the box skips them. */
enum { JBOX_ATTR_FLAG = 0x10000000 };

/* The object header comes first so that a pointer to the box is also a valid t_object pointer, and
   a class that embeds t_jbox first can pass its own record as either. Adding, removing or
   reordering a field moves every later field and everything a box class stores after the embedded
   record, so all such classes must then be rebuilt together. */
typedef struct _jbox {
  t_object b_ob;
  struct hashtab *b_obex;
  t_jpatcher *b_patcher;
  /* The patching and presentation rects are kept side by side rather than one being derived from
     the other, so moving a box in one layout need not disturb the other. Calls with a rectname
     argument choose between them. */
  t_rect b_patching_rect;
  t_rect b_presentation_rect;
  t_symbol *b_varname;
  t_symbol *b_id;
  t_object *b_firstin;       /* the held object */
  t_object *b_textfield;
  t_symbol *b_fontname;
  double b_fontsize;
  char *b_hint;
  t_jrgba b_color;
  t_atombuf *b_binbuf;       /* saved text */
  int32_t b_temp;            /* temporary marks */
  char b_redrawlevel;
  /* These switches are one byte wide, while setters such as jbox_sethidden take a long. Pass plain
     0 or 1: a value such as 256 has its low eight bits clear and would turn into 0 if it were
     simply narrowed to a char. */
  char b_hidden;
  char b_canhilite;
  char b_background;
  char b_ignoreclick;
  char b_bogus;
  char b_drawfirstin;
  char b_outline;
  char b_growy;
  char b_growboth;
  char b_nogrow;
  char b_drawinlast;
  char b_paintoverchildren;
  char b_mousedragdelta;
  char b_presentation;
  char b_drawiolocked;
  char b_draghover;
  char b_drawbackground;
  char b_hinttrack;
  /* Holds in one byte what jbox_setfontface and jbox_updatefont receive as a long, so a face value
     has to fit in a char to survive being stored here. */
  char b_fontface;
  char *b_annotation;
  char b_opaque;
  char b_useimagebuffer;
  char b_flag17;
  char b_editactive;
  t_symbol *b_prototypename;
  t_object *b_dropview;
} t_jbox;

/* ---- box class and record ---- */
ZEK_API long jbox_initclass(t_class *c, long flags);
/* The flags word uses the same JBOX_ bits as jbox_initclass. The box record must already be
   allocated, since this receives a pointer to it and answers only an error code. jbox_free is the
   matching call on the way out. */
ZEK_API t_zek_err jbox_new(t_jbox *b, long flags, long argc, t_atom *argv);
ZEK_API void jbox_ready(t_jbox *b);
ZEK_API void jbox_free(t_jbox *b);
ZEK_API void jbox_redraw(t_jbox *b);
ZEK_API void jbox_redrawpeers(t_jbox *b);
ZEK_API t_zek_err jbox_notify(t_jbox *b, t_symbol *s, t_symbol *msg, void *sender, void *data);
ZEK_API void jbox_updatetextfield(t_jbox *b);
/* Differs from jbox_updatetextfield only in the lock argument, by which the caller says how the
   update is to be guarded. */
ZEK_API void jbox_updatetextfield_safe(t_jbox *b, long lock);
ZEK_API void *jbox_grabfocus(t_jbox *b);
ZEK_API void jbox_show_caption(t_jbox *b);
ZEK_API void jbox_hide_caption(t_jbox *b);
ZEK_API t_object *jbox_getobject(t_jbox *b);
ZEK_API t_symbol *jbox_getclassname(t_jbox *b);
ZEK_API t_symbol *jbox_getclassfilename(t_jbox *b);
ZEK_API void jbox_settext(t_jbox *b, const char *text);
ZEK_API void jbox_swapme(t_jbox *b, t_jbox *other);
ZEK_API void jbox_validaterects(t_jbox *b);
ZEK_API long jbox_numinlets(t_jbox *b);
ZEK_API long jbox_numoutlets(t_jbox *b);

/* ---- the box dictionary ---- */
ZEK_API void jbox_appendtodictionary(t_jbox *b, t_dictionary *d);
ZEK_API void jbox_appendattributes(t_jbox *b, t_dictionary *d);
ZEK_API long jbox_isdefaultattribute(t_jbox *b, t_symbol *attrname);

/* ---- accessors used by the model ---- */
ZEK_API t_object *jbox_get_patcher(t_object *box);
ZEK_API t_object *jbox_get_object(t_object *box);
ZEK_API t_symbol *jbox_get_id(t_object *box);
ZEK_API t_symbol *jbox_get_varname(t_object *box);
ZEK_API char jbox_get_hidden(t_object *box);
ZEK_API void jbox_set_hidden(t_object *box, char hidden);
ZEK_API char jbox_get_bogus(t_object *box);
ZEK_API t_zek_err jbox_get_patching_rect(t_object *box, t_rect *out);
ZEK_API t_zek_err jbox_set_patching_rect(t_object *box, t_rect *in);
ZEK_API t_zek_err jbox_get_presentation_rect(t_object *box, t_rect *out);
ZEK_API t_zek_err jbox_set_presentation_rect(t_object *box, t_rect *in);
ZEK_API t_zek_err jbox_get_patching_position(t_object *box, t_pt *out);
ZEK_API t_zek_err jbox_set_patching_position(t_object *box, t_pt *in);
ZEK_API t_symbol *jbox_getdescription(t_jbox *b);

/* ---- patchers ---- */
ZEK_API void jpatcher_initclass(void);
ZEK_API t_jpatcher *jpatcher_new(t_symbol *s, long argc, t_atom *argv);
ZEK_API void jpatcher_free(t_jpatcher *x);
ZEK_API void jpatcher_initdefaults(t_jpatcher *x);
ZEK_API void jpatcher_getdefaultcolor(t_jpatcher *x, t_symbol *name, t_jrgba *out);
ZEK_API void jpatcher_registerinternals(t_class *c);
ZEK_API void jpatcher_setobexprototype(struct hashtab *prototype);
ZEK_API void *jpatcher_pop(t_jpatcher *x, long flag);
ZEK_API t_object *jpatcher_get_firstobject(t_object *p);
ZEK_API long jpatcher_get_count(t_object *p);
ZEK_API t_object *jpatcher_get_parentpatcher(t_object *p);
ZEK_API t_object *jpatcher_get_toppatcher(t_object *p);
ZEK_API t_object *jpatcher_get_box(t_object *p);
ZEK_API t_symbol *jpatcher_get_default_fontname(t_object *p);
ZEK_API double jpatcher_get_default_fontsize(t_object *p);
ZEK_API long jpatcher_get_default_fontface(t_object *p);
ZEK_API t_zek_err jpatcher_set_locked(t_object *p, char locked);
ZEK_API t_zek_err jpatcher_set_presentation(t_object *p, char presentation);

/* ---- boxes in a patcher ---- */
ZEK_API t_zek_err jpatcher_linkbox(t_jpatcher *x, t_jbox *b);
ZEK_API void jpatcher_unlinkbox(t_jpatcher *x, t_jbox *b);
ZEK_API void jpatcher_boxnotify(t_jpatcher *x, t_jbox *b, t_symbol *msg);

/* ---- making boxes ---- */
ZEK_API t_zek_err jpatcher_newobject(t_jpatcher *x, t_symbol *s, long ac, t_atom *av, t_atom *rv);
ZEK_API t_zek_err jpatcher_newpatchline(t_jpatcher *x, t_symbol *s, long ac, t_atom *av, t_atom *rv);
ZEK_API t_zek_err jpatcher_pastefromdictionary(t_jpatcher *x, t_dictionary *d);
ZEK_API t_object *jpatcher_newinstance(t_jpatcher *x, t_symbol *s, long ac, t_atom *av);
ZEK_API t_object *jpatcher_makejuibogus(t_jpatcher *x, t_symbol *classname, t_dictionary *d);
ZEK_API t_symbol *jpatcher_newobjid(t_jpatcher *x);
ZEK_API t_object *jpatcher_getboxfromid(t_jpatcher *x, t_symbol *id);
ZEK_API t_symbol *jpatcher_newpatcherid(void);
/* Opens a log of id changes that jpatcher_endlognamechanges closes. Append and look up changes
   between the two calls, and make sure that an early return still reaches the end call. */
ZEK_API t_zek_err jpatcher_beginlognamechanges(t_jpatcher *x);
ZEK_API t_zek_err jpatcher_endlognamechanges(t_jpatcher *x);
/* The order of the two symbols matters and the compiler cannot catch a swap, as both have the same
   type: first the id that was given, then the one that was made. If a box given as obj-3 was made
   as obj-12, pass obj-3 and then obj-12. */
ZEK_API t_zek_err jpatcher_appendnamechange(t_jpatcher *x, t_symbol *given, t_symbol *made);
ZEK_API t_symbol *jpatcher_getnamechange(t_jpatcher *x, t_symbol *id);
ZEK_API t_zek_err jpatcher_beginlognewobjects(t_jpatcher *x);
/* The log of new objects has to be read before jpatcher_endlognewobjects closes it. The count and
   the atom array come back through ac and av. */
ZEK_API t_zek_err jpatcher_getnewobjects(t_jpatcher *x, long *ac, t_atom **av);
ZEK_API long jpatcher_getnewobjectssize(t_jpatcher *x);
ZEK_API t_zek_err jpatcher_endlognewobjects(t_jpatcher *x);
ZEK_API void jpatcher_appendnewobject(t_jpatcher *x, t_object *box);
/* Takes the offset as two doubles, while jpatcher_getoffset returns it as one t_pt.
   jpatcher_offsetobject takes no distance of its own and so depends on the offset set here
   beforehand. */
ZEK_API void jpatcher_setoffset(t_jpatcher *x, double dx, double dy);
ZEK_API void jpatcher_getoffset(t_jpatcher *x, t_pt *out);
ZEK_API void jpatcher_offsetobject(t_jpatcher *x, t_object *box);
ZEK_API t_jpatcher *jpatcher_newdefault(void);

/* ---- placeholders and assistance ---- */
ZEK_API void jbogus_initclass(void);
ZEK_API void *jbogus_new(void);
ZEK_API t_object *jbogus_makeinlet(t_jbox *b, long n);
ZEK_API t_object *jbogus_makeoutlet(t_jbox *b, long n);
ZEK_API void *juibogus_new(t_symbol *name, long argc, t_atom *argv);
ZEK_API void object_addattrs_fromdictionary(t_object *box, t_dictionary *d);
ZEK_API void assist_getstring(t_jbox *b, long kind, long index, char *text, long *inletkind);

/* Text measuring for fitted text: width and height of the text in the
   font at the size.  The graphics layer installs its own; until then
   nothing measures and fitted text draws nothing. */
typedef void (*t_textbox_measure)(const char *text, t_symbol *fontname, long weight, long slant, double size,
                                  double *width, double *height);
/* No patcher or box is passed, so the measure is a shared setting and not one per box. Install it
   before the first fitted text is drawn or measured. */
ZEK_API void jgraphics_textbox_setmeasure(t_textbox_measure measure);
/* The largest size from largest down to smallest whose text fits the rect
   less its margins; *layout gets the rect the text is laid out in.  0
   when no size fits. */
ZEK_API double jgraphics_textbox_fit(const char *text, t_rect *rect, t_symbol *fontname, long weight, long slant,
                                     double margin, double smallest, double largest, t_rect *layout);
/* Takes the same size limits as jgraphics_textbox_fit, again with smallest before largest. It
   returns nothing, so a caller that must know whether the text will appear asks
   jgraphics_textbox_fit first and tests for 0. */
ZEK_API void jgraphics_textbox(void *g, const char *text, t_rect *rect, t_jrgba *color, long justification,
                               t_symbol *fontname, long weight, long slant, double margin, double smallest,
                               double largest);

/* ---- geometry, inlets and outlets ---- */
typedef struct _jboxdrawparams {
  /* The caller owns this record and passes its address to jbox_getdrawparams to be filled in. Both
     colors are stored by value, so a filled copy stays usable whatever later happens to the box. */
  float d_inletheight;
  float d_inletoffset;
  float d_outletheight;
  float d_outletoffset;
  float d_reserved;
  float d_cornersize;
  float d_borderthickness;
  t_jrgba d_bordercolor;
  t_jrgba d_boxfillcolor;
} t_jboxdrawparams;

/* hit-test results */
enum { JBOX_HITNOTHING = 0, JBOX_HITBOX = 1, JBOX_HITINLET = 2, JBOX_HITOUTLET = 3 };

/* The result is a void pointer because the leftmost inlet is not an inlet object of its own, as
   zek_inlet.h explains. Do not cast it to t_inlet without knowing which inlet was asked for. */
ZEK_API void *jbox_getinlet(t_jbox *b, long n);
ZEK_API void *jbox_getoutlet(t_jbox *b, long n);
ZEK_API long jbox_getinletindex(t_jbox *b, void *inlet);
ZEK_API long jbox_getoutletindex(t_jbox *b, void *outlet);
ZEK_API void jbox_io(t_jbox *b);
ZEK_API void jbox_iosetup(t_jbox *b, t_object *o);
ZEK_API void jbox_setinlet(t_jbox *b, t_object *o);
ZEK_API void jbox_inlet(t_jbox *b, void *inlet);
ZEK_API void jbox_outlet(t_jbox *b, void *outlet);
ZEK_API void jbox_moveinlet(t_jbox *b, void *inlet);
ZEK_API void jbox_moveoutlet(t_jbox *b, void *outlet);
ZEK_API void jbox_inrelink(t_jbox *b, void *inlet);
ZEK_API void jbox_outrelink(t_jbox *b, void *outlet);
ZEK_API void jbox_getdrawparams(t_jbox *b, t_object *view, t_jboxdrawparams *params);
ZEK_API long jbox_hiddenforview(t_jbox *b, t_object *view);
ZEK_API long jbox_ioplacement(t_jbox *b, t_object *view, long n, t_rect *r, double *corner, long outlet);
ZEK_API void jbox_updateinletoutletxpos(t_jbox *b);
ZEK_API double jbox_iowidth(t_jbox *b, t_object *view);
/* The answer comes in two parts: result takes one of the JBOX_HIT values above, and index tells
   which inlet or outlet was meant. Since JBOX_HITNOTHING is 0, result can be tested directly as a
   truth value. */
ZEK_API void jbox_hittest(t_jbox *b, t_object *view, double x, double y, long *result, long *index);
ZEK_API long jbox_intersectsrect(t_jbox *b, t_symbol *rectname, t_rect *r);
ZEK_API long jbox_intersectspt(t_jbox *b, t_symbol *rectname, t_pt *pt);
/* The destination box comes first and the source second, the reverse of the order in the name.
   outletnum counts on src and inletnum on dst, so swapping the boxes still compiles but asks about
   a different connection. */
ZEK_API long jbox_outletcanconnecttoinlet(t_jbox *dst, t_jbox *src, long outletnum, long inletnum);
/* Here the box being asked owns the outlet and other is the far end, unlike the call above, where
   the receiving box leads. jbox_inletcanconnect mirrors this with outlet and inlet exchanged. */
ZEK_API long jbox_outletcanconnect(t_jbox *b, t_jbox *other, long outletnum);
ZEK_API long jbox_inletcanconnect(t_jbox *b, t_jbox *other, long inletnum);
ZEK_API void jbox_sort_outlet(t_jbox *b, void *outlet);
ZEK_API void jbox_getrect(t_jbox *b, t_symbol *rectname, t_rect *out);
ZEK_API t_zek_err jbox_setrect(t_jbox *b, t_symbol *rectname, double x, double y, double width, double height);
ZEK_API void jbox_checksize(t_jbox *b, t_symbol *rectname, t_rect *r);
ZEK_API t_zek_err jbox_setrect_fromatoms(t_jbox *b, t_symbol *rectname, long ac, t_atom *av);
ZEK_API void jbox_reline(t_jbox *b, t_symbol *rectname, long lines);
ZEK_API void jbox_bfixwidth(t_jbox *b, t_symbol *s, long ac, t_atom *av);
ZEK_API void jbox_set_to_defaultsize(t_jbox *b, t_symbol *s, long ac, t_atom *av);
ZEK_API void jbox_measuretext(t_jbox *b, t_symbol *rectname, long *lines, double *ratio);
ZEK_API void jbox_fontfixwidth(t_jbox *b, t_symbol *rectname, long lines, double ratio);
ZEK_API void jbox_setrect_scalefontsize(t_jbox *b, t_symbol *rectname, t_rect *r);
/* Gives two answers at once: the returned symbol names the rect that applies, ready to pass on as
   rectname, and the view is stored through the last argument. */
ZEK_API t_symbol *jbox_whichviewrect(t_jbox *b, long ac, t_atom *av, t_object **view);
ZEK_API t_zek_err jbox_get_rect_for_sym(t_object *box, t_symbol *rectname, t_rect *out);
ZEK_API t_zek_err jbox_set_rect_for_sym(t_object *box, t_symbol *rectname, t_rect *in);
ZEK_API t_zek_err jbox_set_patching_size(t_object *box, t_size *in);
ZEK_API t_zek_err jbox_set_presentation_size(t_object *box, t_size *in);
ZEK_API t_zek_err jinlet_get_inlet(t_jbox *b, void **out);
ZEK_API t_zek_err joutlet_get_outlet(t_jbox *b, void **out);

/* ---- setters, fonts and naming ---- */
ZEK_API void jbox_setname(t_jbox *b, t_symbol *name);
ZEK_API void jbox_setcolor(t_jbox *b, t_jrgba *c);
ZEK_API void jbox_sethidden(t_jbox *b, long flag);
ZEK_API void jbox_setignoreclick(t_jbox *b, long flag);
ZEK_API void jbox_setopaque(t_jbox *b, long flag);
ZEK_API void jbox_setuseimagebuffer(t_jbox *b, long flag);
ZEK_API void jbox_setpresentation(t_jbox *b, long flag);
ZEK_API void jbox_setfontname(t_jbox *b, t_symbol *name);
ZEK_API void jbox_setfontsize(t_jbox *b, double size);
ZEK_API void jbox_setfontface(t_jbox *b, long face);
/* Takes name, size and face in one call, so a caller changing all three need not go through three
   separate setters. */
ZEK_API void jbox_updatefont(t_jbox *b, t_symbol *name, double size, long face);
ZEK_API void jbox_fontchanged(t_jbox *b);
ZEK_API void jbox_bfont(t_jbox *b, long size, long fontnumber);

ZEK_EXTERN_C_END

#endif
