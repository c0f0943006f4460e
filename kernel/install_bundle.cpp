/* The loading handshake: a plug-in bundle "<name>.qzo/" holds one shared
   object "<name>.so", loaded with its own symbol scope; its "main" runs
   between c_setup and c_install so that its classes learn file and path. */
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "kernel/classic.h"

namespace {
typedef void (*plugin_main)(void *);

void bundle_object_path(const char *folder, const char *filename, char *out, size_t size) {
  size_t len = strlen(filename);
  size_t stem = (len > 4 && strcmp(filename + len - 4, ".qzo") == 0) ? len - 4 : len;
  const char *slash = (folder && *folder) ? "/" : "";
  snprintf(out, size, "%s%s%s/%.*s.so", folder ? folder : "", slash, filename, (int)stem,
           filename);
}
}  // namespace

extern "C" long install_bundle(const char *folder, const char *filename, short path,
                               t_symbol *classname) {
  if (!filename || !*filename) return -1;
  char sopath[4096];
  bundle_object_path(folder, filename, sopath, sizeof sopath);
  /* plug-ins share no symbols with one another; the handle is kept for the
     life of the process because its classes point into it */
  void *handle = dlopen(sopath, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    error("%s: can't load plug-in: %s", filename, dlerror());
    return -1;
  }
  plugin_main entry;
  void *sym = dlsym(handle, "main");
  memcpy(&entry, &sym, sizeof entry);
  if (!entry) {
    error("%s: plug-in has no main", filename);
    dlclose(handle);
    return -1;
  }
  t_symbol *file = gensym(filename);
  if (!classname) {
    size_t len = strlen(filename);
    char stem[256];
    snprintf(stem, sizeof stem, "%.*s",
             (int)((len > 4 && strcmp(filename + len - 4, ".qzo") == 0) ? len - 4 : len), filename);
    classname = gensym(stem);
  }
  t_messlist *area = (t_messlist *)sysmem_newptrclear(sizeof(t_messlist));
  if (!area) return -1;
  area->m_sym = classname;
  c_setup(area, classname, path, file);
  entry(nullptr);
  check_alias(file, classname);
  c_install(nullptr);
  sysmem_freeptr(area);
  return 0;
}
