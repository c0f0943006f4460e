/* tempogate and qlim: lets a message through at most once per threshold;
   messages arriving sooner are held, each replacing the last, and the one
   held when the threshold passes goes out.  The held message stays held
   after it is sent.  qlim sends on the main thread.  Output goes from a
   copy, so a message fed back during output may replace the held one. */
#include <cstddef>
#include <cstring>

#include "plugins/common/ext_common.h"

namespace {

// Passes on the newest message no faster than a set interval. Input at the left inlet is copied by
// hold, then limit schedules the threshold, whose task tempogate_tick outputs directly or through
// a qelem; tempogate_send rebuilds the message from its atoms. Numbers, lists and other messages
// at the right inlet set the threshold instead. Scheduling happens only after hold succeeds, so
// the tick finds the new message in place.
enum { TEMPOGATE_INLINE = 2048 };

// held points at inlineatoms while heldcount is at most TEMPOGATE_INLINE, and at a block of its
// own above that. heldcount includes the selector; 0 means nothing has arrived yet.
struct t_tempogate {
  t_object ob;
  void *obex;
  t_outlet *out;
  void *proxy;
  int32_t inletnum;
  t_atom *held; /* the standing array below, or allocated for longer messages */
  /* 2048 atoms are 32 KB here, past the class record's 16-bit instance
     size, so the standing array is allocated with the object */
  t_atom *inlineatoms;
  long heldcount;
  t_timeobject *threshold;
  t_timeobject *quantize;
  t_symbol *creationname;
  t_qelem *qelem;
};

t_symbol *sym_bang, *sym_list, *ps_threshold, *ps_quantize, *ps_qlim, *ps_defer;

void release_held(t_tempogate *x) {
  if (x->held && x->held != x->inlineatoms) sysmem_freeptr(x->held);
  x->held = x->inlineatoms;
}

/* Stores sel (when given) and the atoms; false when no room could be had,
   the old message then staying held. */
bool hold(t_tempogate *x, t_symbol *sel, long ac, const t_atom *av) {
  long n = ac + (sel ? 1 : 0);
  // An equal count means the present room fits, so a stream of 3000-atom lists reuses one block. A
  // 10-atom list after them frees it and returns to the standing array.
  if (n != x->heldcount) {
    t_atom *room = x->inlineatoms;
    if (n > TEMPOGATE_INLINE) {
      room = (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom));
      if (!room) {
        object_error(&x->ob, "out of memory holding %ld atoms", n);
        return false;
      }
    }
    release_held(x);
    x->held = room;
    x->heldcount = n;
  }
  t_atom *dst = x->held;
  if (sel) atom_setsym(dst++, sel);
  if (ac > 0) memcpy(dst, av, (size_t)ac * sizeof(t_atom));
  return true;
}

// Needs n of at least 1. A held bang is one symbol atom and leaves as the message bang; foo 1 2 is
// three atoms and leaves as foo with two arguments; 1 2 3 leaves as a list.
void tempogate_send(t_tempogate *x, long n, t_atom *av) {
  if (n == 1) {
    switch (atom_gettype(av)) {
      case ATOM_LONG: outlet_int(x->out, atom_getlong(av)); return;
      case ATOM_FLOAT: outlet_float(x->out, atom_getfloat(av)); return;
      case ATOM_SYMBOL: outlet_anything(x->out, atom_getsym(av), 0, nullptr); return;
      default: return;
    }
  }
  if (atom_gettype(av) == ATOM_SYMBOL) outlet_anything(x->out, atom_getsym(av), (short)(n - 1), av + 1);
  else outlet_list(x->out, sym_list, (short)n, av);
}

void tempogate_output(t_tempogate *x) {
  long n = x->heldcount;
  if (n <= 0) return;
  t_atom fixed[256];
  // Up to 256 atoms fit on the stack; longer messages get allocated room, which atom_dynamic_end
  // releases.
  t_atom *copy = atom_dynamic_start(fixed, 256, n);
  if (!copy) return;
  memcpy(copy, x->held, (size_t)n * sizeof(t_atom));
  tempogate_send(x, n, copy);
  atom_dynamic_end(fixed, copy);
}

void tempogate_tick(t_tempogate *x, t_ptr_int defer) {
  if (x->heldcount == 0) return;
  // The qelem runs tempogate_output later, and held is read only then, so a message arriving in
  // between is the one sent.
  if (defer) qelem_set(x->qelem);
  else tempogate_output(x);
}

void limit(t_tempogate *x) { time_schedule_limit(x->threshold, x->quantize); }

void tempogate_bang(t_tempogate *x) {
  if (hold(x, sym_bang, 0, nullptr)) limit(x);
}

void tempogate_int(t_tempogate *x, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  if (proxy_getinlet(&x->ob) != 0) time_setvalue(x->threshold, nullptr, 1, &a);
  else if (hold(x, nullptr, 1, &a)) limit(x);
}

void tempogate_float(t_tempogate *x, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  if (proxy_getinlet(&x->ob) != 0) time_setvalue(x->threshold, nullptr, 1, &a);
  else if (hold(x, nullptr, 1, &a)) limit(x);
}

void tempogate_list(t_tempogate *x, t_symbol *, long ac, t_atom *av) {
  // The right inlet takes the whole list as a time value. An empty list at the left is ignored, so
  // a held message has at least one atom.
  if (proxy_getinlet(&x->ob) != 0) time_setvalue(x->threshold, nullptr, ac, av);
  else if (ac > 0 && hold(x, nullptr, ac, av)) limit(x);
}

void tempogate_anything(t_tempogate *x, t_symbol *s, long ac, t_atom *av) {
  // The selector is passed along because a time value such as 4n arrives as a symbol.
  if (proxy_getinlet(&x->ob) != 0) time_setvalue(x->threshold, s, ac, av);
  else if (hold(x, s, ac, av)) limit(x);
}

void tempogate_assist(t_tempogate *, void *, long kind, long index, char *dst) {
  if (!dst) return;
  const char *text = kind == 1 ? (index == 0 ? "Incoming Continuous Value"
                                             : "Sets Output Interval to Send Input")
                               : "Speed-limited Output of Incoming Values";
  strncpy_zero(dst, text, 512);
}

void tempogate_inletinfo(t_tempogate *, void *, long index, char *cold) {
  if (index == 1 && cold) *cold = 1;
}

void tempogate_helpname(t_tempogate *x, char *dst) {
  if (dst) strncpy_zero(dst, x->creationname->s_name, 256);
}

void *tempogate_new(t_symbol *s, long ac, t_atom *av) {
  t_class *c = class_findbyname(gensym("box"), s);
  t_tempogate *x = c ? (t_tempogate *)object_alloc(c) : nullptr;
  if (!x) return nullptr;
  x->inlineatoms = (t_atom *)sysmem_newptr(TEMPOGATE_INLINE * (long)sizeof(t_atom));
  if (!x->inlineatoms) {
    object_error(&x->ob, "out of memory");
    object_free(x);
    return nullptr;
  }
  x->held = x->inlineatoms;
  x->heldcount = 0;
  x->proxy = proxy_new(x, 1, &x->inletnum);
  x->out = outlet_new(x, nullptr);
  // tempogate_tick is the threshold's task; quantize has none and is only handed to
  // time_schedule_limit.
  x->threshold = time_new(&x->ob, ps_threshold, (method)tempogate_tick, 48);
  x->quantize = time_new(&x->ob, ps_quantize, nullptr, 2);
  x->qelem = qelem_new(x, (method)tempogate_output);
  t_atom zero;
  atom_setlong(&zero, 0);
  // Only arguments ahead of the first @attribute count here, so an attribute name is not taken for
  // the threshold.
  if (attr_args_offset((short)ac, av) > 0) time_setvalue(x->threshold, nullptr, 1, av);
  else time_setvalue(x->threshold, nullptr, 1, &zero);
  time_setvalue(x->quantize, nullptr, 1, &zero);
  // Comes before attr_args_process, so an attribute typed in the box can override this default.
  if (s == ps_qlim) object_attr_setlong(x, ps_defer, 1);
  x->creationname = s;
  attr_args_process(x, (short)ac, av);
  return x;
}

void tempogate_free(t_tempogate *x) {
  if (x->qelem) qelem_free(x->qelem);
  time_stop(x->threshold);
  if (x->threshold) object_free(x->threshold);
  if (x->quantize) object_free(x->quantize);
  // Runs once the qelem and time objects are gone, since their callbacks read held. It frees only
  // a separate block, so the standing array is freed once, below.
  release_held(x);
  if (x->inlineatoms) sysmem_freeptr(x->inlineatoms);
  if (x->proxy) object_free(x->proxy);
}

}  // namespace

ZEK_EXT_MAIN(bundle) {
  (void)bundle;
  // These symbols must be set before an object is made, as tempogate_new compares its name with
  // ps_qlim and names its time objects with others.
  sym_bang = gensym("bang");
  sym_list = gensym("list");
  ps_threshold = gensym("threshold");
  ps_quantize = gensym("quantize");
  ps_qlim = gensym("qlim");
  ps_defer = gensym("defer");
  t_class *c = class_new("tempogate", (method)tempogate_new, (method)tempogate_free,
                         (long)sizeof(t_tempogate), nullptr, ATOM_VARIABLE, 0);
  class_obexoffset_set(c, (long)offsetof(t_tempogate, obex));
  class_addmethod(c, (method)tempogate_bang, "bang", 0);
  class_addmethod(c, (method)tempogate_int, "int", ATOM_LONG, 0);
  class_addmethod(c, (method)tempogate_float, "float", ATOM_FLOAT, 0);
  class_addmethod(c, (method)tempogate_list, "list", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)tempogate_anything, "anything", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)tempogate_assist, "assist", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)tempogate_inletinfo, "inletinfo", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)tempogate_helpname, "helpname", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)object_obex_quickref, "quickref", ATOM_UNTYPED, 0);
  class_time_addattr(c, "threshold", "Time Threshold", 48);
  class_time_addattr(c, "quantize", "Quantization", 2);
  alias("qlim");
  class_register(gensym("box"), c);
  return 0;
}
