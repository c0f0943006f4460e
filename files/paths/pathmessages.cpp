/* What the zek object's path messages call: search and help paths, the
   path test, the application folder's name, and the folder listings. */
#include "zek/zek.h"
#include "zek/zek_filewatch.h"

#include <cstring>
#include <string>

extern "C" void path_setsearchpath(t_symbol *selector, long ac, t_atom *av) {
  path_setsearchpath_message(ac, av, selector == gensym("setsearchpath_nonrecursive") ? 0 : 1);
}

extern "C" void path_sethelppath(t_symbol *folder) { path_sethelppath_message(folder); }

extern "C" void path_setactionpath(void) {}

extern "C" void path_printnamed(const char *name) {
  short id;
  char full[ZEK_PATH_CHARS];
  if (name && path_sysnameinpath(name, &id) == 0 && path_topotentialname(id, "", full, 0) == 0) post(" %s", full);
  else post(" <no named path>");
}

extern "C" void path_test(const char *name) {
  char full[ZEK_PATH_CHARS];
  short result = path_topathname(0, name ? name : "", full);
  post("result is %d", (int)result);
  if (result == 0) post("filename is %s and vol is %d", full, 0);
}

extern "C" void path_sendapppath(t_symbol *receiver) {
  if (!receiver) return;
  t_object *to = receiver->s_thing;
  char full[ZEK_PATH_CHARS];
  if (!to || !object_valid(to) || path_topotentialname(path_getapppath(), "", full, 0)) return;
  std::string text = full;
  if (text.empty() || text.back() != '/') text += '/';
  typedmess(to, gensym(text.c_str()), 0, nullptr);
}

extern "C" t_handle path_tobuffer(t_pathlink *list) {
  std::string text;
  char full[ZEK_PATH_CHARS];
  short id = 0;
  while (path_getnext(list, &id) == 0)
    if (path_topotentialname(id, "", full, 0) == 0) text += std::string(full) + "\n";
  t_handle h = sysmem_newhandle((long)text.size() + 1);
  if (!h) return nullptr;
  std::memcpy(*h, text.c_str(), text.size() + 1);
  return h;
}
