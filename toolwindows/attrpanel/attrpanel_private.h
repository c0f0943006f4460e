/* Private: the inspector's records.  The "inspector" box lists the
   attributes of a set of boxes as rows (one attreditor each) in a data
   view; the controller and single inspectors own the windows that hold
   it.  Main thread. */
#ifndef ZEK_TOOLWINDOWS_ATTRPANEL_PRIVATE_H
#define ZEK_TOOLWINDOWS_ATTRPANEL_PRIVATE_H

#include <cstdint>
#include <vector>

#include "kernel/objects/live_objects.h"

#include "zek/zek.h"
#include "zek/zek_dictionary.h"
#include "zek/zek_attrpanel.h"
#include "zek/zek_jbox.h"
#include "zek/zek_jdataview.h"
#include "zek/zek_jgraphics_text.h"
#include "zek/zek_objectlist.h"

struct _attreditor;

/* one row table: attribute name -> row, in the order rows were added */
typedef std::vector<struct _attreditor *> t_rowtable;

typedef struct _jinspector {
  t_jbox box;
  double brgba[4];
  double frgba[4];
  double frgba2[4];
  t_jdataview *dv;
  t_objectlist *inspectees;
  t_objectlist *held;
  t_rowtable *boxrows;
  t_rowtable *objrows;
  t_jtextlayout *toolglyph;
  double name_width, name_minwidth, name_maxwidth;
  double attrname_width, attrname_minwidth, attrname_maxwidth;
  double value_width, value_minwidth, value_maxwidth;
  double rowheight;
  char autosize, boxtarget, attrvisible, cluelookupattr, showsaveable;
  long counter;
  t_symbol *clueclass;
  char catcolors;
  std::vector<std::pair<t_symbol *, long>> *catindex;
  char objtype;
  t_atom_long top_inset, bottom_inset;
  char savelasttab;
  char editing;
  t_object *controller;
  t_object *listener;
  /* the patcher controller whose transaction an open edit holds */
  t_object *editpc;
} t_jinspector;

typedef struct _attreditor {
  t_object ob;
  t_object *attr;
  t_jinspector *inspector;
  t_objectlist *objects;
  t_symbol *name;
  t_symbol *dragrole;
  t_atom *savedvalue;
  t_symbol *editortype;
  long savedcount;
  char hasdefault;
  char shown;
  char innerobject;
} t_attreditor;

/* the one inspector window's owner */
struct t_inspectorcontroller {
  t_object ob;
  t_objectlist *objects;
  t_object *window;
  t_object *inspector;
  t_object *globalobject;
  t_object *view;
  t_object *tabbar;
  char dragging;
  char intransaction;
  t_symbol *category;
  double tabheight;
  t_dictionary *columnwidths;
};

/* the owner of one single inspector window */
struct t_singleinspector {
  t_object ob;
  t_object *inspectee;
  t_object *inspector_patcher;
  t_object *inspector;
  t_object *tabbar;
  double tabheight;
  t_symbol *fontname;
  double fontsize;
  long fontface;
  zek::LiveRef ref;  // the inspectee, checked before each use
  t_symbol *classname;
  uint64_t serial;
};

/* attreditor.cpp */
/* an attribute-attribute of o's attribute name: a symbol (else null) or a
   long (else 0) */
t_symbol *inspector_meta_sym(t_object *o, t_symbol *name, const char *meta);
long inspector_meta_long(t_object *o, t_symbol *name, const char *meta);
void attreditor_initclass(void);
t_attreditor *attreditor_new(t_jinspector *inspector, t_objectlist *objects, t_symbol *name, long shown,
                             long innerobject);
void attreditor_chuck(t_attreditor *x);
long attreditor_changed(t_attreditor *x);
void attreditor_takesaved(t_attreditor *x);
long attreditor_sort(void *a, void *b);
void aetab_updatevisibility(t_attreditor *x, t_symbol *category);
long attreditor_cluefromobjref(t_attreditor *x, t_symbol **title, char **text);
t_symbol *attreditor_category(t_attreditor *x);
void symobj_initclass(void);
/* the sort record "sortdata" last gave the inspector */
void attreditor_setsortrec(const t_privatesortrec *rec);

/* attrpanel.cpp */
t_rowtable *jinspector_table(t_jinspector *x, long isbox);
void jinspector_appendrow(t_jinspector *x, t_attreditor *row);
void jinspector_droprow(t_jinspector *x, t_attreditor *row);
/* the category colour tables, clamped to their last row */
void jinspector_catcolor(long index, long dark, t_jrgba *out);

/* sets a window patcher's title; the patcher's setter quotes one symbol
   that holds spaces, so the words go as separate symbols */
void inspector_settitle(t_object *patcher, const char *title);

/* attrpanel_edit.cpp */
void jinspector_edit_addmethods(t_class *c);
void jinspector_value_beginchange(t_jinspector *x, t_symbol *col, t_attreditor *row);
void jinspector_value_setvalue(t_jinspector *x, t_symbol *col, t_attreditor *row, long argc, t_atom *argv);
void jinspector_toolmenu(t_jinspector *x, t_attreditor *row, long *argc, t_atom *argv, char **enabled);
void jinspector_tool_setvalue(t_jinspector *x, t_symbol *col, t_attreditor *row, long argc, t_atom *argv);
void jinspector_value_rowcomponent(t_jinspector *x, t_symbol *col, t_attreditor *row, long *kind, long *flags);
/* puts the table made for a patcher view into the box's component there */
void jinspector_placecomponent(t_jinspector *x, t_object *pv);
/* the window of an inspector's patcher shows the tab bar and the table
   only: no application menu bar above them */
void inspector_toolwindow(t_object *patcher);

/* attrpanel_controller.cpp: a row's value to the clipboard as
   {"attributes": {NAME: VALUE}}, and back as one "pasteattr" step */
void inspector_copyattr(t_attreditor *r);
void inspector_pasteattr(t_jinspector *insp, t_attreditor *r);
/* attrpanel_controller.cpp */
void inspectorcontroller_initclass(void);
/* attrpanel_single.cpp */
void singleinspector_initclass(void);

#endif
