/*
 * Plays the host's side of a plug-in: small object classes record the messages they get and give
 * answers that a test sets in their fields. hostbridge_install makes the objects and puts the
 * interface and the device in a patcher's table under fixed names; from the interface, callers
 * reach the parameter buffer and the audio buffer. Remote objects are kept apart, in one hash
 * table for each top patcher, made with the first remote and removed with the last. The patcher
 * and the tables only refer to these objects, so the two free functions have to be called for
 * them.
 */
#include "tests/support/hostbridge.h"

#include <cstdio>
#include <cstring>
#include <map>

namespace {

t_symbol *S(const char *s) { return gensym(s); }

// Copies 32 bytes, so the caller may reuse its record afterwards. A full buffer answers null and
// keeps what it has: with capacity 2 the third write is refused. The nonzero result only means
// success and is not an address.
void *buffer_write(HbParamBuffer *x, long, long, const void *record) {
  if ((long)x->records->size() >= x->capacity) return nullptr;
  std::array<uint8_t, 32> bytes;
  memcpy(bytes.data(), record, 32);
  x->records->push_back(bytes);
  return (void *)1;
}
void buffer_free(HbParamBuffer *x) { delete x->records; }

void *audio_stamp(HbAudioBuffer *x, double *out) {
  if (out) *out = x->stamp;
  return nullptr;
}

void *iface_output(HbInterface *x) { return x->buffer; }
void *iface_audio(HbInterface *x) { return x->audio; }

void log(HbDevice *x, const std::string &line) { x->log->push_back(line); }
// The comma runs the logging first and then yields the null result.
void *dev_begin(HbDevice *x) { return log(x, "begingesture"), nullptr; }
void *dev_end(HbDevice *x) { return log(x, "endgesture"), nullptr; }
void *dev_blob(HbDevice *x) { return log(x, "blob_changed"), nullptr; }
void *dev_selected(HbDevice *x) { return log(x, "deviceselected"), nullptr; }
void *dev_focus(HbDevice *x, long i) { return log(x, "focus " + std::to_string(i)), nullptr; }
// With menu_items 3 it fills item0, item1 and item2 with the values 0, 1 and 2, checks only the
// first and reports 3. The arrays need room for that many. Without a names array nothing is
// filled, but the count is still reported.
void *dev_menu_items(HbDevice *x, long index, long *count, t_symbol **names, long *values, char *checks) {
  log(x, "contextmenu_items " + std::to_string(index));
  for (long i = 0; i < x->menu_items && names; i++) {
    char text[32];
    snprintf(text, sizeof text, "item%ld", i);
    names[i] = S(text);
    if (values) values[i] = i;
    if (checks) checks[i] = (char)(i == 0);
  }
  if (count) *count = x->menu_items;
  return nullptr;
}
void *dev_menu_action(HbDevice *x, long index, long item) {
  return log(x, "contextmenu_action " + std::to_string(index) + " " + std::to_string(item)), nullptr;
}
void *dev_learning(HbDevice *x, double *color, long *mode) {
  // Only the first component is written; the others keep what the caller put there.
  if (color) color[0] = 1;
  if (mode) *mode = x->learning_mode;
  return nullptr;
}
t_zek_err dev_paramstate(HbDevice *x, t_symbol *, long ac, t_atom *av, t_atom *rv) {
  // A request without arguments is logged with -1.
  log(x, "getparameterstate " + std::to_string(ac ? atom_getlong(av) : -1));
  // Lets a test destroy an object in the middle of a query. The field is cleared before the free,
  // so a query that comes in during it, or later, does not free the object again.
  if (t_object *doomed = x->free_on_state) {
    x->free_on_state = nullptr;
    object_free(doomed);
  }
  // The symbol answer lets a test see how the asker treats a reply that is not a number.
  if (x->state_is_long) atom_setlong(rv, x->parameter_state);
  else atom_setsym(rv, S("no"));
  return 0;
}
t_zek_err dev_devicestate(HbDevice *x, t_symbol *, long, t_atom *, t_atom *rv) {
  log(x, "getdevicestate");
  atom_setlong(rv, x->device_state);
  return 0;
}
t_zek_err dev_fileref(HbDevice *x, t_symbol *, long ac, t_atom *av, t_atom *) {
  std::string line = "fileref_changed";
  for (long i = 0; i < ac; i++) line += std::string(" ") + atom_getsym(av + i)->s_name;
  log(x, line);
  return 0;
}
void dev_free(HbDevice *x) { delete x->log; }

void *remote_index(HbRemote *x, long i) {
  x->index = i;
  return nullptr;
}
void *remote_relink(HbRemote *x) {
  x->relinks++;
  return nullptr;
}

// There is no constructor: the objects are made with object_alloc, and whoever makes one has to
// set its fields. The class is left unregistered so that methods can still be added.
t_class *make(const char *name, long size, method freefn) {
  t_class *c = class_new(name, nullptr, freefn, size, nullptr, 0);
  return c;
}

struct Classes {
  t_class *buffer, *audio, *iface, *device, *remote;
};

// Built once, on first use, and then shared by all bridges; each class gets its methods before it
// is registered.
const Classes &classes() {
  static const Classes k = [] {
    Classes c;
    c.buffer = make("hb_parambuffer", sizeof(HbParamBuffer), (method)buffer_free);
    class_addmethod(c.buffer, (method)buffer_write, "write", ATOM_UNTYPED, 0);
    c.audio = make("hb_audiobuffer", sizeof(HbAudioBuffer), nullptr);
    class_addmethod(c.audio, (method)audio_stamp, "server_gettimestamp", ATOM_UNTYPED, 0);
    c.iface = make("hb_pluginterface", sizeof(HbInterface), nullptr);
    class_addmethod(c.iface, (method)iface_output, "automationoutput", ATOM_UNTYPED, 0);
    class_addmethod(c.iface, (method)iface_audio, "audiobuffer", ATOM_UNTYPED, 0);
    c.device = make("hb_plugdevice", sizeof(HbDevice), (method)dev_free);
    class_addmethod(c.device, (method)dev_begin, "begingesture", ATOM_UNTYPED, 0);
    class_addmethod(c.device, (method)dev_end, "endgesture", ATOM_UNTYPED, 0);
    class_addmethod(c.device, (method)dev_blob, "blob_changed", ATOM_UNTYPED, 0);
    class_addmethod(c.device, (method)dev_selected, "deviceselected", ATOM_UNTYPED, 0);
    class_addmethod(c.device, (method)dev_focus, "focus", ATOM_UNTYPED, 0);
    class_addmethod(c.device, (method)dev_menu_items, "contextmenu_items", ATOM_UNTYPED, 0);
    class_addmethod(c.device, (method)dev_menu_action, "contextmenu_action", ATOM_UNTYPED, 0);
    class_addmethod(c.device, (method)dev_learning, "getlearningcolor", ATOM_UNTYPED, 0);
    class_addmethod(c.device, (method)dev_paramstate, "getparameterstate", ATOM_VARIABLE_RESULT, 0);
    class_addmethod(c.device, (method)dev_devicestate, "getdevicestate", ATOM_VARIABLE_RESULT, 0);
    class_addmethod(c.device, (method)dev_fileref, "fileref_changed", ATOM_VARIABLE_RESULT, 0);
    c.remote = make("kyvo.remote~", sizeof(HbRemote), nullptr);
    class_addmethod(c.remote, (method)remote_index, "index", ATOM_UNTYPED, 0);
    class_addmethod(c.remote, (method)remote_relink, "relink", ATOM_UNTYPED, 0);
    class_addattr(c.remote, attr_offset_new("lastindex", S("long"), 0, nullptr, nullptr,
                                            (long)offsetof(HbRemote, lastindex)));
    for (t_class *k2 : {c.buffer, c.audio, c.iface, c.device, c.remote}) class_register(S("nobox"), k2);
    return c;
  }();
  return k;
}

template <typename T>
T *alloc(t_class *c) {
  return (T *)object_alloc(c);
}

// The hash table made for each top patcher, so that the last remote to go can find and free it.
std::map<t_object *, t_hashtab *> &remote_tables() {
  static std::map<t_object *, t_hashtab *> m;
  return m;
}

}  // namespace

HostBridge hostbridge_install(t_object *patcher, long capacity, bool device) {
  const Classes &c = classes();
  HostBridge b;
  b.buffer = alloc<HbParamBuffer>(c.buffer);
  b.buffer->capacity = capacity;
  b.buffer->records = new std::vector<std::array<uint8_t, 32>>;
  b.audio = alloc<HbAudioBuffer>(c.audio);
  b.interface = alloc<HbInterface>(c.iface);
  b.interface->buffer = b.buffer;
  b.interface->audio = b.audio;
  // Stored as a reference: freeing the patcher leaves the interface alone, and hostbridge_free
  // releases it.
  object_obex_storeflags(patcher, S("##pluginterface##"), (t_object *)b.interface, OBJ_FLAG_REF);
  if (device) {
    b.device = alloc<HbDevice>(c.device);
    b.device->log = new std::vector<std::string>;
    b.device->state_is_long = true;
    object_obex_storeflags(patcher, S("##plugdevice##"), (t_object *)b.device, OBJ_FLAG_REF);
  }
  return b;
}

void hostbridge_free(HostBridge &b) {
  // The interface goes before the two buffers it points to. The device may be null, and clearing
  // the struct afterwards makes a second call harmless.
  for (t_object *o : {(t_object *)b.interface, (t_object *)b.device, (t_object *)b.buffer, (t_object *)b.audio})
    if (o) object_free(o);
  b = HostBridge{};
}

HbRemote *hostbridge_remote(t_object *top, t_object *in_patcher, t_atom_long lastindex) {
  HbRemote *r = alloc<HbRemote>(classes().remote);
  r->lastindex = lastindex;
  // No index has been received yet; -1 keeps that apart from a real index 0.
  r->index = -1;
  object_obex_storeflags(r, S("#P"), in_patcher, OBJ_FLAG_REF);
  // A reference into the map: it is null for a top patcher seen for the first time, and assigning
  // the new table through it also records it there.
  t_hashtab *&t = remote_tables()[top];
  if (!t) {
    t = hashtab_new(0);
    hashtab_flags(t, OBJ_FLAG_REF);
    object_obex_storeflags(top, S("_remote_hash"), (t_object *)t, OBJ_FLAG_REF);
  }
  char key[64];
  // The address makes the key unique among living remotes; hostbridge_remote_free has to build the
  // same text to find the entry.
  snprintf(key, sizeof key, "remote%p", (void *)r);
  hashtab_store(t, S(key), (t_object *)r);
  return r;
}

void hostbridge_remote_free(t_object *top, HbRemote *r) {
  auto it = remote_tables().find(top);
  if (it != remote_tables().end()) {
    char key[64];
    snprintf(key, sizeof key, "remote%p", (void *)r);
    hashtab_chuckkey(it->second, S(key));
    // The last remote takes the table along. It leaves the patcher before it is freed, so the
    // patcher keeps no pointer to it, and its map entry goes too, so a later remote starts a new
    // table.
    if (hashtab_getsize(it->second) == 0) {
      object_obex_chuck(top, S("_remote_hash"));
      object_free(it->second);
      remote_tables().erase(it);
    }
  }
  object_free(r);
}
