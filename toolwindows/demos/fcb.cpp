/* "fcb": a grid of numbers with a single selected cell, one data view
   column per grid column ("c 0", "c 1", ...) and row references 1..rows
   (reference r is grid row r - 1).  Values are row-major doubles.
   Main thread. */
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "kernel/objects/method_cast.h"
#include "toolwindows/demos/demos_private.h"
#include "zek/zek.h"
#include "zek/zek_dictionary.h"
#include "zek/zek_jbox.h"
#include "zek/zek_jdataview.h"

// Keeps the numbers and a selected flag for each cell in two arrays beside a data view, which
// holds the rows and columns but asks this box for text, colour and edits by message name.
// Callbacks turn the column name and row reference back into grid indexes, check them with
// inside(), then read or write the arrays. Patcher messages change the same arrays and tell the
// view to redraw or add a row or column. When the grid grows, the arrays, the counts and the view
// must grow together.
void fcb_initclass(void);

namespace {

enum {
  BOX_FLAGS = JBOX_DRAWFIRSTIN | JBOX_NODRAWBOX | JBOX_DRAWINLAST | JBOX_GROWBOTH,
  START_SIZE = 10,
  START_OFFSET = 20
};

// The vectors are held by pointer, made in fcb_new and deleted in fcb_free. Both keep rows * cols
// entries in the same layout, so one index serves the two.
struct fcb {
  t_jbox box;
  t_outlet *out;
  t_jdataview *dv;
  long rows, cols;
  std::vector<double> *values;
  std::vector<char> *selected;
};

t_class *s_class;

t_symbol *S(const char *s) { return gensym(s); }

/* the grid column of a column name: the number after its first character */
long column_of(t_symbol *col) { return col && col->s_name[0] ? std::strtol(col->s_name + 1, nullptr, 10) : -1; }
long row_of(void *ref) { return (long)(intptr_t)ref - 1; }
bool inside(fcb *x, long r, long c) { return r >= 0 && r < x->rows && c >= 0 && c < x->cols; }
// No range check here or in chosen(): callers test inside() first, as a bad column would land in a
// neighbouring row or past the end.
double &value(fcb *x, long r, long c) { return (*x->values)[(size_t)(r * x->cols + c)]; }
char &chosen(fcb *x, long r, long c) { return (*x->selected)[(size_t)(r * x->cols + c)]; }

// The value message is bound by name, so "setcellvalue" must match the name registered in
// fcb_initclass.
void add_column(fcb *x, long c) {
  char name[32];
  snprintf(name, sizeof name, "c %ld", c);
  t_jcolumn *col = jdataview_addcolumn(x->dv, S(name), nullptr, 1);
  if (!col) return;
  jcolumn_setsortable(col, 0);
  jcolumn_sethideable(col, 0);
  jcolumn_setdraggable(col, 0);
  jcolumn_setvaluemsg(col, S("setcellvalue"), nullptr, nullptr);
}

// A cell outside the grid gives an empty string, so the buffer is terminated whenever it has room.
// Inside, 23 shows as "23.00".
void f_getcelltext(fcb *x, t_symbol *col, void *ref, char *text, long maxlen) {
  long r = row_of(ref), c = column_of(col);
  if (!text || maxlen <= 0) return;
  if (inside(x, r, c)) snprintf(text, (size_t)maxlen, "%.2f", value(x, r, c));
  else text[0] = 0;
}

// On entry argc is the room in argv, on return the number of atoms written. The answer is a
// constant 0, whatever the cell holds; the shown text comes from f_getcelltext.
void f_getcellvalue(fcb *, t_symbol *, void *, long *argc, t_atom *argv) {
  if (!argc) return;
  if (argv && *argc > 0) {
    atom_setlong(argv, 0);
    *argc = 1;
  } else {
    *argc = 0;
  }
}

void f_setcellvalue(fcb *x, t_symbol *col, void *ref, long argc, t_atom *argv) {
  long r = row_of(ref), c = column_of(col);
  // Takes float atoms only; an integer atom leaves the cell as it was, unlike f_setcell, which
  // accepts both.
  if (argc > 0 && argv && atom_gettype(argv) == ATOM_FLOAT && inside(x, r, c)) value(x, r, c) = atom_getfloat(argv);
}

void f_getcellcolor(fcb *x, t_symbol *col, void *ref, long, t_jrgba *out) {
  long r = row_of(ref), c = column_of(col);
  if (!out) return;
  if (inside(x, r, c) && chosen(x, r, c)) {
    *out = {0.67, 0.67, 0.67, 1};
    return;
  }
  // Rows alternate by reference and odd columns lose a little red, which gives a checker tint.
  // Reference 2, column 3 gives red 0.7 with green and blue 0.8.
  double grey = ((intptr_t)ref & 1) ? 1.0 : 0.8;
  *out = {grey - (c & 1 ? 0.1 : 0), grey, grey, 1};
}

// The old selection is looked for in row r before the flags are wiped, because afterwards there is
// no trace of where it was. Needs r and c inside the grid.
void select_only(fcb *x, long r, long c) {
  bool sameRow = false;
  for (long k = 0; k < x->cols; k++) sameRow |= chosen(x, r, k) != 0;
  std::fill(x->selected->begin(), x->selected->end(), 0);
  chosen(x, r, c) = 1;
  if (sameRow) jdataview_redrawrow(x->dv, (void *)(intptr_t)(r + 1));
}

void f_selected(fcb *x, t_symbol *col, void *ref) {
  long r = row_of(ref), c = column_of(col);
  // A cell that is already chosen is left alone, so a repeated "selected" message causes no
  // redraw.
  if (inside(x, r, c) && !chosen(x, r, c)) select_only(x, r, c);
}

// Row-major order lets a new row go on the end without moving old cells. The count is raised
// before the view is told, so the new reference is already valid if the view asks for its cells:
// from 10 rows, reference 11 is grid row 10.
void f_addrow(fcb *x) {
  x->values->resize((size_t)((x->rows + 1) * x->cols), 0);
  x->selected->resize((size_t)((x->rows + 1) * x->cols), 0);
  x->rows++;
  jdataview_addrow(x->dv, (void *)(intptr_t)x->rows);
}

// A wider row shifts the cells of later rows, so both arrays are rebuilt rather than resized.
// Going from 10 to 11 columns, cell (2, 3) moves from index 23 to 25.
void f_addcolumn(fcb *x) {
  std::vector<double> v((size_t)(x->rows * (x->cols + 1)), 0);
  std::vector<char> s(v.size(), 0);
  for (long r = 0; r < x->rows; r++)
    for (long c = 0; c < x->cols; c++) {
      v[(size_t)(r * (x->cols + 1) + c)] = value(x, r, c);
      s[(size_t)(r * (x->cols + 1) + c)] = chosen(x, r, c);
    }
  x->values->swap(v);
  x->selected->swap(s);
  // The old count is the new column's index, so the eleventh column is "c 10". The increment is
  // complete before add_column runs, so the new column already counts as inside the grid.
  add_column(x, x->cols++);
}

bool numeric(const t_atom *a) { return atom_gettype(a) == ATOM_LONG || atom_gettype(a) == ATOM_FLOAT; }

// Row and column are zero-based here, while the view wants the reference, hence r + 1 in the
// redraw. Wrong counts, non-numbers and cells outside the grid are ignored silently.
void f_setcell(fcb *x, t_symbol *, long argc, t_atom *argv) {
  if (argc != 3 || !numeric(argv) || !numeric(argv + 1) || !numeric(argv + 2)) return;
  long r = atom_getlong(argv), c = atom_getlong(argv + 1);
  if (!inside(x, r, c)) return;
  value(x, r, c) = atom_getfloat(argv + 2);
  jdataview_redrawrow(x->dv, (void *)(intptr_t)(r + 1));
}

// Three numbers set a cell; two numbers send row, column and value out of the outlet and then
// select that cell.
void f_list(fcb *x, t_symbol *s, long argc, t_atom *argv) {
  if (argc == 3) return f_setcell(x, s, argc, argv);
  if (argc != 2 || !numeric(argv) || !numeric(argv + 1)) return;
  long r = atom_getlong(argv), c = atom_getlong(argv + 1);
  if (!inside(x, r, c)) return;
  t_atom out[3];
  atom_setlong(out, r);
  atom_setlong(out + 1, c);
  atom_setfloat(out + 2, value(x, r, c));
  outlet_list(x->out, nullptr, 3, out);
  std::fill(x->selected->begin(), x->selected->end(), 0);
  chosen(x, r, c) = 1;
  jdataview_redrawrow(x->dv, (void *)(intptr_t)(r + 1));
}

void f_setscroll(fcb *x, long vertical, long horizontal) {
  post(jdataview_setscrollvisible(x->dv, vertical, horizontal) == 0 ? "scroller call succeeded"
                                                                     : "scroller call problematic");
}

// Registered so that "deleterow" and "bang" are accepted and do nothing; "deletecolumn" carries an
// integer and needs the variant below.
void f_nothing(fcb *) {}
void f_nothing_long(fcb *, long) {}

void f_newpatcherview(fcb *x, t_object *pv) { jdataview_patchervis(x->dv, pv); }
void f_freepatcherview(fcb *x, t_object *pv) { jdataview_patcherinvis(x->dv, pv); }
t_zek_err f_notify(fcb *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  return jbox_notify(&x->box, s, msg, sender, data);
}

void *fcb_new(t_symbol *, long argc, t_atom *argv) {
  t_dictionary *d = (t_dictionary *)object_dictionaryarg(argc, argv);
  // Without a dictionary there is nothing to build the box from, so this leaves before allocating.
  if (!d) return nullptr;
  auto *x = (fcb *)object_alloc(s_class);
  if (!x) return nullptr;
  jbox_new(&x->box, BOX_FLAGS, argc, argv);
  x->box.b_firstin = (t_object *)x;
  x->rows = x->cols = START_SIZE;
  x->values = new std::vector<double>((size_t)(x->rows * x->cols));
  x->selected = new std::vector<char>(x->values->size(), 0);
  // Start values are row times column plus 20: cell (3, 4) holds 32, and row 0 and column 0 are
  // all 20.
  for (long r = 0; r < x->rows; r++)
    for (long c = 0; c < x->cols; c++) value(x, r, c) = (double)(r * c + START_OFFSET);
  attr_dictionary_process(x, d);
  x->dv = jdataview_new();
  jdataview_setclient(x->dv, (t_object *)x);
  jdataview_setcustomselectcolor(x->dv, 1);
  jdataview_setborderthickness(x->dv, 1);
  // The arrays and counts are filled in before the view gets its client's columns and rows, so a
  // callback made during this set-up finds valid data.
  for (long c = 0; c < x->cols; c++) add_column(x, c);
  for (long r = 1; r <= x->rows; r++) jdataview_addrow(x->dv, (void *)(intptr_t)r);
  x->out = outlet_new(x, nullptr);
  jbox_ready(&x->box);
  return x;
}

// The vectors go last, because the view's callbacks read them and the view must be gone first.
void fcb_free(fcb *x) {
  jbox_free(&x->box);
  if (x->dv) {
    jdataview_clear(x->dv);
    object_free(x->dv);
  }
  delete x->values;
  delete x->selected;
}

}  // namespace

// The class is compared before the cast, since dv can be read only from an fcb. Symbols are unique
// per string, so comparing pointers is enough.
t_jdataview *fcb_dataview(t_object *box) {
  return box && s_class && object_classname(box) == S("fcb") ? ((fcb *)box)->dv : nullptr;
}

void fcb_initclass(void) {
  if (s_class) return;
  t_class *c = class_new("fcb", as_method(fcb_new), as_method(fcb_free), sizeof(fcb), nullptr, ATOM_VARIABLE, 0);
  // Makes the constructor receive its arguments as a dictionary, which fcb_new insists on.
  c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, JBOX_COLOR | JBOX_FLAG20);
  class_attr_addattr_parse(c, "patching_rect", "default", S("float64"), 0, "0. 0. 200. 200.");
  // These are hooks called with raw arguments, so they are registered untyped; the patcher
  // messages below declare their argument types.
  for (auto [f, n] : {std::pair<method, const char *>{as_method(f_getcelltext), "getcelltext"},
                      {as_method(f_getcellvalue), "getcellvalue"},
                      {as_method(f_setcellvalue), "setcellvalue"},
                      {as_method(f_getcellcolor), "getcellcolor"},
                      {as_method(f_selected), "selected"},
                      {as_method(f_newpatcherview), "newpatcherview"},
                      {as_method(f_freepatcherview), "freepatcherview"},
                      {as_method(f_notify), "notify"}})
    class_addmethod(c, f, n, ATOM_UNTYPED, 0);
  class_addmethod(c, as_method(f_addrow), "addrow", 0);
  class_addmethod(c, as_method(f_addcolumn), "addcolumn", 0);
  class_addmethod(c, as_method(f_list), "list", ATOM_VARIABLE, 0);
  class_addmethod(c, as_method(f_setcell), "setcell", ATOM_VARIABLE, 0);
  class_addmethod(c, as_method(f_setscroll), "setscroll", ATOM_LONG, ATOM_LONG, 0);
  class_addmethod(c, as_method(f_nothing), "deleterow", 0);
  class_addmethod(c, as_method(f_nothing_long), "deletecolumn", ATOM_LONG, 0);
  class_addmethod(c, as_method(f_nothing), "bang", 0);
  class_register(S("box"), c);
  s_class = c;
}
