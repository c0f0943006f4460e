/* Time given by users: arbitrary atoms through the time parser and back
   through the formatter, and arbitrary date text.  Nothing may crash and
   a formatted result must carry what it says it carries. */
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "zek/zek.h"

namespace {
// The symbol branch below picks from this table with kind % 11, so that divisor must stay equal to
// the number of entries.
const char *const kUnits[] = {"ms", "ticks", "bbu", "hh:mm:ss", "hz", "samples",
                              "bars.beats.units", "notevalues", "4n", "8nt", "1.1.0"};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zek_fuzz_ready();
  if (size < 2) return 0;
  // Bits 0 to 7 come from the first byte; the second can add only 0x40 << 8 = 0x4000.
  long flags = data[0] | ((data[1] & 0x40) << 8);
  std::vector<t_atom> atoms;
  size_t i = 2;
  while (i < size && atoms.size() < 8) {
    t_atom a;
    uint8_t kind = data[i++];
    // With fewer than four bytes left, a numeric kind falls through to the symbol branches instead
    // of reading past the end.
    if (kind % 3 == 0 && i + 4 <= size) {
      int32_t v;
      memcpy(&v, data + i, 4);
      i += 4;
      atom_setlong(&a, v);
    } else if (kind % 3 == 1 && i + 4 <= size) {
      float f;
      memcpy(&f, data + i, 4);
      i += 4;
      atom_setfloat(&a, f);
    } else if (kind & 0x80) {
      // For example, kind 0x80 (128) leaves 2 modulo 3 and 7 modulo 11, giving "notevalues".
      atom_setsym(&a, gensym(kUnits[kind % 11]));
    } else {
      size_t len = i < size ? data[i++] % 16 : 0;
      // i never exceeds size here, so the subtraction cannot wrap; at the end of input the symbol
      // is empty.
      if (len > size - i) len = size - i;
      atom_setsym(&a, gensym(std::string((const char *)data + i, len).c_str()));
      i += len;
    }
    atoms.push_back(a);
  }
  double ticks = 0, ms = 0;
  t_symbol *unit = nullptr;
  long bbu[3] = {0, 0, 0};
  char given = 0;
  t_itm *t = itm_getglobal();
  if (itm_parse(t, (long)atoms.size(), atoms.data(), flags, &ticks, &ms, &unit, bbu, &given) ==
          0 &&
      unit) {
    long ac = 0;
    t_atom *av = nullptr;
    itm_format(t, ms, ticks, flags, unit, &ac, &av);
    if (ac > 0 && !(flags & 0x1000) && av[ac - 1].a_type != ATOM_SYMBOL) __builtin_trap();
    sysmem_freeptr(av);
  }
  std::string text((const char *)data, size);
  t_datetime d;
  sysdateformat_strftimetodatetime(text.c_str(), &d);
  char out[64];
  // The length passed is 0 to 63, always below the buffer's 64.
  sysdateformat_formatdatetime(&d, data[0] & 0x10, 0, out, (long)(data[1] % 64));
  return 0;
}

ZEK_FUZZ_START_EARLY
