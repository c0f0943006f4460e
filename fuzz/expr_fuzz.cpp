/* Fuzz target: any text, split into atoms as the box maker would, goes to
   expr_new; what compiles is evaluated with atoms taken from the input. */
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/text/console_sink.h"
#include "tests/support/atom_words.h"
#include "zek/zek.h"

namespace {
/* Compile errors are expected by the thousand: drop them. */
void drop_line(void *, t_object *, long, const char *) {}

std::vector<t_atom> split(const std::string &text) {
  std::vector<t_atom> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\n')) i++;
    size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\n') j++;
    if (j == i) break;
    out.push_back(word_atom(text.substr(i, j - i)));
    i = j;
  }
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool started = (zek_kernel_init(), zek_console_setcapture(drop_line, nullptr), true);
  (void)started;
  std::string text(reinterpret_cast<const char *>(data), size);
  text = text.substr(0, text.find('\0'));
  /* "|" ends the expression; the words after it are the inlet values */
  size_t bar = text.find(" | ");
  std::vector<t_atom> words = split(text.substr(0, bar));
  std::vector<t_atom> values = bar == std::string::npos ? std::vector<t_atom>{} : split(text.substr(bar + 3));
  t_atom types[9];
  t_object *x = expr_new((long)words.size(), words.data(), types);
  if (!x) return 0;
  t_atom result;
  expr_eval(x, (long)values.size(), values.data(), &result);
  expr_eval(x, 0, nullptr, &result);
  object_free(x);
  return 0;
}
