/* A document that loads a plug-in bundle lying beside it and quits from
   its loadbang, opened by the program fifty times, four at a time: every
   run prints the document's lines and ends cleanly.  The bundle's class
   gains methods after its first instance is made, and the bundle then
   uses much memory anew: a run that read that instance's class from a
   method list given back ends in a sanitizer report. */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct ChildRun {
  std::string output;
  int status = -1;
};

ChildRun run(const std::string &command) {
  ChildRun r;
  FILE *f = popen(command.c_str(), "r");
  if (!f) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) r.output.append(buf, n);
  r.status = pclose(f);
  return r;
}

std::string box(int id, const char *text) {
  return "{\"box\":{\"id\":\"obj-" + std::to_string(id) + "\",\"zekclass\":\"newobj\",\"text\":\"" + text +
         "\",\"patching_rect\":[20.0," + std::to_string(30 * id) + ".0,120.0,20.0]}}";
}
std::string cord(int from, int to) {
  return "{\"patchline\":{\"source\":[\"obj-" + std::to_string(from) + "\",0],\"destination\":[\"obj-" +
         std::to_string(to) + "\",0]}}";
}

}  // namespace

TEST(BundleBeside, ADocumentWithABundleBesideItRunsCleanlyEveryTime) {
  char templ[] = "/tmp/zekbeside-XXXXXX";
  ASSERT_TRUE(mkdtemp(templ));
  fs::path dir = templ;
  fs::copy(ZEK_BESIDE_BUNDLE, dir / "besideme.qzo", fs::copy_options::recursive);
  {
    std::ofstream doc(dir / "beside.zekpat");
    doc << "{\"patcher\":{\"fileversion\":1,\"boxes\":[" << box(1, "loadbang") << "," << box(2, "besideme") << ","
        << box(3, "besideme") << "," << box(4, "print got") << "," << box(5, "t 1") << ","
        << box(6, "if $i1 then send zek quit") << "],\"lines\":[" << cord(1, 2) << "," << cord(2, 3) << ","
        << cord(3, 4) << "," << cord(3, 5) << "," << cord(5, 6) << "]}}";
  }
  /* from another folder, so the bundle is found beside the document only */
  const std::string command = "cd / && env -u DISPLAY timeout 120 " + std::string(ZEK_RUNTIME) + " '" +
                              (dir / "beside.zekpat").string() + "' 2>&1";
  constexpr int RUNS = 50, AT_ONCE = 4;
  int clean = 0;
  std::string first_fault;
  for (int started = 0; started < RUNS; started += AT_ONCE) {
    std::vector<std::future<ChildRun>> runs;
    for (int i = started; i < RUNS && i < started + AT_ONCE; i++)
      runs.push_back(std::async(std::launch::async, run, command));
    for (auto &f : runs) {
      ChildRun r = f.get();
      bool ok = WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0 &&
                r.output.find("besideme: 1\n") != std::string::npos &&
                r.output.find("got: bang\n") != std::string::npos &&
                r.output.find("runtime error") == std::string::npos &&
                r.output.find("Sanitizer") == std::string::npos;
      if (ok) clean++;
      else if (first_fault.empty()) first_fault = r.output;
    }
  }
  EXPECT_EQ(clean, RUNS) << first_fault;
  fs::remove_all(dir);
}
