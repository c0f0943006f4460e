/* The loading handshake: a plug-in bundle "<name>.qzo/" (its executable in
   "Contents/Linux-x86_64/") is loaded with its own symbol scope; its "main"
   runs between c_setup and c_install so that its classes learn file and
   path.  The loader's own text goes to the console, never through the
   process's standard error. */
#include <dlfcn.h>
#include <link.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/objects/classic.h"
#include "zek/zek_filewatch.h"

namespace {
typedef void (*plugin_main)(void *);

/* installed bundles: their code stays, and so does what main was given */
std::vector<t_zekbundle *> &installed() {
  static std::vector<t_zekbundle *> *all = new std::vector<t_zekbundle *>;
  return *all;
}

std::string stem_of(const char *filename) {
  size_t len = strlen(filename);
  if (len > 4 && strcmp(filename + len - 4, ".qzo") == 0) len -= 4;
  return std::string(filename, len);
}

/* the loader's message, a line each, indented by one space */
void post_loader_text(const char *text) {
  if (!text) return;
  std::string all(text);
  size_t at = 0;
  while (at <= all.size()) {
    size_t end = all.find('\n', at);
    if (end == std::string::npos) end = all.size();
    std::string line = all.substr(at, end - at);
    if (!line.empty()) post(" %s", line.c_str());
    at = end + 1;
  }
}

/* a name with its links resolved, or the name itself; the buffer is the
   C library's, so the loading path keeps no path-sized arrays on its stack */
std::string resolved_path(const char *name) {
  char *r = realpath(name, nullptr);
  std::string out = r ? r : name;
  free(r);
  return out;
}

/* the file a loaded object was read from, as the loader names it */
std::string image_path(void *handle) {
  struct link_map *map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return std::string();
  return resolved_path(map->l_name);
}

/* "main" must be the bundle's own, not one its scope reaches elsewhere */
bool defined_in(void *handle, void *address) {
  Dl_info info;
  if (!dladdr(address, &info) || !info.dli_fname) return false;
  return resolved_path(info.dli_fname) == image_path(handle);
}
}  // namespace

extern "C" long install_bundle_at(const char *bundlepath, const char *filename, short path,
                                  t_symbol *classname) {
  if (!bundlepath || !*bundlepath || !filename || !*filename) return -1;
  if (!classname) classname = gensym(stem_of(filename).c_str());
  t_zekbundle *bundle = zekbundle_create(bundlepath);
  if (!bundle) {
    error("%s: unable to create object bundle", classname->s_name);
    return -1;
  }
  std::vector<char> exe_buf(PATH_MAX);
  char *exe = exe_buf.data();
  if (zekbundle_executablepath(bundle, exe, exe_buf.size()) != 0) {
    zekbundle_release(bundle);
    error("%s: unable to load object bundle executable", classname->s_name);
    post(" %s: the bundle holds no executable", bundlepath);
    return -1;
  }
  /* plug-ins share no symbols with one another; the handle is kept for the
     life of the process because its classes point into it */
  dlerror();
  void *handle = dlopen(exe, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char *why = dlerror();
    std::string text = why ? why : "";
    zekbundle_release(bundle);
    error("%s: unable to load object bundle executable", classname->s_name);
    post_loader_text(text.c_str());
    return -1;
  }
  void *sym = dlsym(handle, "main");
  if (!sym || !defined_in(handle, sym)) {
    error("%s: unable to load extern, object has no 'main' function", classname->s_name);
    dlclose(handle);
    zekbundle_release(bundle);
    return -1;
  }
  plugin_main entry;
  memcpy(&entry, &sym, sizeof entry);
  /* the block is a whole method entry: c_setup reads it as one */
  t_messlist *area = (t_messlist *)sysmem_newptrclear(sizeof(t_messlist));
  if (!area) {
    dlclose(handle);
    zekbundle_release(bundle);
    return -1;
  }
  area->m_sym = classname;
  t_symbol *installing = gensym("#I");
  installing->s_thing = (t_object *)classname;
  t_symbol *file = gensym(filename);
  c_setup(area, classname, path, file);
  entry(bundle);
  check_alias(file, classname);
  c_install(nullptr);
  installing->s_thing = nullptr;
  sysmem_freeptr(area);
  installed().push_back(bundle);
  return 0;
}

extern "C" long install_bundle(const char *folder, const char *filename, short path,
                               t_symbol *classname) {
  if (!filename || !*filename) return -1;
  std::string full = (folder && *folder) ? std::string(folder) + "/" + filename : std::string(filename);
  return install_bundle_at(full.c_str(), filename, path, classname);
}
