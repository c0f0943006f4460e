/* Test helper for writers that replace a file: the file layer's seam makes
   one step fail as a full, read-only or failing disk would (the first or
   the last write, the sync, the rename), and every writer is held to the
   same checks under each fault: it says it failed, posts its line, the
   old file is byte for byte as it was and no temporary file is left. */
#ifndef ZEK_TESTS_SUPPORT_REPLACE_SEAM_H
#define ZEK_TESTS_SUPPORT_REPLACE_SEAM_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/fileio.h"
#include "tests/support/console_capture.h"

struct SeamFault {
  int kind;
  long nth;  /* the call that fails; 0 for writes: the writer's last one */
  int err;
};

inline std::string seam_describe(const SeamFault &f) {
  static const char *kinds[] = {"write", "sync", "rename"};
  std::string which = f.kind == FILEIO_FAULT_WRITE ? (f.nth ? "write " + std::to_string(f.nth) : "last write")
                                                   : kinds[f.kind];
  return which + " fails with " + std::strerror(f.err);
}

/* Every step a replacement takes, under the three errors. */
inline std::vector<SeamFault> seam_faults() {
  std::vector<SeamFault> out;
  for (int err : {ENOSPC, EROFS, EIO})
    for (SeamFault f : {SeamFault{FILEIO_FAULT_WRITE, 1, err}, SeamFault{FILEIO_FAULT_WRITE, 0, err},
                        SeamFault{FILEIO_FAULT_SYNC, 1, err}, SeamFault{FILEIO_FAULT_RENAME, 1, err}}) {
      f.err = err;
      out.push_back(f);
    }
  return out;
}

/* Arms one fault for its lifetime; writes counts the writer's writes. */
class SeamArmed {
 public:
  SeamArmed(const SeamFault &f, long writes) {
    fileio_setfault(f.kind, f.kind == FILEIO_FAULT_WRITE && f.nth == 0 ? std::max(writes, 1L) : f.nth, f.err);
  }
  ~SeamArmed() {
    for (int k : {FILEIO_FAULT_WRITE, FILEIO_FAULT_SYNC, FILEIO_FAULT_RENAME}) fileio_setfault(k, 0, 0);
  }
};

inline std::vector<std::string> seam_names(const std::string &folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto &e : std::filesystem::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

inline std::string seam_read(const std::string &file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

/* Bytes of an old file that is about to be replaced by a larger one. */
inline std::string seam_old_bytes() {
  std::string s;
  for (int i = 0; s.size() < 6000; i++) s += "old line " + std::to_string(i) + "\n";
  s.resize(6000);
  return s;
}

/* What a writer under test does: replaces the file and answers whether it
   reported success. */
using SeamWriter = std::function<bool()>;

/* The writer first runs unfaulted (it must succeed and change the file),
   then under every fault over the same old bytes.  line: a text the
   writer's posted line holds (empty: a library call that only answers
   its error); with_reason: the line also gives the system's words for
   the error. */
inline void seam_check(const std::string &file, const SeamWriter &write, const std::string &line,
                       bool with_reason = true, const std::function<void()> &prepare = {}) {
  std::string folder = std::filesystem::path(file).parent_path().string();
  const std::string old = seam_old_bytes();
  auto put_old = [&] {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << old;
  };
  put_old();
  if (prepare) prepare();
  std::vector<std::string> before = seam_names(folder);
  long w0 = fileio_faultcalls(FILEIO_FAULT_WRITE);
  ASSERT_TRUE(write()) << file << ": the unfaulted write fails";
  long writes = fileio_faultcalls(FILEIO_FAULT_WRITE) - w0;
  EXPECT_TRUE(seam_read(file) != old) << file << ": the unfaulted write changes nothing";
  EXPECT_EQ(seam_names(folder), before) << file << ": the unfaulted write leaves files behind";
  for (const SeamFault &f : seam_faults()) {
    std::string what = file + ", " + seam_describe(f);
    put_old();
    if (prepare) prepare();
    ConsoleCapture console;
    bool ok;
    {
      SeamArmed armed(f, writes);
      ok = write();
    }
    EXPECT_FALSE(ok) << what << ": reported as success";
    EXPECT_TRUE(seam_read(file) == old) << what << ": the old file changed";
    EXPECT_EQ(seam_names(folder), before) << what << ": a temporary file is left";
    bool posted = line.empty();
    for (const std::string &t : console.texts())
      posted = posted || (t.find(line) != std::string::npos &&
                          (!with_reason || t.find(std::strerror(f.err)) != std::string::npos));
    EXPECT_TRUE(posted) << what << ": no line with \"" << line << "\"";
  }
}

#endif
