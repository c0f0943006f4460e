/* autobinder: values by name through the get messages and the dynamic
   attributes, the saved values restored in descending name order, the
   include and exclude cords, names that come and go, two autobinders
   handing a name over through their shared exclusion table, and a
   statevault storing the bound boxes. */
#include <cstddef>
#include <string>
#include <vector>

#include "tests/plugins/statevault_fixture.h"

using svtest::settle;

namespace {

t_symbol *S(const char *s) { return gensym(s); }

/* An autobinder box; every outlet records ("0:" include .. "3:" dumpout). */
struct Binder {
  t_object *box = nullptr;
  t_object *x = nullptr;
  std::vector<boxtest::Recorder *> recs;
  // The id lets two autobinders stand in one patcher. If the box cannot be made, x stays null and
  // no recorder is attached.
  Binder(t_object *p, const char *text, const char *id = "ab") {
    box = (t_object *)newobject_sprintf(p, "@zekclass newobj @text \"%s\" @id %s @patching_rect 200 0 60 20", text, id);
    x = box ? jbox_get_object(box) : nullptr;
    if (!x) return;
    // The loop starts at 2, so the log holds what leaves outlets 2 and 3. The number given to the
    // recorder is the prefix seen in the tests: "2:bang" was passed on, "3:volume 5" is an answer.
    for (long i = 2; i < 4; i++) {
      boxtest::Recorder *r = boxtest::recorder_new(i);
      outlet_add(outlet_nth(x, i), &r->ob);
      recs.push_back(r);
    }
  }
  ~Binder() {
    // The box goes before the recorders, since its outlets are still connected to them until it is
    // freed.
    if (box) object_free(box);
    for (auto *r : recs) freeobject(&r->ob);
  }
  // Clears the log first, so output left from binding or an earlier settle() is not taken for the
  // answer. Several messages are joined in the order they were logged: getstate gives "3:pan 2;
  // 3:volume 5".
  std::string run(const char *text) {
    boxtest::log().clear();
    svtest::say(x, text);
    std::string out;
    for (const std::string &l : boxtest::log()) out += (out.empty() ? "" : "; ") + l;
    boxtest::log().clear();
    return out;
  }
};

/* A box with a value and no binding record of its own, as most user
   interface boxes are: only an autobinder makes it a client. */
struct Plain {
  t_jbox box;
  long count;
  t_atom value[8];
  t_atom_long speed;
};
t_zek_err plain_get(Plain *x, long *ac, t_atom **av) {
  char alloc = 0;
  // Asks for at least one atom, so an empty value still gets an array; the true count is written
  // after the copy. The array belongs to the caller, who frees it.
  if (atom_alloc_array(x->count ? x->count : 1, ac, av, &alloc)) return -1;
  for (long i = 0; i < x->count; i++) (*av)[i] = x->value[i];
  *ac = x->count;
  return 0;
}
t_zek_err plain_set(Plain *x, long ac, t_atom *av) {
  // Cut to the eight atoms the struct has room for: a list of ten keeps its first eight.
  x->count = ac < 8 ? ac : 8;
  for (long i = 0; i < x->count; i++) x->value[i] = av[i];
  return 0;
}
void *plain_new(t_symbol *, long ac, t_atom *av);
void plain_free(Plain *x) { jbox_free(&x->box); }
t_class *plain_class() {
  // Built and registered on the first call; later calls return the same class.
  static t_class *c = [] {
    t_class *k = class_new("abplain", (method)plain_new, (method)plain_free, sizeof(Plain), nullptr, ATOM_VARIABLE, 0);
    jbox_initclass(k, 0);
    class_addmethod(k, (method)plain_get, "getvalueof", ATOM_UNTYPED, 0);
    class_addmethod(k, (method)plain_set, "setvalueof", ATOM_UNTYPED, 0);
    // The one attribute the class itself declares. The greedy test finds it as "volume::speed",
    // while those of the box layer stay out.
    class_addattr(k, attr_offset_new("speed", gensym("long"), 0, nullptr, nullptr, offsetof(Plain, speed)));
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}
void *plain_new(t_symbol *, long ac, t_atom *av) {
  Plain *x = (Plain *)object_alloc(plain_class());
  jbox_new(&x->box, JBOX_DRAWFIRSTIN, ac, av);
  x->box.b_firstin = (t_object *)x;
  if (t_dictionary *d = (t_dictionary *)object_dictionaryarg(ac, av)) attr_dictionary_process(x, d);
  // Set whatever the dictionary holds: a box read back from a saved patcher starts at a single 0,
  // so another value there must have come from elsewhere.
  x->count = 1;
  atom_setlong(x->value, 0);
  jbox_ready(&x->box);
  return x;
}
Plain *plain(t_object *p, const char *name, long v) {
  // Registers the class before the box is asked for by its name.
  plain_class();
  Plain *c = (Plain *)newobject_sprintf(p, "@zekclass abplain @varname %s @patching_rect 0 0 20 20", name);
  // Written straight into the struct, not through setvalueof.
  if (c) atom_setlong(c->value, v);
  return c;
}

/* a cord as scripting makes it, which tells the source box */
void connect(t_object *p, const char *from, long outlet, const char *to, long inlet) {
  // For connect(patcher, "cords", 1, "pan", 0) the patcher gets "script connect cords 1 pan 0".
  // Both boxes are found by scripting name, so each needs one.
  t_atom av[5];
  atom_setsym(av, S("connect"));
  atom_setsym(av + 1, S(from));
  atom_setlong(av + 2, outlet);
  atom_setsym(av + 3, S(to));
  atom_setlong(av + 4, inlet);
  object_method_typed(p, S("script"), 5, av, nullptr);
}

std::string errors_of(ConsoleCapture &c) {
  std::string out;
  for (const std::string &t : c.texts()) out += (out.empty() ? "" : " | ") + t;
  return out;
}

class Autobinder : public svtest::StatevaultTest {
 protected:
  void SetUp() override {
    // The base goes first, as the boxes are made in its patcher. The tests count on these starting
    // values, volume 5 and pan 2.
    svtest::StatevaultTest::SetUp();
    volume = plain(patcher, "volume", 5);
    pan = plain(patcher, "pan", 2);
  }
  Plain *volume = nullptr, *pan = nullptr;
};

}  // namespace

TEST_F(Autobinder, BindsNamedBoxesAndAnswersByName) {
  Binder ab(patcher, "autobinder group");
  settle();
  EXPECT_EQ(ab.run("getvolume"), "3:volume 5");
  EXPECT_EQ(ab.run("getnothing"), "2:getnothing") << "unbound: passed out";
  EXPECT_EQ(ab.run("getattributes"), "3:attributes pan volume");
  EXPECT_EQ(ab.run("getstate"), "3:pan 2; 3:volume 5");
  // A bound name with an argument sets the box's value, so the attribute read at the end of this
  // test gives 9 and no longer 5.
  ab.run("volume 9");
  EXPECT_EQ(atom_getlong(volume->value), 9);
  EXPECT_EQ(ab.run("7"), "2:int 7");
  EXPECT_EQ(ab.run("bang"), "2:bang");
  EXPECT_EQ(ab.run("other 1 2"), "2:other 1 2");
  long ac = 0;
  t_atom *av = nullptr;
  EXPECT_EQ((long)object_method(ab.x, S("ap_getvalueof"), S("pan"), &ac, &av), 0);
  EXPECT_EQ(atom_getlong(av), 2);
  sysmem_freeptr(av);
  EXPECT_EQ((long)object_method(ab.x, S("ap_getvalueof"), S("nobody"), &ac, &av), -1);
  EXPECT_EQ(object_attr_getlong(ab.x, S("volume")), 9) << "each name is an attribute";
}

TEST_F(Autobinder, TypeWordNamesAreIgnored) {
  Binder ab(patcher, "autobinder long");
  settle();
  t_symbol *name = object_attr_getsym(ab.x, S("name"));
  // Checked first, because an empty name would also differ from "long".
  ASSERT_TRUE(name && *name->s_name);
  EXPECT_NE(name, S("long"));
  EXPECT_EQ(jbox_get_varname(ab.box), name);
}

TEST_F(Autobinder, ValuesSavedInThePatcherComeBackInDescendingOrder) {
  t_dictionary *doc = dictionary_new();
  {
    // The binder lives in this inner scope: the patcher is written to doc while it still exists,
    // and it is gone before the copy is opened.
    Binder ab(patcher, "autobinder keep");
    settle();
    t_dictionary *d = dictionary_new();
    object_method(ab.x, S("appendtodictionary"), d);
    t_dictionary *restore = nullptr;
    ASSERT_EQ(dictionary_getdictionary(d, S("restore"), (t_object **)&restore), 0);
    EXPECT_EQ(dictionary_getentrycount(restore), 2);
    object_free(d);
    jpatcher_appendtodictionary((t_jpatcher *)patcher, doc);
  }
  t_dictionary *inner = nullptr;
  dictionary_getdictionary(doc, S("patcher"), (t_object **)&inner);
  /* the reopened patcher's boxes start at 0; the saved values come back */
  t_atom a;
  // The saved patcher may sit under a "patcher" key or be doc itself; either is accepted.
  atom_setobj(&a, inner ? inner : doc);
  boxtest::log().clear();
  t_object *again = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 1, &a);
  ASSERT_NE(again, nullptr);
  t_object *v = nullptr, *abx = nullptr;
  for (t_object *b = jpatcher_get_firstobject(again); b; b = jbox_get_nextobject(b)) {
    if (jbox_get_varname(b) == S("volume")) v = jbox_get_object(b);
    if (jbox_get_varname(b) == S("keep")) abx = jbox_get_object(b);
  }
  ASSERT_TRUE(v && abx);
  // Zeroed before settle(), so the 5 checked below can only be the restored value. The recorder is
  // attached before it too, to catch what the restore sends.
  atom_setlong(((Plain *)v)->value, 0);
  boxtest::Recorder *r = boxtest::recorder_new(3);
  outlet_add(outlet_nth(abx, 3), &r->ob);
  settle();
  EXPECT_EQ(atom_getlong(((Plain *)v)->value), 5);
  std::string out;
  for (const std::string &l : boxtest::log()) out += l + ";";
  EXPECT_NE(out.find("3:restore"), std::string::npos) << out;
  object_free(again);
  freeobject(&r->ob);
  object_free(doc);
}

TEST_F(Autobinder, LegacyChunksFillTheirRecordAndNothingPastIt) {
  Binder ab(patcher, "autobinder chunks");
  ConsoleCapture console;
  // The numbers are the record's length, the chunk's offset, then its atoms. The first two chunks
  // fill 7 8 9. The third would put two atoms at offset 2 of a record of 3, so it is dropped whole
  // and slot 2 keeps 9, not 1.
  ab.run("prestore volume 3 0 7");
  ab.run("prestore volume 3 1 8 9");
  ab.run("prestore volume 3 2 1 1");
  EXPECT_NE(errors_of(console).find("does not fit"), std::string::npos);
  settle();
  EXPECT_EQ(volume->count, 3);
  EXPECT_EQ(atom_getlong(volume->value + 2), 9) << "the chunk past the record was dropped";
}

TEST_F(Autobinder, CordsIncludeAndExclude) {
  Binder ab(patcher, "autobinder cords");
  settle();
  // Outlet 1 excludes its target, outlet 0 includes it.
  connect(patcher, "cords", 1, "pan", 0);
  settle();
  EXPECT_EQ(ab.run("getattributes"), "3:attributes volume") << "excluded by its cord";
  connect(patcher, "cords", 0, "volume", 0);
  settle();
  EXPECT_EQ(ab.run("getattributes"), "3:attributes volume");
  // Including volume leaves the same list as excluding pan did, so a new named box is needed to
  // tell the two modes apart.
  Plain *late = plain(patcher, "late", 1);
  settle();
  EXPECT_EQ(ab.run("getattributes"), "3:attributes volume") << "include mode: a new name is not taken";
  (void)late;
  t_object *two = (t_object *)newobject_sprintf(patcher, "@zekclass newobj @text \"+ 1\" @varname plus @patching_rect 0 90 30 20");
  ConsoleCapture console;
  connect(patcher, "cords", 0, "plus", 1);
  settle();
  EXPECT_NE(errors_of(console).find("can only connect to a left inlet"), std::string::npos) << errors_of(console);
  bool cord = false;
  for (t_object *l = jpatcher_get_firstline(patcher); l; l = jpatchline_get_nextline(l))
    cord |= jpatchline_get_box2(l) == two;
  EXPECT_FALSE(cord) << "the cord to the right inlet is removed";
}

TEST_F(Autobinder, NamesComeAndGo) {
  Binder ab(patcher, "autobinder follow");
  settle();
  // An empty name unbinds the box; the new one below binds the same box again as pan2.
  jbox_set_varname((t_object *)pan, S(""));
  settle();
  EXPECT_EQ(ab.run("getattributes"), "3:attributes volume");
  jbox_set_varname((t_object *)pan, S("pan2"));
  settle();
  EXPECT_EQ(ab.run("getattributes"), "3:attributes pan2 volume");
}

TEST_F(Autobinder, TwoBindersHandANameOverAndBack) {
  Binder first(patcher, "autobinder one", "ab1");
  settle();
  EXPECT_EQ(first.run("getattributes"), "3:attributes pan volume");
  {
    // The scope ends the second binder's life, which is what gives volume back to the first.
    Binder second(patcher, "autobinder two", "ab2");
    settle();
    EXPECT_EQ(second.run("getattributes"), "3:attributes") << "both names are taken";
    connect(patcher, "two", 0, "volume", 0);
    settle();
    EXPECT_EQ(second.run("getattributes"), "3:attributes volume");
    EXPECT_EQ(first.run("getattributes"), "3:attributes pan") << "released on the table's new entry";
  }
  settle();
  EXPECT_EQ(first.run("getattributes"), "3:attributes pan volume") << "taken back when the second went";
}

TEST_F(Autobinder, AStoreKeepsTheBoundBoxes) {
  Binder ab(patcher, "autobinder grp");
  svtest::Store store(patcher, "statevault sv @autorestore 0");
  settle();
  EXPECT_EQ(store.run("getclientlist"), "clientlist pan; clientlist volume; clientlist done");
  store.run("store 1");
  // Changed between store and recall, so the 5 has to come from the stored preset.
  atom_setlong(volume->value, 0);
  store.run("recall 1");
  EXPECT_EQ(atom_getlong(volume->value), 5);
}

TEST_F(Autobinder, GreedyBindsTheIncludedBoxsAttributes) {
  Binder ab(patcher, "autobinder greedy @greedy 1");
  settle();
  connect(patcher, "greedy", 0, "volume", 0);
  settle();
  std::string attrs = ab.run("getattributes");
  EXPECT_NE(attrs.find(" volume"), std::string::npos) << attrs;
  EXPECT_NE(attrs.find("volume::speed"), std::string::npos) << "the box's own attributes are bound too: " << attrs;
  EXPECT_EQ(attrs.find("volume::patching_rect"), std::string::npos) << "box attributes are not: " << attrs;
  // Set on the box, not through the binder, which must still answer with the current 3.
  object_attr_setlong(volume, S("speed"), 3);
  EXPECT_EQ(ab.run("getvolume::speed"), "3:volume::speed 3");
  // The cord to volume put the binder in include mode, so pan is not bound.
  EXPECT_EQ(attrs.find("pan"), std::string::npos) << attrs;
}
