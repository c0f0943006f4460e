/*
 * Counts frees in one atomic shared by all Counted objects. The first counted_new registers the
 * class whose free function raises the count, and counted_reset sets it back to zero.
 */
#include "tests/support/counting_object.h"

#include <atomic>

static std::atomic<int> g_frees;
static t_class *g_class;

static void *counted_free(void *, ...) { g_frees++; return nullptr; }

int counted_frees() { return g_frees.load(); }
void counted_reset() { g_frees = 0; }

Counted *counted_new(int id) {
  zek_kernel_init();
  if (!g_class) {
    g_class = class_new("counted", nullptr, (method)counted_free, sizeof(Counted), nullptr, 0);
    class_register(gensym("nobox"), g_class);
  }
  Counted *c = (Counted *)object_alloc(g_class);
  c->id = id;
  return c;
}
