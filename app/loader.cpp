/* The patcher and object loader: class names and files become objects.
   A box of an unknown class finds an external or an abstraction on the
   search path; files are read by their type ('JSON', 'TEXT', 'zekb'); a
   file that loads itself is refused; loadbang waits for the outermost
   load.  Main thread. */
#include <cstring>
#include <string>
#include <vector>

#include "app/bundle_install.h"
#include "app/loader.h"
#include "kernel/objects/creator_log.h"
#include "kernel/threads/invariant.h"
#include "builtins/nametab.h"
#include "zek/zek.h"
#include "zek/zek_binfile.h"
#include "zek/zek_dialog.h"
#include "zek/zek_fileformat.h"
#include "zek/zek_json.h"
#include "zek/zek_xpcoll.h"
#include "zek/zek_preferences.h"
#include "zek/zek_dialogs.h"
#include "kernel/containers/json_symbols.h"
#include "patcher/jpatcher_loading.h"
#include "zek/zek_jwind.h"
#include "graphics/desktop/jdesktop_calls.h"

extern "C" {
/* the nesting of document loads, and the dictionary of the one being
   read (app/loader.h) */
}

namespace {
const size_t FILE_CHARS = 511;

/* Brings an opened document's window up.  Without a display there is no
   window to show: the view it would make holds memory for every box and
   draws nothing, so none is made; one asked for later is made then. */
void show(t_object *p, const char *how) {
  if (zek::desktop_connected()) object_method(p, gensym(how));
}
const size_t PATH_CHARS = 2047;

const t_fourcc T_ILAX = FILETYPE_EXTERN;
const t_fourcc T_ILAF = FILETYPE_EXTERN_FAT;
const t_fourcc T_UNKNOWN = ZEK_FOURCC('?', '?', '?', '?');
const t_fourcc T_JSON = FILETYPE_JSON;
const t_fourcc T_ZEKB = FILETYPE_ZEKB;
const t_fourcc T_TEXT = FILETYPE_TEXT;
const t_fourcc T_COLL = FILETYPE_COLLECTIVE;
const t_fourcc T_COLL2 = ZEK_FOURCC('z', 'e', 'k', 'c');

const t_fourcc kUnknownClass[] = {T_ILAX, T_ILAF, T_UNKNOWN, T_JSON, T_ZEKB, T_TEXT};
const t_fourcc kPatchers[] = {T_JSON, T_ZEKB, T_TEXT};
const t_fourcc kByName[] = {T_JSON, T_ZEKB, T_TEXT, T_COLL};
const t_fourcc kDropped[] = {T_ILAX, T_ILAF, T_UNKNOWN, T_JSON, T_ZEKB, T_TEXT, T_COLL, T_COLL2};

/* the settings that outlive a load: the one-shot path and type of the
   next newload, and the tokeniser's rule switch */
struct LoaderSettings {
  t_fourcc oneshot_type = 0;
  short oneshot_path = 0;
  bool oneshot = false;
  bool disable_oldreadatom = false;
} s;

/* What one load carries down to the loads its boxes start (an
   abstraction, a bpatcher's file).  Each load has its own record on its
   caller's stack, current while it reads; the record of the load it runs
   inside is current again when it returns. */
struct LoadContext {
  LoadContext *outer = nullptr; /* the load whose boxes started this one; null: the outermost */
  t_symbol *file = nullptr;     /* null for text in memory */
  bool fresh = false;           /* opened anew (by name, by the user): the self-load check stops here */
  bool nounlock = false;        /* patchers made now cannot be unlocked */
  bool hide = false;            /* the hide-this-object flag */
  t_hashtab *cache = nullptr;   /* parsed documents, for as long as the outermost JSON load */
};

LoadContext *g_load; /* the innermost load under way; null when none is */

/* the record a load reads under; its outer one comes back when it ends */
struct CurrentLoad {
  LoadContext cx;
  CurrentLoad(t_symbol *file, bool fresh, bool nounlock) {
    cx.outer = g_load;
    cx.file = file;
    cx.fresh = fresh;
    cx.nounlock = nounlock || (g_load && g_load->nounlock);
    cx.cache = g_load ? g_load->cache : nullptr;
    g_load = &cx;
  }
  /* loads nest strictly: a record left current would make every later
     load a nested one, which never sends loadbang */
  ~CurrentLoad() {
    ZEK_ASSERT(g_load == (ended ? cx.outer : &cx));
    g_load = cx.outer;
  }
  bool outermost() const { return !cx.outer; }
  /* the outermost load is over before its loadbang: what loadbang opens
     is a load of its own */
  void end() {
    ZEK_ASSERT(g_load == &cx);
    g_load = cx.outer;
    ended = true;
  }
  bool ended = false;
};

/* the file is being read by this load or one it runs inside, back to the
   last load opened anew */
bool loading_itself(t_symbol *file, bool fresh) {
  if (fresh) return false;
  for (const LoadContext *c = g_load; c; c = c->fresh ? nullptr : c->outer)
    if (c->file == file) return true;
  return false;
}

t_symbol *S(const char *t) { return gensym(t); }

bool is_external(t_fourcc t) { return t == T_ILAX || t == T_ILAF || t == T_UNKNOWN; }
bool is_patcher(t_fourcc t) { return t == T_JSON || t == T_ZEKB || t == T_TEXT; }
bool is_collective(t_fourcc t) { return t == T_COLL || t == T_COLL2; }

bool too_long(const char *name, size_t limit) {
  if (strnlen(name, limit + 1) <= limit) return false;
  error("loader: a name of more than %zu characters is refused", limit);
  return true;
}

/* class names come from document text: they name a file, never a path */
bool plain_name(const char *n) { return *n && !strchr(n, '/') && !strchr(n, '\\') && !strstr(n, ".."); }

void *make_instance(t_symbol *name, long ac, t_atom *av, bool *found) {
  t_class *c = class_getifloaded_casefree(S("box"), name);
  if (!c) return nullptr;
  *found = true;
  return object_new_typed(S("box"), c->c_sym, ac, av);
}

const char *suffix_of(const char *name) {
  const char *dot = strrchr(name, '.');
  return dot && dot != name ? dot : nullptr;
}

/* before a load's read: the outermost one starts a new loadbang queue */
void pre_load(const CurrentLoad &load) {
  if (load.outermost() && loadbang_suspended() <= 0) loadbang_clearqueue();
}

void post_load(CurrentLoad &load, t_object *made) {
  if (!load.outermost()) return;
  load.end();
  if (loadbang_suspended() > 0) return;
  if (made) loadbang_patcher(made);
  loadbang_clearqueue();
}

/* the folder of the patcher being built, ending in "/" */
std::string building_folder() {
  t_object *p = (t_object *)S("#P")->s_thing;
  if (!p || !object_valid(p)) return std::string();
  t_symbol *fp = object_attr_getsym(p, S("filepath"));
  if (!fp || !*fp->s_name) return std::string();
  std::string f = fp->s_name;
  size_t slash = f.rfind('/');
  return slash == std::string::npos ? std::string() : f.substr(0, slash + 1);
}

/* an open top-level window of that file: its patcher */
t_object *open_window_patcher(const char *name, short path) {
  char full[ZEK_PATH_CHARS];
  if ((path & 0x8000) && path_topathname(path, name, full) == 0) {
  } else {
    snprintf(full, sizeof full, "%s", name);
  }
  t_symbol *want = S(full);
  long n = jwind_getcount();
  for (long i = 0; i < n; i++) {
    t_object *w = jwind_getat(i);
    if (!w) continue;
    if (object_attr_getsym(w, S("filepath")) != want) continue;
    /* a document window shows its owner's patcher */
    if (t_object *p = object_attr_get(w, S("patcher")) ? object_attr_getobj(w, S("patcher")) : nullptr) return p;
    t_object *owner = object_attr_get(w, S("assoc")) ? object_attr_getobj(w, S("assoc")) : nullptr;
    if (owner && object_attr_get(owner, S("patcher"))) return object_attr_getobj(owner, S("patcher"));
  }
  return nullptr;
}

bool read_file(const char *name, short path, std::string *text) {
  t_filehandle f = nullptr;
  if (short err = path_opensysfile(name, path, &f, 1)) {
    error("can't load patcher: error %d opening %s", err, name);
    return false;
  }
  long eof = 0;
  sysfile_geteof(f, &eof);
  /* room for the terminating zero now: adding it later would double the
     buffer */
  text->reserve((size_t)eof + 1);
  text->resize((size_t)eof);
  long count = eof;
  short err = eof ? sysfile_read(f, &count, text->data()) : 0;
  sysfile_close(f);
  if (err || count != eof) {
    error("can't load patcher: error %d opening %s", err ? err : -39, name);
    return false;
  }
  /* an empty file is parsed as empty text: nothing before the buffer */
  if (text->empty() || text->back() != 0) text->push_back(0);
  return true;
}

long s_parses;

/* with waiting, the boxes and cords of the document wait in it as text
   (the text must then outlive the patcher's making) */
t_dictionary *parse(const char *text, long length, const char *name,
                    zek_patcher::DeferredDocument *waiting = nullptr) {
  s_parses++;
  t_object *reader = jsonreader_new();
  if (!reader) return nullptr;
  t_atom result;
  atom_setobj(&result, nullptr);
  t_dictionary *d = nullptr;
  /* the ids, classes and cord ends are names to every reader of a
     document: read as symbols, not made into strings first */
  zek_patcher::JsonSymbolKeys names({S("id"), S("zekclass"), S("source"), S("destination")});
  t_zek_err failed = waiting ? waiting->parse(reader, text, length, &result)
                             : jsonreader_parse_len(reader, text, length, &result);
  if (!failed && atomisdictionary(&result)) d = (t_dictionary *)atom_getobj(&result);
  else if (!failed && atom_gettype(&result) == ATOM_OBJECT && atom_getobj(&result)) object_free(atom_getobj(&result));
  if (!d) {
    error("error parsing patcher file %s", name ? name : "");
    /* a text that parsed to no dictionary has no reader error to tell */
    char why[JSONREADER_ERRORSTRING_SIZE] = "";
    if (failed) jsonreader_errorstring(reader, text, why);
    if (*why) error("%s", why);
  }
  object_free(reader);
  return d;
}

t_object *patcher_from(t_dictionary *d, const char *name, short path, long ac, t_atom *av,
                       zek_patcher::DeferredDocument *waiting = nullptr) {
  t_object *inner = nullptr;
  if (dictionary_getdictionary(d, S("patcher"), &inner) != 0 || !inner) {
    error("patcher file %s missing patcher!", name ? name : "");
    return nullptr;
  }
  t_dictionary *p = (t_dictionary *)inner;
  dictionary_deleteentry(p, S("arguments"));
  if (ac > 0) dictionary_appendatoms(p, S("arguments"), ac, av);
  dictionary_deleteentry(p, S("filename"));
  dictionary_deleteentry(p, S("vol"));
  if (name && path != 0) {
    dictionary_appendsym(p, S("filename"), S(name));
    dictionary_appendlong(p, S("vol"), path);
  }
  t_atom a;
  atom_setobj(&a, p);
  /* boxes of a document keep the class they were saved with */
  g_jpatcher_loaddepth++;
  /* every caller frees the document right after: only its settings are
     read once the boxes and cords are made */
  t_dictionary *olddisposable = g_jpatcher_disposable;
  g_jpatcher_disposable = p;
  zek_patcher::DeferredDocument *oldwaiting = zek_patcher::g_deferred_document;
  zek_patcher::g_deferred_document = waiting;
  t_object *made = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 1, &a);
  zek_patcher::g_deferred_document = oldwaiting;
  g_jpatcher_disposable = olddisposable;
  g_jpatcher_loaddepth--;
  return made;
}

t_object *read_binbuf(const char *name, short path, t_fourcc type, long ac, t_atom *av, long edit,
                      bool doc, long *kind) {
  t_binbuf *b = binbuf_new();
  if (!b) return nullptr;
  long old = 0;
  bool switched = !s.disable_oldreadatom;
  if (switched) old = cmdlex_setoldreadatom(1);
  short err = binbuf_read(b, name, path, type == T_ZEKB);
  if (switched) cmdlex_setoldreadatom(old);
  t_object *made = nullptr;
  if (err) {
    freeobject((t_object *)b);
    return nullptr;
  }
  if (binbuf_chkload(b)) {
    lockout_set(1);
    g_zek_lowmem = 0;
    newobject_reset();
    zek::CreatorLog log(b);
    made = (t_object *)binbuf_loadeval(b, (short)ac, av, nullptr);
    /* lines of messages ("zek ..." preference files) answer with the last
       method's result, which is no object */
    if (made && !object_valid(made)) made = nullptr;
    made = (t_object *)log.free_unplaced(made, zek_patcher::drop_placed);
    *kind = type == T_ZEKB ? 1 : 0;
  } else if (edit) {
    if (type == T_ZEKB) {
      jed_binbuf(b);
    } else if (!doc) {
      jed_openfile(name, path);
    }
  }
  freeobject((t_object *)b);
  return made;
}

struct Oneshot {
  ~Oneshot() {
    s.oneshot = false;
    s.oneshot_type = 0;
    s.oneshot_path = 0;
  }
};

t_object *get_filetype(const char *name, short path, const t_fourcc *types, short count, t_fourcc *type) {
  t_fileinfo info;
  memset(&info, 0, sizeof info);
  if (path_extendedfileinfo(name, path, &info, types, count, 1) != 0) return nullptr;
  *type = info.type;
  return (t_object *)1;
}
}  // namespace

extern "C" {

void loader_setpath(long type, short path) {
  s.oneshot = true;
  s.oneshot_type = (t_fourcc)type;
  s.oneshot_path = path;
}

long loader_setdisablesetoldreadatom(long value) {
  long old = s.disable_oldreadatom;
  s.disable_oldreadatom = value != 0;
  return old;
}

void newobject_reset(void) {}

long loader_loadunderway(void) { return g_load != nullptr; }
long loader_parsecount(void) { return s_parses; }
long loader_nounlock(void) { return g_load && g_load->nounlock; }

void crosshatch(t_atom *out) {
  if (!out) return;
  char n[4];
  for (int i = 0; i < 10; i++) {
    snprintf(n, sizeof n, "#%d", i);
    atom_setsym(out + i, S(n));
  }
}

t_object *jpatcher_load(const char *name, short path, long ac, t_atom *av) {
  bool owner = false;
  t_symbol *key = nullptr;
  /* outside any load the cache lives for this call alone */
  t_hashtab *alone = nullptr;
  t_hashtab *&cache = g_load ? g_load->cache : alone;
  if (!cache) {
    cache = hashtab_new(0);
    owner = true;
  }
  t_dictionary *d = nullptr;
  if (cache && name) {
    char k[ZEK_PATH_CHARS];
    snprintf(k, sizeof k, "%s+%d", name, (int)path);
    key = S(k);
    t_object *v = nullptr;
    if (hashtab_lookup(cache, key, &v) == 0) d = (t_dictionary *)v;
  }
  t_object *made = nullptr;
  if (!d) {
    std::string text;
    bool cached = key && cache && !owner;
    /* the outermost document is read once (it cannot contain itself): its
       boxes and cords wait as text, each made into a dictionary only as
       it is made and freed after, so the document is held once, as text,
       and never parsed whole beside the patcher.  A cached one is cloned
       for each instance and is parsed whole */
    zek_patcher::DeferredDocument waiting;
    /* the text is ours and read no more once the patcher is made */
    waiting.text_releasable = true;
    if (read_file(name, path, &text)) d = parse(text.data(), (long)text.size(), name, cached ? nullptr : &waiting);
    if (d && cached) hashtab_store(cache, key, (t_object *)d);
    else if (d) {
      made = patcher_from(d, name, path, ac, av, &waiting);
      object_free(d);
      d = nullptr;
    }
  }
  /* each instance is made from its own copy: a patcher made from a
     dictionary may keep what it read there, so the cached one is never
     handed out or changed */
  if (d) {
    if (t_dictionary *copy = dictionary_clone(d)) {
      made = patcher_from(copy, name, path, ac, av);
      object_free(copy);
    }
  }
  if (owner) {
    t_hashtab *c = cache;
    cache = nullptr;
    object_free(c);
  }
  return made;
}

}  // extern "C"

namespace {
/* fresh: opened anew, with no self-load check against the loads it runs
   inside */
void *lowload_in(const char *name, short path, t_fourcc type, short ac, t_atom *av, long edit, bool fresh) {
  if (!name || too_long(name, FILE_CHARS)) return nullptr;
  if (!is_patcher(type)) return nullptr;
  bool doc = false;
  if (type == T_TEXT) {
    if (const char *suf = suffix_of(name)) {
      if (fileformat_suffixtotype(S(suf)) == T_JSON) type = T_JSON;
      else if (strcmp(suf, ".xml") == 0) {
        char full[ZEK_PATH_CHARS];
        if (path_topathname(path, name, full) == 0)
          if (t_object *zek = (t_object *)S("zek")->s_thing)
            if (object_valid(zek)) {
              /* "showdoc" takes its location as an atom */
              t_atom where;
              atom_setsym(&where, S(full));
              object_method_typed(zek, S("showdoc"), 1, &where, nullptr);
            }
        doc = true;
      }
    }
  }
  t_symbol *file = S(name);
  if (loading_itself(file, fresh)) {
    error("patcher attempting to load itself: %s%s", building_folder().c_str(), name);
    error("perhaps you have mistakenly named a patcher file the same name as an object it contains. "
          "this is not permitted.");
    return nullptr;
  }
  CurrentLoad load(file, fresh, path > 0);
  pre_load(load);
  short lockout = lockout_set(0);
  lockout_set(lockout);
  t_object *made = nullptr;
  long kind = 0;
  if (type == T_JSON) {
    made = jpatcher_load(name, path, ac, av);
  } else {
    short isnew = 0;
    if (type == T_ZEKB && bf_newformat(name, path, &isnew) == 0 && isnew) {
      lockout_set(1);
      newobject_reset();
      made = (t_object *)bf_fastload(name, path, 1, ac, av);
      kind = 2;
    } else {
      made = read_binbuf(name, path, type, ac, av, edit, doc, &kind);
    }
  }
  if (made && g_zek_lowmem) {
    if (g_zek_lowmem == 1) error("%s: can't load, out of memory", name);
    object_free(made);
    made = nullptr;
  } else if (made && object_valid(made) && zgetfn(made, S("filename"))) {
    object_method(made, S("filename"), (void *)name, (void *)(intptr_t)path, (void *)(intptr_t)kind);
  }
  /* every way out restores the lockout flag, so a failed read cannot
     leave later loads without loadbang */
  lockout_set(lockout);
  post_load(load, made);
  return made;
}

void *intload_in(const char *name, short path, t_fourcc type, short ac, t_atom *av, long edit, bool fresh) {
  if (g_zek_lowmem) return nullptr;
  t_atom padded[10];
  short n = 0;
  argpad(ac, av, &n, padded);
  return lowload_in(name, path, type, n, padded, edit, fresh);
}
}  // namespace

extern "C" {

void *lowload_type(const char *name, short path, t_fourcc type, short ac, t_atom *av, long edit) {
  return lowload_in(name, path, type, ac, av, edit, false);
}

void *intload_type(const char *name, short path, t_fourcc type, t_symbol *, short ac, t_atom *av, long edit) {
  return intload_in(name, path, type, ac, av, edit, false);
}

void *intload(const char *name, short path, long, short ac, t_atom *av, long edit) {
  if (!name || g_zek_lowmem) return nullptr;
  t_fourcc type = 0;
  if (!get_filetype(name, path, kPatchers, 3, &type)) return nullptr;
  return intload_type(name, path, type, nullptr, ac, av, edit);
}

void *fileload_extended(const char *name, short path, t_fourcc type, short ac, t_atom *av, long *err) {
  if (err) *err = -1;
  if (!name) return nullptr;
  char copy[FILE_CHARS + 1];
  snprintf(copy, sizeof copy, "%s", name); /* cut to the file-name limit */
  path_setdefault(path, 0);
  if (type == 0 && !get_filetype(copy, path, kPatchers, 3, &type)) type = 0;
  void *made = lowload_in(copy, path, type, ac, av, 1, true);
  if (err) *err = 0;
  return made;
}

void *fileload_type(const char *name, short path, t_fourcc type) {
  t_atom args[10];
  crosshatch(args);
  long err = 0;
  return fileload_extended(name, path, type, 10, args, &err);
}

void *fileload(const char *name, short path) { return fileload_type(name, path, 0); }

void *fileload_unique(const char *name, short path, t_fourcc type, long reuse) {
  if (reuse && name)
    if (t_object *open = open_window_patcher(name, path)) return open;
  return fileload_type(name, path, type);
}

void *primload_type(const char *name, short path, t_fourcc type) {
  if (!name) return nullptr;
  char copy[FILE_CHARS + 1];
  snprintf(copy, sizeof copy, "%s", name); /* cut to the file-name limit */
  path_setdefault(path, 0);
  if (type == 0 && !get_filetype(copy, path, kPatchers, 3, &type)) type = 0;
  t_atom args[10];
  crosshatch(args);
  return lowload_type(copy, path, type, 10, args, 0);
}

void *primload(const char *name, short path) { return primload_type(name, path, 0); }

long startupfile(const char *name, short path, t_fourcc type) {
  t_object *p = (t_object *)primload_type(name, path, type);
  if (!p) return 0;
  show(p, "front");
  return 1;
}

void *nameload_unique(const char *name, short ac, t_atom *av, long front, long reuse, long *err) {
  if (err) *err = -1;
  if (!name || too_long(name, PATH_CHARS)) return nullptr;
  char file[PATH_CHARS + 1];
  snprintf(file, sizeof file, "%s", name);
  short path = 0;
  t_fourcc type = 0;
  if (locatefile_extended(file, &path, &type, kByName, 4) != 0) return nullptr;
  t_object *made = nullptr;
  if (reuse && (made = open_window_patcher(file, path))) {
    if (front) show(made, "front");
    if (err) *err = 0;
    return made;
  }
  if (is_patcher(type)) {
    made = (t_object *)intload_in(file, path, type, ac, av, 0, true);
    if (made && front) show(made, "front");
  } else if (is_collective(type)) {
    made = (t_object *)xpcoll_open(file, path, type, 1, (short)ac, av);
  }
  if (made && err) *err = 0;
  return made;
}

void *nameload(const char *name, short ac, t_atom *av, long front, long *err) {
  return nameload_unique(name, ac, av, front, 0, err);
}

void *stringload_unique(const char *name, long reuse) {
  if (!name || too_long(name, PATH_CHARS)) return nullptr;
  char file[PATH_CHARS + 1];
  snprintf(file, sizeof file, "%s", name);
  short path = 0;
  t_fourcc type = 0;
  if (locatefile_extended(file, &path, &type, kPatchers, 3) != 0) return nullptr;
  t_object *p = reuse ? open_window_patcher(file, path) : nullptr;
  if (!p) p = (t_object *)fileload_type(file, path, type);
  if (p) show(p, "vis");
  return p;
}

void *stringload(const char *name) { return stringload_unique(name, 0); }

long dropload(const char *name, short path) { return dropload_opened(name, path, nullptr); }

long dropload_opened(const char *name, short path, long *opened) {
  if (opened) *opened = 0;
  if (!name || too_long(name, FILE_CHARS)) return 0;
  t_fourcc type = 0;
  if (!get_filetype(name, path, kDropped, 8, &type)) return 0;
  if (is_collective(type)) {
    path_setdefault(path, 0);
    t_atom args[10];
    crosshatch(args);
    bool open = xpcoll_open(name, path, type, 1, 10, args) != nullptr;
    if (opened) *opened = open;
    recent_add(name, path, type, 0);
    return 1;
  }
  if (is_external(type)) {
    char file[FILE_CHARS + 1];
    snprintf(file, sizeof file, "%s", name);
    t_symbol *cls = nullptr;
    if (nametab_objectname(file, &cls) == 0 || !cls) cls = nullptr;
    bool installed = external_load(file, path, cls) == 0;
    if (opened) *opened = installed;
    return 1;
  }
  if (!is_patcher(type)) {
    opened_load(name, path, type);
    return 0;
  }
  t_object *p = (t_object *)fileload_type(name, path, type);
  if (!p) {
    /* taken, though nothing came of it */
    opened_load(name, path, type);
    return 1;
  }
  if (opened) *opened = 1;
  show(p, "vis");
  recent_add(name, path, type, 0);
  return 1;
}

void menuload(void) {
  char name[ZEK_FILENAME_CHARS] = "";
  short path = 0;
  t_fourcc type = 0;
  t_fourcc types[4] = {T_JSON, T_ZEKB, T_TEXT, T_COLL};
  dialog_setkey(ZEK_FOURCC('m', 'o', 'p', 'n'));
  if (open_dialog(name, &path, &type, types, 4) != 0) return;
  if (is_collective(type)) {
    xpcoll_open(name, path, type, 1, 0, nullptr);
  } else if (t_object *p = (t_object *)fileload_type(name, path, type)) {
    show(p, "vis");
  }
  recent_add(name, path, type, 0);
}

void *newload_unknown(t_symbol *classname, long ac, t_atom *av) {
  Oneshot clear;
  if (!classname) return nullptr;
  bool found = false;
  if (g_zek_lowmem) return nullptr;
  void *x = make_instance(classname, ac, av, &found);
  if (found) return x;
  /* the kernel loads a class it can find by name */
  if (class_findbyname_casefree(S("box"), classname)) {
    x = make_instance(classname, ac, av, &found);
    if (found) return x;
  }
  char file[FILE_CHARS + 1];
  /* no file has a name that does not fit: the class is unknown */
  long got = nametab_filename_sized(file, sizeof file, classname);
  bool mapped = got == 1;
  if (got < 0) goto nosuch;
  if (mapped) {
    t_symbol *f = S(file);
    if (zgetfn(&g_zek_qnewobj, f)) return typedmess(&g_zek_qnewobj, f, (short)ac, av);
  }
  {
    short path = 0;
    t_fourcc type = 0;
    bool located = false;
    if (s.oneshot && s.oneshot_type) type = s.oneshot_type;
    if (s.oneshot && s.oneshot_path) {
      located = true;
    } else if (plain_name(file)) {
      t_fourcc t = 0;
      located = locatefile_extended(file, &path, &t, kUnknownClass, 6) == 0;
      if (!type) type = t;
    }
    if (located) {
      if (!mapped && is_external(type)) {
        x = make_instance(S(file), ac, av, &found);
        if (found) return x;
      }
      if (s.oneshot && s.oneshot_path) {
        path = s.oneshot_path;
        if (s.oneshot_type) type = s.oneshot_type;
        s.oneshot = false;
        s.oneshot_path = 0;
        s.oneshot_type = 0;
      }
      if (is_external(type)) return extload(file, path, classname, ac, av);
      t_symbol *kind = nullptr;
      bool reffile = type == T_TEXT && filekind_getname(file, path, &kind) == 0 && kind == S("reffile");
      if (!reffile) {
        t_object *p = (t_object *)intload_type(file, path, type, classname, (short)ac, av, 0);
        if (p) {
          object_method(p, S("setclass"));
          return p;
        }
      }
    }
  }
nosuch:
  t_object *box = (t_object *)S("#B")->s_thing;
  if (box && object_valid(box)) object_error(box, "%s: No such object", classname->s_name);
  else error("%s: No such object", classname->s_name);
  return nullptr;
}

void *extload(const char *name, short path, t_symbol *classname, long ac, t_atom *av) {
  if (g_zek_lowmem || !name) return nullptr;
  char file[FILE_CHARS + 1];
  if (too_long(name, FILE_CHARS)) return nullptr;
  snprintf(file, sizeof file, "%s", name);
  if (external_load(file, path, classname) != 0) return nullptr;
  bool found = false;
  void *x = make_instance(classname, ac, av, &found);
  if (x || !classname || strcmp(file, classname->s_name) == 0) return x;
  char stem[FILE_CHARS + 1];
  snprintf(stem, sizeof stem, "%s", file);
  size_t n = strlen(stem);
  if (n > 4 && strcmp(stem + n - 4, ".qzo") == 0) stem[n - 4] = 0;
  return make_instance(S(stem), ac, av, &found);
}

void *lowload_jpatcher_frombuffer(const char *text, long length) {
  if (!text || length < 0) return nullptr;
  /* as from path id 1: what it makes cannot be unlocked */
  CurrentLoad load(nullptr, false, true);
  pre_load(load);
  /* read in place: the reader stops at the length or a zero byte, so a
     copy with a terminating zero would only hold the text twice */
  t_object *made = nullptr;
  zek_patcher::DeferredDocument waiting;
  if (t_dictionary *d = parse(text, length, nullptr, &waiting)) {
    made = patcher_from(d, nullptr, 0, 0, nullptr, &waiting);
    object_free(d);
  }
  post_load(load, made);
  return made;
}

void *lowload_jpatcher_frombuffer_withobexprototype(const char *text, long length, t_object *prototype) {
  jpatcher_setobexprototype((t_hashtab *)prototype);
  return lowload_jpatcher_frombuffer(text, length);
}

void loader_resume_hook(void) {}


}  // extern "C"
