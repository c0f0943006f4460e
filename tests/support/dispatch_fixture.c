/* The dispatch fixture class: see dispatch_fixture.h. */
#include "dispatch_fixture.h"

#include <string.h>

/* The one record that both fixture classes write. Each call overwrites the last one's name and
   arguments, so read them before sending the next message; calls alone keeps adding up. */
static zfx_record rec;

/* Must run before L, F, S or O, which append at rec.n. Clearing the whole array makes slots that
   this call does not fill read as zero instead of showing an earlier call's values. */
static void begin(const char *name) {
  rec.method = name;
  rec.calls++;
  rec.n = 0;
  memset(rec.args, 0, sizeof rec.args);
}
/* The comma operator finishes the write of kind before n moves on, so both halves reach the same
   slot. For fx_lf with 1 and 2.5, args[0] becomes 'l' with 1, args[1] becomes 'f' with 2.5, and n
   ends at 2. */
static void L(long v) { rec.args[rec.n].kind = 'l', rec.args[rec.n++].l = v; }
static void F(double v) { rec.args[rec.n].kind = 'f', rec.args[rec.n++].f = v; }
static void S(t_symbol *v) { rec.args[rec.n].kind = 's', rec.args[rec.n++].p = v; }
static void O(t_object *v) { rec.args[rec.n].kind = 'o', rec.args[rec.n++].p = v; }

/* Constructors take no arguments: object_new passes its words unchanged. */
static t_class *fx_class, *fx_any_class;
/* fx_class is set by ZFX_SETUP, so that must have run before an object is made. */
static void *fx_new(void *unused) { (void)unused; return object_alloc(fx_class); }
static void *fx_any_new(void *unused) { (void)unused; return object_alloc(fx_any_class); }
/* Like the other methods here it returns the receiver, so a caller can check that the result came
   back through dispatch. */
static void *fx_l(t_object *x, long a) { begin("l"); L(a); return x; }
static void *fx_f(t_object *x, double a) { begin("f"); F(a); return x; }
static void *fx_s(t_object *x, t_symbol *a) { begin("s"); S(a); return x; }
static void *fx_o(t_object *x, t_object *a) { begin("o"); O(a); return x; }
static void *fx_lf(t_object *x, long a, double b) { begin("lf"); L(a); F(b); return x; }
static void *fx_fl(t_object *x, double a, long b) { begin("fl"); F(a); L(b); return x; }
static void *fx_ff(t_object *x, double a, double b) { begin("ff"); F(a); F(b); return x; }
static void *fx_flf(t_object *x, double a, long b, double c) { begin("flf"); F(a); L(b); F(c); return x; }
static void *fx_sf(t_object *x, t_symbol *a, double b) { begin("sf"); S(a); F(b); return x; }
static void *fx_lfs(t_object *x, long a, double b, t_symbol *c) { begin("lfs"); L(a); F(b); S(c); return x; }
static void *fx_of(t_object *x, t_object *a, double b) { begin("of"); O(a); F(b); return x; }
static void *fx_lls(t_object *x, long a, long b, t_symbol *c) { begin("lls"); L(a); L(b); S(c); return x; }
static void *fx_fdef(t_object *x, double a) { begin("fdef"); F(a); return x; }
static void *fx_f3(t_object *x, double a, double b, double c) { begin("f3"); F(a); F(b); F(c); return x; }
/* With x this makes eight integer arguments. The x86-64 System V convention passes six in
   registers, so there f and g travel on the stack. */
static void *fx_l7(t_object *x, long a, long b, long c, long d, long e, long f, long g) {
  begin("l7"); L(a); L(b); L(c); L(d); L(e); L(f); L(g); return x;
}
/* Integers and doubles are interleaved. Under x86-64 System V, x, a, c, d, f and g fill the six
   integer registers while b and e go in vector registers; the record keeps the declared order. */
static void *fx_mix7(t_object *x, long a, double b, t_symbol *c, long d, double e, long f, t_symbol *g) {
  begin("mix7"); L(a); F(b); S(c); L(d); F(e); L(f); S(g); return x;
}
static void *fx_ffffl(t_object *x, double a, double b, double c, double d, long e) {
  begin("ffffl"); F(a); F(b); F(c); F(d); L(e); return x;
}
/* Records three entries: the message name, the atom count and the atom pointer itself. The atoms
   are not copied, so the pointer is good only as long as the caller's array. */
static void *fx_var(t_object *x, t_symbol *s, long ac, t_atom *av) {
  begin("var"); S(s); rec.args[rec.n].kind = 'n', rec.args[rec.n++].l = ac;
  rec.args[rec.n].kind = 'v', rec.args[rec.n++].p = av; return x;
}
/* Records just the name and the count, so n is 2 whatever number of atoms came. */
static void *fx_any(t_object *x, t_symbol *s, long ac, t_atom *av) {
  begin("anything"); S(s); rec.args[rec.n].kind = 'n', rec.args[rec.n++].l = ac;
  (void)av; return x;
}

zfx_record *ZFX_SETUP(const char *classname) {
  t_class *c = class_new(classname, (method)fx_new, 0, sizeof(t_object), 0, 0);
  fx_class = c;
  class_addmethod(c, (method)fx_l, "l", ATOM_LONG, 0);
  class_addmethod(c, (method)fx_f, "f", ATOM_FLOAT, 0);
  class_addmethod(c, (method)fx_s, "s", ATOM_SYMBOL, 0);
  class_addmethod(c, (method)fx_o, "o", ATOM_OBJECT, 0);
  class_addmethod(c, (method)fx_lf, "lf", ATOM_LONG, ATOM_FLOAT, 0);
  class_addmethod(c, (method)fx_fl, "fl", ATOM_FLOAT, ATOM_LONG, 0);
  class_addmethod(c, (method)fx_ff, "ff", ATOM_FLOAT, ATOM_FLOAT, 0);
  class_addmethod(c, (method)fx_flf, "flf", ATOM_FLOAT, ATOM_LONG, ATOM_FLOAT, 0);
  class_addmethod(c, (method)fx_sf, "sf", ATOM_SYMBOL, ATOM_FLOAT, 0);
  class_addmethod(c, (method)fx_lfs, "lfs", ATOM_LONG, ATOM_FLOAT, ATOM_SYMBOL, 0);
  class_addmethod(c, (method)fx_of, "of", ATOM_OBJECT, ATOM_FLOAT, 0);
  class_addmethod(c, (method)fx_lls, "lls", ATOM_LONG, ATOM_LONG_DEFAULT, ATOM_SYMBOL_DEFAULT, 0);
  class_addmethod(c, (method)fx_fdef, "fdef", ATOM_FLOAT_DEFAULT, 0);
  class_addmethod(c, (method)fx_f3, "f3", ATOM_FLOAT, ATOM_FLOAT, ATOM_FLOAT, 0);
  class_addmethod(c, (method)fx_l7, "l7", ATOM_LONG, ATOM_LONG, ATOM_LONG, ATOM_LONG, ATOM_LONG,
                  ATOM_LONG, ATOM_LONG, 0);
  class_addmethod(c, (method)fx_mix7, "mix7", ATOM_LONG, ATOM_FLOAT, ATOM_SYMBOL, ATOM_LONG,
                  ATOM_FLOAT, ATOM_LONG, ATOM_SYMBOL, 0);
  class_addmethod(c, (method)fx_ffffl, "ffffl", ATOM_FLOAT, ATOM_FLOAT, ATOM_FLOAT, ATOM_FLOAT,
                  ATOM_LONG, 0);
  class_addmethod(c, (method)fx_f3, "f7", ATOM_FLOAT, ATOM_FLOAT, ATOM_FLOAT, ATOM_FLOAT,
                  ATOM_FLOAT, ATOM_FLOAT, ATOM_FLOAT, 0);
  class_addmethod(c, (method)fx_var, "var", ATOM_VARIABLE, 0);
  /* Shares fx_l, so a call that gets through is recorded under the name "l", not "hidden". */
  class_addmethod(c, (method)fx_l, "hidden", ATOM_UNTYPED, 0);
  class_register(gensym("nobox"), c);
  return &rec;
}

/* The catch-all lives on a second class, so "doesn't understand" can be
   seen on the first. */
zfx_record *zfx_setup_anything(const char *classname);
/* Returns the same record as ZFX_SETUP, so calls to either class raise one common count. */
zfx_record *zfx_setup_anything(const char *classname) {
  t_class *c = class_new(classname, (method)fx_any_new, 0, sizeof(t_object), 0, 0);
  fx_any_class = c;
  class_addmethod(c, (method)fx_any, "anything", ATOM_VARIABLE, 0);
  class_register(gensym("nobox"), c);
  return &rec;
}
