/* Path names: the volume, relative, boot-rooted and maker forms of a name,
   their conversion to and from native Linux paths, and (path id, name)
   pairs.  File names stay raw bytes: no normalisation, so a name read from
   disk always opens again. */
#include "zek/zek.h"
#include "zek/zek_path.h"
#include "files/io/fileops_private.h"
#include "files/paths/pathname_private.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>


namespace {
constexpr size_t NAME_MAX_CHARS = 2047;

enum Cls { CLS_EMPTY, CLS_VOLUME, CLS_RELATIVE, CLS_BOOT, CLS_MAKER };

struct Style {
  char sep;
  const char *volsuffix; /* after the volume name */
  const char *rel;
  const char *root;
};

Style style_of(long style) {
  switch (style) {
    case 2: return {':', ":", ":", "^:"};
    case 4: return {'\\', ":\\", ".\\", "\\"};
    default: return {'/', ":/", "./", "/"};
  }
}

bool is_sep(char c) { return c == ':' || c == '/' || c == '\\'; }

struct Roots {
  std::mutex mutex;
  bool overridden = false;
  std::string app, support;
};
Roots &roots() {
  static Roots r;
  return r;
}

std::string boot_volume() {
  static std::string name = [] {
    const char *env = getenv("ZEK_BOOT_VOLUME");
    return std::string(env && *env && !std::strpbrk(env, ":/\\") ? env : "Zek HD");
  }();
  return name;
}

/* kind-1 slash name of a folder id, or empty */
std::string folder_name(short id) {
  char buf[ZEK_PATH_CHARS];
  if (!id || path_topotentialname(id, "", buf, 0)) return "";
  return buf;
}

bool app_root(std::string *out) {
  {
    Roots &r = roots();
    std::lock_guard<std::mutex> hold(r.mutex);
    if (r.overridden) {
      *out = r.app;
      return !out->empty();
    }
  }
  *out = folder_name(path_getapppath());
  return !out->empty();
}

bool support_root(std::string *out) {
  {
    Roots &r = roots();
    std::lock_guard<std::mutex> hold(r.mutex);
    if (r.overridden) {
      *out = r.support;
      return !out->empty();
    }
  }
  *out = folder_name(path_getsupportpath());
  return !out->empty();
}

/* Steps 2 to 5: the class of the name and its text in the style. */
Cls classify(const char *src, const Style &st, std::string *n) {
  std::string name = src;
  if (name.size() > 2 && name[0] == '.' && name[1] == '.' && is_sep(name[2])) name = "./" + name;
  if (name.size() > 8 && name.compare(1, 7, "Volumes") == 0) {
    size_t end = 9;
    while (end < name.size() && !is_sep(name[end])) end++;
    std::string vol = name.substr(9, end - 9);
    while (end < name.size() && is_sep(name[end])) end++;
    name = vol + ":/" + name.substr(end);
  }
  const char *p = name.c_str();
  Cls cls;
  n->clear();
  long form = 0;
  if (path_nameisrelative(p, &form)) {
    cls = CLS_RELATIVE;
    *n = st.rel;
    p += form == 1 ? 1 : 2;
  } else if (*p == '^' || *p == '/' || *p == '\\') {
    cls = CLS_BOOT;
    *n = st.root;
    p += is_sep(p[1]) ? 2 : 1;
  } else if (*p) {
    const char *e = p;
    while (*e && !is_sep(*e) && (size_t)(e - p) < NAME_MAX_CHARS) e++;
    std::string comp(p, (size_t)(e - p));
    p = e;
    if (is_sep(*p)) p++;
    if (is_sep(*p)) p++;
    cls = (comp == "Qrl" || comp == "qrl") ? CLS_MAKER : CLS_VOLUME;
    *n = comp + st.volsuffix;
  } else {
    return CLS_EMPTY;
  }
  for (; *p && n->size() < NAME_MAX_CHARS; p++) n->push_back(is_sep(*p) ? st.sep : *p);
  return cls;
}

/* A root folder's name in the style, ending in its separator. */
bool root_in_style(const std::string &kind1, long style, const Style &st, std::string *out) {
  char buf[ZEK_PATH_CHARS];
  if (path_nameconform(kind1.c_str(), buf, style, 0)) return false;
  *out = buf;
  if (out->empty() || out->back() != st.sep) *out += st.sep;
  return true;
}

/* Kind 1 of a classified name; false when it cannot be made absolute. */
bool absolute(Cls cls, const std::string &n, long style, const Style &st, std::string *out) {
  std::string base;
  switch (cls) {
    case CLS_VOLUME:
    case CLS_EMPTY: *out = n; return true;
    case CLS_BOOT:
      *out = boot_volume() + st.volsuffix + n.substr(std::strlen(st.root));
      return true;
    case CLS_RELATIVE:
      if (!app_root(&base) || !root_in_style(base, style, st, &base)) return false;
      *out = base + n.substr(std::strlen(st.rel));
      return true;
    case CLS_MAKER:
      if (!support_root(&base) || !root_in_style(base, style, st, &base)) return false;
      *out = base + n.substr(3 + std::strlen(st.volsuffix));
      return true;
  }
  return false;
}

/* The remainder of n after root (a character prefix that ends at a
   separator or the end of n), one separator skipped. */
bool after_root(const std::string &n, std::string root, const Style &st, std::string *rest) {
  while (!root.empty() && root.back() == st.sep) root.pop_back();
  if (n.compare(0, root.size(), root) != 0) return false;
  size_t at = root.size();
  /* "Apps/Zek" is no prefix of "Apps/Zek2/x": the folder must end there */
  if (at < n.size() && n[at] != st.sep) return false;
  if (at < n.size()) at++;
  *rest = n.substr(at);
  return true;
}

short put(char *dst, const std::string &s) {
  size_t len = s.size() > NAME_MAX_CHARS ? NAME_MAX_CHARS : s.size();
  std::memcpy(dst, s.data(), len);
  dst[len] = 0;
  return 0;
}

short refuse(char *dst) {
  dst[0] = 0;
  return -1;
}
}  // namespace

void pathname_setroots(const char *app, const char *support) {
  Roots &r = roots();
  std::lock_guard<std::mutex> hold(r.mutex);
  r.overridden = app || support;
  r.app = app ? app : "";
  r.support = support ? support : "";
}

bool pathname_componentok(const char *name, size_t len) {
  if (!name || !len) return false;
  if (std::memchr(name, 0, len) || std::memchr(name, '/', len)) return false;
  std::string s(name, len);
  return s != "." && s != "..";
}

extern "C" short path_getstyle(const char *name) {
  if (!name) return -1;
  for (const char *p = name; *p; p++) {
    if (*p == '/') return 3;
    if (*p == ':') {
      if (p[1] == '/') return 3;
      if (p[1] == '\\') return 4;
      return 2;
    }
  }
  return -1;
}

extern "C" char path_getseparator(const char *name) {
  if (!name) return 0;
  for (const char *p = name; *p; p++) {
    if (*p == '/') return '/';
    if (*p == '\\') return '\\';
    if (*p == ':') return std::strchr(p, '/') ? '/' : ':';
  }
  return 0;
}

extern "C" short path_nameisrelative(const char *name, long *form) {
  long f = 0;
  if (name && name[0] == ':') f = 1;
  else if (name && name[0] == '.' && (name[1] == '/' || name[1] == '\\')) f = 2;
  if (form) *form = f;
  return f ? 1 : 0;
}

extern "C" void path_splitnames(const char *name, char *folder, char *last) {
  if (!name) return;
  std::string s = name;
  size_t len = s.size();
  size_t cut = std::string::npos;
  for (size_t i = 0; i + 1 < len; i++)
    if (is_sep(s[i])) cut = i;
  std::string f, l;
  if (cut == std::string::npos) {
    f = s;
    if (!f.empty() && is_sep(f.back())) f.pop_back();
  } else {
    f = s.substr(0, cut);
    l = s.substr(cut + 1);
    if (!l.empty() && is_sep(l.back())) l.pop_back();
  }
  if (folder) std::strcpy(folder, f.c_str());
  if (last) std::strcpy(last, l.c_str());
}

extern "C" void path_lastname(const char *name, char *last) {
  if (!name || !last) return;
  std::string s = name;
  if (!s.empty() && is_sep(s.back())) s.pop_back();
  size_t cut = s.find_last_of(":/\\");
  std::strcpy(last, cut == std::string::npos ? s.c_str() : s.c_str() + cut + 1);
}

extern "C" void path_namefrompathname(const char *name, char *out) {
  if (!name || !out) return;
  const char *cut = nullptr;
  for (const char *p = name; *p; p++)
    if (is_sep(*p)) cut = p;
  std::strcpy(out, cut ? cut + 1 : name);
}

extern "C" short path_namehasseparators(const char *name) {
  if (!name) return 0;
  if (path_nameisrelative(name, nullptr)) return 1;
  for (const char *p = name; *p; p++)
    if (is_sep(*p)) return 1;
  return 0;
}

extern "C" void path_finalseparator(char *name, long style) {
  if (!name) return;
  size_t len = std::strlen(name);
  if (len && is_sep(name[len - 1])) return;
  if (len + 1 > NAME_MAX_CHARS) return;
  name[len] = style_of(style).sep;
  name[len + 1] = 0;
}

extern "C" void path_concat(char *first, const char *second) {
  if (!first || !second) return;
  size_t len = std::strlen(first);
  std::string s = first;
  if (!len || !is_sep(first[len - 1])) s += '/';
  s += second;
  put(first, s);
}

extern "C" short path_nameconform(const char *src, char *dst, long style, long kind) {
  if (!src || !dst) return -1;
  Style st = style_of(style);
  std::string n;
  Cls cls = classify(src, st, &n);
  std::string out, base, rest;
  switch (kind) {
    case 1:
      if (!absolute(cls, n, style, st, &out)) return refuse(dst);
      return put(dst, out);
    case 2:
      if (cls == CLS_RELATIVE) return put(dst, n);
      if (cls == CLS_MAKER) return refuse(dst);
      if (!absolute(cls, n, style, st, &out)) return refuse(dst);
      if (!app_root(&base) || !root_in_style(base, style, st, &base) || !after_root(out, base, st, &rest))
        return refuse(dst);
      return put(dst, st.rel + rest);
    case 3:
    case 5: {
      if (cls == CLS_BOOT) return put(dst, n);
      if (!absolute(cls, n, style, st, &out)) return refuse(dst);
      std::string boot = boot_volume() + st.volsuffix;
      size_t i = 0;
      /* compared until either text ends */
      while (i < boot.size() && i < out.size() && boot[i] == out[i]) i++;
      if (i == boot.size() || i == out.size()) {
        if (i < out.size() && out[i] == st.sep) i++;
        return put(dst, st.root + out.substr(i));
      }
      size_t e = 0;
      while (e < out.size() && !is_sep(out[e])) e++;
      std::string vol = out.substr(0, e);
      while (e < out.size() && is_sep(out[e])) e++;
      return put(dst, std::string(st.root) + "Volumes" + st.sep + vol + st.sep + out.substr(e));
    }
    case 4:
      if (cls == CLS_MAKER) return put(dst, n);
      if (cls == CLS_RELATIVE) return refuse(dst);
      if (!absolute(cls, n, style, st, &out)) return refuse(dst);
      if (!support_root(&base) || !root_in_style(base, style, st, &base) || !after_root(out, base, st, &rest))
        return refuse(dst);
      return put(dst, std::string("Qrl") + st.volsuffix + rest);
    default: return put(dst, n);
  }
}

/* The boot volume is "/"; another volume is its mount folder under
   /media/$USER, /media or /mnt. */
bool pathname_tonative(const char *name, std::string *native) {
  char buf[ZEK_PATH_CHARS];
  if (!name || !*name || path_nameconform(name, buf, 1, 5)) return false;
  std::string s = buf;
  if (s.compare(0, 9, "/Volumes/") == 0) {
    size_t e = s.find('/', 9);
    std::string vol = s.substr(9, e == std::string::npos ? std::string::npos : e - 9);
    std::string rest = e == std::string::npos ? "" : s.substr(e);
    const char *user = getenv("USER");
    std::string candidates[] = {user && *user ? std::string("/media/") + user + "/" + vol : std::string(),
                                "/media/" + vol, "/mnt/" + vol, "/run/media/" + (user ? std::string(user) : "") + "/" + vol};
    struct stat sb;
    for (const std::string &c : candidates)
      if (!c.empty() && !vol.empty() && stat(c.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode)) {
        *native = c + rest;
        return true;
      }
  }
  *native = s;
  return true;
}

std::string pathname_fromnative(const std::string &native) {
  const char *user = getenv("USER");
  std::string prefixes[] = {user && *user ? std::string("/media/") + user + "/" : std::string(), "/media/",
                            "/mnt/"};
  for (const std::string &pre : prefixes) {
    if (pre.empty() || native.compare(0, pre.size(), pre) != 0) continue;
    std::string rest = native.substr(pre.size());
    size_t e = rest.find('/');
    std::string vol = rest.substr(0, e);
    if (vol.empty()) continue;
    /* a mount point is a volume of its own; a plain folder is not */
    struct stat a, b;
    std::string mount = pre + vol;
    if (stat(mount.c_str(), &a) || stat(pre.c_str(), &b) || a.st_dev == b.st_dev) continue;
    return vol + ":/" + (e == std::string::npos ? "" : rest.substr(e + 1));
  }
  std::string tail = native;
  while (!tail.empty() && tail[0] == '/') tail.erase(0, 1);
  return boot_volume() + ":/" + tail;
}

extern "C" short path_topotentialname(short id, const char *name, char *out, short check) {
  if (!out) return -1;
  char folder[ZEK_PATH_CHARS];
  short real = path_resolvedefault(id);
  if (real >= 0 || path_folderpath(real, folder, sizeof folder)) return -1;
  std::string native = folder;
  if (name && *name) {
    if (native.empty() || native.back() != '/') native += '/';
    native += name;
    struct stat st;
    if (check && lstat(native.c_str(), &st)) return -1;
  }
  std::string text = pathname_fromnative(native);
  if (text.size() > NAME_MAX_CHARS) return -1;
  return path_nameconform(text.c_str(), out, 0, 1);
}

extern "C" short path_topathname(short id, const char *name, char *out) {
  return path_topotentialname(id, name, out, 1);
}

namespace {
/* (folder id, name) of an existing native object, aliases followed; a
   folder that is not a package gives its own id and an empty name. */
short from_native(const std::string &native, short *id, char *filename) {
  char resolved[PATH_MAX];
  if (!realpath(native.c_str(), resolved)) return -1;
  t_fsref ref;
  if (fsref_frompath(resolved, &ref)) return -1;
  if (fsref_isfolder(&ref) && !fileformat_ispackage(&ref, nullptr, nullptr)) {
    t_pathobject p{};
    p.p_ref = ref;
    short got = pathobject_genpath(&p);
    if (!got) return -1;
    *id = got;
    filename[0] = 0;
    return 0;
  }
  std::string s = resolved;
  size_t cut = s.rfind('/');
  std::string parent = cut == 0 ? "/" : s.substr(0, cut);
  std::string last = s.substr(cut + 1);
  if (last.size() >= ZEK_FILENAME_CHARS) return -1;
  t_pathobject p{};
  if (fsref_frompath(parent.c_str(), &p.p_ref)) return -1;
  short got = pathobject_genpath(&p);
  if (!got) return -1;
  *id = got;
  std::strcpy(filename, last.c_str());
  return 0;
}
}  // namespace

extern "C" short path_frompathname(const char *name, short *id, char *filename) {
  std::string native;
  if (!id || !filename || !pathname_tonative(name, &native)) return -1;
  return from_native(native, id, filename);
}

extern "C" short path_frompotentialpathname(const char *name, short *id, char *filename) {
  if (!id || !filename || !name) return -1;
  if (path_frompathname(name, id, filename) == 0) return 0;
  std::string folder(std::strlen(name) + 1, 0), last(std::strlen(name) + 1, 0);
  path_splitnames(name, folder.data(), last.data());
  folder.resize(std::strlen(folder.c_str()));
  last.resize(std::strlen(last.c_str()));
  if (last.empty() || last.size() >= ZEK_FILENAME_CHARS) return -1;
  char inner[ZEK_FILENAME_CHARS];
  short fid;
  /* keep the separator of a root folder ("/x" splits into "" and "x") */
  if (folder.empty() || folder.back() == ':') folder += '/';
  if (path_frompathname(folder.c_str(), &fid, inner) || inner[0]) return -1;
  *id = fid;
  std::strcpy(filename, last.c_str());
  return 0;
}

extern "C" short path_fromunicodepathname(const unsigned short *name, short *id, char *filename, long mustexist) {
  if (!name) return -1;
  std::u16string u;
  for (const unsigned short *p = name; *p; p++) u.push_back((char16_t)*p);
  long len = 0;
  char *utf8 = charset_unicodetoutf8(u.data(), (long)u.size(), &len);
  if (!utf8) return -1;
  short r = mustexist ? path_frompathname(utf8, id, filename) : path_frompotentialpathname(utf8, id, filename);
  sysmem_freeptr(utf8);
  return r;
}

extern "C" short path_resolvefile(char *name, short id, short *outid) {
  if (!name || !outid) return -1;
  char found[ZEK_FILENAME_CHARS];
  short got;
  if (id == 0) {
    if (path_frompathname(name, &got, found)) return -1;
  } else {
    std::string full;
    if (!path_fullname(name, id, &full) || from_native(full, &got, found)) return -1;
  }
  *outid = got;
  std::strcpy(name, found);
  return 0;
}

extern "C" short path_tourl(const char *name, char *url) {
  if (!name || !url) return -1;
  char buf[ZEK_PATH_CHARS], full[ZEK_PATH_CHARS], boot[ZEK_PATH_CHARS];
  std::snprintf(buf, sizeof buf, "%s", name);
  short id;
  t_fourcc type;
  if (locatefile_extended(buf, &id, &type, nullptr, 0)) return -1;
  if (path_topathname(id, buf, full) || path_nameconform(full, boot, 3, 3)) return -1;
  std::string out = "file://";
  for (const char *p = boot; *p; p++) {
    if (*p == ' ') out += "%20";
    else out += *p;
  }
  put(url, out);
  return 0;
}
