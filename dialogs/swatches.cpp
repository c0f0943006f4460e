/* The application's swatch palette: 56 colours shared by every picker,
   read once from "swatches.zekswatches" in the preferences folder (else
   "swatches.zekpref") and written back at shut-down only when changed.
   The file is written whole beside itself and renamed over (by the
   dictionary writer).  Main thread. */
#include "dialogs/dialogs_private.h"
#include "zek/zek.h"
#include "zek/zek_preferences.h"

namespace {

// Holds 56 colours in memory, starting from a built-in table, overlaid by a preferences file and
// saved at shut-down if marked changed. swatches_get and swatches_set run swatches_init on first
// use; a set also marks the palette dirty, which swatches_shutdown checks before writing. Reading
// and writing both make sure the built-in colours are in place first, so an entry missing from the
// file still has a value.
enum { NUM_SWATCHES = 56 };

t_symbol *S(const char *s) { return gensym(s); }

/* red, green, blue as 0..255 (swatches 53 and 54 as fractions) */
const double kBuiltin[NUM_SWATCHES][3] = {
    {0, 0, 0},       {255, 255, 255}, {219, 219, 219}, {211, 211, 211}, {177, 177, 177}, {137, 137, 137},
    {92, 92, 92},    {66, 66, 66},    {207, 95, 95},   {211, 93, 138},  {151, 71, 124},  {223, 64, 183},
    {237, 92, 221},  {193, 84, 215},  {37, 19, 96},    {157, 141, 211}, {103, 28, 179},  {82, 47, 116},
    {21, 64, 110},   {21, 110, 105},  {128, 183, 195}, {12, 233, 233},  {61, 164, 181},  {173, 209, 209},
    {136, 191, 136}, {139, 217, 151}, {81, 181, 82},   {122, 181, 81},  {172, 209, 146}, {195, 209, 146},
    {213, 219, 138}, {234, 239, 171}, {215, 189, 110}, {128, 92, 67},   {106, 61, 28},   {104, 92, 11},
    {120, 29, 139},  {100, 71, 96},   {149, 103, 136}, {131, 111, 125}, {107, 111, 133}, {107, 133, 133},
    {95, 112, 90},   {36, 64, 28},    {126, 108, 129}, {237, 149, 255}, {90, 86, 133},   {241, 233, 104},
    {255, 86, 158},  {54, 17, 32},    {49, 72, 25},    {54, 34, 17},    {-0.96, -0.44, -0.48},
    {-0.28, -0.92, -0.64}, {211, 188, 213}, {189, 47, 193}};

/* six decimals, as the palette's own values are kept */
double channel(double v) {
  // A negative entry is already a fraction with its sign turned: -0.96 gives 0.96 and skips the
  // division by 255.
  if (v < 0) return -v;
  // Rounds to the nearest millionth: 219 / 255 is 0.8588235..., which becomes 858824 and then
  // 0.858824.
  long micro = (long)(v / 255.0 * 1e6 + 0.5);
  return micro / 1e6;
}

t_jrgba s_palette[NUM_SWATCHES];
// Filled means the array has colours, inited that loading from the file was tried, dirty that a
// save is due.
bool s_dirty, s_inited, s_filled;

void fill_builtin() {
  for (int i = 0; i < NUM_SWATCHES; i++)
    s_palette[i] = {channel(kBuiltin[i][0]), channel(kBuiltin[i][1]), channel(kBuiltin[i][2]), 1.0};
  s_filled = true;
}

void ensure_filled() {
  if (!s_filled) fill_builtin();
}

}  // namespace

extern "C" long swatches_read(const char *name, short path) {
  ensure_filled();
  t_dictionary *d = nullptr;
  if (dictionary_read(name, path, &d) != 0 || !d) return -1;
  t_object *list = nullptr;
  long ac = 0;
  t_atom *av = nullptr;
  if (dictionary_getatomarray(d, S("swatches"), &list) != 0 || !list ||
      atomarray_getatoms((t_atomarray *)list, &ac, &av) != 0 || ac <= 0 || !av) {
    object_free(d);
    return -1;
  }
  // Entries past the 56th are ignored, and a shorter list leaves the remaining swatches as they
  // were. A malformed entry is skipped but keeps its place, so those after it don't shift.
  for (long i = 0; i < ac && i < NUM_SWATCHES; i++) {
    if (!atomisdictionary(av + i)) continue;
    long cc = 0;
    t_atom *cv = nullptr;
    if (dictionary_getatoms((t_dictionary *)atom_getobj(av + i), S("color"), &cc, &cv) != 0 || cc < 4 || !cv)
      continue;
    s_palette[i] = {atom_getfloat(cv), atom_getfloat(cv + 1), atom_getfloat(cv + 2), atom_getfloat(cv + 3)};
  }
  // The list and its atoms were obtained from d, so it is freed only after the last colour is
  // copied.
  object_free(d);
  return 0;
}

extern "C" long swatches_write(const char *name, short path) {
  ensure_filled();
  t_atomarray *list = atomarray_new(0, nullptr);
  // Leaves the entry dictionaries to the array; they are not freed one by one here.
  atomarray_flags(list, ATOMARRAY_OWNS_OBJECTS);
  for (int i = 0; i < NUM_SWATCHES; i++) {
    t_dictionary *entry = dictionary_new();
    t_atom c[4];
    atom_setfloat(c, s_palette[i].red);
    atom_setfloat(c + 1, s_palette[i].green);
    atom_setfloat(c + 2, s_palette[i].blue);
    atom_setfloat(c + 3, s_palette[i].alpha);
    dictionary_appendatoms(entry, S("color"), 4, c);
    t_atom a;
    atom_setobj(&a, entry);
    atomarray_appendatom(list, &a);
  }
  t_dictionary *top = dictionary_new();
  dictionary_appendatomarray(top, S("swatches"), (t_object *)list);
  t_zek_err err = dictionary_write(top, name, path);
  object_free(top);
  return err ? -1 : 0;
}

extern "C" void swatches_init(void) {
  ensure_filled();
  // Set before the file is looked for, so a missing folder or file is not tried again at every get
  // or set.
  s_inited = true;
  short path = 0;
  if (preferences_path(nullptr, 1, &path) != 0) return;
  if (swatches_read("swatches.zekswatches", path) != 0) swatches_read("swatches.zekpref", path);
}

extern "C" void swatches_shutdown(void) {
  if (!s_dirty) return;
  short path = 0;
  if (preferences_path(nullptr, 1, &path) != 0) return;
  // A failed write leaves the palette dirty, so another call tries again.
  if (swatches_write("swatches.zekswatches", path) == 0) s_dirty = false;
}

extern "C" void swatches_get(long index, t_jrgba *c) {
  if (!c || index < 0 || index >= NUM_SWATCHES) return;
  if (!s_inited) swatches_init();
  *c = s_palette[index];
}

extern "C" void swatches_set(long index, const t_jrgba *c) {
  if (!c || index < 0 || index >= NUM_SWATCHES) return;
  // Loading must come before the change, or a later first load would put the file's colour over
  // the new one.
  if (!s_inited) swatches_init();
  s_palette[index] = *c;
  s_dirty = true;
}

extern "C" void swatches_setdirty(void) { s_dirty = true; }
extern "C" long swatches_isinited(void) { return s_inited; }
extern "C" long swatches_isdirty(void) { return s_dirty; }

// Drops unsaved changes; the next get or set loads the file again.
extern "C" void swatches_reset(void) {
  fill_builtin();
  s_dirty = s_inited = false;
}
