/*
 * Checks how bundle folders are read: parsing the property list, finding the parts on disk,
 * looking up class-file properties and tracing loaded code back to its bundle. Further tests cover
 * temporary copies, numbered string lists and path messages. One sample list serves both the
 * parser test and the bundle that the fixture writes to disk, so changing its values affects both.
 * The search path and default folder belong to the whole process, so tests that change them put
 * them back before their temporary folder goes.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/paths/pathcache_private.h"
#include "tests/files/file_fixture.h"
#include "tests/support/console_capture.h"
#include "zek/zek.h"

namespace {
// The executable name must match the file the fixture puts in Contents. The nick value uses a
// character reference, so the parser has to decode it, and count is an integer that the property
// look-up later gives back as text.
const char *PLIST = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
  <key>BundleExecutable</key><string>Foo.so</string>
  <key>Version</key><integer>7</integer>
  <key>Ratio</key><real>0.5</real>
  <key>Flag</key><true/>
  <key>List</key><array><string>a</string><integer>2</integer><dict><key>x</key><string>y</string></dict></array>
  <key>QrlObjectProperties</key>
  <dict>
    <key>qrlfactoryexternal</key><string>1</string>
    <key>nick</key><string>f&#xE9;e</string>
    <key>count</key><integer>3</integer>
  </dict>
</dict>
</plist>)";

// A null dictionary, a missing key and a null symbol all give "(none)", so a failed look-up shows
// as a text mismatch instead of a crash. The result is a copy and outlives the dictionary.
std::string sym_of(t_dictionary *d, const char *key) {
  t_symbol *s = nullptr;
  return d && dictionary_getsym(d, gensym(key), &s) == 0 && s ? s->s_name : "(none)";
}

TEST(PropertyLists, ValuesNestingAndBadInput) {
  zek_kernel_init();
  t_dictionary *d = zekbundle_parseplist(PLIST, (long)std::strlen(PLIST));
  ASSERT_TRUE(d);
  EXPECT_EQ(sym_of(d, "BundleExecutable"), "Foo.so");
  t_atom a;
  ASSERT_EQ(dictionary_getatom(d, gensym("Version"), &a), 0);
  EXPECT_EQ(atom_getlong(&a), 7);
  // An empty true element is stored as the integer 1.
  ASSERT_EQ(dictionary_getatom(d, gensym("Flag"), &a), 0);
  EXPECT_EQ(atom_getlong(&a), 1);
  ASSERT_EQ(dictionary_getatom(d, gensym("Ratio"), &a), 0);
  EXPECT_FLOAT_EQ(atom_getfloat(&a), 0.5f);
  t_object *props = nullptr;
  ASSERT_EQ(dictionary_getdictionary(d, gensym("QrlObjectProperties"), &props), 0);
  // Character E9 becomes the two UTF-8 bytes C3 A9. The literal is split before the last letter
  // because a hex escape takes in every hex digit that follows, and e is one.
  EXPECT_EQ(sym_of((t_dictionary *)props, "nick"), "f\xC3\xA9" "e");
  object_free(d);

  // In turn: no text, a list cut off before its closing tags, plain words, and a well-formed
  // document with the wrong root element.
  const char *bad[] = {
      "", "<plist><dict><key>a</key><string>b</string></dict>", "not xml at all", "<other><dict/></other>",
  };
  for (const char *text : bad) {
    t_dictionary *got = zekbundle_parseplist(text, (long)std::strlen(text));
    EXPECT_EQ(got, nullptr) << text;
    if (got) object_free(got);
  }
  // Two hundred dictionaries are opened and none closed, so the parser meets deep nesting as well
  // as a sudden end, and must return null.
  std::string deep = "<plist><dict>";
  for (int i = 0; i < 200; i++) deep += "<key>k</key><dict>";
  t_dictionary *got = zekbundle_parseplist(deep.c_str(), (long)deep.size());
  EXPECT_EQ(got, nullptr);
}

/* code of the test program itself */
void in_the_test_program() {}

/* TempDir/Foo.qzo with its list, executable and resources */
class Bundles : public testing::Test {
 protected:
  void SetUp() override {
    zek_kernel_init();
    // mkdir makes one level at a time, so each parent comes before its children. The sub folder is
    // there to show that a listing of resource files leaves folders out.
    for (const char *f : {"Foo.qzo", "Foo.qzo/Contents", "Foo.qzo/Contents/Resources", "Foo.qzo/Contents/Resources/sub"})
      ASSERT_EQ(mkdir(dir.file(f).c_str(), 0700), 0);
    dir.write("Foo.qzo/Contents/Info.plist", PLIST);
    // An empty file is enough for finding the executable by name; the test that loads code copies
    // a real library over it.
    dir.write("Foo.qzo/Contents/Foo.so", "");
    dir.write("Foo.qzo/Contents/Resources/Foo.rsrc", "r");
    dir.write("Foo.qzo/Contents/Resources/a.txt", "a");
  }
  TempDir dir;
};

TEST_F(Bundles, PartsAsNamesAndFolders) {
  char name[ZEK_PATH_CHARS];
  short id = 0, contents, resources;
  // The two folder ids are worked out separately here, so the bundle calls below are checked for
  // the right folder as well as the right name.
  ASSERT_EQ(path_frompathname((dir.path() + "/Foo.qzo/Contents").c_str(), &contents, name), 0);
  ASSERT_EQ(path_getpath(contents, "Resources", &resources), 0);
  ASSERT_EQ(path_getbundleplist("Foo.qzo", dir.id(), name, &id), 0);
  EXPECT_STREQ(name, "Info.plist");
  EXPECT_EQ(id, contents);
  ASSERT_EQ(path_getbundleexecutable("Foo.qzo", dir.id(), name, &id), 0);
  EXPECT_STREQ(name, "Foo.so");
  EXPECT_EQ(id, contents);
  ASSERT_EQ(path_getbundleresfile("Foo.qzo", dir.id(), name, &id), 0);
  EXPECT_STREQ(name, "Foo.rsrc");
  EXPECT_EQ(id, resources);
  t_symbol **names = nullptr;
  long count = 0;
  ASSERT_EQ(path_getbundlenamedresfiles("Foo.qzo", dir.id(), &names, &count, &id), 0);
  EXPECT_EQ(id, resources);
  std::vector<std::string> got;
  for (long i = 0; i < count; i++) got.push_back(names[i]->s_name);
  // The array is the caller's to free, but the symbols in it are not freed; their names were
  // copied out first.
  sysmem_freeptr(names);
  // Sorted because the order in which a folder lists its files is not fixed.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"Foo.rsrc", "a.txt"}));
  EXPECT_NE(path_getbundleplist("None.qzo", dir.id(), name, &id), 0);

  /* an executable name from the list must stay inside Contents */
  dir.write("Foo.qzo/Contents/Info.plist",
            "<plist><dict><key>BundleExecutable</key><string>../../evil.so</string></dict></plist>");
  // Two levels up from Contents is the temporary folder, so the file named by the list really
  // exists. A look-up that followed the name would find it, and the check below would fail.
  dir.write("evil.so", "");
  // The list no longer mentions Foo.so, yet the call succeeds with that file, the one in Contents
  // that shares the bundle's name.
  ASSERT_EQ(path_getbundleexecutable("Foo.qzo", dir.id(), name, &id), 0);
  EXPECT_STREQ(name, "Foo.so");
}

TEST_F(Bundles, PropertiesAreReadOncePerClassFile) {
  if (!path_getcache()) path_buildcache();
  // The property look-up gets a bare file name, so the bundle's folder must be on the search path.
  path_addpath(dir.id(), 0, 0);
  t_symbol *file = gensym("Foo.qzo");
  t_symbol *v = classfilename_getproperty(file, gensym("qrlfactoryexternal"));
  ASSERT_TRUE(v);
  EXPECT_STREQ(v->s_name, "1");
  // With the bundle gone from disk, the next property can come only from what the first look-up
  // kept.
  std::filesystem::remove_all(dir.file("Foo.qzo"));
  v = classfilename_getproperty(file, gensym("count"));
  ASSERT_TRUE(v) << "the second property comes from the first read";
  EXPECT_STREQ(v->s_name, "3");
  EXPECT_EQ(classfilename_getproperty(file, gensym("nosuchproperty")), nullptr);
  EXPECT_EQ(classfilename_getproperty(gensym("NoBundleAnywhere.qzo"), gensym("qrlfactoryexternal")), nullptr);
  path_removepath(dir.id());
}

TEST_F(Bundles, LoadedCodeFindsItsBundle) {
  EXPECT_EQ(GetCurrentlyExecutingBundle(), nullptr) << "the host library is in no bundle";
  EXPECT_EQ(GetCurrentlyExecutingBundleOfFunction((const void *)&in_the_test_program), nullptr) << "the test program is in none";
  EXPECT_EQ(GetCurrentlyExecutingBundleOfFunction(nullptr), nullptr);
  /* a real shared object placed inside a bundle's Contents */
  Dl_info info;
  // This needs zlib already loaded in the process; dladdr then tells which file it came from, so
  // that file can be copied.
  void *zlib_fn = dlsym(RTLD_DEFAULT, "zlibVersion");
  ASSERT_TRUE(zlib_fn && dladdr(zlib_fn, &info));
  std::filesystem::copy_file(info.dli_fname, dir.file("Foo.qzo/Contents/Foo.so"),
                             std::filesystem::copy_options::overwrite_existing);
  // The copy is a different file, so it is loaded apart from the library already in use.
  // RTLD_LOCAL keeps its symbols out of global look-ups, and asking through h gives the function's
  // address inside the bundle.
  void *h = dlopen(dir.file("Foo.qzo/Contents/Foo.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(h);
  t_zekbundle *b = GetCurrentlyExecutingBundleOfFunction(dlsym(h, "zlibVersion"));
  ASSERT_TRUE(b);
  char want[4096];
  // The bundle reports a resolved path, so the expected one is resolved too, in case the temporary
  // folder is reached through a link.
  ASSERT_TRUE(realpath(dir.file("Foo.qzo").c_str(), want));
  EXPECT_STREQ(zekbundle_path(b), want);
  EXPECT_EQ(sym_of(zekbundle_getinfodictionary(b), "BundleExecutable"), "Foo.so");
  zekbundle_release(b);
  dlclose(h);
}

TEST(TempFiles, CopiesKeepTheSuffixAndGoAtQuit) {
  zek_kernel_init();
  TempDir dir;
  dir.write("x.json", "{\"a\":1}");
  short tid = 0;
  char tname[ZEK_FILENAME_CHARS];
  ASSERT_EQ(path_copytotempfile(dir.id(), "x.json", &tid, tname), 0);
  EXPECT_EQ(tid, path_tempfolder());
  std::string n = tname;
  // More than five characters means something stands before ".json", and it keeps the start
  // position in the next line from wrapping below zero.
  ASSERT_GT(n.size(), 5u);
  EXPECT_EQ(n.substr(n.size() - 5), ".json");
  char folder[ZEK_PATH_CHARS];
  ASSERT_EQ(path_folderpath(tid, folder, sizeof folder), 0);
  std::string copy = std::string(folder) + "/" + n;
  std::ifstream in(copy, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{\"a\":1}");
  // Reset so that the check after the failed copy proves the call set the folder id even though
  // the source file is missing.
  tid = 0;
  EXPECT_EQ(path_copytotempfile(dir.id(), "none.json", &tid, tname), -1);
  EXPECT_EQ(tid, path_tempfolder());
  // The copy is still open for reading here. POSIX allows an open file to be removed, and its name
  // must then be gone.
  path_deletetempfiles();
  struct stat st;
  EXPECT_NE(stat(copy.c_str(), &st), 0);
}

TEST(LegacyResources, StringListsByNumber) {
  zek_kernel_init();
  unsigned char list[] = {0, 0, 3, 'o', 'n', 'e', 3, 't', 'w', 'o'};
  int16_t count = 2;
  // The list starts with a two-byte count in the machine's own byte order, copied over the two
  // zeros; then comes a length byte before each string, here 3 for both.
  std::memcpy(list, &count, 2);
  sysres_addstring(list, 2501);
  char text[256] = "junk";
  // Number 2 gives the second string, so numbering starts at 1, and 0 is taken as the first as
  // well.
  EXPECT_EQ(sysres_getstring(2501, 0, text), 0);
  EXPECT_STREQ(text, "one");
  EXPECT_EQ(sysres_getstring(2501, 2, text), 0);
  EXPECT_STREQ(text, "two");
  // One past the last string fails and empties the buffer, so "two" from the call before does not
  // linger.
  EXPECT_EQ(sysres_getstring(2501, 3, text), -1);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(sysres_getstring(2502, 1, text), -1);
  ConsoleCapture console;
  EXPECT_EQ(rescopy(ZEK_FOURCC('S', 'T', 'R', '#'), 2503), nullptr);
  EXPECT_EQ(sysres_getstring(2503, 1, text), -1);
  // Asking for a missing string list stays silent. This must be checked before the two calls
  // below, which each post a line.
  EXPECT_TRUE(console.texts().empty());
  EXPECT_EQ(rescopy(ZEK_FOURCC('T', 'E', 'X', 'T'), 7), nullptr);
  EXPECT_EQ(resnamecopy(ZEK_FOURCC('T', 'E', 'X', 'T'), "n"), nullptr);
  std::vector<std::string> lines = console.texts();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("rescopy is no longer supported (called with TEXT 7)"), std::string::npos);
  EXPECT_NE(lines[1].find("resnamecopy is no longer supported (called with TEXT n)"), std::string::npos);
}

// Global because the method below gets no pointer to the test's own data.
std::vector<std::string> g_selectors;
void record_anything(t_object *, t_symbol *s, long, t_atom *) { g_selectors.push_back(s->s_name); }

TEST(PathMessages, TestAndAppPath) {
  zek_kernel_init();
  TempDir dir;
  dir.write("t.txt", "t");
  path_setdefault(dir.id(), 0);
  ConsoleCapture console;
  path_test("t.txt");
  path_test("missing.txt");
  char full[ZEK_PATH_CHARS];
  ASSERT_EQ(path_topathname(dir.id(), "t.txt", full), 0);
  // A found file posts two lines and a missing one posts just its result, which makes three in
  // all.
  EXPECT_EQ(console.texts(), (std::vector<std::string>{"result is 0", std::string("filename is ") + full + " and vol is 0",
                                                       "result is -1"}));
  t_handle h = path_tobuffer(*path_listhead(2));
  ASSERT_TRUE(h);
  char folder[ZEK_PATH_CHARS];
  ASSERT_EQ(path_topotentialname(dir.id(), "", folder, 0), 0);
  // The buffer holds one folder per line, here the default folder alone. Building a string from
  // the bare pointer relies on a closing zero byte.
  EXPECT_EQ(std::string(*h), std::string(folder) + "\n");
  sysmem_freehandle(h);
  path_setdefault(path_getapppath(), 0);

  t_class *c = class_new("apppath_receiver", nullptr, nullptr, (long)sizeof(t_object), nullptr, 0);
  class_addmethod(c, (method)record_anything, "anything", ATOM_VARIABLE, 0);
  class_register(gensym("nobox"), c);
  t_object *x = (t_object *)object_alloc(c);
  // Binding the object to the symbol is what lets a message sent by name reach it.
  gensym("apppath_test_receiver")->s_thing = x;
  path_sendapppath(gensym("apppath_test_receiver"));
  path_sendapppath(gensym("apppath_unbound_receiver"));
  char app[ZEK_PATH_CHARS];
  ASSERT_EQ(path_topotentialname(path_getapppath(), "", app, 0), 0);
  // The path arrives as the message name itself, with a slash added, not as an argument. A single
  // entry also shows that the send to the unbound symbol reached nobody.
  EXPECT_EQ(g_selectors, std::vector<std::string>{std::string(app) + "/"});
  // Unbound before the object is freed, so the symbol does not keep a dangling pointer.
  gensym("apppath_test_receiver")->s_thing = nullptr;
  object_free(x);
}
}  // namespace
