/* Fixture plug-in: a classic class "hello" that adds its argument to every
   int and sends the sum; built against the API shim alone. */
#include "zek/zek.h"

static t_messlist *hello_class;

typedef struct {
  t_object ob;
  long add;
  t_outlet *out;
} t_hello;

static void *hello_new(long add) {
  t_hello *x = (t_hello *)newobject(hello_class);
  if (!x) return 0;
  x->add = add;
  x->out = intout(x);
  return x;
}

static void hello_int(t_hello *x, long n) { outlet_int(x->out, (t_atom_long)(n + x->add)); }

/* where this plug-in's call of outlet_int goes */
ZEK_API void *hello_outlet_int_address(void) { return (void *)&outlet_int; }

/* the class name "#I" carries while main runs */
static t_symbol *installing;
ZEK_API t_symbol *hello_installing(void) { return installing; }

ZEK_API void main(void *bundle) {
  (void)bundle;
  installing = (t_symbol *)gensym("#I")->s_thing;
  setup(&hello_class, (method)hello_new, 0, (short)sizeof(t_hello), 0, ATOM_LONG_DEFAULT, 0);
  addint((method)hello_int);
}
