/* The box record: the flag bits, class set-up by flags, the steps of
   jbox_new (newest object kept, ids, the name-change log), readiness,
   notifications, and many boxes made and freed. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patcher/records/jpatcher_record.h"
#include "tests/support/box_fixture.h"
#include "tests/support/console_capture.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }

// One class flag bit, the byte in the box that it governs, and what that byte holds once the bit
// is set.
struct FlagCase {
  long bit;
  size_t offset;
  char expected;
};
#define FIELD(f) offsetof(t_jbox, f)
// Bit 0x2 is the odd one: it switches its field off, so b_outline is expected to be 0 where the
// others become 1.
const FlagCase kFlags[] = {
    {0x1, FIELD(b_drawfirstin), 1},      {0x2, FIELD(b_outline), 0},         {0x4, FIELD(b_drawinlast), 1},
    {0x10, FIELD(b_nogrow), 1},          {0x20, FIELD(b_growy), 1},          {0x40, FIELD(b_growboth), 1},
    {0x80, FIELD(b_ignoreclick), 1},     {0x100, FIELD(b_canhilite), 1},     {0x200, FIELD(b_background), 1},
    {0x1000, FIELD(b_mousedragdelta), 1}, {0x8000, FIELD(b_drawiolocked), 1}, {0x10000, FIELD(b_drawbackground), 1},
    {0x20000, FIELD(b_flag17), 1},
};
// The fields that rest at 0. b_outline is left out because it rests at 1, and the test checks it
// on its own.
const size_t kAllFlagFields[] = {FIELD(b_drawfirstin), FIELD(b_drawinlast),   FIELD(b_nogrow),
                                 FIELD(b_growy),       FIELD(b_growboth),     FIELD(b_ignoreclick),
                                 FIELD(b_canhilite),   FIELD(b_background),   FIELD(b_mousedragdelta),
                                 FIELD(b_drawiolocked), FIELD(b_drawbackground), FIELD(b_flag17)};

// Reads a single byte, so it suits only fields of char size.
char field(t_jbox *b, size_t offset) { return *((char *)b + offset); }

// The class must be registered beforehand; extra is more attribute text, put after the class name.
t_jbox *make(t_object *p, const char *cls, const char *extra = "") {
  return (t_jbox *)newobject_sprintf(p, "@zekclass %s %s", cls, extra);
}

}  // namespace

TEST(Box, EachFlagBitSetsItsField) {
  t_object *p = test_patcher();
  for (const FlagCase &f : kFlags) {
    // Every bit gets a class of its own, such as flagbox_16 for 0x10, so one bit's set-up cannot
    // carry over to the next.
    std::string name = "flagbox_" + std::to_string(f.bit);
    testbox_class(name.c_str(), f.bit);
    t_jbox *b = make(p, name.c_str());
    ASSERT_NE(b, nullptr) << name;
    EXPECT_EQ(field(b, f.offset), f.expected) << name;
    for (size_t other : kAllFlagFields)
      if (other != f.offset) {
        EXPECT_EQ(field(b, other), 0) << name << " field at " << other;
      }
    EXPECT_EQ(b->b_outline, f.bit == 0x2 ? 0 : 1) << name;
  }
  object_free(p);
}

TEST(Box, FlagsZeroGiveABareBox) {
  testbox_class("bare", 0);
  t_object *p = test_patcher();
  t_jbox *b = make(p, "bare");
  ASSERT_NE(b, nullptr);
  // These five attributes come with the font and colour bits, so with flags 0 the lookup finds
  // none of them.
  for (const char *a : {"fontname", "fontsize", "fontface", "textcolor", "color"})
    EXPECT_EQ(object_attr_get(b, S(a)), nullptr) << a;
  EXPECT_EQ(b->b_textfield, nullptr);
  EXPECT_EQ(b->b_binbuf, nullptr);
  EXPECT_EQ(b->b_outline, 1);
  EXPECT_EQ(b->b_useimagebuffer, 1);
  EXPECT_EQ(b->b_color.alpha, 1);
  /* box attributes carry the mark that keeps them from the object */
  t_attr *rect = (t_attr *)object_attr_get(b, S("patching_rect"));
  ASSERT_NE(rect, nullptr);
  EXPECT_TRUE(rect->flags & JBOX_ATTR_FLAG);
  EXPECT_FALSE(((t_attr *)object_attr_get(b, S("opaque")))->flags & JBOX_ATTR_FLAG) << "internal";
  // "opaque" lacks the flag bit but still answers 1 when asked for its own "jboxattr" attribute,
  // so the two marks have to be checked separately.
  EXPECT_EQ(object_attr_attr_getlong(b, S("opaque"), S("jboxattr")), 1);
  object_free(p);
}

TEST(Box, FontAndColourAttributesFollowTheirBits) {
  testbox_class("fontbox", JBOX_FONTATTR | JBOX_COLOR);
  t_object *p = test_patcher();
  t_jbox *b = make(p, "fontbox", "@fontsize 2");
  ASSERT_NE(b, nullptr);
  EXPECT_NE(object_attr_get(b, S("color")), nullptr);
  EXPECT_DOUBLE_EQ(b->b_fontsize, 4) << "font sizes are clipped below at 4";
  // No font name was given, so the patcher's default is used. Symbols are unique per text, which
  // is why comparing pointers is enough.
  EXPECT_EQ(b->b_fontname, jpatcher_get_default_fontname(p));
  object_free(p);
}

TEST(Box, IgnoreClickClassIsFixedAndAnnotationDisabled) {
  // Only the class is looked at here; no box or patcher is made.
  t_class *c = testbox_class("clickthrough", JBOX_IGNORELOCKCLICK);
  t_attr *a = (t_attr *)class_attr_get(c, S("ignoreclick"));
  ASSERT_NE(a, nullptr);
  // Compares the low sixteen bits only; whatever is set above them does not matter to this test.
  EXPECT_EQ(a->flags & 0xFFFF, 0x302);
  long ac = 0;
  // A null pointer asks the call to allocate the atoms, which then belong to the test and are
  // freed with sysmem_freeptr.
  t_atom *av = nullptr;
  ASSERT_EQ(class_attr_attr_getvalueof(c, S("ignoreclick"), S("default"), &ac, &av), 0);
  EXPECT_EQ(atom_getlong(av), 1);
  sysmem_freeptr(av);
  // Back to null, or the next call would be handed the memory just freed.
  av = nullptr;
  ASSERT_EQ(class_attr_attr_getvalueof(c, S("annotation"), S("disabled"), &ac, &av), 0);
  EXPECT_EQ(atom_getlong(av), 1);
  sysmem_freeptr(av);
}

TEST(Box, TakenIdsAreReplacedAndLogged) {
  testbox_class("toggle", 0);
  t_object *p = test_patcher();
  t_jpatcher *x = (t_jpatcher *)p;
  t_jbox *first = make(p, "toggle", "@id obj-1");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->b_id, S("obj-1"));
  // The log is opened before the clash, so that the replacement of obj-1 is recorded in it.
  jpatcher_beginlognamechanges(x);
  t_jbox *second = make(p, "toggle", "@id obj-1");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->b_id, S("obj-2")) << "the counter skipped obj-1, which is taken";
  EXPECT_EQ(jpatcher_getnamechange(x, S("obj-1")), S("obj-2"));
  // The box that had the id first keeps it; only the newcomer is renamed.
  EXPECT_EQ(jpatcher_getboxfromid(x, S("obj-1")), (t_object *)first);
  jpatcher_endlognamechanges(x);
  // With the log closed the old id is no longer translated and comes back as it was asked.
  EXPECT_EQ(jpatcher_getnamechange(x, S("obj-1")), S("obj-1"));
  t_jbox *third = make(p, "toggle");
  EXPECT_EQ(third->b_id, S("obj-3"));
  object_free(p);
}

namespace {
/* a text field standing in for the view's: it keeps its text */
struct Field {
  // The object header comes first, so that a pointer to the field also works as a t_object
  // pointer.
  t_object ob;
  // Directly after the header: the test reads the box at this place whichever text field class is
  // in use.
  t_object *box;
  char text[256];
};
// The class is looked up on the first call and then kept. The first atom is the owning box;
// without atoms the box stays null.
void *field_new(t_symbol *, long ac, t_atom *av) {
  static t_class *c = class_findbyname(gensym("nobox"), gensym("textfield"));
  Field *f = (Field *)object_alloc(c);
  f->box = ac > 0 ? (t_object *)atom_getobj(av) : nullptr;
  return f;
}
// Null counts as empty text, and longer text is cut to fit the array.
void field_settext(Field *f, const char *t) { snprintf(f->text, sizeof f->text, "%s", t ? t : ""); }
const char *field_gettextptr(Field *f) { return f->text; }
void field_class() {
  if (class_findbyname(gensym("nobox"), gensym("textfield"))) return;
  t_class *c = class_new("textfield", (method)field_new, nullptr, sizeof(Field), nullptr, ATOM_VARIABLE, 0);
  class_addmethod(c, (method)field_settext, "settext", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)field_gettextptr, "getptr", ATOM_UNTYPED, 0);
  // "ready" is stored in the last byte of the text array. "hello there" takes 12 bytes with its
  // terminator, so text and flag do not meet in this test.
  class_addattr(c, attr_offset_new("ready", gensym("char"), 0, nullptr, nullptr, offsetof(Field, text) + 255));
  class_register(gensym("nobox"), c);
}
}  // namespace

TEST(Box, NewKeepsTheNewestObjectAndMakesItsTextField) {
  field_class();
  t_class *c = testbox_class("textbox", JBOX_TEXTFIELD);
  t_object *p = test_patcher();
  // Any object would do as the marker; it only has to be recognised again after jbox_new.
  t_object *marker = (t_object *)dictionary_new();
  g_zek_newest = marker;
  // Allocated directly instead of through "newobject", so that the test can look at the box
  // between jbox_new and jbox_ready.
  t_testbox *x = (t_testbox *)object_alloc(c);
  t_dictionary *d = box_dict("@text \"hello there\"");
  t_atom av[2];
  // The patcher goes first and the box's dictionary second.
  atom_setobj(av, p);
  atom_setobj(av + 1, d);
  ASSERT_EQ(jbox_new(&x->box, JBOX_TEXTFIELD, 2, av), 0);
  EXPECT_EQ(g_zek_newest, marker) << "the text field made inside does not count as newest";
  ASSERT_NE(x->box.b_textfield, nullptr);
  /* whichever text field class is installed: it knows its box first */
  EXPECT_EQ(((Field *)x->box.b_textfield)->box, (t_object *)x);
  EXPECT_STREQ((const char *)object_method(x->box.b_textfield, S("getptr")), "hello there");
  EXPECT_EQ(jpatcher_get_firstobject(p), (t_object *)x) << "linked before the class makes its object";
  // Takes the part of a class constructor, which sets b_firstin between the two calls.
  x->box.b_firstin = (t_object *)x;
  jbox_ready(&x->box);
  EXPECT_EQ(S("g_zek_newest_box")->s_thing, (t_object *)x);
  EXPECT_EQ(object_attr_getchar(x->box.b_textfield, S("ready")), 1);
  // Cleared before the marker is freed, so the global does not go on pointing at it.
  g_zek_newest = nullptr;
  object_free(marker);
  object_free(d);
  object_free(p);
}

namespace {
// Grows by 100 for each "newobject" message, so exactly 100 means that one was heard.
int g_redraws;
struct Spy {
  t_object ob;
};
t_zek_err spy_notify(Spy *, t_symbol *, t_symbol *msg, void *, void *) {
  if (msg == gensym("newobject")) g_redraws += 100;
  return 0;
}
}  // namespace

TEST(Box, NotifyRedrawsOnlyForItsOwnPaintAttributes) {
  t_class *c = testbox_class("fontbox", JBOX_FONTATTR | JBOX_COLOR);
  (void)c;
  t_object *p = test_patcher();
  t_jbox *b = make(p, "fontbox");
  t_object *paint = object_attr_get(b, S("fontsize"));
  t_object *plain = object_attr_get(b, S("hint"));
  // Forgets any redraw asked for while the box was being made.
  b->b_redrawlevel = 0;
  // The attribute does paint, but the sender is the patcher and not the box, so nothing is
  // redrawn.
  jbox_notify(b, S("x"), S("attr_modified"), (t_object *)p, paint);
  EXPECT_EQ(b->b_redrawlevel, 0) << "sent on behalf of another object";
  jbox_notify(b, S("x"), S("attr_modified"), b, plain);
  EXPECT_EQ(b->b_redrawlevel, 0) << "no paint";
  jbox_notify(b, S("x"), S("attr_modified"), b, paint);
  EXPECT_EQ(b->b_redrawlevel, 2);
  object_free(p);
}

TEST(Box, PatcherHearsNewAndFreedBoxes) {
  testbox_class("toggle", 0);
  // A registered class lasts as long as the process, so it is made only once even if the test is
  // repeated.
  static t_class *spy = [] {
    t_class *k = class_new("boxspy", nullptr, nullptr, sizeof(Spy), nullptr, 0);
    class_addmethod(k, (method)spy_notify, "notify", ATOM_UNTYPED, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  t_object *p = test_patcher();
  Spy *listener = (Spy *)object_alloc(spy);
  // Attached before the box is made, or its "newobject" message would be missed.
  object_attach_byptr(listener, p);
  g_redraws = 0;
  t_jbox *b = make(p, "toggle");
  EXPECT_EQ(g_redraws, 100);
  EXPECT_EQ(jpatcher_get_count(p), 1);
  // Freeing the box directly must also take it out of the patcher's count and id lookup.
  object_free(b);
  EXPECT_EQ(jpatcher_get_count(p), 0);
  EXPECT_EQ(jpatcher_getboxfromid((t_jpatcher *)p, S("obj-1")), nullptr);
  // Detached while both objects are alive, so the patcher cannot notify a freed listener.
  object_detach_byptr(listener, p);
  object_free(listener);
  object_free(p);
}

TEST(Box, DictionaryConstructorWithoutPatcherIsNotLinked) {
  testbox_class("dictbox", 0, true);
  ConsoleCapture console;
  t_dictionary *d = box_dict("@id obj-9");
  t_atom a;
  // The dictionary is the only argument; leaving out the patcher is what the console message is
  // about.
  atom_setobj(&a, d);
  t_jbox *b = (t_jbox *)object_new_typed(S("box"), S("dictbox"), 1, &a);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->b_patcher, nullptr);
  bool posted = false;
  // Looks through every captured text, as other lines may have been posted too.
  for (const std::string &t : console.texts()) posted |= t.find("no patcher in box dictionary constructor") != std::string::npos;
  EXPECT_TRUE(posted);
  // With no patcher to own it, the box has to be freed by the test.
  object_free(b);
  object_free(d);
}

TEST(Box, TenThousandBoxesMadeAndFreed) {
  testbox_class("toggle", 0);
  t_object *p = test_patcher();
  for (int i = 0; i < 10000; i++) ASSERT_NE(make(p, "toggle"), nullptr);
  EXPECT_EQ(jpatcher_get_count(p), 10000);
  // In a new patcher the ids count up from obj-1, so the last of ten thousand boxes is obj-10000.
  EXPECT_NE(jpatcher_getboxfromid((t_jpatcher *)p, S("obj-10000")), nullptr);
  object_free(p);
}
