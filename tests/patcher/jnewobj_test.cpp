/* The object box: what typed text makes (nothing, an object, a
   placeholder, a subpatcher, a user-interface box in its place), the
   legacy argument conversion, and the patcher inlet and outlet boxes'
   legacy comments and assistance. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "patcher/records/jpatcher_record.h"
#include "tests/support/box_fixture.h"
#include "tests/support/patcher_fixture.h"
#include "tests/support/console_capture.h"

extern "C" {
// Declared by hand with C linkage, so the linker does not compare parameter types: these lines
// must be kept in step with the definitions.
long jnewobj_containspatcher(t_object *x);
void jnewobj_stdargs(t_dictionary *d, t_symbol *s, long ac, t_atom *av);
void jnewobj_enter(t_object *x);
t_zek_err jpatcher_pastefrombinbuf(t_jpatcher *x, t_binbuf *b, long into);
}

namespace {

t_symbol *S(const char *s) { return gensym(s); }

// Makes an object box through the patcher's "newobject" message, with attrs added after the class
// and the rect. Text with spaces must carry its own quotes, as in @text "print here". The result
// atom starts as a null object, so a message that fills in nothing gives null, and the dictionary
// is freed here in either case.
t_object *new_box(t_object *p, const std::string &attrs) {
  t_dictionary *d = box_dict(("@zekclass newobj @patching_rect 10 20 100 22 " + attrs).c_str());
  t_atom a, rv;
  atom_setobj(&a, d);
  atom_setobj(&rv, nullptr);
  object_method_typed(p, S("newobject"), 1, &a, &rv);
  object_free(d);
  return (t_object *)atom_getobj(&rv);
}

// Looks for text anywhere within a captured line, so wording around it does not matter.
bool posted(ConsoleCapture &cap, const std::string &text) {
  for (const std::string &l : cap.texts())
    if (l.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(ObjectBox, OutcomesOfTypedText) {
  ConsoleCapture cap;
  t_object *p = test_patcher();
  // The class must be registered before "objboxtest @value 7" is typed further down, or that text
  // would name no known class.
  testbox_class("objboxtest", 0, true);

  t_object *empty = new_box(p, "");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(object_classname(empty), S("newobj"));
  EXPECT_EQ(((t_jbox *)empty)->b_firstin, nullptr) << "no object and no placeholder";
  EXPECT_EQ(jbox_get_bogus(empty), 0);
  t_object *tf = ((t_jbox *)empty)->b_textfield;
  ASSERT_NE(tf, nullptr);
  EXPECT_EQ(object_attr_getchar(tf, S("editwhenunlocked")), 1);
  EXPECT_EQ(object_attr_getchar(tf, S("wantsreturn")), 0);

  t_object *printer = new_box(p, "@text \"print here\"");
  ASSERT_NE(printer, nullptr);
  t_object *held = ((t_jbox *)printer)->b_firstin;
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(object_classname(held), S("print"));
  EXPECT_EQ(jbox_get_bogus(printer), 0);
  t_symbol *name = nullptr;
  object_method(printer, S("postname"), &name);
  EXPECT_EQ(name, S("print"));

  // Drops what the earlier boxes posted, so that the message found below comes from the comma
  // text.
  cap.clear();
  t_object *comma = new_box(p, "@text \"a , b\"");
  ASSERT_NE(comma, nullptr);
  EXPECT_TRUE(posted(cap, "object box has comma or semicolon"));
  EXPECT_EQ(jbox_get_bogus(comma), 1);
  ASSERT_NE(((t_jbox *)comma)->b_firstin, nullptr);
  EXPECT_EQ(object_classname(((t_jbox *)comma)->b_firstin), S("jbogus"));
  // The placeholder's class is jbogus, but the box still gives the first typed word, "a", as its
  // name.
  object_method(comma, S("postname"), &name);
  EXPECT_EQ(name, S("a"));

  t_object *missing = new_box(p, "@text \"nosuchclass 1 2\"");
  EXPECT_EQ(jbox_get_bogus(missing), 1);

  /* a user-interface class word gives way to a box of that class */
  t_object *ui = new_box(p, "@text \"objboxtest @value 7\"");
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(object_classname(ui), S("objboxtest"));
  EXPECT_EQ(object_attr_getlong(ui, S("value")), 7);
  // 10 and 20 are the position new_box gave the object box: the box that replaces it takes over
  // that place.
  t_rect r;
  jbox_get_patching_rect(ui, &r);
  EXPECT_EQ(r.x, 10);
  EXPECT_EQ(r.y, 20);
  object_free(p);
}

/* the patcher's naming messages, where their module is not linked */
void test_patcher_name(t_object *x, t_symbol *, long ac, t_atom *av) {
  // "p mixer" names the patcher mixer. With no argument, or a first one that is not a symbol, the
  // old name stays.
  if (ac > 0 && atom_gettype(av) == ATOM_SYMBOL) ((t_jpatcher *)x)->name = atom_getsym(av);
}

TEST(ObjectBox, SubpatcherSeesArgumentsWhileMadeAndKeepsThemOut) {
  t_object *p = test_patcher();
  t_class *pc = object_class(p);
  method m = class_method(pc, S("p"));
  if (!m || m == (method)method_false) {
    class_addmethod(pc, (method)test_patcher_name, "p", ATOM_VARIABLE, 0);
    class_addmethod(pc, (method)test_patcher_name, "patcher", ATOM_VARIABLE, 0);
  }
  t_atom args[2];
  // The outer patcher has arguments while the box is made; the check on sub below is that no such
  // entry stays in its dictionary.
  atom_setsym(args, S("#0"));
  atom_setlong(args + 1, 5);
  object_attr_setvalueof(p, S("arguments"), 2, args);
  t_dictionary *sub = box_dict("@rect 0 0 200 100");
  t_dictionary *d = box_dict("@zekclass newobj @text \"p mixer\" @patching_rect 0 0 50 20");
  // From here sub belongs to d: only d is freed, and sub must be looked at before that.
  dictionary_appenddictionary(d, S("patcher"), (t_object *)sub);
  t_atom a, rv;
  atom_setobj(&a, d);
  object_method_typed(p, S("newobject"), 1, &a, &rv);
  t_object *box = (t_object *)atom_getobj(&rv);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(jnewobj_containspatcher(box), 1);
  t_object *held = ((t_jbox *)box)->b_firstin;
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(object_classname(held), S("jpatcher"));
  EXPECT_EQ(((t_jpatcher *)held)->name, S("mixer"));
  EXPECT_FALSE(dictionary_hasentry(sub, S("arguments"))) << "not saved with the document";
  object_free(d);

  /* without a sub-dictionary: a new, visible, unlocked patcher */
  t_object *box2 = new_box(p, "@text patcher");
  t_object *held2 = ((t_jbox *)box2)->b_firstin;
  ASSERT_NE(held2, nullptr);
  EXPECT_EQ(object_attr_getchar(held2, S("locked")), 0);

  /* retyping "p mixer" as "p other" keeps the subpatcher */
  object_method(((t_jbox *)box)->b_textfield, S("settext"), "p other");
  // settext only changes the text in the field; this call makes the box act on it. An unchanged
  // b_firstin pointer shows that the subpatcher was renamed and not built anew, which would have
  // lost its contents.
  jnewobj_enter(box);
  EXPECT_EQ(((t_jbox *)box)->b_firstin, held);
  EXPECT_EQ(((t_jpatcher *)held)->name, S("other"));
  object_free(p);
}

TEST(ObjectBox, LegacyArgumentsSplitTheFontWord) {
  t_object *p = test_patcher();
  t_dictionary *d = dictionary_new();
  // The patcher is entered as a reference that the dictionary does not own. It has to outlive this
  // dictionary, because the same p goes into a second one below and is freed at the end.
  dictionary_appendobject_flags(d, S("#P"), p, 1);
  t_atom av[6];
  atom_setlong(av, 30);
  atom_setlong(av + 1, 40);
  atom_setlong(av + 2, 70000); /* taken as a 16-bit integer */
  // Two numbers in one word: the high 16 bits hold 3, the font number looked up below, and the low
  // 16 bits hold 9.
  atom_setlong(av + 3, (3 << 16) | 9);
  atom_setsym(av + 4, S("metro"));
  atom_setlong(av + 5, 100);
  jnewobj_stdargs(d, S("newex"), 6, av);
  // The width is what 16 bits leave of 70000: 70000 - 65536 = 4464. The arguments carry no height,
  // so it comes out as 0.
  EXPECT_EQ(dict_text(d, "patching_rect"), "30. 40. 4464. 0.");
  EXPECT_EQ(dict_text(d, "text"), "\"metro 100\"");
  EXPECT_EQ(dict_text(d, "donewobj"), "<missing>");
  EXPECT_EQ(dict_text(d, "fontname"), fontinfo_getname(3)->s_name);
  object_free(d);

  d = dictionary_new();
  dictionary_appendobject_flags(d, S("#P"), p, 1);
  // The same atoms, but a count of 4 ends before "metro", so no text is made. The selector newobj,
  // unlike newex above, also leaves a "donewobj" entry.
  jnewobj_stdargs(d, S("newobj"), 4, av);
  EXPECT_EQ(dict_text(d, "donewobj"), "1");
  EXPECT_EQ(dict_text(d, "text"), "<missing>");
  object_free(d);
  object_free(p);
}

TEST(InletBoxes, LegacyCommentGoesToTheNextBoxOnly) {
  zek_kernel_init();
  t_object *p = test_patcher();
  t_binbuf *b = binbuf_new();
  const char *text = "#N comlet left input; #P outlet 20 30 15; #P outlet 60 30 15;";
  // binbuf_text is given the address of this pointer and may move it, so it gets a copy and text
  // keeps the start.
  char *cursor = (char *)text;
  ASSERT_EQ(binbuf_text(b, &cursor, (long)strlen(text)), 0);
  jpatcher_pastefrombinbuf((t_jpatcher *)p, b, 0);
  freeobject((t_object *)b);
  ASSERT_EQ(jpatcher_get_count(p), 2);
  std::vector<std::string> comments, assists;
  // Gathers the comment and the assistance of both boxes in list order, which the checks below do
  // not depend on.
  for (t_object *box = jpatcher_get_firstobject(p); box; box = object_attr_getobj(box, S("nextobject"))) {
    t_symbol *c = object_attr_getsym(box, S("comment"));
    comments.push_back(c ? c->s_name : "<none>");
    char text_out[512] = {0};
    object_method(box, S("assist"), nullptr, 1L, 0L, text_out);
    assists.push_back(text_out);
    t_rect r;
    jbox_get_patching_rect(box, &r);
    EXPECT_EQ(r.width, 15);
    EXPECT_EQ(r.height, 15);
  }
  // Sorting makes the comparison independent of the order of the boxes. The empty comment comes
  // before "left input", and the assistance that opens with a quotation mark before the one that
  // opens with S.
  std::sort(comments.begin(), comments.end());
  EXPECT_EQ(comments, (std::vector<std::string>{"", "left input"}));
  std::sort(assists.begin(), assists.end());
  EXPECT_EQ(assists, (std::vector<std::string>{"\"left input\"", "Sends Messages Out Patcher's Outlet"}));
  EXPECT_EQ(outlet_count(p), 2) << "each outlet box gives the patcher an outlet";
  object_free(p);
}

TEST(ObjectBox, FreeingAConnectedBoxLetsGoOfItsCordsFirst) {
  ConsoleCapture cap;
  t_object *p = test_patcher();
  t_object *a = new_box(p, "@text \"t b\"");
  t_object *b = new_box(p, "@text \"t b b\"");
  t_object *c = new_box(p, "@text \"t b\"");
  ASSERT_TRUE(a && b && c);
  ASSERT_NE(cord(p, (t_jbox *)a, 0, (t_jbox *)b, 0), nullptr);
  // This cord leaves by the outlet with index 1, which is why b is typed as "t b b" and has two
  // outlets.
  ASSERT_NE(cord(p, (t_jbox *)b, 1, (t_jbox *)c, 0), nullptr);
  // Keeps only what is posted while b is being freed.
  cap.clear();
  object_free(b);  // the source of one cord and the destination of another
  for (const std::string &l : cap.texts()) EXPECT_EQ(l.find("wasn't in table"), std::string::npos) << l;
  // Both cords went with b, the one coming in and the one going out, though a and c are still
  // there.
  EXPECT_EQ(linklist_getsize(((t_jpatcher *)p)->lines), 0);
  object_free(a);
  object_free(c);
}

namespace {
// Names of the messages that reach listener_notify, in order of arrival.
std::vector<std::string> g_heard;
struct Listener {
  t_object ob;
};
// Keeps the message name alone; sender and data are ignored, so a test must clear g_heard before
// the changes it wants to observe.
t_zek_err listener_notify(Listener *, t_symbol *, t_symbol *msg, void *, void *) {
  g_heard.push_back(msg->s_name);
  return 0;
}
// The class is made and registered on the first call, and later calls return the same one.
t_class *listener_class() {
  static t_class *c = [] {
    t_class *k = class_new("jnewobjlistener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
    class_addmethod(k, (method)listener_notify, "notify", ATOM_UNTYPED, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}
}  // namespace

/* The box and its text field hear their own attribute changes: the box
   repaints for a painted one, the text field tells the patcher's
   listeners about the ones a view shows. */
TEST(ObjectBox, BoxAndTextFieldHearTheirOwnAttributes) {
  t_object *p = test_patcher();
  t_jbox *b = (t_jbox *)new_box(p, "@text \"print here\"");
  ASSERT_NE(b, nullptr);
  t_object *tf = b->b_textfield;
  ASSERT_NE(tf, nullptr);
  for (t_object *o : {(t_object *)b, tf}) {
    // The flag sits in a t_mobex that hangs on the reserved field of the object's table, so both
    // pointers are checked before it is read.
    t_hashtab *t = object_obex_get(o);
    ASSERT_NE(t, nullptr);
    t_mobex *m = (t_mobex *)t->reserved;
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->mb_flags & OBEX_SELFATTACHED) << object_classname(o)->s_name;
  }
  // Starts from 0, so that the 2 seen below can only come from the attribute change.
  b->b_redrawlevel = 0;
  object_attr_setchar(b, S("editactive"), 1);  // painted, with no setter of its own
  EXPECT_EQ(b->b_redrawlevel, 2) << "a painted attribute repaints its box";

  Listener *l = (Listener *)object_alloc(listener_class());
  // The listener is attached to the patcher and not to the text field, so what it hears has been
  // passed on to the patcher's listeners.
  object_attach_byptr(l, p);
  g_heard.clear();
  object_attr_setchar(tf, S("editonclick"), 1);
  object_attr_setchar(tf, S("dontsave"), 1);
  // The whole list is compared: editonclick must arrive once, and dontsave must not arrive.
  EXPECT_EQ(g_heard, std::vector<std::string>{"editonclick"});
  // Detached before it is freed, so that the patcher has no freed listener to notify.
  object_detach_byptr(l, p);
  object_free(l);
  object_free(p);
}

/* The operator boxes name themselves by the first word of their text. */
TEST(ObjectBox, OperatorAssistanceNamesTheTypedOperator) {
  t_object *p = test_patcher();
  // Operators of one and of two characters, so that a name cut after its first character would
  // show.
  for (const char *op : {"+", ">=", "<<", "%"}) {
    std::string text = std::string("@text \"") + op + " 2\"";
    t_jbox *b = (t_jbox *)new_box(p, text);
    ASSERT_NE(b, nullptr) << op;
    t_object *o = b->b_firstin;
    ASSERT_NE(o, nullptr) << op;
    char name[ZEK_ASSIST_MAX] = "";
    EXPECT_EQ(binop_opname(o, name), 0) << op;
    EXPECT_STREQ(name, op);
    char assist[ZEK_ASSIST_MAX] = "";
    // Asks for the assistance of outlet 0; for ">=" the answer is "Result = Left >= Right".
    object_method(o, S("assist"), b, (void *)2, (void *)0, assist);
    EXPECT_EQ(std::string(assist), std::string("Result = Left ") + op + " Right");
  }
  /* an object whose "#B" holds another object has no name of its own */
  t_jbox *plus = (t_jbox *)new_box(p, "@text \"+ 1\"");
  t_jbox *other = (t_jbox *)new_box(p, "@text \"- 1\"");
  ASSERT_TRUE(plus && other && plus->b_firstin && other->b_firstin);
  // Puts another object where the operator would find its own box. binop_opname then answers -1
  // and leaves the buffer as it was, which the preset "unchanged" shows.
  object_obex_store(other->b_firstin, S("#B"), (t_object *)plus);
  char name[ZEK_ASSIST_MAX] = "unchanged";
  EXPECT_EQ(binop_opname(other->b_firstin, name), -1);
  EXPECT_STREQ(name, "unchanged");
  EXPECT_EQ(binop_opname(other->b_firstin, nullptr), -1);
  object_free(p);
}
