/* Temporary copies of files (deleted at quit), the recorded existing
   file, the legacy string-list resources and the plug-in builder hooks.
   Main-thread state, like the rest of the path system. */
#include "zek/zek.h"
#include "zek/zek_filewatch.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {
struct TempFile {
  std::string name;
  short id;
};
std::vector<TempFile> &temp_files() {
  static auto *t = new std::vector<TempFile>;
  return *t;
}

std::string g_existing_name;
short g_existing_id;

/* number -> the list's bytes (count, then length-prefixed strings) */
std::map<short, std::vector<unsigned char>> &string_lists() {
  static auto *m = new std::map<short, std::vector<unsigned char>>;
  return *m;
}

std::string fourcc_text(t_fourcc type) {
  char buf[8] = {0};
  fileformat_typetostring(type, buf);
  return buf;
}
}  // namespace

extern "C" short path_tempfilename(const char *text, char *name, short *id) {
  if (!name || !id) return -1;
  *id = path_tempfolder();
  while (text && *text == '.') text++;
  /* unique names are handed back for reuse: never take one a file has */
  for (int attempt = 0; attempt < 1000; attempt++) {
    t_symbol *u = symbol_unique();
    if (text && *text) std::snprintf(name, ZEK_FILENAME_CHARS, "%s.%s", u->s_name, text);
    else std::snprintf(name, ZEK_FILENAME_CHARS, "%s", u->s_name);
    if (!path_exists(*id, name)) return 0;
  }
  return -1;
}

extern "C" short path_copytotempfile(short id, const char *name, short *tempid, char *tempname) {
  if (!name || !tempid || !tempname) return -1;
  char suffix[ZEK_FILENAME_CHARS] = "";
  if (const char *dot = std::strrchr(name, '.')) std::snprintf(suffix, sizeof suffix, "%s", dot);
  if (path_tempfilename(suffix, tempname, tempid)) return -1;
  t_fourcc type = 0;
  getfiletype(name, id, &type);
  t_filehandle src = nullptr, dst = nullptr;
  short err = path_opensysfile(name, id, &src, PATH_READ_PERM);
  if (!err) err = path_createsysfile(tempname, *tempid, type, &dst);
  if (!err) {
    long n = 0;
    err = (short)sysfile_geteof(src, &n);
    if (!err) err = (short)sysfile_spoolcopy(src, dst, n);
  }
  if (src) sysfile_close(src);
  if (dst) sysfile_close(dst);
  if (err) {
    /* a half-made copy is no copy */
    if (dst) path_deletefile(tempname, *tempid);
    return -1;
  }
  temp_files().push_back({tempname, *tempid});
  return 0;
}

extern "C" void path_deletetempfiles(void) {
  for (const TempFile &t : temp_files()) path_deletefile(t.name.c_str(), t.id);
  temp_files().clear();
}

extern "C" void path_setexistingfile(const char *name, short id) {
  g_existing_name = name ? name : "";
  g_existing_id = g_existing_name.empty() ? 0 : id;
}

extern "C" void path_getexistingfile(char *name, short *id) {
  if (name) std::snprintf(name, ZEK_FILENAME_CHARS, "%s", g_existing_name.c_str());
  if (id) *id = g_existing_id;
}

extern "C" void sysres_addstring(const void *list, short number) {
  if (!list) return;
  auto *p = (const unsigned char *)list;
  int16_t count;
  std::memcpy(&count, p, 2);
  size_t size = 2;
  for (int i = 0; i < count; i++) size += 1 + p[size];
  string_lists()[number].assign(p, p + size);
}

extern "C" short sysres_getstring(short number, short index, char *text) {
  if (!text) return -1;
  text[0] = 0;
  auto at = string_lists().find(number);
  if (at == string_lists().end()) return -1;
  const std::vector<unsigned char> &bytes = at->second;
  int16_t count;
  std::memcpy(&count, bytes.data(), 2);
  if (index < 1) index = 1;
  if (index > count) return -1;
  size_t pos = 2;
  for (int i = 1; i < index; i++) pos += 1 + bytes[pos];
  size_t len = bytes[pos];
  std::memcpy(text, bytes.data() + pos + 1, len);
  text[len] = 0;
  return 0;
}

extern "C" void *rescopy(t_fourcc type, short number) {
  /* no resource files on this platform: a 'STR#' list has nothing to copy */
  if (type != ZEK_FOURCC('S', 'T', 'R', '#'))
    bug("rescopy is no longer supported (called with %s %d)", fourcc_text(type).c_str(), (int)number);
  return nullptr;
}

extern "C" void *resnamecopy(t_fourcc type, const char *name) {
  bug("resnamecopy is no longer supported (called with %s %s)", fourcc_text(type).c_str(), name ? name : "");
  return nullptr;
}

extern "C" void *residcopy(t_fourcc, short, short) { return nullptr; }

extern "C" void appbuilder_register(t_symbol *, method) {}
extern "C" void appbuilder_keyword(t_symbol *) {}
