/* Data views: a table model that holds no cell data.  Columns, a row store
   of client row references in display order (the index map), settings that
   reach the view components as named notifications, and every cell asked
   of a client object by named messages.  Main thread, except
   jdataview_redrawcell, jdataview_redrawrow and jdataview_editcell, which
   any thread may call.
   Defined in libzekhost. */
#ifndef ZEK_JDATAVIEW_H
#define ZEK_JDATAVIEW_H

#include "zek_types.h"
#include "zek_geometry.h"

/* Declares a table whose rows are opaque client references and whose cell contents are fetched
   from a client object when needed. A caller makes a view, sets its client, adds columns and then
   rows; the index map keeps the rows in display order. Settings and row changes reach the
   components in each patcher view as named notifications, often with a t_celldesc naming the cell.
   Requests for text, values, colors and menus go the other way, from the components through the
   view to the client. Columns carry the names of the messages used for their cells, so one client
   can serve different kinds of columns. */
ZEK_EXTERN_C_BEGIN

typedef struct _jdataview t_jdataview;
/* Columns, views and index maps are incomplete types here, so they are reached only through the
   calls below and cannot be declared by value or copied. */
typedef struct _jcolumn t_jcolumn;
typedef struct _indexmap t_indexmap;
struct _dictionary;
struct _jsurface;

/* Names one cell in a notification: row index (-1 absent), column id (-1
   for the whole row or an unknown name), and the enable flag or 0. */
typedef struct _celldesc {
  /* A client reference is turned into numbers before it is sent. Enabling the cell at row 4 in the
     column with id 2 gives 4, 2, 1; redrawing all of row 4 gives 4, -1, 0. A flag of 0 can mean
     either disabling or no flag at all, so a receiver must go by the name of the notification. */
  long row;
  long col;
  long flag;
} t_celldesc;

/* The one record of the sort that runs; handed to a client's "sortdata". */
typedef struct _privatesortrec {
  /* A comparison passed to indexmap_sort receives only the two row references, so column,
     direction and client have to be found in a shared record such as this. Because there is just
     one, a comparison must not start another sort: that would change the values under the sort
     still running. */
  t_jcolumn *p_col;
  char p_fwd;
  t_object *p_client;
  t_object *p_dataview;
} t_privatesortrec;

/* ---- row index map ---- */
ZEK_API void indexmap_initclass(void);
/* A new map is separate from any view; a view's own map is obtained with jdataview_getrowstore.
   The map keeps bare pointers supplied by the client, so whatever they point to remains the
   client's to manage. */
ZEK_API t_indexmap *indexmap_new(void);
ZEK_API void indexmap_free(t_indexmap *x);
ZEK_API void indexmap_clear(t_indexmap *x);
/* 0, or -1 (with one error line) when the reference is already there */
ZEK_API long indexmap_append(t_indexmap *x, void *data);
/* Indexes are display positions and not lasting ids. Deleting B from A, B, C moves C from index 2
   to index 1, so an index kept across a deletion may name another row, while a reference still
   names the same one. */
ZEK_API long indexmap_delete(t_indexmap *x, void *data);
ZEK_API long indexmap_delete_index(t_indexmap *x, long index);
/* Takes references, while indexmap_delete_index_multi takes positions. Prefer one call with the
   whole set to a loop over positions, where each deletion shifts the rows that follow. */
ZEK_API long indexmap_delete_multi(t_indexmap *x, long count, void **datas);
ZEK_API long indexmap_delete_index_multi(t_indexmap *x, long count, long *indexes);
ZEK_API long indexmap_move(t_indexmap *x, void *data, long index);
ZEK_API void *indexmap_datafromindex(t_indexmap *x, long index);
/* The position is stored through index and the return value is kept for the status, so that
   position 0 cannot be mistaken for a failed lookup. */
ZEK_API long indexmap_indexfromdata(t_indexmap *x, void *data, long *index);
ZEK_API long indexmap_getsize(t_indexmap *x);
/* the array's slot count as the map grows it: 100 at first, then by 100 */
ZEK_API long indexmap_getcapacity(t_indexmap *x);
/* compare(a, b) answers non-zero when a goes before b */
ZEK_API void indexmap_sort(t_indexmap *x, long (*compare)(void *a, void *b));

/* ---- life cycle, client and components ---- */
ZEK_API void jdataview_initclass(void);
ZEK_API t_jdataview *jdataview_new(void);
/* Set the client before the table is shown or sorted, since the view has no cell contents of its
   own to fall back on. The client answers every request made through the protocol calls further
   down. */
ZEK_API void jdataview_setclient(t_jdataview *dv, t_object *client);
ZEK_API t_object *jdataview_getclient(t_jdataview *dv);
/* Tells the view that it is shown in the patcher view pv; jdataview_patcherinvis is the
   counterpart for the same pv. Keep the calls paired, as one table can be shown in several patcher
   views. */
ZEK_API void jdataview_patchervis(t_jdataview *dv, t_object *pv);
ZEK_API void jdataview_patcherinvis(t_jdataview *dv, t_object *pv);
ZEK_API void jdataview_notifycomponents(t_jdataview *dv, t_symbol *name, void *data);
/* Gives direct access to the rows the view displays. Changing the map through this pointer
   bypasses the jdataview_ row calls, so use those for ordinary adding and deleting. */
ZEK_API t_indexmap *jdataview_getrowstore(t_jdataview *dv);

/* ---- table settings ---- */
ZEK_API void jdataview_setheight(t_jdataview *dv, long height);
ZEK_API long jdataview_getheight(t_jdataview *dv);
ZEK_API void jdataview_setcolumnheaderheight(t_jdataview *dv, double h);
ZEK_API double jdataview_getcolumnheaderheight(t_jdataview *dv);
ZEK_API void jdataview_setrowcolor1(t_jdataview *dv, t_jrgba *c);
/* The color getters write to a t_jrgba that the caller provides. jdataview_getbordercolor alone
   among them also returns a long. */
ZEK_API void jdataview_getrowcolor1(t_jdataview *dv, t_jrgba *c);
ZEK_API void jdataview_setrowcolor2(t_jdataview *dv, t_jrgba *c);
ZEK_API void jdataview_getrowcolor2(t_jdataview *dv, t_jrgba *c);
ZEK_API void jdataview_setselectcolor(t_jdataview *dv, t_jrgba *c);
ZEK_API void jdataview_getselectcolor(t_jdataview *dv, t_jrgba *c);
ZEK_API void jdataview_setbordercolor(t_jdataview *dv, t_jrgba *c);
ZEK_API long jdataview_getbordercolor(t_jdataview *dv, t_jrgba *c);
ZEK_API void jdataview_setborderthickness(t_jdataview *dv, long t);
ZEK_API long jdataview_getborderthickness(t_jdataview *dv);
ZEK_API void jdataview_setusegradient(t_jdataview *dv, long way);
ZEK_API long jdataview_getusegradient(t_jdataview *dv);
ZEK_API void jdataview_setcanselectmultiple(t_jdataview *dv, long way);
ZEK_API long jdataview_getcanselectmultiple(t_jdataview *dv);
ZEK_API void jdataview_setautosizeright(t_jdataview *dv, long way);
ZEK_API long jdataview_getautosizeright(t_jdataview *dv);
ZEK_API void jdataview_setautosizebottom(t_jdataview *dv, long way);
ZEK_API long jdataview_getautosizebottom(t_jdataview *dv);
ZEK_API void jdataview_setautosizerightcolumn(t_jdataview *dv, long way);
ZEK_API long jdataview_getautosizerightcolumn(t_jdataview *dv);
ZEK_API void jdataview_setdragenabled(t_jdataview *dv, long way);
ZEK_API long jdataview_getdragenabled(t_jdataview *dv);
ZEK_API void jdataview_setkeyfocusable(t_jdataview *dv, long way);
ZEK_API long jdataview_getkeyfocusable(t_jdataview *dv);
ZEK_API void jdataview_setenabledeletekey(t_jdataview *dv, long way);
ZEK_API long jdataview_getenabledeletekey(t_jdataview *dv);
ZEK_API void jdataview_setfontname(t_jdataview *dv, t_symbol *name);
ZEK_API t_symbol *jdataview_getfontname(t_jdataview *dv);
ZEK_API void jdataview_setfontsize(t_jdataview *dv, double size);
ZEK_API double jdataview_getfontsize(t_jdataview *dv);
ZEK_API void jdataview_setusesystemfont(t_jdataview *dv, long way);
ZEK_API long jdataview_getusesystemfont(t_jdataview *dv);
ZEK_API void jdataview_setusecharheightfont(t_jdataview *dv, long way);
ZEK_API void jdataview_setdrawgrid(t_jdataview *dv, long way);
ZEK_API long jdataview_getdrawgrid(t_jdataview *dv);
/* One inset is set here, but jdataview_getrowinset reports top and bottom separately, so a caller
   must supply storage for both. */
ZEK_API void jdataview_setrowinset(t_jdataview *dv, long inset);
ZEK_API void jdataview_getrowinset(t_jdataview *dv, long *top, long *bottom);
ZEK_API void jdataview_setcustomselectcolor(t_jdataview *dv, long way);
ZEK_API long jdataview_getcustomselectcolor(t_jdataview *dv);
ZEK_API void jdataview_setoverridefocus(t_jdataview *dv, long way);
ZEK_API long jdataview_getoverridefocus(t_jdataview *dv);
ZEK_API void jdataview_setcolumnheadercluemsg(t_jdataview *dv, t_symbol *msg);
ZEK_API t_symbol *jdataview_getcolumnheadercluemsg(t_jdataview *dv);
/* Takes a column pointer where many other calls take a column name; jdataview_getnamedcolumn
   converts one to the other. */
ZEK_API void jdataview_setsearchcolumn(t_jdataview *dv, t_jcolumn *col);
ZEK_API t_jcolumn *jdataview_getsearchcolumn(t_jdataview *dv);
ZEK_API void jdataview_setreturnkeycolumn(t_jdataview *dv, t_jcolumn *col);
ZEK_API t_jcolumn *jdataview_getreturnkeycolumn(t_jdataview *dv);
ZEK_API void jdataview_setinset(t_jdataview *dv, long inset);
ZEK_API long jdataview_getinset(t_jdataview *dv);
ZEK_API void jdataview_setautoheight(t_jdataview *dv, long way);
ZEK_API long jdataview_getautoheight(t_jdataview *dv);
ZEK_API void jdataview_setcancopy(t_jdataview *dv, long way);
ZEK_API long jdataview_getcancopy(t_jdataview *dv);
ZEK_API void jdataview_setcanpaste(t_jdataview *dv, long way);
ZEK_API long jdataview_getcanpaste(t_jdataview *dv);

/* ---- columns ---- */
ZEK_API t_jcolumn *jdataview_addcolumn(t_jdataview *dv, t_symbol *name, t_symbol *before, short unused);
/* Takes the same arguments as jdataview_addcolumn. before names the column that the new one is
   placed in front of, and the last argument has no effect. */
ZEK_API t_jcolumn *jdataview_addcolumn_hidden(t_jdataview *dv, t_symbol *name, t_symbol *before, short unused);
/* Do not use col after this call. Code that keeps a column for later is better off keeping its
   name and looking it up again. */
ZEK_API void jdataview_deletecolumn(t_jdataview *dv, t_jcolumn *col);
ZEK_API void jdataview_colname_delete(t_jdataview *dv, t_symbol *name);
ZEK_API t_jcolumn *jdataview_getnamedcolumn(t_jdataview *dv, t_symbol *name);
/* An id and a position are different numbers: this looks up by id, while jdataview_getnthcolumn
   counts along the columns. Passing one for the other compiles, since both are longs. */
ZEK_API t_jcolumn *jdataview_id2column(t_jdataview *dv, long id);
ZEK_API t_symbol *jdataview_id2colname(t_jdataview *dv, long id);
/* An unknown name gives -1 in a t_celldesc, which there also stands for a whole row. Check the
   name first where a mistake must not touch the full row. */
ZEK_API long jdataview_colname2id(t_jdataview *dv, t_symbol *name);
ZEK_API t_jcolumn *jdataview_getnthcolumn(t_jdataview *dv, long n);
ZEK_API long jdataview_getnumcolumns(t_jdataview *dv);
ZEK_API t_jcolumn *jdataview_addcolumnfromdictionary(t_jdataview *dv, struct _dictionary *d);
ZEK_API void jdataview_colname_setvisible(t_jdataview *dv, t_symbol *name, long way);
ZEK_API long jdataview_colname_getvisible(t_jdataview *dv, t_symbol *name);

/* Takes neither a name nor a view, so both have to be supplied afterwards with jcolumn_setname and
   jcolumn_setdataview. jdataview_addcolumn takes them up front. */
ZEK_API t_jcolumn *jcolumn_new(void);
ZEK_API long jcolumn_getid(t_jcolumn *col);
ZEK_API t_symbol *jcolumn_getname(t_jcolumn *col);
ZEK_API void jcolumn_update(t_jcolumn *col, t_symbol *msg);
ZEK_API void jcolumn_setwidth(t_jcolumn *col, long w);
ZEK_API long jcolumn_getwidth(t_jcolumn *col);
ZEK_API void jcolumn_setmaxwidth(t_jcolumn *col, long w);
ZEK_API long jcolumn_getmaxwidth(t_jcolumn *col);
ZEK_API void jcolumn_setminwidth(t_jcolumn *col, long w);
ZEK_API long jcolumn_getminwidth(t_jcolumn *col);
ZEK_API void jcolumn_setlabel(t_jcolumn *col, t_symbol *label);
ZEK_API t_symbol *jcolumn_getlabel(t_jcolumn *col);
ZEK_API void jcolumn_sethideable(t_jcolumn *col, long way);
ZEK_API long jcolumn_gethideable(t_jcolumn *col);
ZEK_API void jcolumn_setsortable(t_jcolumn *col, long way);
ZEK_API long jcolumn_getsortable(t_jcolumn *col);
ZEK_API void jcolumn_setdraggable(t_jcolumn *col, long way);
ZEK_API long jcolumn_getdraggable(t_jcolumn *col);
ZEK_API void jcolumn_setvisible(t_jcolumn *col, long way);
ZEK_API long jcolumn_getvisible(t_jcolumn *col);
ZEK_API void jcolumn_setinitiallysorted(t_jcolumn *col, long way);
ZEK_API long jcolumn_getinitiallysorted(t_jcolumn *col);
ZEK_API void jcolumn_setnumeric(t_jcolumn *col, long way);
ZEK_API long jcolumn_getnumeric(t_jcolumn *col);
/* This and the other setters ending in msg store the name of a message, not a function. The client
   must have a method under that name for the column to get its answer. */
ZEK_API void jcolumn_setcustomsort(t_jcolumn *col, t_symbol *msg);
ZEK_API t_symbol *jcolumn_getcustomsort(t_jcolumn *col);
ZEK_API void jcolumn_setoverridesort(t_jcolumn *col, long way);
ZEK_API long jcolumn_getoverridesort(t_jcolumn *col);
ZEK_API void jcolumn_setcustompaint(t_jcolumn *col, t_symbol *msg);
ZEK_API t_symbol *jcolumn_getcustompaint(t_jcolumn *col);
/* Although the argument is a message name, the matching getter is jcolumn_getcomponent, which
   returns a long for the kind of component. */
ZEK_API void jcolumn_setcheckbox(t_jcolumn *col, t_symbol *msg);
ZEK_API long jcolumn_getcomponent(t_jcolumn *col);
/* Sets three messages together: one for the value itself and two that bracket a change. The
   bracket lets a client treat a drag with many value messages as a single edit. Each has its own
   getter below. */
ZEK_API void jcolumn_setvaluemsg(t_jcolumn *col, t_symbol *msg, t_symbol *beginmsg, t_symbol *endmsg);
ZEK_API t_symbol *jcolumn_getvaluemsg(t_jcolumn *col);
ZEK_API t_symbol *jcolumn_getbeginchangemsg(t_jcolumn *col);
ZEK_API t_symbol *jcolumn_getendchangemsg(t_jcolumn *col);
ZEK_API void jcolumn_setrowcomponentmsg(t_jcolumn *col, t_symbol *msg);
ZEK_API t_symbol *jcolumn_getrowcomponentmsg(t_jcolumn *col);
ZEK_API void jcolumn_setindentspacing(t_jcolumn *col, double spacing);
ZEK_API double jcolumn_getindentspacing(t_jcolumn *col);
ZEK_API void jcolumn_setcellcluemsg(t_jcolumn *col, t_symbol *msg);
ZEK_API t_symbol *jcolumn_getcellcluemsg(t_jcolumn *col);
ZEK_API void jcolumn_setcelltextstylemsg(t_jcolumn *col, t_symbol *msg);
ZEK_API t_symbol *jcolumn_getcelltextstylemsg(t_jcolumn *col);
ZEK_API void jcolumn_setcelltextcolormsg(t_jcolumn *col, t_symbol *msg);
ZEK_API t_symbol *jcolumn_getcelltextcolormsg(t_jcolumn *col);
/* The column passes this pointer back through jcolumn_getreference without knowing its type, so
   whoever sets it must keep it valid for as long as it may be read. */
ZEK_API void jcolumn_setreference(t_jcolumn *col, void *ref);
ZEK_API void *jcolumn_getreference(t_jcolumn *col);
ZEK_API void jcolumn_setcasesensitive(t_jcolumn *col, long way);
ZEK_API long jcolumn_getcasesensitive(t_jcolumn *col);
/* A cell menu takes two steps and so two messages: setmsg to fill the menu before it opens and
   resultmsg to report the choice. */
ZEK_API void jcolumn_setcustommenu(t_jcolumn *col, t_symbol *setmsg, t_symbol *resultmsg);
ZEK_API t_symbol *jcolumn_getcustommenu_setmsg(t_jcolumn *col);
ZEK_API t_symbol *jcolumn_getcustommenu_resultmsg(t_jcolumn *col);
ZEK_API void jcolumn_setinsertbefore(t_jcolumn *col, t_symbol *before);
ZEK_API t_symbol *jcolumn_getinsertbefore(t_jcolumn *col);
ZEK_API void jcolumn_setname(t_jcolumn *col, t_symbol *name);
ZEK_API void jcolumn_setdataview(t_jcolumn *col, t_jdataview *dv);
ZEK_API long jcolumn_getautosize(t_jcolumn *col);
ZEK_API long jcolumn_getsortdirection(t_jcolumn *col);

/* ---- rows ---- */
/* adding a reference already in the store is refused with one error line */
ZEK_API void jdataview_addrow(t_jdataview *dv, void *rowref);
/* Adds count references in one call. Each must be distinct within the array as well as from the
   rows already stored, because a reference is the row's only identity. */
ZEK_API void jdataview_addrows(t_jdataview *dv, long count, void **rowrefs);
ZEK_API void jdataview_deleterow(t_jdataview *dv, void *rowref);
ZEK_API void jdataview_deleterows(t_jdataview *dv, long count, void **rowrefs);
ZEK_API void jdataview_clear(t_jdataview *dv);
ZEK_API long jdataview_getnumrows(t_jdataview *dv);
/* Despite the name, the id is the row's current display index, so it changes after sorting, moving
   or deleting. jdataview_id2row is the reverse and is valid only until the order changes. */
ZEK_API long jdataview_row2id(t_jdataview *dv, void *rowref);
ZEK_API void *jdataview_id2row(t_jdataview *dv, long index);
/* Fills desc from a column name and a row reference. Callers should test row for -1 before using
   it as an index, as that marks a reference that is not in the table. */
ZEK_API void jdataview_celldesc(t_jdataview *dv, t_symbol *name, void *rowref, t_celldesc *desc);

/* ---- selection, text and visibility ---- */
ZEK_API void jdataview_selectcell(t_jdataview *dv, t_symbol *name, void *rowref);
/* Limits the selection to the components in one patcher view, pv, where jdataview_selectcell names
   no view. */
ZEK_API void jdataview_selectcellinview(t_jdataview *dv, t_object *pv, t_symbol *name, void *rowref);
ZEK_API void jdataview_selectall(t_jdataview *dv);
ZEK_API void jdataview_selectnone(t_jdataview *dv);
ZEK_API long jdataview_selectedrowcount(t_jdataview *dv);
/* The array comes back without a length; jdataview_selectedrowcount gives the number selected, and
   jdataview_getnumrows does the same for jdataview_getallrows. Read the count before changing the
   selection or the rows. */
ZEK_API void **jdataview_getselectedrows(t_jdataview *dv);
ZEK_API void **jdataview_getallrows(t_jdataview *dv);
ZEK_API void jdataview_deleteselectedrows(t_jdataview *dv);
/* The text comes back through a pointer to a pointer, so the caller passes the address of a char
   pointer and not a buffer. rows has the form returned by jdataview_getselectedrows. */
ZEK_API void jdataview_gettextinrows(t_jdataview *dv, void **rows, char *separator, char **text);
/* bycell chooses between sending msg once for each selected row and sending it for the cells
   within them. */
ZEK_API void jdataview_applytoselectedrows(t_jdataview *dv, t_symbol *msg, long bycell);
ZEK_API char jdataview_iscelltextselected(t_jdataview *dv, char enable);
ZEK_API void jdataview_cellcut(t_jdataview *dv);
ZEK_API void jdataview_cellcopy(t_jdataview *dv);
ZEK_API void jdataview_cellpaste(t_jdataview *dv);
ZEK_API void jdataview_cellclear(t_jdataview *dv);
ZEK_API void jdataview_showrow(t_jdataview *dv, void *rowref);
ZEK_API void jdataview_forcecellvisible(t_jdataview *dv, t_symbol *name, void *rowref);
ZEK_API long jdataview_getsortcolumn(t_jdataview *dv);

/* ---- scroll bars, column widths, container size ---- */
ZEK_API long jdataview_gethorizscrollvalues(t_jdataview *dv, double *min, double *max, double *start, double *size);
ZEK_API long jdataview_getvertscrollvalues(t_jdataview *dv, double *min, double *max, double *start, double *size);
/* Only start and size can be set. The limits min and max follow from the table's contents and can
   be read with the getter but not imposed. */
ZEK_API void jdataview_sethorizscrollvalues(t_jdataview *dv, double start, double size);
ZEK_API void jdataview_setvertscrollvalues(t_jdataview *dv, double start, double size);
/* Vertical comes before horizontal, opposite to the order in which the scroll value calls are
   declared. Both are longs, so a swap goes unnoticed by the compiler. */
ZEK_API long jdataview_setscrollvisible(t_jdataview *dv, long vertical, long horizontal);
/* Hands back a dictionary through a pointer to a pointer, while jdataview_restorecolumnwidths
   takes the dictionary itself. The two are meant as a round trip. */
ZEK_API void jdataview_savecolumnwidths(t_jdataview *dv, struct _dictionary **d);
ZEK_API void jdataview_restorecolumnwidths(t_jdataview *dv, struct _dictionary *d);
ZEK_API long jdataview_containersizechange(t_object *box, double width, double height, double *newwidth,
                                           double *newheight, long autoright, long autobottom);
/* Needs no autosize flags, because the view has its own settings for the right and bottom edges.
   jdataview_containersizechange takes a box instead of a view and must be told both flags. */
ZEK_API long jdataview_containersize(t_jdataview *dv, double width, double height, double *newwidth,
                                     double *newheight);

/* ---- client protocol ---- */
ZEK_API long jdataview_getcelltext(t_jdataview *dv, t_symbol *col, void *rowref, char *text, long maxlen);
/* argv is a plain atom pointer, so the caller supplies the array. In jdataview_getcellunitsyms it
   is a pointer to a pointer and the array is supplied by the callee. Mixing up the two forms would
   write atoms over a pointer. */
ZEK_API long jdataview_getcellvalue(t_jdataview *dv, t_symbol *col, void *rowref, long *argc, t_atom *argv);
/* Lets a caller learn the length before allocating a buffer for jdataview_getcelltext, whose
   maxlen otherwise limits what can be returned. Allow one extra byte for the terminating zero. */
ZEK_API long jdataview_getcelltextlength(t_jdataview *dv, t_symbol *col, void *rowref, long *length);
ZEK_API long jdataview_getcellunits(t_jdataview *dv, t_symbol *col, void *rowref, char *text, long maxlen);
ZEK_API long jdataview_setcellunits(t_jdataview *dv, t_symbol *col, void *rowref, t_symbol *units);
ZEK_API long jdataview_getcellunitsyms(t_jdataview *dv, t_symbol *col, void *rowref, long *argc, t_atom **argv);
ZEK_API long jdataview_getcellmenu(t_jdataview *dv, t_symbol *col, void *rowref, long *argc, t_atom *argv,
                                   char **enabled);
ZEK_API long jdataview_getcelltooltip(t_jdataview *dv, t_symbol *col, void *rowref, t_rect *cellrect, char *text,
                                      long maxlen);
ZEK_API void jdataview_getcellicon(t_jdataview *dv, t_symbol *col, void *rowref, struct _jsurface **surf);
ZEK_API long jdataview_getcellfiletypes(t_jdataview *dv, t_symbol *col, void *rowref, long *count, long **types,
                                        char *alloc);
ZEK_API t_symbol *jdataview_getcellfilterval(t_jdataview *dv, t_symbol *col, void *rowref);
/* text has room for JDATAVIEW_DESCRIPTION_SIZE bytes */
enum { JDATAVIEW_DESCRIPTION_SIZE = 2048 };
ZEK_API long jdataview_getcelldescription(t_jdataview *dv, t_symbol *col, void *rowref, char *text);
ZEK_API long jdataview_getcelleditable(t_jdataview *dv, t_symbol *col, void *rowref);
/* isodd carries the parity of the displayed row, which the reference alone cannot tell, so that
   the two row colors can alternate. The parity of a given row can change after a sort. */
ZEK_API void jdataview_getrowcolor(t_jdataview *dv, void *rowref, long isodd, t_jrgba *c);
ZEK_API void jdataview_getcellcolor(t_jdataview *dv, t_symbol *col, void *rowref, long isodd, t_jrgba *c);
ZEK_API long jdataview_colorbycell(t_jdataview *dv);
ZEK_API double jdataview_getcellindent(t_jdataview *dv, t_symbol *col, void *rowref);
ZEK_API void jdataview_selected(t_jdataview *dv, t_symbol *col, void *rowref);
ZEK_API void jdataview_selectedrow(t_jdataview *dv, void *rowref);
ZEK_API void jdataview_doubleclick(t_jdataview *dv, t_symbol *col, void *rowref);
ZEK_API void jdataview_contextualclick(t_jdataview *dv, t_symbol *col, void *rowref);
ZEK_API t_object *jdataview_getrowobject(t_jdataview *dv, void *rowref);
ZEK_API void jdataview_setcellvalue(t_jdataview *dv, t_symbol *col, void *rowref, long argc, t_atom *argv);
ZEK_API void jdataview_begincellchange(t_jdataview *dv, t_symbol *col, void *rowref);
ZEK_API void jdataview_endcellchange(t_jdataview *dv, t_symbol *col, void *rowref);
/* Takes a column id and a row index, unlike the surrounding calls, which take a name and a
   reference. Convert with jdataview_colname2id and jdataview_row2id first.
   jdataview_clientpaintcell works the same way. */
ZEK_API long jdataview_getcellcomponent(t_jdataview *dv, long colid, long rowindex, long *options);
ZEK_API void jdataview_clientpaintcell(t_jdataview *dv, t_symbol *msg, t_object *pv, long colid, long rowindex,
                                       double width, double height, long selected);
ZEK_API void jdataview_getcelltextcolor(t_jdataview *dv, t_symbol *col, void *rowref, t_jrgba *c);
ZEK_API void jdataview_getcelltextstyle(t_jdataview *dv, t_symbol *col, void *rowref, long *style, long *align);
ZEK_API void jdataview_getcolumnmenuforcell(t_jdataview *dv, t_symbol *col, void *rowref, long *argc,
                                            t_atom *argv, char **enabled);
ZEK_API void jdataview_cellcolumnmenuresult(t_jdataview *dv, t_symbol *col, void *rowref, long result);

ZEK_API void jdataview_redrawcell(t_jdataview *dv, t_symbol *col, void *rowref);
ZEK_API void jdataview_redrawrow(t_jdataview *dv, void *rowref);
ZEK_API void jdataview_enablerow(t_jdataview *dv, void *rowref, long enable);
/* Not among the calls that other threads may make, although it stands next to them. The enable
   value travels in the flag of the t_celldesc. */
ZEK_API void jdataview_enablecell(t_jdataview *dv, t_symbol *col, void *rowref, long enable);
ZEK_API void jdataview_editcell(t_jdataview *dv, t_symbol *col, void *rowref);
/* A non-zero fwd sorts forward and 0 backward. The comparison returns a truth value, not a
   three-way result: for 3 and 5 sorted upward it answers 1, for 5 and 3 it answers 0, and for
   equal rows 0 both ways. A negative answer would count as true. */
ZEK_API void jdataview_sort(t_jdataview *dv, t_symbol *colname, long fwd);
ZEK_API void jdataview_sortcolumn(t_jdataview *dv, t_symbol *colname, long fwd);
/* Takes no column or direction, so it relies on those of an earlier sort. Use it after cell values
   change, since the table holds no values and cannot notice the change itself. */
ZEK_API void jdataview_resort(t_jdataview *dv);
ZEK_API long jdataview_keynavigate(t_jdataview *dv, char *text);
ZEK_API void jdataview_columnheadermouse(t_jdataview *dv, t_object *col, long event);
ZEK_API void jdataview_cellenter(t_jdataview *dv, t_symbol *col, void *rowref);
ZEK_API void jdataview_cellexit(t_jdataview *dv);
ZEK_API void jdataview_updatefontpanelforclient(t_jdataview *dv, long show);

/* Bringing an object to the eye: the patcher view that shows it (made and
   opened with open), a brief tint of its box, the inspector for it. */
ZEK_API t_object *object_reveal(t_object *obj, long open);
/* The count comes before the array, and n must not exceed the number of objects in objs.
   object_inspect takes its arguments in the same order. */
ZEK_API void object_show(long n, t_object **objs);
ZEK_API long object_inspect(long n, t_object **objs);
/* The legacy console position query: always 0, 0. */
ZEK_API void post_getpos(short *x, short *y);

ZEK_EXTERN_C_END

#endif
