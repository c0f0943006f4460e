/* A private folder for fuzz targets that read what they are fed from a
   file: made once, removed at exit, its path id given. */
#ifndef ZEK_FUZZ_FOLDER_H
#define ZEK_FUZZ_FOLDER_H

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "zek/zek.h"

struct ZekFuzzFolder {
  std::string dir;
  ZekFuzzFolder() {
    char tmpl[] = "/tmp/zekfuzz.XXXXXX";
    if (mkdtemp(tmpl)) dir = tmpl;
  }
  /* after the kernel has started */
  short id() {
    if (!path_id && !dir.empty()) {
      t_pathobject *p = pathobject_newfromstring(dir.c_str());
      path_id = p ? pathobject_genpath(p) : 0;
      pathobject_free(p);
    }
    return path_id;
  }
  ~ZekFuzzFolder() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
  void write(const std::string &name, const void *data, size_t size) const {
    std::ofstream out(dir + "/" + name, std::ios::binary | std::ios::trunc);
    out.write((const char *)data, (std::streamsize)size);
  }

 private:
  short path_id = 0;
};

#endif
