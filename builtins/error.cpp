/* Error subscribers and the error box.  Every posted error reaches the
   subscribers as "error" with its words, in the posting thread and under
   the lockout.  One recursive mutex guards the list and is held through a
   dispatch, so a box cannot be freed on one thread while another thread
   is delivering to it; a subscriber may post, subscribe or unsubscribe
   from inside its own delivery.  An idle dispatch takes no lock. */
#include <atomic>
#include <mutex>
#include <vector>

#include "builtins/builtins.h"
#include "zek/zek_through.h"
#include "zek/zek.h"
#include "zek/zek_dialogs.h"
#include "kernel/text/console_sink.h"


namespace {

struct Subscriber {
  t_object *obj;
  Subscriber *next;
};

std::recursive_mutex g_error_mutex;
Subscriber *g_subscribers; /* newest first; guarded by g_error_mutex */
std::atomic<long> g_subscriber_count{0};

/* A formatted error holds at most 2048 bytes, so at most 1025 words; one
   more for the poster's name. */
enum { ERROR_MAXATOMS = 1100 };

bool subscribed(t_object *x) {
  for (Subscriber *n = g_subscribers; n; n = n->next)
    if (n->obj == x) return true;
  return false;
}

t_symbol *poster_name(t_object *x) {
  return postrow_refname(x);
}

struct t_errorbox {
  t_object ob;
  t_outlet *out;
  char listening;
};

t_messlist *s_error_class;

void errorbox_int(t_errorbox *x, long n) {
  char want = n != 0;
  if (want == x->listening) return;
  x->listening = want;
  if (want) error_subscribe(&x->ob);
  else error_unsubscribe(&x->ob);
}
void errorbox_float(t_errorbox *x, double f) { errorbox_int(x, builtins::trunc_long(f)); }
void errorbox_error(t_errorbox *x, t_symbol *s, long ac, t_atom *av) {
  outlet_anything(x->out, s, (short)(ac > SHRT_MAX ? SHRT_MAX : ac), av);
}
void errorbox_assist(t_errorbox *, void *, long kind, long, char *text) {
  builtins::assist_write(text, kind == builtins::ASSIST_INLET ? " 1 Turns Error Listening On, 0 Turns It Off"
                                                              : " Error Message Output");
}
void errorbox_free(t_errorbox *x) {
  if (x->listening) error_unsubscribe(&x->ob);
  x->listening = 0;
}

void errorbox_define(void *) {
  c_new(gensym("error"), (method)errorbox_free, (short)sizeof(t_errorbox), 0, 0);
  addint((method)errorbox_int);
  addfloat((method)errorbox_float);
  addmess((method)errorbox_error, "error", ATOM_VARIABLE, 0);
  addmess((method)errorbox_assist, "assist", ATOM_UNTYPED, 0);
}

}  // namespace

extern "C" void error_subscribe(t_object *x) {
  if (!x) return;
  Subscriber *n = (Subscriber *)sysmem_newptr(sizeof(Subscriber));
  if (!n) return;
  std::lock_guard<std::recursive_mutex> lock(g_error_mutex);
  n->obj = x;
  n->next = g_subscribers;
  g_subscribers = n;
  g_subscriber_count.fetch_add(1, std::memory_order_release);
}

extern "C" void error_unsubscribe(t_object *x) {
  Subscriber *gone = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(g_error_mutex);
    for (Subscriber **pp = &g_subscribers; *pp; pp = &(*pp)->next) {
      if ((*pp)->obj == x) {
        gone = *pp;
        *pp = gone->next;
        g_subscriber_count.fetch_sub(1, std::memory_order_release);
        break;
      }
    }
  }
  if (gone) sysmem_freeptr(gone);
}

extern "C" void error_dispatch(t_object *x, const char *text) {
  if (g_subscriber_count.load(std::memory_order_acquire) == 0 || !text) return;
  /* errors are rare: their atoms live on the heap, sized to any text */
  std::vector<t_atom> av(ERROR_MAXATOMS);
  long ac = 0;
  if (x) {
    char prefix[1024];
    t_symbol *name = poster_name(x);
    snprintf(prefix, sizeof prefix, "%s:", name ? name->s_name : "");
    atom_setsym(&av[(size_t)ac++], gensym(prefix));
  }
  long words = 0;
  text_toatoms_n(text, &words, av.data() + ac, ERROR_MAXATOMS - ac);
  ac += words;
  static t_symbol *s_error = gensym("error");
  std::lock_guard<std::recursive_mutex> lock(g_error_mutex);
  /* a delivery may unsubscribe anyone: collect first, then check each
     one is still subscribed before handing it the message */
  std::vector<t_object *> targets;
  for (Subscriber *n = g_subscribers; n; n = n->next) targets.push_back(n->obj);
  short old = lockout_set(1);
  for (t_object *t : targets)
    if (subscribed(t)) typedmess(t, s_error, (short)ac, av.data());
  lockout_set(old);
}

extern "C" void *error_new(long listen) {
  t_errorbox *x = (t_errorbox *)box_obj_new(&s_error_class, errorbox_define);
  if (!x) return nullptr;
  x->out = outlet_new(x, nullptr);
  x->listening = 0;
  if (listen) errorbox_int(x, 1);
  return x;
}
