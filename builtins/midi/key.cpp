/* key and keyup: each box's four outlets are connected to the class's
   shared outlets, so whatever the key dispatch sends there leaves every
   box.  Main thread. */
#include "builtins/builtins.h"
#include "zek/zek_keyboard.h"

// Passes keyboard events on to every key and keyup box. Each class has four shared outlets without
// an owner, held in these globals; a new box hooks its own four outlets to them and its destructor
// unhooks them. Both classes run through the same code, driven by the two rows of g_classes. The
// class is registered and the shared outlets are made when the first box needs them.
t_outlet *g_key_keyout, *g_key_codeout, *g_key_modout, *g_key_picodeout;
t_outlet *g_keyup_keyout, *g_keyup_codeout, *g_keyup_modout, *g_keyup_picodeout;

namespace {

struct t_key {
  t_object ob;
  t_outlet *out[4]; /* character, platform code, modifiers, platform-independent code */
};

struct KeyClass {
  const char *name;
  // Addresses of the globals rather than their values, because the outlets don't exist yet when
  // this table is set up.
  t_outlet **shared[4];
  const char *assist[4];
  t_class *cls;
};

KeyClass g_classes[2] = {
    {"key",
     {&g_key_keyout, &g_key_codeout, &g_key_modout, &g_key_picodeout},
     {"ASCII Code of Key Pressed", "Platform-Specific Keyboard Code of Key Pressed",
      "Modifier Keys of Key Pressed", "Platform-Independent Keyboard Code of Key Pressed"},
     nullptr},
    {"keyup",
     {&g_keyup_keyout, &g_keyup_codeout, &g_keyup_modout, &g_keyup_picodeout},
     {"ASCII Code of Key Released", "Platform-Specific Keyboard Code of Key Released",
      "Modifier Keys of Key Released", "Platform-Independent Keyboard Code of Key Released"},
     nullptr},
};

// Whatever isn't a key box is taken for keyup, so it must be called with boxes of these two
// classes alone.
KeyClass &class_of(t_key *x) { return object_class(x) == g_classes[0].cls ? g_classes[0] : g_classes[1]; }

void key_assist(t_key *x, void *, long kind, long index, char *text) {
  if (kind == builtins::ASSIST_OUTLET && index >= 0 && index < 4)
    builtins::assist_write(text, "%s", class_of(x).assist[index]);
}

// Without this the shared outlets would keep pointing at outlets of a box that is gone, and the
// next key event would reach them.
void key_free(t_key *x) {
  KeyClass &k = class_of(x);
  for (int i = 0; i < 4; i++)
    if (*k.shared[i] && x->out[i]) outlet_rm(*k.shared[i], (t_object *)x->out[i]);
}

void *key_make(KeyClass &k) {
  // A box can be made before anyone has registered the class; the null test that follows covers a
  // failed registration.
  if (!k.cls) {
    if (&k == &g_classes[0]) key_initclass();
    else keyup_initclass();
  }
  if (!k.cls) return nullptr;
  t_key *x = (t_key *)object_alloc(k.cls);
  if (!x) return nullptr;
  k.cls->c_noinlet = 1;
  for (int i = 0; i < 4; i++)
    if (!*k.shared[i]) *k.shared[i] = intout(nullptr);
  // Outlets are added from right to left; counting down makes out[0] the leftmost and matches the
  // assist index.
  for (int i = 3; i >= 0; i--) x->out[i] = intout(x);
  for (int i = 0; i < 4; i++)
    if (*k.shared[i]) outlet_add(*k.shared[i], (t_object *)x->out[i]);
  return x;
}

void initclass(KeyClass &k, method ctor) {
  // Repeated calls do nothing. cls is stored at the very end, so a failed class_new leaves it null
  // and a later call tries again.
  if (k.cls) return;
  t_class *c = class_new(k.name, ctor, (method)key_free, (long)sizeof(t_key), nullptr, 0);
  if (!c) return;
  class_addmethod(c, (method)key_assist, "assist", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)method_true, "(keyboard)", ATOM_UNTYPED, 0);
  class_register(gensym("box"), c);
  if (t_method_object *mo = class_getmethod_object(c, gensym("(keyboard)")))
    object_addattr_parse(mo, "documentable", gensym("long"), 0, "0");
  k.cls = c;
}

}  // namespace

extern "C" void *key_new(void) { return key_make(g_classes[0]); }
extern "C" void *keyup_new(void) { return key_make(g_classes[1]); }
extern "C" void key_initclass(void) { initclass(g_classes[0], (method)key_new); }
extern "C" void keyup_initclass(void) { initclass(g_classes[1], (method)keyup_new); }
