/* The patcher's field reads by name give what the attribute calls give,
   for every kind of attribute: plain fields of each type, a getter of its
   own, a get filter, an attribute of the instance in place of the class's,
   a class that names another target, and no attribute at all. */
#include <gtest/gtest.h>

#include <cstddef>

#include "patcher/plain_attr.h"
#include "zek/zek.h"

namespace {

// Two classes share the Rec layout and the same attributes, and the second also redirects
// attribute access to another instance. fresh creates the classes on first use and fills an
// instance with telling values. expect_same then reads every name through both sets of calls, and
// it is run again after each change to where an attribute comes from. plain_attr_read is also
// checked alone: it answers true only when the value may be taken straight from the field.
struct Rec {
  t_object ob;
  unsigned char c;
  t_atom_long l;
  float f32;
  double f64;
  t_symbol *sym;
  t_object *obj;
  t_atom_long own; /* read by its getter as own + 100 */
  t_atom_long filtered;
  Rec *other; /* the target the second class names */
};

// Going through a plain void function pointer lets a function of any signature be stored as a
// method.
template <typename F>
method M(F *f) {
  return (method)(void (*)(void))f;
}

t_zek_err own_get(Rec *x, void *, long *ac, t_atom **av) {
  // A caller that brings no atoms gets one allocated here and has to free it. Otherwise the value
  // goes into the caller's own storage.
  if (!*ac || !*av) *av = (t_atom *)sysmem_newptr(sizeof(t_atom));
  *ac = 1;
  atom_setlong(*av, x->own + 100);
  return 0;
}

// Without another instance set, the object is its own target.
void *other_target(Rec *x, t_symbol *) { return x->other ? (void *)x->other : (void *)x; }

void add_fields(t_class *c) {
  class_addattr(c, attr_offset_new("c", gensym("char"), 0, nullptr, nullptr, offsetof(Rec, c)));
  class_addattr(c, attr_offset_new("l", gensym("long"), 0, nullptr, nullptr, offsetof(Rec, l)));
  class_addattr(c, attr_offset_new("f32", gensym("float32"), 0, nullptr, nullptr, offsetof(Rec, f32)));
  class_addattr(c, attr_offset_new("f64", gensym("float64"), 0, nullptr, nullptr, offsetof(Rec, f64)));
  class_addattr(c, attr_offset_new("sym", gensym("symbol"), 0, nullptr, nullptr, offsetof(Rec, sym)));
  class_addattr(c, attr_offset_new("obj", gensym("object"), 0, nullptr, nullptr, offsetof(Rec, obj)));
  class_addattr(c, attr_offset_new("own", gensym("long"), 0, M(own_get), nullptr, offsetof(Rec, own)));
  t_object *f = attr_offset_new("filtered", gensym("long"), 0, nullptr, nullptr, offsetof(Rec, filtered));
  // Reads are clipped to 0 to 10 while the field keeps its value, so a stored 50 reads as 10.
  attr_addfilterget_clip(f, 0, 10, 1, 1);
  class_addattr(c, f);
}

void make_classes() {
  // The guard keeps the classes from being registered twice, as fresh calls this every time.
  static bool done = false;
  if (done) return;
  done = true;
  zek_kernel_init();
  t_class *c = class_new("plainrec", nullptr, nullptr, sizeof(Rec), nullptr, 0);
  add_fields(c);
  class_register(gensym("nobox"), c);
  t_class *t = class_new("plainrec_target", nullptr, nullptr, sizeof(Rec), nullptr, 0);
  add_fields(t);
  class_addmethod(t, M(other_target), "attr_gettarget", ATOM_UNTYPED, 0);
  class_register(gensym("nobox"), t);
}

Rec *fresh(const char *cls, t_atom_long base) {
  make_classes();
  Rec *x = (Rec *)object_alloc(class_findbyname(gensym("nobox"), gensym(cls)));
  // Values from 200 up don't fit a signed char, so a read that took the byte as signed would come
  // out negative.
  x->c = (unsigned char)(200 + base);
  x->l = -7 - base;
  x->f32 = 1.25f + (float)base;
  x->f64 = 2.5 + (double)base;
  x->sym = gensym(base ? "other" : "mine");
  x->obj = (t_object *)x;
  x->own = base;
  x->filtered = 50 + base;
  return x;
}

void expect_same(void *x, const char *why) {
  SCOPED_TRACE(why);
  // Each name is read as all five types, so mismatched reads must agree too. "absent" is on
  // neither class and covers the missing attribute.
  for (const char *n : {"c", "l", "f32", "f64", "sym", "obj", "own", "filtered", "absent"}) {
    SCOPED_TRACE(n);
    t_symbol *s = gensym(n);
    EXPECT_EQ(zek_patcher::attr_char(x, s), object_attr_getchar(x, s));
    EXPECT_EQ(zek_patcher::attr_long(x, s), object_attr_getlong(x, s));
    EXPECT_EQ(zek_patcher::attr_float(x, s), object_attr_getfloat(x, s));
    EXPECT_EQ(zek_patcher::attr_sym(x, s), object_attr_getsym(x, s));
    EXPECT_EQ(zek_patcher::attr_obj(x, s), object_attr_getobj(x, s));
  }
}

}  // namespace

TEST(PlainAttr, FieldReadsGiveWhatTheAttributeCallsGive) {
  Rec *x = fresh("plainrec", 0);
  expect_same(x, "class attributes");
  t_atom a;
  EXPECT_TRUE(zek_patcher::plain_attr_read(x, gensym("l"), &a));
  // The getter and the filter below both change the value, so a direct field read is refused.
  // attr_long still gives the right answers: 0 + 100 is 100, and 50 is clipped to 10.
  EXPECT_FALSE(zek_patcher::plain_attr_read(x, gensym("own"), &a));
  EXPECT_FALSE(zek_patcher::plain_attr_read(x, gensym("filtered"), &a));
  EXPECT_EQ(zek_patcher::attr_long(x, gensym("own")), 100);
  EXPECT_EQ(zek_patcher::attr_long(x, gensym("filtered")), 10);

  /* an attribute of the instance stands in front of the class's */
  object_addattr(x, attr_offset_new("l", gensym("long"), 0, nullptr, nullptr, offsetof(Rec, own)));
  // The instance's "l" points at the own field, which holds 0, so the class's -7 is no longer
  // seen.
  EXPECT_EQ(zek_patcher::attr_long(x, gensym("l")), 0);
  expect_same(x, "instance attribute");
  object_free(x);

  Rec *y = fresh("plainrec_target", 0);
  Rec *z = fresh("plainrec_target", 1);
  y->other = z;
  EXPECT_FALSE(zek_patcher::plain_attr_read(y, gensym("l"), &a));
  // The read on y lands on z, which was filled with base 1: -7 - 1 is -8, where y itself holds -7.
  EXPECT_EQ(zek_patcher::attr_long(y, gensym("l")), -8);
  expect_same(y, "another target");
  object_free(y);
  object_free(z);

  EXPECT_EQ(zek_patcher::attr_long(nullptr, gensym("l")), 0);
  // The address of an atom is not an object, and the read answers null for it.
  EXPECT_EQ(zek_patcher::attr_sym((void *)&a, gensym("sym")), nullptr);
}
