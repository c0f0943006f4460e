/* Data view model: columns, the row store and the table's look, told to
   every view component as named notifications, synchronously.  Column ids
   come from one process counter, so an id names one column anywhere.
   Main thread only (the redraw requests of jdataview_client.cpp excepted). */
#include <cstring>
#include <mutex>
#include <string>
#include <utility>

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/objects/live_objects.h"
#include "kernel/threads/main_thread.h"
#include "kernel/objects/method_cast.h"
#include "toolwindows/jdataview_private.h"
#include "zek/zek_dictionary.h"
#include "zek/zek_jbox.h"
#include "zek/zek_preferences.h"

using zek::DataViewComponentIface;

namespace {

// Both class pointers are filled in by jdataview_initclass. The two constructors call it before
// they allocate, so a view or column can be made without any earlier setup call.
t_class *s_dataview_class;
t_class *s_column_class;
// Starts at 1 and only rises, so 0 and negative values are free to mean no column:
// jdataview_getnthcolumn accepts an id only when it is above 0, and jdataview_colname2id answers
// -1 for an unknown name.
long s_next_column_id = 1;
// Makes the component for one patcher view. While it is null jdataview_patchervis does nothing,
// and the model still keeps its rows and columns.
zek::DataViewComponentFactory s_factory;

// The lookup can yield the placeholder functions method_false or nullfn as well as null. All three
// count as absent here, so callers do not send a message that only a placeholder would answer.
bool has_client_method(t_object *client, t_symbol *name) {
  method m = object_getmethod(client, name);
  return m && m != (method)method_false && m != (method)nullfn;
}

t_symbol *S(const char *s) { return gensym(s); }

// Turns the integer id into a hash table key by casting it to a pointer: id 7 is stored under
// pointer value 7. Such a key is not a real symbol and must not be dereferenced, so it belongs in
// d_colid only.
t_symbol *colkey(long id) { return (t_symbol *)(intptr_t)id; }

void notify(t_jdataview *dv, const char *name, void *data = nullptr) {
  jdataview_notifycomponents(dv, S(name), data);
}

// Picks the component that answers questions needing a single reply, such as the selection, the
// column order or the scroll position. Components are appended as views open, so this is the one
// listed longest. Callers must handle null, which is the normal state while no view is open.
DataViewComponentIface *first(t_jdataview *dv) {
  return dv && dv->d_components && !dv->d_components->empty() ? dv->d_components->front() : nullptr;
}

void m_showhidden(t_jdataview *dv) { notify(dv, "showallcolumns"); }

void m_notifycomponents(t_jdataview *dv, t_symbol *name, void *data) { jdataview_notifycomponents(dv, name, data); }

/* runs after the event in which the component was made */
void deferred_init(t_jdataview *dv, t_symbol *, short argc, t_atom *argv) {
  // The component may have left the list between the request and this call. Its pointer is
  // therefore only compared with the current entries, and used after a match is found.
  if (argc < 1 || !dv->d_components) return;
  auto *c = (DataViewComponentIface *)atom_getobj(argv);
  for (DataViewComponentIface *have : *dv->d_components)
    if (have == c) {
      c->deferredInitHack();
      return;
    }
}

// The function behind d_qelem: when the queue element runs, the components are told that their
// cells changed, with no row or column named.
void full_redraw(t_jdataview *dv) { notify(dv, "cellschanged"); }

// Builds an empty view with its default look. The tables, list, row map and vectors made here are
// taken apart in dataview_free, so a new owned field needs a line in both.
void *dataview_construct() {
  ZEK_ASSERT_MAIN_THREAD();
  jdataview_initclass();
  t_jdataview *dv = (t_jdataview *)object_alloc(s_dataview_class);
  if (!dv) return nullptr;
  // Holds plain pointers to the components. Deleting the vector does not delete them.
  dv->d_components = new std::vector<DataViewComponentIface *>;
  dv->d_client = nullptr;
  // Two tables index the same column objects that d_columns keeps in order, one by name and one by
  // id. add_column and jdataview_deletecolumn have to change all three together.
  dv->d_colname = hashtab_new(0);
  dv->d_colid = hashtab_new(0);
  dv->d_columns = linklist_new();
  dv->d_rowmap = indexmap_new();
  dv->d_numcols = 0;
  dv->d_rowheight = 18;
  dv->d_autoheight = 1;
  dv->d_rowcolor1 = {1, 1, 1, 1};
  dv->d_rowcolor2 = {0.95, 0.95, 0.95, 1};
  dv->d_selectcolor = {0, 0, 0, 0};
  dv->d_bordercolor = {0, 0, 0, 0};
  dv->d_inset = 1;
  dv->d_fontname = preferences_getsym("system_fontname");
  dv->d_fontsize = 14;
  dv->d_qelem = (struct _qelem *)qelem_new(dv, as_method(full_redraw));
  dv->d_colheaderheight = 22;
  dv->d_drawgrid = 1;
  dv->d_keyfocusable = 1;
  dv->d_horizscrollvisible = 1;
  dv->d_vertscrollvisible = 1;
  dv->d_usesystemfont = 1;
  dv->d_navcache = nullptr;
  // Columns taken out of the view wait here until the view itself is freed, so a pointer still
  // held by a component or client does not dangle straight after a deletion.
  dv->d_deleted = new std::vector<t_jcolumn *>;
  return dv;
}

// Releases what dataview_construct made. The tables are chucked because they merely refer to
// columns, while the list and the d_deleted vector account for the column objects themselves.
void dataview_free(t_jdataview *dv) {
  hashtab_chuck(dv->d_colname);
  if (dv->d_components) {
    // The notification has to go out before the vector is deleted, as it walks that vector. It is
    // sent only if d_inchange is set.
    if (dv->d_inchange) notify(dv, "wantfree");
    delete dv->d_components;
    // With the pointer null, a notification raised by a later step of the teardown returns at once
    // in jdataview_notifycomponents instead of walking a deleted vector.
    dv->d_components = nullptr;
  }
  hashtab_chuck(dv->d_colid);
  object_free(dv->d_columns);
  // A deleted column may have been freed elsewhere in the meantime, so each one is checked with
  // zek::live before it is freed here.
  for (t_jcolumn *c : *dv->d_deleted)
    if (zek::live(c)) object_free(c);
  delete dv->d_deleted;
  object_free(dv->d_rowmap);
  qelem_free((t_qelem *)dv->d_qelem);
  delete dv->d_navcache;
}

// Makes a column that belongs to no view yet. Until c_dataview is set, jcolumn_update has nobody
// to tell, so its setters store values silently.
void *column_construct() {
  jdataview_initclass();
  t_jcolumn *c = (t_jcolumn *)object_alloc(s_column_class);
  if (!c) return nullptr;
  c->c_name = gensym("");
  // The id is taken from the process counter for each column made and is not given back, so
  // deleting a column and adding one of the same name yields a different id.
  c->c_id = s_next_column_id++;
  c->c_width = 50;
  c->c_maxwidth = 100;
  c->c_minwidth = 50;
  c->c_label = gensym("");
  c->c_sortable = 1;
  c->c_sortdirection = 1;
  c->c_draggable = 1;
  return c;
}

// Shared by the visible and hidden variants. It returns null for a missing view or name, for a
// name already in use, and when allocation fails; in those cases the view is unchanged.
t_jcolumn *add_column(t_jdataview *dv, t_symbol *name, t_symbol *before, bool hidden) {
  if (!dv || !name) return nullptr;
  if (jdataview_getnamedcolumn(dv, name)) {
    error("jdataview: column %s already exists", name->s_name);
    return nullptr;
  }
  t_jcolumn *c = jcolumn_new();
  if (!c) return nullptr;
  // The owner must be set before jcolumn_update below, which finds the components through it.
  c->c_dataview = (t_object *)dv;
  c->c_name = name;
  // The requested name is kept even if no such column exists. In that case the new column simply
  // goes to the end of the list.
  c->c_insertbefore = before;
  t_jcolumn *b = before ? jdataview_getnamedcolumn(dv, before) : nullptr;
  if (b) linklist_insertbeforeobjptr(dv->d_columns, c, b);
  else linklist_append(dv->d_columns, c);
  // Both tables are filled before the notification, so a component can already look the column up
  // by name or id while it is being told.
  hashtab_store(dv->d_colname, name, (t_object *)c);
  hashtab_store(dv->d_colid, colkey(c->c_id), (t_object *)c);
  // Set before the notification, so that a component reading the column while handling it already
  // finds it hidden.
  if (hidden) c->c_hidden = 1;
  /* components that count columns during the notification see the old count */
  jcolumn_update(c, S(hidden ? "columnadded_hidden" : "columnadded"));
  // Raised after the notification: when the first column is added, components are told while
  // d_numcols is still 0 although the list already holds one column. Moving this line would change
  // what they count.
  dv->d_numcols++;
  return c;
}

// Stores a value and tells the components, but only on a real change. Setting the width of a fresh
// column to 50, its default, sends nothing, which also stops a component that writes back the same
// value from starting a loop.
template <class T>
void set_if_changed(t_jcolumn *c, T &field, T v, const char *note) {
  if (!c || field == v) return;
  // Stored first, because the notification is synchronous and components read the new value from
  // the column while handling it.
  field = v;
  jcolumn_update(c, S(note));
}

}  // namespace

// Lets the user interface layer supply its component type, so the model depends on the interface
// alone. It affects later calls of jdataview_patchervis; components already made stay as they are.
void zek::dataview_setcomponentfactory(DataViewComponentFactory f) { s_factory = f; }

// Registers the column and view classes once, however often and from wherever it is called. The
// row map class has its own once flag, so calling its initialiser inside this one does not wait on
// itself.
extern "C" void jdataview_initclass(void) {
  static std::once_flag once;
  std::call_once(once, [] {
    indexmap_initclass();
    t_class *c = class_new("jcolumn", as_method(column_construct), nullptr, sizeof(t_jcolumn), nullptr, 0);
    class_register(S("nobox"), c);
    s_column_class = c;
    c = class_new("jdataview", as_method(dataview_construct), as_method(dataview_free), sizeof(t_jdataview),
                  nullptr, 0);
    // These two methods make the notifications reachable by message name, for code that holds the
    // view as a plain object.
    class_addmethod(c, as_method(m_showhidden), "showhidden", ATOM_UNTYPED, 0);
    class_addmethod(c, as_method(m_notifycomponents), "notifycomponents", ATOM_UNTYPED, 0);
    class_register(S("nobox"), c);
    s_dataview_class = c;
  });
}

extern "C" t_jdataview *jdataview_new(void) { return (t_jdataview *)dataview_construct(); }
extern "C" t_jcolumn *jcolumn_new(void) { return (t_jcolumn *)column_construct(); }

// Stores the object that receives the view's messages. The view does not free it.
extern "C" void jdataview_setclient(t_jdataview *dv, t_object *client) {
  if (dv) dv->d_client = client;
}
extern "C" t_object *jdataview_getclient(t_jdataview *dv) { return dv ? dv->d_client : nullptr; }
extern "C" t_indexmap *jdataview_getrowstore(t_jdataview *dv) { return dv ? dv->d_rowmap : nullptr; }

// The single path by which the model speaks to its views. Handlers run before this returns, so
// data may point to a local of the caller, as in jdataview_selectcell, and a handler must not keep
// such a pointer.
extern "C" void jdataview_notifycomponents(t_jdataview *dv, t_symbol *name, void *data) {
  if (!dv || !dv->d_components) return;
  /* by index: a component may leave the list while it is told */
  for (size_t i = 0; i < dv->d_components->size(); i++)
    (*dv->d_components)[i]->handleNotification(dv, name, data);
}

// Opens the table in one patcher view: makes a component, attaches it, brings it up to date and
// only then lists it. One model can have several components, one for each view that shows it.
extern "C" void jdataview_patchervis(t_jdataview *dv, t_object *pv) {
  if (!dv || !s_factory) return;
  DataViewComponentIface *c = s_factory(dv, pv);
  if (!c) return;
  // The setter for this flag stores it without a notification, so a new component learns of it
  // here, before it is attached to the view.
  if (dv->d_usecharheight) c->handleNotification(dv, S("usecharheight"), nullptr);
  c->patchervis(pv);
  /* the box's component in that view owns the toolkit component from here */
  if (auto *jc = dynamic_cast<juce::Component *>(c); jc && pv)
    object_method(pv, S("setcontainedcomponent"), dv->d_client, jc);
  // A new component has missed all earlier changes, so it is sent the same notifications a live
  // one would have had, and reads the current settings from the model.
  for (const char *n : {"rowheightchanged", "fontnamechanged", "fontsizechanged", "canselectchanged", "update",
                        "keyfocuschanged", "borderchanged"})
    c->handleNotification(dv, S(n), nullptr);
  // Listed only after it has been set up, so functions that ask the first component cannot reach
  // one that is half ready.
  dv->d_components->push_back(c);
  // Scroll bar visibility is imposed only if jdataview_setscrollvisible was ever called; otherwise
  // the component keeps its own choice.
  if (dv->d_scrollvisibilityset) c->setScrollBarsShown(dv->d_vertscrollvisible != 0, dv->d_horizscrollvisible != 0);
  t_atom a;
  atom_setobj(&a, c);
  // Postpones the last part of the setup to the low priority queue. The atom carries the bare
  // pointer, which is why deferred_init checks it against the list first.
  defer_low(dv, as_method(deferred_init), nullptr, 1, &a);
}

// Undoes jdataview_patchervis for one view. The component is told first and then dropped from the
// list, but not deleted here, since the box's component in the view owns it.
extern "C" void jdataview_patcherinvis(t_jdataview *dv, t_object *pv) {
  if (!dv || !dv->d_components) return;
  auto &v = *dv->d_components;
  for (size_t i = 0; i < v.size(); i++)
    if (v[i]->getPatcherView() == pv) {
      DataViewComponentIface *c = v[i];
      c->patcherinvis(pv);
      // Erasing moves the later entries down and makes positions in the vector stale, so the
      // function returns at once. At most one component is removed per call.
      v.erase(v.begin() + (long)i);
      return;
    }
}

/* ---- table settings ---- */

#define DV_GETTER(name, field) \
  extern "C" long jdataview_get##name(t_jdataview *dv) { return dv ? (long)dv->field : 0; }
// Generates a setter that stores the value and then tells the components. A null note means the
// value is stored silently and takes effect when something next reads it.
#define DV_SETTER(name, field, note)                          \
  extern "C" void jdataview_set##name(t_jdataview *dv, long v) { \
    if (!dv) return;                                          \
    dv->field = (char)v;                                      \
    if (note) notify(dv, note);                               \
  }
// Folds any non-zero value to 1 before storing it, so 256 counts as on. No component is told.
#define DV_BOOL_SETTER(name, field)                           \
  extern "C" void jdataview_set##name(t_jdataview *dv, long v) { \
    if (dv) dv->field = v ? 1 : 0;                            \
  }

extern "C" void jdataview_setheight(t_jdataview *dv, long h) {
  if (!dv) return;
  dv->d_rowheight = (double)h;
  notify(dv, "rowheightchanged");
}
extern "C" long jdataview_getheight(t_jdataview *dv) { return dv ? (long)dv->d_rowheight : 0; }
extern "C" void jdataview_setcolumnheaderheight(t_jdataview *dv, double h) {
  if (dv) dv->d_colheaderheight = h;
}
extern "C" double jdataview_getcolumnheaderheight(t_jdataview *dv) { return dv ? dv->d_colheaderheight : 0; }

// Generates a setter and getter that copy the colour by value, so the caller's structure may be a
// local. A null view or colour leaves everything as it was, including the getter's output.
#define DV_COLOR(name, field, note)                                   \
  extern "C" void jdataview_set##name(t_jdataview *dv, t_jrgba *c) {   \
    if (!dv || !c) return;                                            \
    dv->field = *c;                                                   \
    notify(dv, note);                                                 \
  }                                                                   \
  extern "C" void jdataview_get##name(t_jdataview *dv, t_jrgba *c) {   \
    if (dv && c) *c = dv->field;                                      \
  }
// The three colours share one notification, which does not say which of them changed.
DV_COLOR(rowcolor1, d_rowcolor1, "rowcolorchanged")
DV_COLOR(rowcolor2, d_rowcolor2, "rowcolorchanged")
DV_COLOR(selectcolor, d_selectcolor, "rowcolorchanged")

extern "C" void jdataview_setbordercolor(t_jdataview *dv, t_jrgba *c) {
  if (!dv || !c) return;
  dv->d_bordercolor = *c;
  // Marks the border colour as chosen. Without this flag the getter cannot tell a chosen colour
  // from the transparent default made in dataview_construct.
  dv->d_bordercolorset = 1;
  notify(dv, "borderchanged");
}
// Returns 1 and fills the colour only after one has been set. On 0 the output is untouched, so the
// caller has to supply its own default. A null colour pointer is allowed, for just asking whether
// one is set.
extern "C" long jdataview_getbordercolor(t_jdataview *dv, t_jrgba *c) {
  if (!dv || !dv->d_bordercolorset) return 0;
  if (c) *c = dv->d_bordercolor;
  return 1;
}
extern "C" void jdataview_setborderthickness(t_jdataview *dv, long t) {
  if (!dv) return;
  dv->d_borderthickness = t;
  notify(dv, "borderchanged");
}
DV_GETTER(borderthickness, d_borderthickness)

DV_SETTER(usegradient, d_usegradient, nullptr)
DV_GETTER(usegradient, d_usegradient)
DV_SETTER(canselectmultiple, d_canselectmultiple, "canselectchanged")
DV_GETTER(canselectmultiple, d_canselectmultiple)
DV_SETTER(autosizeright, d_autosizeright, nullptr)
DV_GETTER(autosizeright, d_autosizeright)
DV_SETTER(autosizebottom, d_autosizebottom, nullptr)
DV_GETTER(autosizebottom, d_autosizebottom)
DV_BOOL_SETTER(autosizerightcolumn, d_autosizerightcolumn)
DV_GETTER(autosizerightcolumn, d_autosizerightcolumn)
DV_SETTER(dragenabled, d_dragenabled, nullptr)
DV_GETTER(dragenabled, d_dragenabled)
DV_SETTER(keyfocusable, d_keyfocusable, "keyfocuschanged")
DV_GETTER(keyfocusable, d_keyfocusable)
DV_BOOL_SETTER(enabledeletekey, d_enabledeletekey)
DV_GETTER(enabledeletekey, d_enabledeletekey)
DV_SETTER(usesystemfont, d_usesystemfont, nullptr)
DV_GETTER(usesystemfont, d_usesystemfont)
DV_SETTER(usecharheightfont, d_usecharheight, nullptr)
DV_SETTER(drawgrid, d_drawgrid, nullptr)
DV_GETTER(drawgrid, d_drawgrid)
DV_SETTER(customselectcolor, d_customselectcolor, nullptr)
DV_GETTER(customselectcolor, d_customselectcolor)
DV_SETTER(overridefocus, d_overridefocus, nullptr)
DV_GETTER(overridefocus, d_overridefocus)
DV_SETTER(autoheight, d_autoheight, "autoheightchanged")
DV_GETTER(autoheight, d_autoheight)
DV_SETTER(cancopy, d_cancopy, "cancopychanged")
DV_GETTER(cancopy, d_cancopy)
DV_SETTER(canpaste, d_canpaste, "canpastechanged")
DV_GETTER(canpaste, d_canpaste)

extern "C" void jdataview_setfontname(t_jdataview *dv, t_symbol *name) {
  if (!dv) return;
  dv->d_fontname = name;
  notify(dv, "fontnamechanged");
}
extern "C" t_symbol *jdataview_getfontname(t_jdataview *dv) { return dv ? dv->d_fontname : nullptr; }
extern "C" void jdataview_setfontsize(t_jdataview *dv, double size) {
  if (!dv) return;
  dv->d_fontsize = size;
  notify(dv, "fontsizechanged");
}
extern "C" double jdataview_getfontsize(t_jdataview *dv) { return dv ? dv->d_fontsize : 0; }
// Sets top and bottom alike; the getter reports them separately.
extern "C" void jdataview_setrowinset(t_jdataview *dv, long inset) {
  if (dv) dv->d_rowinset[0] = dv->d_rowinset[1] = inset;
}
extern "C" void jdataview_getrowinset(t_jdataview *dv, long *top, long *bottom) {
  if (!dv) return;
  if (top) *top = dv->d_rowinset[0];
  if (bottom) *bottom = dv->d_rowinset[1];
}
extern "C" void jdataview_setcolumnheadercluemsg(t_jdataview *dv, t_symbol *msg) {
  if (dv) dv->d_colheadercluemsg = msg;
}
extern "C" t_symbol *jdataview_getcolumnheadercluemsg(t_jdataview *dv) {
  return dv ? dv->d_colheadercluemsg : nullptr;
}
// Holds a column without owning it. jdataview_deletecolumn resets this field and the return key
// column when the column they name is removed.
extern "C" void jdataview_setsearchcolumn(t_jdataview *dv, t_jcolumn *col) {
  if (dv) dv->d_searchcolumn = col;
}
extern "C" t_jcolumn *jdataview_getsearchcolumn(t_jdataview *dv) { return dv ? dv->d_searchcolumn : nullptr; }
extern "C" void jdataview_setreturnkeycolumn(t_jdataview *dv, t_jcolumn *col) {
  if (dv) dv->d_returnkeycolumn = col;
}
extern "C" t_jcolumn *jdataview_getreturnkeycolumn(t_jdataview *dv) {
  return dv ? dv->d_returnkeycolumn : nullptr;
}
extern "C" void jdataview_setinset(t_jdataview *dv, long inset) {
  if (dv) dv->d_inset = inset;
}
DV_GETTER(inset, d_inset)

/* ---- columns ---- */

extern "C" t_jcolumn *jdataview_addcolumn(t_jdataview *dv, t_symbol *name, t_symbol *before, short) {
  return add_column(dv, name, before, false);
}
extern "C" t_jcolumn *jdataview_addcolumn_hidden(t_jdataview *dv, t_symbol *name, t_symbol *before, short) {
  return add_column(dv, name, before, true);
}

// Takes a column out of the view but keeps the object alive until the view is freed. A column that
// is not in this view's list is ignored, which also makes a second deletion of the same column
// harmless.
extern "C" void jdataview_deletecolumn(t_jdataview *dv, t_jcolumn *col) {
  if (!dv || !col) return;
  long i = linklist_objptr2index(dv->d_columns, col);
  if (i < 0) return;
  /* components drop it while it still exists */
  notify(dv, "columndeleted", col);
  // Chucking removes the entry without freeing the column, which is still needed for the key
  // lookups below and is then handed to d_deleted.
  linklist_chuckindex(dv->d_columns, i);
  dv->d_numcols--;
  // Frees the name for reuse: add_column refuses a name for as long as it stands in this table.
  hashtab_chuckkey(dv->d_colname, col->c_name);
  hashtab_chuckkey(dv->d_colid, colkey(col->c_id));
  if (dv->d_searchcolumn == col) dv->d_searchcolumn = nullptr;
  if (dv->d_returnkeycolumn == col) dv->d_returnkeycolumn = nullptr;
  dv->d_deleted->push_back(col);
}

extern "C" void jdataview_colname_delete(t_jdataview *dv, t_symbol *name) {
  t_jcolumn *c = jdataview_getnamedcolumn(dv, name);
  if (!c) {
    error("jdataview: no column %s to delete", name ? name->s_name : "");
    return;
  }
  jdataview_deletecolumn(dv, c);
}

// Answers null for an unknown name as well as for a null view or name, so callers can pass on what
// they were given. The table reports success as 0.
extern "C" t_jcolumn *jdataview_getnamedcolumn(t_jdataview *dv, t_symbol *name) {
  t_object *c = nullptr;
  if (!dv || !name || hashtab_lookup(dv->d_colname, name, &c) != 0) return nullptr;
  return (t_jcolumn *)c;
}
extern "C" t_jcolumn *jdataview_id2column(t_jdataview *dv, long id) {
  t_object *c = nullptr;
  if (!dv || hashtab_lookup(dv->d_colid, colkey(id), &c) != 0) return nullptr;
  return (t_jcolumn *)c;
}
extern "C" t_symbol *jdataview_id2colname(t_jdataview *dv, long id) {
  t_jcolumn *c = jdataview_id2column(dv, id);
  return c ? c->c_name : nullptr;
}
extern "C" long jdataview_colname2id(t_jdataview *dv, t_symbol *name) {
  t_jcolumn *c = jdataview_getnamedcolumn(dv, name);
  return c ? c->c_id : -1;
}
// Takes n as a position on screen if a component exists, since the user may have reordered the
// columns there. Without a component, or when it gives no id above 0, n counts in the order of
// d_columns instead.
extern "C" t_jcolumn *jdataview_getnthcolumn(t_jdataview *dv, long n) {
  if (!dv) return nullptr;
  if (DataViewComponentIface *c = first(dv)) {
    long id = c->getColumnIdOfIndex(n, 0);
    if (id > 0) return jdataview_id2column(dv, id);
  }
  return (t_jcolumn *)linklist_getindex(dv->d_columns, n);
}
extern "C" long jdataview_getnumcolumns(t_jdataview *dv) { return dv ? dv->d_numcols : 0; }
extern "C" t_jcolumn *jdataview_addcolumnfromdictionary(t_jdataview *, struct _dictionary *) { return nullptr; }
extern "C" void jdataview_colname_setvisible(t_jdataview *, t_symbol *, long) {}
extern "C" long jdataview_colname_getvisible(t_jdataview *, t_symbol *) { return 1; }

extern "C" long jcolumn_getid(t_jcolumn *c) { return c ? c->c_id : 0; }
extern "C" t_symbol *jcolumn_getname(t_jcolumn *c) { return c ? c->c_name : nullptr; }
// Sends a notification about one column, passing the column itself as data. Columns outside a view
// are skipped.
extern "C" void jcolumn_update(t_jcolumn *c, t_symbol *msg) {
  if (c && c->c_dataview) jdataview_notifycomponents((t_jdataview *)c->c_dataview, msg, c);
}

extern "C" void jcolumn_setwidth(t_jcolumn *c, long w) { set_if_changed(c, c->c_width, w, "columnwidthchanged"); }
extern "C" void jcolumn_setmaxwidth(t_jcolumn *c, long w) {
  set_if_changed(c, c->c_maxwidth, w, "columnminmaxchanged");
}
extern "C" void jcolumn_setminwidth(t_jcolumn *c, long w) {
  set_if_changed(c, c->c_minwidth, w, "columnminmaxchanged");
}
extern "C" void jcolumn_setlabel(t_jcolumn *c, t_symbol *s) { set_if_changed(c, c->c_label, s, "columnnamechanged"); }
extern "C" void jcolumn_sethideable(t_jcolumn *c, long v) {
  set_if_changed(c, c->c_canhide, (char)v, "hideablechanged");
}
extern "C" void jcolumn_setsortable(t_jcolumn *c, long v) {
  set_if_changed(c, c->c_sortable, (char)v, "sortablechanged");
}
extern "C" void jcolumn_setdraggable(t_jcolumn *c, long v) {
  set_if_changed(c, c->c_draggable, (char)v, "draggablechanged");
}
// Accepts exactly 0 or 1 and ignores other values. The field stores the opposite sense, so showing
// a column writes 0 to c_hidden, and components hear of it only if that differs from before.
extern "C" void jcolumn_setvisible(t_jcolumn *c, long v) {
  if (!c || (v != 0 && v != 1)) return;
  set_if_changed(c, c->c_hidden, (char)!v, "visibilitychanged");
}
extern "C" long jcolumn_getvisible(t_jcolumn *c) { return c ? !c->c_hidden : 0; }

// Generates setters that store silently, for settings which components are not told about. Use
// set_if_changed instead where a change has to show at once.
#define COL_FIELD(name, field, type)                                   \
  extern "C" void jcolumn_set##name(t_jcolumn *c, type v) {           \
    if (c) c->field = v;                                                \
  }
// Generates a getter that answers zero or null, in the field's type, for a null column.
#define COL_GET(name, field, type) \
  extern "C" type jcolumn_get##name(t_jcolumn *c) { return c ? (type)c->field : (type)0; }

extern "C" long jcolumn_getwidth(t_jcolumn *c) { return c ? c->c_width : 0; }
extern "C" long jcolumn_getmaxwidth(t_jcolumn *c) { return c ? c->c_maxwidth : 0; }
extern "C" long jcolumn_getminwidth(t_jcolumn *c) { return c ? c->c_minwidth : 0; }
COL_GET(label, c_label, t_symbol *)
COL_GET(hideable, c_canhide, long)
COL_GET(sortable, c_sortable, long)
COL_GET(draggable, c_draggable, long)
COL_FIELD(initiallysorted, c_initiallysorted, long)
COL_GET(initiallysorted, c_initiallysorted, long)
extern "C" void jcolumn_setnumeric(t_jcolumn *c, long v) {
  if (c) c->c_numeric = (char)v;
}
COL_GET(numeric, c_numeric, long)
COL_FIELD(customsort, c_customsort, t_symbol *)
COL_GET(customsort, c_customsort, t_symbol *)
extern "C" void jcolumn_setoverridesort(t_jcolumn *c, long v) {
  if (c) c->c_overridesort = (char)v;
}
COL_GET(overridesort, c_overridesort, long)
COL_FIELD(custompaint, c_custompaint, t_symbol *)
COL_GET(custompaint, c_custompaint, t_symbol *)
extern "C" void jcolumn_setcheckbox(t_jcolumn *c, t_symbol *msg) {
  if (!c) return;
  c->c_valuemsg = msg;
  c->c_component = msg ? 1 : 0;
  c->c_numeric = msg ? 1 : 0;
}
COL_GET(component, c_component, long)
extern "C" void jcolumn_setvaluemsg(t_jcolumn *c, t_symbol *msg, t_symbol *begin, t_symbol *end) {
  if (!c) return;
  c->c_valuemsg = msg;
  c->c_beginchangemsg = begin;
  c->c_endchangemsg = end;
}
COL_GET(valuemsg, c_valuemsg, t_symbol *)
COL_GET(beginchangemsg, c_beginchangemsg, t_symbol *)
COL_GET(endchangemsg, c_endchangemsg, t_symbol *)
COL_FIELD(rowcomponentmsg, c_rowcomponentmsg, t_symbol *)
COL_GET(rowcomponentmsg, c_rowcomponentmsg, t_symbol *)
COL_FIELD(indentspacing, c_indentspacing, double)
COL_GET(indentspacing, c_indentspacing, double)
COL_FIELD(cellcluemsg, c_cellcluemsg, t_symbol *)
COL_GET(cellcluemsg, c_cellcluemsg, t_symbol *)
COL_FIELD(celltextstylemsg, c_celltextstylemsg, t_symbol *)
COL_GET(celltextstylemsg, c_celltextstylemsg, t_symbol *)
COL_FIELD(celltextcolormsg, c_celltextcolormsg, t_symbol *)
COL_GET(celltextcolormsg, c_celltextcolormsg, t_symbol *)
COL_FIELD(reference, c_reference, void *)
COL_GET(reference, c_reference, void *)
extern "C" void jcolumn_setcasesensitive(t_jcolumn *c, long v) {
  if (c) c->c_casesensitive = (char)v;
}
COL_GET(casesensitive, c_casesensitive, long)
extern "C" void jcolumn_setcustommenu(t_jcolumn *c, t_symbol *setmsg, t_symbol *resultmsg) {
  if (!c) return;
  c->c_custommenu_setmsg = setmsg;
  c->c_custommenu_resultmsg = resultmsg;
}
COL_GET(custommenu_setmsg, c_custommenu_setmsg, t_symbol *)
COL_GET(custommenu_resultmsg, c_custommenu_resultmsg, t_symbol *)
COL_FIELD(insertbefore, c_insertbefore, t_symbol *)
COL_GET(insertbefore, c_insertbefore, t_symbol *)
COL_FIELD(name, c_name, t_symbol *)
extern "C" void jcolumn_setdataview(t_jcolumn *c, t_jdataview *dv) {
  if (c) c->c_dataview = (t_object *)dv;
}
COL_GET(autosize, c_autosize, long)
COL_GET(sortdirection, c_sortdirection, long)

/* ---- rows ---- */

extern "C" void jdataview_addrow(t_jdataview *dv, void *rowref) {
  if (!dv) return;
  indexmap_append(dv->d_rowmap, rowref);
  notify(dv, "numrowschanged");
}
// Sends one notification after the whole batch: adding 1000 rows makes the components refresh
// once, whereas 1000 calls of jdataview_addrow would do it 1000 times.
extern "C" void jdataview_addrows(t_jdataview *dv, long count, void **rowrefs) {
  if (!dv) return;
  for (long i = 0; rowrefs && i < count; i++) indexmap_append(dv->d_rowmap, rowrefs[i]);
  notify(dv, "numrowschanged");
}
extern "C" void jdataview_deleterow(t_jdataview *dv, void *rowref) {
  if (!dv) return;
  indexmap_delete(dv->d_rowmap, rowref);
  notify(dv, "numrowschanged");
}
// The map marks the given rows and closes the gaps in one pass, so this is much cheaper for many
// rows than repeated single deletions, each of which shifts the rows behind it. Unknown or
// repeated references do no harm.
extern "C" void jdataview_deleterows(t_jdataview *dv, long count, void **rowrefs) {
  if (!dv) return;
  indexmap_delete_multi(dv->d_rowmap, count, rowrefs);
  notify(dv, "numrowschanged");
}
extern "C" void jdataview_clear(t_jdataview *dv) {
  if (!dv) return;
  indexmap_clear(dv->d_rowmap);
  notify(dv, "numrowschanged");
}
extern "C" long jdataview_getnumrows(t_jdataview *dv) { return dv ? indexmap_getsize(dv->d_rowmap) : 0; }
extern "C" long jdataview_row2id(t_jdataview *dv, void *rowref) {
  // Preset because the map leaves the output alone when the reference is unknown, so -1 is what
  // the caller then gets.
  long i = -1;
  if (dv) indexmap_indexfromdata(dv->d_rowmap, rowref, &i);
  return i;
}
// A row id is just the current index. Unlike a column id it changes when rows before it are
// deleted or the rows are sorted, so keep the row reference, not the id, across changes.
extern "C" void *jdataview_id2row(t_jdataview *dv, long index) {
  return dv ? indexmap_datafromindex(dv->d_rowmap, index) : nullptr;
}
// Translates a column name and row reference into the pair of numbers the components work with.
// Either number is -1 if its part is not found.
extern "C" void jdataview_celldesc(t_jdataview *dv, t_symbol *name, void *rowref, t_celldesc *d) {
  if (!d) return;
  d->col = jdataview_colname2id(dv, name);
  d->row = jdataview_row2id(dv, rowref);
}

/* ---- selection, text and visibility ---- */

extern "C" void jdataview_selectcell(t_jdataview *dv, t_symbol *name, void *rowref) {
  if (!dv) return;
  // The descriptor can live on the stack because the notification is handled before this function
  // returns.
  t_celldesc d;
  jdataview_celldesc(dv, name, rowref, &d);
  notify(dv, "selectcell", &d);
  jdataview_selected(dv, name, rowref);
}
// Selects the row through the component of the given view first, then runs the ordinary cell
// selection, which reaches all components. If no component shows that view, only the second step
// happens.
extern "C" void jdataview_selectcellinview(t_jdataview *dv, t_object *pv, t_symbol *name, void *rowref) {
  if (!dv) return;
  for (DataViewComponentIface *c : *dv->d_components)
    if (c->getPatcherView() == pv) {
      c->selectRowInView(jdataview_row2id(dv, rowref));
      break;
    }
  jdataview_selectcell(dv, name, rowref);
}
extern "C" void jdataview_selectall(t_jdataview *dv) {
  if (DataViewComponentIface *c = first(dv)) c->selectAll();
}
extern "C" void jdataview_selectnone(t_jdataview *dv) {
  if (DataViewComponentIface *c = first(dv)) c->deselectAll();
}
extern "C" long jdataview_selectedrowcount(t_jdataview *dv) {
  DataViewComponentIface *c = first(dv);
  return c ? c->selectedRowCount() : 0;
}

// Copies the rows into a block ended by a null pointer: 3 rows take 4 pointers. Readers stop at
// the first null, so a null row reference would cut the list short.
static void **null_ended(const std::vector<void *> &rows) {
  void **a = (void **)sysmem_newptr((long)((rows.size() + 1) * sizeof(void *)));
  if (!a) return nullptr;
  for (size_t i = 0; i < rows.size(); i++) a[i] = rows[i];
  a[rows.size()] = nullptr;
  return a;
}

// Null means there is no component or no memory; an empty selection gives an array holding just
// the ending null. The caller owns the array and releases it with sysmem_freeptr.
extern "C" void **jdataview_getselectedrows(t_jdataview *dv) {
  DataViewComponentIface *c = first(dv);
  return c ? null_ended(c->selectedRows()) : nullptr;
}
extern "C" void **jdataview_getallrows(t_jdataview *dv) {
  DataViewComponentIface *c = first(dv);
  return c ? null_ended(c->allRows()) : nullptr;
}
// Works from a copy of the selection, since the deletion notifies the components and may change
// what they hold as selected. The selection is cleared afterwards so that it does not fall on the
// rows that moved up.
extern "C" void jdataview_deleteselectedrows(t_jdataview *dv) {
  void **rows = jdataview_getselectedrows(dv);
  if (!rows) return;
  long n = 0;
  while (rows[n]) n++;
  jdataview_deleterows(dv, n, rows);
  jdataview_selectnone(dv);
  sysmem_freeptr(rows);
}

// Bytes per cell including the ending zero, so at most 511 characters of a cell reach the text.
enum { ROWTEXT_CELL = 512 };

// Joins the visible cells of the given rows, each row ended by a carriage return. Cells holding a,
// nothing and c with a comma as separator give a,c and the return: an empty cell adds neither text
// nor separator, and a row of empty cells adds no line.
extern "C" void jdataview_gettextinrows(t_jdataview *dv, void **rows, char *separator, char **text) {
  if (!dv || !rows || !text) return;
  std::string all;
  char cell[ROWTEXT_CELL];
  for (long r = 0; rows[r]; r++) {
    bool any = false;
    for (long i = 0; i < dv->d_numcols; i++) {
      t_jcolumn *c = jdataview_getnthcolumn(dv, i);
      if (!c || c->c_hidden) continue;
      jdataview_getcelltext(dv, c->c_name, rows[r], cell, ROWTEXT_CELL);
      cell[ROWTEXT_CELL - 1] = 0;
      if (!cell[0]) continue;
      if (any && separator) all += separator;
      all += cell;
      any = true;
    }
    if (any) all += '\r';
  }
  // With no text the output pointer is not written, so the caller should set it to null beforehand
  // to recognise this case. Otherwise the caller owns the block.
  if (all.empty()) return;
  char *out = (char *)sysmem_newptr((long)all.size() + 1);
  if (!out) return;
  std::memcpy(out, all.c_str(), all.size() + 1);
  *text = out;
}

// Sends the client one message per selected row, or with bycell one per row and column: 2 rows and
// 3 columns make 6 messages. Hidden columns are included here, unlike in jdataview_gettextinrows.
extern "C" void jdataview_applytoselectedrows(t_jdataview *dv, t_symbol *msg, long bycell) {
  if (!dv || !dv->d_client || !msg) return;
  void **rows = jdataview_getselectedrows(dv);
  if (!rows) return;
  for (long r = 0; rows[r]; r++) {
    if (!bycell) {
      if (has_client_method(dv->d_client, msg)) object_method(dv->d_client, msg, rows[r]);
      continue;
    }
    for (long i = 0; i < dv->d_numcols; i++) {
      t_jcolumn *c = jdataview_getnthcolumn(dv, i);
      if (c && has_client_method(dv->d_client, msg)) object_method(dv->d_client, msg, c->c_name, rows[r]);
    }
  }
  sysmem_freeptr(rows);
}

extern "C" char jdataview_iscelltextselected(t_jdataview *dv, char enable) {
  DataViewComponentIface *c = first(dv);
  return c ? c->enableCellTextMenu(enable != 0) : 0;
}
extern "C" void jdataview_cellcut(t_jdataview *dv) {
  if (DataViewComponentIface *c = first(dv)) c->cellCut();
}
extern "C" void jdataview_cellcopy(t_jdataview *dv) {
  if (DataViewComponentIface *c = first(dv)) c->cellCopy();
}
extern "C" void jdataview_cellpaste(t_jdataview *dv) {
  if (DataViewComponentIface *c = first(dv)) c->cellPaste();
}
extern "C" void jdataview_cellclear(t_jdataview *dv) {
  if (DataViewComponentIface *c = first(dv)) c->cellClear();
}
extern "C" void jdataview_showrow(t_jdataview *dv, void *rowref) { notify(dv, "showrow", rowref); }
// Scrolls every component, not just the first, so all open views show the cell. An unknown row or
// column is passed on as -1.
extern "C" void jdataview_forcecellvisible(t_jdataview *dv, t_symbol *name, void *rowref) {
  if (!dv) return;
  long row = jdataview_row2id(dv, rowref), col = jdataview_colname2id(dv, name);
  for (DataViewComponentIface *c : *dv->d_components) c->scrollToCell(row, col);
}
extern "C" long jdataview_getsortcolumn(t_jdataview *dv) {
  DataViewComponentIface *c = first(dv);
  return c ? c->getSortColumn() : 0;
}

/* ---- scroll bars, column widths, container size ---- */

static long get_scroll(t_jdataview *dv, bool vertical, double *mn, double *mx, double *st, double *sz) {
  DataViewComponentIface *c = first(dv);
  return c && c->getScrollValues(vertical, mn, mx, st, sz) ? 0 : -1;
}
extern "C" long jdataview_gethorizscrollvalues(t_jdataview *dv, double *mn, double *mx, double *st, double *sz) {
  return get_scroll(dv, false, mn, mx, st, sz);
}
extern "C" long jdataview_getvertscrollvalues(t_jdataview *dv, double *mn, double *mx, double *st, double *sz) {
  return get_scroll(dv, true, mn, mx, st, sz);
}
// Setting reaches all components while the getters above read only the first one.
extern "C" void jdataview_sethorizscrollvalues(t_jdataview *dv, double start, double size) {
  if (dv)
    for (DataViewComponentIface *c : *dv->d_components) c->setScrollValues(false, start, size);
}
extern "C" void jdataview_setvertscrollvalues(t_jdataview *dv, double start, double size) {
  if (dv)
    for (DataViewComponentIface *c : *dv->d_components) c->setScrollValues(true, start, size);
}
// Records the choice for components made later and applies it to the present ones. The result is 0
// or -1 as reported by the last component asked, and 0 when there are none.
extern "C" long jdataview_setscrollvisible(t_jdataview *dv, long vertical, long horizontal) {
  if (!dv) return 0;
  dv->d_horizscrollvisible = (char)horizontal;
  dv->d_vertscrollvisible = (char)vertical;
  dv->d_scrollvisibilityset = 1;
  long result = 0;
  for (DataViewComponentIface *c : *dv->d_components)
    result = c->setScrollBarsShown((char)vertical != 0, (char)horizontal != 0) ? 0 : -1;
  return result;
}

// Hands the caller a new dictionary to own. It stays empty when no component exists, because the
// widths come from the first component and not from the column objects.
extern "C" void jdataview_savecolumnwidths(t_jdataview *dv, t_dictionary **d) {
  if (!dv || !d) return;
  t_dictionary *out = dictionary_new();
  if (DataViewComponentIface *c = first(dv)) c->appendColumnInfo(out);
  *d = out;
}

/* in the dictionary's own order; the order of the columns is not restored */
extern "C" void jdataview_restorecolumnwidths(t_jdataview *dv, t_dictionary *d) {
  if (!dv || !d) return;
  std::vector<std::pair<t_symbol *, t_atom>> entries;
  // The entries are copied out first, so the notifications sent by the setters below do not run in
  // the middle of the walk through the dictionary.
  dictionary_funall(d, as_method(+[](t_dictionary_entry *e, void *out) {
    ((std::vector<std::pair<t_symbol *, t_atom>> *)out)->push_back({e->key, e->value});
  }), &entries);
  for (auto &e : entries) {
    t_jcolumn *c = jdataview_getnamedcolumn(dv, e.first);
    if (!c) continue;
    long w = atom_getlong(&e.second);
    if (w) {
      jcolumn_setvisible(c, 1);
      jcolumn_setwidth(c, w);
    } else {
      jcolumn_setvisible(c, 0);
    }
  }
}

// Resizes a box so that it reaches the container's right or bottom edge. With the box at x 20 in a
// container 300 wide, its width becomes 280. A side whose flag is off keeps its present size, and
// its output is not written.
extern "C" long jdataview_containersizechange(t_object *box, double width, double height, double *newwidth,
                                              double *newheight, long autoright, long autobottom) {
  if (!box) return 1;
  t_rect r;
  jbox_get_patching_rect(box, &r);
  t_size s = {r.width, r.height};
  if (autoright) {
    s.width = width - r.x;
    if (newwidth) *newwidth = s.width;
  }
  if (autobottom) {
    s.height = height - r.y;
    if (newheight) *newheight = s.height;
  }
  jbox_set_patching_size(box, &s);
  return 1;
}

// Returns 0 when neither automatic size is on. Otherwise a client with its own containersizechange
// method decides the result; without one the new size is the container's full size, with no
// position subtracted.
extern "C" long jdataview_containersize(t_jdataview *dv, double width, double height, double *newwidth,
                                        double *newheight) {
  if (!dv || (!dv->d_autosizeright && !dv->d_autosizebottom)) return 0;
  t_symbol *sel = S("containersizechange");
  if (dv->d_client && has_client_method(dv->d_client, sel))
    return (long)(intptr_t)object_method(dv->d_client, sel, width, height, newwidth, newheight,
                                         (long)dv->d_autosizeright, (long)dv->d_autosizebottom);
  if (dv->d_autosizeright && newwidth) *newwidth = width;
  if (dv->d_autosizebottom && newheight) *newheight = height;
  return 1;
}
