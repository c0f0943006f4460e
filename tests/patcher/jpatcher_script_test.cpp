/* Scripting names, the "script" message and name paths: a script
   sequence over built-in boxes, argument checks, and paths through named
   subpatchers, voice patchers, global markers and attributes. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "patcher/records/jpatcher_record.h"
#include "tests/support/box_fixture.h"
#include "tests/support/console_capture.h"
#include "tests/support/patcher_fixture.h"
#include "zek/zek_jpatcher_query.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }
t_jpatcher *P(t_object *p) { return (t_jpatcher *)p; }

/* "script" with the words of the text */
void script(t_object *p, const char *text) {
  // Starting from 0 and null makes atom_setparse allocate the array, which is then this function's
  // to free.
  long ac = 0;
  t_atom *av = nullptr;
  atom_setparse(&ac, &av, text);
  object_method_typed(p, S("script"), ac, av, nullptr);
  sysmem_freeptr(av);
}

// Null when no box has the name, which the tests use to show that a name is gone.
t_jbox *named(t_object *p, const char *name) { return (t_jbox *)jpatcher_getnamedbox(P(p), S(name)); }

std::string box_text(t_jbox *b) {
  // A marker text instead of a crash: a missing box then shows up as a failed comparison.
  if (!b || !b->b_binbuf) return "<none>";
  char *text = nullptr;
  long size = 0;
  atom_gettext(b->b_binbuf->a_argc, b->b_binbuf->a_argv, &size, &text, 0);
  // Copied before the buffer from atom_gettext is freed.
  std::string s = text ? text : "";
  sysmem_freeptr(text);
  return s;
}

long count_lines(const std::vector<std::string> &texts, const char *needle) {
  long n = 0;
  // Adds the truth value of the search, so a text counts once even if the needle occurs in it
  // twice.
  for (const std::string &t : texts) n += t.find(needle) != std::string::npos;
  return n;
}

/* a "poly~" stand-in holding voice patchers */
std::vector<t_object *> s_voices;
void *poly_subpatcher(t_testbox *, long index, void *) {
  // Indices start at 0 and null ends the list, while name paths count voices from 1: "v.3" is
  // index 2.
  return index >= 0 && index < (long)s_voices.size() ? s_voices[(size_t)index] : nullptr;
}

}  // namespace

TEST(PatcherScript, NewNameStealingConnectOffsetfromReplace) {
  t_object *p = test_patcher();
  ConsoleCapture console;
  // The four numbers after "newex" are geometry; what follows them is the box's text, as the check
  // on "pack 0 0" shows.
  script(p, "new a newex 10 10 60 0 t b b");
  script(p, "new b newex 10 60 60 0 pack 0 0");
  t_jbox *first = named(p, "a"), *b = named(p, "b");
  ASSERT_TRUE(first && b);
  EXPECT_EQ(box_text(b), "pack 0 0");

  script(p, "new a newex 200 10 60 0 t b");
  t_jbox *a = named(p, "a");
  ASSERT_TRUE(a);
  EXPECT_NE(a, first) << "the new box takes the name";
  // The first box stays in the patcher and merely loses its name, so the pointer is still good to
  // read.
  EXPECT_STREQ(first->b_varname->s_name, "");

  script(p, "connect a 0 b 1");
  ASSERT_TRUE(jpatcher_getpatchline(P(p), a, 0, b, 1));
  // Cleared so that the next check sees the repeat alone. From here on the log keeps growing, and
  // later checks count particular texts in it.
  console.clear();
  script(p, "connect a 0 b 1");
  EXPECT_TRUE(console.texts().empty()) << "a repeated connect posts nothing";
  long cords = linklist_getsize(P(p)->lines);
  // The repeat was silent and also added no second cord.
  EXPECT_EQ(cords, 1);
  // "t b" has a single outlet, so outlet 5 does not exist and the connection is refused with a
  // message.
  script(p, "connect a 5 b 0");
  EXPECT_EQ(count_lines(console.texts(), "script connect: can't make connection (a 5 -> b 0)"), 1);

  // With 1 the offset is measured from a's lower right corner, so b lands 5 to the right of and 5
  // below it. With 0, as in the next call, it is measured from a's top left corner.
  script(p, "offsetfrom b a 1 5 5");
  EXPECT_DOUBLE_EQ(b->b_patching_rect.x, a->b_patching_rect.x + a->b_patching_rect.width + 5);
  EXPECT_DOUBLE_EQ(b->b_patching_rect.y, a->b_patching_rect.y + a->b_patching_rect.height + 5);
  script(p, "offsetfrom b a 0 -3 4");
  EXPECT_DOUBLE_EQ(b->b_patching_rect.x, a->b_patching_rect.x - 3);

  // Taken before the replacement, since the box behind b is about to go; the test continues with
  // nb.
  t_symbol *id = b->b_id;
  script(p, "replace b newex 0 0 60 0 pack 1 2 3");
  t_jbox *nb = named(p, "b");
  ASSERT_TRUE(nb);
  EXPECT_EQ(nb->b_id, id) << "the replacement keeps the id";
  EXPECT_EQ(box_text(nb), "pack 1 2 3");
  EXPECT_TRUE(jpatcher_getpatchline(P(p), a, 0, nb, 1)) << "and the cords";

  script(p, "disconnect a 0 b 1");
  EXPECT_FALSE(jpatcher_getpatchline(P(p), a, 0, nb, 1));
  // A repeated disconnect does post an error, unlike the repeated connect above.
  script(p, "disconnect a 0 b 1");
  EXPECT_EQ(count_lines(console.texts(), "script disconnect: connection not found"), 1);

  // "hidden" is a prefix to another subcommand: it works with "new" and, further down, with
  // "connect".
  script(p, "hidden new h newex 0 100 60 0 t b");
  ASSERT_TRUE(named(p, "h"));
  EXPECT_EQ(named(p, "h")->b_hidden, 1);
  script(p, "hidden connect h 0 b 0");
  t_jpatchline *l = jpatcher_getpatchline(P(p), named(p, "h"), 0, named(p, "b"), 0);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->hidden, 1);

  script(p, "delete h");
  EXPECT_FALSE(named(p, "h"));
  object_free(p);
}

TEST(PatcherScript, SubcommandsCheckTheirArgumentTypes) {
  t_object *p = test_patcher();
  script(p, "new a newex 10 10 60 0 t b b");
  t_jbox *a = named(p, "a");
  ASSERT_TRUE(a);
  // A copy of the rectangle, so it does not follow later changes to the box.
  t_rect before = a->b_patching_rect;
  // Each line has a wrong type or too few arguments: words or floats where integers belong, a
  // number in place of a name, a missing index. None may change the box, so one check after the
  // loop covers them all.
  for (const char *bad : {"move a x y", "move a 1.5 2.5", "move a 1", "offset 3 1 1", "size a foo 3", "hide 3",
                          "background a", "nth z newex", "connect a b a 0", "script"})
    script(p, bad);
  EXPECT_DOUBLE_EQ(a->b_patching_rect.x, before.x);
  EXPECT_DOUBLE_EQ(a->b_patching_rect.width, before.width);
  EXPECT_EQ(a->b_hidden, 0);
  script(p, "move a 30 40");
  script(p, "size a 70 30");
  EXPECT_DOUBLE_EQ(a->b_patching_rect.x, 30);
  EXPECT_DOUBLE_EQ(a->b_patching_rect.width, 70);
  // The offset is relative to the position just set: 40 - 5 gives 35.
  script(p, "offset a 5 -5");
  EXPECT_DOUBLE_EQ(a->b_patching_rect.y, 35);
  script(p, "hide a");
  EXPECT_EQ(a->b_hidden, 1);
  script(p, "show a");
  script(p, "ignoreclick a");
  EXPECT_EQ(a->b_ignoreclick, 1);
  // The name is asked of the object instead of being written out, so the test does not depend on
  // which class answers to "t".
  std::string cls = object_classname(jbox_getobject(a))->s_name;
  // "nth" counts from 1 and gives the found box the new name; index 2 below finds no second box of
  // the class, so no name is assigned.
  script(p, ("nth second " + cls + " 1").c_str());
  EXPECT_EQ(named(p, "second"), a);
  script(p, ("nth none " + cls + " 2").c_str());
  EXPECT_EQ(named(p, "none"), nullptr);
  script(p, "class third t b b");
  EXPECT_EQ(named(p, "third"), cls == "t" ? a : nullptr) << "the text's first word must be the class name";
  object_free(p);
}

TEST(PatcherScript, NewdefaultPlacesTheBoxAndEscapesItsText) {
  t_object *p = test_patcher();
  // Unlike "new" with newex, two coordinates are followed directly by the text; no size is given.
  script(p, "newdefault pk 30 40 pack 1 2");
  t_jbox *b = named(p, "pk");
  ASSERT_TRUE(b);
  EXPECT_DOUBLE_EQ(b->b_patching_rect.x, 30);
  EXPECT_DOUBLE_EQ(b->b_patching_rect.y, 40);
  EXPECT_EQ(box_text(b), "pack 1 2");
  /* quotes and backslashes in the text reach the box, not the description */
  t_atom args[4];
  // Built by hand because script() parses its text, where a quote or backslash would be taken as
  // syntax. No position is given this time: the text follows the name.
  atom_setsym(args, S("newdefault"));
  atom_setsym(args + 1, S("pk2"));
  atom_setsym(args + 2, S("print"));
  atom_setsym(args + 3, S("say\"hi\\there"));
  object_method_typed(p, S("script"), 4, args, nullptr);
  t_jbox *q = named(p, "pk2");
  ASSERT_TRUE(q);
  // Two atoms, "print" and the odd word, show that the quote did not split the text. The assertion
  // also guards the read of the second atom.
  ASSERT_TRUE(q->b_binbuf && q->b_binbuf->a_argc == 2);
  EXPECT_STREQ(atom_getsym(q->b_binbuf->a_argv + 1)->s_name, "say\"hi\\there");
  object_free(p);
}

TEST(PatcherScript, UniqueNamesSendAndFind) {
  t_object *p = test_patcher();
  t_jbox *x = iobox(p, 0, 0, 20, 20), *y = iobox(p, 0, 40, 20, 20);
  jbox_set_varname((t_object *)x, S("foo"));
  jbox_set_varname((t_object *)y, S("foo[1]"));
  t_symbol *name = S("foo");
  // "foo" and "foo[1]" are taken, so the first free number is 2. A name nobody uses comes back
  // unchanged, as "bar" does below.
  EXPECT_STREQ(jpatcher_uniqueboxname(P(p), &name)->s_name, "foo[2]");
  name = S("bar");
  EXPECT_STREQ(jpatcher_uniqueboxname(P(p), &name)->s_name, "bar");
  // Forcing a name takes it from its holder, as "new" does, and leaves x unnamed.
  jpatcher_forceboxname(P(p), y, S("foo"));
  EXPECT_EQ(named(p, "foo"), y);
  EXPECT_STREQ(x->b_varname->s_name, "");

  iobox_log().clear();
  t_atom n;
  atom_setlong(&n, 9);
  jpatcher_sendobj(P(p), (t_object *)y, 1, &n);
  script(p, "send foo 4");
  // One value was sent by object pointer and one by name; both reach y, which holds "foo" by now.
  EXPECT_EQ(iobox_log(), (std::vector<std::string>{std::string(y->b_id->s_name) + " 9", std::string(y->b_id->s_name) + " 4"}));

  long count = 0;
  t_symbol **names = nullptr;
  ASSERT_EQ(jpatcher_getboxnames(P(p), &count, &names), 0);
  // x lost its name above, so y's is the only one listed. The array is the caller's to free.
  EXPECT_EQ(count, 1);
  sysmem_freeptr(names);
  object_free(p);
}

TEST(PatcherNamePath, SplitsResolvesVoicesMarkersAndAttributes) {
  t_symbol **parts = nullptr;
  // The leading "::" becomes the element "global", the run of four colons separates just once, and
  // a single colon separates too. The array ends with a null after the counted elements.
  EXPECT_EQ(jpatcher_namepath_symarray_new(S("::a::::b:c"), &parts), 4);
  EXPECT_STREQ(parts[0]->s_name, "global");
  EXPECT_STREQ(parts[3]->s_name, "c");
  EXPECT_EQ(parts[4], nullptr);
  jpatcher_namepath_symarray_free(parts);
  std::string longest(600, 'x');
  // One element that is too long makes the whole split fail with 0; it is not cut short.
  EXPECT_EQ(jpatcher_namepath_symarray_new(S(("a::" + longest).c_str()), &parts), 0) << "beyond the element limit";

  t_object *top = test_patcher();
  t_jbox *subbox = (t_jbox *)newobject_sprintf(top, "@zekclass newobj @text \"p sub\" @patching_rect 0 0 40 20");
  ASSERT_TRUE(subbox);
  jbox_set_varname((t_object *)subbox, S("sub"));
  t_object *sub = jbox_getobject(subbox);

  t_class *poly = testbox_class("poly~", 0, true);
  class_addmethod(poly, (method)poly_subpatcher, "subpatcher", ATOM_UNTYPED, 0);
  // Four voices answer to v.1 up to v.4, so "v.9" in the table below has nothing to find.
  for (int i = 0; i < 4; i++) s_voices.push_back(test_patcher());
  t_jbox *v = (t_jbox *)newobject_sprintf(sub, "@zekclass poly~ @patching_rect 0 0 20 20 @varname v");
  ASSERT_TRUE(v);
  t_jbox *x3 = iobox(s_voices[2], 0, 0, 20, 20);
  jbox_set_varname((t_object *)x3, S("x"));

  testbox_class("qbox", 0, true);
  // Named x like the box inside the third voice, so a path has to be followed level by level to
  // reach the right one.
  t_jbox *attrbox = (t_jbox *)newobject_sprintf(sub, "@zekclass qbox @patching_rect 0 40 20 20 @varname x");
  ASSERT_TRUE(attrbox);

  // This patcher is not inside top: the leading "::" finds it by its global name wherever the path
  // starts.
  t_object *marker = test_patcher();
  object_attr_setsym(marker, S("globalpatchername"), S("marker"));

  // A row with a holder but no box is a path that names a patcher. A row with neither is a path
  // that must fail, for which the holder output is not checked.
  struct Case {
    const char *path;
    t_object *box, *holder;
    const char *attr;
  } cases[] = {
      {"sub::v.3::x", (t_object *)x3, s_voices[2], nullptr},
      {"::marker", nullptr, marker, nullptr},
      {"sub::x::value", (t_object *)attrbox, sub, "value"},
      {"sub::x", (t_object *)attrbox, sub, nullptr},
      {"sub::nothing::x", nullptr, nullptr, nullptr},
      {"sub::x::nosuchattr", nullptr, nullptr, nullptr},
      {"sub::v.9::x", nullptr, nullptr, nullptr},
  };
  for (const Case &c : cases) {
    t_symbol *attr = nullptr;
    t_object *holder = nullptr;
    t_object *b = jpatcher_resolvebox_ex(top, S(c.path), &attr, &holder);
    EXPECT_EQ(b, c.box) << c.path;
    if (c.box || c.holder) {
      EXPECT_EQ(holder, c.holder) << c.path;
    }
    // Null is turned into an empty string on both sides, so a missing attribute can be compared as
    // text. An unknown attribute fails the whole path and does not fall back to the box.
    EXPECT_STREQ(attr ? attr->s_name : "", c.attr ? c.attr : "") << c.path;
  }
  EXPECT_EQ(jpatcher_resolvepatcher(top, S("::marker")), marker);
  EXPECT_EQ(jpatcher_resolvepatcher(top, S("sub")), sub);
  EXPECT_EQ(jpatcher_resolvepatcher(top, S("sub::v.2")), s_voices[1]);
  // The same path gives the object here, where the resolvebox calls give the box that holds it.
  EXPECT_EQ(jpatcher_resolveobj(top, S("sub::x"), nullptr), jbox_getobject(attrbox));
  EXPECT_EQ(jpatcher_resolvebox(nullptr, S("sub"), nullptr), nullptr);
  EXPECT_EQ(jpatcher_resolvebox(top, S(("sub::" + longest).c_str()), nullptr), nullptr);

  // The voices are not owned by the poly~ box, which merely reports them, so they are freed
  // separately after it. Clearing the list keeps poly_subpatcher from handing out freed patchers.
  object_free(top);
  object_free(marker);
  for (t_object *voice : s_voices) object_free(voice);
  s_voices.clear();
}
