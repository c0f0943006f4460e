/* The remote path mirror: tells a remote peer of the root folders that
   enter and leave the search list, and applies the peer's own changes.
   The remote-control client is the shell's, reached through the table of
   upcalls: without it, or without a remote server, nothing is sent.  Main
   thread. */
#include "zek/zek.h"
#include "files/paths/pathname_private.h"
#include "kernel/objects/method_cast.h"
#include "kernel/objects/upcalls.h"

#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace {
struct t_pathsync {
  t_object p_ob;
  t_symbol *p_localid;
  t_symbol *p_remoteid;
  t_object *p_remote; /* looked up on first need */
  char p_busy;        /* applying the peer's change: do not echo it */
};

t_class *s_class;
t_pathsync *s_current;

void send(t_pathsync *x, t_symbol *sel, short id, long flag) {
  if (x->p_busy) return;
  if (!x->p_remote) {
    if (!x->p_remoteid) return;
    t_symbol *url = zek::up::zekserver_getremoteurl();
    if (!url) return;
    x->p_remote = zek::up::remote_object_get(url, x->p_remoteid, 0, nullptr);
    if (!x->p_remote) return;
  }
  char full[ZEK_PATH_CHARS];
  if (path_topotentialname(id, "", full, 0)) return;
  t_atom av[2];
  atom_setsym(av, gensym(full));
  atom_setlong(av + 1, (t_atom_long)flag);
  zek::up::remote_object_method_typed(x->p_remote, sel, 2, av, nullptr, 0, nullptr);
}

void *pathsync_new(t_symbol *, long ac, t_atom *av) {
  auto *x = (t_pathsync *)object_alloc(s_class);
  if (!x) return nullptr;
  x->p_localid = symbol_unique();
  x->p_localid->s_thing = (t_object *)x;
  x->p_remoteid = ac > 0 && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av) : nullptr;
  s_current = x;
  return x;
}

void pathsync_free(t_pathsync *x) {
  if (x->p_localid && x->p_localid->s_thing == (t_object *)x) x->p_localid->s_thing = nullptr;
  if (x->p_remote) object_free(x->p_remote);
  if (s_current == x) s_current = nullptr;
}

void m_notifypathadded(t_pathsync *x, long id, long recursive) { send(x, gensym("addpath"), (short)id, recursive); }

void m_notifypathwillberemoved(t_pathsync *x, long id) { send(x, gensym("removepath"), (short)id, 0); }

void add_one(t_pathsync *x, t_symbol *name, long flag) {
  x->p_busy = 1;
  path_addnamed(1, name->s_name, (short)(flag != 0));
  x->p_busy = 0;
}

void m_addpath(t_pathsync *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 1 || atom_gettype(av) != ATOM_SYMBOL) return;
  add_one(x, atom_getsym(av), ac > 1 ? (long)atom_getlong(av + 1) : 0);
}

void m_addpaths(t_pathsync *x, t_symbol *, long ac, t_atom *av) {
  for (long i = 0; i + 1 < ac; i += 2)
    if (atom_gettype(av + i) == ATOM_SYMBOL) add_one(x, atom_getsym(av + i), (long)atom_getlong(av + i + 1));
}

void m_removepath(t_pathsync *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 1 || atom_gettype(av) != ATOM_SYMBOL) return;
  short id;
  char file[ZEK_FILENAME_CHARS];
  if (path_frompathname(atom_getsym(av)->s_name, &id, file) || file[0]) return;
  x->p_busy = 1;
  path_removepath(id);
  x->p_busy = 0;
}

t_zek_err m_getallpaths(t_pathsync *, t_symbol *, long, t_atom *, t_atom *rv) {
  std::vector<std::pair<short, short>> roots;
  pathlist_roots(&roots);
  std::vector<t_atom> atoms;
  for (auto &r : roots) {
    char full[ZEK_PATH_CHARS];
    if (path_topotentialname(r.first, "", full, 0)) continue;
    t_atom a[2];
    atom_setsym(a, gensym(full));
    atom_setlong(a + 1, r.second);
    atoms.push_back(a[0]);
    atoms.push_back(a[1]);
  }
  if (rv && !atoms.empty())
    atom_setobj(rv, (t_object *)atomarray_new((long)atoms.size(), atoms.data()));
  return 0;
}

void initclass() {
  static std::once_flag once;
  std::call_once(once, [] {
    t_class *c = class_new("remotezekpathsync", as_method(pathsync_new), as_method(pathsync_free),
                           (long)sizeof(t_pathsync), nullptr, ATOM_VARIABLE, 0);
    class_addmethod(c, as_method(m_notifypathadded), "notifypathadded", ATOM_LONG, ATOM_LONG, 0);
    class_addmethod(c, as_method(m_notifypathwillberemoved), "notifypathwillberemoved", ATOM_LONG, 0);
    class_addmethod(c, as_method(m_addpath), "addpath", ATOM_VARIABLE, 0);
    class_addmethod(c, as_method(m_addpaths), "addpaths", ATOM_VARIABLE, 0);
    class_addmethod(c, as_method(m_removepath), "removepath", ATOM_VARIABLE, 0);
    class_addmethod(c, as_method(m_getallpaths), "getallpaths", ATOM_VARIABLE_RESULT, 0);
    t_symbol *sym = gensym("symbol");
    class_addattr(c, attr_offset_new("localobjid", sym, ATTR_NOSET, nullptr, nullptr, offsetof(t_pathsync, p_localid)));
    class_addattr(c, attr_offset_new("remoteobjid", sym, 0, nullptr, nullptr, offsetof(t_pathsync, p_remoteid)));
    class_register(gensym("nobox"), c);
    s_class = c;
  });
}
}  // namespace

void pathsync_initclass() { initclass(); }

void pathsync_notify(t_symbol *sel, short id, long flag) {
  if (s_current) send(s_current, sel, id, flag);
}
