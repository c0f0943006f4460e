/* The "inspector" box: the attributes of a set of boxes as rows of a data
   view, the objects those boxes hold first, each group sorted by
   category, order and label.  It answers every cell the view asks, picks
   rows by category tab, colours them by category and follows the
   inspected objects' attribute changes.  Main thread. */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/objects/live_objects.h"
#include "kernel/objects/method_cast.h"
#include "toolwindows/attrpanel/attrpanel_private.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_filewatch.h"
#include "zek/zek_dictionary.h"
#include "zek/zek_jgraphics.h"
#include "zek/zek_linklist.h"

namespace {

// Set as the last step of registering the class, so it doubles as the "already registered" mark in
// jinspector_initclass. jinspector_new allocates from it.
t_class *s_class;
// The sort callback receives just the two names, so sort_names parks the object here for
// compare_names to read and clears it afterwards. Two name sorts cannot overlap.
t_object *s_sortref;  // the reference object of one name sort

// The two row counts are the index ranges jinspector_catcolor accepts, not the sizes of the colour
// tables, which hold 17 rows each. Indexes from 17 up get a plain colour.
enum {
  BOX_CLASS_FLAGS = JBOX_COLOR | JBOX_FONTATTR | JBOX_FLAG20,
  BOX_FLAGS = JBOX_DRAWFIRSTIN | JBOX_NODRAWBOX | JBOX_DRAWINLAST | JBOX_GROWBOTH | JBOX_HILITE,
  LIGHT_ROWS = 33,
  DARK_ROWS = 32
};

t_symbol *S(const char *s) { return gensym(s); }
t_jinspector *X(t_object *x) { return (t_jinspector *)x; }

// The first eleven rows are on a 0 to 255 scale and the last six on 0 to 1. jinspector_catcolor
// picks the divisor from the index, so a row moved across that border changes colour.
const double k_light[17][3] = {{226, 236, 252}, {240, 250, 210}, {239, 227, 241}, {219, 247, 188}, {255, 240, 190},
                               {212, 244, 245}, {253, 251, 198}, {254, 217, 209}, {238, 229, 227}, {231, 228, 253},
                               {246, 233, 210}, {0.86, 0.98, 0.77}, {0.95, 0.86, 0.7}, {0.91, 0.93, 0.99},
                               {1.0, 0.9, 0.87}, {0.7, 0.94, 0.86}, {0.84, 0.96, 0.84}};
// Same row order and same change of scale after row 10 as k_light, so one index means the same
// category in both. Odd rows and category tabs take their colour from here.
const double k_dark[17][3] = {{217, 232, 247}, {230, 240, 200}, {239, 218, 240}, {205, 245, 170}, {253, 230, 170},
                              {199, 237, 238}, {246, 243, 165}, {255, 202, 191}, {224, 212, 209}, {226, 222, 254},
                              {238, 220, 188}, {0.78, 0.91, 0.61}, {0.92, 0.8, 0.62}, {0.83, 0.88, 0.9},
                              {0.99, 0.85, 0.75}, {0.55, 0.95, 0.83}, {0.8, 1.0, 0.79}};

// maxlen counts the closing zero: with maxlen 4, "abcdef" becomes "abc". A null source gives an
// empty string.
void copy_text(char *dst, long maxlen, const char *src) {
  if (!dst || maxlen <= 0) return;
  std::snprintf(dst, (size_t)maxlen, "%s", src ? src : "");
}

// Symbols are unique per string, so comparing pointers is enough. The first match wins, and a null
// table is treated as an empty one.
t_attreditor *find_row(t_rowtable *t, t_symbol *name) {
  if (!t) return nullptr;
  for (t_attreditor *r : *t)
    if (r->name == name) return r;
  return nullptr;
}

// Works on the row's whole object list, not just its first object. The result is a copy, so the
// caller has nothing to release.
std::string value_text(t_attreditor *row) {
  long size = 0;
  char *text = nullptr;
  objectlist_attr_gettext(row->objects, row->name, &size, &text);
  std::string s = text ? text : "";
  // The empty text is a shared constant and must not be freed. Any other text handed back belongs
  // to this function.
  if (text && text != object_attr_emptytext()) sysmem_freeptr(text);
  return s;
}

/* the label, with the frozen value in braces when any object is frozen */
std::string name_text(t_attreditor *row) {
  // Falls back to the attribute's own name when the objects give no label.
  t_symbol *label = objectlist_attr_getlabel(row->objects, row->name);
  std::string s = label ? label->s_name : row->name->s_name;
  if (!objectlist_attr_anyfrozen(row->objects, row->name)) return s;
  long size = 0;
  char *text = nullptr;
  objectlist_attr_gettext_frozen(row->objects, row->name, &size, &text);
  std::string frozen = text ? text : "";
  if (text && text != object_attr_emptytext()) sysmem_freeptr(text);
  // A label "Size" whose frozen text is 12 reads "Size {12}".
  return s + " {" + frozen + "}";
}

/* ---- sorting names ---- */

long compare_names(void *a, void *b) {
  // Nonzero means a goes before b. The keys are tried in turn: category, then order, then label,
  // each one used when the one before it ties.
  auto *na = (t_symbol *)a, *nb = (t_symbol *)b;
  t_object *o = s_sortref;
  // A name the reference object lacks cannot be ranked, so the sort is answered before its
  // metadata is read.
  if (!object_attr_get(o, na) || !object_attr_get(o, nb)) return 1;
  t_symbol *ca = inspector_meta_sym(o, na, "category"), *cb = inspector_meta_sym(o, nb, "category");
  // Attributes without a category go to the end: strcmp puts "zzz" after names like "Font", since
  // capitals sort before small letters.
  if (!ca) ca = S("zzz");
  if (!cb) cb = S("zzz");
  if (ca != cb) {
    int c = std::strcmp(ca->s_name, cb->s_name);
    if (c) return c < 0;
  }
  // Positive orders come first and count up, then 0, which also stands for no stated order, then
  // negative ones counting away from zero. Orders -2, 0, 3, -1, 1 end up as 1, 3, 0, -1, -2.
  long oa = inspector_meta_long(o, na, "order"), ob = inspector_meta_long(o, nb, "order");
  if (oa != ob) {
    if (oa == 0) return ob < 0;
    if (ob == 0) return oa > 0;
    if ((oa > 0) != (ob > 0)) return oa > 0;
    return oa > 0 ? oa < ob : oa > ob;
  }
  return std::strcmp(object_attr_getlabel(o, na)->s_name, object_attr_getlabel(o, nb)->s_name) <= 0;
}

// Sorts the array in place by way of a temporary linked list. Category, order and label are read
// from the list's first object alone, which stands for the others because the names are common to
// them.
void sort_names(t_objectlist *list, long count, t_symbol **names) {
  s_sortref = objectlist_getfirst(list);
  t_linklist *ll = linklist_new();
  for (long i = 0; i < count; i++) linklist_append(ll, names[i]);
  linklist_sort(ll, compare_names);
  for (long i = 0; i < count; i++) names[i] = (t_symbol *)linklist_getindex(ll, i);
  // The symbols are still in use by the caller, so the list is dropped without its items.
  linklist_chuck(ll);
  s_sortref = nullptr;
}

/* ---- attributes ---- */

t_zek_err inspectees_set(t_jinspector *x, void *, long ac, t_atom *av) {
  // The inspector owns this list, so the old one goes before a new one is stored. No rows are
  // built here: initialize does that after the attributes have been read.
  if (x->inspectees) object_free(x->inspectees);
  /* object atoms only, each a live object: a number is never an address */
  x->inspectees = objectlist_new_fromatoms(ac, av, 0);
  return 0;
}

t_zek_err inspectees_get(t_jinspector *x, void *, long *ac, t_atom **av) {
  objectlist_toatoms(x->inspectees, ac, av);
  return 0;
}

// One setter serves both insets and tells them apart by the name of the attribute object it is
// called for.
t_zek_err inset_set(t_jinspector *x, t_object *attr, long ac, t_atom *av) {
  // An empty value leaves the inset as it was.
  if (ac < 1 || !av) return 0;
  t_symbol *n = (t_symbol *)object_method(attr, S("getname"));
  if (n == S("top_inset")) x->top_inset = atom_getlong(av);
  else x->bottom_inset = atom_getlong(av);
  // During construction the attributes are read before the view exists. The top inset is then just
  // stored, and make_dataview passes it on.
  if (x->dv) jdataview_setrowinset(x->dv, x->top_inset);
  return 0;
}

/* ---- rows ---- */

void add_rows(t_jinspector *x, t_objectlist *list, long isbox) {
  // Makes one row for each attribute that the objects of the list share. isbox selects box
  // attributes, and attreditor_new is given its opposite.
  long n = 0;
  t_symbol **names = nullptr;
  if (isbox) objectlist_getcommonboxattributes(list, &n, &names);
  else objectlist_getcommonobjattributes(list, &n, &names);
  if (n > 0 && names) {
    // Must come before the rows are made, because they enter the view in this order.
    sort_names(list, n, names);
    for (long i = 0; i < n; i++)
      if (t_attreditor *r = attreditor_new(x, list, names[i], 1, !isbox)) jdataview_addrow(x->dv, r);
  }
  // The array of names is ours to free, even when it came back with a count of zero. The symbols
  // in it are not.
  if (names) sysmem_freeptr(names);
}

// Builds the rows once the view exists. Object rows are added before box rows so that they stand
// on top.
void initialize(t_jinspector *x) {
  if (!objectlist_count(x->inspectees)) return;
  if (x->held) object_free(x->held);
  x->held = nullptr;
  t_object *first = objectlist_getfirst(x->inspectees);
  t_objectlist *held = nullptr;
  // The first object decides for the whole list: if it is not a box, there are no held objects to
  // look at and the list gets just the one group of rows.
  if (class_is_box(object_class(first))) {
    held = objectlist_fromboxobjectlist(x->inspectees);
    // When a box is its own object both lists match, and object rows would repeat the box rows. A
    // null entry, a box that holds nothing, also rules out the object group.
    bool ownobjects = objectlist_same(held, x->inspectees);
    for (long i = 0; held && i < held->o_count; i++)
      if (!held->o_objects[i]) ownobjects = true;
    if (ownobjects) {
      object_free(held);
      held = nullptr;
    } else {
      add_rows(x, held, 0);
    }
  }
  // add_rows does not report what it made, so the growth of the table tells whether there are rows
  // worth following.
  size_t before = x->boxrows->size();
  add_rows(x, x->inspectees, 1);
  if (x->boxrows->size() > before) {
    // Attaching brings the objects' notifications to jinspector_notify.
    objectlist_attach(x->inspectees, (t_object *)x);
    if (held && !x->objrows->empty()) {
      x->held = held;
      objectlist_attach(held, (t_object *)x);
      // x->held now owns the list. Clearing the local keeps the block below from handling it a
      // second time.
      held = nullptr;
    }
  }
  if (held) {
    /* object rows still point at the list: keep it with the box */
    if (!x->objrows->empty()) x->held = held;
    else object_free(held);
  }
}

// Widths are stored as doubles and cut to whole pixels here. Columns start hidden until
// show_columns turns them on.
void add_column(t_jinspector *x, const char *name, const char *label, double w, double mn, double mx) {
  t_jcolumn *c = jdataview_addcolumn_hidden(x->dv, S(name), nullptr, 1);
  if (!c) return;
  jcolumn_setlabel(c, S(label));
  jcolumn_setwidth(c, (long)w);
  jcolumn_setminwidth(c, (long)mn);
  jcolumn_setmaxwidth(c, (long)mx);
  // Every column shares one clue message. cell_clue tells them apart by column name.
  jcolumn_setcellcluemsg(c, S("cell_clue"));
}

// Message names given to the view here are sent back to the inspector, so each must match a name
// registered for the class.
void make_dataview(t_jinspector *x) {
  x->dv = jdataview_new();
  // Without a view the inspector still lives. The other functions test x->dv before they use it.
  if (!x->dv) return;
  t_jdataview *dv = x->dv;
  // The client is the object that the view asks for cell text, colours and menus.
  jdataview_setclient(dv, (t_object *)x);
  jdataview_setautosizeright(dv, x->autosize);
  jdataview_setautosizebottom(dv, x->autosize);
  jdataview_setheight(dv, (long)x->rowheight);
  jdataview_setfontname(dv, x->box.b_fontname ? x->box.b_fontname : S("Arial"));
  jdataview_setfontsize(dv, x->box.b_fontsize > 0 ? x->box.b_fontsize : 10);
  // The first two colours have to agree with getcellcolor, which uses brgba for even rows and
  // frgba for odd ones. The third marks the selection.
  t_jrgba c1 = {x->brgba[0], x->brgba[1], x->brgba[2], x->brgba[3]};
  t_jrgba c2 = {x->frgba[0], x->frgba[1], x->frgba[2], x->frgba[3]};
  t_jrgba c3 = {x->frgba2[0], x->frgba2[1], x->frgba2[2], x->frgba2[3]};
  jdataview_setrowcolor1(dv, &c1);
  jdataview_setrowcolor2(dv, &c2);
  jdataview_setselectcolor(dv, &c3);
  jdataview_setdragenabled(dv, 1);
  jdataview_setcolumnheadercluemsg(dv, S("columnheaderclue"));
  jdataview_setrowinset(dv, x->top_inset);
  // Equal minimum, maximum and starting width keep this column from being resized.
  add_column(x, "tool", "", 21, 21, 21);
  t_jcolumn *tool = jdataview_getnamedcolumn(dv, S("tool"));
  jcolumn_setcustompaint(tool, S("tool_paint"));
  jcolumn_setrowcomponentmsg(tool, S("tool_rowcomponent"));
  jcolumn_setvaluemsg(tool, S("tool_setvalue"), nullptr, nullptr);
  jcolumn_setcustomsort(tool, S("tool_sort"));
  add_column(x, "attrname", "Attribute", x->attrname_width, x->attrname_minwidth, x->attrname_maxwidth);
  add_column(x, "name", "Setting", x->name_width, x->name_minwidth, x->name_maxwidth);
  // Both columns identify the attribute, so they share the component, the text colour and the text
  // style.
  for (const char *n : {"attrname", "name"}) {
    t_jcolumn *c = jdataview_getnamedcolumn(dv, S(n));
    jcolumn_setrowcomponentmsg(c, S("name_rowcomponent"));
    jcolumn_setvaluemsg(c, S("name_setvalue"), nullptr, nullptr);
    jcolumn_setcelltextcolormsg(c, S("name_textcolor"));
    jcolumn_setcelltextstylemsg(c, S("name_textstyle"));
  }
  jcolumn_sethideable(jdataview_getnamedcolumn(dv, S("attrname")), 1);
  add_column(x, "value", "Value", x->value_width, x->value_minwidth, x->value_maxwidth);
  t_jcolumn *value = jdataview_getnamedcolumn(dv, S("value"));
  jcolumn_setrowcomponentmsg(value, S("value_rowcomponent"));
  // The begin and end messages bracket one edit. An edit still open is closed by
  // jinspector_value_endchange when the inspector or an inspected object goes away.
  jcolumn_setvaluemsg(value, S("value_setvalue"), S("value_beginchange"), S("value_endchange"));
  // Typing searches the labels, while the return key acts on the value column.
  jdataview_setsearchcolumn(dv, jdataview_getnamedcolumn(dv, S("name")));
  jdataview_setreturnkeycolumn(dv, value);
  jdataview_setautosizerightcolumn(dv, 1);
}

// Runs after the rows are in place. Widths are applied again along with the visibility, and just
// the attribute name column depends on a setting.
void show_columns(t_jinspector *x) {
  if (!x->dv) return;
  auto vis = [&](const char *n, bool on, double w) {
    if (t_jcolumn *c = jdataview_getnamedcolumn(x->dv, S(n))) {
      jcolumn_setwidth(c, (long)w);
      jcolumn_setvisible(c, on);
    }
  };
  vis("tool", true, 21);
  vis("attrname", x->attrvisible, x->attrname_width);
  vis("name", true, x->name_width);
  vis("value", true, x->value_width);
}

// Makes an inspector from a dictionary that must have an "inspectees" entry. Without one nothing
// is allocated.
void *jinspector_new(t_symbol *, long argc, t_atom *argv) {
  auto *d = (t_dictionary *)object_dictionaryarg(argc, argv);
  if (!d || !dictionary_hasentry(d, S("inspectees"))) return nullptr;
  auto *x = (t_jinspector *)object_alloc(s_class);
  if (!x) return nullptr;
  // The tables come before anything that can look up or add a row, since jinspector_table hands
  // them out unchecked.
  x->boxrows = new t_rowtable;
  x->objrows = new t_rowtable;
  x->counter = 1;
  x->rowheight = 18;
  // These values and the widths repeat the defaults given in jinspector_initclass. Change both
  // places together.
  const double b[4] = {1, 1, 1, 1}, f[4] = {0.95, 0.95, 0.95, 1}, f2[4] = {0.65, 0.67, 0.75, 1};
  std::memcpy(x->brgba, b, sizeof b);
  std::memcpy(x->frgba, f, sizeof f);
  std::memcpy(x->frgba2, f2, sizeof f2);
  x->name_minwidth = 100, x->name_maxwidth = 550, x->name_width = 160;
  x->attrname_minwidth = 60, x->attrname_maxwidth = 450, x->attrname_width = 120;
  x->value_minwidth = 100, x->value_maxwidth = 450, x->value_width = 180;
  x->clueclass = S("inspector");
  jbox_new(&x->box, BOX_FLAGS, argc, argv);
  x->box.b_firstin = (t_object *)x;
  // Sets inspectees, colours, widths and insets from the dictionary. It has to run before
  // make_dataview, which copies them into the view.
  attr_dictionary_process(x, d);
  // Later code can then count on a list, possibly an empty one.
  if (!x->inspectees) x->inspectees = objectlist_new(0, nullptr);
  // The first object may adjust the inspector here, while widths and colours can still reach the
  // columns about to be made.
  if (t_object *first = objectlist_getfirst(x->inspectees)) object_method(first, S("inspector_customize"), x);
  make_dataview(x);
  initialize(x);
  show_columns(x);
  jbox_ready(&x->box);
  // The inspector listens to itself, so that a change to its own font reaches jinspector_notify
  // with itself as the sender.
  object_attach_byptr(x, x);
  return x;
}

// The table is emptied before the first row goes, and each row loses its link to the inspector.
// Nothing a row does while being freed can then reach the table through that link.
void free_rows(t_rowtable *t) {
  if (!t) return;
  t_rowtable rows;
  rows.swap(*t);
  for (t_attreditor *r : rows) {
    r->inspector = nullptr;
    object_free(r);
  }
}

void jinspector_free(t_jinspector *x) {
  /* an edit still open would leave its transaction open */
  if (x->editing) jinspector_value_endchange((t_object *)x);
  object_detach_byptr(x, x);
  jbox_free(&x->box);
  // The view holds pointers to the rows, so it is emptied and freed before they are.
  if (x->dv) {
    jdataview_clear(x->dv);
    object_free(x->dv);
    x->dv = nullptr;
  }
  delete x->catindex;
  x->catindex = nullptr;
  if (x->toolglyph) jtextlayout_destroy(x->toolglyph);
  // Either list may be null: held exists only when the boxes have objects of their own with rows
  // to show.
  for (t_objectlist *l : {x->inspectees, x->held}) {
    if (!l) continue;
    objectlist_detach(l, (t_object *)x);
    object_free(l);
  }
  x->inspectees = x->held = nullptr;
  free_rows(x->boxrows);
  free_rows(x->objrows);
  delete x->boxrows;
  delete x->objrows;
}

/* ---- cell answers ---- */

void getcelltextlength(t_jinspector *, t_symbol *col, t_attreditor *row, long *len) {
  if (!len) return;
  *len = 0;
  if (!row) return;
  // Each length has to match what getcelltext writes, not counting the closing zero. A name
  // starting with an underscore counts as 8, the length of "<hidden>".
  if (col == S("name")) *len = (long)name_text(row).size();
  else if (col == S("value")) *len = (long)value_text(row).size();
  else if (col == S("attrname")) *len = row->name->s_name[0] == '_' ? 8 : (long)std::strlen(row->name->s_name);
}

void getcelltext(t_jinspector *, t_symbol *col, t_attreditor *row, char *text, long maxlen) {
  if (!text || maxlen <= 0) return;
  // An unknown column or a missing row thus yields an empty string instead of whatever the buffer
  // held.
  text[0] = 0;
  if (!row) return;
  if (col == S("name")) copy_text(text, maxlen, name_text(row).c_str());
  else if (col == S("value")) copy_text(text, maxlen, value_text(row).c_str());
  else if (col == S("attrname")) copy_text(text, maxlen, row->name->s_name[0] == '_' ? "<hidden>" : row->name->s_name);
}

void getcellvalue(t_jinspector *, t_symbol *col, t_attreditor *row, long *argc, t_atom *argv) {
  if (!argc || !row) return;
  // argc carries the room of argv on the way in and the number of atoms written on the way out, so
  // the room must be saved before the count is reset.
  long room = *argc;
  *argc = 0;
  if (!argv || room < 1) return;
  if (col == S("name")) {
    atom_setsym(argv, objectlist_attr_getlabel(row->objects, row->name));
    *argc = 1;
  } else if (col == S("attrname")) {
    atom_setsym(argv, row->name);
    *argc = 1;
  } else if (col == S("value")) {
    long ac = 0;
    t_atom *av = nullptr;
    objectlist_attr_getvalueof(row->objects, row->name, &ac, &av);
    // A longer value is cut to the room: four atoms into room for two gives the first two.
    long n = std::min(ac, room);
    for (long i = 0; i < n; i++) argv[i] = av[i];
    *argc = n > 0 ? n : 0;
    if (av) sysmem_freeptr(av);
  }
}

// Units exist for the value column alone. Other columns answer with an empty text.
void getcellunits(t_jinspector *, t_symbol *col, t_attreditor *row, char *text, long maxlen) {
  if (!text || maxlen <= 0) return;
  text[0] = 0;
  if (col == S("value") && row) objectlist_attr_getunits(row->objects, row->name, text, maxlen);
}
void setcellunits(t_jinspector *, t_symbol *col, t_attreditor *row, t_symbol *units) {
  if (col == S("value") && row) objectlist_attr_setunits(row->objects, row->name, units);
}
// For another column or no row, argc and argv stay as the caller set them.
void getcellunitsyms(t_jinspector *, t_symbol *col, t_attreditor *row, long *argc, t_atom **argv) {
  if (col == S("value") && row) objectlist_attr_getunitsyms(row->objects, row->name, argc, argv);
}

void getcellmenu(t_jinspector *x, t_symbol *col, t_attreditor *row, long *argc, t_atom *argv, char **enabled) {
  if (!argc || !row) return;
  // The tool menu gets argc untouched, because it still carries the room of argv.
  if (col == S("tool")) {
    jinspector_toolmenu(x, row, argc, argv, enabled);
    return;
  }
  long room = *argc;
  *argc = 0;
  if (col != S("value") || !argv) return;
  long ac = 0, ec = 0;
  t_atom *av = nullptr, *ev = nullptr;
  objectlist_attr_getenumvals(row->objects, row->name, &ac, &av);
  long n = std::min(ac, room);
  for (long i = 0; i < n; i++) argv[i] = av[i];
  *argc = n > 0 ? n : 0;
  // The flags are handed out just when the objects supply some. Otherwise *enabled is not written,
  // so the caller has to set it beforehand. The caller also takes over the new block.
  if (enabled && n > 0 && objectlist_attr_getenumenabled(row->objects, row->name, &ec, &ev) == 0 && ec > 0 && ev) {
    /* items past a shorter list stay enabled */
    if ((*enabled = (char *)sysmem_newptr(n)))
      for (long i = 0; i < n; i++) (*enabled)[i] = i < ec ? (char)(atom_getlong(ev + i) != 0) : 1;
  }
  if (av) sysmem_freeptr(av);
  if (ev) sysmem_freeptr(ev);
}

// The row is itself an object, so no lookup is needed.
t_object *getrowobject(t_jinspector *, t_attreditor *row) { return (t_object *)row; }
// Gives the view's selection message an answer. Nothing has to happen on a selection.
void selected(t_jinspector *, t_symbol *, t_attreditor *) {}

// Hands out the file types for a file cell. alloc set to 1 tells the caller that the block in
// types is its own to free. The outputs are cleared first, so each early return means "no types".
void getcellfiletypes(t_jinspector *, t_symbol *, t_attreditor *row, long *count, long **types, char *alloc) {
  if (alloc) *alloc = 0;
  if (count) *count = 0;
  if (!row || !count || !types) return;
  t_symbol *et = row->editortype;
  if (!et || et == S("")) return;
  // The attribute's metadata names a message, and the first object fills in the three outputs
  // itself.
  if (et == S("file")) {
    if (t_symbol *m = inspector_meta_sym(objectlist_getfirst(row->objects), row->name, "filetypemessage"))
      object_method(objectlist_getfirst(row->objects), m, count, types, alloc);
  } else if (et == S("filefolder")) {
    *types = (long *)sysmem_newptr(sizeof(long));
    if (!*types) return;
    (*types)[0] = ZEK_FOURCC('f', 'o', 'l', 'd');
    *count = 1;
    if (alloc) *alloc = 1;
  } else {
    // Any other editor type is looked up by its name as a kind of file.
    long n = 0;
    t_fourcc *codes = nullptr;
    char made = 0;
    if (filekind_getfiletypes(et, &n, &codes, &made) == 0 && n > 0 && codes) {
      *types = (long *)sysmem_newptr((long)(n * (long)sizeof(long)));
      if (*types) {
        // Copied one by one because the caller expects longs and the source holds t_fourcc values.
        for (long i = 0; i < n; i++) (*types)[i] = (long)codes[i];
        *count = n;
        if (alloc) *alloc = 1;
      }
    }
    // Freed only when the lookup made the array for this call.
    if (codes && made) sysmem_freeptr(codes);
  }
}

t_symbol *getcellfilterval(t_jinspector *, t_symbol *, t_attreditor *row) {
  return row ? inspector_meta_sym(objectlist_getfirst(row->objects), row->name, "filterval") : nullptr;
}

// A maxlen of zero or less is taken as 256, so a caller that passes none must supply at least that
// many bytes.
void getcelldescription(t_jinspector *, t_symbol *, t_attreditor *row, char *text, long maxlen) {
  if (row && text) copy_text(text, maxlen > 0 ? maxlen : 256, objectlist_attr_getlabel(row->objects, row->name)->s_name);
}

void getcellcolor(t_jinspector *x, t_symbol *, t_attreditor *row, long isodd, t_jrgba *c) {
  if (!c || !row) return;
  // With category colours on, the row's category picks the colour and isodd picks the table. Rows
  // without a category alternate between white and light grey.
  if (x->catcolors) {
    t_symbol *cat = inspector_meta_sym(objectlist_getfirst(row->objects), row->name, "category");
    if (cat) jinspector_catcolor(jinspector_catcolorindex((t_object *)x, cat), isodd, c);
    else if (isodd) *c = {0.94, 0.94, 0.94, 1};
    else *c = {1, 1, 1, 1};
  } else {
    const double *v = isodd ? x->frgba : x->brgba;
    *c = {v[0], v[1], v[2], v[3]};
  }
}

// Returning 1 means the colour was set, 0 that the view should keep its own. Disabled is tested
// first, so an attribute both disabled and frozen shows grey.
long name_textcolor(t_jinspector *, t_symbol *, t_attreditor *row, t_jrgba *c) {
  if (!row || !c) return 0;
  if (objectlist_attr_disabled(row->objects, row->name)) {
    *c = {0.6, 0.6, 0.6, 1};
    return 1;
  }
  if (objectlist_attr_anyfrozen(row->objects, row->name)) {
    *c = {57 / 255.0, 93 / 255.0, 157 / 255.0, 1};
    return 1;
  }
  return 0;
}

void name_textstyle(t_jinspector *x, t_symbol *, t_attreditor *row, long *style, long *) {
  // Marks attributes that will not be saved, and only when the inspector is asked to show that. In
  // every other case style is left alone.
  if (!row || !style || !x->showsaveable) return;
  if (!objectlist_attr_allsaveable(row->objects, row->name) && !objectlist_attr_anyfrozen(row->objects, row->name) &&
      !objectlist_attr_isparam(row->objects, row->name))
    *style = 2;
}

/* The data view asks clues with text pointers and one-byte flags; the
   texts handed back are symbol names, which live as long as the program. */
void columnheaderclue(t_jinspector *, t_object *col, long, char **name, char **text, char *ismsg) {
  // The text given here is a key such as "nameheader", which is why ismsg is 1. cell_clue sets it
  // to 0 when it returns a real description.
  if (name) *name = S("inspector")->s_name;
  if (ismsg) *ismsg = 1;
  t_symbol *c = col ? jcolumn_getname((t_jcolumn *)col) : nullptr;
  const char *t = c == S("tool") ? "toolheader" : c == S("attrname") ? "attrnameheader"
                  : c == S("name") ? "nameheader" : c == S("value") ? "valueheader" : nullptr;
  if (t && text) *text = S(t)->s_name;
}

void cell_clue(t_jinspector *x, t_symbol *col, t_attreditor *row, char **name, char **text, char *ismsg,
               char *isuser) {
  if (isuser) *isuser = 0;
  if (col == S("tool")) {
    if (name) *name = x->clueclass ? x->clueclass->s_name : S("inspector")->s_name;
    if (text) *text = S("toolcell")->s_name;
    if (ismsg) *ismsg = 1;
    return;
  }
  if (ismsg) *ismsg = 0;
  if (!row) return;
  t_symbol *title = nullptr;
  char *desc = nullptr;
  // A nonzero result means the row had no clue of its own. With cluelookupattr on, the attribute's
  // name under the clue class then replaces the title and text set below.
  long found = attreditor_cluefromobjref(row, &title, &desc);
  if (name && title) *name = title->s_name;
  if (text) *text = S(desc ? desc : "")->s_name;
  if (found != 0 && x->cluelookupattr) {
    if (name) *name = x->clueclass ? x->clueclass->s_name : S("inspector")->s_name;
    if (text) *text = row->name->s_name;
    if (ismsg) *ismsg = 1;
  }
}

// The view hands over its sort record here, and attreditor_sort, reached through tool_sort,
// compares rows with it.
void sortdata(t_jinspector *, t_symbol *, t_privatesortrec *rec) { attreditor_setsortrec(rec); }
long tool_sort(void *a, void *b) { return attreditor_sort(a, b); }

// This and the next two read the inspected boxes, not the objects they hold. An empty list gives 0
// or null.
double clientfontsize(t_jinspector *x) {
  return objectlist_getfirst(x->inspectees) ? objectlist_attr_getfloat(x->inspectees, S("fontsize")) : 0;
}
t_symbol *clientfontname(t_jinspector *x) {
  return objectlist_getfirst(x->inspectees) ? objectlist_attr_getsym(x->inspectees, S("fontname")) : nullptr;
}
long clientfontface(t_jinspector *x) {
  return objectlist_getfirst(x->inspectees) ? objectlist_attr_getchar(x->inspectees, S("fontface")) : 0;
}

// These wrappers let the class's messages call the published functions, which take a plain
// t_object and check it for null.
void attr_deleted_m(t_jinspector *x, t_symbol *name) { jinspector_attr_deleted((t_object *)x, name); }
void attr_added_m(t_jinspector *x, t_symbol *name) { jinspector_attr_added((t_object *)x, name); }
long getselected_m(t_jinspector *x, t_object **row) { return jinspector_getselected((t_object *)x, row); }
void *editattr_m(t_jinspector *x, t_symbol *name, long isbox) { return jinspector_editattr((t_object *)x, name, isbox); }
void getfonttarget_m(t_jinspector *x, long *count, t_atom **atoms, t_object **view) {
  jinspector_getfonttarget((t_object *)x, count, atoms, view);
}
void selectcategory_m(t_jinspector *x, t_symbol *cat) { jinspector_selectcategory((t_object *)x, cat); }

void newpatcherview(t_jinspector *x, t_object *pv) {
  if (!x->dv) return;
  // The view has to appear in the patcher before its component can be placed there.
  jdataview_patchervis(x->dv, pv);
  jinspector_placecomponent(x, pv);
}
void freepatcherview(t_jinspector *x, t_object *pv) {
  if (x->dv) jdataview_patcherinvis(x->dv, pv);
}

void cut(t_jinspector *x) {
  if (x->dv) jdataview_cellcut(x->dv);
}
void copy(t_jinspector *x) {
  if (x->dv) jdataview_cellcopy(x->dv);
}
void paste(t_jinspector *x) {
  if (x->dv) jdataview_cellpaste(x->dv);
}
long textselected(t_jinspector *x, char enable) { return x->dv ? jdataview_iscelltextselected(x->dv, enable) : 0; }

/* ---- notifications ---- */

void deferred_forcecheck(t_jinspector *x, t_symbol *, short, t_atom *) {
  // The controller is read when the queued call runs, not when it was queued, since it may have
  // been cleared in between.
  if (x->controller) inspectorcontroller_forcecheckselection(x->controller);
}

t_symbol *data_name(void *data) {
  // The sender's data may already be gone, so it is checked against the live objects before it is
  // asked for its name.
  return data && zek::live(data) ? (t_symbol *)object_method((t_object *)data, S("getname")) : nullptr;
}

t_zek_err jinspector_notify(t_jinspector *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  // The inspector's own changes go to the box code first. Then a new font or size is passed on to
  // the view.
  if (sender == x) {
    t_zek_err r = jbox_notify(&x->box, s, msg, sender, data);
    if (msg == S("attr_modified") && x->dv) {
      t_symbol *n = data_name(data);
      if (n == S("fontname")) jdataview_setfontname(x->dv, object_attr_getsym(x, S("fontname")));
      else if (n == S("fontsize")) jdataview_setfontsize(x->dv, object_attr_getfloat(x, S("fontsize")));
    }
    return r;
  }
  long isbox = 0;
  // Notices from objects in neither list are ignored. isbox then selects the table and the list
  // used below.
  if (!jinspector_isclient((t_object *)x, (t_object *)sender, &isbox)) return 0;
  t_rowtable *table = jinspector_table(x, isbox);
  if (msg == S("attr_modified")) {
    t_symbol *n = data_name(data);
    if (!n || n == S("")) return 0;
    jinspector_redrawattribute((t_object *)x, n, isbox);
    if (n == S("fontsize") || n == S("fontname")) jinspector_updatefonttarget((t_object *)x);
    // Deferred so that the check runs after the current notification has finished.
    if (n == S("parameter_enable") && x->controller) defer_low(x, as_method(deferred_forcecheck), nullptr, 0, nullptr);
  } else if (msg == S("free")) {
    // An inspected object is going away. An open edit is ended first, while the object is still in
    // its list.
    if (x->editing) jinspector_value_endchange((t_object *)x);
    if (x->dv) jdataview_clear(x->dv);
    // The cleared view has no rows left. Resetting the marks stops jinspector_droprow from asking
    // it to delete one.
    for (t_attreditor *r : *x->boxrows) r->shown = 0;
    for (t_attreditor *r : *x->objrows) r->shown = 0;
    object_detach_byptr(x, sender);
    objectlist_remove(isbox ? x->inspectees : x->held, (t_object *)sender);
  } else if (msg == S("attr_setdisabled")) {
    t_symbol *n = data_name(data);
    if (t_attreditor *r = n ? find_row(table, n) : nullptr)
      if (x->dv) jdataview_enablerow(x->dv, r, object_attr_disabled((t_object *)sender, n) == 0);
  } else if (msg == S("attr_setinvisible")) {
    t_symbol *n = data_name(data);
    if (!n) return 0;
    t_attreditor *r = find_row(table, n);
    bool inspectable = object_attr_inspectable((t_object *)sender, n) != 0;
    // Acts only when the table and the new state disagree: a row that has become visible is added
    // at the end, and one that has become hidden is dropped. A repeated notice changes nothing.
    if (!r && inspectable) {
      if (t_attreditor *nr = attreditor_new(x, isbox ? x->inspectees : x->held, n, 1, !isbox)) jinspector_appendrow(x, nr);
    } else if (r && !inspectable) {
      jinspector_droprow(x, r);
    }
  }
  return 0;
}

}  // namespace

/* ---- shared with the other inspector files ---- */

t_rowtable *jinspector_table(t_jinspector *x, long isbox) { return isbox ? x->boxrows : x->objrows; }

void jinspector_appendrow(t_jinspector *x, t_attreditor *row) {
  // The mark records that the view should hold the row. jinspector_droprow relies on it.
  row->shown = 1;
  if (x->dv) jdataview_addrow(x->dv, row);
}

void jinspector_droprow(t_jinspector *x, t_attreditor *row) {
  // Runs while the row still knows its inspector. The view lets go of the row next, and the link
  // is cleared just before the free, as in free_rows.
  attreditor_chuck(row);
  if (x->dv && row->shown) jdataview_deleterow(x->dv, row);
  row->inspector = nullptr;
  object_free(row);
}

void jinspector_catcolor(long index, long dark, t_jrgba *out) {
  /* indexes past a table read its last row */
  long rows = dark ? DARK_ROWS : LIGHT_ROWS;
  // A negative index reads the first row.
  if (index < 0) index = 0;
  if (index >= rows) index = rows - 1;
  // Indexes 17 and up have no entry in the tables and share one pale colour per shade.
  if (index >= 17) {
    *out = dark ? t_jrgba{0.92, 0.92, 0.95, 1} : t_jrgba{1, 1, 1, 1};
    return;
  }
  const double *v = dark ? k_dark[index] : k_light[index];
  // Light row 0 has red 226, giving 226 / 255 = 0.886, while row 11 already holds 0.86 and is
  // divided by 1.
  double k = index <= 10 ? 255.0 : 1.0;
  *out = {v[0] / k, v[1] / k, v[2] / k, 1};
}

/* ---- published ---- */

extern "C" void jinspector_initclass(void) {
  // Makes a second call harmless, which matters because the class must be registered once.
  if (s_class) return;
  objectlist_initclass();
  attreditor_initclass();
  symobj_initclass();
  t_class *c = class_new("inspector", as_method(jinspector_new), as_method(jinspector_free), sizeof(t_jinspector),
                         nullptr, ATOM_VARIABLE, 0);
  c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, BOX_CLASS_FLAGS);
  // The strings below are what the view sends. Renaming one means changing it in make_dataview
  // too, where it is set for a column.
  auto untyped = [c](method m, const char *n) { class_addmethod(c, m, n, ATOM_UNTYPED, 0); };
  untyped(as_method(jinspector_notify), "notify");
  untyped(as_method(newpatcherview), "newpatcherview");
  untyped(as_method(freepatcherview), "freepatcherview");
  untyped(as_method(jdataview_containersizechange), "containersizechange");
  untyped(as_method(selectcategory_m), "selectcategory");
  untyped(as_method(getcelltextlength), "getcelltextlength");
  untyped(as_method(getcelltext), "getcelltext");
  untyped(as_method(getcellunits), "getcellunits");
  untyped(as_method(setcellunits), "setcellunits");
  untyped(as_method(getcellunitsyms), "getcellunitsyms");
  untyped(as_method(getcellvalue), "getcellvalue");
  untyped(as_method(getcellmenu), "getcellmenu");
  untyped(as_method(getrowobject), "getrowobject");
  untyped(as_method(selected), "selected");
  untyped(as_method(getcellfiletypes), "getcellfiletypes");
  untyped(as_method(getcelldescription), "getcelldescription");
  untyped(as_method(getcellcolor), "getcellcolor");
  untyped(as_method(getcellfilterval), "getcellfilterval");
  untyped(as_method(name_textcolor), "name_textcolor");
  untyped(as_method(name_textstyle), "name_textstyle");
  jinspector_edit_addmethods(c);
  untyped(as_method(tool_sort), "tool_sort");
  untyped(as_method(sortdata), "sortdata");
  untyped(as_method(clientfontsize), "clientfontsize");
  untyped(as_method(clientfontname), "clientfontname");
  untyped(as_method(clientfontface), "clientfontface");
  untyped(as_method(attr_deleted_m), "attr_deleted");
  untyped(as_method(attr_added_m), "attr_added");
  untyped(as_method(columnheaderclue), "columnheaderclue");
  untyped(as_method(cell_clue), "cell_clue");
  untyped(as_method(getselected_m), "getselected");
  // Declared with typed arguments, a symbol and a long, unlike the other messages here.
  class_addmethod(c, as_method(editattr_m), "editattr", ATOM_SYMBOL, ATOM_LONG, 0);
  untyped(as_method(getfonttarget_m), "getfonttarget");
  untyped(as_method(cut), "cut");
  untyped(as_method(copy), "copy");
  untyped(as_method(paste), "paste");
  untyped(as_method(textselected), "textselected");

  // Adds one attribute backed by the field at off. A null getter or setter leaves that access to
  // the offset, and a null def means no default is declared.
  auto attr = [c](const char *n, const char *type, long flags, method get, method set, long off, const char *def) {
    class_addattr(c, attr_offset_new(n, S(type), flags, get, set, off));
    if (def) class_attr_addattr_parse(c, n, "default", S(type), 0, def);
  };
  // A colour is four doubles in a row at off, written through the common colour setter.
  auto rgba = [c](const char *n, long off, const char *def) {
    class_addattr(c, attr_offset_array_new(n, S("float64"), 4, 0, nullptr, as_method(jgraphics_attr_setrgba), 0, off));
    class_attr_addattr_parse(c, n, "default", S("float64"), 0, def);
    class_attr_addattr_parse(c, n, "paint", S("long"), 0, "1");
  };
#define OFF(f) (long)offsetof(t_jinspector, f)
  attr("dv", "object", 0x202, nullptr, nullptr, OFF(dv), nullptr);
  attr("autosize", "char", 0, nullptr, nullptr, OFF(autosize), "0");
  attr("boxtarget", "char", 0, nullptr, nullptr, OFF(boxtarget), "0");
  attr("attrvisible", "char", 0, nullptr, nullptr, OFF(attrvisible), "0");
  attr("catcolors", "char", 0, nullptr, nullptr, OFF(catcolors), "0");
  // The offset is 0 because the getter and setter do all the work. The list never passes through a
  // field directly.
  attr("inspectees", "atom", 0x200, as_method(inspectees_get), as_method(inspectees_set), 0, nullptr);
  rgba("brgba", OFF(brgba), "1. 1. 1. 1.");
  rgba("frgba", OFF(frgba), "0.95 0.95 0.95 1.");
  rgba("frgba2", OFF(frgba2), "0.65 0.67 0.75 1.");
  attr("name_minwidth", "float64", 0, nullptr, nullptr, OFF(name_minwidth), "100.");
  attr("name_maxwidth", "float64", 0, nullptr, nullptr, OFF(name_maxwidth), "550.");
  attr("name_width", "float64", 0, nullptr, nullptr, OFF(name_width), "160.");
  attr("attrname_minwidth", "float64", 0, nullptr, nullptr, OFF(attrname_minwidth), "60.");
  attr("attrname_maxwidth", "float64", 0, nullptr, nullptr, OFF(attrname_maxwidth), "450.");
  attr("attrname_width", "float64", 0, nullptr, nullptr, OFF(attrname_width), "120.");
  attr("value_minwidth", "float64", 0, nullptr, nullptr, OFF(value_minwidth), "100.");
  attr("value_maxwidth", "float64", 0, nullptr, nullptr, OFF(value_maxwidth), "450.");
  attr("value_width", "float64", 0, nullptr, nullptr, OFF(value_width), "180.");
  attr("rowheight", "float64", 0, nullptr, nullptr, OFF(rowheight), "18");
  attr("clueclass", "symbol", 0, nullptr, nullptr, OFF(clueclass), "inspector");
  attr("cluelookupattr", "char", 0, nullptr, nullptr, OFF(cluelookupattr), "0");
  attr("showsaveable", "char", 0, nullptr, nullptr, OFF(showsaveable), "0");
  attr("objtype", "char", 0, nullptr, nullptr, OFF(objtype), nullptr);
  attr("top_inset", "long", 0, nullptr, as_method(inset_set), OFF(top_inset), nullptr);
  attr("bottom_inset", "long", 0, nullptr, as_method(inset_set), OFF(bottom_inset), nullptr);
  attr("savelasttab", "char", 0, nullptr, nullptr, OFF(savelasttab), "0");
  attr("controller", "object", 0, nullptr, nullptr, OFF(controller), nullptr);
#undef OFF
  // These three attributes come from jbox_initclass, so it must have run before their defaults are
  // set.
  class_attr_addattr_parse(c, "patching_rect", "default", S("float64"), 0, "0. 0. 200. 200.");
  class_attr_addattr_parse(c, "fontname", "default", S("symbol"), 0, "Arial");
  class_attr_addattr_parse(c, "fontsize", "default", S("float64"), 0, "10.");
  class_register(S("box"), c);
  s_class = c;
  inspectorcontroller_initclass();
  singleinspector_initclass();
}

// Returns 0 when the row exists and -1 when not. row is set to null on a miss, so it can be used
// without testing the result.
extern "C" long jinspector_lookupattr(t_object *x, t_symbol *name, long isbox, t_object **row) {
  t_attreditor *r = x ? find_row(jinspector_table(X(x), isbox), name) : nullptr;
  if (row) *row = (t_object *)r;
  return r ? 0 : -1;
}

// The boxes are searched first, so an object found in both lists counts as a box.
extern "C" long jinspector_isclient(t_object *x, t_object *o, long *isbox) {
  if (isbox) *isbox = 0;
  if (!x || !o) return 0;
  if (objectlist_contains(X(x)->inspectees, o)) {
    if (isbox) *isbox = 1;
    return 1;
  }
  return objectlist_contains(X(x)->held, o) ? 1 : 0;
}

extern "C" void jinspector_attr_added(t_object *x, t_symbol *name) {
  // Adding a name that already has a row does nothing, so no attribute shows twice. Only the box
  // table is checked and extended.
  if (!x || !name || find_row(X(x)->boxrows, name)) return;
  if (t_attreditor *r = attreditor_new(X(x), X(x)->inspectees, name, 1, 0)) jinspector_appendrow(X(x), r);
}

extern "C" void jinspector_attr_deleted(t_object *x, t_symbol *name) {
  if (t_attreditor *r = x ? find_row(X(x)->boxrows, name) : nullptr) jinspector_droprow(X(x), r);
}

// Only the value cell can be out of date after a change, so the rest of the row is not redrawn.
extern "C" void jinspector_redrawattribute(t_object *x, t_symbol *name, long isbox) {
  t_attreditor *r = x ? find_row(jinspector_table(X(x), isbox), name) : nullptr;
  if (r && X(x)->dv) jdataview_redrawcell(X(x)->dv, S("value"), r);
}

// Returns the row whose value was opened for editing, or null when there is no such row or no
// view.
extern "C" void *jinspector_editattr(t_object *x, t_symbol *name, long isbox) {
  t_attreditor *r = x ? find_row(jinspector_table(X(x), isbox), name) : nullptr;
  if (!r || !X(x)->dv) return nullptr;
  jdataview_editcell(X(x)->dv, S("value"), r);
  return r;
}

// Returns the first selected row when several are selected, and -1 when there is none. The array
// is freed here, but the row still belongs to the inspector.
extern "C" long jinspector_getselected(t_object *x, t_object **row) {
  if (row) *row = nullptr;
  if (!x || !X(x)->dv || jdataview_selectedrowcount(X(x)->dv) < 1) return -1;
  void **rows = jdataview_getselectedrows(X(x)->dv);
  if (!rows) return -1;
  if (row) *row = (t_object *)rows[0];
  sysmem_freeptr(rows);
  return 0;
}

extern "C" long jinspector_attrnamesvisible(t_object *x) {
  t_jcolumn *c = x && X(x)->dv ? jdataview_getnamedcolumn(X(x)->dv, S("attrname")) : nullptr;
  return c ? jcolumn_getvisible(c) : 0;
}

extern "C" void jinspector_showattrnames(t_object *x, long on) {
  if (t_jcolumn *c = x && X(x)->dv ? jdataview_getnamedcolumn(X(x)->dv, S("attrname")) : nullptr)
    jcolumn_setvisible(c, on);
}

extern "C" void jinspector_sorttoolcolumn(t_object *x) {
  if (x && X(x)->dv) jdataview_sortcolumn(X(x)->dv, S("tool"), 1);
}

// The position in this list is the colour index, so the order of the names matters. Other names
// give -1.
extern "C" long jinspector_stdcatcolorindex(t_symbol *category) {
  const char *std_names[] = {"Appearance", "Font", "Behavior", "Color", "Hint"};
  for (long i = 0; i < 5; i++)
    if (category == S(std_names[i])) return i;
  return -1;
}

// Builds the map from category to colour for the tabs, replacing the previous one. Entry 0 is
// skipped, as in jinspector_settabcolors.
extern "C" void jinspector_hashcatsyms(t_object *x, t_symbol **cats, long count) {
  if (!x) return;
  delete X(x)->catindex;
  X(x)->catindex = new std::vector<std::pair<t_symbol *, long>>;
  // Standard names keep 0 to 4 and others count up from 6. The tabs All, Font, Foo, Color, Bar
  // give Font 1, Foo 6, Color 3, Bar 7.
  long next = 6;
  for (long i = 1; cats && i < count; i++) {
    long k = jinspector_stdcatcolorindex(cats[i]);
    X(x)->catindex->push_back({cats[i], k >= 0 ? k : next++});
  }
}

extern "C" long jinspector_catcolorindex(t_object *x, t_symbol *category) {
  // Before the map is built, and for a category missing from it, the answer is 0, the colour of
  // "Appearance".
  if (!x || !X(x)->catindex) return 0;
  for (auto &e : *X(x)->catindex)
    if (e.first == category) return e.second;
  return 0;
}

extern "C" void jinspector_settabcolors(t_object *x, t_symbol **cats, long, t_object *tab) {
  if (!x || !tab) return;
  // The tab object sets the number of steps, so cats needs an entry for each of its tabs, in the
  // same order.
  long numtabs = object_attr_getlong(tab, S("numtabs"));
  for (long j = 1; j < numtabs && cats; j++) {
    t_jrgba c;
    // Asks for the dark shade, the one odd rows use, so a tab matches the rows of its category.
    jinspector_catcolor(jinspector_catcolorindex(x, cats[j]), 1, &c);
    t_atom a[5];
    // The message takes the tab's index followed by red, green, blue and alpha.
    atom_setlong(a, j);
    atom_setfloat(a + 1, c.red);
    atom_setfloat(a + 2, c.green);
    atom_setfloat(a + 3, c.blue);
    atom_setfloat(a + 4, c.alpha);
    object_method_typed(tab, S("tab_bgcolor"), 5, a, nullptr);
  }
}

extern "C" void jinspector_selectcategory(t_object *x, t_symbol *category) {
  if (!x || !category || !X(x)->dv) return;
  t_jinspector *ix = X(x);
  // With a sort column the view orders the rows itself, so the order of these calls does not
  // matter. The loop runs over a copy so that the table may change meanwhile.
  if (jdataview_getsortcolumn(ix->dv) >= 0) {
    for (t_rowtable *t : {ix->boxrows, ix->objrows})
      for (t_attreditor *r : t_rowtable(*t)) aetab_updatevisibility(r, category);
  } else {
    // With no sort column, rows appear in the order they are made visible, so both groups are
    // merged and sorted first.
    t_rowtable all(*ix->boxrows);
    all.insert(all.end(), ix->objrows->begin(), ix->objrows->end());
    // Drops any record left from an earlier sort in the view, so that it cannot affect this one.
    attreditor_setsortrec(nullptr);
    std::stable_sort(all.begin(), all.end(), [](t_attreditor *a, t_attreditor *b) {
      // attreditor_sort may say yes both ways for equal rows. stable_sort needs a strict order, so
      // a row counts as smaller only when the reverse is refused, and equal rows keep their
      // places.
      return attreditor_sort(a, b) && !attreditor_sort(b, a);
    });
    for (t_attreditor *r : all) aetab_updatevisibility(r, category);
  }
  if (category == S("All")) jinspector_sorttoolcolumn(x);
  else jdataview_resort(ix->dv);
  objectlist_savetabpreference(ix->inspectees, category);
}

extern "C" void jinspector_getfonttarget(t_object *x, long *count, t_atom **atoms, t_object **view) {
  if (count) *count = 0;
  if (atoms) *atoms = nullptr;
  if (view) *view = nullptr;
  if (!x) return;
  // The atoms are newly made, and the caller frees them. The controller gets pointers to both
  // outputs, so it can change them as well as name the view.
  objectlist_toatoms(X(x)->inspectees, count, atoms);
  if (X(x)->controller && view) *view = (t_object *)object_method(X(x)->controller, S("getfontview"), count, atoms);
}

extern "C" void jinspector_updatefonttarget(t_object *x) {
  long count = 0;
  t_atom *atoms = nullptr;
  t_object *view = nullptr;
  jinspector_getfonttarget(x, &count, &atoms, &view);
  if (atoms) {
    // The font panel may not exist. The atoms are freed in either case.
    if (t_object *panel = fontpanel_getinstance())
      object_method(panel, S("set"), count, atoms, view);
    sysmem_freeptr(atoms);
  }
}

extern "C" long jinspector_editing(t_object *x) { return x && X(x)->editing ? 1 : 0; }
// The view still belongs to the inspector and goes away in jinspector_free, so the pointer must
// not be kept beyond that.
extern "C" t_object *jinspector_dataview(t_object *x) { return x ? (t_object *)X(x)->dv : nullptr; }
