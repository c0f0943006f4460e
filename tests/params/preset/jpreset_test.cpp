/* The preset box: slots stored from the boxes of its patcher (all of
   them, the included or all but the excluded), recalled by box id, the
   statevault link, the bubble grid and its gestures, the saved form,
   preset files and legacy slots. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "params/preset/jpreset_private.h"
#include "tests/support/box_fixture.h"
#include "tests/support/console_capture.h"
#include "tests/files/file_fixture.h"
#include "tests/support/replace_seam.h"
#include "tests/support/patcher_fixture.h"
#include "zek/zek.h"
#include "zek/zek_dictionary.h"
#include "zek/zek_jgraphics_image.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatchline.h"
#include "zek/zek_loadbang.h"
#include "zek/zek_preset.h"

namespace {

// Real preset boxes are built inside a test patcher next to small box classes registered here, and
// are driven by messages, attributes and direct calls. Results come back by two routes: log()
// holds what the fake boxes receive, and iobox_log() holds what recorder boxes get from the
// preset's outlets. Fixture registers the classes, empties both logs and makes the patcher before
// each test, so a test usually clears a log again just before the step it measures. Other checks
// read slot atoms, saved dictionaries, files on disk or pixels of an off-screen drawing.
t_symbol *S(const char *s) { return gensym(s); }

// The list is one static shared by all tests in the process, so entries survive from test to test
// until somebody clears them.
std::vector<std::string> &log() {
  static std::vector<std::string> l;
  return l;
}

/* A user-interface box that keeps one number and reports what it gets. */
struct Knob {
  // The box has to stay the first field, because a Knob pointer is cast to t_object and to t_jbox
  // throughout.
  t_jbox box;
  t_atom_long value;
};

// Logs as well as stores, so a recall shows up as "a int 1": the box id, the message, the number.
void knob_int(Knob *x, t_atom_long n) {
  x->value = n;
  log().push_back(std::string(x->box.b_id->s_name) + " int " + std::to_string((long)n));
}
// The knob's answer when a slot is being stored: it appends one int message with its number. The
// slot then holds five atoms such as "5 k1 knob int 7", where the leading 5 counts itself too.
void knob_preset(Knob *x) { preset_int((t_object *)x, x->value); }
void *knob_new(t_symbol *s, long ac, t_atom *av) {
  t_dictionary *d = (t_dictionary *)object_dictionaryarg(ac, av);
  auto *x = (Knob *)object_alloc(class_findbyname(S("box"), s));
  jbox_new(&x->box, 0, ac, av);
  x->box.b_firstin = (t_object *)x;
  inlet_new(x, nullptr);
  // Applies the @value given in the box text, and does so before jbox_ready declares the box
  // finished.
  if (d) attr_dictionary_process(x, d);
  jbox_ready(&x->box);
  return x;
}
void knob_free(Knob *x) { jbox_free(&x->box); }

/* A statevault stand-in: used slots 1 and 4, logs what it is sent. */
struct FakeVault {
  t_jbox box;
};
// The list goes out in newly allocated memory that nothing here keeps or frees. With slots 1 and 4
// reported as used, a recall of 3 has nothing to find.
void fv_used(FakeVault *, long *ac, t_atom **av) {
  *ac = 2;
  *av = (t_atom *)sysmem_newptr(2 * sizeof(t_atom));
  atom_setlong(*av, 1);
  atom_setlong(*av + 1, 4);
}
// Flattens a message to one line, so "store" with 2 logs as "vault store 2", and "delete" without
// arguments as "vault delete".
void fv_any(FakeVault *, t_symbol *s, long ac, t_atom *av) {
  std::string l = std::string("vault ") + s->s_name;
  for (long i = 0; i < ac; i++) l += " " + std::to_string((long)atom_getlong(av + i));
  log().push_back(l);
}
// The typed int method gets a bare number, so it is wrapped in an atom to be logged in the same
// form as the other messages.
void fv_int(FakeVault *x, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  fv_any(x, S("int"), 1, &a);
}
void *fv_new(t_symbol *s, long ac, t_atom *av) {
  t_dictionary *d = (t_dictionary *)object_dictionaryarg(ac, av);
  auto *x = (FakeVault *)object_alloc(class_findbyname(S("box"), s));
  jbox_new(&x->box, 0, ac, av);
  x->box.b_firstin = (t_object *)x;
  if (d) attr_dictionary_process(x, d);
  jbox_ready(&x->box);
  return x;
}
void fv_free(FakeVault *x) { jbox_free(&x->box); }

void classes() {
  // The static initialiser runs the registration once per process, however many tests call this.
  // The kernel is brought up first, since the classes are registered into it.
  static bool done = [] {
    zek_kernel_init();
    jpreset_initclass();
    t_class *k = class_new("knob", (method)knob_new, (method)knob_free, sizeof(Knob), nullptr, ATOM_VARIABLE, 0);
    k->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(k, 0);
    class_addmethod(k, (method)knob_int, "int", ATOM_LONG, 0);
    class_addmethod(k, (method)knob_preset, "preset", 0);
    // Binding the attribute to the struct field is what lets "@value 7" in a box's text set the
    // number without an int message, and so without a log entry.
    class_addattr(k, attr_offset_new("value", S("long"), 0, nullptr, nullptr, offsetof(Knob, value)));
    class_register(S("box"), k);
    t_class *v = class_new("fakevault", (method)fv_new, (method)fv_free, sizeof(FakeVault), nullptr, ATOM_VARIABLE, 0);
    v->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(v, 0);
    class_addmethod(v, (method)fv_used, "usedslotlist", ATOM_UNTYPED, 0);
    class_addmethod(v, (method)fv_int, "int", ATOM_LONG, 0);
    // One variable-argument handler serves all four messages, since a delete may arrive with a
    // slot number or with none.
    for (const char *m : {"store", "delete", "read", "write"}) class_addmethod(v, (method)fv_any, m, ATOM_VARIABLE, 0);
    class_register(S("box"), v);
    return true;
  }();
  (void)done;
}

// The text is passed as an argument to "%s", so a percent sign in it is not taken as a format.
t_object *add(t_object *p, const std::string &text) { return newobject_sprintf(p, "%s", text.c_str()); }

// The id matters most here: slots record it, recall looks the box up by it, and the log lines
// begin with it.
t_object *knob(t_object *p, const char *id, long value = 0) {
  return add(p, std::string("@zekclass knob @id ") + id + " @patching_rect 0 0 20 20 @value " +
                    std::to_string(value));
}

t_jpreset *preset(t_object *p, const char *extra = "") {
  return (t_jpreset *)add(p, std::string("@zekclass preset @id pre @patching_rect 0 0 100 40 ") + extra);
}

// Writes the field directly rather than sending int, which would add a line to the log.
void setvalue(t_object *k, long v) { ((Knob *)k)->value = v; }

std::string slot_text(t_jpreset *x, long n) {
  t_preobj *s = jpreset_slot(x, n);
  if (!s) return "<none>";
  long ac = 0;
  t_atom *av = nullptr;
  atomarray_getatoms(s->data, &ac, &av);
  std::string out = s->stored ? "" : "(empty) ";
  for (long i = 0; i < ac; i++) {
    if (i) out += " ";
    if (atom_gettype(av + i) == ATOM_LONG) out += std::to_string((long)atom_getlong(av + i));
    else if (atom_gettype(av + i) == ATOM_SYMBOL) out += atom_getsym(av + i)->s_name;
    else out += "?";
  }
  return out;
}

std::string all(ConsoleCapture &cap) {
  std::string out;
  for (const std::string &t : cap.texts()) out += t + "\n";
  return out;
}

// The caller owns the dictionary returned and has to free it.
t_dictionary *saved_slot(long number, long ac, t_atom *av) {
  t_dictionary *d = dictionary_new();
  dictionary_appendlong(d, S("number"), number);
  dictionary_appendatoms(d, S("data"), ac, av);
  return d;
}

struct Fixture : ::testing::Test {
  t_object *p = nullptr;
  void SetUp() override {
    classes();
    log().clear();
    iobox_log().clear();
    p = test_patcher();
  }
  // A test that frees the patcher itself must null p, or it would be freed twice here. The queue
  // is then serviced several times so that work deferred by one test does not run during the next.
  void TearDown() override {
    if (p) object_free(p);
    for (int i = 0; i < 4; i++) sched_dequeue();
  }
  // Goes through typedmess, as a message from a patch cord would, instead of calling the box's
  // function directly.
  void send(t_jpreset *x, const char *sel, long n) {
    t_atom a;
    atom_setlong(&a, n);
    typedmess((t_object *)x, S(sel), 1, &a);
  }
};

using PresetBox = Fixture;

TEST_F(PresetBox, SlotNumbersAndTheActiveSlot) {
  t_jpreset *x = preset(p);
  ASSERT_NE(x, nullptr);
  knob(p, "k1", 7);
  // The recorder hangs on outlet 1, which sends the number of a slot after it has been recalled.
  t_jbox *out = iobox(p, 0, 100, 20, 20, 1, 0, "rec");
  ASSERT_NE(cord(p, (t_jbox *)x, 1, out, 0), nullptr);

  // With nothing stored yet, 0 lands in slot 1 and makes it active. The clear with 0 that follows
  // empties that same slot and leaves no slot active.
  send(x, "store", 0);
  EXPECT_EQ(x->active, 1);
  EXPECT_EQ(slot_text(x, 1), "5 k1 knob int 7");
  send(x, "clear", 0);
  EXPECT_EQ(x->active, 0);
  EXPECT_EQ(slot_text(x, 1), "(empty) ");

  // Storing 3 grows the list to three slots, which sets the upper bound for the recall of 5 below.
  send(x, "store", 3);
  iobox_log().clear();
  send(x, "int", 5);
  EXPECT_TRUE(iobox_log().empty()) << "no slot 5 among 3";
  send(x, "int", 3);
  EXPECT_EQ(iobox_log(), (std::vector<std::string>{"rec 3"}));
  EXPECT_EQ(x->active, 3);
  iobox_log().clear();
  // 3.7 becomes 3 and recalls. 0.5 becomes 0, which is no slot, and the values of 1e12 size lie
  // far outside the list in either direction.
  for (double f : {3.7, 1e12, -1e12, 0.5}) {
    t_atom a;
    atom_setfloat(&a, f);
    typedmess((t_object *)x, S("float"), 1, &a);
  }
  EXPECT_EQ(iobox_log(), (std::vector<std::string>{"rec 3"})) << "3.7 truncates; the rest name no slot";

  // Both numbers are refused without growing the list, which stays at 3. 2048 is the highest slot
  // accepted, and storing it creates all the slots below it as well.
  for (long n : {2049L, -3L}) send(x, "store", n);
  EXPECT_EQ(linklist_getsize(x->slots), 3);
  send(x, "store", 2048);
  EXPECT_EQ(linklist_getsize(x->slots), 2048);
}

TEST_F(PresetBox, IncludeExcludeAndRecallOrder) {
  t_object *a = knob(p, "a", 1), *b = knob(p, "b", 2), *c = knob(p, "c", 3);
  t_jpreset *x = preset(p);
  /* exclude mode: everything but b, in patcher order */
  ASSERT_NE(cord(p, (t_jbox *)x, 2, (t_jbox *)b, 0), nullptr);
  send(x, "store", 1);
  std::string s1 = slot_text(x, 1);
  EXPECT_NE(s1.find("a knob int 1"), std::string::npos);
  EXPECT_NE(s1.find("c knob int 3"), std::string::npos);
  EXPECT_EQ(s1.find("b knob"), std::string::npos);

  /* include mode: only what outlet 0 reaches, in the order it reaches them */
  ASSERT_NE(cord(p, (t_jbox *)x, 0, (t_jbox *)c, 0), nullptr);
  // The cord from outlet 2 to b is still in place, so this also covers a box with both kinds of
  // cord: the included set decides.
  ASSERT_NE(cord(p, (t_jbox *)x, 0, (t_jbox *)a, 0), nullptr);
  send(x, "store", 2);
  std::string s2 = slot_text(x, 2);
  EXPECT_EQ(s2.find("b knob"), std::string::npos);
  EXPECT_NE(s2.find("a knob int 1"), std::string::npos);
  EXPECT_NE(s2.find("c knob int 3"), std::string::npos);

  // Zeroing the fields logs nothing, so the log compared below holds just what the recall sent.
  setvalue(a, 0), setvalue(c, 0);
  log().clear();
  send(x, "int", 2);
  /* replayed in stored order */
  std::vector<std::string> want;
  // The order in which outlet 0 reaches the two knobs is not fixed by the test. It is read from
  // the stored text, and the recall has to follow it.
  if (s2.find("a knob") < s2.find("c knob")) want = {"a int 1", "c int 3"};
  else want = {"c int 3", "a int 1"};
  EXPECT_EQ(log(), want);
}

TEST_F(PresetBox, RecallSkipsDeletedBoxesAndOtherClasses) {
  t_object *a = knob(p, "a", 1);
  t_object *b = knob(p, "b", 2);
  knob(p, "c", 3);
  t_jpreset *x = preset(p);
  send(x, "store", 1);
  object_free(b); /* the entry for b now names nothing */
  /* the entry for c claims another class */
  long ac = 0;
  t_atom *av = nullptr;
  // The atoms are edited in place through the returned pointer, so the change reaches the slot
  // without setting the array again.
  atomarray_getatoms(jpreset_slot(x, 1)->data, &ac, &av);
  // The class name directly follows the id in an entry, so "5 c knob int 3" turns into "5 c slider
  // int 3". The bound i + 2 < ac keeps the write to i + 1 inside the data.
  for (long i = 0; i + 2 < ac; i++)
    if (atom_gettype(av + i) == ATOM_SYMBOL && atom_getsym(av + i) == S("c")) atom_setsym(av + i + 1, S("slider"));
  log().clear();
  send(x, "int", 1);
  EXPECT_EQ(log(), (std::vector<std::string>{"a int 1"}));
  (void)a;
}

TEST_F(PresetBox, MalformedEntriesStopAtTheData) {
  ConsoleCapture cap;
  knob(p, "a", 1);
  t_jpreset *x = preset(p);
  struct Case {
    const char *name;
    std::vector<long> lengths; /* -1 marks the id atom */
  };
  /* entries: a good one, then one whose length word runs past the end */
  t_atom good[5], bad[2];
  // The entry carries 9 while the knob itself holds 1, so a logged 9 can only have come from the
  // slot data.
  atom_setlong(good, 5), atom_setsym(good + 1, S("a")), atom_setsym(good + 2, S("knob"));
  atom_setsym(good + 3, S("int")), atom_setlong(good + 4, 9);
  // The slot is built by hand instead of by a store, so its stored flag has to be set as well or
  // it would count as empty.
  t_preobj *s = jpreset_growto(x, 1);
  s->stored = 1;
  // The bad tail is only two atoms long. 40 claims far more than is there, 0 and -2 would keep a
  // reader from moving forward, and 2 fits exactly but leaves no room for a class or a message. In
  // each case the good entry before it must still be sent once.
  for (t_atom_long len : {(t_atom_long)40, (t_atom_long)0, (t_atom_long)-2, (t_atom_long)2}) {
    atom_setlong(bad, len), atom_setsym(bad + 1, S("a"));
    // Setting the atoms replaces the previous round's data, so each round starts from the good
    // five plus one bad tail.
    atomarray_setatoms(s->data, 5, good);
    atomarray_appendatoms(s->data, 2, bad);
    log().clear();
    send(x, "int", 1);
    EXPECT_EQ(log(), (std::vector<std::string>{"a int 9"})) << "length " << (long)len;
    t_dictionary *d = dictionary_new();
    // Saving walks the same entries as recalling, so it too has to get past the bad length and
    // still write the key.
    jpreset_jsave(x, x, d);
    EXPECT_TRUE(dictionary_hasentry(d, S("preset_data")));
    object_free(d);
  }
}

TEST_F(PresetBox, LinkedToAStatevault) {
  // The varname "sv" is what the statevault attribute refers to, not the id.
  add(p, "@zekclass fakevault @id vault @varname sv @patching_rect 200 0 20 20");
  t_jpreset *x = preset(p);
  t_jbox *out = iobox(p, 0, 100, 20, 20, 1, 0, "rec");
  cord(p, (t_jbox *)x, 1, out, 0);
  object_attr_setsym(x, S("statevault"), S("sv"));
  // The link is looked at only after the queue has been serviced, so that work deferred by the
  // attribute change has run.
  for (int i = 0; i < 4; i++) sched_dequeue();
  ASSERT_NE(x->linked, nullptr);
  EXPECT_EQ(x->linkname, S("sv"));
  // The rows run in order on one box and active carries over. The recall of 4 sets it, the unused
  // slot 3 and the store to 2 leave it at 4, and clearing 4 resets it to 0. Clearing -1 reaches
  // the vault as a delete without a number.
  struct Case {
    const char *sel;
    long n;
    std::vector<std::string> vault, out;
    long active;
  } cases[] = {
      {"int", 4, {"vault int 4"}, {"rec 4"}, 4},
      {"int", 3, {}, {}, 4},
      {"store", 2, {"vault store 2"}, {}, 4},
      {"clear", 4, {"vault delete 4"}, {}, 0},
      {"clear", -1, {"vault delete"}, {}, 0},
  };
  for (const Case &c : cases) {
    log().clear();
    iobox_log().clear();
    send(x, c.sel, c.n);
    EXPECT_EQ(log(), c.vault) << c.sel << " " << c.n;
    EXPECT_EQ(iobox_log(), c.out) << c.sel << " " << c.n;
    EXPECT_EQ(x->active, c.active) << c.sel << " " << c.n;
  }
  t_dictionary *d = dictionary_new();
  // While linked, the box saves the name of its vault in place of slot contents.
  jpreset_jsave(x, x, d);
  EXPECT_EQ(dict_text(d, "statevault"), "sv");
  EXPECT_EQ(dict_text(d, "preset_data"), "<missing>");
  object_free(d);

  object_attr_setsym(x, S("statevault"), S(""));
  for (int i = 0; i < 4; i++) sched_dequeue();
  EXPECT_EQ(x->linked, nullptr);
  // Slots may remain in the list after the link is gone, but none of them may still count as
  // stored.
  for (long n = 1; n <= linklist_getsize(x->slots); n++) EXPECT_FALSE(jpreset_slot(x, n)->stored) << n;
}

TEST_F(PresetBox, SavedAndLoadedWithThePatcher) {
  knob(p, "a", 11);
  t_object *b = knob(p, "b", 22);
  t_object *gone = knob(p, "gone", 33);
  t_jpreset *x = preset(p);
  send(x, "store", 2);
  // Freed after the store, so slot 2 still has an entry for a box that will not be in the saved
  // patcher.
  object_free(gone);
  t_dictionary *saved = dictionary_new();
  jpatcher_appendtodictionary((t_jpatcher *)p, saved);
  // The original patcher goes away before the rebuild, so what is found below comes from the
  // dictionary alone.
  object_free(p);
  p = nullptr;
  (void)b;

  // Empties the queue first, so that the later dequeue runs only what the rebuilt patcher adds.
  loadbang_clearqueue();
  t_atom a;
  atom_setobj(&a, saved);
  p = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 1, &a);
  loadbang_dequeue();
  // The dictionary is kept until the patcher is built and its loadbangs have run.
  object_free(saved);
  ASSERT_NE(p, nullptr);
  t_jpreset *y = (t_jpreset *)jbox_get_object(jpatcher_getboxfromid((t_jpatcher *)p, S("pre")));
  ASSERT_NE(y, nullptr);
  std::string s = slot_text(y, 2);
  // The entry of the freed box comes back marked invalid instead of being dropped, and the recall
  // below passes over it.
  EXPECT_NE(s.find("<invalid>"), std::string::npos) << s;
  EXPECT_FALSE(jpreset_slot(y, 1)->stored);
  log().clear();
  send(y, "int", 2);
  // Sorted because the order of the boxes in the rebuilt patcher is not what is being tested.
  std::sort(log().begin(), log().end());
  EXPECT_EQ(log(), (std::vector<std::string>{"a int 11", "b int 22"}));
}

TEST_F(PresetBox, NothingStoredSavesNoKey) {
  t_jpreset *x = preset(p);
  t_dictionary *d = dictionary_new();
  jpreset_jsave(x, x, d);
  EXPECT_EQ(dict_text(d, "preset_data"), "<missing>");
  object_free(d);
}

TEST_F(PresetBox, PresetDataFromDictionariesIsBounded) {
  ConsoleCapture cap;
  knob(p, "a", 1);
  t_jpreset *x = preset(p);
  t_atom data[5];
  atom_setlong(data, 5), atom_setsym(data + 1, S("a")), atom_setsym(data + 2, S("knob"));
  atom_setsym(data + 3, S("int")), atom_setlong(data + 4, 4);
  t_atom list[4];
  // Of the four saved slots only number 3 is usable: 5000 is over the limit, 0 is below the first
  // slot, and 2 has no atoms. The list therefore ends at three.
  atom_setobj(list, saved_slot(3, 5, data));
  atom_setobj(list + 1, saved_slot(5000, 5, data));
  atom_setobj(list + 2, saved_slot(0, 5, data));
  atom_setobj(list + 3, saved_slot(2, 0, data));
  object_attr_setvalueof(x, S("preset_data"), 4, list);
  // The dictionaries are freed before the slot is read, so the box must hold its own copy of the
  // data.
  for (t_atom &a : list) object_free(atom_getobj(&a));
  EXPECT_NE(all(cap).find("above 2048"), std::string::npos) << all(cap);
  EXPECT_EQ(linklist_getsize(x->slots), 3);
  EXPECT_EQ(slot_text(x, 3), "5 a knob int 4");
}

/* ---- files ---- */

std::string tmpfile(const char *name) {
  return std::string(testing::TempDir()) + name;
}

/* A preset file is replaced whole: under a full, read-only or failing
   disk the old one stays and the box says it could not write. */
TEST_F(PresetBox, AWriteUnderTheSeamKeepsTheOldFile) {
  knob(p, "a", 1);
  t_jpreset *x = preset(p);
  for (long n = 1; n <= 200; n++) {
    setvalue(jbox_get_object(jpatcher_getboxfromid((t_jpatcher *)p, S("a"))), n);
    send(x, "store", n);
  }
  TempDir dir;
  std::string file = dir.file("seam.json");
  t_atom arg;
  atom_setsym(&arg, S(file.c_str()));
  // The function passed in performs the write and reports whether the file now differs from the
  // bytes it held before.
  seam_check(file, [&] {
    typedmess((t_object *)x, S("write"), 1, &arg);
    return seam_read(file) != seam_old_bytes();
  }, "preset: could not write", false);
}

TEST_F(PresetBox, WriteOneSlotAndReadItIntoAnotherBox) {
  ConsoleCapture cap;
  knob(p, "a", 1);
  t_jpreset *x = preset(p);
  for (long n = 1; n <= 5; n++) {
    // Slot n holds ten times its number, so a 30 turning up later identifies slot 3.
    setvalue(jbox_get_object(jpatcher_getboxfromid((t_jpatcher *)p, S("a"))), 10 * n);
    send(x, "store", n);
  }
  std::string file = tmpfile("three.json");
  t_atom args[2];
  atom_setlong(args, 3);
  atom_setsym(args + 1, S(file.c_str()));
  // A number ahead of the path restricts the write to that single slot.
  typedmess((t_object *)x, S("write"), 2, args);
  std::ifstream in(file);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_NE(ss.str().find("\"preset_data\""), std::string::npos) << ss.str();
  EXPECT_EQ(ss.str().find("\"number\" : 1"), std::string::npos) << ss.str();

  /* another box with slots 1..5 */
  t_object *q = test_patcher();
  // The second patcher needs a knob with the same id, "a", because the entries in the file refer
  // to their box by id.
  t_dictionary *kd = box_dict("@zekclass knob @id a @patching_rect 0 0 20 20 @value 0");
  t_atom ka, rv;
  atom_setobj(&ka, kd);
  object_method_typed(q, S("newobject"), 1, &ka, &rv);
  object_free(kd);
  t_jpreset *y = (t_jpreset *)add(q, "@zekclass preset @id pre2 @patching_rect 0 0 100 40");
  // All five slots of the second box hold 0. After the read, slot 3 has 30 and slot 2 still 0, so
  // reading replaces the slots named in the file and leaves the others.
  for (long n = 1; n <= 5; n++) send(y, "store", n);
  atom_setsym(args, S(file.c_str()));
  typedmess((t_object *)y, S("read"), 1, args);
  EXPECT_EQ(slot_text(y, 3), "5 a knob int 30");
  EXPECT_EQ(slot_text(y, 2), "5 a knob int 0");
  // The fixture only knows p, so this second patcher is freed here.
  object_free(q);
  std::remove(file.c_str());
}

TEST_F(PresetBox, ReadRefusesWhatIsNotJson) {
  ConsoleCapture cap;
  t_jpreset *x = preset(p);
  std::string file = tmpfile("old.txt");
  {
    // The stream lives in its own block, so it is closed and flushed before the box reads the
    // file.
    std::ofstream out(file);
    out << "max v2;\n";
  }
  t_atom a;
  atom_setsym(&a, S(file.c_str()));
  typedmess((t_object *)x, S("read"), 1, &a);
  EXPECT_NE(all(cap).find("importing old preset files not implemented"), std::string::npos) << all(cap);
  atom_setsym(&a, S("/no/such/preset.json"));
  typedmess((t_object *)x, S("read"), 1, &a);
  EXPECT_NE(all(cap).find("preset: file /no/such/preset.json not found"), std::string::npos) << all(cap);
  // Neither failed read may leave a slot behind.
  EXPECT_EQ(linklist_getsize(x->slots), 0);
  std::remove(file.c_str());
}

TEST_F(PresetBox, LegacyTextSlotsConvert) {
  ConsoleCapture cap;
  classes();
  // The doubled backslash puts an escaped semicolon into the text, which separates entries inside
  // the slot's message instead of ending the message.
  const char *text =
      "#N vpatcher 10 10 300 200;"
      "#P user knob 20 20 20 20;"
      "#N vpreset 5;"
      "#X append 1 0 1 knob 20 20 int 7 \\; 9 a b c int 1 \\; 0 x y \\;;"
      "#P preset 50 50 100 40;"
      "#P pop;";
  t_binbuf *b = binbuf_new();
  // binbuf_text takes the address of a char pointer, so it gets a separate cursor and text keeps
  // pointing at the start for strlen.
  char *cursor = (char *)text;
  ASSERT_EQ(binbuf_text(b, &cursor, (long)strlen(text)), 0);
  loadbang_clearqueue();
  t_object *q = (t_object *)binbuf_make(b, 0, nullptr, nullptr);
  freeobject((t_object *)b);
  // The call may not hand back the patcher itself; in that case the most recently created one is
  // used.
  if (!q || object_classname(q) != S("jpatcher")) q = g_zek_newest;
  ASSERT_NE(q, nullptr);
  loadbang_dequeue();
  t_jpreset *x = nullptr;
  // The old text gives the preset no id, so the box is found by its class name.
  for (t_object *box = jpatcher_get_firstobject(q); box; box = jbox_get_nextobject(box))
    if (object_classname(box) == S("preset")) x = (t_jpreset *)box;
  ASSERT_NE(x, nullptr);
  typedmess((t_object *)x, S("loadbang"), 0, nullptr);
  std::string s = slot_text(x, 1);
  // The entry that names no existing box keeps its message, but both its id and its class read as
  // invalid.
  EXPECT_NE(s.find("<invalid> <invalid> int 1"), std::string::npos) << s;
  EXPECT_NE(s.find("knob int 7"), std::string::npos) << s;
  object_free(q);
}

/* ---- drawing and mouse ---- */

TEST_F(PresetBox, GridAndSlotUnderAPoint) {
  t_jpreset *x = preset(p);
  // At a pitch of 12, a 100 by 40 box holds 8 columns and 3 rows. Point (5,15) is in the second
  // row, so slot 9. Points beyond the last column or row are clamped, which puts (500,500) in slot
  // 24.
  struct Case {
    double px, py;
    long slot;
  } cases[] = {{0, 0, 1}, {5, 5, 1}, {15, 5, 2}, {99, 5, 8}, {5, 15, 9}, {99, 39, 24}, {500, 500, 24}};
  for (const Case &c : cases) EXPECT_EQ(jpreset_slot_at(x, 100, 40, c.px, c.py), c.slot) << c.px << "," << c.py;
}

t_jrgba pixel(t_jsurface *s, double x, double y) {
  t_jrgba c;
  jgraphics_image_surface_get_pixel(s, (long)x, (long)y, &c);
  return c;
}

// Compares colour channels only, not alpha, with a tolerance because bubbles are shaded and their
// edges blended.
bool near(const t_jrgba &a, const t_jrgba &b, double tol = 0.12) {
  return std::abs(a.red - b.red) < tol && std::abs(a.green - b.green) < tol && std::abs(a.blue - b.blue) < tol;
}

// Fills the background before the box draws, so a pixel the box did not touch reads as bgcolor.
// The caller destroys the returned surface.
t_jsurface *draw(t_jpreset *x, double w, double h) {
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, (long)w, (long)h);
  t_jgraphics *g = jgraphics_create(s);
  jgraphics_set_source_jrgba(g, &x->bgcolor);
  jgraphics_rectangle(g, 0, 0, w, h);
  jgraphics_fill(g);
  jpreset_draw(x, g, w, h);
  jgraphics_destroy(g);
  return s;
}

/* centre of slot n's bubble with the defaults */
double cx(long n) { return ((n - 1) % 8) * 12 + 3 + 4.5; }
// Each row is 12 high, after a margin of 3 and half a bubble of 4.5: slot 9 is in row 1, so its
// centre is at 12 + 7.5 = 19.5.
double cy(long n) { return ((n - 1) / 8) * 12 + 3 + 4.5; }

TEST_F(PresetBox, BubblesShowSlotStates) {
  knob(p, "a", 1);
  t_jpreset *x = preset(p);
  send(x, "store", 2);
  send(x, "store", 3);
  // The recall makes slot 3 the active one, so it takes other colours than slot 2, which is merely
  // stored.
  send(x, "int", 3);
  t_jsurface *s = draw(x, 100, 40);
  // Each expected colour is the midpoint of two shades, since the sample is taken at the bubble's
  // centre: (0.8 + 0.41) / 2 gives 0.605.
  t_jrgba stored = {(0.8 + 0.41) / 2, (0.8 + 0.41) / 2, (0.8 + 0.41) / 2, 1};
  t_jrgba active = {(0.79 + 0.55) / 2, (0.83 + 0.568) / 2, (1 + 0.82) / 2, 1};
  EXPECT_TRUE(near(pixel(s, cx(1), cy(1)), x->emptycolor));
  EXPECT_TRUE(near(pixel(s, cx(2), cy(2)), stored));
  EXPECT_TRUE(near(pixel(s, cx(3), cy(3)), active));
  EXPECT_TRUE(near(pixel(s, cx(24), cy(24)), x->emptycolor));
  // Eight columns of 12 after the margin of 3 end at x = 99, so this corner lies past the grid.
  EXPECT_TRUE(near(pixel(s, 99, 39), x->bgcolor)) << "no bubble past the grid";
  jgraphics_surface_destroy(s);

  /* too narrow for one bubble: nothing but the background */
  s = draw(x, 10, 40);
  EXPECT_TRUE(near(pixel(s, 5, 7), x->bgcolor));
  jgraphics_surface_destroy(s);
}

TEST_F(PresetBox, HoverRingAndNumber) {
  t_jpreset *x = preset(p);
  jpreset_mousemove(x, nullptr, {cx(8), cy(8)}, 0);
  EXPECT_EQ(x->hover, 8);
  t_jsurface *s = draw(x, 100, 40);
  /* the ring just outside the last bubble of the row */
  EXPECT_FALSE(near(pixel(s, cx(8), cy(8) - 5.5), x->bgcolor, 0.05));
  /* the number goes left of the last bubble: something drawn there, nothing right of it */
  bool inked = false;
  // Slot 8 is centred at x = 91.5, so the scan covers 77.5 up to 85.5, left of the bubble.
  for (double px = cx(8) - 14; px < cx(8) - 6; px++)
    for (double py = 2; py < 14; py++)
      if (near(pixel(s, px, py), x->textcolor, 0.15)) inked = true;
  EXPECT_TRUE(inked);
  jgraphics_surface_destroy(s);

  // Turning showtrack off removes only the number; the ring has to remain.
  object_attr_setlong(x, S("showtrack"), 0);
  s = draw(x, 100, 40);
  EXPECT_FALSE(near(pixel(s, cx(8), cy(8) - 5.5), x->bgcolor, 0.05)) << "the ring stays";
  bool any = false;
  // The same area is scanned with a tighter tolerance, so shaded bubble pixels are not mistaken
  // for text.
  for (double px = cx(8) - 14; px < cx(8) - 6; px++)
    for (double py = 2; py < 14; py++)
      if (near(pixel(s, px, py), x->textcolor, 0.05)) any = true;
  EXPECT_FALSE(any) << "no number";
  jgraphics_surface_destroy(s);

  jpreset_mouseleave(x, nullptr, {0, 0}, 0);
  EXPECT_EQ(x->hover, 0);
}

TEST_F(PresetBox, MouseGestures) {
  knob(p, "a", 1);
  t_jpreset *x = preset(p);
  t_jbox *rec = iobox(p, 0, 100, 20, 20, 1, 0, "recalled");
  t_jbox *sto = iobox(p, 0, 200, 20, 20, 1, 0, "stored");
  cord(p, (t_jbox *)x, 1, rec, 0);
  cord(p, (t_jbox *)x, 3, sto, 0);
  // These are modifier bits, combined with | for the gesture that clears.
  enum { SHIFT = 2, OPTION = 8 };
  // The rows depend on each other: the first click finds slot 1 empty, the shift-click stores it,
  // the next click can then recall it, and the last row clears it again.
  struct Case {
    const char *what;
    long slot, mods;
    std::vector<std::string> out;
    bool stored_after;
  } cases[] = {
      {"plain click on an empty bubble", 1, 0, {}, false},
      {"shift-click stores on release", 1, SHIFT, {"stored 1"}, true},
      {"plain click recalls", 1, 0, {"recalled 1"}, true},
      {"shift-option clears", 1, SHIFT | OPTION, {}, false},
  };
  for (const Case &c : cases) {
    iobox_log().clear();
    t_pt pt = {cx(c.slot), cy(c.slot)};
    jpreset_mousedown(x, nullptr, pt, c.mods);
    // A shift press only marks the bubble. The store waits for the release, so the pressed state
    // can be drawn and the outlets checked in between.
    if (c.mods == SHIFT) {
      EXPECT_EQ(x->clicked, c.slot);
      t_jsurface *s = draw(x, 100, 40);
      t_jrgba clicked = {(0.68 + 0.576) / 2, (0.937 + 0.733) / 2, (0.658 + 0.514) / 2, 1};
      EXPECT_TRUE(near(pixel(s, cx(c.slot), cy(c.slot)), clicked)) << "pressed bubble in the clicked colours";
      jgraphics_surface_destroy(s);
      EXPECT_TRUE(iobox_log().empty()) << "nothing stored before the release";
    }
    jpreset_mouseup(x, nullptr, pt, c.mods);
    EXPECT_EQ(iobox_log(), c.out) << c.what;
    EXPECT_EQ(jpreset_slot_stored(jpreset_slot(x, c.slot)), c.stored_after) << c.what;
    // The mark has to be gone after each release, or the bubble would go on being drawn as
    // pressed.
    EXPECT_EQ(x->clicked, 0) << c.what;
  }
}

}  // namespace
