/* Common-symbol table: plug-ins read it by position, so the order of the
   names below is part of the plug-in interface and never changes. */
#include "zek/zek.h"
#include "kernel/symbols/symbol_hash.h"

#include <array>
#include <mutex>

namespace {
constexpr const char *k_common_names[COMMON_SYMBOLS_COUNT] = {
#include "kernel/symbols/commonsyms_names.inc"
};
/* hashed when the program is built: the table is made at every start */
constexpr std::array<uint32_t, COMMON_SYMBOLS_COUNT> k_common_hashes = [] {
  std::array<uint32_t, COMMON_SYMBOLS_COUNT> h{};
  for (long i = 0; i < COMMON_SYMBOLS_COUNT; i++) h[i] = zek::symbol_hash8(k_common_names[i]);
  return h;
}();
constexpr std::array<uint32_t, COMMON_SYMBOLS_COUNT> k_common_wholes = [] {
  std::array<uint32_t, COMMON_SYMBOLS_COUNT> h{};
  for (long i = 0; i < COMMON_SYMBOLS_COUNT; i++) h[i] = zek::symbol_whole_hash(k_common_names[i]);
  return h;
}();
std::once_flag g_common_once;
}  // namespace

t_common_symbols_slot *g_common_symbols;

extern "C" void common_symbols_init(void) {
  std::call_once(g_common_once, [] {
    auto *table = (t_common_symbols_slot *)sysmem_newptrclear((COMMON_SYMBOLS_COUNT + 1) *
                                                              (long)sizeof(t_common_symbols_slot));
    if (!table) return;
    table[0].version = COMMON_SYMBOLS_VERSION;
    static t_symbol *made[COMMON_SYMBOLS_COUNT];
    zek::symbols_intern_literals(k_common_names, k_common_hashes.data(), k_common_wholes.data(),
                                 COMMON_SYMBOLS_COUNT, made);
    for (long i = 0; i < COMMON_SYMBOLS_COUNT; i++) table[i + 1].sym = made[i];
    __atomic_store_n(&g_common_symbols, table, __ATOMIC_RELEASE);
  });
}

extern "C" t_common_symbols_slot *common_symbols_gettable(void) {
  common_symbols_init();
  return __atomic_load_n(&g_common_symbols, __ATOMIC_ACQUIRE);
}
