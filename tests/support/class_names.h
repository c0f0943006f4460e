/* The names a namespace lists (class_namespace_getclassnames), for tests
   of classes made on first use. */
#ifndef ZEK_TESTS_SUPPORT_CLASS_NAMES_H
#define ZEK_TESTS_SUPPORT_CLASS_NAMES_H

#include <string>
#include <vector>

#include "zek/zek.h"

namespace zek_test {

inline std::vector<std::string> listed_classes(const char *ns) {
  long n = 0;
  t_symbol **kv = nullptr;
  std::vector<std::string> listed;
  if (class_namespace_getclassnames(gensym(ns), &n, &kv) != 0) return listed;
  for (long i = 0; i < n; i++) listed.push_back(kv[i]->s_name);
  sysmem_freeptr(kv);
  return listed;
}

}  // namespace zek_test

#endif
