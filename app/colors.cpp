/* The 48-entry indexed palette of old patchers and the 16 box colours
   the user may redefine, kept in "zekboxcolors.txt" as lines of boxcolor
   messages to the zek object.  Main thread only. */
#include "app/preferences_private.h"
#include "app/zek_handlers.h"

namespace {

// Read only, with 16 bits to a channel; palette_getcolor hands out its entries.
const t_rgbcolor PALETTE[48] = {
    {0xFFFF, 0xFFFF, 0xFFFF}, {0x0000, 0x0000, 0x0000}, {0xCE00, 0x9C00, 0x6300}, {0xFFFF, 0x6666, 0x3333},
    {0x2900, 0xCC00, 0x8D00}, {0x0000, 0xBBBB, 0x0000}, {0x3100, 0x9C00, 0x6300}, {0x3333, 0x6666, 0x6666},
    {0x9999, 0xFFFF, 0xFFFF}, {0x0000, 0x9999, 0xFFFF}, {0x0000, 0x0000, 0xDDDD}, {0x3333, 0x0000, 0x9999},
    {0xC300, 0xB600, 0xD100}, {0x9999, 0x9999, 0xFFFF}, {0x6666, 0x6666, 0xCCCC}, {0x3333, 0x3333, 0x6666},
    {0xFFFF, 0x5D00, 0xD700}, {0x9999, 0x0000, 0x6666}, {0x9999, 0x6666, 0x9999}, {0xFFFF, 0xFFFF, 0xCCCC},
    {0xEEEE, 0xEEEE, 0xEEEE}, {0xDDDD, 0xDDDD, 0xDDDD}, {0xCCCC, 0xCCCC, 0xCCCC}, {0xBBBB, 0xBBBB, 0xBBBB},
    {0xAAAA, 0xAAAA, 0xAAAA}, {0x8888, 0x8888, 0x8888}, {0x7777, 0x7777, 0x7777}, {0x5555, 0x5555, 0x5555},
    {0x4444, 0x4444, 0x4444}, {0x2222, 0x2222, 0x2222}, {0x1111, 0x1111, 0x1111}, {0xFFFF, 0xBE00, 0x9D00},
    {0xFFFF, 0xE500, 0x1800}, {0xDDDD, 0x0000, 0x0000}, {0xFFFF, 0x9999, 0x9999}, {0x9C00, 0xB500, 0xFFFF},
    {0xFFFF, 0x8B00, 0xD700}, {0x6300, 0x9C00, 0x9C00}, {0xCE00, 0x8E00, 0x8E00}, {0x7000, 0x1C69, 0x4D6B},
    {0x8000, 0x3F6E, 0x394F}, {0x7657, 0x8DDD, 0x6C79}, {0x534F, 0x5900, 0x2AB8}, {0x5586, 0x8653, 0x9000},
    {0xD000, 0x8F22, 0x26B0}, {0x8E00, 0x6DBF, 0xCDDD}, {0xBDDD, 0xA37C, 0xB0C9}, {0x5EB3, 0xCDDD, 0xCDDD}};

// Built-in values until the preferences or a boxcolor message replace them. Only entries 1 to 15
// can change: both setters refuse index 0, which stays grey.
t_rgbcolor s_boxcolors[16] = {
    {0xAAAA, 0xAAAA, 0xAAAA}, {0xCCCC, 0x9C28, 0x6147}, {0xFFFF, 0xBD6F, 0x9C28}, {0xCCCC, 0x8CCC, 0x8CCC},
    {0xFFFF, 0x9C28, 0x9C28}, {0xFFFF, 0xE3D6, 0x170A}, {0x28F5, 0xCCCC, 0x8CCC}, {0x4A3D, 0x9C28, 0x6147},
    {0x6147, 0x9C28, 0x9C28}, {0x9C28, 0xB332, 0xFFFF}, {0xC28E, 0xB5C1, 0xCF5B}, {0x9999, 0x9999, 0xFFFF},
    {0x6666, 0x6666, 0xCCCC}, {0x9999, 0x6666, 0x9999}, {0xFFFF, 0x5C28, 0xAE13}, {0xFFFF, 0x8A3C, 0xD709}};

const char *const BOXCOLORS_FILE = "zekboxcolors.txt";

}  // namespace

// The lines read back are boxcolor messages whose last argument is 0, so loading a colour does not
// write the file again.
extern "C" void boxcolor_init(void) { textpreferences_read(BOXCOLORS_FILE, 0, 0); }

// With save set, the whole file is rewritten for this one change. A bad index or null colour
// changes nothing and saves nothing.
extern "C" void boxcolor_setcolor(long index, const t_rgbcolor *rgb, short save) {
  if (index < 1 || index > 15 || !rgb) return;
  s_boxcolors[index] = *rgb;
  if (save) boxcolor_saveprefs();
}

extern "C" void boxcolor_saveprefs(void) {
  short path = 0;
  // Without a folder to write to, the colours still hold for this run but are not kept.
  if (zek::prefs_writefolder(&path)) return;
  t_binbuf *b = textpreferences_open();
  // Only the high byte of each channel is written: 0x9C28 is saved as 156 and comes back as
  // 0x9C00. Entry 0 is written too, though the message handler ignores it on reading.
  for (long i = 0; i < 16; i++)
    textpreferences_add(b, "slllll", gensym("boxcolor"), i, (long)(s_boxcolors[i].red >> 8),
                        (long)(s_boxcolors[i].green >> 8), (long)(s_boxcolors[i].blue >> 8), 0L);
  textpreferences_close(b, BOXCOLORS_FILE, path);
}

/* the box colour of an index, without the legacy call's complaint */
extern "C" void boxcolor_peek(long index, t_rgbcolor *out) {
  if (!out) return;
  *out = index >= 0 && index < 16 ? s_boxcolors[index] : t_rgbcolor{0, 0, 0};
}

// Reports itself on every call, even for a bad index. On refusal it answers 0 and leaves *out
// untouched, whereas boxcolor_peek writes black.
extern "C" long box_getcolor(t_object *, short index, t_rgbcolor *out) {
  bug("box_getcolor: we need a simple way to do this.");
  if (index < 0 || index > 15 || !out) return 0;
  *out = s_boxcolors[index];
  return out->blue;
}

// All 16 bits of each channel must match, so 0xFF00 does not find 0xFFFF. When two entries hold
// the same colour, the lower index is answered.
extern "C" long boxcolor_rgb2index(const t_rgbcolor *rgb) {
  if (!rgb) return -1;
  for (long i = 0; i < 16; i++)
    if (s_boxcolors[i].red == rgb->red && s_boxcolors[i].green == rgb->green && s_boxcolors[i].blue == rgb->blue)
      return i;
  return -1;
}

// An index outside 0 to 47 gives black, so *out is filled whenever it is not null.
extern "C" void palette_getcolor(t_object *, short index, t_rgbcolor *out) {
  if (!out) return;
  *out = index >= 0 && index < 48 ? PALETTE[index] : t_rgbcolor{0, 0, 0};
}

extern "C" short usecolor(void) { return 1; }
extern "C" void box_color(t_object *) { bug("box_color: not supported"); }
extern "C" void forecolor(t_object *) { bug("forecolor: not supported"); }
extern "C" void backcolor(t_object *) { bug("backcolor: not supported"); }
extern "C" void colorinfo(t_object *) { bug("colorinfo: not supported"); }

/* ---- the zek messages on box colours -------------------------------------- */

extern "C" void zek_msg_boxcolor(t_zek *, long index, long red, long green, long blue, long save) {
  if (index < 1 || index > 15) return;
  // Channels arrive as 0 to 255 and move to the high byte: 255 becomes 0xFF00, not 0xFFFF. Larger
  // values wrap, so 300 counts as 44 and gives 0x2C00.
  t_rgbcolor c = {(unsigned short)((red % 256) * 256), (unsigned short)((green % 256) * 256),
                  (unsigned short)((blue % 256) * 256)};
  // Only the low 16 bits of save are looked at, so 65536 counts as no.
  boxcolor_setcolor(index, &c, (short)(save & 0xFFFF) != 0);
}

extern "C" void zek_msg_getboxcolor(t_zek *, long index, t_symbol *name) {
  // As unsigned, a negative index becomes huge, so one comparison refuses both ends. It must come
  // before the cast to short below, which could turn 65537 into 1.
  if ((unsigned long)index > 15) return;
  t_rgbcolor c = {};
  box_getcolor(nullptr, (short)index, &c);
  t_atom av[3];
  // The high byte undoes the scaling in zek_msg_boxcolor: a channel set as 200 is stored as 0xC800
  // and answered as 200.
  atom_setlong(av, c.red >> 8);
  atom_setlong(av + 1, c.green >> 8);
  atom_setlong(av + 2, c.blue >> 8);
  zek::reply_list(name, 3, av);
}
