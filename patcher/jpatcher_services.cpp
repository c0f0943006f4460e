/* Patcher services: unique global names, subpatcher and window look-up,
   help names, descriptions and titles, the save tests, finding boxes,
   listing files, the close refusal, the error bar, transactions and
   previews, the collective, "allowmod" and the small legacy and scripting
   messages.  Error-bar entries hold their objects by live reference, so a
   freed object is never handed out nor read.  Main thread. */
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/objects/live_objects.h"
#include "patcher/records/jpatcher_record.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatcher_query.h"
#include "zek/zek_jpatchline.h"
#include "zek/zek_msgstack.h"
#include "zek/zek_xpcoll.h"
#include "zek/zek.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_jbox.h"
#include "patcher/patcher_upcalls.h"

extern "C" {
t_object *jpatcher_getview(t_jpatcher *x, long flags);
t_zek_err jpatcher_openoriginal(t_jpatcher *x);
void jpatcher_appendvismessage(t_jpatcher *x, t_symbol *s, long ac, t_atom *av);
}

namespace {

t_symbol *S(const char *s) { return gensym(s); }
using zek_patcher::is_box;
using zek_patcher::is_patcher;
using zek_patcher::items;

enum { FIND_TEXT = 2048 };

// The table is looked up on each call and not kept, and the result is null when no object is
// registered under that name. Callers test for null before using it.
t_hashtab *global_names() {
  return (t_hashtab *)object_findregistered(S("nobox"), S("__pattr_marker_tab"));
}

// object_subpatcher moves index on by itself, so the loop calls it until it returns null. The
// guard ends the loop after 65536 calls for an object that never says it is done. Results that are
// not patchers are dropped.
std::vector<t_jpatcher *> subpatchers_of(t_object *o) {
  std::vector<t_jpatcher *> out;
  long index = 0;
  for (int guard = 0; o && guard < 65536; guard++) {
    void *s = object_subpatcher(o, &index, nullptr);
    if (!s) break;
    if (is_patcher(s)) out.push_back((t_jpatcher *)s);
  }
  return out;
}

/* every object of the patcher and of all its subpatchers */
template <typename F>
void each_object(t_jpatcher *x, F &&fn, int depth = 0) {
  // The depth limit ends the walk when patchers hand out each other in a ring; the test against x
  // below catches just a patcher that hands out itself.
  if (!x || depth > 4096) return;
  for (t_jbox *b : items<t_jbox>(x->boxes)) {
    t_object *o = jbox_getobject(b);
    if (!o) continue;
    // The object is handed to fn before the contents of its subpatchers, so a callback that keeps
    // its first match keeps the outermost one along that branch.
    fn(o);
    for (t_jpatcher *s : subpatchers_of(o))
      if (s != x) each_object(s, fn, depth + 1);
  }
}

/* ---- the error bar's entries ---- */

struct ErrorEntry {
  zek::LiveRef object, owner;
  // Not interpreted here: it is stored with the entry and passed back to the owner with
  // "errordismissed".
  long param;
  // An own copy of the text, compared when the same error is raised again.
  // jpatcher_get_obtrusiveerror hands out the dictionary's string instead of this one.
  std::string message;
};

/* the entry dictionaries hold the references; the live references beside
   them (keyed by dictionary) decide whether an object is handed out */
zek::LiveRef ref(t_object *o) {
  // o may be null, since an error can come without an object or without an owner.
  zek::LiveRef r;
  r.set(o);
  return r;
}
// One table serves the error lists of all patchers. It is a plain vector, so adding or erasing an
// entry can move the others in memory.
std::vector<std::pair<t_dictionary *, ErrorEntry>> &entries() {
  static std::vector<std::pair<t_dictionary *, ErrorEntry>> e;
  return e;
}
// The returned pointer points into the vector and holds only until the next insertion or removal.
// Callers copy what they need before calling forget_entry.
ErrorEntry *entry_of(t_dictionary *d) {
  for (auto &p : entries())
    if (p.first == d) return &p.second;
  return nullptr;
}
// Must accompany the freeing of the dictionary: an entry left behind could be found again by a new
// dictionary at the same address.
void forget_entry(t_dictionary *d) {
  auto &e = entries();
  e.erase(std::remove_if(e.begin(), e.end(), [d](auto &p) { return p.first == d; }), e.end());
}

void lower(char *s) {
  for (; *s; s++) *s = (char)tolower((unsigned char)*s);
}

// Only the candidate is lowered here. Without MATCHCASE, wanted must arrive in lower case already,
// as jpatcher_find prepares it; "Osc" passed unlowered would never match. With wanted "osc", the
// candidate "Osc1" matches as a substring but fails under EXACT. Candidates are compared by their
// first 2047 bytes.
bool text_matches(const char *candidate, const char *wanted, long flags) {
  if (!candidate || !*candidate) return false;
  char buf[FIND_TEXT];
  snprintf(buf, sizeof buf, "%s", candidate);
  if (!(flags & JPATCHER_FIND_MATCHCASE)) lower(buf);
  return (flags & JPATCHER_FIND_EXACT) ? !strcmp(buf, wanted) : strstr(buf, wanted) != nullptr;
}

// Class name, text and varname are tried in turn, each only if its flag is set, and the first hit
// ends the test. A box that matches in two ways is therefore reported once, and flags naming none
// of the three match nothing.
bool box_matches(t_jbox *b, const char *wanted, long flags) {
  t_object *o = jbox_getobject(b);
  if ((flags & JPATCHER_FIND_CLASS) && o && text_matches(object_classname(o)->s_name, wanted, flags)) return true;
  // The text field is asked whether it answers "getptr" before the message is sent, because its
  // result is used as a string pointer.
  if ((flags & JPATCHER_FIND_TEXT) && b->b_textfield && zgetfn(b->b_textfield, S("getptr"))) {
    const char *text = (const char *)object_method(b->b_textfield, S("getptr"));
    if (text_matches(text, wanted, flags)) return true;
  }
  if ((flags & JPATCHER_FIND_VARNAME) && b->b_varname && text_matches(b->b_varname->s_name, wanted, flags)) return true;
  return false;
}

// ids has one symbol for each matching box of the searched patcher itself. pairs alternates a
// subpatcher's id and its number of matches, so its size is even.
struct Found {
  std::vector<t_atom> ids, pairs;
};

// counted is null while x is the top patcher and becomes the direct subpatcher when the search
// steps below it. It then stays the same further down: a match in B, which sits in A, which sits
// in the top patcher, raises the count of A and adds nothing for B.
void find_in(t_jpatcher *top, t_jpatcher *x, t_jpatcher *counted, const char *wanted, long flags, Found &f, int depth) {
  if (depth > 4096) return;
  for (t_jbox *b : items<t_jbox>(x->boxes)) {
    if (box_matches(b, wanted, flags)) {
      if (x == top) {
        t_atom a;
        // A box without an id still adds an empty symbol, so the number of ids equals the number
        // of matching boxes.
        atom_setsym(&a, b->b_id ? b->b_id : S(""));
        f.ids.push_back(a);
      } else {
        bool added = false;
        // i steps by two to look at the id half of each pair; the atom after it is the count to
        // raise.
        for (size_t i = 0; i + 1 < f.pairs.size(); i += 2) {
          if (atom_getsym(&f.pairs[i]) == counted->patcherid) {
            atom_setlong(&f.pairs[i + 1], atom_getlong(&f.pairs[i + 1]) + 1);
            added = true;
          }
        }
        if (!added) {
          t_atom pair[2];
          atom_setsym(pair, counted->patcherid ? counted->patcherid : S(""));
          atom_setlong(pair + 1, 1);
          f.pairs.push_back(pair[0]);
          f.pairs.push_back(pair[1]);
        }
      }
    }
    if (t_object *o = jbox_getobject(b))
      for (t_jpatcher *s : subpatchers_of(o))
        if (s != x) find_in(top, s, x == top ? s : counted, wanted, flags, f, depth + 1);
  }
}

t_atom *hand_out(const std::vector<t_atom> &v) {
  /* room for 4, doubled as needed, like the lists they were built in */
  size_t room = 4;
  while (room < v.size()) room *= 2;
  // An empty list still gets room for 4 atoms, so a null result means that memory ran out, which
  // jpatcher_find relies on. Five atoms get room for 8, with the last three zeroed. The caller
  // owns the block.
  t_atom *out = (t_atom *)sysmem_newptrclear((long)(room * sizeof(t_atom)));
  if (out && !v.empty()) memcpy(out, v.data(), v.size() * sizeof(t_atom));
  return out;
}

}  // namespace

/* ---- global names ---- */

extern "C" t_symbol *jpatcher_uniqueglobalpatchername(t_jpatcher *x, t_symbol *name) {
  t_hashtab *tab = global_names();
  // Without the table there is nothing to clash with, and the name goes back as it came.
  if (!name || !tab) return name;
  t_object *holder = nullptr;
  // A non-zero result from the look-up means the name is free. A name already held by x counts as
  // free too, so asking again for its own name does not add a number.
  if (hashtab_lookup(tab, name, &holder) || holder == (t_object *)x) return name;
  char text[1024];
  // Numbers are tried upwards from 1: with "mix" and "mix[1]" held by other patchers, the result
  // is "mix[2]". Nothing is stored here; the caller registers the name.
  for (long n = 1; n < 1000000; n++) {
    snprintf(text, sizeof text, "%s[%ld]", name->s_name, n);
    t_symbol *candidate = gensym(text);
    holder = nullptr;
    if (hashtab_lookup(tab, candidate, &holder) || holder == (t_object *)x) return candidate;
  }
  // Reached only after 999999 taken candidates; the name is then returned although another patcher
  // holds it.
  return name;
}

// Gives up the old name first, then registers the new one in a form that is free. The stored name
// can thus differ from the one asked for, and callers should read it back. A missing or empty
// argument leaves the patcher without a name.
extern "C" t_zek_err jpatcher_attrsetglobalpatchername(t_jpatcher *x, void *, long ac, t_atom *av) {
  t_hashtab *tab = global_names();
  if (!tab || !x) return -1;
  if (x->globalpatchername && x->globalpatchername->s_name[0]) {
    t_object *holder = nullptr;
    // The key is removed only if the table names x as its holder, so the entry of another patcher
    // under the same name stays.
    if (hashtab_lookup(tab, x->globalpatchername, &holder) == 0 && holder == (t_object *)x)
      hashtab_chuckkey(tab, x->globalpatchername);
  }
  x->globalpatchername = S("");
  t_symbol *name = ac && av ? atom_getsym(av) : nullptr;
  if (name && name->s_name[0]) {
    name = jpatcher_uniqueglobalpatchername(x, name);
    hashtab_storeflags(tab, name, (t_object *)x, 1);
    x->globalpatchername = name;
  }
  return 0;
}

/* ---- look-ups ---- */

namespace {
// Carries the search through the window iterator's single argument. found is both the result and
// the sign that the search is over.
struct WindowFind {
  const char *filename;
  short path;
  t_jpatcher *found;
};
// Returns 1 on a match; the test of found at the top keeps the first match even if the iterator
// goes on calling.
long visit_window(t_object *p, void *arg, void *) {
  WindowFind *w = (WindowFind *)arg;
  if (w->found || !is_patcher(p)) return 0;
  t_jpatcher *x = (t_jpatcher *)p;
  // Patchers inside a box are passed over, since only a top-level patcher counts as a window. The
  // file name must match exactly, including case.
  if (x->box || !x->filename || strcmp(x->filename->s_name, w->filename)) return 0;
  // Path 0 stands for any folder; another value must equal the patcher's own path.
  if (w->path && x->path != w->path) return 0;
  w->found = x;
  return 1;
}
}  // namespace

extern "C" t_jpatcher *jpatcher_windowalreadyopen(const char *filename, short path) {
  if (!filename) return nullptr;
  t_class *jwind = class_getifloaded(S("nobox"), S("jwind"));
  method iterate = jwind ? class_method(jwind, S("iterate")) : nullptr;
  // A class without the method can answer with method_false as well as null, so both are treated
  // as missing before the pointer is called.
  if (!iterate || iterate == (method)method_false) return nullptr;
  WindowFind w = {filename, path, nullptr};
  // The iterator is called as a plain function with no window object; visit_window receives &w as
  // its argument.
  iterate(nullptr, (method)visit_window, &w);
  return w.found;
}

extern "C" t_object *jpatcher_findnamedsubpatcher(t_jpatcher *x, t_symbol *name) {
  t_object *found = nullptr;
  if (!x || !name) return nullptr;
  each_object(x, [&](t_object *o) {
    // Symbols are interned, so comparing pointers compares the text. The match is on the file
    // name, not on name or title, and only objects that are patchers themselves are considered.
    if (!found && is_patcher(o) && ((t_jpatcher *)o)->filename == name) found = o;
  });
  return found;
}

extern "C" void jpatcher_helpname(t_jpatcher *x, char *out) {
  // out must have room for JPATCHER_HELPNAME_SIZE bytes. It is emptied first, so a null patcher
  // yields an empty string.
  if (!out) return;
  out[0] = 0;
  if (!x) return;
  char name[JPATCHER_HELPNAME_SIZE];
  // The name comes first, then the title, then the word "patcher". Only the name has a file suffix
  // stripped; a title is taken whole.
  if (x->name && x->name->s_name[0]) {
    snprintf(name, sizeof name, "%s", x->name->s_name);
    t_fourcc types[32];
    short count = 0;
    typelist_make(types, 1, &count);
    fileformat_stripsuffix(name, types, count);
  } else if (x->title && x->title->s_name[0]) {
    snprintf(name, sizeof name, "%s", x->title->s_name);
  } else {
    snprintf(name, sizeof name, "patcher");
  }
  // For a patcher in a box the name counts only if a help file exists for it. For "foo",
  // foo.zekhelp is tried first and then foo.help; if neither is located, the class of the box
  // supplies the name.
  if (x->box && is_box(x->box)) {
    bool found = false;
    for (const char *fmt : {"%s.zekhelp", "%s.help"}) {
      char file[JPATCHER_HELPNAME_SIZE + 16];
      // A file name that does not fit is skipped, because looking up a shortened one could find
      // the wrong file.
      if (snprintf(file, sizeof file, fmt, name) >= (int)JPATCHER_HELPNAME_SIZE) continue;
      short path = 0;
      t_fourcc type = 0;
      if (locatefile_extended(file, &path, &type, nullptr, 0) == 0) {
        found = true;
        break;
      }
    }
    if (!found) {
      t_symbol *cls = object_classname(x->box);
      // The class newobj is shared by unrelated objects and would say nothing as a help name, so
      // "patcher" is used in its place.
      snprintf(name, sizeof name, "%s", cls && cls != S("newobj") ? cls->s_name : "patcher");
    }
  }
  snprintf(out, JPATCHER_HELPNAME_SIZE, "%s", name);
}

// istitle tells the caller whether the result is an explicit title (1) or the fallback to the name
// (0). A patcher with neither gives the empty symbol, not null.
extern "C" t_symbol *jpatcher_get_windowtitle(t_jpatcher *x, long *istitle) {
  if (istitle) *istitle = 0;
  if (!x) return S("");
  if (x->title && x->title->s_name[0]) {
    if (istitle) *istitle = 1;
    return x->title;
  }
  return x->name ? x->name : S("");
}

extern "C" void jpatcher_getdescription(t_jpatcher *x, char *buf, long size) {
  if (!buf || size <= 0) return;
  buf[0] = 0;
  // Only patchers inside a box are described; for a top-level patcher the buffer stays empty.
  if (!x || !x->box || !is_box(x->box)) return;
  t_jbox *b = (t_jbox *)x->box;
  t_symbol *cls = object_classname(b);
  const char *file = x->filename && x->filename->s_name[0] ? x->filename->s_name : nullptr;
  if (cls == S("newobj")) {
    if (file) {
      snprintf(buf, (size_t)size, "abstraction %s", file);
    } else {
      const char *text = nullptr;
      if (b->b_textfield && zgetfn(b->b_textfield, S("getptr")))
        text = (const char *)object_method(b->b_textfield, S("getptr"));
      // Everything after the first space is the subpatcher's own name: the box text "p drums"
      // gives "subpatcher drums". Text without a space leaves that part empty.
      const char *rest = text ? strchr(text, ' ') : nullptr;
      snprintf(buf, (size_t)size, "subpatcher %s", rest ? rest + 1 : "");
    }
  } else {
    snprintf(buf, (size_t)size, "%s %s", cls ? cls->s_name : "", file ? file : "");
  }
}

// Returns 1 when saving must be refused. A top-level patcher, or one with its own path, can be
// saved unless noedit is set; an embedded one only if its savefilepath attribute is filled in.
extern "C" long jpatcher_save_disabled(t_jpatcher *x) {
  if (!x) return 1;
  if (x->noedit) return 1;
  if (!x->box || x->path) return 0;
  t_symbol *save = object_attr_getsym(x, S("savefilepath"));
  return save && save->s_name[0] ? 0 : 1;
}

// Unlike plain saving, noedit alone does not block this; the patcher must also have been loaded
// from the legacy format.
extern "C" long jpatcher_saveas_disabled(t_jpatcher *x) { return x && x->noedit && x->legacyloaded ? 1 : 0; }

/* ---- finding ---- */

extern "C" t_zek_err jpatcher_find(t_jpatcher *x, const char *text, long flags, long *count, t_atom **ids,
                                   long *paircount, t_atom **pairs) {
  // None of the outputs is optional. They are cleared next, so after a later failure the caller
  // finds zero counts and null pointers.
  if (!x || !text || !count || !ids || !paircount || !pairs) return -1;
  *count = *paircount = 0;
  *ids = *pairs = nullptr;
  char wanted[FIND_TEXT];
  snprintf(wanted, sizeof wanted, "%s", text);
  // An empty search text would be a substring of everything, so it ends here as a success with no
  // results and null arrays.
  if (!wanted[0]) return 0;
  // Lowered once here, since text_matches lowers only its candidates.
  if (!(flags & JPATCHER_FIND_MATCHCASE)) lower(wanted);
  Found f;
  find_in(x, x, nullptr, wanted, flags, f, 0);
  *ids = hand_out(f.ids);
  *pairs = hand_out(f.pairs);
  // Both arrays are returned or neither: if one allocation failed, the other is released before
  // the error is reported.
  if (!*ids || !*pairs) {
    sysmem_freeptr(*ids);
    sysmem_freeptr(*pairs);
    *ids = *pairs = nullptr;
    return -1;
  }
  *count = (long)f.ids.size();
  *paircount = (long)f.pairs.size() / 2;
  // paircount counts pairs, not atoms: matches in three subpatchers give 6 atoms and a paircount
  // of 3. The caller frees both arrays.
  return 0;
}

// Gathers first and prints afterwards, so that each name appears once and in order. Patchers are
// reported by folder and file, other objects by the file of their class.
extern "C" void jpatcher_listfiles(t_jpatcher *x) {
  if (!x) return;
  post("Externals and subpatcher files for %s:", x->name ? x->name->s_name : "");
  std::vector<t_jpatcher *> patchers;
  std::vector<t_object *> others;
  auto add_patcher = [&](t_jpatcher *p) {
    // A patcher without a path has no file of its own, and one without a name could not be sorted
    // below.
    if (!p->path || !p->name) return;
    for (t_jpatcher *q : patchers)
      if (q->name == p->name) return;
    patchers.push_back(p);
  };
  each_object(x, [&](t_object *o) {
    if (is_patcher(o)) {
      add_patcher((t_jpatcher *)o);
    } else if (t_class *c = object_class(o); c && c->c_filename && c->c_filename->s_name[0]) {
      bool dup = false;
      // One object stands for its whole class: ten boxes of the same class give one line.
      for (t_object *q : others) dup = dup || object_classname(q) == object_classname(o);
      if (!dup) others.push_back(o);
    }
    // Objects that are not patchers can hand out patchers as well. One reached twice is dropped by
    // the name test in add_patcher.
    for (t_jpatcher *s : subpatchers_of(o)) add_patcher(s);
  });
  std::sort(patchers.begin(), patchers.end(),
            [](t_jpatcher *a, t_jpatcher *b) { return strcmp(a->name->s_name, b->name->s_name) < 0; });
  std::sort(others.begin(), others.end(), [](t_object *a, t_object *b) {
    return strcmp(object_classname(a)->s_name, object_classname(b)->s_name) < 0;
  });
  for (t_jpatcher *p : patchers) {
    t_symbol *file = p->filename && p->filename->s_name[0] ? p->filename : p->legacyfilename;
    if (!file || !file->s_name[0]) continue;
    char folder[4096] = {0};
    if (path_topathname((short)p->path, "", folder) != 0) continue;
    size_t n = strlen(folder);
    // A trailing slash is cut so that the format below does not double it: "/a/b/" with file "c"
    // prints as "/a/b/c".
    if (n && folder[n - 1] == '/') folder[n - 1] = 0;
    object_post((t_object *)p, "%s/%s", folder, file->s_name);
  }
  for (t_object *o : others) {
    t_class *c = object_class(o);
    short path = class_getpath(c);
    // A class with path 0 has no folder to report and is left out.
    if (!path) continue;
    char file[1024], full[4096];
    snprintf(file, sizeof file, "%s.qzo", object_classname(o)->s_name);
    if (path_topathname(path, file, full) == 0) object_post(o, "%s", full);
  }
  post("--------------");
}

// Returns 1 to refuse the close. The first object found on the message stack is kept and the error
// is posted on its behalf; after that the stack is not asked again.
extern "C" long jpatcher_forbidclose(t_jpatcher *x) {
  if (!x) return 0;
  t_object *held = nullptr;
  each_object(x, [&](t_object *o) {
    if (!held && msg_stack_contains_object(o)) held = o;
  });
  if (!held) return 0;
  object_error_obtrusive(held, "patcher cannot be closed because objects are in use by debugger");
  return 1;
}

/* ---- error bar ---- */

extern "C" void jpatcher_error_obtrusive_owner(t_jpatcher *x, t_object *obj, const char *text, t_object *owner,
                                               long param) {
  if (!x || !text) return;
  t_object *view = jpatcher_getview(x, 7);
  // With no view there is no bar to show the error in, so it goes to the console and no entry is
  // stored.
  if (!view) {
    if (obj) object_error(obj, "%s", text);
    else error("%s", text);
    return;
  }
  t_object *shown = patcherview_get_patcher(view);
  // The view may be showing a different patcher from x. The error is then handed to the shown
  // patcher, so the entry lands in the list that the visible bar reads.
  if (is_patcher(shown) && shown != (t_object *)x) {
    jpatcher_error_obtrusive_owner((t_jpatcher *)shown, obj, text, owner, param);
    return;
  }
  if (!x->obtrusiveerrors) x->obtrusiveerrors = linklist_new();
  for (t_dictionary *d : items<t_dictionary>(x->obtrusiveerrors)) {
    ErrorEntry *e = entry_of(d);
    // Entries are told apart by text alone: a second error with the same message is dropped even
    // if it comes from another object or owner.
    if (e && e->message == text) return;
  }
  t_dictionary *d = dictionary_new();
  if (obj) dictionary_appendobject_flags(d, S("object"), obj, 1);
  if (owner) dictionary_appendobject_flags(d, S("owner"), owner, 1);
  dictionary_appendlong(d, S("param"), param);
  dictionary_appendstring(d, S("message"), text);
  /* entries of freed patchers' lists go first, so no address is found twice */
  auto &all = entries();
  all.erase(std::remove_if(all.begin(), all.end(), [d](auto &p) { return p.first == d || !zek::live(p.first); }),
            all.end());
  all.push_back({d, ErrorEntry{ref(obj), ref(owner), param, text}});
  linklist_append(x->obtrusiveerrors, d);
  jpatcher_patchernotify(x, S("obtrusiveerror"));
  object_method(view, S("vis"));
}

extern "C" void jpatcher_error_obtrusive(t_jpatcher *x, t_object *obj, const char *text) {
  jpatcher_error_obtrusive_owner(x, obj, text, nullptr, 0);
}

// The atoms are joined into one text. atom_gettext allocates the buffer because text and size
// start at zero, so it is released here even when the call reports an error.
extern "C" void jpatcher_error(t_jpatcher *x, t_symbol *, long ac, t_atom *av) {
  if (!x || ac < 1 || !av) return;
  char *text = nullptr;
  long size = 0;
  if (atom_gettext(ac, av, &size, &text, 0) == 0 && text) jpatcher_error_obtrusive_owner(x, nullptr, text, nullptr, 0);
  if (text) sysmem_freeptr(text);
}

extern "C" void jpatcher_clear_obtrusiveerror(t_jpatcher *x, long index) {
  if (!x || !x->obtrusiveerrors || index < 0 || index >= linklist_getsize(x->obtrusiveerrors)) return;
  t_dictionary *d = (t_dictionary *)linklist_getindex(x->obtrusiveerrors, index);
  ErrorEntry *e = entry_of(d);
  // Owner and param are copied out now, because forget_entry destroys what e points to. An owner
  // freed in the meantime reads as null and is not called.
  t_object *owner = e ? (t_object *)e->owner.get() : nullptr;
  long param = e ? e->param : 0;
  // The entry leaves the list, then the table, and only then is the dictionary freed, so neither
  // keeps a pointer to freed memory.
  linklist_chuckindex(x->obtrusiveerrors, index);
  forget_entry(d);
  object_free(d);
  // The owner is called after the entry is gone; if it asks for the patcher's errors from inside
  // this call, it no longer finds the dismissed one.
  if (owner) object_method(owner, S("errordismissed"), (void *)(t_ptr_int)param);
  jpatcher_patchernotify(x, S("obtrusiveerror"));
}

extern "C" void jpatcher_clearall_obtrusiveerrors(t_jpatcher *x) {
  if (!x || !x->obtrusiveerrors) return;
  while (x->obtrusiveerrors && linklist_getsize(x->obtrusiveerrors) > 0) jpatcher_clear_obtrusiveerror(x, 0);
  // Each dismissal calls an owner, which may add entries or clear the list itself. That is why the
  // loop above takes index 0 and reads the field again each round, and why it is tested once more
  // here.
  if (x->obtrusiveerrors) object_free(x->obtrusiveerrors);
  x->obtrusiveerrors = nullptr;
}

extern "C" t_zek_err jpatcher_get_obtrusiveerror(t_jpatcher *x, long index, t_object **obj, char **text,
                                                 t_object **owner, long *param) {
  // obj and owner are cleared even when the index is bad; text and param are written only once an
  // entry is found.
  if (obj) *obj = nullptr;
  if (owner) *owner = nullptr;
  if (!x || !x->obtrusiveerrors || index < 0 || index >= linklist_getsize(x->obtrusiveerrors)) return -1;
  t_dictionary *d = (t_dictionary *)linklist_getindex(x->obtrusiveerrors, index);
  ErrorEntry *e = entry_of(d);
  if (!e) return -1;
  // Can be null with a successful return, when the error had no object or the object has since
  // been freed.
  if (obj) *obj = (t_object *)e->object.get();
  if (owner) *owner = (t_object *)e->owner.get();
  if (param) *param = e->param;
  if (text) {
    // The string belongs to the entry's dictionary. The caller must not free it nor use it after
    // the entry is dismissed.
    const char *t = nullptr;
    *text = dictionary_getstring(d, S("message"), &t) == 0 ? (char *)t : nullptr;
  }
  return 0;
}

/* ---- transactions, previews, hub ---- */

namespace {
/* a view that answers the message hears it directly; others through
   their attached clients */
void tell_view(t_object *view, t_symbol *what, t_jpatcher *x) {
  if (zgetfn(view, what)) object_method(view, what, x);
  else object_notify(view, what, x);
}
void notify_transaction(t_jpatcher *x, t_object *view, const char *what) {
  if (!x) return;
  // A given view is told alone; null means each view of the patcher is told.
  if (view) {
    tell_view(view, S(what), x);
    return;
  }
  for (t_object *v : items<t_object>(x->views)) tell_view(v, S(what), x);
}
}  // namespace

extern "C" void jpatcher_notifybegintransaction(t_jpatcher *x, t_object *view) {
  notify_transaction(x, view, "begintransaction");
}
extern "C" void jpatcher_notifyendtransaction(t_jpatcher *x, t_object *view) {
  notify_transaction(x, view, "endtransaction");
}

extern "C" void jpatcher_notifypreview(t_jpatcher *x, long value) {
  // Each object is asked first whether it answers the message, so classes without it are left
  // alone.
  each_object(x, [&](t_object *o) {
    if (zgetfn(o, S("notifypreview"))) object_method(o, S("notifypreview"), (void *)(t_ptr_int)value);
  });
}

extern "C" t_object *jpatcher_gethub(t_jpatcher *x, long create) {
  return x ? zek::patcher_up::parameter_get_hub_for_patcher((t_object *)x, create) : nullptr;
}

/* ---- the collective ---- */

extern "C" void jpatcher_setcoll(t_jpatcher *x, t_object *coll) {
  // Setting the same collective again must not touch the count. Otherwise x holds one reference on
  // its collective, taken here and returned when it is replaced or in jpatcher_freecoll.
  if (!x || x->collective == coll) return;
  if (coll) xpcoll_reference((t_xpcoll *)coll);
  if (x->collective) xpcoll_dereference((t_xpcoll *)x->collective);
  x->collective = coll;
}
extern "C" void jpatcher_freecoll(t_jpatcher *x) {
  if (!x || !x->collective) return;
  xpcoll_dereference((t_xpcoll *)x->collective);
  x->collective = nullptr;
}
extern "C" t_zek_err jpatcher_attrsetcollective(t_jpatcher *x, void *, long ac, t_atom *av) {
  // Only an atom holding an object is accepted. If the object is null, the current collective is
  // released and none takes its place.
  if (!x || ac < 1 || !av || atom_gettype(av) != ATOM_OBJECT) return -1;
  jpatcher_setcoll(x, (t_object *)atom_getobj(av));
  return 0;
}
extern "C" void jpatcher_frontcoll(t_jpatcher *x, t_object *coll, long flag) {
  if (!x) return;
  jpatcher_setcoll(x, coll);
  if (flag) {
    t_atom a[2];
    atom_setsym(a, S("flags"));
    atom_setsym(a + 1, S("noclose"));
    // The window takes two messages: "flags noclose" sets the flag and "exec", sent next, applies
    // it. Both come before "vis", so the flag is in place when the patcher is shown.
    object_method_typed(x, S("window"), 2, a, nullptr);
    atom_setsym(a, S("exec"));
    object_method_typed(x, S("window"), 1, a, nullptr);
  }
  object_method(x, S("vis"));
  t_atom one;
  atom_setlong(&one, 1);
  object_attr_setvalueof(x, S("noedit"), 1, &one);
}

/* ---- allowmod ---- */

extern "C" void jpatcher_allowmod(t_jpatcher *x) {
  t_jpatcher *p = x;
  // Climbs to the nearest patcher that has its own path, the one whose file contains x. If the
  // chain ends without one, nothing is changed.
  for (int guard = 0; p && !p->path && guard < 4096; guard++) {
    t_object *parent = jpatcher_get_parentpatcher((t_object *)p);
    p = is_patcher(parent) ? (t_jpatcher *)parent : nullptr;
  }
  if (!p) return;
  jpatcher_traverse(p, jpatcher_allowmod_fun, nullptr, nullptr);
  // jpatcher_allowmod_fun sets the flag only on patchers without a path, so p, which has one, is
  // set by hand.
  p->allowmod = 1;
  if (p->legacyloaded) {
    const char *head = nullptr, *text = nullptr;
    jclue_getmessage("jpatcher", "allowmodwarning", &head, &text);
    if (text && *text) jpatcher_error_obtrusive_owner(p, nullptr, text, nullptr, 0);
  }
}

/* ---- legacy and scripting messages ---- */

extern "C" void jpatcher_offset(t_jpatcher *x, long px, long py) {
  // The message is ignored for a top-level patcher and for a box that lacks the attribute.
  if (!x || !x->box || !object_attr_get(x->box, S("offset"))) return;
  t_atom a[2];
  atom_setlong(a, px);
  atom_setlong(a + 1, py);
  object_attr_setvalueof(x->box, S("offset"), 2, a);
}
extern "C" void jpatcher_border(t_jpatcher *x, long n) {
  if (x && x->box && object_attr_get(x->box, S("border"))) object_attr_setlong(x->box, S("border"), n);
}

namespace {
// state goes to each object as the argument of "enable". Without deep, only the objects directly
// in x are told.
void setrock(t_jpatcher *x, long state, bool deep, int depth) {
  if (!x || depth > 4096) return;
  for (t_jbox *b : items<t_jbox>(x->boxes)) {
    t_object *o = jbox_getobject(b);
    if (!o) continue;
    object_method(o, S("enable"), (void *)(t_ptr_int)state);
    if (deep)
      for (t_jpatcher *s : subpatchers_of(o))
        if (s != x) setrock(s, state, deep, depth + 1);
  }
}
}  // namespace

extern "C" void jpatcher_setrock(t_jpatcher *x, t_symbol *, long ac, t_atom *av) {
  if (!x || ac < 1 || !av) return;
  // The first argument is the state; an optional second one that is not zero extends it to
  // subpatchers.
  setrock(x, (long)atom_getlong(av), ac > 1 && atom_getlong(av + 1) != 0, 0);
}

extern "C" void jpatcher_selectbox(t_jpatcher *x, t_symbol *s, long ac, t_atom *av) {
  if (!x || ac < 1 || !av) return;
  // A symbol is taken as a box id, any other atom is resolved by jpatcher_boxfromatom. What comes
  // back must still pass the box test.
  t_object *b = atom_gettype(av) == ATOM_SYMBOL ? jpatcher_getboxfromid(x, atom_getsym(av))
                                                 : (t_object *)jpatcher_boxfromatom(x, av);
  if (!is_box(b)) return;
  t_object *view = linklist_getsize(x->views) > 0 ? (t_object *)linklist_getindex(x->views, 0) : nullptr;
  if (view) {
    object_method(view, S("begineditbox"), b);
    object_method(view, S("seteditboxhighlightedregion"), (void *)0, (void *)(t_ptr_int)-1);
    return;
  }
  // With no view to edit in, the request is passed to jpatcher_appendvismessage, carrying a
  // moniker dictionary in place of the caller's atom.
  t_dictionary *moniker = jpatcher_monikerforobject(x, b);
  if (!moniker) return;
  t_atom m;
  atom_setobj(&m, moniker);
  jpatcher_appendvismessage(x, s ? s : S("selectbox"), 1, &m);
}

extern "C" void jpatcher_contextmenu(t_jpatcher *x, long *state, t_symbol **label) {
  if (!x || !state) return;
  // state works in both directions: non-zero on entry means the item was chosen and is carried
  // out, zero asks whether to offer it. An offered item gets its label and sets state to 1.
  if (*state) {
    jpatcher_openoriginal(x);
    return;
  }
  // The item is offered only for an abstraction in a box that has not been opened for
  // modification; in other cases state stays 0.
  if (!x->abstraction || !x->box || x->allowmod) return;
  char name[1024];
  snprintf(name, sizeof name, "%s", x->name ? x->name->s_name : "");
  // debracket edits in place, so it works on this copy; the text of an interned symbol is shared
  // and must not change.
  debracket(name);
  // The fixed words and quotes take 16 characters and the name at most 1023, so with the closing
  // zero 1040 bytes are needed and the label is not cut.
  char text[1100];
  snprintf(text, sizeof text, "Open Original \"%s\"", name);
  if (label) *label = gensym(text);
  *state = 1;
}

extern "C" void jpatcher_setclass(t_jpatcher *x) { jpatcher_setabstraction(x, 1); }
extern "C" void jpatcher_clearclass(t_jpatcher *x) { jpatcher_setabstraction(x, 0); }
