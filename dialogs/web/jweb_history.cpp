/* A web view box's own history: entries by URL, newest first, with visit
   counts and last visits, and a back stack of URLs with a position that
   "back" and "forward" move.  The history file goes to "Quorlan" in the
   user's data folder.  Nothing reads a history file back.  Main thread. */
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "dialogs/web/jweb.h"

namespace {

// Keeps two lists for a web view box, one of visited pages and one of URLs to step through. Adding
// a visit puts the page's entry at the front of the first list, then offers its URL to the second,
// where index 0 is the newest and j_backpos is the page now shown. Back and forward only move that
// position and hand back a URL; loading it is up to the caller. The class must be registered
// before the first visit is added, since entries are created by class name.
t_class *s_history_class;
t_symbol *S(const char *s) { return gensym(s); }

void *history_new() {
  auto *h = (t_jweb_history *)object_alloc(s_history_class);
  if (!h) return nullptr;
  h->url = S("");
  h->title = S("");
  h->views = 0;
  h->last_access = 0;
  return h;
}
// Nothing to release: url and title are interned symbols, which entries share with the rest of the
// program.
void history_free(t_jweb_history *) {}

// Comparing pointers is enough, because gensym gives equal strings the same symbol.
long url_find(t_jweb_history *h, t_symbol *url) { return h->url == url; }

// Records a visit on the back stack, which is made on first use. With the stack C, B, A and
// position 1 (B), a visit to D drops C and leaves D, B, A at position 0. If j_pushnext is 0 the
// stack stays as it is, for this one visit only: the flag is set again at the end.
void pushtostack(t_jweb *x, t_jweb_history *entry) {
  if (!entry) return;
  if (!x->j_backstack) {
    x->j_backstack = linklist_new();
    if (!x->j_backstack) {
      post("NO HISTORYSTACK!");
      return;
    }
    linklist_flags(x->j_backstack, OBJ_FLAG_DATA);
  }
  if (x->j_pushnext) {
    /* the pages "forward" would have gone to are forgotten */
    while (x->j_backpos > 0 && linklist_getsize(x->j_backstack) > 0) {
      // Chuck, not delete: the items are symbols, which must not be freed.
      linklist_chuckindex(x->j_backstack, 0);
      x->j_backpos--;
    }
    x->j_backpos = 0;
    // A page that is loaded again while it is the newest does not get a second place, or "back"
    // would lead to the same page.
    if (linklist_getindex(x->j_backstack, 0) != entry->url) linklist_insertindex(x->j_backstack, entry->url, 0);
  }
  x->j_pushnext = 1;
}

std::string user_data_folder() {
  const char *xdg = getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored, as the XDG rules ask; the result is thus an absolute
  // path.
  if (xdg && *xdg == '/') return xdg;
  const char *home = getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.local/share";
}

// Makes each folder along an absolute path, the parents with 0755 and the final one with
// last_mode. "/a/b" makes "/a", then "/a/b". The search starts at 1 to pass over the leading
// slash, which would otherwise give an empty name.
bool make_dirs(const std::string &path, mode_t last_mode) {
  std::string sofar;
  size_t pos = 1;
  while (true) {
    size_t next = path.find('/', pos);
    sofar = path.substr(0, next);
    bool last = next == std::string::npos;
    if (mkdir(sofar.c_str(), last ? last_mode : 0755) != 0 && errno != EEXIST) return false;
    if (last) return true;
    pos = next + 1;
  }
}

/* the last visit's seconds since 1904 as text: the count is past what a
   signed 32-bit integer holds */
std::string seconds_text(uint32_t s) { return std::to_string((unsigned long)s); }

}  // namespace

// Adds a visit, or moves a known URL to the front with its count raised. The caller's text is
// changed in place.
t_jweb_history *jweb_history_add(t_jweb *x, std::string &text, t_symbol *title) {
  size_t slashes = 0;
  for (char c : text) slashes += c == '/';
  if (slashes < 3 && (text.empty() || text.back() != '/')) text += '/';
  t_symbol *url = S(text.c_str());
  if (url == S("")) return nullptr;
  if (!x->j_history) {
    x->j_history = linklist_new();
    if (!x->j_history) {
      post("NO HISTORY!");
      return nullptr;
    }
  }
  t_jweb_history *entry = nullptr;
  linklist_findfirst(x->j_history, (void **)&entry, (t_llfn)url_find, url);
  // Takes the entry out of the list without freeing it, as it goes back in at the front below.
  if (entry) linklist_chuckobject(x->j_history, entry);
  else entry = (t_jweb_history *)object_new(S("nobox"), S("jweb_history"));
  if (entry) {
    entry->url = url;
    entry->title = title ? title : S("");
    entry->views++;
    entry->last_access = systime_seconds();
    linklist_insertindex(x->j_history, entry, 0);
  }
  pushtostack(x, entry);
  return entry;
}

// A higher position is an older page. With three URLs, position 1 moves to 2 and gives the oldest;
// at 2 the answer is null and nothing moves.
t_symbol *jweb_history_back(t_jweb *x) {
  if (!x->j_backstack || x->j_backpos + 1 >= linklist_getsize(x->j_backstack)) return nullptr;
  x->j_backpos++;
  return (t_symbol *)linklist_getindex(x->j_backstack, x->j_backpos);
}

t_symbol *jweb_history_forward(t_jweb *x) {
  if (!x->j_backstack || x->j_backpos - 1 < 0) return nullptr;
  x->j_backpos--;
  return (t_symbol *)linklist_getindex(x->j_backstack, x->j_backpos);
}

// With three URLs, positions 0 and 1 answer 1 and position 2 answers 0. No stack counts as empty
// and answers 0.
void jweb_history_canback(t_jweb *x, char *can) {
  if (!can) return;
  long n = x->j_backstack ? linklist_getsize(x->j_backstack) : 0;
  *can = n > 0 && n != x->j_backpos + 1;
}

void jweb_history_canforward(t_jweb *x, char *can) {
  if (!can) return;
  long n = x->j_backstack ? linklist_getsize(x->j_backstack) : 0;
  *can = n > 0 && x->j_backpos != 0;
}

// Sends one "history" message per entry, newest first, then "history done" so that the receiver
// knows the list is complete. Without a list nothing is sent, not even "done".
void jweb_history_get(t_jweb *x) {
  if (!x->j_history) return;
  for (long i = 0, n = linklist_getsize(x->j_history); i < n; i++) {
    auto *h = (t_jweb_history *)linklist_getindex(x->j_history, i);
    t_atom a[4];
    atom_setsym(a, h->url);
    atom_setsym(a + 1, h->title);
    atom_setlong(a + 2, h->views);
    // Counts up to 2147483647 go out as a number, larger ones as a symbol holding the digits.
    if (h->last_access <= 0x7fffffffu) atom_setlong(a + 3, (t_atom_long)h->last_access);
    else atom_setsym(a + 3, S(seconds_text(h->last_access).c_str()));
    outlet_anything(x->j_outlet, S("history"), 4, a);
  }
  t_atom done;
  atom_setsym(&done, S("done"));
  outlet_anything(x->j_outlet, S("history"), 1, &done);
}

// Without a symbol argument the user picks the place, and cancelling writes nothing. With one, the
// file goes to the history folder, where two reserved words stand for fixed file names.
void jweb_history_write(t_jweb *x, t_symbol *, long ac, t_atom *av) {
  if (!x->j_history) return;
  char name[ZEK_PATH_CHARS];
  short id = 0;
  if (ac < 1 || atom_gettype(av) != ATOM_SYMBOL) {
    snprintf(name, sizeof name, "jweb_history.xml");
    t_fourcc type = 0, types[] = {ZEK_FOURCC('T', 'E', 'X', 'T')};
    if (saveasdialog_extended(name, &id, &type, types, 1)) return;
  } else {
    t_symbol *s = atom_getsym(av);
    id = jweb_history_getpath();
    if (s == S("_default")) {
      snprintf(name, sizeof name, "jweb_history.xml");
    } else if (s == S("_documentation")) {
      snprintf(name, sizeof name, "jweb_documentation_history.xml");
    } else {
      snprintf(name, sizeof name, "%s", s->s_name);
      short found = 0;
      t_fourcc type = 0;
      locatefile_extended(name, &found, &type, nullptr, 0);
    }
  }
  char full[ZEK_PATH_CHARS];
  if (path_topotentialname(id, name, full, 0)) return;
  t_xmltree_document *doc = xmltree_document_new();
  if (!doc) {
    object_error((t_object *)x, "could not create new XML document");
    return;
  }
  xmltree_document_createheader(doc, S("utf-8"));
  t_xmltree_element *root = xmltree_element_new();
  if (root) {
    root->x_nodename = S("jweb_history");
    xmltree_node_appendchild((t_xmltree_node *)doc, root);
    for (long i = 0, n = linklist_getsize(x->j_history); i < n; i++) {
      auto *h = (t_jweb_history *)linklist_getindex(x->j_history, i);
      t_xmltree_element *e = xmltree_element_new();
      // An entry that gets no element is left out; the others are still written.
      if (!e) continue;
      e->x_nodename = S("history_entry");
      xmltree_element_setattribute_sym(e, S("url"), h->url);
      xmltree_element_setattribute_sym(e, S("title"), h->title);
      xmltree_element_setattribute_long(e, S("views"), h->views);
      xmltree_element_setattribute_sym(e, S("last_access"), S(seconds_text(h->last_access).c_str()));
      xmltree_node_appendchild(root, e);
    }
  }
  t_atom path;
  atom_setsym(&path, S(full));
  xmltree_document_write(doc, nullptr, 1, &path);
  object_free(doc);
}

// The history list owns its entries, so they go with it; the back stack is chucked because it
// holds shared symbols. Pointers and position are reset together, so a later visit starts both
// lists afresh.
void jweb_history_freeall(t_jweb *x) {
  if (x->j_history) object_free(x->j_history);
  x->j_history = nullptr;
  if (x->j_backstack) linklist_chuck(x->j_backstack);
  x->j_backstack = nullptr;
  x->j_backpos = 0;
}

// Gives the path id of the history folder, making the folder if needed, or 0 after posting an
// error.
extern "C" short jweb_history_getpath(void) {
  std::string folder = user_data_folder();
  if (!make_dirs(folder, 0755)) {
    post("jweb: error %d locating user-domain Application Support folder", errno);
    return 0;
  }
  std::string quorlan = folder + "/Quorlan";
  // 0700 keeps the history readable by its user alone. EEXIST is the usual case after the first
  // run.
  if (mkdir(quorlan.c_str(), 0700) != 0 && errno != EEXIST) {
    post("jweb: error %d path_createfolder looking for or creating user-domain Quorlan folder", errno);
    return 0;
  }
  short id = 0;
  char file[ZEK_FILENAME_CHARS];
  if (path_frompathname(quorlan.c_str(), &id, file)) {
    post("jweb: error %d path_createfolder looking for or creating user-domain Quorlan folder", -1);
    return 0;
  }
  return id;
}

extern "C" void jweb_history_init(void) {
  if (s_history_class) return;
  s_history_class = class_new("jweb_history", (method)history_new, (method)history_free,
                              (long)sizeof(t_jweb_history), nullptr, 0);
  class_register(S("nobox"), s_history_class);
  S("_default");
  S("_documentation");
}
