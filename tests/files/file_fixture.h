/* Test helpers for the file layer: a private temporary folder removed at
   the end, and small file readers and writers. */
#ifndef ZEK_TESTS_FILES_FILE_FIXTURE_H
#define ZEK_TESTS_FILES_FILE_FIXTURE_H

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "zek/zek.h"

class TempDir {
 public:
  /* base: a folder to make it in (the system temporary folder by default) */
  explicit TempDir(const char *base = nullptr) {
    std::filesystem::path where = base ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
    std::string templ = (where / "zekfiles-XXXXXX").string();
    path_ = mkdtemp(templ.data()) ? templ : std::string();
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string &path() const { return path_; }
  std::string file(const std::string &name) const { return path_ + "/" + name; }
  /* the folder's path id (made on first use) */
  short id() const {
    t_pathobject *p = pathobject_newfromstring(path_.c_str());
    short got = p ? pathobject_genpath(p) : 0;
    pathobject_free(p);
    return got;
  }
  void write(const std::string &name, const std::string &bytes) const {
    std::ofstream out(file(name), std::ios::binary);
    out << bytes;
  }
  std::string read(const std::string &name) const {
    std::ifstream in(file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string path_;
};

inline std::string handle_text(t_handle h) { return std::string(*h, (size_t)sysmem_handlesize(h)); }

#endif
