/* receive~: the sum of the buffers of every send~ of its name, read
   straight from their records, holding or skipping samples between
   sample rates.  A read never leaves the send~'s buffer: the count of
   samples and the read position are held to it. */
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

// kEntries bounds how many send~ records one receive~ can follow, and kDefaultRate stands in for a
// sample rate that is zero or negative.
enum { kEntries = 1024, kDefaultRate = 44100 };

// One send~ and the buffer position of the next read from it. Entries fill from the front without
// gaps, so the first null send ends the used part of the table.
struct t_connection {
  t_sigsend *send;
  int32_t readpos;
};

struct t_sigreceive {
  t_pxobject ob;
  void *obex;
  t_symbol *name;
  t_symbol *link;
  t_connection *table;
  int32_t samplerate;
  t_dspchain *chain;
  t_object *iface;
};

t_class *s_receive_class;

/* The entry of s, or the first free one claimed for it; null when the
   table is full. */
t_connection *entry_of(t_sigreceive *x, t_sigsend *s) {
  t_connection *freeslot = nullptr;
  for (int i = 0; i < kEntries; i++) {
    t_sigsend *e = ldr(x->table[i].send);
    if (e == s) return &x->table[i];
    if (!e) {
      freeslot = &x->table[i];
      break; /* claimed in order: nothing past the first free entry */
    }
  }
  if (freeslot) {
    // The position is cleared before send is stored, since a non-null send is what marks the entry
    // as taken.
    str(freeslot->readpos, 0);
    str(freeslot->send, s);
  }
  return freeslot;
}

// Adds to out and does not overwrite it, so receive_perform has to zero the block first. A send~
// without a buffer or with no size adds nothing.
void add_one(t_sigreceive *x, t_sigsend *s, t_connection *e, float *out, int32_t n) {
  const float *buf = ld(s->buffer);
  if (!buf) return;
  int32_t size = ldr(s->buffersize);
  if (size <= 0) return;
  int32_t srate = ldr(s->samplerate);
  if (srate <= 0) {
    srate = kDefaultRate;
    str(s->samplerate, srate);
  }
  int32_t rrate = ldr(x->samplerate);
  if (rrate <= 0) {
    rrate = kDefaultRate;
    str(x->samplerate, rrate);
  }
  enum { EQUAL, FASTER, SLOWER } mode = EQUAL;
  // The ratio is a whole number, rounded down. Receiving at 96000 from 48000 with n = 64 gives r =
  // 2 and m = 32, each sample held twice; receiving at 44100 from 96000 gives r = 2 and m = 128,
  // every second sample taken.
  int32_t r = 1, m = n;
  if (rrate > srate) {
    mode = FASTER;
    r = rrate / srate;
    m = n / r;
  } else if (rrate < srate) {
    mode = SLOWER;
    r = srate / rrate;
    m = (int32_t)((int64_t)r * n > size ? size : (int64_t)r * n);
  }
  if (m > size) m = size;
  if (m <= 0) return;
  int32_t wpos = ldr(s->writepos);
  int32_t p;
  if (ld(s->chain) == ld(x->chain)) {
    // On the same chain the read is the m samples that end at the write position. With size 512, m
    // = 64 and a write position wrapped to 0, p would be -64 and becomes 448, the last block.
    p = wpos - m;
    if (p < 0) p = size - m;
  } else {
    // On another chain the entry keeps its own position. It restarts at 0 when the read would pass
    // the end or the position is ahead of the writer: after reading from 448 in a buffer of 512, p
    // is 512 and goes back to 0.
    p = ldr(e->readpos);
    if (p < 0 || p + m > size || p > wpos) p = 0;
    str(e->readpos, p + m);
  }
  switch (mode) {
    case EQUAL:
      for (int32_t i = 0; i < m; i++) out[i] += sendsig::sample_load(buf + p + i);
      break;
    case FASTER:
      for (int32_t i = 0; i < m; i++) {
        float v = sendsig::sample_load(buf + p + i);
        for (int32_t k = 0; k < r; k++) out[i * r + k] += v;
      }
      break;
    case SLOWER:
      // The second bound matters when m was cut to the buffer size: with r = 2, n = 64 and size
      // 100 the loop ends after i = 49.
      for (int32_t i = 0; i < n && i * r < m; i++) out[i] += sendsig::sample_load(buf + p + i * r);
      break;
  }
}

intptr_t *receive_perform(intptr_t *w) {
  t_sigreceive *x = (t_sigreceive *)w[1];
  float *out = (float *)w[2];
  int32_t n = (int32_t)w[3];
  if (ldr(x->ob.z_disabled)) return w + 4;
  set_zero(out, n);
  for (t_sigsend *s = sendsig::head_of(ld(x->link)); s; s = ld(s->next)) {
    t_connection *e = entry_of(x, s);
    if (e) add_one(x, s, e, out, n);
  }
  return w + 4;
}

void receive_dsp(t_sigreceive *x, t_signal **sp, short *) {
  str(x->samplerate, ext::sat_int32(sp[0]->s_sr));
  dsp_add((t_perfroutine)receive_perform, 3, x, sp[1]->s_vec, (intptr_t)sp[1]->s_n);
  // Nothing else gives an entry back, so without this the records of departed send~ objects would
  // go on using up the table.
  for (int i = 0; i < kEntries; i++) {
    str(x->table[i].send, (t_sigsend *)nullptr);
    str(x->table[i].readpos, 0);
  }
  st(x->chain, dspchain_get());
}

void receive_set(t_sigreceive *x, t_symbol *s) {
  if (!s) return;
  x->name = s;
  st(x->link, sendsig::link_name(x->iface, s));
}

void receive_assist(t_sigreceive *, void *, long kind, long, char *dst) {
  if (dst) strncpy_zero(dst, kind == 1 ? "set Changes Source" : "(signal) Output", 512);
}

void *receive_new(t_symbol *, long ac, t_atom *av) {
  t_object *iface = sendsig::loading_pluginterface();
  t_sigreceive *x = (t_sigreceive *)object_alloc(s_receive_class);
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 1);
  x->ob.z_misc = ZEK_DSP_PUTLAST;
  x->table = (t_connection *)sysmem_newptrclear((long)(kEntries * sizeof(t_connection)));
  outlet_new(x, "signal");
  x->iface = iface;
  // Both names and iface are set before receive_set, which hands iface to link_name.
  x->name = x->link = nullptr;
  if (x->table && ac >= 1 && av && av[0].a_type == ATOM_SYMBOL && av[0].a_w.w_sym) {
    receive_set(x, av[0].a_w.w_sym);
    return x;
  }
  object_error((t_object *)x, "requires name argument");
  object_free(x);
  return nullptr;
}

void receive_free(t_sigreceive *x) {
  // The object leaves the signal chain before the table its perform routine reads is released.
  z_dsp_free(&x->ob);
  if (x->table) sysmem_freeptr(x->table);
  x->table = nullptr;
}

}  // namespace

ZEK_EXT_MAIN(bundle) {
  (void)bundle;
  ext::common_symbols_init();
  t_class *c = sendsig::class_begin("receive~", (method)receive_new, (method)receive_free,
                                    (long)sizeof(t_sigreceive), (long)offsetof(t_sigreceive, obex),
                                    (method)receive_dsp);
  class_addmethod(c, (method)receive_set, "set", ATOM_SYMBOL, 0);
  class_addmethod(c, (method)receive_assist, "assist", ATOM_UNTYPED, 0);
  sendsig::class_end(c);
  s_receive_class = c;
  return 0;
}
