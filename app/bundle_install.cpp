/* Installing an external: a plug-in bundle is loaded and its main run in
   the kernel's installation bracket.  Failures are remembered by full path
   until the main thread's current work is done, so a patcher with many
   boxes of a broken class tries (and reports) the load once. */
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "app/bundle_install.h"
#include "files/paths/pathname_private.h"
#include "kernel/objects/classic.h"
#include "zek/zek.h"
#include "zek/zek_fileformat.h"
#include "zek/zek_loader.h"
#include "zek/zek_xpcoll.h"

namespace {
// Longest name taken, in bytes without the terminator. Buffers for names are one larger, so a name
// that passes too_long fits whole.
const size_t NAME_CHARS = 511;
// Keyed by the full path symbol. It is made on the first failure and afterwards only emptied, so
// null means that nothing has failed yet.
t_hashtab *s_failures;
bool s_cfm_disabled = true;

void forget_failures(void *, t_symbol *, short, t_atom *) {
  if (s_failures) hashtab_clear(s_failures);
}

void remember_failure(t_symbol *full) {
  if (!s_failures) {
    s_failures = hashtab_new(0);
    if (!s_failures) return;
    // The stored value is the bare marker 1, not an object, so the table has to treat its values
    // as plain data.
    hashtab_flags(s_failures, OBJ_FLAG_DATA);
  }
  hashtab_store(s_failures, full, (t_object *)1);
  // Each failure queues its own clearing, and the first to run empties the whole table, including
  // failures added after it was queued.
  defer_low(nullptr, (method)forget_failures, nullptr, 0, nullptr);
}

bool remembered(t_symbol *full) {
  t_object *v = nullptr;
  return s_failures && hashtab_lookup(s_failures, full, &v) == 0;
}

bool too_long(const char *name, size_t limit) {
  // Counting stops one past the limit, so an overlong name is never scanned to its end: 511
  // characters pass, 512 are refused.
  size_t n = strnlen(name, limit + 1);
  if (n <= limit) return false;
  error("loader: a name of more than %zu characters is refused", limit);
  return true;
}

// Sets *full before the conversion to a native path, and leaves it alone when no path can be
// built. The symbol is the key for the failure table.
bool native_of(const char *name, short path, std::string *native, t_symbol **full) {
  char pathname[ZEK_PATH_CHARS];
  if (path_topathname(path, name, pathname) != 0) return false;
  *full = gensym(pathname);
  return pathname_tonative(pathname, native);
}
}  // namespace

extern "C" short external_bundleload(void *image, const char *name, t_symbol *classname, short path) {
  if (!name || !*name || too_long(name, NAME_CHARS)) return -1;
  if (image) {
    error("can't load extern %s from memory", name);
    return -1;
  }
  char cname[NAME_CHARS + 1];
  // An empty class name counts as none and the file name stands in. A class name longer than the
  // buffer is cut to 511 characters, since only the file name was measured.
  snprintf(cname, sizeof cname, "%s", classname && *classname->s_name ? classname->s_name : name);
  std::string native;
  t_symbol *full = nullptr;
  if (!native_of(name, path, &native, &full)) return -1;
  // Silent, because the attempt that recorded this path has already been made.
  if (remembered(full)) return -1;
  long err = install_bundle_at(native.c_str(), name, path, gensym(cname));
  if (err != 0) {
    remember_failure(full);
    return -1;
  }
  return 0;
}

extern "C" short external_load(char *name, short path, t_symbol *classname) {
  if (!name || !*name || too_long(name, NAME_CHARS)) return -1;
  if (!classname) {
    std::string stem = name;
    // "foo.qzo" gives the class "foo". A name that is only ".qzo" has no stem and stays as it is.
    if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".qzo") == 0) stem.resize(stem.size() - 4);
    classname = gensym(stem.c_str());
  }
  // An open collective is asked before the disk, so its copy of an external wins over a file of
  // that name.
  if (xpcoll_extload(name, classname, path) == 0) return 0;
  char suffix[256] = "";
  t_fourcc type = 0;
  if (fileformat_ispkg(name, path, suffix, &type)) {
    if (type == ZEK_FOURCC('i', 'L', 'a', 'X') || strcmp(suffix, ".qzo") == 0)
      return external_bundleload(nullptr, name, classname, path);
    return -1;
  }
  /* Linux files have no resource fork, so none holds a code fragment */
  error("%s: unknown external object type", name);
  return -1;
}

extern "C" void *external_fragload(char *, const char *name, t_symbol *, short path, long) {
  char full[ZEK_PATH_CHARS];
  const char *shown = name ? name : "";
  // Only a negative path id is expanded to a full path for the message; otherwise the bare name is
  // shown.
  if (name && path < 0 && path_topathname(path, name, full) == 0) shown = full;
  if (s_cfm_disabled) error("%s: loading old CFM externals disabled", shown);
  else error("can't fragload %s (missing %s), err %d", name ? name : "", "fragment loader", -2804);
  return nullptr;
}

extern "C" void external_setcfmdisabled(long disabled) { s_cfm_disabled = disabled != 0; }
extern "C" long external_getcfmdisabled(void) { return s_cfm_disabled; }

extern "C" short GetFragmentOffsetAndSize(const char *, const char *, long *, long *) { return -1; }

extern "C" void *resource_install(const char *name) {
  if (!name || too_long(name, NAME_CHARS)) return nullptr;
  char file[NAME_CHARS + 1];
  // The search works on this local copy, and the copy is what goes on to the loader.
  snprintf(file, sizeof file, "%s", name);
  short path = 0;
  t_fourcc type = 0;
  const t_fourcc types[] = {ZEK_FOURCC('i', 'L', 'a', 'X'), ZEK_FOURCC('i', 'L', 'a', 'F')};
  if (locatefile_extended(file, &path, &type, types, 2) != 0) {
    error("can't find %s to install", name);
    return nullptr;
  }
  return external_fragload(nullptr, file, gensym(file), path, 1);
}

extern "C" void *force_install(void) {
  bug("force_install: no longer supported");
  return nullptr;
}

extern "C" void external_close(short resfile) {
  if (xpcoll_resfile(resfile)) return;
}

extern "C" void Install(void) {}

// Empties the table at once, so a failed bundle can be tried again without waiting for the
// deferred clearing.
extern "C" void external_forgetfailures(void) { forget_failures(nullptr, nullptr, 0, nullptr); }
