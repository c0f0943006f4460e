/* Text preference files (lines of messages, each to the object bound to
   its first word), the "setoption" switches, the shortcut table, the
   recent-files list and the two font maps.  Main thread only. */
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "app/preferences_private.h"
#include "app/zek_handlers.h"
#include "kernel/text/cmdlex.h"
#include "zek/zek_binfile.h"
#include "zek/zek_systime.h"
#include "app/loader.h"
#include "zek/zek_jmenu.h"

extern "C" {
/* the loader and the menus come later */
}

// Writes settings as lines of messages, reads them back and answers those messages. A writer opens
// a binbuf, adds lines that pass through addline, then closes it to a file or a handle, and
// closing frees the binbuf. Reading hands the file to primload; the zek_msg_ functions take the
// messages and fill the switches, the shortcut table and the font maps. The lookup functions
// search those tables from the front and stop at the first match. Symbols are compared by pointer
// throughout.
char g_zek_nopclose = 0, zek_noLBDisable = 0, g_collective_exclusive = 0;

namespace {

t_symbol *S(const char *s) { return gensym(s); }

/* ---- lines ----------------------------------------------------------- */

void addline(t_binbuf *b, const char *head1, const char *head2, const char *format, va_list ap) {
  // A null binbuf is ignored, so a writer need not test the result of textpreferences_open before
  // each line.
  if (!b) return;
  std::vector<t_atom> line;
  t_atom a;
  if (head1) line.push_back((atom_setsym(&a, S(head1)), a));
  if (head2) line.push_back((atom_setsym(&a, S(head2)), a));
  // Each known letter takes one argument of exactly its type: l a long, f a double, s a symbol, o
  // an object. An int passed for l would be read with the wrong type, hence the casts in
  // textpreferences_addrect.
  for (const char *f = format ? format : ""; *f; f++) {
    switch (*f) {
      case 'l': atom_setlong(&a, va_arg(ap, long)); break;
      case 'f': atom_setfloat(&a, va_arg(ap, double)); break;
      case 's': atom_setsym(&a, va_arg(ap, t_symbol *)); break;
      case 'o': atom_setobj(&a, va_arg(ap, t_object *)); break;
      // Goes on to the next letter, past the push_back, so an unknown letter adds nothing and
      // takes no argument.
      default: continue;
    }
    line.push_back(a);
  }
  if (!line.empty()) binbuf_insert(b, nullptr, (short)line.size(), line.data());
}

/* The text form ends lines with CR; files take native line ends. */
std::string native_text(t_binbuf *b) {
  std::string out;
  t_handle h = sysmem_newhandle(0);
  long n = 0;
  // The length comes from n, not from a terminator. If the conversion fails, the result is an
  // empty string.
  if (h && binbuf_totext(b, h, &n) == 0) out.assign(*h, (size_t)n);
  if (h) sysmem_freehandle(h);
  for (char &c : out)
    if (c == '\r') c = '\n';
  return out;
}

/* ---- shortcut table ------------------------------------------------- */

const size_t SHORTCUT_TEXT = 1024;

struct Shortcut {
  t_atom key;
  t_symbol *text;
};
std::vector<Shortcut> &shortcuts() {
  static std::vector<Shortcut> v;
  return v;
}

/* ---- recent files ---------------------------------------------------- */

struct Recent {
  t_symbol *name;
  short path;
  t_fourcc type;
  uint32_t opened;
  long itemid;
};
std::vector<Recent> *s_recent;

/* ---- font maps ------------------------------------------------------- */

struct FontMapping {
  t_symbol *name;
  t_symbol *target;
  long generic;
};
std::vector<FontMapping> &fontmap() {
  static std::vector<FontMapping> v;
  return v;
}
std::vector<FontMapping> &savemap() {
  static std::vector<FontMapping> v;
  return v;
}

// A name already in the map gets the new target in place, so the map holds one entry per name.
// Null names or targets are ignored.
void map_set(t_symbol *name, t_symbol *target, long generic) {
  if (!name || !target) return;
  for (FontMapping &m : fontmap())
    if (m.name == name) {
      m.target = target;
      return;
    }
  fontmap().push_back({name, target, generic});
}

}  // namespace

/* ---- text preference files --------------------------------------------- */

extern "C" short textpreferences_default(void) {
  bug("textprefernces_default: not longer supported");
  return -1;
}

extern "C" short textpreferences_read(const char *filename, short path, short complain) {
  // Only path 0 leads to a read, from the preferences folder; another path returns 0 with nothing
  // loaded.
  if (path != 0) return 0;
  short folder = 0;
  short err = preferences_path("", 1, &folder);
  char name[256] = {};
  if (!err) {
    // At most 255 bytes are copied into the zeroed array, so the name stays terminated.
    strncpy(name, filename ? filename : "", sizeof name - 1);
    t_fileinfo info;
    // An empty name and a file that is not there both become -1 here, before anything is loaded.
    if (!*name || path_fileinfo(name, folder, &info)) err = -1;
  }
  if (err) return complain ? textpreferences_default() : err;
  short was = path_getdefault();
  {
    long old = loader_setdisablesetoldreadatom(1);
    primload(name, folder);
    loader_setdisablesetoldreadatom(old);
  }
  // Put back so that whatever loading did to the default folder does not reach the caller.
  path_setdefault(was, 0);
  return 0;
}

extern "C" t_binbuf *textpreferences_open(void) { return binbuf_new(); }

extern "C" void textpreferences_addraw(t_binbuf *b, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  addline(b, nullptr, nullptr, format, ap);
  va_end(ap);
}

extern "C" void textpreferences_add(t_binbuf *b, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  addline(b, "zek", nullptr, format, ap);
  va_end(ap);
}

extern "C" void textpreferences_addoption(t_binbuf *b, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  addline(b, "zek", "setoption", format, ap);
  va_end(ap);
}

extern "C" void textpreferences_addrect(t_binbuf *b, const char *name, short left, short top, short right,
                                        short bottom) {
  // The format "sllll" takes five arguments; behind the leading "zek" they make a line of six
  // atoms.
  textpreferences_add(b, "sllll", S(name ? name : ""), (long)left, (long)top, (long)right, (long)bottom);
}

extern "C" short textpreferences_close(t_binbuf *b, const char *filename, short path) {
  if (!b) return -50;
  std::string text = native_text(b);
  // Freed once its text is taken and before the name is checked, so the binbuf is gone even when
  // -37 is returned. The caller must not use it after closing.
  freeobject((t_object *)b);
  if (!filename || !*filename) return -37;
  return zek::prefs_replacefile(path, filename, text.data(), (long)text.size());
}

extern "C" void textpreferences_closetohandle(t_binbuf *b, t_handle *h, long *size) {
  // The outputs are cleared first, so after a failure they hold null and 0.
  if (h) *h = nullptr;
  if (size) *size = 0;
  if (!b) return;
  t_handle out = sysmem_newhandle(0);
  long n = 0;
  if (out && binbuf_totext(b, out, &n) == 0) {
    // The handle passes to the caller, who must free it. Without a place to put it, it is freed
    // here and only the size is reported.
    if (h) *h = out;
    else sysmem_freehandle(out);
    if (size) *size = n;
  } else if (out) {
    sysmem_freehandle(out);
  }
  freeobject((t_object *)b);
}

/* ---- options ------------------------------------------------------------- */

extern "C" void noloadbangdisable_set(char value) { zek_noLBDisable = value; }
extern "C" char noloadbangdisable_get(void) { return zek_noLBDisable; }

extern "C" void zek_msg_setoption(t_zek *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 2 || !av) return;
  // gensym gives one pointer per spelling, so the options can be told apart with ==. An unknown
  // option falls through without effect.
  t_symbol *option = atom_getsym(av);
  long v = (long)atom_getlong(av + 1);
  if (option == S("cantclosetoplevelpatchers")) {
    g_zek_nopclose = (char)v;
  } else if (option == S("usesearchpath")) {
    // A nonzero value adds the application's folder to the search path; 0 does not take it out
    // again.
    if (v) path_addpath(path_getapppath(), 1, 0);
  } else if (option == S("noloadbangdisable")) {
    zek_noLBDisable = (char)v;
  } else if (option == S("searchformissingfiles")) {
    // Stored the other way round: 0, do not search, sets the exclusive switch to 1, and any other
    // value clears it.
    g_collective_exclusive = v == 0 ? 1 : 0;
  } else if (option == S("overdrive")) {
    object_attr_setchar(x, S("overdrive"), (char)v);
  } else if (option == S("zekwindowvisible")) {
    // The option and the attribute have different names: "zekwindowvisible" sets "zekatstartup".
    object_attr_setchar(x, S("zekatstartup"), (char)v);
    post_mayshow();
  } else if (option == S("allwindowsactive")) {
    object_attr_setchar(x, S("allwindowsactive"), (char)v);
  }
}

/* ---- shortcuts ------------------------------------------------------------- */

extern "C" void zek_msg_shortcut(t_zek *, t_symbol *, long ac, t_atom *av) {
  if (ac < 2 || !av) return;
  std::string text;
  for (long i = 1; i < ac; i++) {
    std::string word;
    cmdlex_appendword(word, av[i]);
    // The length with the joining space, if one is needed. At 1020 characters a word of 2 gives
    // 1023 and fits; a word of 3 gives 1024 and is refused, which leaves room for a terminator.
    size_t grown = text.size() + (text.empty() ? 0 : 1) + word.size();
    /* the text is kept to the buffer it was always built in, whole words only */
    if (grown >= SHORTCUT_TEXT) {
      warn("shortcut: text longer than %d characters cut after %ld words", (int)SHORTCUT_TEXT - 1, i - 1);
      break;
    }
    if (!text.empty()) text += ' ';
    text += word;
  }
  // The first atom is the key and the rest the text. A shortened text is stored as well, and a
  // repeated key is added behind the earlier one.
  shortcuts().push_back({av[0], S(text.c_str())});
}

// Parses the text into atoms and compares just the first with the keys; the entry added first
// wins. Without a match it returns 0 and leaves the result untouched.
extern "C" long shortcut_interrogate(const char *text, t_symbol **result) {
  if (!text || !result) return 0;
  long ac = 0;
  t_atom *av = nullptr;
  long found = 0;
  if (atom_setparse(&ac, &av, text) == 0 && ac > 0 && av) {
    for (const Shortcut &s : shortcuts())
      if (atom_equal(&s.key, av)) {
        *result = s.text;
        found = 1;
        break;
      }
  }
  // The parse allocates the atoms, so they are freed here on a match and on a miss alike.
  if (av) sysmem_freeptr(av);
  return found;
}

/* ---- recent files: kept as an empty list in this edition ---------------------- */

extern "C" void recent_add(const char *, short, t_fourcc, short) { (void)systime_seconds(); }

extern "C" void zek_msg_recentfile(t_zek *, t_symbol *type, t_symbol *pathname, long) {
  if (!type || !pathname) return;
  char code[5] = "    ";
  for (int i = 0; i < 4 && type->s_name[i]; i++) code[i] = type->s_name[i];
  (void)ZEK_FOURCC(code[0], code[1], code[2], code[3]);
  short path = 0;
  char name[ZEK_FILENAME_CHARS] = {};
  path_frompathname(pathname->s_name, &path, name);
}

extern "C" void recent_enumerate(t_object *menu, t_object *command) {
  if (!s_recent) {
    // A list that exists, even an empty one, marks the file as read, so later calls do not read it
    // again. It is set before the read for the same reason.
    s_recent = new std::vector<Recent>();
    short folder = 0;
    if (preferences_path("", 1, &folder) == 0) textpreferences_read("recentitems.txt", 0, 0);
  }
  jmenu_clearenums((t_jmenu *)menu, (t_jcommand *)command);
  for (Recent &r : *s_recent)
    r.itemid = jmenu_addenum((t_jmenu *)menu, (t_jcommand *)command, r.name->s_name);
}

extern "C" void recent_fromcmd(long itemid) {
  if (!s_recent) return;
  for (Recent &r : *s_recent)
    if (r.itemid == itemid) return;
}

extern "C" void recent_save(void) {}

/* ---- font maps -------------------------------------------------------------- */

extern "C" void fontmap_init(void) {
  // Empties both maps, after which each lookup returns the name it was given.
  fontmap().clear();
  savemap().clear();
}

extern "C" void zek_msg_fontmap(t_zek *, t_symbol *name, t_symbol *target) { map_set(name, target, 0); }
extern "C" void zek_msg_genericfontmap(t_zek *, t_symbol *name, t_symbol *target) { map_set(name, target, 1); }
extern "C" void zek_msg_savefontmap(t_zek *, t_symbol *name, t_symbol *target) {
  // Appended without a search for the name, unlike map_set; since the lookup stops at the first
  // match, the earliest mapping for a name holds.
  if (name && target) savemap().push_back({name, target, 0});
}
extern "C" void zek_msg_genericsavefontmap(t_zek *, t_symbol *name, t_symbol *target) {
  if (name && target) savemap().push_back({name, target, 1});
}

// An unmapped name comes back as it is, so the result can be used directly; found, if given, tells
// a mapping from a plain return, even when a name maps to itself.
extern "C" t_symbol *fontmap_getmapping(t_symbol *name, char *found) {
  for (const FontMapping &m : fontmap())
    if (m.name == name) {
      if (found) *found = 1;
      return m.target;
    }
  if (found) *found = 0;
  return name;
}

extern "C" t_symbol *fontmap_getsavemapping(t_symbol *name) {
  for (const FontMapping &m : savemap())
    if (m.name == name) return m.target;
  return name;
}
