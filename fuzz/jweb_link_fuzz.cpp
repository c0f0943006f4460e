/* A web page's product-scheme link on any bytes: the text the engine
   reports (escapes kept for "/") split into atoms.  Every atom is a long,
   a float or a symbol, there is at least one, and no piece's decoding
   may outgrow its text. */
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dialogs/web/jweb.h"
#include "dialogs/web/jzekweb.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zek_fuzz_ready();
  std::string raw((const char *)data, size);
  std::string text = zek::web::zekweb_unescape(raw, true);
  if (text.size() > raw.size()) std::abort();
  std::string plain = zek::web::zekweb_unescape(text, false);
  if (plain.size() > text.size()) std::abort();
  std::vector<t_atom> atoms = jweb_link_atoms(text.c_str());
  if (atoms.empty()) std::abort();
  for (const t_atom &a : atoms) {
    long t = atom_gettype(&a);
    if (t != ATOM_LONG && t != ATOM_FLOAT && t != ATOM_SYMBOL) std::abort();
  }
  std::string fixed = zek::web::zekweb_fixurl(plain.c_str());
  if (fixed.empty()) std::abort();
  return 0;
}

ZEK_FUZZ_START_EARLY
