/* The binding support: derivative names, suffixes, interpolation names,
   exclusion tables, the names of patcher levels (subpatchers and the
   voices of a fixture voice host), the announcement walk as fixture
   stores hear it, and the binding record's naming. */
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "plugins/binding/pattr_common.h"
#include "tests/scheduling/sched_fixture.h"
#include "tests/support/box_fixture.h"
#include "tests/support/console_capture.h"
#include "zek/zek.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }

/* ---- fixtures ---- */

/* A store that records what each announcement carried. */
struct FakeStore {
  // The box struct comes first, so a pointer to the store also serves as a t_jbox or t_object
  // pointer.
  t_jbox box;
  // What store_pattr_new hands back to the walk: 1 lets it go on, 0 from a first store ends it.
  long answer;
};
struct Heard {
  FakeStore *store;
  long depth, secondary;
  std::string path; /* "patcher-or-top:name" per entry, joined with " | " */
};
// One log shared by all fake stores. It outlives a single test, so SetUp empties it, and a test
// with several walks clears it before each one.
std::vector<Heard> &heard() {
  static std::vector<Heard> h;
  return h;
}
// The top marker is recognised by pointer. Other patchers become plain "P", because their
// addresses differ from run to run and could not be compared with a fixed string.
std::string entry_text(void *p, t_symbol *n) {
  std::string who = p == (void *)S("<<top>>") ? "<<top>>" : "P";
  return who + ":" + (n ? n->s_name : "<null>");
}
// The entries run from the announcer outward: index 0 holds its own patcher and name, the last
// index the outermost level reached. Both arrays are turned into text here, so nothing in the log
// points into them after the call. The answer travels as an integer inside the pointer-sized
// return value.
void *store_pattr_new(FakeStore *x, void **patchers, t_symbol **names, long depth, long secondary) {
  Heard h{x, depth, secondary, ""};
  for (long i = 0; i < depth; i++) h.path += (i ? " | " : "") + entry_text(patchers[i], names[i]);
  heard().push_back(h);
  return (void *)(intptr_t)x->answer;
}

/* An object that announces itself: its patcher and scripting name. */
struct Announcer {
  t_jbox box;
};
void *ann_getp(Announcer *x) { return jbox_get_patcher((t_object *)x); }
void *ann_getn(Announcer *x) { return jbox_get_varname((t_object *)x); }

/* A voice host: one voice patcher, the index it reports, and its parent. */
struct VoiceHost {
  t_jbox box;
  // Not owned by the host: box_free releases the box and leaves this patcher alone, so the test
  // frees it itself.
  t_object *voice;
  long index;
};
// The parent goes out through the second argument; the return value is null even when a parent was
// found.
void *host_parent(VoiceHost *x, t_object **out) {
  *out = jbox_get_patcher((t_object *)x);
  return nullptr;
}
void *host_getindex(VoiceHost *x, t_object *) { return (void *)(intptr_t)x->index; }
// With one voice, index 0 is the sole valid index. A caller counting upward gets null at 1.
void *host_subpatcher(VoiceHost *x, long index, void *) { return index == 0 ? x->voice : nullptr; }

// Shared constructor of the four box classes. It returns null when the allocation fails, so a
// caller must check before it touches its own fields.
void *jbox_plain_new(t_class *c, long argc, t_atom *argv) {
  t_jbox *b = (t_jbox *)object_alloc(c);
  if (!b) return nullptr;
  jbox_new(b, 0, argc, argv);
  // These boxes have no separate inner object, so the box names itself as the object it holds.
  b->b_firstin = (t_object *)b;
  // Attributes such as varname and patching_rect come from the dictionary and are applied before
  // jbox_ready declares the box complete.
  if (t_dictionary *d = (t_dictionary *)object_dictionaryarg(argc, argv)) attr_dictionary_process(b, d);
  jbox_ready(b);
  return b;
}
// Filled in by classes(). The constructors below allocate from these pointers, so no box of these
// kinds may be made before it has run.
t_class *s_store, *s_ann, *s_host, *s_bound;
void *store_new(t_symbol *, long ac, t_atom *av) {
  FakeStore *x = (FakeStore *)jbox_plain_new(s_store, ac, av);
  if (x) x->answer = 1;
  return x;
}
void *ann_new(t_symbol *, long ac, t_atom *av) { return jbox_plain_new(s_ann, ac, av); }
void *host_new(t_symbol *, long ac, t_atom *av) { return jbox_plain_new(s_host, ac, av); }
void *bound_new(t_symbol *, long ac, t_atom *av) { return jbox_plain_new(s_bound, ac, av); }
void box_free(t_jbox *b) { jbox_free(b); }

// The initialiser of the static runs once per process, so repeated calls register nothing twice.
// Tests outside the Binding fixture have no SetUp to do it and call this themselves. The kernel is
// started first because the class calls depend on it.
void classes() {
  static bool done = [] {
    zek_kernel_init();
    pattr_common_init();
    s_store = class_new("statevault", (method)store_new, (method)box_free, sizeof(FakeStore), nullptr, ATOM_VARIABLE, 0);
    jbox_initclass(s_store, 0);
    // Untyped methods receive raw C arguments. This one takes two arrays and two longs, which
    // could not be passed as atoms.
    class_addmethod(s_store, (method)store_pattr_new, "pattr_new", ATOM_UNTYPED, 0);
    class_register(S("box"), s_store);
    s_ann = class_new("announcer", (method)ann_new, (method)box_free, sizeof(Announcer), nullptr, ATOM_VARIABLE, 0);
    jbox_initclass(s_ann, 0);
    class_addmethod(s_ann, (method)ann_getp, "getp", ATOM_UNTYPED, 0);
    class_addmethod(s_ann, (method)ann_getn, "getn", ATOM_UNTYPED, 0);
    class_register(S("box"), s_ann);
    s_host = class_new("voicehost", (method)host_new, (method)box_free, sizeof(VoiceHost), nullptr, ATOM_VARIABLE, 0);
    jbox_initclass(s_host, 0);
    class_addmethod(s_host, (method)host_parent, "parentpatcher", ATOM_UNTYPED, 0);
    class_addmethod(s_host, (method)host_getindex, "getindex", ATOM_UNTYPED, 0);
    class_addmethod(s_host, (method)host_subpatcher, "subpatcher", ATOM_UNTYPED, 0);
    class_register(S("box"), s_host);
    s_bound = class_new("boundbox", (method)bound_new, (method)box_free, sizeof(t_jbox), nullptr, ATOM_VARIABLE, 0);
    jbox_initclass(s_bound, 0);
    // Has to come before the class is registered. The "name" attribute and the "getn" and "getp"
    // methods used in the record test are not added here by hand, unlike those of the announcer.
    pattr_obex_init(s_bound);
    class_register(S("box"), s_bound);
    return true;
  }();
  (void)done;
}

// The answer is written after creation because store_new has already set it to 1.
FakeStore *store(t_object *p, long answer = 1) {
  FakeStore *s = (FakeStore *)newobject_sprintf(p, "@zekclass statevault @patching_rect 0 0 20 20");
  if (s) s->answer = answer;
  return s;
}
t_object *announcer(t_object *p, const char *name) {
  return (t_object *)newobject_sprintf(p, "@zekclass announcer @varname %s @patching_rect 0 30 20 20", name);
}
// The quotes keep a text with blanks, such as "p inner", together as one value of @text.
t_object *subpatcher_box(t_object *p, const char *text) {
  return (t_object *)newobject_sprintf(p, "@zekclass newobj @text \"%s\" @patching_rect 0 60 40 20", text);
}

class Binding : public SchedTest {
 protected:
  // The base class sets up first and the classes are registered before the patcher exists, so a
  // test can put boxes in it straight away. TearDown goes in reverse: the patcher is freed while
  // the base fixture is still up.
  void SetUp() override {
    SchedTest::SetUp();
    classes();
    heard().clear();
    top = test_patcher();
  }
  void TearDown() override {
    object_free(top);
    SchedTest::TearDown();
  }
  t_object *top = nullptr;
};

}  // namespace

TEST(BindingNames, DerivativesStandForEachOther) {
  classes();
  struct Case {
    const char *a, *b;
    long want;
  };
  // A bracketed number is ignored on either side: "foo[1]" and "foo[2]" both reduce to "foo" and
  // match. "fo[1]" reduces to "fo", which is not "foo", and a shared beginning as in "foobar" is
  // not enough.
  static const Case kCases[] = {
      {"foo", "foo", 1},    {"foo", "foo[1]", 1}, {"foo[1]", "foo", 1}, {"foo[3]", "foo", 1},
      {"foo", "foo[3]", 1}, {"foo[1]", "foo[2]", 1}, {"foo", "fo[1]", 0}, {"foo", "foobar", 0},
      {"foobar", "foo", 0}, {"foo", "fob", 0},     {"", "foo", 0},
  };
  for (const Case &c : kCases) EXPECT_EQ(pattr_common_derivative_name(S(c.a), S(c.b)), c.want) << c.a << " / " << c.b;
}

TEST(BindingNames, SuffixesStripOnlyOnAnExactMatch) {
  classes();
  struct Case {
    const char *text, *stripped, *suffix;
  };
  // Reporting and stripping differ. The suffix is whatever follows the last dot, dot included, so
  // "a.b.help" gives ".help". It is removed only if it is a known one in the same case: ".txt"
  // goes, ".tax" and ".TXT" stay.
  static const Case kCases[] = {
      {"alpha.txt", "alpha", ".txt"},     {"alpha.tax", "alpha.tax", ".tax"}, {"alpha.TXT", "alpha.TXT", ".TXT"},
      {"voice.qzt", "voice", ".qzt"},     {"voice.synth", "voice.synth", ".synth"},
      {"a.b.help", "a.b", ".help"},       {"plain", "plain", ""},             {"x.java", "x", ".java"},
  };
  for (const Case &c : kCases) {
    char text[64], suffix[64];
    // pattr_stripsuffix edits its argument in place, so it gets a writable copy and not the
    // literal.
    snprintf(text, sizeof text, "%s", c.text);
    pattr_suffix(c.text, suffix);
    pattr_stripsuffix(text);
    EXPECT_STREQ(text, c.stripped) << c.text;
    EXPECT_STREQ(suffix, c.suffix) << c.text;
  }
  t_symbol *n = S("voice");
  // The symbol is replaced through the pointer: "voice" with 3 becomes "voice.3". The null pointer
  // further down must simply be tolerated.
  pattr_common_adorn_name(&n, 3);
  EXPECT_EQ(n, S("voice.3"));
  pattr_common_adorn_name(nullptr, 3);
}

TEST(BindingNames, InterpolationNamesAndCodes) {
  classes();
  // The position in this array is the numeric code, so the order matters: "linear" must stay at 1,
  // which is also the result for an unknown name below.
  const char *names[] = {"off", "linear", "thresh", "ithresh", "pow", "exp", "table"};
  for (long i = 0; i < 7; i++) {
    EXPECT_EQ(pattr_common_sym2interp(S(names[i])), i);
    EXPECT_EQ(pattr_common_interp2sym(i), S(names[i]));
  }
  EXPECT_EQ(pattr_common_sym2interp(S("quadratic")), 1);
  EXPECT_EQ(pattr_common_interp2sym(9), S("linear"));
  EXPECT_EQ(pattr_common_interp2sym(-1), S("linear"));
}

TEST_F(Binding, ExclusionTableSharesNamesAndGoesWithItsPatcher) {
  t_symbol *name = pattr_common_exclude_name(top);
  char want[64];
  // The table's name is built from the patcher's address in upper-case hexadecimal, which keeps
  // the tables of two live patchers apart.
  snprintf(want, sizeof want, "__exclude_%" PRIXPTR, (uintptr_t)top);
  EXPECT_STREQ(name->s_name, want);
  // Owners are told apart by pointer, so two patchers can stand in for them here.
  t_object *owner1 = top, *owner2 = (t_object *)test_patcher();
  /* no table yet */
  EXPECT_EQ(pattr_common_exclude(name, S("k"), owner1), -1);
  EXPECT_EQ(pattr_common_include(name, S("k"), owner1), -1);
  EXPECT_EQ(pattr_common_isexcluded(name, S("k")), nullptr);
  // A second argument of 1 creates the table; the call with 0 further down only looks for one.
  // Until this line, exclude and include both answer -1.
  ASSERT_TRUE(pattr_common_exclude_table(top, 1));
  EXPECT_EQ(pattr_common_exclude(name, S("k"), owner1), 0);
  EXPECT_EQ(pattr_common_exclude(name, S("free"), nullptr), 0);
  EXPECT_EQ(pattr_common_isexcluded(name, S("k")), owner1);
  // Null means "not excluded" as well as "excluded without an owner", so this call cannot tell the
  // two apart. The 0 from include two lines on shows that the entry did exist.
  EXPECT_EQ(pattr_common_isexcluded(name, S("free")), nullptr);
  EXPECT_EQ(pattr_common_include(name, S("k"), owner2), -1) << "only its owner removes a held name";
  EXPECT_EQ(pattr_common_include(name, S("free"), owner2), 0) << "anybody removes a name without owner";
  EXPECT_EQ(pattr_common_include(name, S("free"), owner2), -1);
  EXPECT_EQ(pattr_common_include(name, S("k"), owner1), 0);
  // Once its owner has removed it, the name can be taken by a different owner.
  EXPECT_EQ(pattr_common_exclude(name, S("k"), owner2), 0);

  /* freed with its patcher: the owners stay alive, the name is gone */
  t_object *other = test_patcher();
  t_symbol *oname = pattr_common_exclude_name(other);
  ASSERT_TRUE(pattr_common_exclude_table(other, 1));
  pattr_common_exclude(oname, S("held"), owner2);
  object_free(other);
  EXPECT_EQ(object_findregistered(S("nobox"), oname), nullptr);
  EXPECT_EQ(pattr_common_exclude(oname, S("held"), owner2), -1);
  EXPECT_EQ(pattr_common_exclude_table(other, 0), nullptr);
  // Removes the table while its patcher lives on; top itself is freed in TearDown.
  pattr_common_quittask_exclude(top);
  EXPECT_EQ(object_findregistered(S("nobox"), name), nullptr);
  object_free(owner2);
}

TEST_F(Binding, PatcherLevelsAreNamedFromBoxesAndTitles) {
  t_object *named = subpatcher_box(top, "p inner");
  jbox_set_varname(named, S("scripted"));
  t_object *plain = subpatcher_box(top, "p inner");
  // A scripting name wins over the "inner" in the box text.
  EXPECT_EQ(pattr_common_patchername(nullptr, jbox_get_object(named), 1), S("scripted"));
  // With 0 as the last argument the name is only read: the box has no scripting name, so "inner"
  // comes from its text and the box stays unnamed. With 1, below, the name found is also given to
  // the box.
  EXPECT_EQ(pattr_common_patchername(nullptr, jbox_get_object(plain), 0), S("inner"));
  EXPECT_EQ(jbox_get_varname(plain) && *jbox_get_varname(plain)->s_name, false);
  t_symbol *given = pattr_common_patchername(nullptr, jbox_get_object(plain), 1);
  EXPECT_EQ(jbox_get_varname(plain), given);
  EXPECT_EQ(pattr_common_patchername(nullptr, top, 1), S("<<top>>"));

  struct Case {
    const char *title, *varname;
    long index;
    const char *want;
  };
  // A title loses a known suffix and gains the voice index: "voice.qzt" with 2 becomes "voice" and
  // then "voice.2", while "voice.synth" keeps its ending. An untitled voice falls back to "poly~".
  // Index 0 is still appended to a title, but not to a scripting name: "v" stays "v".
  static const Case kCases[] = {
      {"voice.qzt", nullptr, 2, "voice.2"}, {"voice.synth", nullptr, 2, "voice.synth.2"},
      {nullptr, nullptr, 0, "poly~.0"},     {"alpha.txt", nullptr, 0, "alpha.0"},
      {"x", "v", 3, "v.3"},                 {"x", "v", 0, "v"},
  };
  for (const Case &c : kCases) {
    VoiceHost *h = (VoiceHost *)newobject_sprintf(top, "@zekclass voicehost @patching_rect 0 90 20 20");
    ASSERT_TRUE(h);
    if (c.varname) jbox_set_varname((t_object *)h, S(c.varname));
    h->voice = test_patcher();
    h->index = c.index;
    // Ties the voice to its host, whose getindex and parentpatcher supply the number and the
    // parent checked below.
    object_method(h->voice, S("setassoc"), h);
    if (c.title) jpatcher_set_title(h->voice, S(c.title));
    EXPECT_EQ(pattr_common_patchername(nullptr, h->voice, 1), S(c.want)) << (c.title ? c.title : "(no title)");
    EXPECT_EQ(pattr_common_parentpatcher(h->voice), top);
    // The voice goes first, while the host it is associated with still exists.
    object_free(h->voice);
    object_free(h);
  }
}

TEST_F(Binding, TopLevelAnnouncementCarriesTwoEntries) {
  FakeStore *a = store(top);
  t_object *x = announcer(top, "knob");
  pattr_common_bubble(x, nullptr);
  ASSERT_EQ(heard().size(), 1u);
  EXPECT_EQ(heard()[0].store, a);
  // One entry for the knob in its patcher and one for the top marker, which closes the path.
  EXPECT_EQ(heard()[0].depth, 2);
  EXPECT_EQ(heard()[0].secondary, 0);
  EXPECT_EQ(heard()[0].path, "P:knob | <<top>>:<<top>>");
}

TEST_F(Binding, WalkGoesUpLevelByLevelAndStopsAtARefusal) {
  t_object *sub = jbox_get_object(subpatcher_box(top, "p sub"));
  struct Case {
    long first, second;
    const char *heard; /* store:depth:secondary */
  };
  // The first store in a patcher is called with secondary 0, later ones with 1. In row two s1
  // answers 0, so neither s2 nor the store above hears anything. In row three the 0 comes from the
  // secondary s2 and does not stop the climb, so "up" is called with depth 3.
  static const Case kCases[] = {
      {1, 1, "s1:2:0 s2:2:1 up:3:0"},
      {0, 1, "s1:2:0"},
      {1, 0, "s1:2:0 s2:2:1 up:3:0"},
  };
  FakeStore *up = store(top);
  for (const Case &c : kCases) {
    /* the patcher visits its newest box first */
    FakeStore *s2 = store(sub, c.second);
    // Made after s2, so it is the newer of the two and is visited first.
    FakeStore *s1 = store(sub, c.first);
    t_object *x = announcer(sub, "level");
    heard().clear();
    pattr_common_bubble(x, nullptr);
    std::string got;
    for (const Heard &h : heard()) {
      std::string who = h.store == s1 ? "s1" : h.store == s2 ? "s2" : h.store == up ? "up" : "?";
      got += (got.empty() ? "" : " ") + who + ":" + std::to_string(h.depth) + ":" + std::to_string(h.secondary);
    }
    EXPECT_EQ(got, c.heard) << c.first << " " << c.second;
    if (!heard().empty()) EXPECT_EQ(heard()[0].path, "P:level | P:sub");
    if (heard().size() == 3) EXPECT_EQ(heard()[2].path, "P:level | P:sub | <<top>>:<<top>>");
    // Boxes left in the subpatcher would hear the next row's walk too. The store in top is shared
    // by the rows and stays.
    object_free(x);
    object_free(s1);
    object_free(s2);
  }
}

TEST_F(Binding, WalkStopsAtTheEndOfThePathArrays) {
  store(top);
  t_object *p = top;
  // Each new subpatcher becomes the parent of the next, so p ends more levels down than the path
  // arrays have entries. The store in top is then out of reach, and the walk posts one line
  // instead of writing past the arrays.
  for (int i = 0; i < PATTR_PATH_ENTRIES + 4; i++) p = jbox_get_object(subpatcher_box(p, "p deep"));
  t_object *x = announcer(p, "bottom");
  ConsoleCapture console;
  pattr_common_bubble(x, nullptr);
  EXPECT_TRUE(heard().empty());
  long lines = 0;
  for (const std::string &t : console.texts()) lines += t.find("patcher levels deep") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

TEST_F(Binding, RecordGivesTheBoxItsNameAndKeepsANumberedDuplicate) {
  t_object *x = (t_object *)newobject_sprintf(top, "@zekclass boundbox @varname foo[2] @patching_rect 0 0 9 9");
  // The wanted name is "foo", but the box already carries "foo[2]", a derivative of it, so the
  // existing name is kept. The record's name is settled on the next tick, not inside this call.
  t_pattr_obex *r = pattr_obex_setup(x, S("foo"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->name, S(""));
  test_tick();
  EXPECT_EQ(r->name, S("foo[2]"));
  EXPECT_EQ(jbox_get_varname(x), S("foo[2]"));
  t_object *y = (t_object *)newobject_sprintf(top, "@zekclass boundbox @patching_rect 0 20 9 9");
  /* the record keeps the patcher bound when it was made */
  t_object *was = S("#P")->s_thing;
  // The binding is global, so the earlier value is put back right after the setup. The "getp"
  // check at the end shows that the record still knows top by then.
  S("#P")->s_thing = top;
  pattr_obex_setup(y, S("wanted"));
  S("#P")->s_thing = was;
  test_tick();
  EXPECT_EQ(jbox_get_varname(y), S("wanted"));
  EXPECT_EQ(pattr_obex_lookup(y)->name, S("wanted"));
  EXPECT_EQ(object_attr_getsym(y, S("name")), S("wanted"));
  EXPECT_EQ(object_method(y, S("getn")), (void *)S("wanted"));
  EXPECT_EQ(object_method(y, S("getp")), (void *)top);
}

TEST_F(Binding, RecordWithoutABoxGivesUpAfterTenTries) {
  static t_class *c = [] {
    // One pointer of room behind the object header, for the slot whose offset is set on the next
    // line. The class is no box, so the record has nothing to resolve to.
    t_class *k = class_new("boxless", nullptr, nullptr, sizeof(t_object) + sizeof(void *), nullptr, 0);
    class_obexoffset_set(k, sizeof(t_object));
    class_register(S("nobox"), k);
    return k;
  }();
  t_object *x = (t_object *)object_alloc(c);
  ConsoleCapture console;
  pattr_obex_setup(x, S("lonely"));
  // More ticks than the record has tries. If it went on trying and complaining, the count below
  // would exceed one.
  for (int i = 0; i < 20; i++) test_tick();
  long lines = 0;
  for (const std::string &t : console.texts())
    lines += t.find("error resolving object to box. unable to link object to pattr system") != std::string::npos;
  EXPECT_EQ(lines, 1);
  object_free(x);
}
