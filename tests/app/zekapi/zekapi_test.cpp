#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/zekapi/zekapi.h"
#include "kernel/objects/classic.h"
#include "tests/support/console_capture.h"
#include "zek/zek.h"

namespace {
struct Names {
  std::vector<std::pair<int, int>> groups;  // number, count
  std::vector<std::string> names;
};

Names read_names() {
  Names n;
  std::ifstream in(ZEK_NAMES_TXT);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    int g = 0, c = 0;
    char word[64];
    if (std::sscanf(line.c_str(), "%d %63s %d", &g, word, &c) == 3) n.groups.push_back({g, c});
    else n.names.push_back(line);
  }
  return n;
}

std::string image_of(const void *address) {
  Dl_info info;
  if (!address || !dladdr(address, &info) || !info.dli_fname) return "";
  std::string f = info.dli_fname;
  return f.substr(f.rfind('/') + 1);
}

/* the dynamic symbols a library defines */
std::vector<std::string> defined_symbols(const std::string &path) {
  std::vector<std::string> out;
  std::string cmd = "nm -D --defined-only '" + path + "'";
  FILE *p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[512], type[8], name[400];
  while (std::fgets(buf, sizeof buf, p))
    if (std::sscanf(buf, "%*s %7s %399s", type, name) == 2 && type[0] == 'T') {
      std::string n = name;
      out.push_back(n.substr(0, n.find('@')));
    }
  pclose(p);
  return out;
}

class Shim : public testing::Test {
 protected:
  void SetUp() override { zek_kernel_init(); }
};
}  // namespace

TEST_F(Shim, ExportsEveryNameItsSetterAndAbiSetInVersionedGroups) {
  Names n = read_names();
  ASSERT_EQ(n.groups.size(), 28u);
  EXPECT_EQ(n.groups[0], std::make_pair(1, 69));
  EXPECT_EQ(n.groups[1], std::make_pair(2, 57));
  EXPECT_EQ(n.groups[2], std::make_pair(3, 53));
  EXPECT_EQ(n.groups[27], std::make_pair(28, 56));
  ASSERT_EQ(n.names.size(), 1797u);

  std::vector<std::string> syms = defined_symbols(ZEK_SHIM_PATH);
  std::set<std::string> have(syms.begin(), syms.end());
  size_t entries = 0, setters = 0;
  for (const std::string &name : n.names) {
    entries += have.count(name);
    setters += have.count("fset_" + name);
  }
  EXPECT_EQ(entries, 1797u);
  EXPECT_EQ(setters, 1797u);
  EXPECT_EQ(have.count("abi_set"), 1u);
  EXPECT_EQ(syms.size(), 1797u * 2 + 1);

  /* the host's table lists the same names in the same order */
  ASSERT_EQ(zekapi_hostcount, 1797);
  int last = 1;
  for (int i = 0; i < zekapi_hostcount; i++) {
    EXPECT_EQ(zekapi_hosttable[i].name, n.names[(size_t)i]);
    EXPECT_GE(zekapi_hosttable[i].group, last);
    last = zekapi_hosttable[i].group;
  }
  EXPECT_EQ(last, 28);
}

TEST_F(Shim, HostPublishesItsOwnFunctionsAndNothingOfLibc) {
  void *shim = machoglue_shim();
  ASSERT_NE(shim, nullptr);
  std::string host = image_of((const void *)&zek_kernel_init);
  long present = 0;
  for (int i = 0; i < zekapi_hostcount; i++) {
    const zekapi_hostentry &e = zekapi_hosttable[i];
    if (!e.fn) continue;
    present++;
    /* a weak reference that bound another library (libc's clock_gettime,
       say) would publish that library's function under our name */
    EXPECT_EQ(image_of((const void *)e.fn), host) << e.name;
  }
  /* every name is the host's own: no slot is left to the shim's handler */
  EXPECT_EQ(present, 1797);
  /* clock_gettime is the scheduler's, under its own name in the host */
  void *entry = dlsym(shim, "clock_gettime");
  ASSERT_NE(entry, nullptr);
  double (*shim_clock)(void) = nullptr;
  *(void **)&shim_clock = entry;
  EXPECT_EQ(shim_clock(), clock_gettime_ms());
}

TEST_F(Shim, VariantsGetEverySetterTheyHave) {
  ConsoleCapture cap;
  void *full = machoglue_shim();
  long all = zekapi_publish(full);
  EXPECT_EQ(all, 1797);
  /* the setters found in the shim's own tables are those the loader finds */
  long asked = 0;
  for (int i = 0; i < zekapi_hostcount; i++)
    if (zekapi_hosttable[i].fn && dlsym(full, ("fset_" + std::string(zekapi_hosttable[i].name)).c_str())) asked++;
  EXPECT_EQ(all, asked);
  void *missing = dlopen(ZEK_TEST_SHIMS "/private/libzekapi_test.so", RTLD_NOW | RTLD_LOCAL);
  void *noabi = dlopen(ZEK_TEST_SHIMS "/system/libzekapi_test.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(missing, nullptr);
  ASSERT_NE(noabi, nullptr);
  EXPECT_EQ(dlsym(missing, "fset_post"), nullptr);
  EXPECT_EQ(dlsym(noabi, "abi_set"), nullptr);
  EXPECT_EQ(zekapi_publish(missing), all - 3);
  EXPECT_EQ(zekapi_publish(noabi), all);
  /* a published slot forwards; an unpublished one answers 0 */
  typedef t_symbol *(*gensym_fn)(const char *);
  gensym_fn g = nullptr;
  *(void **)&g = dlsym(noabi, "gensym");
  EXPECT_EQ(g("shimvariant"), gensym("shimvariant"));
  *(void **)&g = dlsym(missing, "gensym");
  EXPECT_EQ(g("shimvariant"), nullptr);
  /* missing setters are skipped without a word (the variant's own post is
     unpublished, so its report goes to standard error) */
  EXPECT_TRUE(cap.texts().empty());
  dlclose(missing);
  dlclose(noabi);
}

TEST_F(Shim, PrivateCopyComesBeforeTheSystemOne) {
  /* without a private copy the system path answers */
  void *sys = machoglue_get_from(ZEK_TEST_SHIMS "/nosuchfolder", "libzekapi_test.so");
  ASSERT_NE(sys, nullptr);
  EXPECT_EQ(dlsym(sys, "abi_set"), nullptr);
  dlclose(sys);
  void *priv = machoglue_get_from(ZEK_TEST_SHIMS "/private", "libzekapi_test.so");
  ASSERT_NE(priv, nullptr);
  EXPECT_NE(dlsym(priv, "abi_set"), nullptr);
  dlclose(priv);
  EXPECT_EQ(machoglue_get_from(ZEK_TEST_SHIMS "/private", "libzekapi_nosuch.so"), nullptr);
  void *lib = nullptr;
  EXPECT_EQ(LoadFrameworkBundle("libzekapi_nosuch.so", &lib), -4960);
  EXPECT_EQ(lib, nullptr);
}

TEST_F(Shim, PluginCallsResolveIntoTheShimAndPassArgumentsIntact) {
  ConsoleCapture cap;
  ASSERT_EQ(install_bundle(ZEK_APP_PLUGINS, "hello.qzo", 1, gensym("hello")), 0);
  void *plugin = dlopen(ZEK_APP_PLUGINS "/hello.qzo/Contents/Linux-x86_64/hello.so", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(plugin, nullptr);
  void *(*probe)(void) = nullptr;
  *(void **)&probe = dlsym(plugin, "hello_outlet_int_address");
  ASSERT_NE(probe, nullptr);
  /* the host library is in the global scope first, but the plug-in's
     versioned reference skips it */
  EXPECT_EQ(image_of(probe()), "libzekapi.so.1");
  dlclose(plugin);

  void *shim = machoglue_shim();
  void (*shim_post)(const char *, ...) = nullptr;
  *(void **)&shim_post = dlsym(shim, "post");
  shim_post("%d %f %s", 7, 2.5, "abc");
  t_atom a;
  atom_setfloat(&a, 0.25f);
  float (*shim_getfloat)(const t_atom *) = nullptr;
  *(void **)&shim_getfloat = dlsym(shim, "atom_getfloat");
  EXPECT_EQ(shim_getfloat(&a), 0.25f);
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"7 2.500000 abc"}));
}

TEST_F(Shim, UnpublishedCallAnswersZeroAndSaysSoOnce) {
  /* a shim whose setters for gensym, post and outlet_int are missing:
     without the published post its word goes to standard error */
  void *missing = dlopen(ZEK_TEST_SHIMS "/private/libzekapi_test.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(missing, nullptr);
  zekapi_publish(missing);
  void *entry = dlsym(missing, "outlet_int");
  ASSERT_NE(entry, nullptr);
  long (*as_long)(long, long) = nullptr;
  double (*as_double)(double) = nullptr;
  *(void **)&as_long = entry;
  *(void **)&as_double = entry;
  testing::internal::CaptureStderr();
  long answer = as_long(5, 6);
  double twice = as_double(3.5);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(twice, 0.0);
  EXPECT_EQ(said, "zekapi: outlet_int is not published\n");
  dlclose(missing);
}
