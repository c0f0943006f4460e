/* Patcher services: global names, finding boxes, the error bar with its
   owners and freed objects, help names, descriptions and titles. */
#include <gtest/gtest.h>

#include <cstddef>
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

/* a visible view with a frame, showing its patcher */
struct FrameView {
  t_object ob;
  // A char, matching the type named in the attribute's declaration below; the two have to change
  // together.
  char visible;
  t_object *patcher;
  long shown;
};
/* as the view answers: through an out pointer */
void fv_frame(FrameView *v, void **out) {
  // The view gives itself as its frame: a caller needs no more than a non-null object.
  if (out) *out = v;
}
void fv_vis(FrameView *v) { v->shown++; }
t_object *frame_view(t_object *patcher) {
  static t_class *c = [] {
    t_class *k = class_new("frameview", nullptr, nullptr, sizeof(FrameView), nullptr, 0);
    // The fields are published as attributes so that code knowing the view just as an object can
    // ask for them by name.
    class_addattr(k, attr_offset_new("visible", S("char"), 0, nullptr, nullptr, offsetof(FrameView, visible)));
    class_addattr(k, attr_offset_new("patcher", S("object"), 0, nullptr, nullptr, offsetof(FrameView, patcher)));
    class_addmethod(k, (method)fv_frame, "getframecomponent", ATOM_UNTYPED, 0);
    class_addmethod(k, (method)fv_vis, "vis", 0);
    class_register(S("nobox"), k);
    return k;
  }();
  FrameView *v = (FrameView *)object_alloc(c);
  v->visible = 1;
  v->patcher = patcher;
  // The link does not end by itself in these tests: a caller unlinks the view before freeing it.
  jpatcher_linkview(P(patcher), (t_object *)v);
  return (t_object *)v;
}

/* an owner that hears its error dismissed */
struct Owner {
  t_object ob;
  long dismissed;
};
void owner_dismissed(Owner *o, long param) { o->dismissed = param; }
Owner *new_owner() {
  static t_class *c = [] {
    t_class *k = class_new("errorowner", nullptr, nullptr, sizeof(Owner), nullptr, 0);
    class_addmethod(k, (method)owner_dismissed, "errordismissed", ATOM_UNTYPED, 0);
    class_register(S("nobox"), k);
    return k;
  }();
  Owner *o = (Owner *)object_alloc(c);
  // -1 means not dismissed yet, and cannot be mistaken for the parameter 7 used below.
  o->dismissed = -1;
  return o;
}

}  // namespace

TEST(PatcherServices, GlobalNamesAreMadeUniqueAndFreed) {
  t_object *a = test_patcher(), *b = test_patcher(), *c = test_patcher();
  // The patchers ask for the same name in turn, so the suffixes follow that order: the first keeps
  // "g", the next get [1] and [2].
  for (t_object *p : {a, b, c}) object_attr_setsym(p, S("globalpatchername"), S("g"));
  EXPECT_STREQ(P(a)->globalpatchername->s_name, "g");
  EXPECT_STREQ(P(b)->globalpatchername->s_name, "g[1]");
  EXPECT_STREQ(P(c)->globalpatchername->s_name, "g[2]");
  // An empty name gives up the old one. The next patcher to ask then gets plain "g", although
  // "g[1]" and "g[2]" are still in use.
  object_attr_setsym(a, S("globalpatchername"), S(""));
  t_object *d = test_patcher();
  object_attr_setsym(d, S("globalpatchername"), S("g"));
  EXPECT_STREQ(P(d)->globalpatchername->s_name, "g");
  EXPECT_EQ(jpatcher_uniqueglobalpatchername(P(d), S("g")), S("g")) << "a patcher keeps its own name";
  EXPECT_EQ(jpatcher_frompatcherid(P(b)->patcherid), P(b));
  for (t_object *p : {a, b, c, d}) object_free(p);
}

TEST(PatcherServices, FindReportsBoxesAndSubpatcherCounts) {
  t_object *p = test_patcher();
  // The one iobox directly in p, so a match at this level can be checked against its id. The two
  // in the subpatcher appear just as a count.
  t_jbox *top = iobox(p, 0, 0, 20, 20);
  t_jbox *holder = (t_jbox *)newobject_sprintf(p, "@zekclass newobj @text \"p inner\" @patching_rect 0 40 40 20");
  ASSERT_TRUE(holder);
  t_object *sub = jbox_getobject(holder);
  iobox(sub, 0, 0, 20, 20);
  iobox(sub, 0, 40, 20, 20);
  jbox_set_varname((t_object *)top, S("Finder"));
  // The rows differ in one respect at a time. "iob" stops matching once 0x20000 is added, and
  // "IOBOX" once 0x10000 is. With 4 the box's scripting name is searched, and empty text finds
  // nothing whatever the flags.
  struct Case {
    const char *text;
    long flags, boxes, pairs;
  } cases[] = {
      {"iobox", 1, 1, 1}, {"iob", 1, 1, 1},       {"iob", 1 | 0x20000, 0, 0}, {"IOBOX", 1, 1, 1},
      {"IOBOX", 1 | 0x10000, 0, 0}, {"finder", 4, 1, 0}, {"Finder", 4 | 0x10000 | 0x20000, 1, 0}, {"", 7, 0, 0},
  };
  for (const Case &c : cases) {
    // Starting at -1 shows that both counts are written even when nothing matches.
    long n = -1, np = -1;
    t_atom *ids = nullptr, *pairs = nullptr;
    ASSERT_EQ(jpatcher_find(P(p), c.text, c.flags, &n, &ids, &np, &pairs), 0) << c.text;
    EXPECT_EQ(n, c.boxes) << c.text << " " << c.flags;
    EXPECT_EQ(np, c.pairs) << c.text << " " << c.flags;
    if (c.boxes) {
      EXPECT_EQ(atom_getsym(ids), top->b_id);
    }
    if (c.pairs) {
      // A pair is the subpatcher's id followed by the number of matches in it, here 2.
      EXPECT_EQ(atom_getsym(pairs), P(sub)->patcherid);
      EXPECT_EQ(atom_getlong(pairs + 1), 2);
    }
    sysmem_freeptr(ids);
    sysmem_freeptr(pairs);
  }
  long n;
  t_atom *ids;
  // A null pointer for the pair count is refused. n and ids were not set and are not read
  // afterwards.
  EXPECT_EQ(jpatcher_find(P(p), "x", 1, &n, &ids, nullptr, &ids), -1);
  object_free(p);
}

TEST(PatcherServices, ErrorBarShowsEachTextOnceAndForgetsFreedObjects) {
  t_object *p = test_patcher();
  ConsoleCapture console;
  jpatcher_error_obtrusive(P(p), nullptr, "no view yet");
  EXPECT_EQ(console.texts().size(), 1u) << "without a view the error is posted";
  // The error went to the console instead, and no list was made for it.
  EXPECT_EQ(P(p)->obtrusiveerrors, nullptr);

  t_object *view = frame_view(p);
  Owner *owner = new_owner();
  t_jbox *b = iobox(p, 0, 0, 20, 20);
  jpatcher_error_obtrusive_owner(P(p), (t_object *)b, "bad %s thing", (t_object *)owner, 7);
  // Exactly the same error again: the list stays at one entry and the view is not asked to show
  // itself a second time.
  jpatcher_error_obtrusive_owner(P(p), (t_object *)b, "bad %s thing", (t_object *)owner, 7);
  ASSERT_TRUE(P(p)->obtrusiveerrors);
  EXPECT_EQ(linklist_getsize(P(p)->obtrusiveerrors), 1);
  EXPECT_EQ(((FrameView *)view)->shown, 1);

  t_object *obj = nullptr, *own = nullptr;
  char *text = nullptr;
  long param = 0;
  ASSERT_EQ(jpatcher_get_obtrusiveerror(P(p), 0, &obj, &text, &own, &param), 0);
  EXPECT_EQ(obj, (t_object *)b);
  // The "%s" comes back as typed, showing that the text was not run through a formatter.
  EXPECT_STREQ(text, "bad %s thing") << "texts are never formats";
  EXPECT_EQ(param, 7);
  // Freeing the box leaves its entry in the list; the object in it is cleared while text and owner
  // stay.
  jpatcher_deleteobj(P(p), b);
  ASSERT_EQ(jpatcher_get_obtrusiveerror(P(p), 0, &obj, &text, &own, &param), 0);
  EXPECT_EQ(obj, nullptr) << "a freed object is not handed out";
  EXPECT_EQ(own, (t_object *)owner);

  jpatcher_clear_obtrusiveerror(P(p), 0);
  // Dismissing the entry tells its owner, passing back the parameter given with the error.
  EXPECT_EQ(owner->dismissed, 7);
  // The list is empty but still exists, unlike after clearing all errors below, where the pointer
  // itself is null.
  EXPECT_EQ(linklist_getsize(P(p)->obtrusiveerrors), 0);
  t_atom words[2];
  atom_setsym(words, S("from"));
  atom_setsym(words + 1, S("atoms"));
  object_method_typed(p, S("error"), 2, words, nullptr);
  ASSERT_EQ(jpatcher_get_obtrusiveerror(P(p), 0, &obj, &text, &own, &param), 0);
  // The atoms are joined with a space into one text, at index 0 because the list had been emptied.
  EXPECT_STREQ(text, "from atoms");
  jpatcher_clearall_obtrusiveerrors(P(p));
  EXPECT_EQ(P(p)->obtrusiveerrors, nullptr);
  EXPECT_EQ(jpatcher_get_obtrusiveerror(P(p), 0, &obj, &text, &own, &param), -1);

  // Unlinked first, so the patcher holds no pointer to the view when it is freed.
  jpatcher_unlinkview(P(p), view);
  object_free(view);
  object_free(owner);
  object_free(p);
}

TEST(PatcherServices, HelpNamesDescriptionsAndTitles) {
  t_object *p = test_patcher();
  char help[JPATCHER_HELPNAME_SIZE];
  jpatcher_helpname(P(p), help);
  // The fallback for a patcher without a name; with a name, the extension is dropped.
  EXPECT_STREQ(help, "patcher");
  jpatcher_setname(P(p), S("drums.zekpat"));
  jpatcher_helpname(P(p), help);
  EXPECT_STREQ(help, "drums");
  // Longer than the buffer, so the name must be cut with its terminator still inside.
  std::string huge(2000, 'n');
  jpatcher_setname(P(p), S(huge.c_str()));
  jpatcher_helpname(P(p), help);
  EXPECT_EQ(strlen(help), (size_t)JPATCHER_HELPNAME_SIZE - 1) << "bounded by the buffer";

  t_jbox *holder = (t_jbox *)newobject_sprintf(p, "@zekclass newobj @text \"p mixer gain\" @patching_rect 0 0 40 20");
  ASSERT_TRUE(holder);
  t_jpatcher *sub = (t_jpatcher *)jbox_getobject(holder);
  char desc[64];
  jpatcher_getdescription(sub, desc, sizeof desc);
  // The "p" is left out and the remaining words follow the kind of patcher. A top-level patcher
  // gets an empty description.
  EXPECT_STREQ(desc, "subpatcher mixer gain");
  jpatcher_getdescription(P(p), desc, sizeof desc);
  EXPECT_STREQ(desc, "");
  jpatcher_helpname(sub, help);
  EXPECT_STREQ(help, "patcher") << "no help file: the holder's class, newobj giving patcher";

  // The flag tells a title set on purpose from the name used in its place; -1 shows that the call
  // writes it.
  long istitle = -1;
  jpatcher_setname(P(p), S("named"));
  EXPECT_STREQ(jpatcher_get_windowtitle(P(p), &istitle)->s_name, "named");
  EXPECT_EQ(istitle, 0);
  jpatcher_settitle(P(p), S("Title"));
  EXPECT_STREQ(jpatcher_get_windowtitle(P(p), &istitle)->s_name, "Title");
  EXPECT_EQ(istitle, 1);
  EXPECT_EQ(jpatcher_save_disabled(P(p)), 0);
  P(p)->noedit = 1;
  EXPECT_EQ(jpatcher_save_disabled(P(p)), 1);
  EXPECT_EQ(jpatcher_findnamedsubpatcher(P(p), S("none")), nullptr);
  // The search goes by file name, which this subpatcher did not have until now.
  sub->filename = S("mix.zekpat");
  EXPECT_EQ(jpatcher_findnamedsubpatcher(P(p), S("mix.zekpat")), (t_object *)sub);
  object_free(p);
}
