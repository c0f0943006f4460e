/* Interface definitions from outside ("zekinterface.json"): any JSON read
   into a dictionary builds commands, menus, bars and toolbars or skips
   what it cannot use; menus that name themselves or each other never
   loop when counted or cleared. */
#include <cstdint>
#include <vector>

#include "app/jmenu_internal.h"
#include "zek/zek.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool started = (zek_kernel_init(), jmenu_init(), true);
  (void)started;
  if (size > 1 << 14) return 0;
  std::vector<char> text(data, data + size);
  t_object *r = jsonreader_new();
  t_atom result;
  if (jsonreader_parse_len(r, size ? text.data() : "", (long)size, &result) == 0 && result.a_type == ATOM_OBJECT &&
      object_classname(result.a_w.w_obj) == gensym("dictionary")) {
    auto *d = (t_dictionary *)result.a_w.w_obj;
    t_object *inner = nullptr;
    dictionary_getdictionary(d, gensym("interface"), &inner);
    jmenu_interface_fromdictionary(inner ? (t_dictionary *)inner : d);
    for (auto &m : zek::jmenu_tables().menus) {
      sysmenu_itemsubcount(m.second->native);
      for (t_jcommand *c : zek::jmenu_tables().command_order) jmenu_clearcommands(m.second, c);
    }
    object_free(result.a_w.w_obj);
  }
  object_free(r);
  return 0;
}
