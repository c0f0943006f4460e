/* Start-up services: the "extensions" and "init" folders, the version
   word, single-application mode and onecopy loading. */
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/bundle_install.h"
#include "app/loader.h"
#include "app/program_path.h"
#include "app/startupfolders.h"
#include "zek/zek.h"
#include "zek/zek_filewatch.h"
#include "zek/zek_xpcoll.h"

extern "C" {
void zekversion_set(short version);
}

namespace {
t_xpcoll *s_single;
t_class *s_onecopy_class;

using zek::program_folder;

/* the single-application collective: "<program>.qzf" in the contents
   folder (the one above the program's) */
bool single_file(char *name, size_t size, short *path) {
  short contents = path_contentspath();
  if (!contents) return false;
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return false;
  exe[n] = 0;
  const char *leaf = strrchr(exe, '/');
  leaf = leaf ? leaf + 1 : exe;
  std::string stem = leaf;
  size_t dot = stem.rfind('.');
  if (dot != std::string::npos && dot > 0) stem.resize(dot);
  t_symbol *suffixes[16] = {nullptr};
  long found = 0;
  fileformat_typetosuffix(ZEK_FOURCC('q', 'z', '@', 'c'), suffixes, &found);
  snprintf(name, size, "%s%s", stem.c_str(), found > 0 && suffixes[0] ? suffixes[0]->s_name : ".qzf");
  *path = contents;
  return path_exists(contents, name) != 0;
}
}  // namespace

extern "C" {

short zek_parseversion(const char *text) {
  int major = 0, minor = 0, fix = 0, beta = 0;
  if (!text || sscanf(text, "%d . %d . %d b %d", &major, &minor, &fix, &beta) < 1) return 0;
  if (fix >= 10) fix = 0;
  return (short)(((major << 8) | (minor << 4) | fix) & 0x3fff);
}

short zek_versionfromplist(const char *plistpath, long single) {
  short word = 1120;
  std::string folder = plistpath ? plistpath : "";
  size_t slash = folder.rfind('/');
  folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
  FILE *f = plistpath ? fopen(plistpath, "rb") : nullptr;
  if (f) {
    std::string text;
    char buf[4096];
    size_t n;
    while (text.size() < (1u << 20) && (n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    fclose(f);
    if (t_dictionary *info = zekbundle_parseplist(text.data(), (long)text.size())) {
      t_symbol *v = nullptr;
      if (dictionary_getsym(info, gensym("CFBundleVersion"), &v) == 0 && v && *v->s_name)
        if (short parsed = zek_parseversion(v->s_name)) word = parsed;
      object_free(info);
    }
  }
  if (single) word |= 0x4000;
  return word;
}

void get_zekversion(void) {
  std::string plist = program_folder() + "/Info.plist";
  zekversion_set(zek_versionfromplist(plist.c_str(), single_check()));
}

long single_check(void) {
  char name[ZEK_FILENAME_CHARS];
  short path = 0;
  return single_file(name, sizeof name, &path);
}

void single_open(void) {
  char name[ZEK_FILENAME_CHARS];
  short path = 0;
  if (s_single || !single_file(name, sizeof name, &path)) return;
  s_single = xpcoll_open(name, path, ZEK_FOURCC('q', 'z', '@', 'c'), 0, 0, nullptr);
}

void single_checkappforfiles(void) {
  if (s_single && single_check()) xpcoll_load(s_single, 0, nullptr);
}

void collective_load(void) {}

void startup_load(const char *folder) {
  short id = 0;
  if (!folder || path_sysnameinpath(folder, &id) != 0) return;
  t_folderstate *walk = path_openfolder(id);
  if (!walk) return;
  char name[ZEK_FILENAME_CHARS];
  t_fourcc type = 0;
  while (path_foldernextfile(walk, &type, name, 0)) {
    if (type == ZEK_FOURCC('?', '?', '?', '?') || type == ZEK_FOURCC('i', 'L', 'a', 'F') ||
        type == ZEK_FOURCC('i', 'L', 'a', 'X')) {
      t_symbol *cls = nullptr;
      if (nametab_objectname(name, &cls) == 0) cls = nullptr;
      external_load(name, id, cls);
    } else if (type == ZEK_FOURCC('J', 'S', 'O', 'N') || type == ZEK_FOURCC('T', 'E', 'X', 'T') ||
               type == ZEK_FOURCC('z', 'e', 'k', 'b')) {
      startupfile(name, id, type);
    }
  }
  path_closefolder(walk);
}

void onecopy_init(void) {
  if (s_onecopy_class) return;
  s_onecopy_class = class_new("onecopy", (method) nullptr, (method) nullptr, (long)sizeof(t_object),
                              (method) nullptr, 0);
  class_register(gensym("box"), s_onecopy_class);
}

void *onecopy_fileload(const char *name, short path) {
  t_object *p = (t_object *)fileload_unique(name, path, 0, 1);
  if (p) object_method(p, gensym("vis"));
  return p;
}

void *onecopy_stringload(const char *name) { return stringload_unique(name, 1); }

}  // extern "C"
