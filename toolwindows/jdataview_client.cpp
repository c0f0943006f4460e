/* Data view client protocol: every cell is asked of the client by a named
   message, with the outputs prepared first so that a client without the
   method leaves them as they were.  Redraw requests and editcell may come
   from any thread: they carry the column name and row reference, and the
   index and id are looked up on the main thread, where the map changes.
   Sorting and type-to-find run on the main thread; the one sort record is
   the process's. */
#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "kernel/objects/method_cast.h"
#include "toolwindows/jdataview_private.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_types.h"

namespace {

// NAV_TEXT plus its terminator fills the 32 bytes of n_text in _ncentry, so the two must change
// together. SORT_TEXT and the typed buffer count differently: SORT_TEXT includes the terminator,
// while NAV_TYPED has one byte added where the buffer is declared.
enum { SORT_TEXT = 512, NAV_TEXT = 31, NAV_TYPED = 75, EDIT_DELAY_MS = 300 };

// A compare function receives just two row references, so the column, direction and data view
// travel through this record. It has to be filled before the map is sorted, and a second sort
// started inside a comparison would overwrite it.
t_privatesortrec s_sortrec;  // main thread only

t_symbol *S(const char *s) { return gensym(s); }

// The lookup can yield a placeholder function instead of null, so both placeholders count as no
// method here. A null client or null name also gives null, which lets callers pass an unset column
// message without a test of their own.
method method_of(t_object *client, t_symbol *name) {
  method m = client && name ? object_getmethod(client, name) : nullptr;
  return m && m != (method)method_false && m != (method)nullfn ? m : nullptr;
}

bool has_method(t_object *client, t_symbol *name) { return method_of(client, name) != nullptr; }

/* a message the client does not define is not answered: the outputs keep
   what the data view prepared */
template <class... A>
void *send(t_object *client, t_symbol *sel, A... args) {
  // Null comes back both when the client has no method and when its method answers zero. Callers
  // for whom the two differ test has_method first. The arguments go through an untyped call, so
  // each must already have the exact type the client reads.
  return has_method(client, sel) ? object_method(client, sel, args...) : nullptr;
}

t_object *client_of(t_jdataview *dv) { return dv ? dv->d_client : nullptr; }

void clear_text(char *text, long maxlen) {
  if (text && maxlen > 0) text[0] = 0;
}

// Puts a terminator in the last byte, so a client that filled the whole buffer still leaves a
// string. With maxlen 512 that is text[511], and a shorter answer is unaffected.
void bound_text(char *text, long maxlen) {
  if (text && maxlen > 0) text[maxlen - 1] = 0;
}

void notify(t_jdataview *dv, const char *name, void *data = nullptr) { jdataview_notifycomponents(dv, S(name), data); }

/* the main thread's half of a redraw: index and id as the table holds them now */
void redraw_deferred(t_jdataview *dv, t_symbol *sel, short argc, t_atom *argv) {
  if (argc < 2) return;
  // The fields are row index, column id and a flag. Starting at -1 lets the test below tell a
  // failed lookup from row 0.
  t_celldesc d = {-1, -1, 0};
  jdataview_celldesc(dv, atom_getsym(argv), atom_getobj(argv + 1), &d);
  bool row = sel == S("rowchanged");
  // A row notice names no column, so the id is forced to -1 whatever the lookup gave, and the test
  // below skips the column for this message.
  if (row) d.col = -1;
  // The row or column may have gone between the request and this call. With no position left to
  // name, the components are told that cells changed in general, so the request is not lost.
  if (d.row < 0 || (!row && d.col < 0)) {
    notify(dv, "cellschanged");
    return;
  }
  jdataview_notifycomponents(dv, sel, &d);
}

void edit_deferred(t_jdataview *dv, t_symbol *col, short argc, t_atom *argv) {
  if (argc < 1) return;
  t_celldesc d = {-1, -1, 0};
  jdataview_celldesc(dv, col, atom_getobj(argv), &d);
  // Unlike a redraw, this is sent even if the lookup left -1 in the descriptor, so a component
  // must check the indices. The descriptor is on the stack and is valid just for the length of the
  // call.
  notify(dv, "editcell", &d);
}

// Compares two rows by the number in the sort column. Forward, values 3 and 5 give 1, and backward
// they give 0.
long numeric_compare(void *a, void *b) {
  t_symbol *col = jcolumn_getname(s_sortrec.p_col);
  t_jdataview *dv = (t_jdataview *)s_sortrec.p_dataview;
  t_atom va, vb;
  long na = 1, nb = 1;
  // A client without getcellvalue leaves the atoms alone, so they are set to 0 first and such a
  // cell compares as zero instead of as stack garbage.
  atom_setlong(&va, 0);
  atom_setlong(&vb, 0);
  jdataview_getcellvalue(dv, col, a, &na, &va);
  jdataview_getcellvalue(dv, col, b, &nb, &vb);
  float fa = atom_getfloat(&va), fb = atom_getfloat(&vb);
  return s_sortrec.p_fwd ? fb > fa : !(fb > fa);
}

// Returns the difference of the first unequal bytes, or 0 when both strings end together. Ignoring
// case, "B" against "a" is 98 - 97 = 1, but with case it is 66 - 97 = -31, so the order flips. A
// string that is a prefix of another sorts before it.
int compare_text(const char *a, const char *b, bool casesensitive) {
  for (;; a++, b++) {
    unsigned char ca = (unsigned char)*a, cb = (unsigned char)*b;
    // Folding is limited to ASCII. Bytes of 128 and above, as in UTF-8 sequences, are compared as
    // they are, and being unsigned they sort after the ASCII letters.
    if (!casesensitive && ca < 128) ca = (unsigned char)std::tolower(ca);
    if (!casesensitive && cb < 128) cb = (unsigned char)std::tolower(cb);
    if (ca != cb || !ca) return (int)ca - (int)cb;
  }
}

// Compares two rows by the text the client gives for the sort column. Texts are cut to 511 bytes,
// so rows that differ beyond that count as equal, and equal texts answer 1 in both directions.
long text_compare(void *a, void *b) {
  t_symbol *col = jcolumn_getname(s_sortrec.p_col);
  t_jdataview *dv = (t_jdataview *)s_sortrec.p_dataview;
  char ta[SORT_TEXT], tb[SORT_TEXT];
  ta[0] = tb[0] = 0;
  jdataview_getcelltext(dv, col, a, ta, SORT_TEXT);
  jdataview_getcelltext(dv, col, b, tb, SORT_TEXT);
  int c = compare_text(ta, tb, s_sortrec.p_col->c_casesensitive == 1);
  return s_sortrec.p_fwd ? c <= 0 : c >= 0;
}

// Folds ASCII letters alone and ignores the locale. Cached and typed text both pass through it,
// which is what lets navigate compare them byte for byte.
char upper(char c) { return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c; }

// Fills d_navcache with one entry per row, holding the upper-cased start of its search column text
// and its row reference. With no rows the cache stays null, and the caller must test for that. The
// caller also guarantees that a search column is set.
void build_navcache(t_jdataview *dv) {
  long n = jdataview_getnumrows(dv);
  if (n <= 0) return;
  auto *cache = new std::vector<_ncentry>((size_t)n);
  char text[SORT_TEXT];
  t_symbol *col = dv->d_searchcolumn->c_name;
  for (long i = 0; i < n; i++) {
    _ncentry &e = (*cache)[(size_t)i];
    e.n_rowref = jdataview_id2row(dv, i);
    text[0] = 0;
    jdataview_getcelltext(dv, col, e.n_rowref, text, SORT_TEXT);
    long k = 0;
    for (; k < NAV_TEXT && text[k]; k++) e.n_text[k] = upper(text[k]);
    e.n_text[k] = 0;
  }
  // navigate stops early on the assumption that entries with a common prefix are neighbours, so
  // the cache must be sorted. The stable sort keeps rows with equal text in display order, and the
  // topmost of them is found first.
  std::stable_sort(cache->begin(), cache->end(),
                   [](const _ncentry &a, const _ncentry &b) { return compare_text(a.n_text, b.n_text, false) < 0; });
  dv->d_navcache = cache;
}

/* the best entry for the typed text in the sorted cache, or null */
void *navigate(const std::vector<_ncentry> &cache, const char *typed) {
  if (cache.empty()) return nullptr;
  const _ncentry *best = nullptr;
  long bestlen = 0;
  signed char t0 = (signed char)typed[0];
  signed char first = (signed char)cache.front().n_text[0], prev = first;
  for (size_t i = 0; i < cache.size(); i++) {
    const _ncentry &e = cache[i];
    long k = 0;
    // The entry's terminator ends the match, so typed text longer than the 31 cached characters
    // does not read past n_text.
    while (typed[k] && typed[k] == e.n_text[k]) {
      k++;
      // The strict comparison keeps the earliest of equally good entries: for "PEA", PEA is kept
      // over a following PEAR, while "PEAR" moves on to the latter.
      if (k > bestlen) best = &e, bestlen = k;
    }
    // In sorted order, a match shorter than the best one means the group sharing that prefix has
    // been passed, so no later entry can do better.
    if (typed[k] && k < bestlen && best && best != &e) break;
    signed char c0 = (signed char)e.n_text[0];
    // This choice leaves bestlen at 0, so a later entry that shares even one letter still replaces
    // it.
    if (!best && i != 0 && c0 >= t0 && prev <= t0) best = &e;
    prev = c0;
  }
  if (best) return best->n_rowref;
  // Typed text before the first entry goes to the first row and text after the last goes to the
  // last row, so "Z" in a list ending with EGG gives EGG.
  if (t0 <= first) return cache.front().n_rowref;
  if (t0 >= (signed char)cache.back().n_text[0]) return cache.back().n_rowref;
  return nullptr;
}

}  // namespace

/* ---- fixed messages ---- */

extern "C" long jdataview_getcelltext(t_jdataview *dv, t_symbol *col, void *rowref, char *text, long maxlen) {
  // Clearing comes before the checks, so the caller also has an empty string when -1 is returned.
  clear_text(text, maxlen);
  t_object *c = client_of(dv);
  if (!c || !col || !rowref || !text) return -1;
  send(c, S("getcelltext"), col, rowref, text, maxlen);
  bound_text(text, maxlen);
  // Zero means that the request was well formed. It does not tell whether the client has the
  // method, and in that case the text is empty.
  return 0;
}

// The outputs are not prepared here, unlike those of the text calls. The caller must set argc and
// argv to its defaults first, as numeric_compare does.
extern "C" long jdataview_getcellvalue(t_jdataview *dv, t_symbol *col, void *rowref, long *argc, t_atom *argv) {
  t_object *c = client_of(dv);
  if (!c || !col || !rowref) return -1;
  send(c, S("getcellvalue"), col, rowref, argc, argv);
  return 0;
}

extern "C" long jdataview_getcelltextlength(t_jdataview *dv, t_symbol *col, void *rowref, long *length) {
  if (length) *length = 0;
  t_object *c = client_of(dv);
  // A missing method is reported as -1 here, so a caller can tell "length unknown" from a real
  // length of 0.
  if (!col || !rowref || !has_method(c, S("getcelltextlength"))) return -1;
  send(c, S("getcelltextlength"), col, rowref, length);
  return 0;
}

extern "C" long jdataview_getcellunits(t_jdataview *dv, t_symbol *col, void *rowref, char *text, long maxlen) {
  clear_text(text, maxlen);
  t_object *c = client_of(dv);
  if (!c || !col || !rowref) return -1;
  send(c, S("getcellunits"), col, rowref, text, maxlen);
  bound_text(text, maxlen);
  return 0;
}

extern "C" long jdataview_setcellunits(t_jdataview *dv, t_symbol *col, void *rowref, t_symbol *units) {
  t_object *c = client_of(dv);
  if (!c || !col || !rowref) return -1;
  send(c, S("setcellunits"), col, rowref, units);
  return 0;
}

extern "C" long jdataview_getcellunitsyms(t_jdataview *dv, t_symbol *col, void *rowref, long *argc, t_atom **argv) {
  t_object *c = client_of(dv);
  if (!c || !col || !rowref) return -1;
  send(c, S("getcellunitsyms"), col, rowref, argc, argv);
  return 0;
}

extern "C" long jdataview_getcellmenu(t_jdataview *dv, t_symbol *col, void *rowref, long *argc, t_atom *argv,
                                      char **enabled) {
  t_object *c = client_of(dv);
  if (!c || !col || !rowref) return -1;
  send(c, S("getcellmenu"), col, rowref, argc, argv, enabled);
  return 0;
}

extern "C" long jdataview_getcelltooltip(t_jdataview *dv, t_symbol *col, void *rowref, t_rect *cellrect, char *text,
                                         long maxlen) {
  clear_text(text, maxlen);
  t_object *c = client_of(dv);
  if (!c || !col || !rowref) return -1;
  send(c, S("getcelltooltip"), col, rowref, cellrect, text, maxlen);
  bound_text(text, maxlen);
  return 0;
}

extern "C" void jdataview_getcellicon(t_jdataview *dv, t_symbol *col, void *rowref, struct _jsurface **surf) {
  t_object *c = client_of(dv);
  if (c && col && rowref) send(c, S("getcellicon"), col, rowref, surf);
}

extern "C" long jdataview_getcellfiletypes(t_jdataview *dv, t_symbol *col, void *rowref, long *count, long **types,
                                           char *alloc) {
  t_object *c = client_of(dv);
  if (c && col && rowref) send(c, S("getcellfiletypes"), col, rowref, count, types, alloc);
  return 0;
}

extern "C" t_symbol *jdataview_getcellfilterval(t_jdataview *dv, t_symbol *col, void *rowref) {
  t_object *c = client_of(dv);
  if (!c || !col || !rowref) return nullptr;
  return (t_symbol *)send(c, S("getcellfilterval"), col, rowref);
}

/* the client is told the buffer's size, and the text is cut to it */
extern "C" long jdataview_getcelldescription(t_jdataview *dv, t_symbol *col, void *rowref, char *text) {
  clear_text(text, JDATAVIEW_DESCRIPTION_SIZE);
  t_object *c = client_of(dv);
  if (c && col && rowref && text) {
    // The cast matters because the size passes through an untyped call and the client reads a
    // long. A plain int constant would have the wrong width where the two differ.
    send(c, S("getcelldescription"), col, rowref, text, (long)JDATAVIEW_DESCRIPTION_SIZE);
    bound_text(text, JDATAVIEW_DESCRIPTION_SIZE);
  }
  return 0;
}

extern "C" long jdataview_getcelleditable(t_jdataview *dv, t_symbol *col, void *rowref) {
  t_object *c = client_of(dv);
  // A cell is editable unless the client says otherwise. The method is tested first because send
  // would answer null for a missing one, which would read as "not editable".
  if (!col || !rowref || !has_method(c, S("getcelleditable"))) return 1;
  return (long)(intptr_t)send(c, S("getcelleditable"), col, rowref);
}

extern "C" void jdataview_getrowcolor(t_jdataview *dv, void *rowref, long isodd, t_jrgba *color) {
  if (!dv || !color) return;
  t_object *c = client_of(dv);
  // A client that defines getrowcolor takes over entirely. The alternating default colours are not
  // filled in beforehand, so if its method writes nothing, the caller's colour stays.
  if (rowref && has_method(c, S("getrowcolor"))) {
    send(c, S("getrowcolor"), rowref, isodd, color);
    return;
  }
  *color = isodd ? dv->d_rowcolor2 : dv->d_rowcolor1;
}

extern "C" void jdataview_getcellcolor(t_jdataview *dv, t_symbol *col, void *rowref, long isodd, t_jrgba *color) {
  t_object *c = client_of(dv);
  if (c) send(c, S("getcellcolor"), col, rowref, isodd, color);
}

// Lets a caller learn whether per-cell colours exist before asking for them.
// jdataview_getcellcolor supplies no default, so without the method the caller's colour is
// unchanged.
extern "C" long jdataview_colorbycell(t_jdataview *dv) { return has_method(client_of(dv), S("getcellcolor")) ? 1 : 0; }

extern "C" double jdataview_getcellindent(t_jdataview *dv, t_symbol *col, void *rowref) {
  t_jcolumn *column = jdataview_getnamedcolumn(dv, col);
  t_object *c = client_of(dv);
  // Spacing 0 turns indentation off, and the client is not asked for a level at all.
  if (!column || column->c_indentspacing == 0 || !c) return 0;
  // An unanswered message gives null, hence level 0 and no indent. Level 2 with a spacing of 12
  // gives 24.
  long level = (long)(intptr_t)send(c, S("getcellindentlevel"), col, rowref);
  return (double)level * column->c_indentspacing;
}

extern "C" void jdataview_selected(t_jdataview *dv, t_symbol *col, void *rowref) {
  t_object *c = client_of(dv);
  if (col && rowref && has_method(c, S("selected"))) send(c, S("selected"), col, rowref);
}

extern "C" void jdataview_selectedrow(t_jdataview *dv, void *rowref) {
  t_object *c = client_of(dv);
  if (rowref && has_method(c, S("selectedrow"))) send(c, S("selectedrow"), rowref);
}

extern "C" void jdataview_doubleclick(t_jdataview *dv, t_symbol *col, void *rowref) {
  t_object *c = client_of(dv);
  if (col && rowref && has_method(c, S("doubleclick"))) send(c, S("doubleclick"), col, rowref);
}

extern "C" void jdataview_contextualclick(t_jdataview *dv, t_symbol *col, void *rowref) {
  t_object *c = client_of(dv);
  if (col && rowref && has_method(c, S("contextualclick"))) send(c, S("contextualclick"), col, rowref);
}

extern "C" t_object *jdataview_getrowobject(t_jdataview *dv, void *rowref) {
  t_object *c = client_of(dv);
  return c ? (t_object *)send(c, S("getrowobject"), rowref) : nullptr;
}

/* ---- messages named by the column ---- */

extern "C" void jdataview_setcellvalue(t_jdataview *dv, t_symbol *col, void *rowref, long argc, t_atom *argv) {
  t_jcolumn *column = jdataview_getnamedcolumn(dv, col);
  t_object *c = client_of(dv);
  // The column decides which message carries the new value. Without a value message the change is
  // dropped silently.
  if (column && rowref && c && column->c_valuemsg) send(c, column->c_valuemsg, col, rowref, argc, argv);
}

extern "C" void jdataview_begincellchange(t_jdataview *dv, t_symbol *col, void *rowref) {
  t_jcolumn *column = jdataview_getnamedcolumn(dv, col);
  if (!column) return;
  t_object *c = client_of(dv);
  if (c && rowref && column->c_beginchangemsg) send(c, column->c_beginchangemsg, col, rowref);
  // The flag goes up after the client's begin message and comes down before its end message, so
  // the client runs both handlers with d_inchange not yet set or already cleared. It changes even
  // if the column names no message, so begin and end calls must be paired.
  dv->d_inchange = 1;
}

extern "C" void jdataview_endcellchange(t_jdataview *dv, t_symbol *col, void *rowref) {
  t_jcolumn *column = jdataview_getnamedcolumn(dv, col);
  if (!column) return;
  dv->d_inchange = 0;
  t_object *c = client_of(dv);
  if (c && rowref && column->c_endchangemsg) send(c, column->c_endchangemsg, col, rowref);
}

extern "C" long jdataview_getcellcomponent(t_jdataview *dv, long colid, long rowindex, long *options) {
  t_jcolumn *column = jdataview_id2column(dv, colid);
  void *rowref = jdataview_id2row(dv, rowindex);
  t_object *c = client_of(dv);
  // Kind 0 is the answer when the column has no component message or the client does not reply.
  // The options are left to the caller to prepare.
  long kind = 0;
  if (column && rowref && c && column->c_rowcomponentmsg)
    send(c, column->c_rowcomponentmsg, column->c_name, rowref, &kind, options);
  return kind;
}

extern "C" void jdataview_clientpaintcell(t_jdataview *dv, t_symbol *msg, t_object *pv, long colid, long rowindex,
                                          double width, double height, long selected) {
  t_jcolumn *column = jdataview_id2column(dv, colid);
  void *rowref = jdataview_id2row(dv, rowindex);
  t_object *c = client_of(dv);
  // The order and types must agree with jdataview_clientpaint_fn. Width and height have to stay
  // doubles, since the untyped call converts nothing.
  if (column && rowref && c && msg) send(c, msg, pv, column->c_name, rowref, width, height, selected);
}

extern "C" void jdataview_getcelltextcolor(t_jdataview *dv, t_symbol *col, void *rowref, t_jrgba *color) {
  // Opaque black is set before any check, so an unknown column or a client without the method
  // still yields a usable colour.
  if (color) *color = {0, 0, 0, 1};
  t_jcolumn *column = jdataview_getnamedcolumn(dv, col);
  t_object *c = client_of(dv);
  // The column's message may be null. has_method answers false for that, so no separate test is
  // needed.
  if (column && rowref && has_method(c, column->c_celltextcolormsg))
    send(c, column->c_celltextcolormsg, col, rowref, color);
}

extern "C" void jdataview_getcelltextstyle(t_jdataview *dv, t_symbol *col, void *rowref, long *style, long *align) {
  if (style) *style = 0;
  if (align) *align = 0;
  t_jcolumn *column = jdataview_getnamedcolumn(dv, col);
  t_object *c = client_of(dv);
  if (column && rowref && has_method(c, column->c_celltextstylemsg))
    send(c, column->c_celltextstylemsg, col, rowref, style, align);
}

extern "C" void jdataview_getcolumnmenuforcell(t_jdataview *dv, t_symbol *col, void *rowref, long *argc,
                                               t_atom *argv, char **enabled) {
  t_jcolumn *column = jdataview_getnamedcolumn(dv, col);
  t_object *c = client_of(dv);
  if (column && rowref && c && column->c_custommenu_setmsg)
    send(c, column->c_custommenu_setmsg, col, rowref, argc, argv, enabled);
}

extern "C" void jdataview_cellcolumnmenuresult(t_jdataview *dv, t_symbol *col, void *rowref, long result) {
  t_jcolumn *column = jdataview_getnamedcolumn(dv, col);
  t_object *c = client_of(dv);
  if (column && rowref && c && column->c_custommenu_resultmsg)
    send(c, column->c_custommenu_resultmsg, col, rowref, result);
}

/* ---- redraws, enabling, editing ---- */

extern "C" void jdataview_redrawcell(t_jdataview *dv, t_symbol *col, void *rowref) {
  if (!dv) return;
  // Without both a column and a row there is no single cell to name, so the view's queue element
  // is set instead of a message being deferred.
  if (!col || col == gensym("") || !rowref) {
    qelem_set((t_qelem *)dv->d_qelem);
    return;
  }
  t_atom a[2];
  atom_setsym(a, col);
  atom_setobj(a + 1, rowref);
  // The atoms must hold the column name first and the row reference second, as redraw_deferred
  // reads them. The selector is passed on as the notification name and also tells that function
  // whether a column is required.
  defer(dv, as_method(redraw_deferred), S("1cellchanged"), 2, a);
}

extern "C" void jdataview_redrawrow(t_jdataview *dv, void *rowref) {
  if (!dv) return;
  if (!rowref) {
    qelem_set((t_qelem *)dv->d_qelem);
    return;
  }
  t_atom a[2];
  atom_setsym(a, gensym(""));
  atom_setobj(a + 1, rowref);
  defer(dv, as_method(redraw_deferred), S("rowchanged"), 2, a);
}

extern "C" void jdataview_enablerow(t_jdataview *dv, void *rowref, long enable) {
  if (!dv) return;
  // The index is looked up at the call itself, not deferred as for redraws, so this belongs on the
  // thread where the row map changes.
  t_celldesc d = {jdataview_row2id(dv, rowref), -1, enable};
  // The new state goes out before the redraw notice, so a component that repaints at once on the
  // second has already been told of the first.
  notify(dv, "rowenabled", &d);
  notify(dv, "rowchanged", &d);
}

extern "C" void jdataview_enablecell(t_jdataview *dv, t_symbol *col, void *rowref, long enable) {
  if (!dv) return;
  t_celldesc d = {jdataview_row2id(dv, rowref), jdataview_colname2id(dv, col), enable};
  notify(dv, "cellenabled", &d);
  notify(dv, "1cellchanged", &d);
}

extern "C" void jdataview_editcell(t_jdataview *dv, t_symbol *col, void *rowref) {
  if (!dv || !col) return;
  t_atom a;
  atom_setobj(&a, rowref);
  // The column name travels as the message symbol and the row reference as the one atom, matching
  // edit_deferred. Position is worked out after the delay, so a sort in between does not send the
  // edit to another row.
  schedule_defer(dv, as_method(edit_deferred), EDIT_DELAY_MS, col, 1, &a);
}

/* ---- sorting ---- */

extern "C" void jdataview_sort(t_jdataview *dv, t_symbol *colname, long fwd) {
  t_jcolumn *column = jdataview_getnamedcolumn(dv, colname);
  if (!column || !column->c_sortable) return;
  // The shared sort record has no lock, so a sort from another thread is refused before the record
  // is touched.
  if (!systhread_ismainthread()) {
    error("jdataview: sorts run on the main thread");
    return;
  }
  // Filled before sortdata is sent and before any comparison, since both read it.
  s_sortrec = {column, (char)fwd, dv->d_client, (t_object *)dv};
  if (column->c_customsort) {
    method m = method_of(dv->d_client, column->c_customsort);
    // If the client lacks the named sort method the row order stays as it was, but the direction
    // is still recorded below.
    if (m) {
      // The client's compare function gets two row references and no client pointer, so the record
      // is handed over first to give it the column, direction and client.
      if (has_method(dv->d_client, S("sortdata"))) send(dv->d_client, S("sortdata"), colname, &s_sortrec);
      // With c_overridesort set, the client still receives sortdata but the map is not sorted
      // here, leaving the order to the client.
      if (!column->c_overridesort) indexmap_sort(dv->d_rowmap, (jdataview_compare_fn)m);
    }
  } else {
    indexmap_sort(dv->d_rowmap, column->c_numeric ? numeric_compare : text_compare);
  }
  column->c_sortdirection = fwd;
}

// Records the direction and tells the components, without sorting the row map itself. The
// direction is stored first because the components receive the column and may read it from there.
extern "C" void jdataview_sortcolumn(t_jdataview *dv, t_symbol *colname, long fwd) {
  t_jcolumn *column = jdataview_getnamedcolumn(dv, colname);
  if (!column) return;
  column->c_sortdirection = fwd ? 1 : 0;
  notify(dv, "sortcolumn", column);
}

extern "C" void jdataview_resort(t_jdataview *dv) { notify(dv, "resort"); }

/* ---- type-to-find ---- */

extern "C" long jdataview_keynavigate(t_jdataview *dv, char *text) {
  if (!dv || !dv->d_searchcolumn) return 0;
  // Empty text ends the search and frees the cache. The next key builds a new one from the rows as
  // they then stand; until a rebuild, keys are matched against the rows and texts of the first
  // key.
  if (!text || !text[0]) {
    delete dv->d_navcache;
    dv->d_navcache = nullptr;
    return 0;
  }
  if (!dv->d_navcache) build_navcache(dv);
  if (!dv->d_navcache) return 0;
  char typed[NAV_TYPED + 1];
  long k = 0;
  for (; k < NAV_TYPED && text[k]; k++) typed[k] = upper(text[k]);
  typed[k] = 0;
  void *row = navigate(*dv->d_navcache, typed);
  if (row) {
    t_symbol *col = dv->d_searchcolumn->c_name;
    jdataview_forcecellvisible(dv, col, row);
    jdataview_selectcell(dv, col, row);
  }
  return 0;
}

/* ---- clue texts and the font panel ---- */

static void show_reference_clue(t_symbol *cls, t_symbol *msg) {
  jclue_writemessage(cls->s_name, msg->s_name);
}

static void clear_clue() {
  jclue_clear();
}

extern "C" void jdataview_columnheadermouse(t_jdataview *dv, t_object *col, long event) {
  if (!dv) return;
  if (event == 2 || !col) {
    clear_clue();
    return;
  }
  char *name = nullptr, *text = nullptr, ismsg = 0;
  bool sent = false;
  if (dv->d_client && dv->d_colheadercluemsg) {
    // The three outputs start as null and zero, so a client without the method looks the same as
    // one that gave no name and falls through to the default clue.
    send(dv->d_client, dv->d_colheadercluemsg, col, event, &name, &text, &ismsg);
    sent = true;
  }
  if (sent && name && text) {
    if (ismsg) show_reference_clue(gensym(name), gensym(text));
    else jclue_writetext(0, name, text);
    return;
  }
  // A name without text still counts as an answer: no new clue is written and the default one is
  // held back.
  if (sent && name) return;
  show_reference_clue(S("jdataview"), S("columnheader"));
}

extern "C" void jdataview_cellenter(t_jdataview *dv, t_symbol *col, void *rowref) {
  t_jcolumn *column = jdataview_getnamedcolumn(dv, col);
  if (!column || !dv->d_client || !rowref || !column->c_cellcluemsg) return;
  char *name = nullptr, *text = nullptr, ismsg = 0, isuser = 0;
  send(dv->d_client, column->c_cellcluemsg, col, rowref, &name, &text, &ismsg, &isuser);
  // A cell has no default clue, unlike a column header. Unless the client gives both strings,
  // nothing is written.
  if (!name || !text) return;
  if (ismsg) show_reference_clue(gensym(name), gensym(text));
  else jclue_writetext(isuser, name, text);
}

extern "C" void jdataview_cellexit(t_jdataview *) { clear_clue(); }

extern "C" void jdataview_updatefontpanelforclient(t_jdataview *dv, long show) {
  if (!dv || !dv->d_client) return;
  long count = 0;
  t_atom *atoms = nullptr;
  t_object *view = nullptr;
  send(dv->d_client, S("getfonttarget"), &count, &atoms, &view);
  // No target means that the panel is left as it is, even when show is set.
  if (!count || !atoms) return;
  t_object *panel = fontpanel_getinstance();
  if (panel) {
    send(panel, S("set"), count, atoms, view);
    if (show) send(panel, S("show"));
  }
  // The client allocates the atom array and ownership passes here. It is freed after the panel has
  // been given it, and also when there is no panel, so the client must not hand over memory it
  // still uses.
  sysmem_freeptr(atoms);
}
