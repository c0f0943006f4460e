/* Patcher load events and windows: the loadbang walks over a three-level
   fixture, freebang and closebang, showing with stored window messages,
   closing views, and the legacy text messages (fonts, line counts,
   "window", "connect", paste bindings, "pop").  Views are a recording
   stand-in registered as "patcherview". */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "patcher/records/jpatcher_record.h"
#include "tests/support/box_fixture.h"
#include "tests/support/console_capture.h"

/* the shell's tick serial number, which the loadbang reads */
extern "C" long g_zek_serialno;
// A reference, so setting g_serial moves the shell's own counter.
static long &g_serial = g_zek_serialno;

extern "C" {
t_zek_err jpatcher_pastefrombinbuf(t_jpatcher *x, t_binbuf *b, long into);
void jpatcher_getboxfont(t_jpatcher *x, short number, double *size, t_symbol **name);
t_zek_err jpatcher_connect(t_jpatcher *x, t_symbol *s, long ac, t_atom *av);
void jpatcher_freebang(t_jpatcher *x);
void jpatcher_wclose(t_jpatcher *x);
t_object *jpatcher_getview(t_jpatcher *x, long flags);
t_object *jpatcher_makeview(t_jpatcher *x, t_object *owner);
}

namespace {

t_symbol *S(const char *s) { return gensym(s); }
// Boxes, clients, views and the outlet catcher all write to this one log, so a single comparison
// checks the order among them. Tests clear it just before the step they look at.
std::vector<std::string> g_log;

/* ---- boxes that log their loadbang and freebang ---- */

std::string owner_name(t_object *box) {
  t_object *p = jbox_get_patcher(box);
  return p ? ((t_jpatcher *)p)->name->s_name : "?";
}
// Gives lines such as "leaf lbplain walk 1": the patcher's name, the box's class and the number of
// the walk.
void lb_loadbang(t_testbox *x, long walk) {
  g_log.push_back(owner_name((t_object *)x) + " " + object_classname(x)->s_name + " walk " + std::to_string(walk));
}
void lb_freebang(t_testbox *x) { g_log.push_back(owner_name((t_object *)x) + " freebang"); }
void lb_bang(t_testbox *x) { g_log.push_back(owner_name((t_object *)x) + " bang"); }

// Classes last as long as the process while several tests build a tree, so the names already dealt
// with are remembered and the methods are added once.
void logging_class(const char *name) {
  static std::vector<std::string> done;
  t_class *c = testbox_class(name, 0, true);
  if (std::find(done.begin(), done.end(), name) == done.end()) {
    done.push_back(name);
    class_addmethod(c, (method)lb_loadbang, "loadbang", ATOM_LONG, 0);
    class_addmethod(c, (method)lb_freebang, "freebang", 0);
  }
}

// Makes the box by the "newobject" message, so it is linked into the patcher as usual. The patcher
// owns the box; only the dictionary is freed here.
t_object *add_box(t_object *p, const char *cls) {
  std::string text = std::string("@zekclass ") + cls + " @patching_rect 0 0 20 20";
  t_dictionary *d = box_dict(text.c_str());
  t_atom a, rv;
  atom_setobj(&a, d);
  object_method_typed(p, S("newobject"), 1, &a, &rv);
  object_free(d);
  return (t_object *)atom_getobj(&rv);
}

/* a client that logs the patcher's notifications */
struct Client {
  t_object ob;
  // Only the pointer is kept, so the text must outlive the client; the callers pass literals.
  const char *name;
};
t_class *s_client;
void *client_notify(Client *x, t_symbol *, t_symbol *msg, void *, void *) {
  // Only names with these nine leading characters are logged, which keeps the "newobject" and
  // other messages out.
  if (strncmp(msg->s_name, "loadbang_", 9) == 0) g_log.push_back(std::string(x->name) + " " + msg->s_name);
  return nullptr;
}
// The class is made on first use. The client is attached to p from the start, so the caller has to
// detach it before freeing it.
Client *client(t_object *p, const char *name) {
  if (!s_client) {
    s_client = class_new("lbclient", nullptr, nullptr, sizeof(Client), nullptr, 0);
    class_addmethod(s_client, (method)client_notify, "notify", ATOM_UNTYPED, 0);
    class_register(S("nobox"), s_client);
  }
  Client *c = (Client *)object_alloc(s_client);
  c->name = name;
  object_attach_byptr(c, p);
  return c;
}

/* top holds mid in a box, mid holds leaf */
struct Tree {
  t_object *p[3] = {};
  t_object *holders[2] = {};
  Client *clients[3] = {};
  Tree() {
    // The classes come first, as the boxes below are made by class name. "preset" is reached in
    // walk 0, "patcherargs" in walk 2 and the other two in walk 1.
    logging_class("preset");
    logging_class("lbplain");
    logging_class("patcherargs");
    logging_class("lbholder");
    const char *names[] = {"top", "mid", "leaf"};
    for (int i = 0; i < 3; i++) {
      p[i] = test_patcher();
      jpatcher_setname((t_jpatcher *)p[i], S(names[i]));
      /* one box per walk, so the box order does not matter */
      add_box(p[i], "patcherargs");
      // The leaf holds no subpatcher and so gets no holder box; this plain one gives its walk 1
      // something to reach.
      if (i == 2) add_box(p[i], "lbplain");
      add_box(p[i], "preset");
      clients[i] = client(p[i], names[i]);
    }
    // Each link is made from both ends: the holder's b_firstin is the inner patcher, and that
    // patcher's box is the holder.
    for (int i = 0; i < 2; i++) {
      holders[i] = add_box(p[i], "lbholder");
      ((t_jbox *)holders[i])->b_firstin = p[i + 1];
      ((t_jpatcher *)p[i + 1])->box = holders[i];
    }
  }
  ~Tree() {
    // The links are undone before anything is freed, so that freeing a patcher with its holder
    // cannot reach the inner patcher, which is freed separately below.
    for (int i = 1; i >= 0; i--) {
      ((t_jbox *)holders[i])->b_firstin = holders[i];
      ((t_jpatcher *)p[i + 1])->box = nullptr;
    }
    for (int i = 2; i >= 0; i--) {
      // Detached first, or freeing the patcher could notify a client that is gone.
      object_detach_byptr(clients[i], p[i]);
      object_free(clients[i]);
      object_free(p[i]);
    }
  }
};

// The lines one patcher logs in a full loadbang: three walks, numbered 0 to 2, with the patcher's
// notifications around and between them.
std::vector<std::string> pass_of(const char *n) {
  std::string s = n;
  /* the leaf's ordinary box is a plain one, the others' the subpatcher's holder */
  std::string walk1 = s == "leaf" ? " lbplain walk 1" : " lbholder walk 1";
  return {s + " loadbang_start", s + " loadbang_parameter", s + " loadbang_pattr", s + " preset walk 0",
          s + " loadbang_internal", s + walk1, s + " loadbang_loadbang", s + " patcherargs walk 2",
          s + " loadbang_end"};
}

}  // namespace

TEST(PatcherLoad, WalksRunSubpatchersFirstOncePerSerial) {
  Tree t;
  g_log.clear();
  // A patcher runs its loadbang once per serial number, so each test moves to a number of its own
  // to make the patchers due again.
  g_serial = 10;
  loadbang_patcher(t.p[0]);
  std::vector<std::string> expected;
  // The innermost patcher finishes its whole pass before the one around it begins.
  for (const char *n : {"leaf", "mid", "top"})
    for (const std::string &l : pass_of(n)) expected.push_back(l);
  EXPECT_EQ(g_log, expected);

  g_log.clear();
  loadbang_patcher(t.p[0]);
  object_method(t.p[1], S("loadbang"));
  EXPECT_TRUE(g_log.empty()) << "a second pass in the same serial does nothing";
  // A new serial makes all three due, but the message goes to the leaf alone and does not climb to
  // the patchers around it.
  g_serial = 11;
  object_method(t.p[2], S("loadbang"));
  EXPECT_EQ(g_log, pass_of("leaf"));
}

TEST(PatcherLoad, QueuedPatchersGetLoadbangInQueueOrder) {
  Tree t;
  g_log.clear();
  g_serial = 20;
  loadbang_clearqueue();
  // The leaf is queued before the top, and the middle patcher is left out on purpose.
  for (int i : {2, 0}) loadbang_queueobject(t.p[i]);
  loadbang_dequeue();
  // Taking a patcher from the queue does not go down into its subpatchers: the top's pass brings
  // no lines from "mid", unlike loadbang_patcher above.
  std::vector<std::string> expected = pass_of("leaf");
  for (const std::string &l : pass_of("top")) expected.push_back(l);
  EXPECT_EQ(g_log, expected);
}

TEST(PatcherLoad, FreebangReachesSubpatchersFirstOncePerPatcher) {
  Tree t;
  g_log.clear();
  // Seven lines come out: three boxes in the leaf, and two each in the middle and top patchers,
  // whose holders log nothing.
  jpatcher_freebang((t_jpatcher *)t.p[0]);
  /* the holders hold patchers, which answer for their own boxes */
  EXPECT_EQ(g_log, (std::vector<std::string>{"leaf freebang", "leaf freebang", "leaf freebang", "mid freebang",
                                              "mid freebang", "top freebang", "top freebang"}));
  g_log.clear();
  // Starting from the middle and then again from the top adds nothing, since each patcher has
  // already sent its freebang.
  jpatcher_freebang((t_jpatcher *)t.p[1]);
  jpatcher_freebang((t_jpatcher *)t.p[0]);
  EXPECT_TRUE(g_log.empty());
}

/* ---- views ---- */

namespace {

struct View {
  t_object ob;
  // Kept so that a closing view can find the list it is in.
  t_jpatcher *patcher;
};
t_class *s_view;
// Logs its own making, so a test can tell a new view from one that is used again.
void *view_new(t_symbol *, long ac, t_atom *av) {
  View *v = (View *)object_alloc(s_view);
  v->patcher = ac > 0 ? (t_jpatcher *)atom_getobj(av) : nullptr;
  g_log.push_back("view made");
  return v;
}
// Joins the arguments to one line, symbols as text and anything else as whole numbers.
void view_window(View *, t_jpatcher *, long ac, t_atom *av) {
  std::string line = "view window";
  for (long i = 0; i < ac; i++)
    line += " " + std::string(atom_gettype(av + i) == ATOM_SYMBOL ? atom_getsym(av + i)->s_name
                                                                   : std::to_string(atom_getlong(av + i)));
  g_log.push_back(line);
}
void view_wclose(View *v) {
  g_log.push_back("view wclose");
  // The view leaves the patcher's list before it is freed, or the list would keep a pointer to
  // freed memory.
  linklist_chuckobject(v->patcher->views, v);
  object_free(v);
}
void view_move(View *) { g_log.push_back("view moveifoffdisplay"); }
void view_patchernotify(View *, t_symbol *, long ac, t_atom *av) {
  // Logs just the first atom, the name of what changed.
  if (ac > 0) g_log.push_back(std::string("view patchernotify ") + atom_getsym(av)->s_name);
}

void view_class() {
  // The kernel is started first because this may run before any patcher has been made.
  zek_kernel_init();
  if (s_view) return;
  s_view = class_new("patcherview", (method)view_new, nullptr, sizeof(View), nullptr, ATOM_VARIABLE, 0);
  class_addmethod(s_view, (method)view_window, "window", ATOM_UNTYPED, 0);
  class_addmethod(s_view, (method)view_wclose, "wclose", 0);
  class_addmethod(s_view, (method)view_patchernotify, "patchernotify", ATOM_VARIABLE, 0);
  class_addmethod(s_view, (method)view_move, "moveifoffdisplay", 0);
  class_register(S("nobox"), s_view);
}

t_atom sym(const char *s) {
  t_atom a;
  atom_setsym(&a, S(s));
  return a;
}
t_atom lng(long v) {
  t_atom a;
  atom_setlong(&a, v);
  return a;
}

}  // namespace

TEST(PatcherWindows, StoredWindowMessagesReachTheFirstViewOnce) {
  view_class();
  t_object *p = test_patcher();
  t_atom w[] = {sym("flags"), sym("nogrow")};
  // No view exists yet, so the patcher stores the message.
  object_method_typed(p, S("window"), 2, w, nullptr);
  ((t_jpatcher *)p)->legacyloaded = 1;
  // The same words again, now with legacyloaded set: the message is stored a second time and also
  // hides the toolbar.
  object_method_typed(p, S("window"), 2, w, nullptr);
  EXPECT_EQ(((t_jpatcher *)p)->toolbarvisible, 0) << "a legacy \"nogrow\" hides the toolbar";
  g_log.clear();
  object_method(p, S("vis"));
  // Both stored messages go to the new view in the order they came, before the view is moved onto
  // the display and told "vis".
  EXPECT_EQ(g_log, (std::vector<std::string>{"view made", "view window flags nogrow", "view window flags nogrow",
                                              "view moveifoffdisplay", "view patchernotify vis"}));
  g_log.clear();
  // The view is there already and the store is used up, so neither a making nor a window line
  // appears.
  object_method(p, S("vis"));
  EXPECT_EQ(g_log, (std::vector<std::string>{"view moveifoffdisplay", "view patchernotify vis"}));
  EXPECT_NE(jpatcher_getview((t_jpatcher *)p, 0), nullptr);

  /* three views close one after another */
  jpatcher_makeview((t_jpatcher *)p, nullptr);
  // Together with the view made by "vis" there are now three.
  jpatcher_makeview((t_jpatcher *)p, nullptr);
  g_log.clear();
  // Each view takes itself out of the list while the patcher goes through it, so closing must cope
  // with a list that shrinks on the way.
  jpatcher_wclose((t_jpatcher *)p);
  EXPECT_EQ(g_log, (std::vector<std::string>{"view wclose", "view wclose", "view wclose"}));
  EXPECT_EQ(linklist_getsize(((t_jpatcher *)p)->views), 0);
  object_free(p);
}

TEST(PatcherWindows, GetsizeWithoutAViewAnswersThroughThispatcher) {
  t_object *p = test_patcher();
  t_atom r[] = {lng(10), lng(20), lng(300), lng(200)};
  object_attr_setvalueof(p, S("defrect"), 4, r);
  /* the answering outlet is lent as a thispatcher box lends it */
  t_object *tp = (t_object *)thispatcher_new(nullptr, 0, nullptr);
  // The symbol's s_thing is not an object here but the address of an outlet pointer, which can be
  // filled and emptied.
  t_outlet **slot = (t_outlet **)S("g_thispatcher_out")->s_thing;
  ASSERT_NE(slot, nullptr);
  struct Catch {
    // A static member is a plain function, so it can be registered as a method.
    static void any(t_object *, t_symbol *s, long ac, t_atom *av) {
      std::string line = s->s_name;
      for (long i = 0; i < ac; i++)
        line += " " + std::string(atom_gettype(av + i) == ATOM_SYMBOL ? atom_getsym(av + i)->s_name
                                                                       : std::to_string(atom_getlong(av + i)));
      g_log.push_back(line);
    }
  };
  // The class may be left from an earlier run in this process, so it is looked for before it is
  // made.
  t_class *c = class_findbyname(S("nobox"), S("lbcatch"));
  if (!c) {
    c = class_new("lbcatch", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(c, (method)Catch::any, "anything", ATOM_VARIABLE, 0);
    class_register(S("nobox"), c);
  }
  t_object *sink = (t_object *)object_alloc(c);
  outlet_add(outlet_nth(tp, 0), sink);
  *slot = outlet_nth(tp, 0);
  g_log.clear();
  t_atom w = sym("getsize");
  object_method_typed(p, S("window"), 1, &w, nullptr);
  *slot = nullptr;
  // The rect was given as position and size, but the answer has corners: 10 + 300 = 310 and 20 +
  // 200 = 220.
  EXPECT_EQ(g_log, (std::vector<std::string>{"window size 10 20 310 220"}));
  EXPECT_EQ(((t_jpatcher *)p)->vismessages, nullptr) << "getsize is not stored";
  // The slot was emptied above, so it does not point at an outlet that goes away with tp.
  freeobject(tp);
  object_free(sink);
  object_free(p);
}

/* ---- legacy text ---- */

TEST(LegacyText, FontAndLineCountState) {
  t_object *p = test_patcher();
  t_jpatcher *x = (t_jpatcher *)p;
  t_symbol *name = nullptr;
  // No real size is negative, so an untouched -1 shows that the call wrote only the name.
  double size = -1;
  jpatcher_getboxfont(x, 0, &size, &name);
  EXPECT_EQ(name, fontinfo_getname(0));
  EXPECT_EQ(size, -1) << "no pending setfont: the size is not written";

  t_atom w[] = {sym("setfont"), sym("Sans Serif"), lng(9)};
  object_method_typed(p, S("window"), 3, w, nullptr);
  jpatcher_getboxfont(x, 0, &size, &name);
  EXPECT_EQ(name, x->default_fontname);
  // The 9 is not taken as it stands but goes through fontinfo_getsize.
  EXPECT_DOUBLE_EQ(size, fontinfo_getsize(9));

  t_atom lc[] = {sym("linecount"), lng(3)};
  object_method_typed(p, S("window"), 2, lc, nullptr);
  // The method's result comes back as a pointer, so it is cast to an integer of pointer size
  // first.
  EXPECT_EQ((long)(t_ptr_int)object_method(p, S("getlinecount")), 3);
  // A symbol where the number belongs is ignored, and the count stays at 3.
  t_atom bad[] = {sym("linecount"), sym("x")};
  object_method_typed(p, S("window"), 2, bad, nullptr);
  EXPECT_EQ(x->linecount, 3);
  EXPECT_EQ(x->vismessages, nullptr) << "font and line-count lines are never stored";
  object_free(p);
}

TEST(LegacyText, ConnectRefusesBadArgumentsAndMissingBoxes) {
  ConsoleCapture cap;
  t_object *p = test_patcher();
  t_jpatcher *x = (t_jpatcher *)p;
  struct Row {
    std::vector<t_atom> atoms;
    bool message;
  };
  // A connect needs exactly four numbers. Three atoms, a symbol among them or a fifth atom are
  // refused with a message; the last row is well formed and fails only for want of boxes. All four
  // return -1.
  const Row rows[] = {
      {{lng(0), lng(0), lng(1)}, true},
      {{sym("a"), lng(0), lng(1), lng(0)}, true},
      {{lng(0), lng(0), lng(1), lng(0), sym("x")}, true},
      {{lng(0), lng(0), lng(1), lng(0)}, false}, /* no such boxes: quiet */
  };
  for (const Row &r : rows) {
    // Emptied for every row, so one row's message is not counted for the next.
    cap.clear();
    // The call takes atoms it could write to, and the row is const, so it gets a copy.
    std::vector<t_atom> av = r.atoms;
    EXPECT_EQ(jpatcher_connect(x, S("connect"), (long)av.size(), av.data()), -1);
    bool said = false;
    for (const std::string &l : cap.texts()) said = said || l.find("patcher: connect: invalid arguments") != std::string::npos;
    EXPECT_EQ(said, r.message);
  }
  // No cord may be left behind by any of the refused calls.
  EXPECT_EQ(x->lastline, nullptr);
  object_free(p);
}

TEST(LegacyText, PasteBindsThePatcherOnlyWhileItRuns) {
  t_object *p = test_patcher();
  // Another test may have left a binding, so the old value is kept to compare with and to put
  // back.
  t_object *before = S("patcher")->s_thing;
  t_binbuf *b = binbuf_new();
  const char *text = "#P window linecount 2;";
  // binbuf_text takes the address of the pointer and may move it; text itself stays put for the
  // length.
  char *cursor = (char *)text;
  ASSERT_EQ(binbuf_text(b, &cursor, (long)strlen(text)), 0);
  jpatcher_pastefrombinbuf((t_jpatcher *)p, b, 0);
  EXPECT_EQ(S("patcher")->s_thing, before);
  EXPECT_EQ(S("#P")->s_thing, nullptr);
  // The pasted line set the count to 2 while the paste ran.
  EXPECT_EQ(((t_jpatcher *)p)->linecount, 0) << "cleared again when the paste ends";
  freeobject((t_object *)b);

  /* freed while bound: the name lets go of it */
  S("patcher")->s_thing = p;
  // The name was bound by hand just above, so freeing the patcher is the only thing that can clear
  // it.
  object_free(p);
  EXPECT_EQ(S("patcher")->s_thing, nullptr);
  S("patcher")->s_thing = before;
}

TEST(LegacyText, PopQueuesThePatcherAndMakesItTheNewest) {
  zek_kernel_init();
  // Emptied so that the head checked later can only be this patcher.
  loadbang_clearqueue();
  t_atom av[6];
  const long args[] = {10, 10, 300, 200, 1, 0};
  for (int i = 0; i < 6; i++) atom_setlong(av + i, args[i]);
  // Six numbers instead of a dictionary choose the old text form, which leaves the patcher bound
  // to "#P" until it gets "pop".
  t_object *p = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 6, av);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(S("#P")->s_thing, p) << "bound until its pop";
  // Set to null so that the value checked next must come from "pop".
  g_zek_newest = nullptr;
  object_method(p, S("pop"));
  EXPECT_EQ(g_zek_newest, p);
  EXPECT_EQ(loadbang_queuehead(), p);
  EXPECT_EQ(object_attr_getchar(p, S("importing")), 0);
  EXPECT_NE(S("#P")->s_thing, p);
  jpatcher_wclose((t_jpatcher *)p); /* the view the pop made goes with its window */
  object_free(p);
  EXPECT_EQ(loadbang_queuehead(), nullptr) << "a freed patcher leaves the queue";
}
