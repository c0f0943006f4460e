/* Fuzz target: compiles any text as an expression and evaluates what
   compiles, with inlet values taken from the input's first bytes. */
#include <cstdint>
#include <cstring>
#include <string>

#include "builtins/expr/expr_lang.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool started = (zek_kernel_init(), true);
  (void)started;
  uint8_t seed = size ? data[0] : 0;
  std::string text(reinterpret_cast<const char *>(data), size);
  text = text.substr(0, text.find('\0'));
  if (text.size() > EX_TEXTSIZE - 1) text.resize(EX_TEXTSIZE - 1);
  t_expr x;
  memset(&x, 0, sizeof x);
  if (ex_new(&x, text.c_str())) return 0;
  for (int i = 0; i < EX_NSLOTS; i++) {
    if (x.exp_var[i].ex_type == ET_FI) x.exp_var[i].ex_cont.v_flt = (float)(int8_t)(seed + i) / 3.f;
    else if (x.exp_var[i].ex_type == ET_SI) x.exp_var[i].ex_cont.v_sym = gensym("fuzztable");
    else x.exp_var[i].ex_cont.v_int = (t_atom_long)(int8_t)(seed * (i + 1));
  }
  ex_ex r;
  ex_eval(&x, x.exp_stack, &r);
  sysmem_freeptr(x.exp_stack);
  return 0;
}
