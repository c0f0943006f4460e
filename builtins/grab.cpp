/* grab: sends a message to another object and catches that object's
   output in its own result outlets for the length of the call.  The
   target is whatever its grab outlet is connected to, else an object or
   hub bound to a name.  Also patchbox, the legacy box-argument helper. */
#include "builtins/builtins.h"
#include "zek/zek_through.h"

using builtins::assist_write;

namespace {

struct t_grab {
  t_object ob;
  t_symbol *name;
  t_through *hub;        /* cached target hub (or peer), found once */
  t_outlet *grabout;     /* rightmost; only when no name was given */
  t_outlet *first;       /* leftmost result outlet */
  long count;
  t_scheduler *sched;
};

t_messlist *s_grab_class;

void grab_send(t_grab *x, t_symbol *s, long ac, t_atom *av) {
  short n = (short)(ac < 0 ? 0 : ac > SHRT_MAX ? SHRT_MAX : ac);
  if (x->grabout) {
    outlet_substmess(x->grabout, x->first, s, n, av);
    return;
  }
  t_object *thing = x->name ? x->name->s_thing : nullptr;
  if (!thing) return;
  if (!through_is(thing)) {
    if (object_valid(thing)) substmess(thing, nullptr, x->first, s, n, av);
    return;
  }
  if (!x->hub) x->hub = x->sched ? through_findpeer((t_through *)thing, x->sched) : (t_through *)thing;
  if (x->hub) outlet_fanmess(x->hub->t_out, x->first, s, n, av);
}

void grab_bang(t_grab *x) { grab_send(x, ps_bang, 0, nullptr); }
void grab_int(t_grab *x, long v) {
  t_atom a;
  atom_setlong(&a, v);
  grab_send(x, ps_int, 1, &a);
}
void grab_float(t_grab *x, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  grab_send(x, ps_float, 1, &a);
}
void grab_list(t_grab *x, t_symbol *, long ac, t_atom *av) { grab_send(x, ps_list, ac, av); }
void grab_anything(t_grab *x, t_symbol *s, long ac, t_atom *av) { grab_send(x, s, ac, av); }

void grab_set(t_grab *x, t_symbol *s) {
  x->name = s;
  x->hub = nullptr;
}

void grab_assist(t_grab *x, void *, long kind, long index, char *text) {
  if (kind == builtins::ASSIST_INLET) assist_write(text, "Message to Send to Object");
  else if (x->grabout && index == x->count) assist_write(text, "Connect to Object That Will Receive Message");
  else assist_write(text, "Result of Remote Message");
}

void grab_define(void *) {
  c_new(gensym("grab"), nullptr, (short)sizeof(t_grab), 0, 0);
  addbang((method)grab_bang);
  addint((method)grab_int);
  addfloat((method)grab_float);
  addmess((method)grab_list, "list", ATOM_VARIABLE, 0);
  addmess((method)grab_set, "set", ATOM_SYMBOL, 0);
  addanything((method)grab_anything);
  addmess((method)grab_assist, "assist", ATOM_UNTYPED, 0);
}

}  // namespace

extern "C" void *grab_new(long count, t_symbol *name) {
  t_grab *x = (t_grab *)box_obj_new(&s_grab_class, grab_define);
  if (!x) return nullptr;
  enum { GRAB_MAXOUTLETS = 256 };
  if (count < 1) count = 1;
  if (count > GRAB_MAXOUTLETS) count = GRAB_MAXOUTLETS;
  x->count = count;
  x->hub = nullptr;
  x->name = name && name != ps_nothing ? name : nullptr;
  x->grabout = x->name ? nullptr : outlet_new(x, nullptr);
  for (long i = 0; i < count; i++) x->first = outlet_new(x, nullptr);
  x->sched = scheduler_fromobject(&x->ob);
  return x;
}

extern "C" void *patchbox(void *patcher, patchbox_ctor ctor, short argc, t_atom *argv, long dflt) {
  if (!ctor) return nullptr;
  auto arg = [&](int i, long otherwise) {
    return i < argc && argv && argv[i].a_type == ATOM_LONG ? (long)argv[i].a_w.w_long : otherwise;
  };
  bool pos = argc >= 2 && argv && argv[0].a_type == ATOM_LONG && argv[1].a_type == ATOM_LONG;
  return ctor(patcher, pos ? argv[0].a_w.w_long : 50, pos ? argv[1].a_w.w_long : 50, arg(2, dflt), arg(3, 0),
              arg(4, 0), arg(5, 0), arg(6, 0), arg(7, 0));
}
