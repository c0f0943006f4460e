/* The tokenizer on any bytes, and print-then-read: the atoms read from
   the printed text of a list are the list's atoms.  The first byte picks
   the rule set of the first reading; printed text is read with the new
   rules.  The documented exceptions are skipped: the empty symbol,
   symbols beginning with "$0", symbols longer than a token, floats that
   are not finite or that the float text rounds, and text that is not
   UTF-8 once printed. */
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/text/binbuf.h"
#include "zek/zek.h"
#include "fuzz/fuzz_support.h"

namespace {

std::vector<t_atom> atoms_of(t_binbuf *b) {
  std::vector<t_atom> v;
  long ti = 0, doff = 0;
  t_atom a;
  a.a_w.w_obj = nullptr;
  while (!binbuf_getatom(b, &ti, &doff, &a)) v.push_back(a);
  return v;
}

bool exceptional(const t_atom &a) {
  if (a.a_type == ATOM_FLOAT) return !std::isfinite(a.a_w.w_float);
  if (a.a_type != ATOM_SYMBOL && a.a_type != ATOM_DOLLAR_SYMBOL) return false;
  const char *s = a.a_w.w_sym->s_name;
  size_t n = std::strlen(s);
  if (n >= 32765) return true;
  return a.a_type == ATOM_SYMBOL && (n == 0 || (s[0] == '$' && s[1] == '0'));
}

std::string print(t_binbuf *b) {
  t_handle h = sysmem_newhandle(0);
  long len = 0;
  if (binbuf_totext(b, h, &len)) std::abort();
  std::string s(*h, (size_t)len);
  sysmem_freehandle(h);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool ready = [] {
    zek_fuzz_ready();
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  long old = cmdlex_setoldreadatom(data[0] & 1);
  t_binbuf *b = binbuf_new();
  char *text = (char *)data + 1;
  binbuf_text(b, &text, (long)size - 1);
  cmdlex_setoldreadatom(0);
  std::vector<t_atom> first = atoms_of(b);
  bool check = true;
  for (const t_atom &a : first) check = check && !exceptional(a);
  std::string printed = print(b);
  if (check && charset_isvalidutf8(printed.data(), (long)printed.size(), nullptr)) {
    t_binbuf *back = binbuf_new();
    char *p = printed.data();
    if (binbuf_text(back, &p, (long)printed.size())) std::abort();
    std::vector<t_atom> again = atoms_of(back);
    if (again.size() != first.size()) std::abort();
    for (size_t i = 0; i < first.size(); i++) {
      const t_atom &x = first[i], &y = again[i];
      if (x.a_type != y.a_type) std::abort();
      switch (x.a_type) {
        case ATOM_LONG:
        case ATOM_DOLLAR:
          if (x.a_w.w_long != y.a_w.w_long) std::abort();
          break;
        case ATOM_FLOAT:
          if (std::fabs(x.a_w.w_float - y.a_w.w_float) > 1e-3 + std::fabs(x.a_w.w_float) * 1e-6) std::abort();
          break;
        case ATOM_SYMBOL:
        case ATOM_DOLLAR_SYMBOL:
          if (x.a_w.w_sym != y.a_w.w_sym) std::abort();
          break;
        default: break;
      }
    }
    binbuf_dispose(back);
  }
  binbuf_dispose(b);
  cmdlex_setoldreadatom(old);
  return 0;
}

ZEK_FUZZ_START_EARLY
