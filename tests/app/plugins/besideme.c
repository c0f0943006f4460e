/* Fixture plug-in: an obex-style box class "besideme", found beside the
   document that uses it.  Its first instance gives the class further
   methods, as a plug-in that defines some of them late may, and then
   takes working buffers of many sizes, filled, so that memory the host
   gave back meanwhile is certain to be used again. */
#include "zek/zek.h"

static t_class *besideme_class;

enum { BUFFERS = 128 };

typedef struct {
  t_object ob;
  void *out;
  long count;
  char *buffers[BUFFERS];
} t_besideme;

static void besideme_bang(t_besideme *x) {
  x->count++;
  post("besideme: %ld", x->count);
  outlet_bang(x->out);
}

static void besideme_set(t_besideme *x, long n) { x->count = n; }

static void *besideme_new(t_symbol *s, long ac, t_atom *av) {
  (void)s, (void)ac, (void)av;
  t_besideme *x = (t_besideme *)object_alloc(besideme_class);
  if (!x) return 0;
  x->out = outlet_new(x, 0);
  static int late;
  if (!late++) {
    static const char *const names[] = {"set1", "set2", "set3", "set4", "set5", "set6", "set7", "set8"};
    for (int i = 0; i < 8; i++) class_addmethod(besideme_class, (method)besideme_set, names[i], ATOM_LONG, 0);
    for (int i = 0; i < BUFFERS; i++) {
      long size = 8 * (i + 1);
      x->buffers[i] = (char *)sysmem_newptr(size);
      if (x->buffers[i])
        for (long j = 0; j < size; j++) x->buffers[i][j] = (char)(0x5A + j);
    }
  }
  return x;
}

static void besideme_free(t_besideme *x) {
  for (int i = 0; i < BUFFERS; i++)
    if (x->buffers[i]) sysmem_freeptr(x->buffers[i]);
}

ZEK_API void main(void *shim) {
  (void)shim;
  t_class *c = class_new("besideme", (method)besideme_new, (method)besideme_free, (long)sizeof(t_besideme), 0L,
                         ATOM_VARIABLE, 0);
  class_addmethod(c, (method)besideme_bang, "bang", 0);
  class_addmethod(c, (method)besideme_set, "int", ATOM_LONG, 0);
  class_register(gensym("box"), c);
  besideme_class = c;
}
