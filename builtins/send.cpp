/* send and receive: thin clients of the named hub.  A receive's outlet is
   itself connected to the hub's (or its scheduler's peer's) outlet, so a
   message reaches the receive's cords with no method of ours.  "set" on
   a receive runs on the main thread. */
#include <vector>

#include "builtins/builtins.h"
#include "zek/zek_through.h"

using builtins::assist_write;

namespace {

// hub is a reference taken with through_new and given back in send_free. listener is the device
// found from the enclosing patcher, or null when there is none.
struct t_send {
  t_object ob;
  t_through *hub;
  t_scheduler *sched;
  t_object *listener;
};

struct t_receive {
  t_object ob;
  t_outlet *out;
  t_through *hub;
  t_scheduler *sched;
  short unnamed;
};

t_messlist *s_send_class, *s_receive_class;

// The handlers differ only in the kind of message. The 0 is the flags argument, where send_preset
// passes THROUGH_FLAG_PRESET.
void send_bang(t_send *x) { through_scheduler_bang(x->hub, x->sched, x->listener, 0); }
void send_int(t_send *x, long n) { through_scheduler_int(x->hub, x->sched, x->listener, 0, n); }
void send_float(t_send *x, double f) { through_scheduler_float(x->hub, x->sched, x->listener, 0, f); }
void send_list(t_send *x, t_symbol *s, long ac, t_atom *av) {
  through_scheduler_list(x->hub, x->sched, x->listener, 0, s, ac, av);
}
void send_anything(t_send *x, t_symbol *s, long ac, t_atom *av) {
  through_scheduler_anything(x->hub, x->sched, x->listener, 0, s, ac, av);
}

/* The receives append their lines to a private list; the lines are then
   stored under this send's name, so recalling them goes through it. */
void send_preset(t_send *x) {
  t_symbol *key = gensym("_preset");
  t_object *prev = key->s_thing;
  t_binbuf *tmp = binbuf_new();
  if (!tmp) return;
  // For the length of this one call the _preset symbol points at the private binbuf, so whatever
  // looks up that symbol writes there. The previous binding is put back straight afterwards,
  // before the binbuf is freed, so the symbol is never left pointing at released memory.
  key->s_thing = (t_object *)tmp;
  through_scheduler_anything(x->hub, x->sched, x->listener, THROUGH_FLAG_PRESET, gensym("preset"), 0,
                             nullptr);
  key->s_thing = prev;
  // With no binbuf bound beforehand there is nowhere to store the lines, and they are discarded.
  if (prev) {
    std::vector<t_atom> msg;
    long ti = 0, doff = 0;
    t_atom a;
    auto flush = [&] {
      if (msg.empty()) return;
      // The first two atoms of each line are overwritten with this object and the word send; the
      // rest stays. A line of the atoms A B 5 is stored as this send, send, 5.
      atom_setobj(&msg[0], x);
      if (msg.size() > 1) atom_setsym(&msg[1], gensym("send"));
      binbuf_insert((t_binbuf *)prev, nullptr, (short)(msg.size() > SHRT_MAX ? SHRT_MAX : msg.size()),
                    msg.data());
      msg.clear();
    };
    // ti and doff carry the read position from call to call, and a nonzero result ends the loop.
    // Semicolons delimit lines and are not copied, and flush ignores empty lines.
    while (binbuf_getatom(tmp, &ti, &doff, &a) == 0) {
      if (a.a_type == ATOM_SEMICOLON) flush();
      else msg.push_back(a);
    }
    // Stores a last line that had no closing semicolon.
    flush();
  }
  freeobject(tmp);
}

// Takes a plain t_object because both classes register it for dblclick.
void send_nothing(t_object *) {}
long send_checkin(t_object *) { return 0; }

void send_assist(t_send *x, void *, long kind, long, char *text) {
  if (kind == builtins::ASSIST_INLET)
    assist_write(text, "Message to Send to receive %s", x->hub ? x->hub->t_name->s_name : "");
}

void send_free(t_send *x) {
  // hub is null when send_new could not get one and frees the box.
  if (x->hub) through_detach(x->hub);
  x->hub = nullptr;
}

void send_define(void *) {
  c_new(gensym("send"), (method)send_free, (short)sizeof(t_send), 0, 0);
  addbang((method)send_bang);
  addint((method)send_int);
  addfloat((method)send_float);
  addmess((method)send_list, "list", ATOM_VARIABLE, 0);
  addanything((method)send_anything);
  addmess((method)send_preset, "preset", 0);
  addmess((method)send_nothing, "dblclick", ATOM_UNTYPED, 0);
  addmess((method)send_checkin, "checkin", ATOM_UNTYPED, 0);
  addmess((method)send_assist, "assist", ATOM_UNTYPED, 0);
}

/* ---- receive ------------------------------------------------------------ */

void receive_leave(t_receive *x) {
  // Having no hub is a normal state: an unnamed receive, one cleared by set, or one whose creation
  // failed.
  if (!x->hub) return;
  // The outlet is removed while the reference is still held, using the same scheduler it was added
  // with. Clearing hub then makes a repeated call do nothing.
  through_rm(x->hub, x->sched, (t_object *)x->out);
  through_detach(x->hub);
  x->hub = nullptr;
}

void receive_doset(t_receive *x, t_symbol *, short ac, t_atom *av) {
  // A missing or non-symbol argument counts as the empty name, which disconnects the receive.
  t_symbol *name = ac > 0 && av[0].a_type == ATOM_SYMBOL ? av[0].a_w.w_sym : ps_nothing;
  // Setting the current name again keeps the existing connection untouched.
  if (x->hub && name == x->hub->t_name) return;
  if (name == ps_nothing) {
    receive_leave(x);
    return;
  }
  // The new hub is obtained before the old one is left, so if that fails the receive stays
  // connected where it was.
  t_through *h = through_new(name);
  if (!h) return;
  receive_leave(x);
  x->hub = h;
  through_add(h, x->sched, (t_object *)x->out);
}

void receive_set(t_receive *x, t_symbol *s, long ac, t_atom *av) {
  defer(x, (method)receive_doset, s, (short)(ac > SHRT_MAX ? SHRT_MAX : ac), av);
}

void receive_assist(t_receive *x, void *, long kind, long, char *text) {
  if (kind == builtins::ASSIST_INLET)
    assist_write(text, "set Changes Receive Source (currently %s)",
                 x->hub ? x->hub->t_name->s_name : "not assigned");
  else if (x->hub)
    assist_write(text, "Message Received from send %s", x->hub->t_name->s_name);
  else
    assist_write(text, "Message Received from send ");
}

void receive_free(t_receive *x) { receive_leave(x); }

void receive_define(void *) {
  c_new(gensym("receive"), (method)receive_free, (short)sizeof(t_receive), 0, 0);
  addmess((method)receive_set, "set", ATOM_VARIABLE, 0);
  addmess((method)send_nothing, "dblclick", ATOM_UNTYPED, 0);
  addmess((method)receive_assist, "assist", ATOM_UNTYPED, 0);
}

}  // namespace

extern "C" void *send_new(t_symbol *name) {
  t_send *x = (t_send *)box_obj_new(&s_send_class, send_define);
  if (!x) return nullptr;
  // Cleared before any step that can fail, because send_free reads hub.
  x->hub = nullptr;
  x->listener = nullptr;
  t_object *patcher = nullptr, *device = nullptr;
  // Both lookups must succeed, first the patcher from this box and then the device from that
  // patcher; otherwise listener stays null.
  if (object_obex_lookup(x, gensym("#P"), &patcher) == 0 && patcher &&
      object_obex_lookup(patcher, gensym("##plugdevice##"), &device) == 0)
    x->listener = device;
  x->sched = scheduler_fromobject(&x->ob);
  // A send without a name still gets a hub, the one for the empty name, whereas an unnamed receive
  // has none.
  x->hub = through_new(name ? name : ps_nothing);
  if (!x->hub) {
    freeobject(x);
    return nullptr;
  }
  return x;
}

extern "C" void *receive_new(t_symbol *name) {
  t_receive *x = (t_receive *)box_obj_new(&s_receive_class, receive_define);
  if (!x) return nullptr;
  x->hub = nullptr;
  x->sched = nullptr;
  const bool named = name && name != ps_nothing;
  x->unnamed = named ? 0 : 1;
  if (named) {
    x->hub = through_new(name);
    // hub is null here, so the free method returns at once and does not touch the outlet, which
    // has not been made yet.
    if (!x->hub) {
      freeobject(x);
      return nullptr;
    }
  }
  /* only an unnamed receive shows an inlet */
  ((t_class *)s_receive_class[0].m_sym)->c_noinlet = named ? 1 : 0;
  // The outlet has to exist before through_add, since it is the outlet itself that is connected to
  // the hub.
  x->out = outlet_new(x, nullptr);
  if (named) {
    // Kept in the box because receive_leave must pass the same scheduler to through_rm.
    x->sched = scheduler_fromobject(&x->ob);
    through_add(x->hub, x->sched, (t_object *)x->out);
  }
  return x;
}
