/* statevault files: every slot of every client written to and read from
   one XML text (ours to write, expat to read) or one JSON dictionary, the
   choice of file and format, backups and watching.  A write replaces the
   file whole or not at all (a temporary file beside it, renamed over it);
   a read changes the store only after the whole file parsed.  The write
   lock is one flag for every store of the process: it stops a write
   started from inside another (through notifications).  Main thread. */
#include <expat.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "plugins/statevault/sv_files.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }
bool no_name(t_symbol *s) { return !s || !*s->s_name; }

constexpr t_fourcc TYPE_PSTX = ZEK_FOURCC('p', 'S', 't', 'x');
constexpr t_fourcc TYPE_PSTO = ZEK_FOURCC('p', 'S', 't', 'o');
constexpr t_fourcc TYPE_JSON = ZEK_FOURCC('J', 'S', 'O', 'N');
constexpr t_fourcc TYPE_TEXT = ZEK_FOURCC('T', 'E', 'X', 'T');
// The number of types is written out as 4 at each locatefile_extended call, so a change of length
// here must be made there as well.
const t_fourcc kSearchTypes[4] = {TYPE_PSTO, TYPE_PSTX, TYPE_JSON, TYPE_TEXT};
// XML_STACK limits how many nested elements the reader tracks; XML_SNIFF is how many leading bytes
// are searched for the XML markers.
enum { XML_STACK = 512, XML_SNIFF = 127 };

bool g_writing = false;

/* released on every path out of a write */
struct WriteLock {
  // Tells the writer that took the flag from one that was refused. Without it the destructor of a
  // refused inner lock would clear g_writing while the outer write is still running.
  bool held = false;
  bool take() {
    if (g_writing) return false;
    g_writing = held = true;
    return true;
  }
  ~WriteLock() {
    if (held) g_writing = false;
  }
};

t_pattritem *top_item(t_statevault *x) {
  return x->items ? (t_pattritem *)linklist_getindex(x->items, 0) : nullptr;
}

/* ---- text ---- */

/* Valid UTF-8 (older texts are taken as Mac Roman and converted), with
   the markup characters and the whitespace an attribute would fold
   escaped. */
void append_escaped(std::string &out, const char *text, size_t len) {
  long ascii = 0;
  char *converted = nullptr;
  // Only text that fails the UTF-8 check is converted; if the conversion fails, the original bytes
  // are used. The converted buffer is ours and is freed at the end, because the loop still reads
  // from it.
  if (len && !charset_isvalidutf8(text, (long)len, &ascii)) {
    long n = 0;
    if (!charset_convert(S("macroman"), text, (long)len, S("utf-8"), &converted, &n) && converted) {
      text = converted;
      len = strlen(converted);
    }
  }
  for (size_t i = 0; i < len; i++) {
    char c = text[i];
    // Values stand between double quotes, so a raw quote would end the attribute early. An XML
    // parser turns a raw tab or line break in an attribute into a space, but keeps one given as a
    // character reference, so a multi-line symbol survives the round trip.
    switch (c) {
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      default: out += c;
    }
  }
  if (converted) sysmem_freeptr(converted);
}

void append_escaped(std::string &out, t_symbol *s) {
  if (s) append_escaped(out, s->s_name, strlen(s->s_name));
}

/* a name in UTF-8: one that is not is taken as Mac Roman */
t_symbol *utf8_of(t_symbol *s) {
  long ascii = 0;
  if (!s || charset_isvalidutf8(s->s_name, (long)strlen(s->s_name), &ascii)) return s;
  char *out = nullptr;
  long n = 0;
  // On a failed conversion the symbol is returned unchanged, so a non-null name never turns into
  // null here.
  if (charset_convert(S("macroman"), s->s_name, (long)strlen(s->s_name), S("utf-8"), &out, &n) || !out) return s;
  t_symbol *u = S(out);
  sysmem_freeptr(out);
  return u;
}

/* the atoms with every symbol in UTF-8; av itself when nothing changes */
const t_atom *utf8_atoms(long ac, const t_atom *av, std::vector<t_atom> &scratch) {
  // The first pass only compares, so atoms that need no change cost no copy. Otherwise the result
  // points into scratch and lasts until scratch is next assigned or destroyed; use it before
  // calling again with the same vector.
  bool same = true;
  for (long i = 0; i < ac && same; i++)
    same = atom_gettype(av + i) != ATOM_SYMBOL || utf8_of(atom_getsym(av + i)) == atom_getsym(av + i);
  if (same) return av;
  scratch.assign(av, av + ac);
  for (t_atom &a : scratch)
    if (atom_gettype(&a) == ATOM_SYMBOL) atom_setsym(&a, utf8_of(atom_getsym(&a)));
  return scratch.data();
}

// One binbuf and one handle, owned here, serve for each value of a document in turn. The text
// returned by of() lies in the handle, so it must be used before the next call and before this
// object goes away.
struct ValueText {
  std::vector<t_atom> scratch;
  t_binbuf *b = binbuf_new();
  t_handle h = sysmem_newhandle(0);
  ~ValueText() {
    if (b) freeobject((t_object *)b);
    if (h) sysmem_freehandle(h);
  }
  /* the message-list text of the atoms, or null */
  const char *of(long ac, t_atom *av, long *len) {
    *len = 0;
    if (!b || !h) return nullptr;
    av = (t_atom *)utf8_atoms(ac, av, scratch);
    // The binbuf calls take a short count, so long lists go in by pieces of at most 32767 atoms.
    // With 70000 atoms, set takes 32767, the first append 32767 and the second the remaining 4466.
    if (binbuf_set(b, nullptr, (short)std::min(ac, 32767L), av)) return nullptr;
    for (long done = 32767; done < ac; done += 32767)
      if (binbuf_append(b, nullptr, (short)std::min(ac - done, 32767L), av + done)) return nullptr;
    if (binbuf_totext(b, h, len)) return nullptr;
    while (*len > 0 && (*h)[*len - 1] == 0) (*len)--;
    // Zero bytes at the end have been taken off the length, so the caller must go by *len and not
    // by the size of the handle.
    return *h;
  }
};

/* ---- XML, as written ---- */

struct XmlWriter {
  t_statevault *x;
  std::string out;
  ValueText vt;

  void indent(long depth) { out.append((size_t)depth, '\t'); }

  // Writes the elements of one level for slot n. A group adds no element of its own: its children
  // appear at the same depth as its siblings, and the reader finds them again through
  // Level::grouped. A leaf with no record in this slot still gets an element, with an empty value.
  void items(t_linklist *list, long n, long depth) {
    sv_each<t_pattritem>(list, [&](t_pattritem *it) {
      if (!it->object) return false;
      if (it->children) {
        if (it->group) {
          items(it->children, n, depth);
          return false;
        }
        indent(depth);
        out += "<patcher name = \"";
        append_escaped(out, it->name);
        out += "\">\n";
        items(it->children, n, depth + 1);
        indent(depth);
        out += "</patcher>\n";
        return false;
      }
      indent(depth);
      out += "<pattr name = \"";
      append_escaped(out, it->name);
      out += "\" value = \"";
      t_pattrslot *r = sv_item_slot(it, (int32_t)n);
      if (r && r->count > 0) {
        long len = 0;
        const char *t = vt.of(r->count, r->atoms, &len);
        if (t) append_escaped(out, t, (size_t)len);
        else object_error((t_object *)x, "error resolving binbuf to text");
      }
      out += "\" />\n";
      return false;
    });
  }

  // Lists inactive items only. The reader makes every item active before it applies the list, so a
  // path that is absent means active. The walk also goes below inactive items, and since children
  // may be null, statevault_sort and sv_each are relied on to accept a null list.
  void inactive(t_linklist *list) {
    statevault_sort(list);
    sv_each<t_pattritem>(list, [&](t_pattritem *it) {
      if (it->object && !it->active) {
        out += "\t\t<path name = \"";
        append_escaped(out, it->path);
        out += "\" active = \"0\" />\n";
      }
      inactive(it->children);
      return false;
    });
  }

  void document() {
    out += "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n\n<statevault name = \"";
    append_escaped(out, x->name);
    out += "\">\n";
    t_pattritem *top = top_item(x);
    /* priority order, once for every slot */
    if (top) {
      // items() walks the lists as they stand and does not sort, so this has to happen before the
      // slot loop.
      statevault_sort(top->children);
      sv_each_item(top->children, [](t_pattritem *it) {
        statevault_sort(it->children);
        return false;
      });
    }
    // Slot 0 is never written. An entry of usedslots is a set of flags: zero means unused, and
    // SLOT_LOCK is one bit of a used slot.
    for (long n = 1; n < x->usedcount; n++) {
      if (!x->usedslots[n]) continue;
      char head[64];
      snprintf(head, sizeof head, "\t<slot number = \"%ld\"", n);
      out += head;
      if (x->usedslots[n] & SLOT_LOCK) out += " lock = \"1\"";
      t_symbol *name = statevault_slotname_get(x, n);
      if (!no_name(name)) {
        out += " name = \"";
        append_escaped(out, name);
        out += "\"";
      }
      out += ">\n";
      if (top) items(top->children, n, 2);
      out += "\t</slot>\n";
    }
    // Modes 1 and 3 write activity, while the XML reader takes it in modes 1 and 2, so for XML
    // mode 1 is the one that does both.
    if (x->activewritemode == 1 || x->activewritemode == 3) {
      out += "\t<clientstate>\n";
      if (top) inactive(top->children);
      out += "\t</clientstate>\n";
    }
    out += "</statevault>\n\n";
  }
};

/* ---- XML, as read ---- */

enum Kind { K_SLOT, K_PATCHER, K_PATTR, K_CLIENTSTATE, K_PATH, K_NONE };

// Collects what expat reports into recs, slots and activity, which apply() later carries into the
// store. The stack mirrors the open elements that are known, each with the item it names; its top
// entry is the parent in which the next element's name is looked up.
struct XmlReader {
  t_statevault *x;
  struct Entry {
    Kind kind;
    t_pattritem *item;
  };
  struct Rec {
    t_pattritem *item;
    long slot;
    std::vector<t_atom> atoms;
  };
  struct SlotMark {
    long slot;
    t_symbol *name;
    bool lock;
  };
  struct Activity {
    t_pattritem *item; /* null: every item made active first */
    long active;
  };
  std::vector<Entry> stack;
  // Number of open elements beyond XML_STACK; their content is ignored until they have closed
  // again.
  long overflow = 0;
  // Number of the slot being read, or -1 outside a slot and in one whose number was refused.
  // Values are recorded only while it is positive.
  long pending = -1;
  bool pending_lock = false;
  t_symbol *pending_name = nullptr;
  bool clientstate_started = false;
  std::vector<Rec> recs;
  std::vector<SlotMark> slots;
  std::vector<Activity> activity;
  std::vector<char> word;

  static Kind kind_of(const char *el) {
    // start() and end() both pass over an element of unknown kind, which keeps the stack in
    // balance. Known elements inside it are looked up under the nearest known one around it.
    if (!strcmp(el, "slot")) return K_SLOT;
    if (!strcmp(el, "patcher")) return K_PATCHER;
    if (!strcmp(el, "pattr")) return K_PATTR;
    if (!strcmp(el, "clientstate")) return K_CLIENTSTATE;
    if (!strcmp(el, "path")) return K_PATH;
    return K_NONE;
  }

  t_pattritem *parent_item() const { return stack.empty() ? nullptr : stack.back().item; }

  /* each level's children by name, made on first use: a file names every
     client once a slot */
  struct Level {
    std::unordered_map<t_symbol *, t_pattritem *> own, grouped;
  };
  std::unordered_map<t_pattritem *, Level> levels;

  Level &level(t_pattritem *parent) {
    auto found = levels.find(parent);
    if (found != levels.end()) return found->second;
    // References to values of an unordered_map stay valid when the map grows, so the caller may
    // hold this one while other levels are added. A level is built once, so the item tree must not
    // change during the parse.
    Level &l = levels[parent];
    sv_each<t_pattritem>(parent->children, [&](t_pattritem *c) {
      l.own.emplace(c->name, c); /* the first of a name wins */
      return false;
    });
    // Looks one group deep, at the children of groups directly under the parent. When two groups
    // hold the same name, the first group wins.
    sv_each<t_pattritem>(parent->children, [&](t_pattritem *g) {
      if (g->group && g->children)
        sv_each<t_pattritem>(g->children, [&](t_pattritem *c) {
          l.grouped.emplace(c->name, c);
          return false;
        });
      return false;
    });
    return l;
  }

  t_pattritem *child(t_pattritem *parent, t_symbol *name, bool groups) {
    if (!parent || !parent->children) return nullptr;
    Level &l = level(parent);
    // A direct child wins over one of the same name in a group. The groups are tried for pattr
    // elements only; a patcher must be a direct child.
    auto own = l.own.find(name);
    if (own != l.own.end()) return own->second;
    if (!groups) return nullptr;
    auto g = l.grouped.find(name);
    return g != l.grouped.end() ? g->second : nullptr;
  }

  std::vector<t_atom> atoms_of(const char *text) {
    std::vector<t_atom> out;
    long len = (long)strlen(text);
    // A word cannot be longer than the whole text, so a buffer of that length plus two bytes holds
    // any word and its terminator. It is a member so that its memory is reused from value to
    // value.
    word.assign((size_t)len + 2, 0);
    char *t = (char *)text;
    long pos = 0;
    t_atom a;
    while (readatom(word.data(), &t, &pos, len, &a)) out.push_back(a);
    return out;
  }

  void start(const char *el, const char **attr) {
    Kind k = kind_of(el);
    if (k == K_NONE) return;
    // Once the stack is full, deeper elements are only counted. With 514 nested elements the last
    // two raise overflow to 2, their end tags bring it back to 0, and the next end tag pops the
    // stack again.
    if (overflow || stack.size() >= XML_STACK) {
      overflow++;
      return;
    }
    Entry e{k, nullptr};
    t_pattritem *parent = parent_item();
    // Attributes are handled in file order, and some depend on earlier ones: number must precede
    // name in a slot, name must precede value in a pattr, and name must precede active in a path.
    // The writer keeps to this order.
    for (const char **a = attr; a && a[0]; a += 2) {
      const char *key = a[0], *val = a[1];
      if (k == K_SLOT) {
        if (!strcmp(key, "number")) {
          long n = 0;
          sscanf(val, "%ld", &n);
          t_pattritem *top = top_item(x);
          // A refused number leaves pending at -1 and the entry without an item, so nothing inside
          // this slot is recorded; the rest of the file is still read.
          if (n <= 0 || n > STATEVAULT_MAX_SLOT) object_error((t_object *)x, "bad preset slot number");
          else if (top && top->children) {
            pending = n;
            e.item = top;
          }
        } else if (!strcmp(key, "name")) {
          if (pending > 0) pending_name = S(val);
        } else if (!strcmp(key, "lock")) {
          long n = 0;
          sscanf(val, "%ld", &n);
          if (n) pending_lock = true;
        }
      } else if (k == K_PATCHER) {
        if (!strcmp(key, "name")) e.item = child(parent, S(val), false);
      } else if (k == K_PATTR) {
        if (!strcmp(key, "name")) e.item = child(parent, S(val), true);
        else if (!strcmp(key, "value") && e.item && pending > 0) recs.push_back({e.item, pending, atoms_of(val)});
      } else if (k == K_PATH) {
        // In the other modes no activity is recorded, but the entry is still pushed below so that
        // end() has one to pop.
        if (x->activewritemode != 1 && x->activewritemode != 2) continue;
        if (!strcmp(key, "name")) {
          t_object *found = nullptr;
          e.item = hashtab_lookup(x->paths, S(val), &found) == 0 ? (t_pattritem *)found : nullptr;
        } else if (!strcmp(key, "active")) {
          long n = 0;
          sscanf(val, "%ld", &n);
          // The first active attribute of a clientstate element queues a reset of all items ahead
          // of its own entry. end() clears the flag, so a second clientstate element would start
          // with a reset again.
          if (!clientstate_started) {
            clientstate_started = true;
            activity.push_back({nullptr, 1});
          }
          if (e.item) activity.push_back({e.item, n});
        }
      }
    }
    // Pushed even when no item was found. A null parent makes child() return null, so everything
    // below an unknown patcher is dropped along with it.
    stack.push_back(e);
  }

  void end(const char *el) {
    Kind k = kind_of(el);
    if (k == K_NONE) return;
    if (overflow) {
      overflow--;
      return;
    }
    // Name and lock are recorded once the element is complete, and also for a slot that holds no
    // values. The pending fields are then reset, or a lock or name would carry over to the next
    // slot.
    if (k == K_SLOT && pending > 0) {
      slots.push_back({pending, pending_name ? pending_name : pattr_sym.empty, pending_lock});
      pending = -1;
      pending_lock = false;
      pending_name = nullptr;
    }
    if (k == K_CLIENTSTATE) clientstate_started = false;
    if (!stack.empty()) stack.pop_back();
  }

  static void on_start(void *data, const XML_Char *el, const XML_Char **attr) {
    ((XmlReader *)data)->start(el, attr);
  }
  static void on_end(void *data, const XML_Char *el) { ((XmlReader *)data)->end(el); }

  void apply() {
    // Values go in first, each marking its slot with no name and no lock; the names and locks
    // collected at the slot ends follow in the second loop.
    for (Rec &r : recs) {
      sv_item_put_slot(r.item, r.slot, (long)r.atoms.size(), r.atoms.data());
      sv_slot_mark(x, r.slot, nullptr, false);
    }
    for (SlotMark &m : slots) {
      sv_slot_mark(x, m.slot, m.name, m.lock);
    }
    bool changed = false;
    // File order matters here. With the entries reset, drums 0, bass 0, every item becomes active
    // and then those two are switched off; applied the other way round, the reset would undo them.
    for (Activity &a : activity) {
      if (!a.item) {
        sv_each_item(x->items, [&](t_pattritem *it) {
          it->active = 1;
          return false;
        });
      } else {
        statevault_item_set_active(a.item, a.active);
      }
      changed = true;
    }
    if (changed && x->dirty && x->patcher) jpatcher_set_dirty(x->patcher, 1);
  }
};

/* ---- files on disk ---- */

bool native_path(short folder, const char *name, std::string &out) {
  char potential[ZEK_PATH_CHARS], native[ZEK_PATH_CHARS];
  // Both path calls return nonzero on failure, and out is changed only when both succeed.
  if (path_topotentialname(folder, name, potential, 0)) return false;
  if (path_nameconform(potential, native, 3, 3)) return false;
  out = native;
  return true;
}

bool slurp(const std::string &path, std::string &text) {
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[65536];
  size_t n;
  text.clear();
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  // fread returns 0 at the end of the file and on an error alike, so ferror tells them apart. When
  // the result is false, text may hold part of the file.
  bool ok = !ferror(f);
  fclose(f);
  return ok;
}

/* The bytes as the file's whole new content, or the file as it was: they
   go to a scratch file beside it, which the host's copy puts in place
   whole (a full disk or a failed write keeps the old file); 0 or a file
   error code. */
short replace_file(const std::string &path, const std::string &bytes) {
  short folder = 0;
  char leaf[ZEK_FILENAME_CHARS];
  if (path_frompotentialpathname(path.c_str(), &folder, leaf) || !leaf[0]) return -1;
  char scratch[ZEK_FILENAME_CHARS];
  // The process id keeps two processes that write the same file from sharing one scratch file.
  snprintf(scratch, sizeof scratch, ".%.200s.sv%ld", leaf, (long)getpid());
  /* a leftover of ours, or a link planted there, goes: never written through */
  path_deletefile(scratch, folder);
  t_filehandle f = nullptr;
  short err = path_createsysfile(scratch, folder, TYPE_PSTX, &f);
  if (err || !f) return err ? err : (short)-1;
  err = (short)sysfile_seteof(f, 0);
  long n = (long)bytes.size(), count = n;
  // count comes back as the number of bytes written. A short write that reported no error is
  // turned into one, so a truncated scratch file is never copied over the target.
  if (!err && n) err = (short)sysfile_write(f, &count, bytes.data());
  if (!err && count != n) err = -34;
  // The file is closed even after a failed write, and the result counts, since a write error may
  // show up only on closing. The first error is the one kept.
  short cerr = (short)sysfile_close(f);
  if (!err) err = cerr;
  if (!err) err = path_copyfile(folder, scratch, folder, leaf);
  path_deletefile(scratch, folder);
  return err;
}

void copy_file(const std::string &from, const std::string &to) {
  std::string bytes;
  if (slurp(from, bytes)) replace_file(to, bytes);
}

bool exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

void answer(t_statevault *x, t_symbol *selector, t_symbol *file, long ok) {
  t_atom a[2];
  // A null or empty file, as after a cancelled dialog, is answered with a fixed text, so the reply
  // has two atoms in each case.
  atom_setsym(a, no_name(file) ? S("<none>") : file);
  atom_setlong(a + 1, ok);
  sv_out(x, selector, 2, a);
}

}  // namespace

/* ---- published within the plug-in ---- */

t_symbol *statevault_verify_file_extension(t_statevault *x, t_symbol *name) {
  // Cuts the name at the first .xml, then at the first .json in what is left, and adds the
  // extension of the current format: kit.old.xml becomes kit.old.json when x->xml is 0. The result
  // follows x->xml, so settle that flag before calling. A null name gives the bare extension.
  std::string t = name ? name->s_name : "";
  size_t at = t.find(".xml");
  if (at != std::string::npos) t.resize(at);
  at = t.find(".json");
  if (at != std::string::npos) t.resize(at);
  t += x->xml ? ".xml" : ".json";
  return S(t.c_str());
}

std::string statevault_xml_get(t_statevault *x) {
  XmlWriter w{x, {}, {}};
  w.document();
  return std::move(w.out);
}

long statevault_xml_parse(t_statevault *x, const char *text, long len) {
  XmlReader r;
  r.x = x;
  XML_Parser p = XML_ParserCreate(nullptr);
  if (!p) {
    object_error((t_object *)x, "could not allocate memory for parser");
    return 0;
  }
  XML_SetElementHandler(p, XmlReader::on_start, XmlReader::on_end);
  XML_SetUserData(p, &r);
  // The last argument says that this is the whole text, so an element left open is an error.
  // Position and message are taken from the parser before it is freed.
  bool ok = XML_Parse(p, text, (int)len, 1) != XML_STATUS_ERROR;
  if (!ok)
    object_error((t_object *)x, "error reading file at byte offset %lld / %s",
                 (long long)XML_GetCurrentByteIndex(p), XML_ErrorString(XML_GetErrorCode(p)));
  XML_ParserFree(p);
  if (!ok) return 0;
  // Emptying the store has to wait until the parse has succeeded, and has to come before apply(),
  // which would otherwise have its values wiped.
  sv_slots_reset(x);
  r.apply();
  x->clientstate_started = 0;
  return 1;
}

t_dictionary *statevault_json_get(t_statevault *x) {
  t_pattritem *top = top_item(x);
  if (!top) return nullptr;
  // Each dictionary belongs to the one it is appended to, so the caller owns the result and frees
  // everything with d alone. Null is returned when there is no top item.
  t_dictionary *d = dictionary_new();
  t_dictionary *sv = dictionary_new();
  t_dictionary *slots = dictionary_new();
  dictionary_appendsym(sv, S("name"), utf8_of(x->name));
  std::vector<t_pattritem *> leaves;
  std::vector<t_atom> scratch;
  // A std::function, because the lambda calls itself. The leaves are gathered once, sorted level
  // by level, and reused for each slot. Unlike the XML form the result is flat: values are keyed
  // by full path, and levels get no entry of their own.
  std::function<void(t_linklist *)> collect = [&](t_linklist *list) {
    statevault_sort(list);
    sv_each<t_pattritem>(list, [&](t_pattritem *it) {
      if (!it->object) return false;
      if (it->children) collect(it->children);
      else leaves.push_back(it);
      return false;
    });
  };
  collect(top->children);
  for (long n = 1; n < x->usedcount; n++) {
    if (!x->usedslots[n]) continue;
    t_dictionary *slot = dictionary_new();
    dictionary_appendlong(slot, S("id"), n);
    if (x->usedslots[n] & SLOT_LOCK) dictionary_appendlong(slot, S("lock"), 1);
    t_symbol *name = statevault_slotname_get(x, n);
    if (!no_name(name)) dictionary_appendsym(slot, S("name"), utf8_of(name));
    if (!leaves.empty()) {
      t_dictionary *data = dictionary_new();
      for (t_pattritem *it : leaves) {
        t_pattrslot *r = sv_item_slot(it, (int32_t)n);
        // A leaf without a record gets an empty array, so its path is listed in each slot all the
        // same.
        if (r && r->count > 0)
          dictionary_appendatoms(data, it->path, r->count, (t_atom *)utf8_atoms(r->count, r->atoms, scratch));
        else dictionary_appendatomarray(data, it->path, (t_object *)atomarray_new(0, nullptr));
      }
      dictionary_appenddictionary(slot, S("data"), (t_object *)data);
    }
    dictionary_appenddictionary(slots, S(std::to_string(n).c_str()), (t_object *)slot);
  }
  dictionary_appenddictionary(sv, S("slots"), (t_object *)slots);
  if (x->activewritemode == 1 || x->activewritemode == 3) {
    t_dictionary *active = dictionary_new();
    std::function<void(t_linklist *)> inactive = [&](t_linklist *list) {
      sv_each<t_pattritem>(list, [&](t_pattritem *it) {
        if (it->object && !it->active) dictionary_appendlong(active, it->path, 0);
        inactive(it->children);
        return false;
      });
    };
    inactive(top->children);
    if (dictionary_getentrycount(active)) {
      t_dictionary *cs = dictionary_new();
      dictionary_appenddictionary(cs, S("active"), (t_object *)active);
      dictionary_appenddictionary(sv, S("clientstate"), (t_object *)cs);
    } else {
      // With no inactive items the dictionary was never appended anywhere, so it must be freed
      // here.
      object_free(active);
    }
  }
  dictionary_appenddictionary(d, S("statevault"), (t_object *)sv);
  return d;
}

void statevault_json_parse(t_statevault *x, t_dictionary *d) {
  t_dictionary *sv = nullptr;
  if (!d || dictionary_getdictionary(d, S("statevault"), (t_object **)&sv) || !sv) return;
  sv_slots_clear_unlocked(x);
  t_dictionary *slots = nullptr;
  if (x->items && !dictionary_getdictionary(sv, S("slots"), (t_object **)&slots) && slots) {
    long count = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(slots, &count, &keys);
    std::vector<std::pair<long, t_dictionary *>> order;
    for (long i = 0; i < count; i++) {
      t_dictionary *slot = nullptr;
      if (dictionary_getdictionary(slots, keys[i], (t_object **)&slot) || !slot) continue;
      // The number comes from the id entry, not from the key, and a missing id becomes 0, which is
      // refused below. Slots are then taken by number: keys in the order 10, 2 are handled as 2,
      // 10. Of two slots with the same id, the later in key order is stored last.
      t_atom_long id = 0;
      dictionary_getdeflong(slot, S("id"), &id, 0);
      order.push_back({(long)id, slot});
    }
    if (keys) dictionary_freekeys(slots, count, keys);
    std::stable_sort(order.begin(), order.end(), [](auto &a, auto &b) { return a.first < b.first; });
    for (auto &[id, slot] : order) {
      if (id <= 0 || id > STATEVAULT_MAX_SLOT) {
        object_error((t_object *)x, "bad preset slot number while parsing JSON file");
        continue;
      }
      t_atom_long lock = 0;
      t_symbol *name = pattr_sym.empty;
      dictionary_getdeflong(slot, S("lock"), &lock, 0);
      dictionary_getdefsym(slot, S("name"), &name, pattr_sym.empty);
      t_dictionary *data = nullptr;
      if (dictionary_getdictionary(slot, S("data"), (t_object **)&data) || !data) continue;
      long n = 0;
      t_symbol **paths = nullptr;
      dictionary_getkeys_ordered(data, &n, &paths);
      for (long i = 0; i < n; i++) {
        t_object *found = nullptr;
        // A path with no item at present is skipped, so a file made with other clients still
        // restores the ones that match.
        if (hashtab_lookup(x->paths, paths[i], &found) || !found) continue;
        long ac = 0;
        t_atom *av = nullptr;
        if (dictionary_getatoms(data, paths[i], &ac, &av)) continue;
        /* only plain atoms: an object in the file is the dictionary's, freed with it */
        std::vector<t_atom> plain;
        for (long k = 0; k < ac; k++)
          if (atom_gettype(av + k) == ATOM_LONG || atom_gettype(av + k) == ATOM_FLOAT ||
              atom_gettype(av + k) == ATOM_SYMBOL)
            plain.push_back(av[k]);
        sv_item_put_slot((t_pattritem *)found, id, (long)plain.size(), plain.data());
        sv_slot_mark(x, id, no_name(name) ? nullptr : name, lock != 0);
      }
      if (paths) dictionary_freekeys(data, n, paths);
    }
  }
  t_dictionary *cs = nullptr, *active = nullptr;
  if (!dictionary_getdictionary(sv, S("clientstate"), (t_object **)&cs) && cs &&
      !dictionary_getdictionary(cs, S("active"), (t_object **)&active) && active) {
    long n = 0;
    t_symbol **paths = nullptr;
    dictionary_getkeys_ordered(active, &n, &paths);
    for (long i = 0; i < n; i++) {
      t_atom v;
      // Entries that are not whole numbers are ignored. The rest go through statevault_active as
      // if sent as a message, which may mark the store changed; statevault_read_file clears that
      // mark afterwards.
      if (dictionary_getatom(active, paths[i], &v) || atom_gettype(&v) != ATOM_LONG) continue;
      t_atom args[2];
      atom_setsym(args, paths[i]);
      args[1] = v;
      statevault_active(x, S("active"), 2, args);
    }
    if (paths) dictionary_freekeys(active, n, paths);
  }
  // A private copy is kept, since the caller frees its own dictionary. When d is the kept one
  // already, it must stay: freeing it here would destroy the dictionary just read.
  if (d != x->paramdict) {
    if (x->paramdict) object_free(x->paramdict);
    x->paramdict = (t_dictionary *)object_clone((t_object *)d);
  }
  object_notify(x, sv_sym.slot_modified, nullptr);
}

void statevault_autowatch_update(t_statevault *x, t_symbol *file, short folder) {
  // Runs before x->filename and x->filepath are updated, because the test compares the new file
  // with the old one. The same file in the same folder keeps its watcher; another name or folder
  // replaces it, and with autowatch off the watcher is dropped.
  if (!x->autowatch) {
    if (x->watcher) object_free(x->watcher);
    x->watcher = nullptr;
  } else if (!no_name(file) && !(x->watcher && file == x->filename && folder == x->filepath)) {
    if (x->watcher) object_free(x->watcher);
    x->watcher = filewatcher_new((t_object *)x, folder, file->s_name);
    if (x->watcher) filewatcher_start(x->watcher);
  }
  if (file && file != x->filename) {
    x->filename = file;
    // Taking on a new file name marks the patcher changed, except while autorestoring, so a
    // restore does not count as an edit.
    if (!x->autorestoring && x->dirty && x->patcher) jpatcher_set_dirty(x->patcher, 1);
  }
  x->filepath = folder;
}

void statevault_do_file_write(t_statevault *x, t_symbol *s, long ac, t_atom *av) {
  t_symbol *write = S("write");
  if (!x->items) {
    answer(x, write, nullptr, 0);
    return;
  }
  WriteLock lock;
  // A write refused by the lock ends without an answer, unlike the other failures in this
  // function.
  if (!lock.take()) return;
  t_fourcc wanted = x->xml ? TYPE_PSTX : TYPE_PSTO;
  if (s == S("writexml")) x->xml = 1, wanted = TYPE_PSTX;
  else if (s == S("writejson")) x->xml = 0, wanted = TYPE_PSTO;
  char name[ZEK_PATH_CHARS] = "";
  short folder = 0;
  t_fourcc type = wanted;
  t_symbol *arg = ac > 0 && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av) : nullptr;
  // With no remembered file, writeagain goes on to the argument, and without one to the dialog.
  if (s == S("writeagain") && !no_name(x->filename)) {
    snprintf(name, sizeof name, "%s", x->filename->s_name);
    folder = x->filepath;
    type = x->xml ? TYPE_PSTX : TYPE_PSTO;
  } else if (!no_name(arg)) {
    t_symbol *fixed = statevault_verify_file_extension(x, arg);
    if (strchr(fixed->s_name, '/') || strchr(fixed->s_name, ':')) {
      if (path_frompotentialpathname(fixed->s_name, &folder, name)) {
        /* a new file in an existing folder: split it ourselves */
        std::string t = fixed->s_name;
        // For /sets/new.json the slash is at 5: /sets gives the folder and new.json the name. A
        // text without a slash, or whose folder is not found, is answered with 0.
        size_t slash = t.rfind('/');
        char fname[ZEK_PATH_CHARS];
        if (slash == std::string::npos ||
            path_frompotentialpathname(t.substr(0, slash).c_str(), &folder, fname)) {
          answer(x, write, fixed, 0);
          return;
        }
        snprintf(name, sizeof name, "%s", t.substr(slash + 1).c_str());
      }
    } else {
      snprintf(name, sizeof name, "%s", fixed->s_name);
      t_fourcc found = 0;
      // A file that already exists is written where it was found, and its type takes part in
      // choosing the format. Otherwise the default folder is used, with the name copied again in
      // case the search altered it.
      if (locatefile_extended(name, &folder, &found, kSearchTypes, 4) == 0) type = found;
      else folder = path_getdefault(), snprintf(name, sizeof name, "%s", fixed->s_name);
    }
  } else {
    snprintf(name, sizeof name, "%s", statevault_verify_file_extension(x, x->defaultname)->s_name);
    t_fourcc offered[2] = {TYPE_PSTO, TYPE_PSTX};
    type = x->xml ? TYPE_PSTX : TYPE_PSTO;
    saveas_setselectedtype(type);
    if (saveasdialog_extended(name, &folder, &type, offered, 2)) {
      answer(x, write, nullptr, 0);
      return;
    }
  }
  // The types come down to two: plain text counts as XML, and anything else that is not XML counts
  // as JSON. As this may change x->xml, the extension is corrected once more: set.xml with the
  // JSON type becomes set.json.
  if (type == TYPE_TEXT) type = TYPE_PSTX;
  if (type != TYPE_PSTX) type = TYPE_PSTO;
  x->xml = type == TYPE_PSTX;
  t_symbol *file = statevault_verify_file_extension(x, S(name));
  x->defaultname = file;
  std::string target;
  if (!native_path(folder, file->s_name, target)) {
    object_error((t_object *)x, "could not create file (%d)", -1);
    answer(x, write, file, 0);
    return;
  }
  // The backup is taken while the target still holds the old content, and after x->xml is settled,
  // since that flag picks the extension of the backups.
  if (x->backupmode > 0 && exists(target)) statevault_file_writebackup(x, target);
  statevault_autowatch_update(x, file, folder);
  long ok = 0;
  if (x->xml) {
    std::string doc = statevault_xml_get(x);
    short err = replace_file(target, doc);
    if (err) object_error((t_object *)x, "could not write %s (error %d): the old file is kept", file->s_name, (int)err);
    ok = err == 0;
  } else {
    t_dictionary *d = statevault_json_get(x);
    if (d) {
      ok = dictionary_write(d, file->s_name, folder) == 0;
      if (!ok) object_error((t_object *)x, "could not write %s: the old file is kept", file->s_name);
      object_free(d);
    }
  }
  // Only a successful write marks the store as unchanged. Setting the file type comes after it,
  // and a failure there does not alter the answer.
  if (ok) {
    t_fileinfo info;
    if (path_fileinfo(file->s_name, folder, &info) == 0) {
      info.type = type;
      path_setfileinfo(file->s_name, folder, &info);
    }
    statevault_store_dirty(x, 0);
  }
  answer(x, write, file, ok);
}

void statevault_file_writebackup(t_statevault *x, const std::string &target) {
  std::string dir, base = target;
  size_t slash = target.rfind('/');
  if (slash != std::string::npos) dir = target.substr(0, slash + 1), base = target.substr(slash + 1);
  size_t dot = base.rfind('.');
  if (dot != std::string::npos) base.resize(dot);
  std::string ext = x->xml ? "xml" : "json";
  // Rank 0 is the newest backup and has no number. With backupmode 3 and a.json, a_1.bak.json is
  // copied to a_2.bak.json, then a.bak.json to a_1.bak.json, and last the file itself to
  // a.bak.json. Going from the oldest down matters: the other way round, one copy would overwrite
  // all the ranks. With backupmode 1 the loop does not run and a single backup is kept.
  auto rank = [&](long j) { return dir + base + (j ? "_" + std::to_string(j) : std::string()) + ".bak." + ext; };
  for (long j = x->backupmode - 2; j >= 0; j--)
    if (exists(rank(j))) copy_file(rank(j), rank(j + 1));
  copy_file(target, rank(0));
}

void statevault_do_file_read(t_statevault *x, t_symbol *s, long ac, t_atom *av) {
  t_symbol *read = S("read");
  char name[ZEK_PATH_CHARS] = "";
  short folder = 0;
  t_fourcc type = 0;
  t_symbol *arg = ac > 0 && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av) : nullptr;
  long ok = 0;
  t_symbol *file = nullptr;
  bool found = false;
  if (s == S("readagain") && !no_name(x->filename)) {
    snprintf(name, sizeof name, "%s", x->filename->s_name);
    folder = x->filepath;
    found = true;
  } else if (!no_name(arg)) {
    snprintf(name, sizeof name, "%s", arg->s_name);
    found = locatefile_extended(name, &folder, &type, kSearchTypes, 4) == 0;
    // An autorestore that finds no file under the given name tries it with the XML extension.
    // x->xml must be 1 for that, as statevault_verify_file_extension reads it, and it goes back to
    // 0 if this search fails too.
    if (!found && x->autorestoring && !x->xml) {
      x->xml = 1;
      snprintf(name, sizeof name, "%s", statevault_verify_file_extension(x, arg)->s_name);
      found = locatefile_extended(name, &folder, &type, kSearchTypes, 4) == 0;
      if (!found) x->xml = 0;
    }
    // Set for the answer alone: the reply names the file that was not found. After a cancelled
    // dialog file stays null.
    if (!found) file = arg;
  } else {
    t_fourcc offered[2] = {TYPE_PSTO, TYPE_PSTX};
    found = open_dialog(name, &folder, &type, offered, 2) == 0;
  }
  if (found) {
    file = S(name);
    ok = statevault_read_file(x, file, folder);
  }
  answer(x, read, file, ok);
  // Cleared last, because statevault_autowatch_update looks at it during the read.
  x->autorestoring = 0;
}

long statevault_read_file(t_statevault *x, t_symbol *file, short folder) {
  std::string path, text;
  if (!native_path(folder, file->s_name, path) || !slurp(path, text)) {
    object_error((t_object *)x, "could not allocate buffer for reading file");
    return 0;
  }
  // The steps shared by both formats, run after the values are in. No slot is current any more,
  // and the store is marked unchanged here because restoring activity may have marked it changed.
  auto finish = [&]() {
    x->defaultname = file;
    statevault_autowatch_update(x, file, folder);
    x->current_a = x->current_b = -1;
    sv_set_current(x, -1, -1, 0.f);
    statevault_store_dirty(x, 0);
    sv_windows_refresh(x);
    object_notify(x, sv_sym.slot_modified, nullptr);
  };
  t_dictionary *d = nullptr;
  // The content decides the format, not the extension: a brace as the first character after any
  // blanks means JSON. A dictionary without a statevault entry is freed, and the text goes on to
  // the XML test, so the store is untouched until one of the two is accepted.
  size_t first = text.find_first_not_of(" \t\r\n");
  bool json = first != std::string::npos && text[first] == '{';
  if (json && dictionary_read(file->s_name, folder, &d) == 0 && d && dictionary_hasentry(d, S("statevault"))) {
    sv_slots_reset(x);
    statevault_json_parse(x, d);
    object_free(d);
    x->xml = 0;
    finish();
    return 1;
  }
  if (d) object_free(d);
  size_t sniff = std::min(text.size(), (size_t)XML_SNIFF);
  // Both markers must lie within the first 127 bytes. In a text written by XmlWriter they end at
  // byte 68: 55 for the declaration, 2 line breaks and 11 for the opening of the root element. A
  // long comment before the root element would get the file refused.
  std::string head = text.substr(0, sniff);
  if (head.find("<?xml") == std::string::npos || head.find("<statevault") == std::string::npos) {
    object_error((t_object *)x, "incompatible file type");
    return 0;
  }
  if (!statevault_xml_parse(x, text.data(), (long)text.size())) return 0;
  x->xml = 1;
  finish();
  return 1;
}

namespace {

SV_DEFERRED(m_write, statevault_do_file_write(x, s, ac, av))
SV_DEFERRED(m_read, statevault_do_file_read(x, s, ac, av))

void m_filechanged(t_statevault *x, char *name, short folder) {
  // A notice counts only when name and folder match the current file, so a late one for a file
  // watched earlier does not start a read.
  if (!x->autowatch || !name || no_name(x->filename) || strcmp(name, x->filename->s_name) || folder != x->filepath)
    return;
  statevault_do_file_read(x, S("readagain"), 0, nullptr);
}

}  // namespace

void sv_files_register(t_class *c) {
  // One handler serves all the write messages and another both read messages; the selector passed
  // along as s tells the variants apart. A new variant therefore needs its name here and its case
  // in the function behind the handler.
  for (const char *m : {"write", "writexml", "writejson", "writeagain"})
    class_addmethod(c, (method)m_write, m, ATOM_VARIABLE, 0);
  for (const char *m : {"read", "readagain"}) class_addmethod(c, (method)m_read, m, ATOM_VARIABLE, 0);
  // This handler takes a C string and a short, not atoms, so it is registered as untyped and its
  // signature must match what the sender of the notice passes.
  class_addmethod(c, (method)m_filechanged, "filechanged", ATOM_UNTYPED, 0);
}
