/* Interface definitions from outside ("zekinterface.json"): any JSON read
   into a dictionary builds commands, menus, bars and toolbars or skips
   what it cannot use; menus that name themselves or each other never
   loop when counted or cleared. */
#include <cstdint>
#include <vector>

#include "app/jmenu_internal.h"
#include "zek/zek.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  /* every input starts from the tables as they were before the first:
     kept, past inputs would make each clearing pass walk all of them */
  static const zek::JmenuMark start = (zek_fuzz_ready(), jmenu_init(), zek::jmenu_mark());
  if (size > 1 << 14) return 0;
  std::vector<char> text(data, data + size);
  t_object *r = jsonreader_new();
  t_atom result;
  atom_setlong(&result, 0);
  long failed = jsonreader_parse_len(r, size ? text.data() : "", (long)size, &result);
  if (!failed && result.a_type == ATOM_OBJECT && object_classname(result.a_w.w_obj) == gensym("dictionary")) {
    auto *d = (t_dictionary *)result.a_w.w_obj;
    t_object *inner = nullptr;
    dictionary_getdictionary(d, gensym("interface"), &inner);
    jmenu_interface_fromdictionary(inner ? (t_dictionary *)inner : d);
    auto &t = zek::jmenu_tables();
    /* clearing a submenu's items takes it out of the menu table */
    std::vector<t_jmenu *> menus;
    for (auto &m : t.menus) menus.push_back(m.second);
    std::vector<t_jcommand *> commands = t.command_order;
    for (t_jmenu *m : menus) {
      sysmenu_itemsubcount(m->native);
      for (t_jcommand *c : commands) jmenu_clearcommands(m, c);
    }
  }
  /* a text that reads as an array, not a dictionary, is the caller's too */
  if (!failed && result.a_type == ATOM_OBJECT) object_free(result.a_w.w_obj);
  object_free(r);
  zek::jmenu_rollback(start);
  return 0;
}

ZEK_FUZZ_START_EARLY
