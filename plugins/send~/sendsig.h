/* The send~ record, which receive~ reads field by field: its order and
   widths are a contract between the two bundles.

   Threads: the lists of send~ objects under a name are changed only on
   the main thread and read on the audio thread (receive~ sums them, a
   clear walks them).  Pointers are published with release stores and
   read with acquire loads; a record taken out of a list is left alone
   until the audio thread has finished the vector it may have read it in
   (sendsig_quiesce).  Buffer samples are read and written as relaxed
   atomics, since a clear can zero a buffer that a receiver reads. */
#ifndef ZEK_PLUGINS_SENDSIG_H
#define ZEK_PLUGINS_SENDSIG_H

#include <cstdint>
#include <ctime>

#include "zek/zek.h"
#include "zek/zek_dsp.h"

namespace sendsig {

enum : int32_t { TAG = 0x73656D67 }; /* 'semg' */

struct t_sigsend {
  t_pxobject ob;        /* includes the engine's disabled word */
  void *obex;
  t_symbol *name;
  float *buffer;
  t_sigsend *next;      /* the next send~ under the same link name */
  int32_t tag;          /* TAG while linked, else 0 */
  int32_t zeroed;       /* only zeros since the last write */
  int32_t buffersize;   /* in samples */
  int32_t vectorsize;
  int32_t samplerate;
  int32_t writepos;
  t_dspchain *chain;    /* the chain of the last dsp */
  t_symbol *pending;    /* a requested name, or null */
  int32_t pendingclear;
  t_object *iface;      /* plug-in host interface, or null */
};

template <class T> inline T ld(const T &v) { return __atomic_load_n(&v, __ATOMIC_ACQUIRE); }
template <class T> inline void st(T &v, T n) { __atomic_store_n(&v, n, __ATOMIC_RELEASE); }
template <class T> inline T ldr(const T &v) { return __atomic_load_n(&v, __ATOMIC_RELAXED); }
template <class T> inline void str(T &v, T n) { __atomic_store_n(&v, n, __ATOMIC_RELAXED); }

inline float sample_load(const float *p) {
  float v;
  __atomic_load(p, &v, __ATOMIC_RELAXED);
  return v;
}
inline void sample_store(float *p, float v) { __atomic_store(p, &v, __ATOMIC_RELAXED); }
inline void sample_zero(float *p, long n) {
  for (long i = 0; i < n; i++) sample_store(p + i, 0.f);
}

/* "send~", set by each bundle's main. */
inline t_symbol *&class_symbol() {
  static t_symbol *s;
  return s;
}

/* Both bundles' class set-up begins with the send~ name known and a signal
   class with its obex and "dsp" method, and ends registering it as a box. */
inline t_class *class_begin(const char *name, method make, method free, long size, long obexoffset, method dsp) {
  class_symbol() = gensym("send~");
  t_class *c = class_new(name, make, free, size, nullptr, ATOM_VARIABLE, 0);
  class_obexoffset_set(c, obexoffset);
  class_addmethod(c, dsp, "dsp", ATOM_UNTYPED, 0);
  return c;
}
inline void class_end(t_class *c) {
  class_dspinit(c);
  class_register(gensym("box"), c);
}

/* The first send~ bound to a link name, or null when the name is free or
   held by something that is not a send~ list.  The class is checked
   before the tag is read: another kind of object may be smaller than a
   send~ record. */
inline t_sigsend *head_of(t_symbol *link) {
  if (!link) return nullptr;
  t_object *h = ld(link->s_thing);
  if (!h || object_classname(h) != class_symbol()) return nullptr;
  return ldr(((t_sigsend *)h)->tag) == TAG ? (t_sigsend *)h : nullptr;
}

/* The link name: the name itself, or inside a plug-in host instance the
   host's id, "::" and the name. */
inline t_symbol *link_name(t_object *iface, t_symbol *name) {
  if (!name || !iface) return name;
  t_symbol *id = (t_symbol *)object_method(iface, gensym("uniqueid"));
  if (!id || !id->s_name) return name;
  char text[2048];
  strncpy_zero(text, id->s_name, sizeof text);
  strncat_zero(text, "::", sizeof text);
  strncat_zero(text, name->s_name, sizeof text);
  return gensym(text);
}

/* The plug-in interface of the patcher being loaded (bound to "#P"). */
inline t_object *loading_pluginterface() {
  t_object *patcher = gensym("#P")->s_thing;
  t_object *iface = nullptr;
  if (!patcher || object_obex_lookup(patcher, gensym("##pluginterface##"), &iface) != 0) return nullptr;
  return iface;
}

/* Returns when the audio thread has left any vector that began before
   the call: two vector boundaries pass.  Nothing to wait for offline (the
   vectors run on this thread) or with audio off; never more than a
   quarter of a second, in case a device stalls. */
inline void quiesce() {
  if (!sys_getdspstate() || dsp_getdevice() == DSP_DEVICE_OFFLINE) return;
  long start = dsp_vectorcount();
  timespec pause = {0, 200000};
  for (int k = 0; k < 1250 && sys_getdspstate() && dsp_vectorcount() - start < 2; k++)
    nanosleep(&pause, nullptr);
}

}  // namespace sendsig

#endif
