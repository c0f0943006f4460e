/* The object-side parameter API: the pre/real/post dispatch in and out of
   parameter mode, the mode switch with its dummies, info codes and the
   notification record, and what a box dictionary carries in and out. */
#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/console_capture.h"
#include "tests/support/param_fixture.h"

namespace {

// The tests drive a ParamBox, made by the fixture's live(), through typed messages, attributes and
// object_parameter_ calls. Results are read in two places: the text log the box's methods append
// to, and the parameter record that rec() returns. The log is shared, so a test clears it just
// before the message it wants to see. Changes that the kernel defers take effect in run_queue,
// which therefore comes before the checks that depend on them. Two small classes, registered on
// first use, stand beside the box: one with a single catch-all entry and one that takes the
// patcher's place.
t_symbol *S(const char *s) { return gensym(s); }

// Goes through typedmess rather than calling a method, so the message passes the class's parameter
// dispatch as a patcher's message would.
void send_int(void *x, long n) {
  t_atom a;
  atom_setlong(&a, (t_atom_long)n);
  typedmess((t_object *)x, S("int"), 1, &a);
}

// Collects the attribute names that start with the prefix, sorted so that two lists compare equal
// whatever order the object reports them in. The name array is the caller's to free; the symbols
// in it are not. A failed query gives an empty list.
std::vector<std::string> attr_names(void *x, const char *prefix) {
  long n = 0;
  t_symbol **names = nullptr;
  std::vector<std::string> out;
  if (object_attr_getnames(x, &n, &names) || !names) return out;
  for (long i = 0; i < n; i++)
    if (!strncmp(names[i]->s_name, prefix, strlen(prefix))) out.push_back(names[i]->s_name);
  sysmem_freeptr(names);
  std::sort(out.begin(), out.end());
  return out;
}

/* A class with an "anything" entry only. */
struct AnyOnly {
  t_object ob;
  void *obex;
};
// Logs the selector and the first argument, or -1 when there is none, so a test sees which message
// ended up here.
void anyonly_any(AnyOnly *, t_symbol *s, long ac, t_atom *av) {
  parambox_log().push_back(std::string("anyonly ") + s->s_name + " " + std::to_string(ac ? atom_getlong(av) : -1));
}
t_class *anyonly_class() {
  static t_class *c = [] {
    t_class *k = class_new("paramanyonly", nullptr, nullptr, (long)sizeof(AnyOnly), nullptr, 0);
    class_obexoffset_set(k, (long)offsetof(AnyOnly, obex));
    // Registered as a parameter method, not with class_addmethod, so that the parameter dispatch
    // finds it as the fallback.
    class_parameter_addmethod(k, (method)anyonly_any, "anything", 0, ATOM_VARIABLE, 0);
    class_register(S("nobox"), k);
    return k;
  }();
  return c;
}

/* Stands in for the owner's patcher: keeps what "dirty" was set to. */
struct DirtyRecorder {
  t_object ob;
  void *obex;
  char dirty;
};
t_class *dirtyrecorder_class() {
  static t_class *c = [] {
    t_class *k = class_new("paramdirtyrecorder", nullptr, nullptr, (long)sizeof(DirtyRecorder), nullptr, 0);
    class_obexoffset_set(k, (long)offsetof(DirtyRecorder, obex));
    // No accessors are given, so setting "dirty" writes straight into the field. The field's C
    // type must stay the one named here.
    class_addattr(k, attr_offset_new("dirty", S("char"), 0, nullptr, nullptr, (long)offsetof(DirtyRecorder, dirty)));
    class_register(S("nobox"), k);
    return k;
  }();
  return c;
}

class ParamApi : public ParamTest {};

TEST_F(ParamApi, PreRealPostInModeOnRealOnlyInModeOff) {
  tick_at(0);
  ParamBox *b = live("disp");
  parambox_log().clear();
  send_int(b, 5);
  EXPECT_EQ(parambox_log(), (std::vector<std::string>{"pre 5", "real 6", "post 6"}))
      << "the pre-method's result replaces the argument";
  // With parameter mode off the same message reaches the real method with its own argument 5; the
  // pre and post steps are skipped.
  object_attr_setlong(b, S("parameter_enable"), 0);
  parambox_log().clear();
  send_int(b, 5);
  EXPECT_EQ(parambox_log(), (std::vector<std::string>{"real 5"}));
}

TEST_F(ParamApi, DefaultPostStepSetsValueof) {
  tick_at(0);
  ParamBox *b = live("post");
  t_atom a;
  atom_setfloat(&a, 20);
  typedmess((t_object *)b, S("float"), 1, &a);
  EXPECT_EQ(rec(b)->parameter_lval, 20) << "the float entry has no post-method: valueof took the value";
  EXPECT_EQ(b->value, 20);
}

TEST_F(ParamApi, MissingEntryFallsBackToAnything) {
  ParamBox *b = live("anyfall");
  parambox_log().clear();
  t_atom a;
  atom_setlong(&a, 3);
  typedmess((t_object *)b, S("foo"), 1, &a);
  ASSERT_FALSE(parambox_log().empty());
  // Only the first line is compared, because the post step can add to the log after it.
  EXPECT_EQ(parambox_log()[0], "any foo 3") << "then the default post step hands \"foo 3\" to valueof";

  // This object is allocated without becoming a parameter. The class has no "int" entry, so the
  // default int handler ends in "anything" with "int" as the selector.
  AnyOnly *x = (AnyOnly *)object_alloc(anyonly_class());
  parambox_log().clear();
  parameter_default_int((t_object *)x, 4);
  EXPECT_EQ(parambox_log(), (std::vector<std::string>{"anyonly int 4"}));
  object_free(x);
  // A null class is refused with -2 before anything is added.
  EXPECT_EQ(class_parameter_addmethod(nullptr, nullptr, "int", 0, 0), -2);
}

TEST_F(ParamApi, ModeOffRemovesDummiesAndOnRestoresThemWithOneValueof) {
  ParamBox *b = live("mode");
  std::vector<std::string> dummies = attr_names(b, "_parameter_");
  // Without this check, two empty lists would satisfy the comparison after the mode is switched
  // back on.
  ASSERT_FALSE(dummies.empty());
  EXPECT_NE(std::find(dummies.begin(), dummies.end(), "_parameter_longname"), dummies.end());
  EXPECT_EQ(std::find(dummies.begin(), dummies.end(), "_parameter_type"), dummies.end())
      << "the type shows only once the class enables it";

  object_attr_setlong(b, S("parameter_enable"), 0);
  EXPECT_TRUE(attr_names(b, "_parameter_").empty());
  // The record outlives the switch: it is marked bogus instead of being freed, so rec(b) can still
  // be read here.
  EXPECT_EQ(rec(b)->parameter_bogus, 1);
  EXPECT_EQ(object_attr_getlong(b, S("parameter_enable")), 0);
  EXPECT_FALSE(object_parameter_is_initialized((t_object *)b));

  object_attr_setlong(b, S("parameter_enable"), 1);
  EXPECT_EQ(attr_names(b, "_parameter_"), dummies);
  // Exactly one "valueof" must be left, since switching on again must not add a second beside the
  // first.
  EXPECT_EQ(attr_names(b, "valueof"), (std::vector<std::string>{"valueof"}));
  EXPECT_EQ(rec(b)->parameter_bogus, 0);
  EXPECT_NE(rec(b)->valueof_attribute, nullptr);
}

TEST_F(ParamApi, TypeEnableMakesTheTypeDummy) {
  ParamBox *b = live("typed");
  // The "valueof" attribute is an object with attributes of its own, and the parameter's inspector
  // flags are set there, not on the box.
  t_object *v = object_attr_get(b, S("valueof"));
  object_attr_setlong(v, S("parameter_type_enable"), 2);
  EXPECT_EQ(object_attr_getlong(v, S("parameter_type_enable")), 2);
  ASSERT_NE(object_attr_get(b, S("_parameter_type")), nullptr);
  // At enable 2 the dummy exists and type 3 goes through. At 0 the dummy is gone, and the later
  // write of 1 leaves the type at 3.
  object_attr_setlong(b, S("_parameter_type"), 3);
  EXPECT_EQ(rec(b)->parameter_type, 3) << "Blob accepted while blobenable is on";
  object_attr_setlong(v, S("parameter_type_enable"), 0);
  EXPECT_EQ(object_attr_get(b, S("_parameter_type")), nullptr);
  object_attr_setlong(v, S("parameter_type"), 1);
  EXPECT_EQ(rec(b)->parameter_type, 3) << "refused while the inspector flag is off";
}

TEST_F(ParamApi, InfoCodes) {
  ParamBox *b = live("info");
  // A zero count and a null pointer make the call allocate the atoms, which the caller then frees.
  long ac = 0;
  t_atom *av = nullptr;
  EXPECT_EQ(object_parameter_getinfo((t_object *)b, 19, &ac, &av), -1);
  EXPECT_EQ(object_parameter_getinfo((t_object *)b, 18, &ac, &av), 0);
  ASSERT_EQ(ac, 1);
  EXPECT_EQ(atom_getfloat(av), 1.0f) << "the rate limit";
  sysmem_freeptr(av);
  t_atom one;
  atom_setlong(&one, 1);
  // The call answers 0 although the focus stays as it was, so a zero result alone does not prove
  // that a value was written.
  EXPECT_EQ(object_parameter_setinfo((t_object *)b, 22, 1, &one), 0);
  EXPECT_EQ(rec(b)->parameter_focus, 0) << "focus is read-only";
  // Code 35 can be read, as shown below, but not set.
  EXPECT_EQ(object_parameter_setinfo((t_object *)b, 35, 1, &one), -1);
  atom_setlong(&one, 7);
  EXPECT_EQ(object_parameter_setinfo((t_object *)b, 17, 1, &one), 0);
  EXPECT_EQ(rec(b)->parameter_steps, 7);
  // Reset because av still holds the address freed above, which must not be handed in as a buffer.
  ac = 0;
  av = nullptr;
  EXPECT_EQ(object_parameter_getinfo((t_object *)b, 35, &ac, &av), 0) << "the hub answers the device state";
  sysmem_freeptr(av);
  object_attr_setlong(b, S("parameter_enable"), 0);
  EXPECT_EQ(object_parameter_setinfo((t_object *)b, 17, 1, &one), -1) << "mode off";
}

TEST_F(ParamApi, NotifyFillsTheRecordAndDirtiesOnlyForDirtyCodes) {
  ParamBox *b = live("notify");
  t_class *c = param_object_class();
  // Pairs each record attribute with the info code its change must yield and whether that change
  // marks the patcher dirty: a state the host drives does not, an edited setting does.
  struct Case {
    const char *attr;
    long code;
    bool dirty;
  } cases[] = {{"parameter_automation_state", 25, false}, {"parameter_steps", 17, true}};
  DirtyRecorder *marks = (DirtyRecorder *)object_alloc(dirtyrecorder_class());
  // The box finds its patcher under "#P" in its obex, so the recorder stored there receives
  // "dirty" in the patcher's place.
  object_obex_store(b, S("#P"), (t_object *)marks);
  for (const Case &k : cases) {
    // Cleared for each case, or a mark left by an earlier one would count for the next.
    marks->dirty = 0;
    t_parameter_notify_data pnd;
    long got = object_parameter_notify((t_object *)b, S("u"), S("attr_modified"), rec(b),
                                       class_attr_get(c, S(k.attr)), &pnd);
    EXPECT_EQ(got, 1) << k.attr;
    EXPECT_EQ(pnd.type, k.code);
    EXPECT_EQ(pnd.ac, 1);
    // The notification allocates the atoms, and the caller owns them.
    if (pnd.av) sysmem_freeptr(pnd.av);
    EXPECT_EQ(marks->dirty != 0, k.dirty) << k.attr;
  }
  // The real patcher goes back before the recorder is freed, so the box is not left holding a dead
  // object.
  object_obex_store(b, S("#P"), patcher);
  object_free(marks);
  t_parameter_notify_data pnd;
  // The sender here is the box instead of its record: the call answers 0 and sets the type to -1,
  // so a caller can tell that nothing was filled in.
  EXPECT_EQ(object_parameter_notify((t_object *)b, S("u"), S("attr_modified"), b, nullptr, &pnd), 0)
      << "not from a record";
  EXPECT_EQ(pnd.type, -1);
  // The new state travels in the data pointer itself, as the number 3, and is not an address.
  EXPECT_EQ(object_parameter_notify((t_object *)b, S("u"), S("devicestatechanged"), rec(b), (void *)3, &pnd), 1);
  EXPECT_EQ(pnd.type, 35);
  EXPECT_EQ(atom_getlong(pnd.av), 3);
  sysmem_freeptr(pnd.av);
}

TEST_F(ParamApi, OldIntegerZeroRateLimitLoadsAsOneMillisecond) {
  t_dictionary *d = box_dict("@zekclass parambox @id old @patching_rect 0 0 20 20 @parameter_enable 1");
  t_dictionary *saa = dictionary_new(), *vo = dictionary_new();
  // Stored as an integer on purpose, since the conversion under test is for a zero saved in that
  // form.
  dictionary_appendlong(vo, S("parameter_tempogate"), 0);
  dictionary_appendsym(vo, S("parameter_longname"), S("oldknob"));
  // The dictionaries nest as box, "saved_attribute_attributes", "valueof". Each becomes an entry
  // of the one above, so freeing d is enough.
  dictionary_appenddictionary(saa, S("valueof"), (t_object *)vo);
  dictionary_appenddictionary(d, S("saved_attribute_attributes"), (t_object *)saa);
  ParamBox *b = (ParamBox *)newobject_fromdictionary(patcher, d);
  object_free(d);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(rec(b), nullptr);
  EXPECT_EQ(rec(b)->parameter_tempogate, 1.0);
  // The rate limit is in place as soon as the box exists, while the long name is checked only
  // after the deferred work has run.
  run_queue();
  EXPECT_EQ(rec(b)->parameter_longname, S("oldknob"));
}

TEST_F(ParamApi, SavedAndReloadedPatcherKeepsAttributeAttributesAndLongNames) {
  ParamBox *b = live("saved");
  object_attr_setsym(b, S("_parameter_longname"), S("cutoff frequency"));
  object_attr_setlong(b, S("_parameter_steps"), 9);
  object_attr_setlong(b, S("_parameter_unitstyle"), 3);
  run_queue();
  t_dictionary *doc = dictionary_new();
  jpatcher_appendtodictionary((t_jpatcher *)patcher, doc);
  t_object *inner = nullptr;
  ASSERT_EQ(dictionary_getdictionary(doc, S("patcher"), &inner), 0);
  long n = 0;
  t_atom *boxes = nullptr;
  ASSERT_EQ(dictionary_getatoms((t_dictionary *)inner, S("boxes"), &n, &boxes), 0);
  ASSERT_EQ(n, 1);
  // Each entry of "boxes" is a wrapper dictionary whose "box" entry holds the actual description.
  t_object *wrapper = (t_object *)atom_getobj(boxes), *box = nullptr, *saa = nullptr, *vo = nullptr;
  dictionary_getdictionary((t_dictionary *)wrapper, S("box"), &box);
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(dictionary_getdictionary((t_dictionary *)box, S("saved_attribute_attributes"), &saa), 0);
  ASSERT_EQ(dictionary_getdictionary((t_dictionary *)saa, S("valueof"), &vo), 0);
  t_symbol *longname = nullptr;
  EXPECT_EQ(dictionary_getsym((t_dictionary *)vo, S("parameter_longname"), &longname), 0);
  EXPECT_EQ(longname, S("cutoff frequency"));
  EXPECT_FALSE(dictionary_hasentry((t_dictionary *)box, S("valueof"))) << "the value is the hub's to save";

  t_atom a;
  atom_setobj(&a, inner);
  // The new patcher is built from the inner dictionary during this call, which is why the document
  // can be freed straight after it, before the queue runs.
  t_object *again = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 1, &a);
  object_free(doc);
  ASSERT_NE(again, nullptr);
  run_queue();
  t_object *first = jpatcher_get_firstobject(again);
  ASSERT_NE(first, nullptr);
  ParamBox *copy = (ParamBox *)jbox_get_object(first);
  ASSERT_NE(rec(copy), nullptr);
  EXPECT_EQ(rec(copy)->parameter_longname, S("cutoff frequency"));
  EXPECT_EQ(rec(copy)->parameter_steps, 9);
  EXPECT_EQ(rec(copy)->parameter_unitstyle, 3);
  object_free(again);
}

TEST_F(ParamApi, MissingObexIsRefusedWithItsLine) {
  // The capture must be in place before object_parameter_init, as the line is posted during that
  // call.
  ConsoleCapture console;
  // The class gives no obex offset, so its objects have nowhere to keep a parameter record, and
  // the installation fails with -1.
  static t_class *bare = [] {
    t_class *k = class_new("parambare", nullptr, nullptr, (long)sizeof(t_object), nullptr, 0);
    class_register(S("nobox"), k);
    return k;
  }();
  t_object *x = (t_object *)object_alloc(bare);
  EXPECT_EQ(object_parameter_init(x, 0), -1);
  bool found = false;
  for (const std::string &t : console.texts()) found = found || t.find("parambare: missing obex! cannot install parameter") != std::string::npos;
  EXPECT_TRUE(found);
  object_free(x);
}

TEST_F(ParamApi, CurrentToInitialAndPredicates) {
  tick_at(0);
  ParamBox *b = live("init");
  object_attr_setfloat(b, S("valueof"), 17.f);
  EXPECT_EQ(object_parameter_current_to_initial((t_object *)b), 0);
  ASSERT_NE(rec(b)->initial_value, nullptr);
  long ac = 0;
  t_atom *av = nullptr;
  // The atoms belong to the array, so unlike those from getinfo they are not freed here.
  atomarray_getatoms(rec(b)->initial_value, &ac, &av);
  ASSERT_EQ(ac, 1);
  EXPECT_EQ(atom_getfloat(av), 17.f);
  EXPECT_TRUE(object_parameter_is_initialized((t_object *)b));
  EXPECT_FALSE(object_parameter_is_automated((t_object *)b)) << "no index yet";
  // Index 0 is a valid place, so the predicate must turn true here; a test for non-zero would miss
  // the first parameter.
  rec(b)->parameter_index = 0;
  EXPECT_TRUE(object_parameter_is_automated((t_object *)b));
  object_attr_setlong(b, S("parameter_enable"), 0);
  EXPECT_EQ(object_parameter_current_to_initial((t_object *)b), -1);
}

}  // namespace
