/* Symbol table: interns every name once; symbols are never freed, so
   pointers compare as names.  gensym may be called from any thread. */
#include "zek/zek.h"

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {
std::mutex g_symtab_mutex;
std::unordered_map<std::string, t_symbol *> *g_table;
}

static t_symbol s_empty = {const_cast<char *>(""), nullptr};
t_symbol *ps_nothing = &s_empty;

extern "C" t_symbol *gensym(const char *text) {
  if (!text) text = "";
  if (!*text) return ps_nothing;
  std::lock_guard<std::mutex> lock(g_symtab_mutex);
  if (!g_table) g_table = new std::unordered_map<std::string, t_symbol *>();
  auto it = g_table->find(text);
  if (it != g_table->end()) return it->second;
  t_symbol *s = new t_symbol;
  s->s_name = strdup(text);
  s->s_thing = nullptr;
  (*g_table)[text] = s;
  return s;
}

extern "C" void mess_init(void) {}

extern "C" long symtab_total(void) {
  std::lock_guard<std::mutex> lock(g_symtab_mutex);
  return g_table ? (long)g_table->size() : 0;
}
