/* What the view tests ask of the boxes a patcher holds: the boxes in
   order, a box's patching rectangle, and the text it keeps (an object
   box's words, or the "text" that a stand-in for a missing box class
   writes back). */
#ifndef ZEK_TESTS_VIEW_BOX_QUERIES_H
#define ZEK_TESTS_VIEW_BOX_QUERIES_H

#include <string>
#include <vector>

#include "zek/zek.h"
#include "zek/zek_jpatcher_api.h"

namespace viewtest {

inline std::vector<t_object *> boxes_of(t_object *patcher) {
  std::vector<t_object *> out;
  for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) out.push_back(b);
  return out;
}

inline t_rect patching_rect(t_object *b) {
  t_rect r;
  jbox_get_patching_rect(b, &r);
  return r;
}

inline std::string saved_text(t_object *b) {
  t_jbox *jb = (t_jbox *)b;
  if (jb->b_binbuf) {
    t_handle h = sysmem_newhandle(0);
    long len = 0;
    atombuf_totext(jb->b_binbuf, h, &len);
    std::string out(*h, (size_t)len);
    sysmem_freehandle(h);
    while (!out.empty() && (out.back() == 0 || out.back() == ' ')) out.pop_back();
    return out;
  }
  long ac = 0, size = 0;
  t_atom *av = nullptr;
  char *t = nullptr;
  object_attr_getvalueof(b, gensym("text"), &ac, &av);
  if (ac) atom_gettext(ac, av, &size, &t, ATOM_GETTEXT_NOQUOTE);
  std::string out = t ? t : "";
  if (t) sysmem_freeptr(t);
  if (av) sysmem_freeptr(av);
  return out;
}

}  // namespace viewtest

#endif
