/* send~: copies its input, vector by vector, into a buffer of its own that
   receive~ objects of the same name read.  All send~ objects of a name
   form a list bound to the name's symbol, newest first.

   The list is changed only on the main thread (at dsp, by a rename, in
   the destructor), never by the perform routine: a rename requested while
   audio runs is carried out by a main-thread task, and a record leaves a
   list before the audio thread is waited past (sendsig::quiesce). */
#include <cstddef>
#include <cstring>

#include "plugins/common/ext_common.h"
#include "plugins/send~/sendsig.h"

using sendsig::t_sigsend;
using sendsig::ld;
using sendsig::ldr;
using sendsig::st;
using sendsig::str;

namespace {

t_class *s_send_class;

struct t_send_extra {
  t_qelem *relink; /* applies a pending name on the main thread */
  t_qelem *clear;  /* runs a clear requested off the main thread */
  t_symbol *link;  /* the link name of the current name, made on the main
                      thread so the audio thread never builds a symbol */
};

/* Kept beside the record, which must keep the shared layout. */
struct t_send {
  t_sigsend s;
  t_send_extra e;
};

t_symbol *link_of(t_sigsend *x) { return ld(((t_send *)x)->e.link); }

void set_name(t_sigsend *x, t_symbol *s) {
  x->name = s;
  st(((t_send *)x)->e.link, sendsig::link_name(x->iface, s));
}

bool in_list(t_sigsend *head, t_sigsend *x) {
  for (t_sigsend *s = head; s; s = ld(s->next))
    if (s == x) return true;
  return false;
}

void send_link(t_sigsend *x, t_symbol *link) {
  t_object *bound = ld(link->s_thing);
  t_sigsend *head = sendsig::head_of(link);
  if (bound && !head) {
    object_error((t_object *)x, "%s: symbol in use", link->s_name);
    return;
  }
  if (in_list(head, x)) return;
  st(x->next, head);
  str(x->tag, (int32_t)sendsig::TAG);
  str(x->zeroed, 0);
  st(link->s_thing, (t_object *)x);
}

/* Takes x out of the list; the caller waits past the audio thread before
   x's links or buffer change again. */
void send_unlink(t_sigsend *x, t_symbol *link) {
  t_sigsend *head = sendsig::head_of(link);
  if (!head) return;
  if (head == x) {
    t_sigsend *next = ld(x->next);
    if (next) str(next->tag, (int32_t)sendsig::TAG);
    st(link->s_thing, (t_object *)next);
  } else {
    for (t_sigsend *s = head; s; s = ld(s->next)) {
      if (ld(s->next) == x) {
        st(s->next, ld(x->next));
        break;
      }
    }
  }
  str(x->tag, 0);
}

/* Gives s a cleared buffer of m samples.  A buffer a receiver may be
   reading is withdrawn and waited past before it is freed. */
void send_resize(t_sigsend *s, int32_t m) {
  float *old = ld(s->buffer);
  if (old) {
    st(s->buffer, (float *)nullptr);
    sendsig::quiesce();
    sysmem_freeptr(old);
  }
  float *b = (float *)sysmem_newptrclear((long)m * (long)sizeof(float));
  str(s->buffersize, b ? m : 0);
  str(s->writepos, 0);
  str(s->zeroed, 0);
  st(s->buffer, b);
}

/* Zeros every buffer of x's list that holds anything. */
void send_clear_routine(t_sigsend *x) {
  for (t_sigsend *s = sendsig::head_of(link_of(x)); s; s = ld(s->next)) {
    float *b = ld(s->buffer);
    if (b && !ldr(s->zeroed)) {
      sendsig::sample_zero(b, ldr(s->buffersize));
      str(s->zeroed, 1);
    }
  }
  str(x->pendingclear, 0);
}

void send_apply_pending(t_sigsend *x) {
  t_symbol *s = __atomic_exchange_n(&x->pending, (t_symbol *)nullptr, __ATOMIC_ACQ_REL);
  if (!s || s == x->name) return;
  if (ldr(x->tag)) {
    send_unlink(x, link_of(x));
    sendsig::quiesce();
  }
  set_name(x, s);
  if (ld(x->buffer)) send_link(x, link_of(x));
}

void send_relink_task(t_send *x) { send_apply_pending(&x->s); }

intptr_t *send_perform(intptr_t *w) {
  t_sigsend *x = (t_sigsend *)w[1];
  const float *in = (const float *)w[2];
  int32_t n = (int32_t)w[3];
  if (ldr(x->pendingclear)) send_clear_routine(x);
  float *b = ld(x->buffer);
  int32_t size = ldr(x->buffersize);
  if (!b || n > size) return w + 4;
  int32_t pos = ldr(x->writepos);
  if (pos < 0 || pos + n > size) pos = 0;
  if (ldr(x->ob.z_disabled)) {
    for (int32_t i = 0; i < n; i++) sendsig::sample_store(b + pos + i, 0.f);
  } else {
    for (int32_t i = 0; i < n; i++) sendsig::sample_store(b + pos + i, in[i]);
  }
  str(x->writepos, pos + n);
  str(x->zeroed, 0);
  return w + 4;
}

void send_dsp(t_sigsend *x, t_signal **sp, short *) {
  int32_t m = (int32_t)sys_getmaxblksize();
  if (m < 1) m = 1;
  if (m != ldr(x->buffersize) || !ld(x->buffer)) send_resize(x, m);
  send_link(x, link_of(x));
  send_apply_pending(x);
  if (ldr(x->pendingclear)) send_clear_routine(x);
  for (t_sigsend *s = sendsig::head_of(link_of(x)); s; s = ld(s->next)) {
    if (ldr(s->buffersize) != m || !ld(s->buffer)) send_resize(s, m);
    if (!ldr(s->zeroed)) {
      sendsig::sample_zero(ld(s->buffer), ldr(s->buffersize));
      str(s->zeroed, 1);
    }
  }
  str(x->vectorsize, (int32_t)sp[0]->s_n);
  str(x->samplerate, ext::sat_int32(sp[0]->s_sr));
  str(x->writepos, 0);
  st(x->chain, dspchain_get());
  dsp_add((t_perfroutine)send_perform, 3, x, sp[0]->s_vec, (intptr_t)sp[0]->s_n);
}

void send_set(t_send *x, t_symbol *s) {
  t_sigsend *r = &x->s;
  if (s != r->name) st(r->pending, s);
  else if (ld(r->pending)) st(r->pending, (t_symbol *)nullptr);
  if (sys_getdspobjdspstate((t_object *)x)) qelem_set(x->e.relink);
}

void send_clear(t_send *x) {
  str(x->s.pendingclear, 1);
  if (systhread_ismainthread()) send_clear_routine(&x->s);
  else qelem_set(x->e.clear);
}

void send_dspstate(t_sigsend *x, t_atom_long) { str(x->zeroed, 0); }

void send_assist(t_sigsend *x, void *, long, long, char *dst) {
  if (dst) snprintf_zero(dst, 512, "Send to receive~ %s", x->name ? x->name->s_name : "");
}

void *send_new(t_symbol *, long ac, t_atom *av) {
  t_object *iface = sendsig::loading_pluginterface();
  t_send *x = (t_send *)object_alloc(s_send_class);
  if (!x) return nullptr;
  t_sigsend *r = &x->s;
  z_dsp_setup(&r->ob, 1);
  r->pending = nullptr;
  r->pendingclear = 0;
  r->buffer = nullptr;
  r->buffersize = 0;
  r->tag = 0;
  r->next = nullptr;
  r->iface = iface;
  x->e.link = nullptr;
  x->e.relink = qelem_new(x, (method)send_relink_task);
  x->e.clear = qelem_new(x, (method)send_clear_routine);
  if (ac < 1 || !av || av[0].a_type != ATOM_SYMBOL || !av[0].a_w.w_sym) {
    error("send~: requires name argument");
    object_free(x);
    return nullptr;
  }
  set_name(r, av[0].a_w.w_sym);
  return x;
}

void send_free(t_send *x) {
  t_sigsend *r = &x->s;
  z_dsp_free(&r->ob);
  if (x->e.relink) qelem_free(x->e.relink);
  if (x->e.clear) qelem_free(x->e.clear);
  if (ldr(r->tag) && link_of(r)) {
    send_unlink(r, link_of(r));
    sendsig::quiesce();
  }
  if (r->buffer) sysmem_freeptr(r->buffer);
  r->buffer = nullptr;
}

}  // namespace

ZEK_EXT_MAIN(bundle) {
  (void)bundle;
  ext::common_symbols_init();
  t_class *c = sendsig::class_begin("send~", (method)send_new, (method)send_free, (long)sizeof(t_send),
                                    (long)offsetof(t_sigsend, obex), (method)send_dsp);
  class_addmethod(c, (method)send_set, "set", ATOM_SYMBOL_DEFAULT, 0);
  class_addmethod(c, (method)send_clear, "clear", 0);
  class_addmethod(c, (method)send_dspstate, "dspstate", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)send_assist, "assist", ATOM_UNTYPED, 0);
  sendsig::class_end(c);
  s_send_class = c;
  return 0;
}
