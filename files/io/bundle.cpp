/* Code bundles and their information lists.  A bundle is a folder
   "Name.ext/" with "Contents/Info.plist" (an XML property list, read with
   expat), its executable and "Contents/Resources/".  The executable is
   the list's "BundleExecutable" inside Contents, else "Contents/<stem>.so",
   else "<stem>.so" beside Contents (the plug-in loader's older layout). */
#include "zek/zek.h"
#include "zek/zek_filewatch.h"
#include "files/paths/pathname_private.h"
#include "kernel/text/utf8_cut.h"

#include <dlfcn.h>
#include <link.h>
#include <expat.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

struct _zekbundle {
  std::string path;
  t_dictionary *info = nullptr;
  bool info_read = false;
};

namespace {
constexpr long MAX_PLIST_BYTES = 4 << 20;
constexpr size_t MAX_PLIST_DEPTH = 64;

bool is_dir(const std::string &p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
bool is_file(const std::string &p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

/* A name that stands for one entry of a folder. */
bool one_component(const char *s) {
  return s && *s && !std::strchr(s, '/') && std::strcmp(s, ".") && std::strcmp(s, "..");
}

std::string stem_of(const std::string &folder) {
  size_t slash = folder.rfind('/');
  std::string last = slash == std::string::npos ? folder : folder.substr(slash + 1);
  size_t dot = last.rfind('.');
  return dot == std::string::npos || dot == 0 ? last : last.substr(0, dot);
}

/* ---- property lists ---- */

struct Frame {
  bool is_dict;
  t_dictionary *dict;       /* is_dict */
  std::vector<t_atom> list; /* an array's scalar values */
  t_symbol *key = nullptr;  /* the key waiting for its value */
  bool dropped = false;     /* a container nested in an array: read, not kept */
};

struct PlistReader {
  std::vector<Frame> stack;
  t_dictionary *root = nullptr;
  std::string text;
  bool in_plist = false, failed = false, collecting = false;
  size_t skipped_depth = 0; /* inside a dropped container */

  void value(const t_atom &a) {
    if (stack.empty()) return;
    Frame &f = stack.back();
    if (f.dropped) return;
    if (f.is_dict) {
      if (!f.key) return;
      if (a.a_type == ATOM_LONG) dictionary_appendlong(f.dict, f.key, a.a_w.w_long);
      else if (a.a_type == ATOM_FLOAT) dictionary_appendfloat(f.dict, f.key, a.a_w.w_float);
      else dictionary_appendsym(f.dict, f.key, a.a_w.w_sym);
      f.key = nullptr;
    } else {
      f.list.push_back(a);
    }
  }

  void open_container(bool dict) {
    if (stack.size() >= MAX_PLIST_DEPTH) {
      failed = true;
      return;
    }
    Frame f{dict, nullptr, {}, nullptr, false};
    bool parent_array = !stack.empty() && (!stack.back().is_dict || stack.back().dropped);
    if (parent_array || (!stack.empty() && !stack.back().key)) f.dropped = true;
    if (!f.dropped && dict) f.dict = dictionary_new();
    stack.push_back(std::move(f));
  }

  void close_container() {
    Frame f = std::move(stack.back());
    stack.pop_back();
    if (f.dropped) return;
    if (stack.empty()) {
      if (f.is_dict && !root) root = f.dict;
      else if (f.dict) object_free(f.dict);
      return;
    }
    Frame &parent = stack.back();
    if (f.is_dict) dictionary_appenddictionary(parent.dict, parent.key, (t_object *)f.dict);
    else dictionary_appendatomarray(parent.dict, parent.key,
                                    (t_object *)atomarray_new((long)f.list.size(), f.list.data()));
    parent.key = nullptr;
  }

  static void start(void *data, const XML_Char *name, const XML_Char **) {
    auto *r = (PlistReader *)data;
    if (r->failed) return;
    std::string n = name;
    if (n == "plist") {
      r->in_plist = true;
      return;
    }
    if (!r->in_plist) return;
    if (n == "dict" || n == "array") {
      r->open_container(n == "dict");
      return;
    }
    r->text.clear();
    r->collecting = true;
    if (n == "true" || n == "false") {
      t_atom a;
      atom_setlong(&a, n == "true");
      r->value(a);
      r->collecting = false;
    }
  }

  static void end(void *data, const XML_Char *name) {
    auto *r = (PlistReader *)data;
    if (r->failed || !r->in_plist) return;
    std::string n = name;
    if (n == "plist") {
      r->in_plist = false;
      return;
    }
    if (n == "dict" || n == "array") {
      if (!r->stack.empty()) r->close_container();
      return;
    }
    if (!r->collecting) return;
    r->collecting = false;
    t_atom a;
    if (n == "key") {
      if (!r->stack.empty() && r->stack.back().is_dict) r->stack.back().key = gensym(r->text.c_str());
      return;
    }
    if (n == "integer") {
      long long v = std::strtoll(r->text.c_str(), nullptr, 10);
      atom_setlong(&a, (t_atom_long)(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v));
    } else if (n == "real") {
      atom_setfloat(&a, std::strtod(r->text.c_str(), nullptr));
    } else {
      atom_setsym(&a, gensym(r->text.c_str())); /* string, data, date */
    }
    r->value(a);
  }

  static void chars(void *data, const XML_Char *s, int len) {
    auto *r = (PlistReader *)data;
    if (r->collecting && r->text.size() < 65536) r->text.append(s, (size_t)len);
  }
};
}  // namespace

extern "C" t_dictionary *zekbundle_parseplist(const char *text, long length) {
  if (!text || length <= 0 || length > MAX_PLIST_BYTES) return nullptr;
  XML_Parser p = XML_ParserCreate(nullptr);
  if (!p) return nullptr;
  PlistReader r;
  XML_SetUserData(p, &r);
  XML_SetElementHandler(p, PlistReader::start, PlistReader::end);
  XML_SetCharacterDataHandler(p, PlistReader::chars);
  bool ok = XML_Parse(p, text, (int)length, 1) == XML_STATUS_OK && !r.failed;
  XML_ParserFree(p);
  for (Frame &f : r.stack)
    if (f.dict) object_free(f.dict);
  if (!ok && r.root) {
    object_free(r.root);
    r.root = nullptr;
  }
  return r.root;
}

extern "C" t_zekbundle *zekbundle_create(const char *folder) {
  if (!folder || !*folder) return nullptr;
  char resolved[PATH_MAX];
  if (!realpath(folder, resolved) || !is_dir(resolved)) return nullptr;
  auto *b = new (std::nothrow) _zekbundle;
  if (b) b->path = resolved;
  return b;
}

extern "C" void zekbundle_release(t_zekbundle *b) {
  if (!b) return;
  if (b->info) object_free(b->info);
  delete b;
}

extern "C" const char *zekbundle_path(t_zekbundle *b) { return b ? b->path.c_str() : nullptr; }

extern "C" t_dictionary *zekbundle_getinfodictionary(t_zekbundle *b) {
  if (!b) return nullptr;
  if (!b->info_read) {
    b->info_read = true;
    std::ifstream in(b->path + "/Contents/Info.plist", std::ios::binary);
    if (in) {
      std::string text;
      char buf[65536];
      while (text.size() <= (size_t)MAX_PLIST_BYTES && in.read(buf, sizeof buf).gcount() > 0)
        text.append(buf, (size_t)in.gcount());
      b->info = zekbundle_parseplist(text.data(), (long)text.size());
    }
  }
  return b->info;
}

static short copy_out(const std::string &s, char *out, long size) {
  if (!out || size <= 0 || (long)s.size() >= size) return -1;
  std::memcpy(out, s.c_str(), s.size() + 1);
  return 0;
}

extern "C" short zekbundle_executablepath(t_zekbundle *b, char *out, long size) {
  if (!b) return -1;
  std::vector<std::string> tries;
  const std::string arch = b->path + "/Contents/Linux-x86_64/";
  t_symbol *named = nullptr;
  if (t_dictionary *info = zekbundle_getinfodictionary(b)) {
    if (dictionary_getsym(info, gensym("CFBundleExecutable"), &named) == 0 && named &&
        one_component(named->s_name)) {
      tries.push_back(arch + named->s_name + ".so");
      tries.push_back(arch + named->s_name);
    }
    if (dictionary_getsym(info, gensym("BundleExecutable"), &named) == 0 && named && one_component(named->s_name))
      tries.push_back(b->path + "/Contents/" + named->s_name);
  }
  std::string stem = stem_of(b->path);
  tries.push_back(arch + stem + ".so");
  tries.push_back(b->path + "/Contents/" + stem + ".so");
  tries.push_back(b->path + "/" + stem + ".so");
  for (const std::string &t : tries)
    if (is_file(t)) return copy_out(t, out, size);
  return -1;
}

extern "C" short zekbundle_resourcespath(t_zekbundle *b, char *out, long size) {
  if (!b) return -1;
  std::string r = b->path + "/Contents/Resources";
  return is_dir(r) ? copy_out(r, out, size) : -1;
}

/* The file of the loaded object whose segments hold the address: dladdr
   would also search every symbol of the object for the nearest one. */
static const char *object_file_of(const void *address) {
  struct Find {
    uintptr_t address;
    const char *file;
  } f{(uintptr_t)address, nullptr};
  dl_iterate_phdr(
      [](dl_phdr_info *info, size_t, void *data) -> int {
        auto *f = (Find *)data;
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr) &ph = info->dlpi_phdr[i];
          uintptr_t start = info->dlpi_addr + ph.p_vaddr;
          if (ph.p_type == PT_LOAD && f->address >= start && f->address < start + ph.p_memsz) {
            f->file = info->dlpi_name;
            return 1;
          }
        }
        return 0;
      },
      &f);
  /* the program itself has no name there: dladdr knows it */
  Dl_info info;
  if ((!f.file || !*f.file) && dladdr(address, &info)) f.file = info.dli_fname;
  return f.file;
}

extern "C" t_zekbundle *GetCurrentlyExecutingBundleOfFunction(const void *address) {
  const char *file = address ? object_file_of(address) : nullptr;
  if (!file) return nullptr;
  char resolved[PATH_MAX];
  std::string image = realpath(file, resolved) ? resolved : file;
  size_t at = image.rfind("/Contents/");
  if (at == std::string::npos || at == 0) return nullptr;
  return zekbundle_create(image.substr(0, at).c_str());
}

extern "C" t_zekbundle *GetCurrentlyExecutingBundle(void) {
  return GetCurrentlyExecutingBundleOfFunction((const void *)&GetCurrentlyExecutingBundle);
}

/* ---- bundle parts as (name, path id) ---- */

namespace {
/* The bundle's native folder from its name and path id. */
bool bundle_native(const char *name, short id, std::string *native) {
  char full[ZEK_PATH_CHARS];
  if (!name || path_topotentialname(id, name, full, 0)) return false;
  return pathname_tonative(full, native);
}

short part_answer(const std::string &native, char *name, short *outid) {
  return path_frompathname(pathname_fromnative(native).c_str(), outid, name);
}
}  // namespace

extern "C" short path_getbundleplist(const char *bundle, short id, char *name, short *outid) {
  std::string native;
  if (!bundle_native(bundle, id, &native)) return -1;
  return part_answer(native + "/Contents/Info.plist", name, outid);
}

extern "C" short path_getbundleexecutable(const char *bundle, short id, char *name, short *outid) {
  std::string native;
  if (!bundle_native(bundle, id, &native)) return -1;
  t_zekbundle *b = zekbundle_create(native.c_str());
  char exe[ZEK_PATH_CHARS];
  short err = b ? zekbundle_executablepath(b, exe, sizeof exe) : -1;
  zekbundle_release(b);
  return err ? err : part_answer(exe, name, outid);
}

extern "C" short path_getbundleresfile(const char *bundle, short id, char *name, short *outid) {
  std::string native;
  if (!bundle || !bundle_native(bundle, id, &native)) return -1;
  std::string stem = bundle;
  size_t slash = stem.find_last_of("/:");
  if (slash != std::string::npos) stem = stem.substr(slash + 1);
  long n = 0;
  fileformat_typetosuffix(FILETYPE_EXTERN, nullptr, &n);
  std::vector<t_symbol *> suffixes((size_t)(n > 0 ? n : 1));
  fileformat_typetosuffix(FILETYPE_EXTERN, suffixes.data(), &n);
  t_symbol *suffix = n > 0 ? suffixes[0] : nullptr;
  if (suffix && stem.size() > std::strlen(suffix->s_name) &&
      stem.compare(stem.size() - std::strlen(suffix->s_name), std::string::npos, suffix->s_name) == 0)
    stem.resize(stem.size() - std::strlen(suffix->s_name));
  return part_answer(native + "/Contents/Resources/" + stem + ".rsrc", name, outid);
}

extern "C" short path_getbundlenamedresfiles(const char *bundle, short id, t_symbol ***names, long *count,
                                             short *outid) {
  if (!names || !count || !outid) return -1;
  *names = nullptr;
  *count = 0;
  std::string native;
  if (!bundle_native(bundle, id, &native)) return -1;
  char leaf[ZEK_FILENAME_CHARS];
  short folder;
  if (short err = part_answer(native + "/Contents/Resources", leaf, &folder)) return err;
  if (leaf[0]) return -1; /* a file of that name, not the folder */
  *outid = folder;
  /* counted first, then filled: no more names than were counted */
  for (int pass = 0; pass < 2; pass++) {
    t_folderstate *s = path_openfolder(*outid);
    if (!s) return -1;
    long n = 0;
    char entry[ZEK_FILENAME_CHARS];
    t_fourcc type;
    while (path_foldernextfile(s, &type, entry, 0)) {
      if ((s->f_ref.fr_flags & FILEREF_FOLDER) && !(s->f_ref.fr_flags & FILEREF_PACKAGE)) continue;
      if (pass == 1) {
        if (n >= *count) break;
        (*names)[n] = gensym(entry);
      }
      n++;
    }
    path_closefolder(s);
    if (pass == 0) {
      if (n == 0) return 0;
      *names = (t_symbol **)sysmem_newptrclear(n * (long)sizeof(t_symbol *));
      if (!*names) return -108;
      *count = n;
    } else {
      *count = n;
    }
  }
  return 0;
}

/* ---- object properties ---- */

namespace {
using Props = std::unordered_map<t_symbol *, t_symbol *>;
std::unordered_map<t_symbol *, Props> &property_cache() {
  static auto *c = new std::unordered_map<t_symbol *, Props>;
  return *c;
}

/* Cuts a text to at most max bytes without splitting a UTF-8 character. */
std::string cut_utf8(const char *s, size_t max) { return std::string(s, zek::utf8_cut(s, std::strlen(s), max)); }

Props read_properties(t_symbol *filename) {
  Props props;
  t_fourcc types[8];
  short count = 0;
  typelist_make(types, TYPELIST_EXTERNS, &count);
  char name[ZEK_PATH_CHARS];
  std::snprintf(name, sizeof name, "%s", filename->s_name);
  short id = 0;
  t_fourcc type = 0;
  std::string native;
  if (locatefile_extended(name, &id, &type, types, count) || !bundle_native(name, id, &native)) return props;
  t_zekbundle *b = zekbundle_create(native.c_str());
  t_dictionary *info = zekbundle_getinfodictionary(b);
  t_object *sub = nullptr;
  if (info && dictionary_getdictionary(info, gensym("QrlObjectProperties"), &sub) == 0 && sub &&
      object_classname(sub) == gensym("dictionary")) {
    long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered((t_dictionary *)sub, &n, &keys);
    for (long i = 0; i < n; i++) {
      t_atom a;
      if (dictionary_getatom((t_dictionary *)sub, keys[i], &a)) continue;
      char text[64];
      const char *v = nullptr;
      if (a.a_type == ATOM_SYMBOL) v = a.a_w.w_sym->s_name;
      else if (a.a_type == ATOM_LONG) std::snprintf(text, sizeof text, "%ld", (long)a.a_w.w_long), v = text;
      else if (a.a_type == ATOM_FLOAT) std::snprintf(text, sizeof text, "%g", (double)a.a_w.w_float), v = text;
      if (!v) continue;
      props[gensym(cut_utf8(keys[i]->s_name, 255).c_str())] = gensym(cut_utf8(v, 511).c_str());
    }
    if (keys) sysmem_freeptr(keys);
  }
  zekbundle_release(b);
  return props;
}
}  // namespace

extern "C" t_symbol *classfilename_getproperty(t_symbol *filename, t_symbol *property) {
  if (!filename || !property || !*filename->s_name) return nullptr;
  auto &cache = property_cache();
  auto at = cache.find(filename);
  if (at == cache.end()) at = cache.emplace(filename, read_properties(filename)).first;
  auto p = at->second.find(property);
  return p == at->second.end() ? nullptr : p->second;
}

extern "C" t_symbol *class_getproperty(t_class *c, t_symbol *property) {
  return c ? classfilename_getproperty(c->c_filename, property) : nullptr;
}

extern "C" t_symbol *object_getproperty(t_object *x, t_symbol *property) {
  return x ? class_getproperty(object_class(x), property) : nullptr;
}
