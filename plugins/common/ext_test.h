/* Test functions a plug-in's test methods use: they build a test patcher,
   add and connect boxes in it, and report to a test object, which need
   only answer "log" (one text) and "assert" (a name and a 0/1 byte).
   Main thread. */
#ifndef ZEK_PLUGINS_EXT_TEST_H
#define ZEK_PLUGINS_EXT_TEST_H

#include "zek/zek.h"

namespace ext {

void test_log(t_object *test, const char *format, ...) __attribute__((format(printf, 2, 3)));
void test_assert(t_object *test, const char *name, long result);
t_object *test_patcher_create(t_object *test);
t_object *test_patcher_object_add(t_object *test, t_object *patcher, const char *text);
t_object *test_patcher_object_connect(t_object *test, t_object *patcher, t_object *source,
                                      long outlet, t_object *destination, long inlet);
void test_patcher_destroy(t_object *test, t_object *patcher);

}  // namespace ext

#endif
