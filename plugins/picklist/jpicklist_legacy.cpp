/* picklist's legacy forms: positional arguments of an old text patcher
   turned into the constructor dictionary (also for boxes made under
   another class name, marked as imported), the oldest format's items
   under "ancient", and the two old colour messages. */
#include <algorithm>
#include <vector>

#include "kernel/objects/method_table.h"
#include "plugins/common/ext_common.h"
#include "plugins/common/jpatcher_syms.h"
#include "plugins/common/uibox.h"
#include "plugins/picklist/jpicklist.h"

using namespace ext;

namespace picklist {

namespace {

// Translates old argument layouts and messages into the present form. picklist_stdargs reads the
// positional arguments and writes the dictionary entries for rectangle, font, mode and arrow, with
// separate rules for the own class name and for any other. Arguments that turn out to be item text
// are put into the dictionary untouched. add_ancient cuts such a flat atom list at its commas and
// adds one item per piece. The colour messages write straight to the box's colours.
enum { LEGACY_FONTSIZE = 9 };

/* x y width font [mode arrow ? align] or x y width font item... */
void picklist_stdargs(t_dictionary *d, t_symbol *classname, long ac, t_atom *av) {
  if (!d || ac < 4 || !av) return;
  // Positions past the end read as 0, so the short forms need no tests of their own.
  auto arg = [&](long i) -> t_atom_long { return i < ac ? atom_getlong(av + i) : 0; };
  t_atom rect[4];
  atom_setfloat(rect, (double)arg(0));
  atom_setfloat(rect + 1, (double)arg(1));
  atom_setfloat(rect + 2, (double)arg(2));
  // The old form has no height; picklist_oksize works it out from the font.
  atom_setfloat(rect + 3, 0);
  dictionary_appendatoms(d, ps_patching_rect, 4, rect);

  const bool own = classname == gensym("picklist");
  auto font = (uint32_t)arg(3);
  // The upper 16 bits are the font number, the lower 16 describe the size in a way that depends on
  // the class name.
  auto number = (short)(uint16_t)(font >> 16);
  double size;
  if (own) {
    // For the own class the size sits above the two lowest bits: 0x00030024 gives number 3 and
    // 0x24 >> 2 = size 9. When both parts are zero, font number 1 and a size from the font table
    // are used.
    long bits = (long)((font & 0xFFFC) >> 2);
    if (!bits && !number) {
      number = 1;
      size = fontinfo_getsize(LEGACY_FONTSIZE);
    } else {
      size = (double)bits;
    }
  } else {
    // For other class names the lower half is a signed index into the font table, not a size.
    size = fontinfo_getsize((short)(int16_t)(uint16_t)(font & 0xFFFF));
  }
  t_object *patcher = nullptr;
  dictionary_getobject(d, gensym("#P"), &patcher);
  t_symbol *fontname = nullptr;
  // size goes in by address and may come back changed, so it is written to the dictionary only
  // after this call. Without a patcher no font name is written.
  if (patcher) jpatcher_getboxfont((t_jpatcher *)patcher, number, &size, &fontname);
  if (fontname) dictionary_appendsym(d, ps_fontname, fontname);
  dictionary_appendfloat(d, ps_fontsize, size);

  // A fifth argument that is not an integer starts the item list. The mode is then read as 0, and
  // the whole rest goes into the dictionary as it came.
  bool ancient = ac > 4 && atom_gettype(av + 4) != ATOM_LONG;
  if (ancient) dictionary_appendatoms(d, gensym("ancient"), ac - 4, av + 4);
  const long v = ancient ? 0 : (long)arg(4);
  const bool has6 = !ancient && ac > 5, has8 = !ancient && ac > 7;
  if (own) {
    // The old mode counts from 1, the dictionary from 0: 1 becomes 0 and 3 becomes 2.
    dictionary_appendlong(d, gensym("menumode"), v - 1);
    dictionary_appendlong(d, gensym("labelclick"), has8 ? arg(7) : 0);
    dictionary_appendlong(d, gensym("arrow"), 1);
    dictionary_appendlong(d, gensym("align"), 0);
  } else {
    // Here the argument is a plain switch: any non-zero value becomes mode 3. The arrow is on
    // unless an argument says otherwise.
    dictionary_appendlong(d, gensym("menumode"), v ? 3 : 0);
    dictionary_appendlong(d, gensym("arrow"), has6 ? arg(5) : 1);
    dictionary_appendlong(d, gensym("align"), ac >= 8 ? std::clamp<t_atom_long>(arg(7), 0, 2) : 0);
    dictionary_appendlong(d, gensym("labelclick"), 0);
    dictionary_appendlong(d, gensym("ubpicklist_import"), 1);
  }
  dictionary_appendlong(d, gensym("arrowlink"), 1);
}

// Scales 0 to 255 to 0 to 1, so 51 becomes 0.2, and makes the colour opaque. Needs three atoms at
// av.
void rgb(t_jrgba *c, const t_atom *av) {
  c->red = (double)atom_getlong(av) / 255.;
  c->green = (double)atom_getlong(av + 1) / 255.;
  c->blue = (double)atom_getlong(av + 2) / 255.;
  c->alpha = 1;
}

void picklist_setrgb(t_picklist *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 6 || !av) return;
  rgb(&x->textcolor, av);
  rgb(&x->bgcolor, av + 3);
  if (ac == 21) return;
  // The second text colour and the highlight follow the two main colours.
  x->textcolor2 = x->textcolor;
  x->hltcolor = x->bgcolor;
  t_jrgba *more[] = {&x->bgcolor2, &x->framecolor, &x->togcolor, &x->discolor};
  // Only these exact counts bring further colours, and each larger count includes the smaller
  // ones: 12 atoms set bgcolor2 from atoms 6 to 8 and framecolor from 9 to 11. With 10 atoms none
  // of the four is touched.
  long counts[] = {9, 12, 15, 18};
  for (int i = 0; i < 4; i++)
    if (ac == counts[i])
      for (int k = 0; k <= i; k++) rgb(more[k], av + 6 + 3 * k);
}

void picklist_color(t_picklist *x, t_atom_long n) { uibox_colorindex((t_object *)x, ps_textcolor, n, {0, 0, 0, 1}); }

}  // namespace

void add_ancient(t_picklist *x, long ac, t_atom *av) {
  long start = 0;
  // Takes the atoms from start up to end, without the comma itself. start is captured by reference
  // and has to move only after the call.
  auto run = [&](long end) {
    add_item(x, end - start, av + start);
    report_items(x);
    jbox_redraw(&x->box);
  };
  for (long i = 0; i < ac; i++) {
    // A comma can arrive as its own atom type or as a symbol, and both separate items: "a b , c"
    // gives "a b" and "c".
    bool comma = av[i].a_type == ATOM_COMMA || (atom_gettype(av + i) == ATOM_SYMBOL && atom_getsym(av + i) == ps_comma);
    if (!comma) continue;
    run(i);
    start = i + 1;
  }
  // The last item has no comma behind it and is added here.
  run(ac);
}

void legacy_initclass(t_class *c) {
  static const t_method_row methods[] = {
      {"color", (method)picklist_color, {ATOM_LONG}},
      {"setrgb", (method)picklist_setrgb, {ATOM_VARIABLE}},
      {"stdargs", (method)picklist_stdargs, {ATOM_UNTYPED}},
  };
  class_addmethods(c, methods);
}

}  // namespace picklist
