/* A private folder for fuzz targets that read what they are fed from a
   file: made once, removed at exit, its path id given. */
#ifndef ZEK_FUZZ_FOLDER_H
#define ZEK_FUZZ_FOLDER_H

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/inotify.h>
#include <unistd.h>

#include "zek/zek.h"

struct ZekFuzzFolder {
  std::string dir;
  ZekFuzzFolder() {
    char tmpl[] = "/tmp/zekfuzz.XXXXXX";
    if (mkdtemp(tmpl)) dir = tmpl;
    /* A document opened from here watches this folder until it is closed,
       and the system marks every name it ever looked up here each time a
       watch on it starts anew: after thousands of inputs' missed class
       searches, that walk was a twentieth of each input.  A watch held for
       the whole run (on changes nothing here makes) keeps the marks set. */
    if (!dir.empty() && (watch_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) >= 0)
      inotify_add_watch(watch_fd, dir.c_str(), IN_ATTRIB | IN_ONLYDIR);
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
    if (watch_fd >= 0) close(watch_fd);
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
  void write(const std::string &name, const void *data, size_t size) const {
    std::ofstream out(dir + "/" + name, std::ios::binary | std::ios::trunc);
    out.write((const char *)data, (std::streamsize)size);
  }
  void remove(const std::string &name) const {
    std::error_code ec;
    std::filesystem::remove(dir + "/" + name, ec);
  }

 private:
  short path_id = 0;
  int watch_fd = -1;
};

#endif
