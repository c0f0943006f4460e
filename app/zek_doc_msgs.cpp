/* The zek object's document, file and format messages: patchers opened
   under a name (bound to the name's symbol, or kept in the open-front
   table), their highlighting, closing and image export, device files, and
   the forwards to the file layer's registries.  A failure leaves the
   bindings and the table as they were.  Main thread. */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/loader.h"
#include "files/io/fileops_private.h"
#include "app/zek_handlers.h"
#include "zek/zek.h"
#include "zek/zek_builtins.h"
#include "zek/zek_dialog.h"
#include "zek/zek_fileformat.h"
#include "zek/zek_filewatch.h"
#include "zek/zek_finder.h"
#include "zek/zek_fontinfo.h"
#include "zek/zek_hashtab.h"
#include "zek/zek_jdataview.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_path.h"
#include "zek/zek_sysfile.h"
#include "zek/zek_xpcoll.h"
#include "zek/zek_dialogs.h"
#include "patcher/patcher_upcalls.h"

/* the console's and the font panel's, linked when those modules are */

namespace {

// AQZD_HEADER is the sum of the five four-byte fields that zek_msg_makeaqzd writes ahead of the
// file data: 5 * 4 = 20. TINGE_MAX_BOXES sizes a stack array, so the loop that fills it must stop
// at the same count.
enum { OPENFILE_NAME_CHARS = 2048, TINGE_MAX_BOXES = 256, AQZD_HEADER = 20 };

const t_fourcc kPatcherTypes[] = {FILETYPE_ZEKB, FILETYPE_TEXT, FILETYPE_JSON};
const t_fourcc kDeviceSourceTypes[] = {FILETYPE_JSON, FILETYPE_ZEKB, FILETYPE_TEXT};

// gensym returns one pointer for equal text, which is why symbols here are compared with == and
// never by their characters.
t_symbol *S(const char *s) { return gensym(s); }

/* made on the first "openfilefront", never freed */
t_hashtab *s_zek_openfronts;

/* A symbol's bound object when it is a live object (a symbol may hold a
   plain address, which must not be read through). */
t_object *bound_object(t_symbol *name) {
  if (!name || !name->s_thing) return nullptr;
  return object_valid(name->s_thing) ? name->s_thing : nullptr;
}

/* The openfrontname attribute: set once by us, never by a user. */
void add_openfrontname(t_object *p, t_symbol *name) {
  // The attribute is created only when the object lacks it; otherwise just its value is set. An
  // attribute that could not be added still belongs to this function and is freed here.
  if (!object_attr_get(p, S("openfrontname"))) {
    t_object *attr = attribute_new("openfrontname", S("symbol"), ATTR_NOSET_USER, nullptr, nullptr);
    if (!attr || object_addattr(p, attr) != 0) {
      if (attr) object_free(attr);
      return;
    }
  }
  object_attr_setsym(p, S("openfrontname"), name);
}

// The object needs a registration before it can be attached, so one without any gets a unique name
// in "nobox". The attachment goes by pointer, and zek_msg_notify undoes it when the object reports
// "free".
void attach_zek(t_zek *x, t_object *p) {
  t_symbol *ns = nullptr, *s = nullptr;
  /* registering first spares the kernel's "not registered" line */
  if (object_findregisteredbyptr(&ns, &s, p) != 0) object_register(S("nobox"), symbol_unique(), p);
  object_attach_byptr(x, p);
}

}  // namespace

/* ---- patcher documents --------------------------------------------------- */

extern "C" void zek_msg_openfile(t_zek *, t_symbol *name, t_symbol *file) {
  // The symbol itself is the handle: s_thing stays null until a patcher has loaded, so callers can
  // tell success from failure by looking at it afterwards. A name already bound to anything is
  // refused, which keeps the earlier binding intact.
  if (!name || !file) return;
  if (name->s_thing) {
    error("openfile: %s: symbol in use", name->s_name);
    return;
  }
  char found[OPENFILE_NAME_CHARS];
  // The lookup works on a local copy because symbol text is shared by every user of the symbol.
  // The same buffer and the path found with it then go to fileload.
  strncpy_zero(found, file->s_name, sizeof found);
  short path = 0;
  t_fourcc type = 0;
  if (locatefile_extended(found, &path, &type, kPatcherTypes, 3) != 0) {
    error("openfile: %s: file not found", file->s_name);
    return;
  }
  t_object *p = (t_object *)fileload(found, path);
  if (!p || !object_valid(p)) return;
  if (method front = getfn(p, S("front"))) front(p);
  name->s_thing = p;
}

// A name already in the table only has its patcher shown, and the file argument is not looked at.
// For a new name, s_thing serves as a temporary return channel from zek_msg_openfile, and the
// lasting record is the table entry plus the openfrontname attribute.
extern "C" void zek_msg_openfilefront(t_zek *x, t_symbol *name, t_symbol *file) {
  if (!name || !file) return;
  if (!s_zek_openfronts) s_zek_openfronts = hashtab_new(0);
  t_object *known = nullptr;
  if (s_zek_openfronts && hashtab_lookup(s_zek_openfronts, name, &known) == 0 && known) {
    object_method(known, S("vis"));
    return;
  }
  /* a name bound elsewhere is not ours to take over or unbind */
  if (name->s_thing) {
    error("openfile: %s: symbol in use", name->s_name);
    return;
  }
  zek_msg_openfile(x, name, file);
  // s_thing was null before the call, so a live object here can only be the patcher just opened.
  // The open has already reported a file it could not find.
  t_object *p = bound_object(name);
  if (!p) return;
  if (s_zek_openfronts) hashtab_store(s_zek_openfronts, name, p);
  // The name is set before attaching, since zek_msg_notify reads it back from the sender to find
  // the table key.
  add_openfrontname(p, name);
  attach_zek(x, p);
  // Giving the symbol back leaves the table as the owner of the name. zek_msg_closefile looks only
  // at s_thing, so it does not reach patchers opened this way.
  name->s_thing = nullptr;
}

// Drops a front-opened patcher from the table when it is freed. The table holds plain pointers, so
// an entry left behind would make the next zek_msg_openfilefront send "vis" to a dead object.
extern "C" t_zek_err zek_msg_notify(t_zek *x, t_symbol *, t_symbol *msg, void *sender, void *) {
  if (msg != S("free") || !s_zek_openfronts || !sender) return 0;
  t_symbol *name = object_attr_getsym(sender, S("openfrontname"));
  if (!name || name == S("")) return 0;
  t_object *known = nullptr;
  // The entry must point at this very sender; an object that merely carries the same name must not
  // remove another patcher's entry.
  if (hashtab_lookup(s_zek_openfronts, name, &known) != 0 || known != sender) return 0;
  hashtab_chuckkey(s_zek_openfronts, name);
  object_detach_byptr(x, sender);
  return 0;
}

// When set, this replaces both drawing paths in zek_msg_tinge. The array passed to it lives on
// that function's stack, so it must be used before returning.
void (*g_zek_tinge_observer)(bool show, long n, t_object **boxes);

// The first atom is a name from the open-front table, the rest are box names. Atoms that are not
// symbols and names without a box are skipped: "p a 7 b" looks up a and b, giving n = 2 if both
// exist.
extern "C" void zek_msg_tinge(t_zek *, t_symbol *s, long ac, t_atom *av) {
  if (!s_zek_openfronts || ac < 2 || !av || atom_gettype(av) != ATOM_SYMBOL) return;
  t_object *p = nullptr;
  if (hashtab_lookup(s_zek_openfronts, atom_getsym(av), &p) != 0 || !p) return;
  t_object *boxes[TINGE_MAX_BOXES];
  long n = 0;
  for (long i = 1; i < ac && n < TINGE_MAX_BOXES; i++) {
    if (atom_gettype(av + i) != ATOM_SYMBOL) continue;
    if (t_object *b = (t_object *)object_method(p, S("getnamedbox"), atom_getsym(av + i))) boxes[n++] = b;
  }
  if (!n) return;
  bool show = s == S("showtinge");
  if (g_zek_tinge_observer) g_zek_tinge_observer(show, n, boxes);
  else if (show) object_show(n, boxes);
  else zek::patcher_up::object_show_ifvisible(n, boxes);
}

extern "C" void zek_msg_closefile(t_zek *, t_symbol *name) {
  if (!name) return;
  t_object *p = bound_object(name);
  if (!p || !ispatcher(p)) {
    error("closefile: no patcher associated with %s", name->s_name);
    return;
  }
  // "clean" has to be sent while the patcher still exists, and the binding is cleared last so that
  // zek_msg_openfile will accept the name again.
  object_method(p, S("clean"));
  freeobject(p);
  name->s_thing = nullptr;
}

/* The view's "doexportimage" is called as
   (view, file or null, dpi, x, y, width, height). */
typedef t_zek_err (*t_doexportimage)(t_object *, t_symbol *, long, double, double, double, double);

extern "C" void zek_msg_exportimage(t_zek *, t_symbol *, long ac, t_atom *av) {
  if (ac < 1 || !av) {
    error("exportimage: missing arguments\n");
    return;
  }
  t_symbol *name = atom_getsym(av);
  t_object *p = bound_object(name);
  if (!p || !ispatcher(p)) {
    error("exportimage: no patcher associated with %s", name->s_name);
    return;
  }
  t_object *view = jpatcher_get_firstview(p);
  if (!view) {
    error("exportimage: no patcherview for patcher");
    return;
  }
  // File and dpi are optional and recognised by type, with i moving past each one found. For "p
  // 300 0 0 640 480" there is no file, dpi becomes 300, i is 2 and the remaining four atoms fill
  // r. An integer in the dpi position is always taken as dpi, so an integer rectangle needs a dpi
  // before it. With fewer than four atoms left, r stays all zero.
  long i = 1;
  t_symbol *file = nullptr;
  if (i < ac && atom_gettype(av + i) == ATOM_SYMBOL) file = atom_getsym(av + i++);
  long dpi = 0;
  if (i < ac && atom_gettype(av + i) == ATOM_LONG) dpi = atom_getlong(av + i++);
  double r[4] = {0, 0, 0, 0};
  if (ac - i >= 4)
    for (int k = 0; k < 4; k++) r[k] = atom_getfloat(av + i + k);
  // The cast supplies the real argument types, doubles included. The compiler cannot check it
  // against the view, so the typedef must match the method argument for argument.
  if (method m = zgetfn(view, S("doexportimage")))
    ((t_doexportimage)m)(view, file, dpi, r[0], r[1], r[2], r[3]);
}

/* ---- device files ----------------------------------------------------------- */

namespace {

// Shifting out single bytes gives the same file on any host byte order: 300 (0x12C) is stored as
// 2C 01 00 00.
void put_le32(unsigned char *b, uint32_t v) {
  for (int i = 0; i < 4; i++) b[i] = (unsigned char)(v >> (8 * i));
}

}  // namespace

extern "C" void zek_msg_makeaqzd(t_zek *, t_symbol *, long ac, t_atom *av) {
  static const struct {
    const char *names[2];
    const char *code;
  } kKinds[] = {{{"audio", "a"}, "aaaa"}, {{"midi", "m"}, "mmmm"}, {{"instrument", "i"}, "iiii"}};
  const char *kind = nullptr;
  // A leading kind word puts the file at atom 1; any other non-empty symbol in front is itself the
  // file, at atom 0, and the kind falls back to "aaaa". So "midi x.json" gives "mmmm" and atom 1,
  // while "x.json y" gives "aaaa" and atom 0.
  long fileatom = 1;
  if (ac > 0 && atom_gettype(av) == ATOM_SYMBOL && atom_getsym(av) != S("")) {
    t_symbol *first = atom_getsym(av);
    for (const auto &k : kKinds)
      if (first == S(k.names[0]) || first == S(k.names[1])) kind = k.code;
    if (!kind) fileatom = 0;
  }
  if (!kind) kind = "aaaa";

  char name[ZEK_PATH_CHARS];
  short path = 0;
  t_fourcc type = 0;
  t_fourcc types[3] = {kDeviceSourceTypes[0], kDeviceSourceTypes[1], kDeviceSourceTypes[2]};
  // Needing two atoms keeps av + fileatom inside the list, so "midi" alone leads to the dialog
  // with its kind kept.
  bool named = ac >= 2 && atom_gettype(av + fileatom) == ATOM_SYMBOL && atom_getsym(av + fileatom) != S("");
  if (named) {
    strncpy_zero(name, atom_getsym(av + fileatom)->s_name, sizeof name);
    if (locatefile_extended(name, &path, &type, types, 3) != 0) {
      error("makeaqzd: %s: file not found", atom_getsym(av + fileatom)->s_name);
      return;
    }
  } else {
    name[0] = 0;
    if (open_dialog(name, &path, &type, types, 3) != 0) return;
  }

  t_filehandle fh = nullptr;
  if (path_opensysfile(name, path, &fh, 1) != 0 || !fh) return;
  long n = 0;
  if (sysfile_geteof(fh, &n) != 0 || n <= 0) {
    sysfile_close(fh);
    return;
  }
  /* the header's length field is 32 bits and the total must stay a long */
  if ((unsigned long)n > (unsigned long)INT32_MAX - AQZD_HEADER) {
    sysfile_close(fh);
    error("makeaqzd: %s: file too large", name);
    return;
  }
  unsigned char *buf = (unsigned char *)sysmem_newptrclear(n + AQZD_HEADER);
  if (!buf) {
    sysfile_close(fh);
    return;
  }
  // Two chunks, each a tag, a little-endian length and its data: "aqpf" with the 4-byte kind at
  // offset 8, then "ptch" with the file from offset 20. A 300-byte source makes a 320-byte result.
  memcpy(buf, "aqpf", 4);
  put_le32(buf + 4, 4);
  memcpy(buf + 8, kind, 4);
  memcpy(buf + 12, "ptch", 4);
  put_le32(buf + 16, (uint32_t)n);
  // got carries the wanted size in and the size read out; a short read is refused, because the
  // header already promises n bytes.
  long got = n;
  t_zek_err rerr = sysfile_read(fh, &got, buf + AQZD_HEADER);
  sysfile_close(fh);
  if (rerr != 0 || got != n) {
    sysmem_freeptr(buf);
    error("makeaqzd: %s: can't read", name);
    return;
  }

  // Only the last extension is replaced: "a.b.json" becomes "a.b.aqzd", and a name without a dot
  // just gains the ending.
  std::string out = name;
  size_t dot = out.rfind('.');
  if (dot != std::string::npos) out.erase(dot);
  out += ".aqzd";
  char legacy[ZEK_PATH_CHARS], source[ZEK_PATH_CHARS];
  // The source's full path is needed only for its folder, so the result lands beside it: "/d/"
  // from "/d/x.json", then "x.aqzd". The second conversion reads what the first one wrote, hence
  // the order.
  bool ok = path_topathname(path, name, legacy) == 0 && path_nameconform(legacy, source, 3, 3) == 0;
  if (ok) {
    std::string full = source;
    size_t slash = full.rfind('/');
    /* whole or not at all: a failed write never leaves a cut-off device file */
    ok = slash != std::string::npos &&
         path_replacenative(full.substr(0, slash + 1) + out, (const char *)buf, n + AQZD_HEADER, nullptr) == 0;
  }
  // A path that cannot be converted and a failed write both end in this message.
  if (!ok) error("Could not open %s for writing", out.c_str());
  sysmem_freeptr(buf);
}

/* ---- the file layer's registries ------------------------------------------- */

extern "C" void zek_msg_objectfile(t_zek *, t_symbol *cls, t_symbol *file, t_symbol *help) {
  if (!cls || !file || cls == S("") || file == S("")) return;
  nametab_add(cls, file, help ? help : S(""));
}

extern "C" void zek_msg_fileformat(t_zek *, t_symbol *, long ac, t_atom *av) {
  if (ac < 2 || atom_gettype(av) != ATOM_SYMBOL || atom_gettype(av + 1) != ATOM_SYMBOL) return;
  long nosub = ac > 2 ? atom_getlong(av + 2) : 0;
  /* a missing or empty symbol is the registry's "none" (null), which the
     dialogs' described-only lists rely on */
  t_symbol *desc = ac > 3 ? atom_getsym(av + 3) : nullptr;
  t_symbol *kind = ac > 4 ? atom_getsym(av + 4) : nullptr;
  if (desc == S("")) desc = nullptr;
  if (kind == S("")) kind = nullptr;
  fileformat_add(atom_getsym(av), atom_getsym(av + 1), nosub, desc, kind);
}

// The argument list goes on unchecked, so its count and types are for the registry to judge.
extern "C" void zek_msg_definesniffer(t_zek *, t_symbol *, long ac, t_atom *av) { fileformat_definesniffer(ac, av); }
extern "C" void zek_msg_definekind(t_zek *, t_symbol *, long ac, t_atom *av) { filekind_define(ac, av); }
extern "C" void zek_msg_dumpkinds(t_zek *) { filekind_dump(); }
extern "C" void zek_msg_setsearchpath(t_zek *, t_symbol *s, long ac, t_atom *av) { path_setsearchpath(s, ac, av); }
extern "C" void zek_msg_sethelppath(t_zek *, t_symbol *folder) { path_sethelppath(folder); }
extern "C" void zek_msg_setactionpath(t_zek *, t_symbol *) {}
extern "C" void zek_msg_pathtest(t_zek *, t_symbol *name, long) {
  if (name) path_test(name->s_name);
}
extern "C" void zek_msg_sendapppath(t_zek *, t_symbol *name) {
  if (name) path_sendapppath(name);
}
extern "C" void zek_msg_updatepath(t_zek *, t_symbol *) {}
// Both symbols are required; with either one null the message is dropped and the stored dialog
// paths stay as they are.
extern "C" void zek_msg_setdialogpath(t_zek *, t_symbol *key, t_symbol *folder) {
  if (key && folder) fileutils_setdialogpath(key, folder);
}
extern "C" void zek_msg_dumpxpcolls(t_zek *, long flag) { xpcoll_setdebug(flag); }
extern "C" void zek_msg_buildcollective(t_zek *, t_symbol *, t_symbol *) {}
extern "C" void zek_msg_favoritefont(t_zek *, t_symbol *font) {
  if (font) fontpanel_addfavorite(font);
}
extern "C" void zek_msg_fontinfo(t_zek *, long number, t_symbol *name) {
  // The number travels as a short, so it keeps its value only from -32768 to 32767.
  if (name) fontinfo_add(nullptr, (short)number, name);
}
extern "C" void zek_msg_fontinfomake(t_zek *, t_symbol *) {}
extern "C" void zek_msg_fontinfomakecode(t_zek *, t_symbol *) {}
extern "C" void zek_msg_oblist(t_zek *, t_symbol *category, t_symbol *cls, t_symbol *) {
  if (category && cls) finder_symaddclass(nullptr, category, cls, nullptr);
}
extern "C" void zek_msg_findertest(t_zek *) { finder_test(); }
