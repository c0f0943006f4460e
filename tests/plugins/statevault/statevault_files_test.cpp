/* statevault files: golden XML and JSON layouts read into the expected
   slots and rewritten byte for byte, the choice of file name and format,
   backups, activity, and the failures (bad slots, damaged and foreign
   files, a write that cannot replace its file). */
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/files/file_fixture.h"
#include "tests/plugins/statevault_fixture.h"
#include "tests/support/atom_values.h"
#include "tests/support/replace_seam.h"

using svtest::Client;
using svtest::Store;
using svtest::settle;

namespace {

t_symbol *S(const char *s) { return gensym(s); }

// The notice matters as much as the value: a store saves from its own mirror of each client, and
// "modified" is what brings that mirror up to date. Without it the next "store" would save the old
// atoms.
void set_atoms(Client *c, std::vector<t_atom> v) {
  client_setvalueof(c, (long)v.size(), v.data());
  object_notify(c, S("modified"), nullptr);
}

std::string errors_of(ConsoleCapture &c) {
  std::string out;
  for (const std::string &t : c.texts()) out += (out.empty() ? "" : " | ") + t;
  return out;
}

/* A top-level client, one in a subpatcher, and a store, with the folder
   as the default one so that plain names land there. */
class Files : public svtest::StatevaultTest {
 protected:
  // Both clients exist before the store is made, and the default folder is set before any file
  // message can run. settle() lets the store finish its start, and said() then drops what it put
  // out, so that a test begins with an empty log.
  void SetUp() override {
    svtest::StatevaultTest::SetUp();
    path_setdefault(dir.id(), 0);
    a = svtest::client(patcher, "a", 0);
    sub = svtest::subpatcher(patcher, "sub");
    c = svtest::client(sub, "c", 0);
    store = new Store(patcher, "statevault gold @autorestore 0");
    settle();
    store->said();
  }
  void TearDown() override {
    delete store;
    svtest::StatevaultTest::TearDown();
  }
  // Leaves slots 1 and 3 used, with a gap at 2, and slot 3 named and locked. Its values are hard
  // to write on purpose: quotes, markup, a tab, both line ends, and a float too small for six
  // decimals. kGoldXml spells out this very state, so the two must change together.
  void fill() {
    set_atoms(a, {lng(1), flt(2.5), sym("foo")});
    set_atoms(c, {lng(7)});
    store->run("store 1");
    set_atoms(a, {sym("q\"&<>"), sym("t\tl\nr\r")});
    set_atoms(c, {flt(1e-7)});
    store->run("store 3");
    t_atom name[2] = {lng(3), sym("intro")};
    object_method_typed(store->x, S("slotname"), 2, name, nullptr);
    store->run("lock 3 1");
    store->said();
  }
  std::string slots() { return store->run("getslotlist") + " / " + store->run("getlockedslots"); }
  std::string stored(const char *path, int n) {
    return store->run((std::string("getstoredvalue ") + path + " " + std::to_string(n)).c_str());
  }
  TempDir dir;
  Client *a = nullptr, *c = nullptr;
  t_object *sub = nullptr;
  Store *store = nullptr;
};

// What "writexml" must give after fill(). The lock and name attributes appear on slot 3 alone,
// since slot 1 has neither. A quote inside an atom is first escaped with a backslash and then
// written as an entity; an atom with white space is wrapped in quotes, and its tab, line feed and
// return become the numeric entities 9, 10 and 13. The 1e-7 is down to "0.".
const char *const kGoldXml =
    "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n"
    "\n"
    "<statevault name = \"gold\">\n"
    "\t<slot number = \"1\">\n"
    "\t\t<pattr name = \"a\" value = \"1 2.5 foo\" />\n"
    "\t\t<patcher name = \"sub\">\n"
    "\t\t\t<pattr name = \"c\" value = \"7\" />\n"
    "\t\t</patcher>\n"
    "\t</slot>\n"
    "\t<slot number = \"3\" lock = \"1\" name = \"intro\">\n"
    "\t\t<pattr name = \"a\" value = \"q\\&quot;&amp;&lt;&gt; &quot;t&#9;l&#10;r&#13;&quot;\" />\n"
    "\t\t<patcher name = \"sub\">\n"
    "\t\t\t<pattr name = \"c\" value = \"0.\" />\n"
    "\t\t</patcher>\n"
    "\t</slot>\n"
    "</statevault>\n"
    "\n";

}  // namespace

TEST_F(Files, XmlLayoutToTheByteAndBack) {
  fill();
  EXPECT_EQ(store->run("writexml gold"), "write gold.xml 1");
  EXPECT_EQ(dir.read("gold.xml"), kGoldXml);
  store->run("lock 3 0");
  store->run("clear");
  EXPECT_EQ(slots(), "slotlist / lockedslots");
  EXPECT_EQ(store->run("read gold.xml"), "read gold.xml 1");
  EXPECT_EQ(slots(), "slotlist 1 3 / lockedslots 3");
  EXPECT_EQ(stored("a", 1), "a 1 2.5 foo");
  EXPECT_EQ(stored("sub::c", 1), "sub::c 7");
  EXPECT_EQ(stored("sub::c", 3), "sub::c 0") << "XML values go through %f text";
  EXPECT_EQ(stored("a", 3), "a q\"&<> t\tl\nr\r") << "markup, tabs and line ends come back";
  EXPECT_EQ(store->run("getslotname 3"), "slotname 3 intro");
  // The old file has to go, or the comparison below could pass on the bytes of the first write.
  // "writeagain" takes no name and uses the last one with its format.
  ASSERT_EQ(std::filesystem::remove(dir.file("gold.xml")), true);
  EXPECT_EQ(store->run("writeagain"), "write gold.xml 1");
  EXPECT_EQ(dir.read("gold.xml"), kGoldXml) << "rewritten byte for byte";
}

TEST_F(Files, JsonRoundTripAndXmlSurvivesTheTrip) {
  fill();
  EXPECT_EQ(store->run("writejson gold"), "write gold.json 1");
  std::string json = dir.read("gold.json");
  EXPECT_NE(json.find("\"statevault\""), std::string::npos);
  EXPECT_NE(json.find("\"sub::c\""), std::string::npos) << json;
  store->run("lock 3 0");
  store->run("clear");
  EXPECT_EQ(store->run("read gold.json"), "read gold.json 1");
  EXPECT_EQ(slots(), "slotlist 1 3 / lockedslots 3");
  EXPECT_EQ(store->run("getslotname 3"), "slotname 3 intro");
  /* XML, then JSON, then XML: the same bytes */
  dir.write("trip.xml", kGoldXml);
  store->run("lock 3 0");
  EXPECT_EQ(store->run("read trip.xml"), "read trip.xml 1");
  store->run("writejson trip");
  store->run("lock 3 0");
  store->run("clear");
  EXPECT_EQ(store->run("read trip.json"), "read trip.json 1");
  store->run("writexml trip2");
  EXPECT_EQ(dir.read("trip2.xml"), kGoldXml);
}

TEST_F(Files, NamesFollowTheExtensionRuleAndTheFormat) {
  struct Case {
    const char *msg;
    const char *answer;
    const char *file;
  };
  // The rows share one store and run in this order. Plain "write" uses the current format, JSON at
  // first, and an .xml in the name does not switch it; the name is cut at that extension, so
  // a.xml.old gives a.json. "bar" becomes bar.xml just because the row above it ran "writexml".
  static const Case kCases[] = {
      {"write foo", "write foo.json 1", "foo.json"},
      {"write foo.xml", "write foo.json 1", "foo.json"},
      {"write a.xml.old", "write a.json 1", "a.json"},
      {"writexml foo", "write foo.xml 1", "foo.xml"},
      {"write bar", "write bar.xml 1", "bar.xml"}, /* the format persists */
      {"writejson b.json.x", "write b.json 1", "b.json"},
  };
  fill();
  for (const Case &k : kCases) {
    EXPECT_EQ(store->run(k.msg), k.answer) << k.msg;
    EXPECT_TRUE(std::filesystem::exists(dir.file(k.file))) << k.msg;
  }
}

TEST_F(Files, BackupsMoveOneRankOlder) {
  fill();
  store->run("backupmode 2");
  store->run("write foo");
  std::string first = dir.read("foo.json");
  // A new slot before each write makes the three versions differ, so the comparisons below can
  // tell the ranks apart.
  store->run("store 5");
  store->run("write foo");
  std::string second = dir.read("foo.json");
  store->run("store 6");
  store->run("write foo");
  EXPECT_EQ(dir.read("foo.bak.json"), second);
  EXPECT_EQ(dir.read("foo_1.bak.json"), first);
  EXPECT_FALSE(std::filesystem::exists(dir.file("foo_2.bak.json")));
}

TEST_F(Files, ReadFailuresLeaveTheStoreAlone) {
  fill();
  struct Case {
    const char *name;
    std::string bytes;
    const char *error;
  };
  std::string gold = kGoldXml;
  // Each file is refused for its type, with the store untouched. plain.xml has no statevault
  // element; late.xml has one, but a first line of 22 bytes and 140 spaces put it at byte 162, too
  // far in to be recognised; junk.json breaks off before its value.
  const Case kCases[] = {
      {"plain.xml", "<?xml version=\"1.0\"?>\n<other></other>\n", "incompatible file type"},
      {"late.xml", "<?xml version=\"1.0\"?>\n" + std::string(140, ' ') + "<statevault/>", "incompatible file type"},
      {"junk.json", "{ \"statevault\": ", "incompatible file type"},
  };
  for (const Case &k : kCases) {
    dir.write(k.name, k.bytes);
    ConsoleCapture console;
    EXPECT_EQ(store->run((std::string("read ") + k.name).c_str()), std::string("read ") + k.name + " 0");
    EXPECT_NE(errors_of(console).find(k.error), std::string::npos) << k.name << ": " << errors_of(console);
    EXPECT_EQ(slots(), "slotlist 1 3 / lockedslots 3") << k.name;
    EXPECT_EQ(stored("a", 1), "a 1 2.5 foo") << k.name;
  }
  EXPECT_EQ(store->run("read missing.json"), "read missing.json 0");
}

// Here the type is recognised, so the store is already cleared when the parser meets the fault,
// and the old slots do not come back. The lock on slot 3 does not save it either.
TEST_F(Files, ADamagedXmlFileClearsTheStoreAndKeepsWhatWasReadBeforeTheFault) {
  fill();
  set_atoms(a, {lng(9)});
  store->run("store 5");
  std::string gold = kGoldXml;
  // The cut falls just before slot 3 and leaves slot 1 whole. The assertion guards it: with npos,
  // substr would keep the entire text.
  size_t second = gold.find("\t<slot number = \"3\"");
  ASSERT_NE(second, std::string::npos);
  dir.write("damaged.xml", gold.substr(0, second) + "\t<slot number = \"3\" lock = <<\n");
  ConsoleCapture console;
  EXPECT_EQ(store->run("read damaged.xml"), "read damaged.xml 0");
  EXPECT_NE(errors_of(console).find("error reading file at byte offset "), std::string::npos) << errors_of(console);
  EXPECT_EQ(slots(), "slotlist 1 / lockedslots") << "the old slots are gone, the first one read stays";
  EXPECT_EQ(stored("a", 1), "a 1 2.5 foo");
  EXPECT_EQ(stored("sub::c", 1), "sub::c 7");
}

TEST_F(Files, BadSlotsAndUnmatchedClients) {
  // Slots 0 and 70000 are out of range and are skipped with an error, yet the read goes on and
  // still answers 1. Slot 2 names a client that does not exist, and slot 4 is sound.
  dir.write("odd.xml",
            "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n<statevault name = \"x\">\n"
            "\t<slot number = \"0\">\n\t\t<pattr name = \"a\" value = \"5\" />\n\t</slot>\n"
            "\t<slot number = \"70000\">\n\t</slot>\n"
            "\t<slot number = \"2\">\n\t\t<pattr name = \"gone\" value = \"5\" />\n\t</slot>\n"
            "\t<slot number = \"4\">\n\t\t<pattr name = \"a\" value = \"9\" />\n\t</slot>\n"
            "</statevault>\n");
  ConsoleCapture console;
  EXPECT_EQ(store->run("read odd.xml"), "read odd.xml 1");
  EXPECT_NE(errors_of(console).find("bad preset slot number"), std::string::npos);
  EXPECT_EQ(slots(), "slotlist 2 4 / lockedslots") << "an unmatched XML slot still becomes used";
  EXPECT_EQ(stored("a", 4), "a 9");
  // The id decides the slot and not the key: "1" has id 0 and is refused. This read also replaces
  // what came from odd.xml, so slot 2 is gone afterwards.
  dir.write("odd.json",
            "{\"statevault\": {\"name\": \"x\", \"slots\": {"
            "\"1\": {\"id\": 0, \"data\": {\"a\": 1}},"
            "\"9\": {\"id\": 9, \"data\": {\"gone\": 1}},"
            "\"4\": {\"id\": 4, \"name\": \"four\", \"lock\": 1, \"data\": {\"a\": [3, 4]}}}}}");
  ConsoleCapture console2;
  EXPECT_EQ(store->run("read odd.json"), "read odd.json 1");
  EXPECT_NE(errors_of(console2).find("bad preset slot number while parsing JSON file"), std::string::npos);
  EXPECT_EQ(slots(), "slotlist 4 / lockedslots 4") << "an unmatched JSON slot stays free";
  EXPECT_EQ(store->run("getslotname 4"), "slotname 4 four");
  EXPECT_EQ(stored("a", 4), "a 3 4");
}

TEST_F(Files, ActivityIsWrittenByModeAndAppliedWhenRead) {
  fill();
  store->run("active sub::c 0");
  store->run("activewritemode 1");
  store->run("writexml act");
  std::string xml = dir.read("act.xml");
  EXPECT_NE(xml.find("\t<clientstate>\n\t\t<path name = \"sub::c\" active = \"0\" />\n\t</clientstate>\n"),
            std::string::npos)
      << xml;
  store->run("writejson act");
  EXPECT_NE(dir.read("act.json").find("\"clientstate\""), std::string::npos);
  store->run("activewritemode 2");
  store->run("writexml act2");
  EXPECT_EQ(dir.read("act2.xml").find("clientstate"), std::string::npos);
  // Switched back on first, so that a 0 afterwards can come from the file alone. Mode 2 is still
  // set here: it writes no client state to XML but does apply what it reads.
  store->run("active sub::c 1");
  store->run("read act.xml");
  EXPECT_EQ(store->run("getactive sub::c"), "active sub::c 0");
  store->run("active sub::c 1");
  store->run("activewritemode 0");
  store->run("read act.xml");
  EXPECT_EQ(store->run("getactive sub::c"), "active sub::c 1") << "mode 0 ignores the XML client state";
  store->run("read act.json");
  EXPECT_EQ(store->run("getactive sub::c"), "active sub::c 0") << "JSON client state applies in any mode";
}

TEST_F(Files, AFailedWriteKeepsTheOldFileAndTheChangedFlag) {
  fill();
  // A directory under the target's name cannot be replaced by a file, which makes the write fail
  // without any change of permissions.
  std::filesystem::create_directory(dir.file("held.json"));
  ConsoleCapture console;
  EXPECT_EQ(store->run("write held"), "write held.json 0");
  EXPECT_NE(errors_of(console).find("held.json"), std::string::npos) << errors_of(console);
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("held.json")));
  std::filesystem::create_directory(dir.file("held.xml"));
  EXPECT_EQ(store->run("writexml held"), "write held.xml 0");
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("held.xml")));
  long entries = 0;
  for (auto &e : std::filesystem::directory_iterator(dir.path())) entries += (bool)e.is_regular_file();
  EXPECT_EQ(entries, 0) << "no temporary file is left";
  /* the write lock was released: a later write still runs */
  EXPECT_EQ(store->run("write fine"), "write fine.xml 1");
}

/* Both formats replace their file whole: under a full, read-only or
   failing disk the old file stays, the answer is 0 and the line says so. */
TEST_F(Files, WritesUnderTheSeamKeepTheOldFile) {
  fill();
  seam_check(dir.file("seam.xml"), [&] { return store->run("writexml seam") == "write seam.xml 1"; },
             "could not write seam.xml", false);
  seam_check(dir.file("seam.json"), [&] { return store->run("writejson seam") == "write seam.json 1"; },
             "writing seam.json", false);
}

TEST_F(Files, DeepNestingIsIgnoredBeyondTheStack) {
  std::string deep = "<?xml version=\"1.0\"?>\n<statevault name = \"x\"><slot number = \"2\">";
  // The 600 patchers go deeper than the reader's stack. The value 1 at the bottom is dropped, but
  // the closing tags must still be matched, or the reader would be at the wrong level when it
  // meets the 8 that belongs to the slot itself.
  for (int i = 0; i < 600; i++) deep += "<patcher name = \"p\">";
  deep += "<pattr name = \"a\" value = \"1\" />";
  for (int i = 0; i < 600; i++) deep += "</patcher>";
  deep += "<pattr name = \"a\" value = \"8\" /></slot></statevault>\n";
  dir.write("deep.xml", deep);
  EXPECT_EQ(store->run("read deep.xml"), "read deep.xml 1");
  EXPECT_EQ(stored("a", 2), "a 8");
}

TEST_F(Files, WrittenFilesAreWellFormedForOtherReaders) {
  fill();
  // Byte 8e is e acute in Mac Roman, while c3 a9 is the same letter already in UTF-8. The first
  // has to be converted and the second left alone, or it would be encoded twice.
  t_atom odd[2] = {sym("caf\x8e"), sym("\xc3\xa9t\xc3\xa9")}; /* Mac Roman and UTF-8 */
  set_atoms(a, {odd[0], odd[1]});
  store->run("store 2");
  store->run("activewritemode 1");
  store->run("active a 0");
  store->run("writexml well");
  store->run("writejson well");
  std::string xml = dir.read("well.xml");
  EXPECT_NE(xml.find("caf\xc3\xa9 \xc3\xa9t\xc3\xa9"), std::string::npos) << "Mac Roman text is written as UTF-8";
  // The outside parsers are used where they are installed: "command -v" gives 0 when the tool is
  // found, and otherwise the check is passed over.
  if (system("command -v xmllint >/dev/null 2>&1") == 0)
    EXPECT_EQ(system(("xmllint --noout " + dir.file("well.xml")).c_str()), 0);
  if (system("command -v python3 >/dev/null 2>&1") == 0)
    EXPECT_EQ(system(("python3 -c 'import json,sys; json.load(open(sys.argv[1]))' " + dir.file("well.json")).c_str()), 0);
}

// A nested dictionary or array is dropped whole and not flattened, so of the four entries the slot
// keeps 1 and s.
TEST_F(Files, JsonValuesKeepOnlyPlainAtoms) {
  dir.write("nest.json", "{\"statevault\": {\"name\": \"x\", \"slots\": {\"2\": {\"id\": 2, \"data\": "
                         "{\"a\": [1, {\"x\": 1}, [2, 3], \"s\"]}}}}}");
  EXPECT_EQ(store->run("read nest.json"), "read nest.json 1");
  EXPECT_EQ(stored("a", 2), "a 1 s");
}
