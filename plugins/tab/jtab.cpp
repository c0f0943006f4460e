/* tab: a row of named tabs, one of them active.  "int" picks a tab by
   index, "symbol" by name, a click the one under the mouse; every change
   of the active tab is announced as a change of "activetab".  Each tab
   may carry its own background colour ("tab_bgcolor"). */
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "plugins/common/ext_common.h"
#include "patcher/records/jbox_calls.h"
#include "plugins/common/jpatcher_syms.h"
#include "plugins/common/uibox.h"
#include "zek/zek_patcherview.h"

using namespace ext;

namespace {

// Draws a row of tabs, keeps track of the active one and sends its index out. Int and symbol
// messages, clicks and the activetab setter all end in select_index, which checks the index,
// stores it with its name, notifies, outputs and redraws. A new list goes through tabs_set, which
// drops the colours and keeps the active index in range. Painting and clicking each compute a
// fresh TabLayout from the current labels, font and width, so no geometry is stored between calls.
enum {
  TAB_BOXCLASSFLAGS = JBOX_COLOR,
  TAB_BOXFLAGS = JBOX_DRAWFIRSTIN | JBOX_FLAG3 | JBOX_GROWY | JBOX_DRAWBACKGROUND | JBOX_FONTATTR,
  MAX_TABS = 64
};

// box stays the first member, because the object is also passed around cast to t_object. Entries
// of tabs from ntabs onward are leftovers and must not be read; tabbg[i] counts only while
// hastabbg[i] is set.
struct t_jtab {
  t_jbox box;
  t_atom tabs[MAX_TABS];
  t_atom_long ntabs;
  t_atom_long numtabs;
  t_atom_long activetab;
  t_symbol *activetabname;
  t_atom_long mode, round, valign;
  char inspectormode;
  t_symbol *annotation_name;
  t_jrgba textcolor, tabcolor, htextcolor, htabcolor, clicktextcolor, clicktabcolor, hovertextcolor, hovertabcolor;
  t_jrgba tabbg[MAX_TABS];
  char hastabbg[MAX_TABS];
  t_outlet *intout;
};

t_class *s_tab_class;

// Numbers are turned into text and interned, so a tab given as the int 3 matches the symbol 3. An
// index outside the list gives the empty symbol, not null, so callers can read s_name unchecked.
t_symbol *tabname(t_jtab *x, long i) {
  if (i < 0 || i >= x->ntabs) return gensym("");
  t_atom *a = x->tabs + i;
  if (atom_gettype(a) == ATOM_SYMBOL) return atom_getsym(a);
  char buf[64];
  long size = sizeof buf;
  char *p = buf;
  atom_gettext(1, a, &size, &p, 0);
  return gensym(buf);
}

// An index out of range changes nothing and sends nothing. Picking the tab that is already active
// still notifies and outputs again.
void select_index(t_jtab *x, long i) {
  if (i < 0 || i >= x->ntabs) return;
  x->activetab = i;
  x->activetabname = tabname(x, i);
  // The new index and name are stored before this point, so whoever reads them in response to the
  // notification or the output sees the new state.
  if (t_object *attr = (t_object *)object_attr_get(x, gensym("activetab")))
    object_notify(x, gensym("attr_modified"), attr);
  outlet_int(x->intout, i);
  jbox_redraw(&x->box);
}

void jtab_int(t_jtab *x, t_atom_long n) { select_index(x, (long)n); }

void jtab_symbol(t_jtab *x, t_symbol *s) {
  // Interned symbols can be compared by pointer. With duplicate labels the lowest index wins, and
  // an unknown name is ignored.
  for (long i = 0; i < x->ntabs; i++)
    if (tabname(x, i) == s) return select_index(x, i);
}

void jtab_tab_bgcolor(t_jtab *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 5 || !av) return;
  long i = (long)atom_getlong(av);
  // Checked against the array's size, not ntabs, so a colour can be stored for a position without
  // a tab. The next tabs_set clears it, so colours have to follow the list.
  if (i < 0 || i >= MAX_TABS) return;
  x->tabbg[i] = {atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3), atom_getfloat(av + 4)};
  x->hastabbg[i] = 1;
  jbox_redraw(&x->box);
}

t_zek_err tabs_set(t_jtab *x, void *, long ac, t_atom *av) {
  if (ac > MAX_TABS) ac = MAX_TABS;
  x->ntabs = 0;
  // Atoms of other types are skipped and the rest close up: if the second of three is skipped, the
  // third becomes tab 1.
  for (long i = 0; av && i < ac; i++)
    if (atom_gettype(av + i) == ATOM_SYMBOL || atom_gettype(av + i) == ATOM_LONG || atom_gettype(av + i) == ATOM_FLOAT)
      x->tabs[x->ntabs++] = av[i];
  x->numtabs = x->ntabs;
  std::memset(x->hastabbg, 0, sizeof x->hastabbg);
  // With tab 4 active, a list of three tabs moves the selection to 0 and a list of six keeps 4.
  // The name is looked up again either way, since the label there may differ.
  if (x->activetab >= x->ntabs) x->activetab = 0;
  x->activetabname = tabname(x, x->activetab);
  jbox_redraw(&x->box);
  return 0;
}

t_zek_err tabs_get(t_jtab *x, void *, long *ac, t_atom **av) {
  if (!ac || !av) return -2;
  // Without a count or buffer from the caller, one is allocated here and left to the caller. Room
  // for at least one atom is requested, so an empty list does not ask for zero bytes.
  if (!*ac || !*av) {
    *av = (t_atom *)sysmem_newptr((long)sizeof(t_atom) * (x->ntabs ? x->ntabs : 1));
    if (!*av) return -4;
    *ac = x->ntabs;
  }
  long n = *ac < x->ntabs ? *ac : x->ntabs;
  for (long i = 0; i < n; i++) (*av)[i] = x->tabs[i];
  *ac = n;
  return 0;
}

// Going through select_index, rather than writing the field, keeps the name in step and sends the
// index out.
t_zek_err activetab_set(t_jtab *x, void *, long ac, t_atom *av) {
  if (ac > 0 && av) select_index(x, (long)atom_getlong(av));
  return 0;
}

/* Tabs share the width by their labels: each gets its label's width
   and a margin, and what is left over is shared out evenly.  When the
   labels do not fit, the font shrinks until they do (down to a floor, past
   which a label is clipped in its tab).  Painting and clicks use the same
   layout. */
constexpr double TAB_MARGIN = 12;
constexpr double TAB_MIN_FONTSIZE = 7;

struct TabLayout {
  double fontsize;
  std::vector<double> left; /* ntabs + 1 edges */
};

t_jfont *tab_font(t_jtab *x, double size) {
  return jfont_create(x->box.b_fontname ? x->box.b_fontname->s_name : "Arial", 0, 1, size);
}

// w must already hold ntabs entries. If no font can be made, each width comes out as 0.
double label_widths(t_jtab *x, double size, std::vector<double> &w) {
  t_jfont *f = tab_font(x, size);
  double sum = 0;
  for (long i = 0; i < x->ntabs; i++) {
    double tw = 0, th = 0;
    if (f) jfont_text_measure(f, tabname(x, i)->s_name, &tw, &th);
    w[(size_t)i] = tw;
    sum += tw;
  }
  if (f) jfont_destroy(f);
  return sum;
}

TabLayout tab_layout(t_jtab *x, double width) {
  TabLayout l;
  l.fontsize = x->box.b_fontsize > 0 ? x->box.b_fontsize : 11;
  size_t n = (size_t)(x->ntabs > 0 ? x->ntabs : 0);
  std::vector<double> w(n, 0);
  double room = width - (double)n * TAB_MARGIN;
  double sum = label_widths(x, l.fontsize, w);
  if (sum > room && sum > 0) {
    // Scaling by room / sum gives a close first try, rounded down to a tenth. Three tabs in a
    // width of 200 have room for 200 - 36 = 164; labels measuring 200 at size 11 give 9.02, so 9.0
    // is tried first, then 8.5.
    double size = std::max(TAB_MIN_FONTSIZE, std::floor(l.fontsize * std::max(room, 0.0) / sum * 10) / 10);
    /* text widths do not scale exactly with the size: step down until they fit */
    for (; size >= TAB_MIN_FONTSIZE; size -= 0.5) {
      // w, sum and fontsize change together, so the edges below match the size that is drawn, even
      // if no size fits.
      sum = label_widths(x, size, w);
      l.fontsize = size;
      if (sum <= room) break;
    }
  }
  // For three tabs, width 200 and labels totalling 104, this is (200 - 36 - 104) / 3 = 20 per tab.
  double extra = n ? (width - (double)n * TAB_MARGIN - sum) / (double)n : 0;
  l.left.assign(n + 1, 0);
  for (size_t i = 0; i < n; i++) {
    // When squeezed, labels of 70 and 26 in a width of 60 get 60 * 82 / 120 = 41 and 60 * 38 / 120
    // = 19.
    double tw = w[i] + TAB_MARGIN + extra;
    /* past the floor the labels are squeezed in proportion to their widths */
    if (sum > room) tw = sum > 0 ? width * (w[i] + TAB_MARGIN) / (sum + (double)n * TAB_MARGIN) : width / (double)n;
    l.left[i + 1] = l.left[i] + tw;
  }
  // Pins the last edge to the box, so rounding in the running sum leaves no gap or overhang.
  if (n) l.left[n] = width;
  return l;
}

void jtab_paint(t_jtab *x, t_object *view) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  t_rect r;
  if (!g || jbox_get_rect_for_view((t_object *)x, view, &r) || x->ntabs < 1) return;
  TabLayout l = tab_layout(x, r.width);
  t_jfont *f = tab_font(x, l.fontsize);
  for (long i = 0; i < x->ntabs; i++) {
    bool active = i == x->activetab;
    double x0 = l.left[(size_t)i], w = l.left[(size_t)i + 1] - x0;
    // The active colour wins over a tab's own colour, which wins over the common one.
    t_jrgba bg = active ? x->htabcolor : x->hastabbg[i] ? x->tabbg[i] : x->tabcolor;
    jgraphics_set_source_jrgba(g, &bg);
    jgraphics_rectangle(g, x0 + 1, 1, w - 2, r.height - 2);
    jgraphics_fill(g);
    t_jtextlayout *tl = jtextlayout_create();
    jtextlayout_set(tl, tabname(x, i)->s_name, f, x0, 0, w, r.height, JGRAPHICS_TEXT_JUSTIFICATION_CENTERED, 1);
    jtextlayout_settextcolor(tl, active ? &x->htextcolor : &x->textcolor);
    jtextlayout_draw(tl, g);
    jtextlayout_destroy(tl);
  }
  if (f) jfont_destroy(f);
}

void jtab_mousedown(t_jtab *x, t_object *view, t_pt pt, long) {
  t_rect r;
  if (x->ntabs < 1 || jbox_get_rect_for_view((t_object *)x, view, &r) || r.width <= 0) return;
  TabLayout l = tab_layout(x, r.width);
  // The search stops at the last tab, so a point past the right edge picks that one. With edges 0,
  // 60, 130 and 200, x = 60 belongs to tab 1.
  long i = 0;
  while (i < x->ntabs - 1 && pt.x >= l.left[(size_t)i + 1]) i++;
  select_index(x, i);
}

void *jtab_new(t_symbol *, long ac, t_atom *av) {
  t_dictionary *d = (t_dictionary *)object_dictionaryarg(ac, av);
  if (!d) return nullptr;
  auto *x = (t_jtab *)object_alloc(s_tab_class);
  if (!x) return nullptr;
  jbox_new(&x->box, TAB_BOXFLAGS, ac, av);
  // Must exist before the attributes are processed, because setting activetab from the dictionary
  // can send through it.
  x->intout = intout(x);
  x->box.b_firstin = (t_object *)x;
  x->activetabname = gensym("");
  attr_dictionary_process(x, d);
  jbox_ready(&x->box);
  return x;
}

void jtab_free(t_jtab *x) { jbox_free(&x->box); }

void jtab_initclass() {
  t_class *c = class_new("tab", (method)jtab_new, (method)jtab_free, (long)sizeof(t_jtab), nullptr, ATOM_VARIABLE, 0);
  // jtab_new relies on being given a dictionary and returns null without one.
  c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, TAB_BOXCLASSFLAGS);
  class_addmethod(c, (method)jtab_int, "int", ATOM_LONG, 0);
  class_addmethod(c, (method)jtab_symbol, "symbol", ATOM_SYMBOL, 0);
  class_addmethod(c, (method)jtab_tab_bgcolor, "tab_bgcolor", ATOM_VARIABLE, 0);
  jbox_addmethod(c, jbox_msg::paint, jtab_paint);
  jbox_addmethod(c, jbox_msg::mousedown, jtab_mousedown);
  class_addattr(c, attr_offset_array_new("tabs", gensym("atom"), MAX_TABS, 0, (method)tabs_get, (method)tabs_set,
                                         (long)offsetof(t_jtab, ntabs), (long)offsetof(t_jtab, tabs)));
  class_addattr(c, attr_offset_new("numtabs", gensym("long"), 0x202, nullptr, nullptr, (long)offsetof(t_jtab, numtabs)));
  class_addattr(c, attr_offset_new("activetab", gensym("long"), 0, nullptr, (method)activetab_set,
                                   (long)offsetof(t_jtab, activetab)));
  class_addattr(c, attr_offset_new("activetabname", gensym("symbol"), 0x202, nullptr, nullptr,
                                   (long)offsetof(t_jtab, activetabname)));
  for (auto [n, off] : {std::pair<const char *, long>{"mode", (long)offsetof(t_jtab, mode)},
                        {"round", (long)offsetof(t_jtab, round)},
                        {"valign", (long)offsetof(t_jtab, valign)}})
    class_addattr(c, attr_offset_new(n, gensym("long"), 0, nullptr, nullptr, off));
  class_addattr(c, attr_offset_new("inspectormode", gensym("char"), 0, nullptr, nullptr,
                                   (long)offsetof(t_jtab, inspectormode)));
  class_addattr(c, attr_offset_new("annotation_name", gensym("symbol"), 0, nullptr, nullptr,
                                   (long)offsetof(t_jtab, annotation_name)));
  struct Col {
    const char *name;
    long off;
    const char *label, *def;
  };
  const Col cols[] = {{"textcolor", (long)offsetof(t_jtab, textcolor), "Text Color", ".45 .45 .45 1."},
                      {"tabcolor", (long)offsetof(t_jtab, tabcolor), "Tab Color", ".8 .8 .8 1."},
                      {"htextcolor", (long)offsetof(t_jtab, htextcolor), "Active Text Color", "0. 0. 0. 1."},
                      {"htabcolor", (long)offsetof(t_jtab, htabcolor), "Active Tab Color", ".6 .6 .6 1."},
                      {"clicktextcolor", (long)offsetof(t_jtab, clicktextcolor), "Click Text Color", "1. 1. 1. 1."},
                      {"clicktabcolor", (long)offsetof(t_jtab, clicktabcolor), "Click Tab Color", ".65 .67 .75 1."},
                      {"hovertextcolor", (long)offsetof(t_jtab, hovertextcolor), "Hover Text Color", ".22 .22 .22 1."},
                      {"hovertabcolor", (long)offsetof(t_jtab, hovertabcolor), "Hover Tab Color", ".65 .67 .75 1."}};
  uibox_category_begin(c, "Color");
  for (const Col &k : cols) uibox_color(c, k.name, k.off, k.label, k.def);
  uibox_category_end(c);
  uibox_meta(c, "patching_rect", "default", "float64", "0. 0. 200. 22.");
  class_register(gensym("box"), c);
  s_tab_class = c;
}

}  // namespace

ZEK_EXT_MAIN(bundle) {
  (void)bundle;
  ext::common_symbols_init();
  ext::jpatcher_syms_init();
  jtab_initclass();
  return 0;
}
