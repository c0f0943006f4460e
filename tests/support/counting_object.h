/* Test helper: a class whose instances count their frees. */
#ifndef ZEK_TESTS_COUNTING_OBJECT_H
#define ZEK_TESTS_COUNTING_OBJECT_H

#include "zek/zek.h"

struct Counted {
  t_object ob;
  int id;
};

/* Frees since the last reset. */
int counted_frees();
void counted_reset();
Counted *counted_new(int id = 0);

#endif
