/* Test helpers for data views: a component that records every
   notification as a line, and two client classes, one with every cell
   method (rows are Row records) and one with none. */
#ifndef ZEK_TESTS_DATAVIEW_FIXTURE_H
#define ZEK_TESTS_DATAVIEW_FIXTURE_H

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/objects/method_cast.h"
#include "toolwindows/jdataview_private.h"
#include "zek/zek.h"
#include "zek/zek_dictionary.h"
#include "zek/zek_jdataview.h"

namespace dvtest {

/* lines from every component and client, in order; guarded for threads */
inline std::mutex &log_mutex() {
  // An inline function's local static is one object for the whole program, so test files that
  // include this header share the same mutex.
  static std::mutex m;
  return m;
}
// Hands out the bare vector without locking; note and take lock log_mutex() around their use of
// it.
inline std::vector<std::string> &log() {
  static std::vector<std::string> l;
  return l;
}
inline void note(const std::string &s) {
  std::lock_guard<std::mutex> g(log_mutex());
  log().push_back(s);
}
// Swapping with an empty vector returns the lines and clears the log in one locked step, so a
// second call gives just what was noted since the first.
inline std::vector<std::string> take() {
  std::lock_guard<std::mutex> g(log_mutex());
  std::vector<std::string> out;
  out.swap(log());
  return out;
}

// Names whose data pointer handleNotification casts to t_celldesc. A name belongs here only if its
// sender passes that record.
inline bool is_cell(const std::string &n) {
  return n == "selectcell" || n == "editcell" || n == "1cellchanged" || n == "rowchanged" || n == "rowenabled" ||
         n == "cellenabled";
}
// rfind with position 0 is a prefix test, so a name that starts with "column" matches, while
// "sortcolumn" does not and has to be listed. For a match the data pointer is cast to t_jcolumn.
inline bool is_column(const std::string &n) {
  return n.rfind("column", 0) == 0 || n == "hideablechanged" || n == "visibilitychanged" ||
         n == "sortablechanged" || n == "draggablechanged" || n == "sortcolumn";
}

// Stands in for the display side of a view: it draws nothing, logs most requests as text and
// answers queries with constants or from the public fields, which a test sets beforehand.
class RecordingComponent : public zek::DataViewComponentIface {
 public:
  // The patcher view is just stored for getPatcherView; the component does not free it.
  explicit RecordingComponent(t_object *pv) : pv_(pv) {}
  std::vector<long> order;  // column ids in display order; empty: none known
  std::vector<void *> selection;
  // When false, the row and scroll methods answer false, as if there were no table; those that log
  // still write their line.
  bool table = true;

  void handleNotification(t_jdataview *dv, t_symbol *name, void *data) override {
    std::string n = name->s_name, line = n;
    // With row 2, column 1 and flag 1, "rowchanged" gives "rowchanged 2 1 1" and "selectcell"
    // gives "selectcell 2 1". With null data, or a name in neither group, the line is the bare
    // name.
    if (is_cell(n) && data) {
      auto *d = (t_celldesc *)data;
      line += " " + std::to_string(d->row) + " " + std::to_string(d->col);
      if (n != "selectcell" && n != "editcell") line += " " + std::to_string(d->flag);
    } else if (is_column(n) && data) {
      // The count is read while the notification runs, so the line shows whether the column list
      // had already changed when it was sent.
      line += " " + std::string(jcolumn_getname((t_jcolumn *)data)->s_name) + " count " +
              std::to_string(jdataview_getnumcolumns(dv));
    }
    note(line);
  }
  void patchervis(t_object *) override { note("patchervis"); }
  void patcherinvis(t_object *) override { note("patcherinvis"); }
  t_object *getPatcherView() override { return pv_; }
  void deferredInitHack() override { note("deferredinit"); }
  // An index below 0 or past the end of order gives 0, and so does each index while order is
  // empty.
  long getColumnIdOfIndex(long n, long) override {
    return n >= 0 && n < (long)order.size() ? order[(size_t)n] : 0;
  }
  void appendColumnInfo(t_dictionary *d) override { dictionary_appendlong(d, gensym("shown"), 77); }
  long getSortColumn() override { return 5; }
  void selectAll() override { note("selectall"); }
  // Empties the selection as well as logging, whereas selectAll just logs and leaves the selection
  // as the test set it.
  void deselectAll() override {
    note("deselectall");
    selection.clear();
  }
  long selectedRowCount() override { return (long)selection.size(); }
  std::vector<void *> selectedRows() override { return selection; }
  // Answers with the same vector as selectedRows, so one field feeds both queries.
  std::vector<void *> allRows() override { return selection; }
  bool selectRowInView(long row) override {
    note("selectrowinview " + std::to_string(row));
    return table;
  }
  bool scrollToCell(long row, long col) override {
    note("scrollto " + std::to_string(row) + " " + std::to_string(col));
    return table;
  }
  // On false the four outputs are left untouched. The first argument is ignored, so both
  // directions report the same numbers.
  bool getScrollValues(bool, double *mn, double *mx, double *st, double *sz) override {
    if (!table) return false;
    *mn = 0, *mx = 100, *st = 10, *sz = 20;
    return true;
  }
  bool setScrollValues(bool, double, double) override { return table; }
  // The vertical flag comes first: vertical on and horizontal off is logged as "scrollbars 10".
  bool setScrollBarsShown(bool v, bool h) override {
    note(std::string("scrollbars ") + (v ? "1" : "0") + (h ? "1" : "0"));
    return table;
  }
  char enableCellTextMenu(bool) override { return 1; }
  void cellCut() override { note("cut"); }
  void cellCopy() override { note("copy"); }
  void cellPaste() override { note("paste"); }
  void cellClear() override { note("clear"); }

 private:
  t_object *pv_;
};

// Components in order of creation, so the newest is at the back. The list owns them until
// free_components runs.
inline std::vector<RecordingComponent *> &components() {
  static std::vector<RecordingComponent *> c;
  return c;
}
// Has the shape of a component factory. The view is ignored; the pointer returned is also kept in
// components(), so a test can reach the recorder behind a view.
inline zek::DataViewComponentIface *make_component(t_jdataview *, t_object *pv) {
  auto *c = new RecordingComponent(pv);
  components().push_back(c);
  return c;
}
// Deletes the components and empties the list, so a second call does nothing. A view that still
// holds one of these pointers must not use it afterwards.
inline void free_components() {
  for (RecordingComponent *c : components()) delete c;
  components().clear();
}

/* A row of the full client: texts of columns "a" and "b", a number. */
struct Row {
  std::string a, b;
  float value;
  // The default lets a test write Row{"x", "y", 1.0f} and still get an indent of 2.
  long indent = 2;
};

// A row reference is the address of a Row, so rows must stay where they are while a view uses
// them; a vector of rows that reallocates would leave the references dangling.
inline Row *row_of(void *p) { return (Row *)p; }
// gensym gives one symbol per name, so comparing pointers is enough. Any column other than "b"
// gets the text of a.
inline const std::string &text_of(t_symbol *col, void *row) {
  return col == gensym("b") ? row_of(row)->b : row_of(row)->a;
}

// The object header has to be the first member, because the same address is used both as a
// t_object and as a FullClient.
struct FullClient {
  t_object ob;
  t_jdataview *dv;
  /* set by a test: the cell method that changes rows during a sort */
  bool change_rows_in_sort;
};

// Cuts the text to fit and always terminates it: "hello" with size 4 becomes "hel". A size of 0 or
// less writes nothing.
inline void put(char *buf, long size, const std::string &s) {
  if (size > 0) std::snprintf(buf, (size_t)size, "%s", s.c_str());
}

extern "C" {
inline void fc_getcelltext(FullClient *x, t_symbol *col, void *row, char *buf, long size) {
  // The flag's own address serves as the new row reference, since it differs from the address of
  // any Row. The call is made from inside a text request, which is when a sort may be reading the
  // rows.
  if (x->change_rows_in_sort) jdataview_addrow(x->dv, (void *)&x->change_rows_in_sort);
  put(buf, size, text_of(col, row));
}
inline void fc_getcellvalue(FullClient *, t_symbol *, void *row, long *argc, t_atom *argv) {
  // Writes one atom whatever count came in, so argv needs room for at least one.
  atom_setfloat(argv, row_of(row)->value);
  *argc = 1;
}
inline void fc_getcelltextlength(FullClient *, t_symbol *col, void *row, long *len) {
  *len = (long)text_of(col, row).size();
}
inline void fc_getcellunits(FullClient *, t_symbol *, void *, char *buf, long size) { put(buf, size, "ms"); }
inline void fc_setcellunits(FullClient *, t_symbol *, void *, t_symbol *u) { note(std::string("units ") + u->s_name); }
inline void fc_getcellmenu(FullClient *, t_symbol *, void *, long *argc, t_atom *argv, char **enabled) {
  // Fills two atoms, so the caller's array must hold at least two.
  atom_setsym(argv, gensym("one"));
  atom_setsym(argv + 1, gensym("two"));
  *argc = 2;
  *enabled = nullptr;
}
// Puts the rectangle's width in the text, so a test can tell which rectangle was passed; the
// fraction is dropped, so 80.5 gives "tip 80".
inline void fc_getcelltooltip(FullClient *, t_symbol *, void *, t_rect *r, char *buf, long size) {
  put(buf, size, "tip " + std::to_string((long)r->width));
}
/* writes as far as the size it is told, and a byte past it would be a fault */
inline void fc_getcelldescription(FullClient *, t_symbol *, void *, char *buf, long size) {
  // Fills the whole size and writes no terminating zero, so the text ends only where the caller
  // ends it.
  std::memset(buf, 'd', (size_t)size);
}
inline long fc_getcelleditable(FullClient *, t_symbol *, void *) { return 0; }
// The odd argument goes into green, so a test can read it back from the colour: odd 1 gives 0.5,
// 1, 0, 1.
inline void fc_getrowcolor(FullClient *, void *, long odd, t_jrgba *c) { *c = {0.5, (double)odd, 0, 1}; }
inline void fc_getcellcolor(FullClient *, t_symbol *, void *, long, t_jrgba *c) { *c = {0, 0, 1, 1}; }
inline long fc_getcellindentlevel(FullClient *, t_symbol *, void *row) { return row_of(row)->indent; }
inline void fc_selected(FullClient *, t_symbol *col, void *row) { note("selected " + std::string(col->s_name) + " " + row_of(row)->a); }
inline void fc_selectedrow(FullClient *, void *row) { note("selectedrow " + row_of(row)->a); }
inline void fc_doubleclick(FullClient *, t_symbol *col, void *) { note(std::string("doubleclick ") + col->s_name); }
inline void fc_contextualclick(FullClient *, t_symbol *col, void *) { note(std::string("contextualclick ") + col->s_name); }
// Logs the column and direction, as in "sortdata b 1", and leaves the order of the rows alone.
inline void fc_sortdata(FullClient *, t_symbol *col, t_privatesortrec *r) {
  note(std::string("sortdata ") + col->s_name + " " + std::to_string((int)r->p_fwd));
}
// Answers with the client itself for each row, which a test can compare by address.
inline t_object *fc_getrowobject(FullClient *x, void *) { return &x->ob; }
// Different divisors show up a swap of the two sizes: 200 by 100 becomes 100 by 25. The returned 7
// is just a value to recognise.
inline long fc_containersizechange(FullClient *, double w, double h, double *nw, double *nh, long r, long b) {
  *nw = w / 2;
  *nh = h / 4;
  // The last two arguments are written without a space: 1 and 0 give "containersizechange 10".
  note("containersizechange " + std::to_string(r) + std::to_string(b));
  return 7;
}
inline void fc_getfonttarget(FullClient *, long *count, t_atom **atoms, t_object **view) {
  *count = 0;
  *atoms = nullptr;
  *view = nullptr;
}
/* a custom sort: by the value, reversed by the record's direction */
inline long fc_mysort(void *a, void *b) { return row_of(a)->value <= row_of(b)->value; }
inline void fc_setvalue(FullClient *, t_symbol *, void *row, long argc, t_atom *argv) {
  // Logs the count but only the first value, read as an integer, so at least one atom must be
  // passed.
  note("setvalue " + row_of(row)->a + " " + std::to_string(argc) + " " + std::to_string(atom_getlong(argv)));
}
inline void fc_begin(FullClient *, t_symbol *, void *row) { note("begin " + row_of(row)->a); }
inline void fc_end(FullClient *, t_symbol *, void *row) { note("end " + row_of(row)->a); }
// The kind is replaced, while the option bit is added to those passed in: options of 1 come back
// as 17.
inline void fc_rowcomponent(FullClient *, t_symbol *, void *, long *kind, long *options) {
  *kind = 3;
  *options |= 16;
}
// Sizes are rounded to one decimal, so column a, row "x", 80 by 20, selected, reads "paint a x
// 80.0 20.0 1".
inline void fc_paint(FullClient *, t_object *, t_symbol *col, void *row, double w, double h, long sel) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "paint %s %s %.1f %.1f %ld", col->s_name, row_of(row)->a.c_str(), w, h, sel);
  note(buf);
}
// Sets red alone; the other components keep what the caller put there, so its starting colour
// shows through.
inline void fc_textcolor(FullClient *, t_symbol *, void *, t_jrgba *c) { c->red = 1; }
inline void fc_textstyle(FullClient *, t_symbol *, void *, long *style, long *align) {
  *style = 1;
  *align = 2;
}
inline void fc_menuset(FullClient *, t_symbol *, void *, long *argc, t_atom *argv, char **) {
  atom_setlong(argv, 9);
  *argc = 1;
}
inline void fc_menuresult(FullClient *, t_symbol *, void *row, long result) {
  note("menuresult " + row_of(row)->a + " " + std::to_string(result));
}
}

inline t_class *full_class() {
  // The lambda runs on the first call and later calls return the same class, so its methods are
  // added just once.
  static t_class *c = [] {
    t_class *k = class_new("dvtestfull", nullptr, nullptr, sizeof(FullClient), nullptr, 0);
    // Pairs each function with the message name it answers. Once cast to method, the compiler no
    // longer checks the arguments, so each signature above must match what the sender passes.
    struct M {
      method m;
      const char *name;
    } ms[] = {
        {as_method(fc_getcelltext), "getcelltext"},
        {as_method(fc_getcellvalue), "getcellvalue"},
        {as_method(fc_getcelltextlength), "getcelltextlength"},
        {as_method(fc_getcellunits), "getcellunits"},
        {as_method(fc_setcellunits), "setcellunits"},
        {as_method(fc_getcellmenu), "getcellmenu"},
        {as_method(fc_getcelltooltip), "getcelltooltip"},
        {as_method(fc_getcelldescription), "getcelldescription"},
        {as_method(fc_getcelleditable), "getcelleditable"},
        {as_method(fc_getrowcolor), "getrowcolor"},
        {as_method(fc_getcellcolor), "getcellcolor"},
        {as_method(fc_getcellindentlevel), "getcellindentlevel"},
        {as_method(fc_selected), "selected"},
        {as_method(fc_selectedrow), "selectedrow"},
        {as_method(fc_doubleclick), "doubleclick"},
        {as_method(fc_contextualclick), "contextualclick"},
        {as_method(fc_sortdata), "sortdata"},
        {as_method(fc_getrowobject), "getrowobject"},
        {as_method(fc_containersizechange), "containersizechange"},
        {as_method(fc_getfonttarget), "getfonttarget"},
        {as_method(fc_mysort), "mysort"},
        {as_method(fc_setvalue), "setvalue"},
        {as_method(fc_begin), "beginchange"},
        {as_method(fc_end), "endchange"},
        {as_method(fc_rowcomponent), "rowcomponent"},
        {as_method(fc_paint), "paint"},
        {as_method(fc_textcolor), "textcolor"},
        {as_method(fc_textstyle), "textstyle"},
        {as_method(fc_menuset), "menuset"},
        {as_method(fc_menuresult), "menuresult"},
    };
    for (const M &m : ms) class_addmethod(k, m.m, m.name, ATOM_UNTYPED, 0);
    return k;
  }();
  return c;
}

// Has no cell methods, so a view with such a client shows what happens when looking them up finds
// nothing.
inline t_class *bare_class() {
  static t_class *c = class_new("dvtestbare", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  return c;
}

// The fields are filled before the client is attached, so a method called from then on finds dv
// and the flag set. The object is not freed here; that is left to the caller.
inline FullClient *new_full(t_jdataview *dv) {
  auto *x = (FullClient *)object_alloc(full_class());
  x->dv = dv;
  x->change_rows_in_sort = false;
  jdataview_setclient(dv, &x->ob);
  return x;
}

inline t_object *new_bare(t_jdataview *dv) {
  auto *x = (t_object *)object_alloc(bare_class());
  jdataview_setclient(dv, x);
  return x;
}

}  // namespace dvtest

#endif
