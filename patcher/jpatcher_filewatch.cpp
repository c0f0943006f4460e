/* A patcher's file: its name and folder, the one watcher per file shared
   by every patcher loaded from it (a "filewatchermanager" per "%ld-%s" key,
   a "filewatcherclient" per patcher), what a change does, class updates
   and the refresh of path ids when collectives come and go.  Clients that
   join while a change is being told wait in the pending list; a manager
   lives while it has clients or a pending list.  Main thread. */
#include <cstdio>
#include <cstring>
#include <vector>

#include "kernel/objects/live_objects.h"
#include "patcher/jpatcher_filewatch.h"
#include "patcher/records/jpatcher_record.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatcher_query.h"
#include "zek/zek_jpatchline.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }
using zek_patcher::is_box;
using zek_patcher::is_patcher;
using zek_patcher::items;

struct t_filewatchermanager {
  t_object ob;
  t_object *watcher;
  int32_t started;
  t_linklist *clients;
  t_linklist *pending;
  t_symbol *key;
};

struct t_filewatcherclient {
  t_object ob;
  t_filewatchermanager *manager;
  t_jpatcher *patcher;
  int32_t notifying;
};

t_class *s_manager_class, *s_client_class;
t_hashtab *s_managers;

// The validity test comes before the class test because the pointer may be stale or belong to some
// other object. Before the client class exists the answer is false.
bool is_client(void *o) { return s_client_class && o && object_valid(o) && object_class(o) == s_client_class; }

// Takes the client out of both lists, since it may sit in either one. The last client out frees
// the manager, so the caller must not touch m afterwards. While a change is being told the pending
// list exists and the manager is kept; manager_filechanged then makes the same check at its end.
void manager_leave(t_filewatchermanager *m, t_filewatcherclient *c) {
  if (!m) return;
  if (m->clients) linklist_chuckobject(m->clients, c);
  if (m->pending) linklist_chuckobject(m->pending, c);
  if (!m->pending && linklist_getsize(m->clients) == 0) object_free(m);
}

// Both lists hold references only, so they are chucked and the clients themselves stay alive.
void manager_freemethod(t_filewatchermanager *m) {
  if (m->clients) linklist_chuck(m->clients);
  m->clients = nullptr;
  if (m->pending) linklist_chuck(m->pending);
  m->pending = nullptr;
  if (m->watcher) {
    // A running watcher is stopped before it is freed.
    if (m->started) filewatcher_stop(m->watcher);
    object_free(m->watcher);
  }
  m->watcher = nullptr;
  t_object *held = nullptr;
  // The key is removed only if the table still maps it to this very manager; an entry that belongs
  // to another manager under the same key stays.
  if (s_managers && m->key && hashtab_lookup(s_managers, m->key, &held) == 0 && held == (t_object *)m)
    hashtab_chuckkey(s_managers, m->key);
}

/* the watcher's report: every client hears it once */
void manager_filechanged(t_filewatchermanager *m) {
  // A non-null pending list doubles as the "telling" flag, so a report that arrives from inside a
  // client's reaction is dropped.
  if (m->pending) return; /* already telling */
  m->pending = linklist_new();
  linklist_flags(m->pending, OBJ_FLAG_REF);
  std::vector<zek::LiveRef> told;
  // The clients are copied into live references first, because a reaction may free clients and
  // change the list. A client freed before its turn yields null from get() and is skipped.
  for (t_object *c : items<t_object>(m->clients)) {
    zek::LiveRef r;
    r.set(c);
    told.push_back(r);
  }
  for (zek::LiveRef &r : told)
    if (t_object *c = (t_object *)r.get()) object_method(c, S("filechanged"));
  // Clients that joined during the telling become ordinary clients now. They were not in the
  // copied list, so they do not hear about this change.
  for (t_object *c : items<t_object>(m->pending)) linklist_append(m->clients, c);
  linklist_chuck(m->pending);
  m->pending = nullptr;
  // If all clients left during the telling, manager_leave did not free the manager because pending
  // was set; it is done here, and m is gone after this line.
  if (linklist_getsize(m->clients) == 0) object_free(m);
}

// Passes the report on to the patcher as its own "filechanged" message.
void client_filechanged(t_filewatcherclient *c) {
  if (!c->notifying && c->patcher) object_method(c->patcher, S("filechanged"));
}

// Unhooks the client from both sides. The manager is read into a local first, and the patcher's
// watcher field is cleared only if it still points at this client, so a newer client stored there
// is left alone. Leaving the manager comes last because it may free it.
void client_freemethod(t_filewatcherclient *c) {
  t_filewatchermanager *m = c->manager;
  c->manager = nullptr;
  if (c->patcher && c->patcher->watcher == (t_object *)c) c->patcher->watcher = nullptr;
  manager_leave(m, c);
}

// Gives the patcher's watcher as a client, or null when there is none or the field holds something
// that is not a live client.
t_filewatcherclient *client_of(t_jpatcher *x) {
  return x && is_client(x->watcher) ? (t_filewatcherclient *)x->watcher : nullptr;
}

}  // namespace

// Creates the class and the key table together, once; later calls return at once.
extern "C" void filewatchermanager_initclass(void) {
  if (s_manager_class) return;
  t_class *c = class_new("filewatchermanager", nullptr, (method)manager_freemethod, sizeof(t_filewatchermanager),
                         nullptr, 0);
  class_addmethod(c, (method)manager_filechanged, "filechanged", ATOM_UNTYPED, 0);
  s_manager_class = c;
  s_managers = hashtab_new(0);
  // The table refers to managers without owning them. They remove themselves in
  // manager_freemethod.
  hashtab_flags(s_managers, OBJ_FLAG_REF);
}

extern "C" void filewatcherclient_initclass(void) {
  if (s_client_class) return;
  t_class *c = class_new("filewatcherclient", nullptr, (method)client_freemethod, sizeof(t_filewatcherclient),
                         nullptr, 0);
  class_addmethod(c, (method)client_filechanged, "filechanged", ATOM_UNTYPED, 0);
  s_client_class = c;
}

// Builds a manager and enters it in the table under its key. It has no clients yet and its watcher
// is not started; filewatcherclient_new adds the client and filewatcherclient_start begins the
// watching.
extern "C" t_object *filewatchermanager_new(short path, const char *name) {
  if (!s_manager_class) filewatchermanager_initclass();
  t_filewatchermanager *m = (t_filewatchermanager *)object_alloc(s_manager_class);
  if (!m) return nullptr;
  m->key = filewatchermanager_key(path, name);
  m->clients = linklist_new();
  linklist_flags(m->clients, OBJ_FLAG_REF);
  m->watcher = filewatcher_new((t_object *)m, path, name);
  hashtab_storeflags(s_managers, m->key, (t_object *)m, 1);
  return (t_object *)m;
}

extern "C" void filewatchermanager_free(t_object *manager) {
  if (manager && object_valid(manager) && object_class(manager) == s_manager_class) object_free(manager);
}

// Finds the manager for this folder and name or makes one, then joins a new client to it. Two
// patchers loaded from the same file thus end up with two clients and one watcher.
extern "C" t_object *filewatcherclient_new(t_jpatcher *x, short path, const char *name) {
  if (!s_client_class) filewatcherclient_initclass();
  // The manager class must be set up before the look-up below, since that call also creates the
  // table being read.
  if (!s_manager_class) filewatchermanager_initclass();
  t_symbol *key = filewatchermanager_key(path, name);
  t_object *found = nullptr;
  t_filewatchermanager *m = hashtab_lookup(s_managers, key, &found) == 0 ? (t_filewatchermanager *)found : nullptr;
  if (!m) m = (t_filewatchermanager *)filewatchermanager_new(path, name);
  if (!m) return nullptr;
  t_filewatcherclient *c = (t_filewatcherclient *)object_alloc(s_client_class);
  if (!c) {
    // A manager made just above has no clients and would be left over, so it is freed; one that
    // other patchers share stays.
    if (!m->pending && linklist_getsize(m->clients) == 0) object_free(m);
    return nullptr;
  }
  c->manager = m;
  c->patcher = x;
  // During a telling the new client goes to the pending list, and manager_filechanged moves it
  // over when done.
  linklist_append(m->pending ? m->pending : m->clients, c);
  return (t_object *)c;
}

// The started flag lives in the manager, so the first client to start switches the watcher on for
// all who share the file, and further starts do nothing.
extern "C" void filewatcherclient_start(t_object *client) {
  if (!is_client(client)) return;
  t_filewatchermanager *m = ((t_filewatcherclient *)client)->manager;
  if (!m || m->started || !m->watcher) return;
  filewatcher_start(m->watcher);
  m->started = 1;
}

// Stops the shared watcher, so the other clients of the same file get no reports either until one
// of them starts it again.
extern "C" void filewatcherclient_stop(t_object *client) {
  if (!is_client(client)) return;
  t_filewatchermanager *m = ((t_filewatcherclient *)client)->manager;
  if (!m || !m->started || !m->watcher) return;
  filewatcher_stop(m->watcher);
  m->started = 0;
}

extern "C" void filewatcherclient_free(t_object *client) {
  if (is_client(client)) object_free(client);
}

/* ---- the patcher's file ---- */

extern "C" void jpatcher_filename(t_jpatcher *x, const char *name, short path) {
  if (!x || !name) return;
  char full[512], stripped[512];
  // Two copies are kept because the suffix is stripped in place: full keeps the suffix for the
  // file name, stripped becomes the patcher's name. Either is cut at 511 characters.
  snprintf(full, sizeof full, "%s", name);
  snprintf(stripped, sizeof stripped, "%s", full);
  t_fourcc json = FILETYPE_JSON;
  fileformat_stripsuffix(stripped, &json, 1);
  x->path = path;
  // A legacy patcher records its file in legacyfilename and leaves filename as it was, which is
  // why updatepath_fun and jpatcher_classupdate look at both fields.
  if (x->legacyloaded) {
    t_fourcc types[3] = {FILETYPE_JSON, FILETYPE_ZEKB, FILETYPE_TEXT};
    fileformat_stripsuffixnosub(stripped, types, 3, 0);
    x->name = gensym(stripped);
    x->legacyfilename = gensym(full);
  } else {
    x->name = gensym(stripped);
    x->filename = gensym(full);
  }
  t_filewatcherclient *c = client_of(x);
  // An existing client is kept only if its manager's key matches the new folder and name.
  // Otherwise it is freed, which may end the old manager, and a new one is made below if needed.
  if (c && (!c->manager || c->manager->key != filewatchermanager_key(path, full))) {
    object_free(c);
    x->watcher = nullptr;
    c = nullptr;
  }
  // A new watcher is made only for a negative path id. With an id of 0 or above the patcher gets
  // none, though a client whose key still matches is kept.
  if (path < 0 && !c) {
    x->watcher = filewatcherclient_new(x, path, full);
    c = client_of(x);
  }
  if (c) filewatcherclient_start((t_object *)c);
  jpatcher_patchernotify(x, S("filepath"));
  jpatcher_patchernotify(x, S("title"));
}

// Sends "pupdate" to the holder with the default path set to the patcher's folder, then puts the
// old default back. The result is 0 in every case.
extern "C" long jpatcher_pupdate(t_jpatcher *x, t_object *holder) {
  if (!x || !holder) return 0;
  short old = path_getdefault();
  path_setdefault((short)x->path, 0);
  object_method(holder, S("pupdate"), holder, x);
  path_setdefault(old, 0);
  return 0;
}

extern "C" void jpatcher_filechanged(t_jpatcher *x) {
  if (!x) return;
  // The enclosing box is preferred to the associated object. A patcher with neither has nobody to
  // reload it, so the change is ignored.
  t_object *holder = x->box ? x->box : x->assoc;
  if (!holder) return;
  jpatcher_pupdate(x, holder);
  if (t_object *top = jpatcher_get_toppatcher((t_object *)x)) object_notify(top, S("pupdate"), x);
}

// Tells the objects in this patcher whose subpatchers come from the given file to update them.
// Names are compared as symbols, so the match is exact. Patchers in a collective are skipped, as
// are subpatchers with allowmod set.
extern "C" long jpatcher_classupdate(t_jpatcher *x, t_symbol *filename) {
  if (!x || !filename || x->collective) return 0;
  for (t_jbox *b : items<t_jbox>(x->boxes)) {
    t_object *o = jbox_getobject(b);
    if (!o) continue;
    long index = 0;
    // object_subpatcher moves index along on each call and returns null at the end; the guard
    // bounds the loop if an object never returns null.
    for (int guard = 0; guard < 65536; guard++) {
      void *s = object_subpatcher(o, &index, nullptr);
      if (!s) break;
      if (!is_patcher(s) || s == x) continue;
      t_jpatcher *sub = (t_jpatcher *)s;
      if ((sub->filename == filename || sub->legacyfilename == filename) && !sub->allowmod)
        object_method(o, S("pupdate"), b, sub);
      if (jbox_getobject(b) != o) break; /* the update replaced the object */
    }
  }
  return 0;
}

namespace {
// Adapts jpatcher_filechanged to the argument list a deferred call passes.
void deferred_filechanged(t_jpatcher *x, t_symbol *, short, t_atom *) { jpatcher_filechanged(x); }

// Visits one patcher during the traversal: a patcher with a positive path id has its file located
// again, then its boxes are told to refresh their own paths.
short updatepath_fun(t_jpatcher *p, void *) {
  if (p->path > 0) {
    t_symbol *file = p->filename && p->filename->s_name[0] ? p->filename : p->legacyfilename;
    if (file && file->s_name[0]) {
      char name[512];
      // The search gets a writable copy, so the symbol's own string cannot be altered by it.
      snprintf(name, sizeof name, "%s", file->s_name);
      short id = 0;
      t_fourcc type = 0;
      if (locatefile_extended(name, &id, &type, nullptr, 0) == 0) {
        // The new folder id is stored at once, but the reload is queued, because updating the
        // holder can replace objects while the traversal is still walking them.
        jpatcher_filename(p, name, id);
        defer_low(p, (method)deferred_filechanged, nullptr, 0, nullptr);
      }
    }
  }
  for (t_jbox *b : items<t_jbox>(p->boxes)) {
    t_object *o = jbox_getobject(b);
    // A box without an object stands in as the target itself. Each message is sent only if a
    // method for it exists.
    t_object *target = o ? o : (t_object *)b;
    if (zgetfn(target, S("updatepath"))) object_method(target, S("updatepath"));
    if (zgetfn((t_object *)b, S("box_updatepath"))) object_method(b, S("box_updatepath"));
  }
  return 0;
}
}  // namespace

extern "C" void jpatcher_updatepathids(t_jpatcher *x) {
  if (!x) return;
  gensym("updatepath");
  gensym("box_updatepath");
  jpatcher_traverse(x, updatepath_fun, nullptr, nullptr);
}

namespace zek_patcher {
t_object *filewatch_manager(t_object *client) {
  return is_client(client) ? (t_object *)((t_filewatcherclient *)client)->manager : nullptr;
}
t_symbol *filewatch_key(t_object *manager) { return manager ? ((t_filewatchermanager *)manager)->key : nullptr; }
t_object *filewatch_watcher(t_object *manager) {
  return manager ? ((t_filewatchermanager *)manager)->watcher : nullptr;
}
// Managers enter the table when created and leave it when freed, so its size is the number alive.
long filewatch_managercount() { return s_managers ? hashtab_getsize(s_managers) : 0; }
}  // namespace zek_patcher
