/* statevault's state kept with its patcher: the binding settings saved in
   the box dictionary and restored on reopening before the first recall,
   "savemode" writes when the box goes, and the store handed to and taken
   from its parameter as a dictionary. */
#include <filesystem>
#include <string>

#include "files/io/dialogs.h"
#include "plugins/statevault/statevault.h"
#include "tests/files/file_fixture.h"
#include "tests/plugins/statevault_fixture.h"
#include "tests/support/param_fixture.h"

using svtest::Client;
using svtest::Store;
using svtest::settle;

namespace {

t_symbol *S(const char *s) { return gensym(s); }

t_object *load(t_dictionary *p) {
  t_atom a;
  atom_setobj(&a, p);
  return (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 1, &a);
}

// Looks through the boxes of this one patcher by scripting name and does not enter subpatchers.
// Gives the object inside the box, or nullptr when the name is not there.
t_object *object_named(t_object *p, const char *name) {
  for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b))
    if (jbox_get_varname(b) == S(name)) return jbox_get_object(b);
  return nullptr;
}

/* the box dictionary of the store, as the patcher saves it */
t_dictionary *saved_box(t_dictionary *doc, const char *text) {
  long ac = 0;
  t_atom *av = nullptr;
  t_dictionary *inner = nullptr;
  // Takes either form of the document, wrapped in a "patcher" dictionary or bare. The box returned
  // belongs to the document, so it must not be used once that is freed.
  if (dictionary_getdictionary(doc, S("patcher"), (t_object **)&inner) == 0 && inner) doc = inner;
  if (dictionary_getatoms(doc, S("boxes"), &ac, &av)) return nullptr;
  for (long i = 0; i < ac; i++) {
    t_dictionary *wrap = (t_dictionary *)atom_getobj(av + i), *box = nullptr;
    const char *t = nullptr;
    if (dictionary_getdictionary(wrap, S("box"), (t_object **)&box) == 0 && box &&
        dictionary_getstring(box, S("text"), &t) == 0 && t && std::string(t) == text)
      return box;
  }
  return nullptr;
}

// Takes the place of the save dialog: it counts each request and answers false, as if the user had
// cancelled, so no window opens and no file name is given.
struct CountingChooser : zek::FileChooser {
  int saves = 0;
  bool chooseOpen(const zek::OpenRequest &, std::string &) override { return false; }
  bool chooseSave(const zek::SaveRequest &, std::string &, std::string &, int &) override {
    saves++;
    return false;
  }
  bool chooseFolder(const zek::FolderRequest &, std::string &) override { return false; }
};

/* The recorder log as a store's answers. */
std::string said() {
  std::string out;
  for (const std::string &l : boxtest::log()) out += (out.empty() ? "" : "; ") + l.substr(2);
  boxtest::log().clear();
  return out;
}

// Clears the log first, so the result holds the answers to this one message and nothing recorded
// earlier.
std::string say(t_object *x, const char *text) {
  boxtest::log().clear();
  svtest::say(x, text);
  return said();
}

}  // namespace

class InPatcher : public svtest::StatevaultTest {};

TEST_F(InPatcher, SettingsSurviveReopeningBeforeTheFirstRecall) {
  svtest::client(patcher, "volume", 5);
  t_object *sub = svtest::subpatcher(patcher, "sub");
  svtest::client(sub, "level", 7);
  svtest::client(sub, "pan", 1);
  {
    Store s(patcher, "statevault keep @autorestore 0");
    settle();
    for (const char *m : {"alias sub::level lv", "priority volume 2", "interp sub::level thresh 0.3",
                          "interp sub::pan table curve", "active volume 0", "subscribe sub::pan volume"})
      s.run(m);
    t_dictionary *doc = dictionary_new();
    jpatcher_appendtodictionary((t_jpatcher *)patcher, doc);
    t_dictionary *box = saved_box(doc, "statevault keep @autorestore 0");
    ASSERT_NE(box, nullptr);
    long count = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(box, &count, &keys);
    std::string order;
    // Picks the five settings out of all the keys of the box, in saved order, and passes over the
    // rest.
    for (long i = 0; i < count; i++)
      if (std::string("alias priority interp active subscribe").find(keys[i]->s_name) != std::string::npos)
        order += std::string(order.empty() ? "" : " ") + keys[i]->s_name;
    dictionary_freekeys(box, count, keys);
    EXPECT_EQ(order, "alias priority interp active subscribe");
    t_dictionary *interp = nullptr;
    ASSERT_EQ(dictionary_getdictionary(box, S("interp"), (t_object **)&interp), 0);
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(interp, S("sub::level"), &ac, &av), 0);
    ASSERT_EQ(ac, 2);
    // The kind is saved as a number, 2 for thresh, with its argument behind it: "thresh 0.3"
    // becomes 2 and 0.3, while a table keeps its name as a symbol.
    EXPECT_EQ(atom_getlong(av), 2);
    EXPECT_FLOAT_EQ((float)atom_getfloat(av + 1), 0.3f);
    ASSERT_EQ(dictionary_getatoms(interp, S("sub::pan"), &ac, &av), 0);
    EXPECT_EQ(atom_getsym(av + 1), S("curve"));

    t_dictionary *inner = nullptr;
    dictionary_getdictionary(doc, S("patcher"), (t_object **)&inner);
    t_object *again = load(inner ? inner : doc);
    // box, interp and av point into this document and must not be used from here on; the reopened
    // patcher has to stand without it.
    object_free(doc);
    ASSERT_NE(again, nullptr);
    t_object *x = object_named(again, "keep");
    ASSERT_NE(x, nullptr);
    // The reopened store has no Store wrapper, so a recorder is hooked to its first outlet by hand
    // to catch the answers. It is not part of the patcher and is freed on its own, after the
    // patcher that feeds it.
    t_object *rec = (t_object *)boxtest::recorder_new(0);
    outlet_add(outlet_nth(x, 0), rec);
    settle();
    EXPECT_EQ(say(x, "getalias sub::level"), "alias sub::level lv");
    EXPECT_EQ(say(x, "getpriority volume"), "priority volume 2");
    EXPECT_EQ(say(x, "getinterp lv"), "interp lv thresh 0.3");
    EXPECT_EQ(say(x, "getinterp sub::pan"), "interp sub::pan table curve");
    EXPECT_EQ(say(x, "getactive volume"), "active volume 0");
    EXPECT_EQ(say(x, "getsubscriptionlist"), "subscriptionlist sub::pan; subscriptionlist volume; subscriptionlist done");
    object_free(again);
    freeobject(rec);
  }
}

TEST_F(InPatcher, SavemodeWritesWhenTheBoxGoes) {
  TempDir dir;
  path_setdefault(dir.id(), 0);
  CountingChooser chooser;
  // The chooser lives on this stack frame, so the previous one has to be put back before the test
  // returns. The store goes earlier, at the end of the inner block, while the counting chooser is
  // still in place.
  zek::FileChooser *before = zek::dialog_setchooser(&chooser);
  Client *a = svtest::client(patcher, "a", 1);
  {
    Store s(patcher, "statevault sm @autorestore 0 @savemode 3");
    settle();
    s.run("store 1");
    EXPECT_EQ(s.run("write sm"), "write sm.json 1");
    atom_setlong(a->value, 2);
    object_notify(a, S("modified"), nullptr);
    s.run("store 2");
    // Sends the message by hand, so the object stays alive and can be asked again. Slot 2 was
    // stored after the write, so there is something to save, and the file name is already known.
    object_method(s.x, S("freebang"));
    EXPECT_EQ(chooser.saves, 0);
    EXPECT_NE(dir.read("sm.json").find("\"2\""), std::string::npos) << "written again without a dialog";
    s.run("savemode 1");
    s.run("store 3");
    // The cancelled dialog leaves slot 3 unsaved, which is what gives savemode 2 something to
    // write below.
    object_method(s.x, S("freebang"));
    EXPECT_EQ(chooser.saves, 1) << "savemode 1 asks where";
    s.run("savemode 2");
    t_dictionary *d = dictionary_new();
    object_method(s.x, S("appendtodictionary"), d);
    object_free(d);
    EXPECT_NE(dir.read("sm.json").find("\"3\""), std::string::npos) << "savemode 2 writes with the patcher";
    object_method(s.x, S("freebang"));
    EXPECT_EQ(chooser.saves, 1) << "unchanged since: nothing to write";
  }
  zek::dialog_setchooser(before);
}

TEST_F(InPatcher, TheParameterCarriesTheWholeStore) {
  Client *a = svtest::client(patcher, "a", 4);
  Store s(patcher, "statevault pv @autorestore 0");
  settle();
  object_attr_setlong(s.x, S("parameter_enable"), 1);
  t_object *record = (t_object *)rec(s.x);
  ASSERT_NE(record, nullptr);
  s.run("store 1");
  // A zero count and a null pointer let the method allocate the atoms. The caller frees that
  // array, but the dictionary in it stays the store's.
  long ac = 0;
  t_atom *av = nullptr;
  ASSERT_EQ((long)object_method(s.x, S("getvalueof_ext"), &ac, &av, record), 0);
  ASSERT_EQ(ac, 1);
  t_object *first = (t_object *)atom_getobj(av);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(object_classname(first), S("dictionary"));
  sysmem_freeptr(av);
  ac = 0;
  av = nullptr;
  object_method(s.x, S("getvalueof_ext"), &ac, &av, record);
  EXPECT_EQ(atom_getobj(av), first) << "unchanged: the same held dictionary";
  sysmem_freeptr(av);
  EXPECT_EQ(((t_statevault *)s.x)->storechanged, 1) << "reading the parameter leaves the store changed (savemode still writes)";
  // A copy, because the store holds the first dictionary and the test needs its contents after
  // "clear".
  t_dictionary *keep = (t_dictionary *)object_clone(first);

  s.run("clear");
  EXPECT_EQ(s.run("getslotlist"), "slotlist");
  t_dictionary *foreign = dictionary_new();
  dictionary_appendlong(foreign, S("other"), 1);
  t_atom d;
  atom_setobj(&d, foreign);
  object_method(s.x, S("setvalueof_ext"), 1L, &d, record);
  EXPECT_EQ(s.run("getslotlist"), "slotlist") << "a dictionary without statevault changes nothing";
  object_free(foreign);
  atom_setobj(&d, keep);
  object_method(s.x, S("setvalueof_ext"), 1L, &d, record);
  EXPECT_EQ(s.run("getslotlist"), "slotlist 1");
  // Moved off 4 first, so that the 4 after the recall can come from the restored slot alone.
  atom_setlong(a->value, 0);
  s.run("recall 1");
  EXPECT_EQ(atom_getlong(a->value), 4);
  object_free(keep);
  object_attr_setlong(s.x, S("parameter_enable"), 0);
}
