/* The hub's saved forms: values, blobs and file references by name as a
   dictionary and as JSON; the restore transaction and its table of what
   is applied; the host's blob read by its size; the "parameters" entry
   that gives reloaded boxes their names back. */
#include <cstring>

#include "tests/support/console_capture.h"
#include "tests/support/hub_fixture.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }

// Text written through C stdio may still sit in its buffer when fn returns, so the flush comes
// before the capture is closed; without it the last lines could be lost and the exact string
// comparisons would fail.
std::string stdout_of(const std::function<void()> &fn) {
  testing::internal::CaptureStdout();
  fn();
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

class HubSave : public HubTest {
 protected:
  // The clock starts at 0 to agree with now, from which later() counts upward.
  void SetUp() override {
    HubTest::SetUp();
    tick_at(0);
  }
  // The queue runs while the patcher still exists, and the patcher goes before the bridge it was
  // installed on. A test that installed no bridge has a null interface and skips that step. The
  // pointer is cleared so that the base tear-down does not see a freed patcher.
  void TearDown() override {
    run_queue();
    if (patcher) object_free(patcher);
    patcher = nullptr;
    if (bridge.interface) hostbridge_free(bridge);
    HubTest::TearDown();
  }
  // Time only moves forward, 10 at a step, so two sets made through the helpers do not share a
  // moment.
  void later() { tick_at(now += 10); }
  void set(ParamBox *b, double v) {
    later();
    object_attr_setfloat(b, S("valueof"), (float)v);
  }
  // The values become float atoms, and the length of the list becomes the atom count: {1, 2, 3}
  // sends three atoms, {9} sends one.
  void setatoms(ParamBox *b, std::initializer_list<double> vs) {
    std::vector<t_atom> av(vs.size());
    size_t i = 0;
    for (double v : vs) atom_setfloat(&av[i++], (float)v);
    later();
    object_attr_setvalueof(b, S("valueof"), (long)av.size(), av.data());
  }
  /* two automated floats, a stored-only float, a blob and a file reference */
  void everything() {
    // In param() the second argument is the order, the third the visibility (0 automated, 1
    // stored-only, 2 hidden) and the fourth the type, where 3 is a blob and 4 a file reference.
    a = param("a");
    b = param("b");
    s = param("s", 0, 1);
    blob = param("data", 0, 0, 3);
    file = param("sample", 0, 0, 4);
    gather();
    swap();
    set(a, 10);
    set(b, 20);
    set(s, 7);
    setatoms(blob, {1, 2, 3});
    // The path is set on the record, not on the box as the other values are.
    object_attr_setsym(rec(file), S("parameter_fileref_path"), S("/snd/kick.wav"));
  }
  // Every number gets a value different from the one in everything(), so expect_back() cannot pass
  // on leftovers. The blob shrinks from three atoms to one, so a restore has to bring back its
  // length too. The file path stays as it was; there only the report to the device is checked.
  void scramble() {
    set(a, 1);
    set(b, 2);
    set(s, 3);
    setatoms(blob, {9});
    // Taken last, so that messages logged before the restore fall below the mark.
    log_start = bridge.device ? bridge.device->log->size() : 0;
  }
  void expect_back() {
    EXPECT_EQ(a->value, 10);
    EXPECT_EQ(b->value, 20);
    EXPECT_EQ(s->value, 7);
    // A failed ASSERT leaves this helper at once, which keeps the next line from reading a third
    // atom that is not there.
    ASSERT_EQ(blob->blobcount, 3);
    EXPECT_EQ(atom_getfloat(blob->blob + 2), 3.f);
    if (bridge.device) {
      std::vector<std::string> &log = *bridge.device->log;
      bool told = false;
      // The search begins at log_start; a report made when the path was first set therefore does
      // not count.
      for (size_t i = log_start; i < log.size(); i++) told |= log[i] == "fileref_changed sample /snd/kick.wav";
      EXPECT_TRUE(told) << "the file reference is reported to the device";
    }
  }
  // Filled by everything() alone; tests that make their own boxes leave these null and must not
  // call scramble() or expect_back().
  ParamBox *a = nullptr, *b = nullptr, *s = nullptr, *blob = nullptr, *file = nullptr;
  HostBridge bridge;
  double now = 0;
  size_t log_start = 0;
};

TEST_F(HubSave, ValuesBlobsAndFileReferencesComeBackFromADictionary) {
  bridge = hostbridge_install(patcher, 64);
  everything();
  t_dictionary *d = dictionary_new();
  // The hub's methods answer null for success and -1 cast to a pointer for failure.
  ASSERT_EQ(object_method(hub(), S("saveparamstodictionary"), d), nullptr);
  double v = 0;
  EXPECT_EQ(dictionary_getfloat(d, S("a"), &v), 0);
  EXPECT_EQ(v, 10);
  EXPECT_FALSE(dictionary_hasentry(d, S("s"))) << "stored-only values go in the blob";
  t_object *blobs = nullptr, *files = nullptr;
  ASSERT_EQ(dictionary_getdictionary(d, S("blob"), &blobs), 0);
  EXPECT_TRUE(dictionary_hasentry((t_dictionary *)blobs, S("s")));
  EXPECT_TRUE(dictionary_hasentry((t_dictionary *)blobs, S("data")));
  ASSERT_EQ(dictionary_getdictionary(d, S("fileref"), &files), 0);
  t_symbol *path = nullptr;
  dictionary_getsym((t_dictionary *)files, S("sample"), &path);
  // gensym gives one symbol for each distinct text, so comparing the pointers compares the paths.
  EXPECT_EQ(path, S("/snd/kick.wav"));
  scramble();
  // Counted after scramble(), whose own sets may add records; any growth from here on would come
  // from the restore.
  size_t records = bridge.buffer->records->size();
  EXPECT_EQ(object_method(hub(), S("restoreparamsfromdictionary"), d), nullptr);
  expect_back();
  EXPECT_EQ(bridge.buffer->records->size(), records) << "a restore writes no automation record";
  object_free(d);
}

TEST_F(HubSave, TheSameThroughJson) {
  bridge = hostbridge_install(patcher, 64);
  everything();
  t_handle h = nullptr;
  ASSERT_EQ(object_method(hub(), S("saveparamstojson"), &h), nullptr);
  ASSERT_NE(h, nullptr);
  // The text is copied out because the handle is passed in again below and freed before the last
  // calls.
  std::string text = *h;
  EXPECT_NE(text.find("\"fileref\""), std::string::npos);
  EXPECT_EQ(object_method(hub(), S("saveparamstojson"), &h), (void *)-1) << "the handle must be empty";
  scramble();
  EXPECT_EQ(object_method(hub(), S("restoreparamsfromjson"), text.c_str()), nullptr);
  expect_back();
  sysmem_freehandle(h);
  // Three kinds of bad input are refused alike: valid JSON whose top is an array, an object cut
  // off before its value, and a null pointer.
  EXPECT_EQ(object_method(hub(), S("restoreparamsfromjson"), "[1, 2]"), (void *)-1) << "not a dictionary";
  EXPECT_EQ(object_method(hub(), S("restoreparamsfromjson"), "{\"a\": "), (void *)-1);
  EXPECT_EQ(object_method(hub(), S("restoreparamsfromjson"), nullptr), (void *)-1);
}

TEST_F(HubSave, OnlyFloatsWithoutStoredOnlyOrFileParameters) {
  ParamBox *x = param("x");
  param("y");
  gather();
  swap();
  set(x, 4);
  t_dictionary *d = dictionary_new();
  object_method(hub(), S("saveparamstodictionary"), d);
  // Both floats are saved though only x was set, and the count of 2 leaves no room for empty
  // sub-dictionaries.
  EXPECT_EQ(dictionary_getentrycount(d), 2);
  EXPECT_FALSE(dictionary_hasentry(d, S("blob")));
  EXPECT_FALSE(dictionary_hasentry(d, S("fileref")));
  object_free(d);
}

TEST_F(HubSave, BlobRoundsHalvesAwayFromZeroForIntegers) {
  ParamBox *up = param("up", 0, 1, 1), *down = param("down", 0, 1, 1);
  t_atom range[2];
  // The range reaches below zero so that -3 is an allowed result and clipping cannot hide the
  // rounding.
  atom_setlong(range, -10);
  atom_setlong(range + 1, 10);
  for (ParamBox *x : {up, down}) object_attr_setvalueof(x, S("_parameter_range"), 2, range);
  gather();
  swap();
  // Both signs are needed to tell the rules apart: rounding to even would give 2 and -2, and
  // adding a half and taking the floor would give 3 and -2. Only rounding away from zero gives 3
  // and -3.
  const char *json = "{\"up\": 2.5, \"down\": -2.5}";
  object_method(hub(), S("setblob"), json, (long)strlen(json) + 1);
  EXPECT_EQ(up->value, 3);
  EXPECT_EQ(down->value, -3);
  EXPECT_EQ(atom_gettype(up->blob), ATOM_FLOAT) << "the owner hears a number";
}

/* Mended: the host's data was parsed as if zero-terminated, past its size. */
TEST_F(HubSave, SetblobReadsExactlyItsSizeAndDropsWhatDoesNotParse) {
  ParamBox *v = param("v", 0, 1);
  gather();
  swap();
  // The first object takes exactly eight bytes and the second starts right behind it, so a reader
  // that runs on to the terminating zero would meet the 99 or fail to parse.
  const char raw[] = "{\"v\": 4}{\"v\": 99}";
  object_method(hub(), S("setblob"), raw, (long)8);
  EXPECT_EQ(v->value, 4) << "only the first eight bytes";
  // The array has room for the eight characters and no zero after them; the size is the only thing
  // that tells where the text ends.
  char unterminated[8];
  memcpy(unterminated, "{\"v\": 5}", 8);
  later();
  object_method(hub(), S("setblob"), unterminated, (long)sizeof unterminated);
  EXPECT_EQ(v->value, 5);
  later();
  object_method(hub(), S("setblob"), "{\"v\": ", (long)6);
  EXPECT_EQ(v->value, 5) << "a blob that does not parse changes nothing";
  // The failed parse must also leave the applying state, or the hub would go on as if a restore
  // were running.
  EXPECT_EQ(h()->applying, 0);
  // Null data with a size, and good data with size 0, both leave the value at 5.
  object_method(hub(), S("setblob"), nullptr, (long)5);
  object_method(hub(), S("setblob"), raw, (long)0);
  EXPECT_EQ(v->value, 5);
}

TEST_F(HubSave, GetblobGivesANewBufferAndDuringARestoreTheLastSetOne) {
  ParamBox *v = param("v", 0, 1);
  gather();
  swap();
  set(v, 6);
  char *data = nullptr;
  long size = 0;
  ASSERT_EQ(object_method(hub(), S("getblob"), &data, &size), nullptr);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(size, (long)strlen(data) + 1) << "the size counts the end";
  std::string first = data;
  ASSERT_EQ(object_method(hub(), S("getblob"), &data, &size), nullptr);
  EXPECT_EQ(first, data);
  object_method(hub(), S("beginrestore"));
  const char given[] = "{\"v\": 2}";
  // Inside the transaction this blob is held back: the box still has 6, yet getblob answers with
  // the text just given and not with one built from the current values.
  object_method(hub(), S("setblob"), given, (long)sizeof given);
  ASSERT_EQ(object_method(hub(), S("getblob"), &data, &size), nullptr);
  EXPECT_EQ(std::string(data, size - 1), "{\"v\": 2}");
  later();
  object_method(hub(), S("endrestore"));
  EXPECT_EQ(v->value, 2);
  later();
  object_method(hub(), S("blobtest"));
  EXPECT_EQ(v->value, 2);
}

TEST_F(HubSave, EndRestoreAppliesByKindAndTheInitialValueOnlyOnce) {
  ParamBox *auto1 = param("auto1"), *stored = param("stored", 0, 1), *hidden = param("hidden", 0, 2);
  object_attr_setlong(stored, S("_parameter_initial_enable"), 1);
  object_attr_setfloat(stored, S("_parameter_initial"), 42);
  gather();
  swap();
  set(auto1, 30);
  set(stored, 5);
  set(hidden, 8);
  // The value is 30 before and after the restore, so only the set counter can show that it was
  // applied again.
  long sets = auto1->setcount;

  // An empty dictionary names no parameter, so what happens to each one depends on its kind alone.
  t_dictionary *empty = dictionary_new();
  object_method(hub(), S("restoreparamsfromdictionary"), empty);
  EXPECT_EQ(auto1->value, 30) << "re-applied through its linear value";
  EXPECT_GT(auto1->setcount, sets);
  EXPECT_EQ(stored->value, 42) << "the initial value the first time";
  EXPECT_EQ(hidden->value, 8) << "hidden parameters are left alone";
  set(stored, 6);
  object_method(hub(), S("restoreparamsfromdictionary"), empty);
  EXPECT_EQ(stored->value, 6) << "the current value afterwards";
  object_free(empty);

  /* patcher-side sets wait for the end, but for hidden parameters */
  object_method(hub(), S("beginrestore"));
  EXPECT_TRUE(param_hub_is_restoring(hub()));
  set(auto1, 99);
  set(hidden, 77);
  EXPECT_EQ(auto1->value, 30);
  EXPECT_EQ(hidden->value, 77);
  // Index 0 is auto1, the only automated parameter here. It now has two waiting values, 99 from
  // the patcher and 50 from the host, and the later one stands after endrestore.
  param_hub_setautomationvalue(hub(), 0, 50, 0, 0, 0);
  EXPECT_EQ(auto1->value, 30) << "collected";
  object_method(hub(), S("endrestore"));
  EXPECT_EQ(auto1->value, 50);
}

TEST_F(HubSave, UnbalancedRestoresSaySo) {
  std::string out = stdout_of([&] { object_method(hub(), S("endrestore")); });
  EXPECT_EQ(out, "param hub restore -- end restore called without begin: THIS IS BAD\n");
  out = stdout_of([&] {
    object_method(hub(), S("beginrestore"));
    object_method(hub(), S("beginrestore"));
  });
  EXPECT_EQ(out, "param hub restore -- recursive restore: THIS IS BAD\n");
  // One end closes both begins: the nested call only prints its message and is not counted.
  object_method(hub(), S("endrestore"));
  EXPECT_FALSE(param_hub_is_restoring(hub()));
}

TEST_F(HubSave, SavedNamesAreAnsweredOnce) {
  t_dictionary *names = dictionary_new();
  // An entry holds the long name, the short name and the order, in that sequence, under the path
  // of the box.
  t_atom av[3];
  atom_setsym(av, S("cutoff"));
  atom_setsym(av + 1, S("cut"));
  atom_setlong(av + 2, 4);
  dictionary_appendatoms(names, S("sub::knob"), 3, av);
  object_method(hub(), S("restorefromdictionary"), names);
  // The dictionary is freed before the hub is asked, so the answer must not depend on it.
  object_free(names);
  t_atomarray *got = (t_atomarray *)object_method(hub(), S("getnamesforboxpath"), S("sub::knob"));
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(atomarray_getsize(got), 3);
  object_free(got);
  // The first answer used the entry up. The array it returned belongs to the caller, who frees it.
  EXPECT_EQ(object_method(hub(), S("getnamesforboxpath"), S("sub::knob")), nullptr);

  /* a placeholder remembers its box path */
  ParamBox *g = param("gain", 3);
  object_free(g);
  got = (t_atomarray *)object_method(hub(), S("getnamesforboxpath"), S("gain"));
  ASSERT_NE(got, nullptr);
  t_atom first;
  atomarray_getindex(got, 0, &first);
  EXPECT_EQ(atom_getsym(&first), S("gain"));
  object_free(got);
}

TEST_F(HubSave, ReloadedPatcherGivesItsBoxesTheirNamesBack) {
  ParamBox *g = param("g", 7);
  object_attr_setsym(g, S("_parameter_longname"), S("gain"));
  object_attr_setsym(g, S("_parameter_shortname"), S("Gn"));
  run_queue();
  t_dictionary *doc = dictionary_new();
  ASSERT_EQ(jpatcher_appendtodictionary((t_jpatcher *)patcher, doc), 0);
  t_object *inner = nullptr;
  t_dictionary *pd = doc;
  // The saved document may hold the patcher under a key of its own or be the patcher itself; both
  // forms are accepted.
  if (dictionary_getdictionary(doc, S("patcher"), &inner) == 0 && inner) pd = (t_dictionary *)inner;
  t_object *params = nullptr;
  ASSERT_EQ(dictionary_getdictionary(pd, S("parameters"), &params), 0);
  long ac = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(dictionary_getatoms((t_dictionary *)params, S("g"), &ac, &av), 0);
  ASSERT_EQ(ac, 3);
  EXPECT_EQ(atom_getsym(av), S("gain"));
  EXPECT_EQ(atom_getsym(av + 1), S("Gn"));
  EXPECT_EQ(atom_getlong(av + 2), 7);
  /* what the entry says wins over what the box carries */
  atom_setsym(av, S("volume"));
  atom_setsym(av + 1, S("Vol"));
  atom_setlong(av + 2, 2);
  // From here the entry says volume, Vol and 2 while the box was saved with gain, Gn and 7, so the
  // checks below show which source was used.
  dictionary_appendatoms((t_dictionary *)params, S("g"), 3, av);

  // A second patcher is used so that the names must come from the document and not from records in
  // the first one.
  t_object *again = test_patcher();
  ASSERT_EQ(jpatcher_pastefromdictionary((t_jpatcher *)again, doc), 0);
  run_queue();
  t_object *box = jpatcher_getboxfromid((t_jpatcher *)again, S("g"));
  ASSERT_NE(box, nullptr);
  ASSERT_NE(rec(box), nullptr);
  EXPECT_EQ(rec(box)->parameter_longname, S("volume"));
  EXPECT_EQ(rec(box)->parameter_shortname, S("Vol"));
  EXPECT_EQ(rec(box)->parameter_order, 2);
  object_free(again);
  object_free(doc);
}

}  // namespace
