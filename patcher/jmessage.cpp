/* The message box ("message"): its text, kept as the box's saved text
   (atoms), is a message list.  Anything into the left inlet evaluates it
   with that message's atoms as $1..$9 and sends what it names out of the
   outlet, or to the receiver named after a ";".  The right inlet and
   "set" store without sending.  Invariants: the saved text is replaced
   and read only under critical region 0 (which the timer thread's poll
   holds), and a send walks a copy, so a message that replaces the text
   while it is sent reads no freed block.  The text field is touched on
   the main thread only. */
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/symbols/literal_symbol.h"
#include "patcher/records/jbox_calls.h"
#include "zek/zek.h"
#include "zek/zek_jbox.h"
#include "zek/zek_patcherview.h"
#include "zek/zek_qelem.h"
#include "zek/zek_systhread.h"

#define SYM(lit) ZEK_LITERAL_SYMBOL(lit)

namespace {

/* class flags: font attributes and text methods, "bfixwidth"; box flags:
   the box is inlet 0, a text field, the text kept as atoms, inlets and
   outlets shown locked as an object box's are, the fill drawn from the
   drawing parameters */
enum { MESSAGE_BOXCLASSFLAGS = 0x80800, MESSAGE_BOXFLAGS = 0x1C801 };
/* arguments an evaluation takes, as box text's; texts up to this many
   atoms are copied on the stack */
enum { MESSAGE_MAXARGS = 20, MESSAGE_LOCALATOMS = 256 };

struct t_jmessage {
  t_jbox j_box;
  void *j_proxy;
  int32_t j_in;
  t_outlet *j_out;
  t_qelem *j_update; /* a text stored off the main thread reaches the field here */
  t_jrgba j_bgcolor;
  t_atom_long j_fixwidth;
  char j_pressed;
};

t_class *s_jmessage_class;

const t_jrgba kPressedFill = {0.62, 0.66, 0.75, 1};
const t_jrgba kBorder = {0.55, 0.55, 0.55, 1};

long inlet_of(t_jmessage *x) { return proxy_getinlet((t_object *)x); }

/* the text printed under the region, as every read of it is */
void show_text(t_jmessage *x) {
  if (t_object *tf = x->j_box.b_textfield) {
    t_handle h = sysmem_newhandle(0);
    long len = 0;
    bool printed = false;
    if (h) {
      critical_enter(0);
      printed = x->j_box.b_binbuf && atombuf_totext(x->j_box.b_binbuf, h, &len) == 0;
      critical_exit(0);
    }
    if (printed && sysmem_resizehandle(h, len + 1) == 0) {
      (*h)[len] = 0;
      object_method(tf, SYM("settext"), *h);
    }
    if (h) sysmem_freehandle(h);
  }
  if (x->j_fixwidth) jbox_bfixwidth(&x->j_box, SYM("fixwidth"), 0, nullptr);
  jbox_redraw(&x->j_box);
}

void update_tick(t_jmessage *x) { show_text(x); }

/* The new text takes the old one's place; the old block goes only after
   the swap. */
void replace(t_jmessage *x, t_atombuf *nb) {
  critical_enter(0);
  t_atombuf *old = x->j_box.b_binbuf;
  x->j_box.b_binbuf = nb;
  critical_exit(0);
  if (old) atombuf_free(old);
  if (systhread_ismainthread()) show_text(x);
  else if (x->j_update) qelem_set(x->j_update);
}

/* atoms given in a message, normalised as box text is (";", ",", "$1"
   become separators and arguments) */
void store(t_jmessage *x, t_symbol *lead, long ac, t_atom *av) {
  if (ac < 0 || (ac > 0 && !av)) ac = 0;
  long n = ac + (lead ? 1 : 0);
  t_atombuf *nb = atombuf_new(n, nullptr);
  if (!nb) return;
  if (lead) atom_setsym(nb->a_argv, lead);
  if (ac) std::memcpy(nb->a_argv + (lead ? 1 : 0), av, (size_t)ac * sizeof(t_atom));
  if (n) atombuf_set(nb, 0, 0);
  replace(x, nb);
}

/* only the atoms added are normalised: the stored ones already are */
void edit(t_jmessage *x, long ac, t_atom *av, bool append) {
  critical_enter(0);
  t_atombuf *ab = x->j_box.b_binbuf;
  t_atombuf *nb = atombuf_new(ab ? ab->a_argc : 0, ab ? ab->a_argv : nullptr);
  critical_exit(0);
  if (!nb) return;
  if (ac > 0 && av) {
    short n = (short)std::min<long>(ac, 32767);
    if (append) atombuf_append(&nb, nullptr, n, av);
    else atombuf_prepend(&nb, nullptr, n, av);
  }
  if (nb) replace(x, nb);
}

/* ---- sending ---- */

/* The text is copied under the region its writers hold, then evaluated
   as box text is: a long 0 as $0, then at most 20 arguments.  A clock's
   send in the timer thread and a "set" on the main thread thus never
   meet in one block. */
void send(t_jmessage *x, long ac, t_atom *av) {
  t_atom local[MESSAGE_LOCALATOMS];
  std::vector<t_atom> large;
  t_atom *list = local;
  critical_enter(0);
  t_atombuf *ab = x->j_box.b_binbuf;
  long n = ab ? ab->a_argc : 0;
  if (n > MESSAGE_LOCALATOMS) {
    large.assign(ab->a_argv, ab->a_argv + n);
    list = large.data();
  } else if (n > 0) {
    std::memcpy(local, ab->a_argv, (size_t)n * sizeof(t_atom));
  }
  critical_exit(0);
  if (n <= 0) return;
  t_atom args[MESSAGE_MAXARGS + 1];
  short argc = 0;
  if (ac > 0 && av) {
    if (ac > MESSAGE_MAXARGS) ac = MESSAGE_MAXARGS;
    atom_setlong(args, 0);
    std::memcpy(args + 1, av, (size_t)ac * sizeof(t_atom));
    argc = (short)(ac + 1);
  }
  aeval((short)std::min<long>(n, 32767), list, argc, args, x->j_out);
}

void jmessage_bang(t_jmessage *x) {
  if (inlet_of(x) == 1) store(x, SYM("bang"), 0, nullptr);
  else send(x, 0, nullptr);
}

void jmessage_int(t_jmessage *x, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  if (inlet_of(x) == 1) store(x, nullptr, 1, &a);
  else send(x, 1, &a);
}

void jmessage_float(t_jmessage *x, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  if (inlet_of(x) == 1) store(x, nullptr, 1, &a);
  else send(x, 1, &a);
}

void jmessage_list(t_jmessage *x, t_symbol *, long ac, t_atom *av) {
  if (inlet_of(x) == 1) store(x, nullptr, ac, av);
  else send(x, ac, av);
}

/* a symbol's word is its argument; another selector is $1, its atoms
   follow */
void jmessage_anything(t_jmessage *x, t_symbol *s, long ac, t_atom *av) {
  if (inlet_of(x) == 1) {
    store(x, s, ac, av);
    return;
  }
  if (s == SYM("symbol")) {
    send(x, ac, av);
    return;
  }
  std::vector<t_atom> args((size_t)(ac > 0 ? ac : 0) + 1);
  atom_setsym(args.data(), s);
  if (ac > 0 && av) std::memcpy(args.data() + 1, av, (size_t)ac * sizeof(t_atom));
  send(x, (long)args.size(), args.data());
}

/* the words below are the box's own only at its left inlet: the right
   one stores whatever it is given */
void jmessage_set(t_jmessage *x, t_symbol *s, long ac, t_atom *av) { store(x, inlet_of(x) == 1 ? s : nullptr, ac, av); }
void jmessage_append(t_jmessage *x, t_symbol *s, long ac, t_atom *av) {
  if (inlet_of(x) == 1) store(x, s, ac, av);
  else edit(x, ac, av, true);
}
void jmessage_prepend(t_jmessage *x, t_symbol *s, long ac, t_atom *av) {
  if (inlet_of(x) == 1) store(x, s, ac, av);
  else edit(x, ac, av, false);
}

/* a copy of the stored atoms; the caller frees it with sysmem_freeptr */
void jmessage_get(t_jmessage *x, long *count, t_atom **out) {
  if (count) *count = 0;
  if (out) *out = nullptr;
  if (!count || !out) return;
  critical_enter(0);
  t_atombuf *ab = x->j_box.b_binbuf;
  long n = ab ? ab->a_argc : 0;
  t_atom *copy = n > 0 ? (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom)) : nullptr;
  if (copy) std::memcpy(copy, ab->a_argv, (size_t)n * sizeof(t_atom));
  critical_exit(0);
  if (!copy) return;
  *count = n;
  *out = copy;
}

/* the text field's text, typed or pasted, becomes the message */
void jmessage_enter(t_jmessage *x) {
  t_object *tf = x->j_box.b_textfield;
  const char *text = tf ? (const char *)object_method(tf, SYM("getptr")) : nullptr;
  if (!text) return;
  long len = (long)std::strlen(text);
  t_handle h = sysmem_newhandle(len);
  if (!h) return;
  if (len) std::memcpy(*h, text, (size_t)len);
  t_atombuf *ab = atombuf_new(0, nullptr);
  if (ab) atombuf_text(&ab, h, len);
  sysmem_freehandle(h);
  if (ab) replace(x, ab);
}

/* ---- the box ---- */

void jmessage_mousedown(t_jmessage *x, t_object *, t_pt, long) {
  x->j_pressed = 1;
  jbox_redraw(&x->j_box);
  send(x, 0, nullptr);
}

void jmessage_mouseup(t_jmessage *x, t_object *, t_pt, long) {
  x->j_pressed = 0;
  jbox_redraw(&x->j_box);
}

void jmessage_paint(t_jmessage *, t_object *) {}

/* a pale panel with a thin grey rim and round corners, not the object
   box's white face and heavy frame; darker while pressed */
void jmessage_getdrawparams(t_jmessage *x, t_object *, t_jboxdrawparams *params) {
  if (!params) return;
  params->d_inletheight = params->d_outletheight = 3;
  params->d_inletoffset = params->d_outletoffset = 0;
  params->d_cornersize = 8;
  params->d_borderthickness = 1;
  params->d_bordercolor = kBorder;
  params->d_boxfillcolor = x->j_pressed ? kPressedFill : x->j_bgcolor;
}

void jmessage_assist(t_jmessage *, void *, long kind, long index, char *text) {
  if (!text) return;
  const char *s = kind == 2 ? "Message" : index == 0 ? "Any Message Sends the Message, $1-$9 Replaced"
                                                      : "Message Stored without Sending";
  strncpy_zero(text, s, 512);
}

/* legacy "#P message x y width font text...": the text's ";" and ","
   become separators before the text is printed, so they read back as
   such and not as quoted symbols */
void jmessage_stdargs(t_dictionary *d, t_symbol *, long ac, t_atom *av) {
  if (!d || !av || ac < 3) return;
  t_object *p = nullptr;
  dictionary_getobject(d, SYM("#P"), &p);
  t_atom r[4];
  for (int i = 0; i < 3; i++) atom_setfloat(r + i, (double)(short)atom_getlong(av + i));
  atom_setfloat(r + 3, 0);
  dictionary_appendatoms(d, SYM("patching_rect"), 4, r);
  if (ac > 3) {
    long word = (long)atom_getlong(av + 3);
    double size = fontinfo_getsize((short)(word & 0xFFFF));
    t_symbol *name = nullptr;
    if (p && object_classname(p) == SYM("jpatcher"))
      jpatcher_getboxfont((t_jpatcher *)p, (short)((word >> 16) & 0xFFFF), &size, &name);
    else name = fontinfo_getname((short)((word >> 16) & 0xFFFF));
    if (name) dictionary_appendsym(d, SYM("fontname"), name);
    dictionary_appendfloat(d, SYM("fontsize"), size);
  }
  if (p && object_classname(p) == SYM("jpatcher"))
    dictionary_appendlong(d, SYM("linecount"), (t_atom_long)(t_ptr_int)object_method(p, SYM("getlinecount")));
  if (ac <= 4) return;
  t_atombuf *ab = atombuf_new(ac - 4, av + 4);
  t_handle h = ab ? sysmem_newhandle(0) : nullptr;
  long len = 0;
  if (ab && h) {
    atombuf_set(ab, 0, 0);
    if (atombuf_totext(ab, h, &len) == 0 && len > 0) {
      std::string text(*h, (size_t)len);
      dictionary_appendstring(d, SYM("text"), text.c_str());
    }
  }
  if (h) sysmem_freehandle(h);
  if (ab) atombuf_free(ab);
}

t_zek_err text_get(t_jmessage *x, void *, long *ac, t_atom **av) {
  if (!ac || !av) return -1;
  critical_enter(0);
  t_atombuf *ab = x->j_box.b_binbuf;
  long n = ab ? ab->a_argc : 0;
  if (*av == nullptr || *ac < n) {
    if (*av) sysmem_freeptr(*av);
    *av = (t_atom *)sysmem_newptr((n > 0 ? n : 1) * (long)sizeof(t_atom));
  }
  if (*av && n) atombuf_save(ab, *av, n);
  critical_exit(0);
  if (!*av) return -1;
  *ac = n;
  return 0;
}

t_zek_err text_set(t_jmessage *x, void *, long ac, t_atom *av) {
  store(x, nullptr, ac, av);
  return 0;
}

t_zek_err fixwidth_set(t_jmessage *x, void *, long ac, t_atom *av) {
  x->j_fixwidth = ac > 0 && av ? atom_getlong(av) != 0 : 0;
  if (x->j_fixwidth && x->j_box.b_textfield) jbox_bfixwidth(&x->j_box, SYM("fixwidth"), 0, nullptr);
  return 0;
}

t_zek_err bg_get(t_jmessage *x, void *, long *ac, t_atom **av) {
  if (!ac || !av) return -1;
  if (*av == nullptr || *ac < 4) {
    if (*av) sysmem_freeptr(*av);
    *av = (t_atom *)sysmem_newptr(4 * (long)sizeof(t_atom));
    if (!*av) return -1;
  }
  *ac = 4;
  atom_setfloat(*av, x->j_bgcolor.red);
  atom_setfloat(*av + 1, x->j_bgcolor.green);
  atom_setfloat(*av + 2, x->j_bgcolor.blue);
  atom_setfloat(*av + 3, x->j_bgcolor.alpha);
  return 0;
}

t_zek_err bg_set(t_jmessage *x, void *, long ac, t_atom *av) {
  double *f[4] = {&x->j_bgcolor.red, &x->j_bgcolor.green, &x->j_bgcolor.blue, &x->j_bgcolor.alpha};
  for (long i = 0; i < ac && i < 4 && av; i++) *f[i] = atom_getfloat(av + i);
  jbox_redraw(&x->j_box);
  return 0;
}

}  // namespace

extern "C" void *jmessage_new(t_symbol *, long ac, t_atom *av) {
  t_dictionary *d = (t_dictionary *)object_dictionaryarg(ac, av);
  if (!d || !s_jmessage_class) return nullptr;
  auto *x = (t_jmessage *)object_alloc(s_jmessage_class);
  if (!x) return nullptr;
  x->j_bgcolor = {0.867, 0.867, 0.867, 1};
  x->j_fixwidth = 0;
  x->j_pressed = 0;
  jbox_new(&x->j_box, MESSAGE_BOXFLAGS, ac, av);
  x->j_box.b_firstin = (t_object *)x;
  x->j_proxy = proxy_new(x, 1, &x->j_in);
  x->j_out = outlet_new(x, nullptr);
  x->j_update = qelem_new(x, (method)update_tick);
  if (t_object *tf = x->j_box.b_textfield) {
    /* a click sends the message; it does not start editing */
    textfield_set_editonclick(tf, 0);
    object_attr_setchar(tf, SYM("editwhenunlocked"), 0);
  }
  attr_dictionary_process(x, d);
  jbox_ready(&x->j_box);
  return x;
}

extern "C" void jmessage_free(t_jmessage *x) {
  if (x->j_update) qelem_free(x->j_update);
  x->j_update = nullptr;
  if (x->j_proxy) object_free(x->j_proxy);
  x->j_proxy = nullptr;
  jbox_free(&x->j_box);
}

extern "C" void jmessage_initclass(void) {
  if (s_jmessage_class) return;
  t_class *c = class_new("message", (method)jmessage_new, (method)jmessage_free, (long)sizeof(t_jmessage), nullptr,
                         ATOM_VARIABLE, 0);
  c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, MESSAGE_BOXCLASSFLAGS);
  class_addmethod(c, (method)jmessage_bang, "bang", 0);
  class_addmethod(c, (method)jmessage_int, "int", ATOM_LONG, 0);
  class_addmethod(c, (method)jmessage_float, "float", ATOM_FLOAT, 0);
  class_addmethod(c, (method)jmessage_list, "list", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)jmessage_anything, "anything", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)jmessage_set, "set", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)jmessage_append, "append", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)jmessage_prepend, "prepend", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)jmessage_get, "get", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jmessage_enter, "enter", 0);
  class_addmethod(c, (method)jmessage_stdargs, "stdargs", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jmessage_assist, "assist", ATOM_UNTYPED, 0);
  jbox_addmethod(c, jbox_msg::mousedown, jmessage_mousedown);
  jbox_addmethod(c, jbox_msg::mouseup, jmessage_mouseup);
  jbox_addmethod(c, jbox_msg::paint, jmessage_paint);
  jbox_addmethod(c, jbox_msg::getdrawparams, jmessage_getdrawparams);

  /* the box writes its text itself; a dictionary's "text" is read by the
     box, not applied again as this attribute */
  class_addattr(c, attribute_new("text", SYM("atom"), ATTR_NODICTIONARY, (method)text_get, (method)text_set));
  class_attr_addattr_parse(c, "text", "label", SYM("symbol"), 0, "Text");
  class_addattr(c, attr_offset_new("fixwidth", SYM("long"), 0, nullptr, (method)fixwidth_set,
                                   (long)offsetof(t_jmessage, j_fixwidth)));
  class_attr_addattr_parse(c, "fixwidth", "save", SYM("long"), 0, "1");
  class_attr_addattr_parse(c, "fixwidth", "default", SYM("long"), 0, "0");
  class_attr_addattr_parse(c, "fixwidth", "style", SYM("symbol"), 0, "onoff");
  class_attr_addattr_parse(c, "fixwidth", "label", SYM("symbol"), 0, "Fit Width to Text");
  class_addattr(c, attr_offset_array_new("bgcolor", SYM("float64"), 4, 0, (method)bg_get, (method)bg_set, 0,
                                         (long)offsetof(t_jmessage, j_bgcolor)));
  class_attr_addattr_parse(c, "bgcolor", "default", SYM("float64"), 0, "0.867 0.867 0.867 1.");
  class_attr_addattr_parse(c, "bgcolor", "save", SYM("long"), 0, "1");
  class_attr_addattr_parse(c, "bgcolor", "paint", SYM("long"), 0, "1");
  class_attr_addattr_parse(c, "bgcolor", "style", SYM("symbol"), 0, "rgba");
  class_attr_addattr_parse(c, "bgcolor", "label", SYM("symbol"), 0, "Background Color");
  class_attr_addattr_parse(c, "bgcolor", "category", SYM("symbol"), 0, "Color");
  class_attr_addattr_parse(c, "patching_rect", "default", SYM("float64"), 0, "0. 0. 50. 0.");
  class_attr_addattr_parse(c, "textcolor", "defaultname", SYM("float64"), 0, "0. 0. 0. 1.");
  class_register(SYM("box"), c);
  s_jmessage_class = c;
}
