/* The variables of the public headers, read by a program built as any
   program outside the tree is (PIE, not compiled -fPIC): such a program
   holds its own copy of every variable it reads, made when it is loaded,
   and the host library must read and write that copy.  Each variable is
   checked against what it means after zek_kernel_init and again after
   zek_startup, and the list of checks against the variables the headers
   declare. */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "app/startup.h"
#include "zek/zek.h"
#include "zek/zek_commsym.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_heap.h"
#include "zek/zek_keyboard.h"
#include "zek/zek_preferences.h"
#include "zek/zek_refpage.h"
#include "zek/zek_remote.h"
#include "zek/zek_sched.h"
#include "zek/zek_setclock.h"
#include "zek/zek_sysfile.h"
#include "zek/zek_takeover.h"

namespace {

/* ---- helpers -------------------------------------------------------------- */

/* Keeps the last int or float it was sent. */
struct Catcher {
  // Must stay the first member: a Catcher pointer is cast to t_object * wherever the toolkit is
  // handed one.
  t_object ob;
  // Holds ints and floats alike as a double, so one field serves every comparison. It is -1 until
  // something arrives.
  double last;
  // Tells a value that was received from the initial one; ask_zek relies on it to notice that no
  // answer came.
  long count;
};

void catcher_int(Catcher *x, long n) {
  x->last = (double)n;
  x->count++;
}
void catcher_float(Catcher *x, double f) {
  x->last = f;
  x->count++;
}

// The class is made once, on the first call, and kept in a static, because the checks run twice in
// one process and must not register it again. That first call has to come after zek_kernel_init,
// as it does from symbols().
t_class *catcher_class() {
  static t_class *c = [] {
    // No constructor or free function is given: catcher() allocates the object itself and sets the
    // fields.
    t_class *k = class_new("exported_catcher", nullptr, nullptr, sizeof(Catcher), nullptr, 0);
    class_addmethod(k, (method)catcher_int, "int", ATOM_LONG, 0);
    class_addmethod(k, (method)catcher_float, "float", ATOM_FLOAT, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// The caller owns the result and releases it with object_free, after taking it off any symbol or
// outlet that outlives it.
Catcher *catcher() {
  Catcher *x = (Catcher *)object_alloc(catcher_class());
  x->last = -1;
  x->count = 0;
  return x;
}

// Looked up by name at each call instead of being cached, so both phases talk to whatever object
// is bound at that moment.
t_object *zek_object() { return gensym("zek")->s_thing; }

t_atom num(long n) {
  t_atom a;
  atom_setlong(&a, n);
  return a;
}
t_atom fnum(double f) {
  t_atom a;
  atom_setfloat(&a, f);
  return a;
}
t_atom word(const char *s) {
  t_atom a;
  atom_setsym(&a, gensym(s));
  return a;
}

// The arguments are taken by value so that callers can pass a brace list and typedmess still gets
// a writable array, which lives until the message has returned.
void tell_zek(const char *selector, std::vector<t_atom> args) {
  typedmess(zek_object(), gensym(selector), (long)args.size(), args.data());
}

/* What a query message of the zek object answers: it replies to the
   object bound to the name it is given. */
double ask_zek(const char *selector) {
  // A temporary Catcher is bound to a name and the query is sent with that name as its argument.
  // The answer must arrive before the message returns, since the binding is gone right after it.
  Catcher *c = catcher();
  t_symbol *name = gensym("exported_reply");
  name->s_thing = (t_object *)c;
  tell_zek(selector, {word("exported_reply")});
  // Unbound before the object is freed, or the symbol would keep pointing at freed memory.
  name->s_thing = nullptr;
  // -999 stands for "no answer"; none of the expected values equals it, so a silent query fails
  // its comparison.
  double v = c->count ? c->last : -999;
  object_free(c);
  return v;
}

/* ---- the checks --------------------------------------------------------------- */

struct Symbolic {
  // The address of the variable, not its value, so the loop in symbols() reads the variable
  // itself.
  t_symbol **var;
  const char *text;
};

// gensym gives one pointer for each name, so comparing pointers is enough to show that a variable
// holds the right symbol.
void symbols() {
  const Symbolic table[] = {
      {&ps_int, "int"},       {&ps_bang, "bang"},         {&ps_float, "float"},       {&ps_list, "list"},
      {&ps_set, "set"},       {&ps_in1, "in1"},           {&ps_in2, "in2"},           {&ps_ft1, "ft1"},
      {&ps_ft2, "ft2"},       {&ps_assist, "assist"},     {&ps_anything, "anything"}, {&ps_dblclick, "dblclick"},
      {&ps_click, "click"},   {&ps_enable, "enable"},     {&ps_update, "update"},     {&ps_symbol, "symbol"},
      {&ps_monitor, "monitor"}, {&ps_nothing, ""},        {&ps_, ""},
  };
  for (const Symbolic &s : table) {
    EXPECT_NE(*s.var, nullptr) << '"' << s.text << '"';
    EXPECT_EQ(*s.var, gensym(s.text)) << '"' << s.text << '"';
  }
  /* the selector a program names reaches the method the library keyed */
  Catcher *c = catcher();
  // The atom 7 goes out under ps_int, catcher_int is found by that symbol and stores 7.0; with any
  // other symbol in ps_int the method would not be reached and last would stay -1.
  t_atom seven = num(7);
  typedmess((t_object *)c, ps_int, 1, &seven);
  EXPECT_EQ(c->last, 7);
  object_free(c);
}

void common_symbols() {
  EXPECT_NE(g_common_symbols, nullptr);
  EXPECT_EQ(g_common_symbols, common_symbols_gettable());
}

// Two routes to a new object are tried, a message to the creator and a direct typed constructor
// call, and each must leave its result in g_zek_newest. An ASSERT that fails here returns from
// this function only; run_checks then goes on with the next check.
void new_objects() {
  EXPECT_EQ(gensym("#N")->s_thing, &g_zek_qnewobj);
  /* a constructor reached through the creator records what it made */
  t_atom five = num(5);
  t_object *plus = (t_object *)typedmess(&g_zek_qnewobj, gensym("+"), 1, &five);
  ASSERT_NE(plus, nullptr);
  EXPECT_EQ(g_zek_newest, plus);
  t_object *patcher = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
  ASSERT_NE(patcher, nullptr);
  EXPECT_EQ(g_zek_newest, patcher);
  object_free(patcher);
  freeobject(plus);
}

/* A box class's object made while the flag is up takes the box bound to
   "#B" as its owner, and lowers the flag. */
void fresh_poundb() {
  // Static for the same reason as the catcher's class: this check runs in both phases, and the
  // class is registered in the "box" name space only once.
  static t_class *c = [] {
    t_class *k = class_new("exported_boxed", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  // Allocated before the flag goes up, so that the flag is still standing for the object under
  // test.
  Catcher *owner = catcher();
  t_symbol *b = gensym("#B");
  t_object *was = b->s_thing;
  b->s_thing = (t_object *)owner;
  // Raised directly before the one allocation that is meant to consume it; an allocation in
  // between could take it instead.
  g_jnewobj_fresh_poundb = 1;
  t_object *x = (t_object *)object_alloc(c);
  // The old binding returns before anything is compared, so a failed expectation cannot leave "#B"
  // pointing at the owner freed below.
  b->s_thing = was;
  EXPECT_EQ(g_jnewobj_fresh_poundb, 0);
  // Starts as null, so a lookup that finds nothing fails the comparison with the owner.
  t_object *found = nullptr;
  object_obex_lookup(x, b, &found);
  EXPECT_EQ(found, (t_object *)owner);
  object_free(x);
  object_free(owner);
}

void memory() {
  EXPECT_EQ(g_util_heap_init, 1); /* both small-block heaps are made */
  EXPECT_EQ(g_zek_memislow, 0);   /* no allocation has run short */
}

/* critical_enter(null) is the timer region: another thread cannot take it. */
void regions() {
  ASSERT_NE(g_critical_timer, nullptr);
  ASSERT_NE(g_critical_clock, nullptr);
  EXPECT_NE(g_critical_clock, g_critical_timer);
  // A clock that was given no region of its own must report the shared clock region.
  t_clock *k = clock_new(nullptr, nullptr);
  EXPECT_EQ(clock_getcritical(k), g_critical_clock);
  clock_free(k);
  critical_enter(nullptr);
  long taken = -1;
  // The attempt is made by a second thread, and join waits for it, so taken is written before it
  // is read and the region is still held by this thread throughout the attempt.
  std::thread([&] {
    taken = critical_tryenter(g_critical_timer);
    // Zero means the region was taken. It is then given back by the thread that took it, so a
    // failing check does not leave it locked for the rest of the run.
    if (taken == 0) critical_exit(g_critical_timer);
  }).join();
  critical_exit(nullptr);
  EXPECT_NE(taken, 0);
}

/* The outlet the scheduler tells of a suspension, from the main queue. */
void suspend_outlet() {
  // The symbol is bound to the address of the variable, not to an outlet. Equality therefore shows
  // that the library and this program mean the same storage.
  EXPECT_EQ(gensym("##suspend##")->s_thing, (t_object *)(void *)&g_sched_suspendoutlet);
  t_outlet *was = g_sched_suspendoutlet;
  // The owner only carries the temporary outlet; heard is the object at its other end.
  Catcher *owner = catcher(), *heard = catcher();
  g_sched_suspendoutlet = intout(owner);
  outlet_add(g_sched_suspendoutlet, (t_object *)heard);
  sched_suspend();
  sched_resume();
  // Runs the queue so that both notices are delivered: one for the suspension and one for the
  // resumption, hence a count of 2 with 1 as the last value. The test's outlet stays in the
  // variable until this is done.
  sched_dequeue();
  g_sched_suspendoutlet = was;
  EXPECT_EQ(heard->count, 2);
  EXPECT_EQ(heard->last, 1); /* resumed */
  object_free(owner);
  object_free(heard);
}

// As with the suspend outlet, the symbol must hold the address of this program's g_takeover, and
// the fields read through it must already be filled in.
void takeover() {
  EXPECT_EQ(gensym("__takeover")->s_thing, (t_object *)(void *)&g_takeover);
  EXPECT_NE(g_takeover.t_poll, nullptr);
  EXPECT_EQ(g_takeover.t_rate, 44.1);
}

/* A setclock in "ext" or "smpte" mode tells the outside time. */
void setclock_times() {
  // Pairs a mode word with the variable that a setclock in that mode has to read.
  struct Mode {
    const char *mode;
    double *time;
  } modes[] = {{"ext", &g_setclock_exttime}, {"smpte", &g_setclock_smptetime}};
  for (const Mode &m : modes) {
    t_atom av[2] = {word("exported_setclock"), word(m.mode)};
    t_setclock *s = (t_setclock *)setclock_new(gensym("setclock"), 2, av);
    ASSERT_NE(s, nullptr);
    // The program writes the variable and the library reads it: setclock_fgettime can return
    // 1234.5 only if it looks at the same copy. The old time is put back afterwards for the second
    // phase.
    double was = *m.time;
    *m.time = 1234.5;
    EXPECT_EQ(setclock_fgettime(s), 1234.5) << m.mode;
    *m.time = was;
    freeobject(s);
  }
}

/* Reading text clears the error flag first; loading clears the load flags. */
void binbuf_flags() {
  t_binbuf *b = binbuf_new();
  // Set to 1 beforehand, so that finding 0 afterwards proves the library wrote to this copy rather
  // than never touching it.
  g_binbuf_error = 1;
  char text[] = "1 2 three";
  // binbuf_text takes a pointer to a char pointer, which an array cannot supply, so a separate one
  // is needed.
  char *h = text;
  EXPECT_EQ(binbuf_text(b, &h, (long)std::strlen(text)), 0);
  EXPECT_EQ(g_binbuf_error, 0);
  freeobject((t_object *)b);
  // Both load flags are preset to nonzero values for the same reason as the error flag. The result
  // of the load is not looked at, only what it does to the flags.
  g_binbuf_hideobject = 1;
  g_zek_lowmem = 2;
  binbuf_binload(binbuf_new(), "exported", 0, nullptr); /* which disposes of it */
  EXPECT_EQ(g_binbuf_hideobject, 0);
  EXPECT_EQ(g_zek_lowmem, 0);
}

/* Text written with a line-break kind ends its lines with that kind's text. */
void line_breaks() {
  EXPECT_STREQ(s_lb_native, "\n");
  EXPECT_STREQ(s_lb_mac, "\r");
  EXPECT_STREQ(s_lb_pc, "\r\n");
  EXPECT_STREQ(s_lb_unix, "\n");
  const char *was = s_lb_mac;
  // The marker replaces the usual "\r" for this write. "one\ntwo" then comes out as "one|two" if
  // the library reads this copy, and with "\r" in the middle if it reads another.
  s_lb_mac = "|";
  const char text[] = "one\ntwo";
  // sizeof counts the terminating null, so the handle holds 8 bytes, while the text expected in
  // the file is 7 characters long.
  t_handle in = sysmem_newhandle(sizeof text);
  std::memcpy(*in, text, sizeof text);
  // Starts empty; the growable flag lets the file extend it while the text is written.
  t_handle out = sysmem_newhandle(0);
  t_filehandle f = nullptr;
  ASSERT_EQ(sysfile_openhandle(out, SYSFILE_WRITABLE | SYSFILE_GROWABLE, &f), 0);
  EXPECT_EQ(sysfile_writetextfile(f, in, TEXT_LB_MAC), 0);
  // The string is built from the file's length, because nothing here promises a terminating null
  // in the output handle.
  long eof = 0;
  sysfile_geteof(f, &eof);
  EXPECT_EQ(std::string(*out, (size_t)eof), "one|two");
  sysfile_close(f);
  // Has to be restored before the check runs again, since it begins by expecting "\r" here.
  s_lb_mac = was;
  sysmem_freehandle(in);
  sysmem_freehandle(out);
}

/* Every key box's outlets hang off the class's shared ones. */
void key_outlets() {
  // A constructor with its four shared outlets, listed in the order of the box's own: shared[i]
  // belongs to outlet_nth(box, i). They are addresses of the variables, so the outlets are read
  // only after a box has been made.
  struct Keys {
    void *(*make)(void);
    t_outlet **shared[4];
  } kinds[] = {{key_new, {&g_key_keyout, &g_key_codeout, &g_key_modout, &g_key_picodeout}},
               {keyup_new, {&g_keyup_keyout, &g_keyup_codeout, &g_keyup_modout, &g_keyup_picodeout}}};
  for (const Keys &k : kinds) {
    t_object *box = (t_object *)k.make();
    ASSERT_NE(box, nullptr);
    for (int i = 0; i < 4; i++) {
      ASSERT_NE(*k.shared[i], nullptr) << i;
      Catcher *heard = catcher();
      // The listener is connected to the box's outlet, but the number is sent through the shared
      // one, so it arrives only if the two are linked. The values 60 to 63 differ by index, which
      // also exposes outlets in the wrong order.
      outlet_add(outlet_nth(box, i), (t_object *)heard);
      outlet_int(*k.shared[i], 60 + i);
      EXPECT_EQ(heard->last, 60 + i) << i;
      // Disconnected before the listener is freed, so the outlet holds no pointer to a dead
      // object.
      outlet_rm(outlet_nth(box, i), (t_object *)heard);
      object_free(heard);
    }
    freeobject(box);
  }
}

// Requires that no server exists on entry, and leaves none behind, which lets the same check pass
// in both phases. In between, the variable and the symbol of the same name must both give the new
// object.
void server_instance() {
  EXPECT_EQ(s_zekserver_instance, nullptr);
  t_object *server = zekserver_new();
  ASSERT_NE(server, nullptr);
  EXPECT_EQ(s_zekserver_instance, server);
  EXPECT_EQ(gensym("s_zekserver_instance")->s_thing, server);
  object_free(server);
  EXPECT_EQ(s_zekserver_instance, nullptr);
}

// The table is asked for explicitly, so the check does not depend on whether start-up has already
// made it. This call is repeated in the second phase.
void class_info() {
  object_refpage_init();
  ASSERT_NE(g_zek_class_info, nullptr);
  EXPECT_EQ(object_classname(g_zek_class_info), gensym("hashtab"));
}

void debug_flag() {
  tell_zek("debug", {num(1)});
  EXPECT_EQ(g_zek_debug, 1);
  tell_zek("debug", {num(0)});
  EXPECT_EQ(g_zek_debug, 0);
}

/* A variable set through a zek message or read back through a query. */
struct Messaged {
  // Names the variable in failure messages.
  const char *name;
  // Reading and writing go through double, so one table can hold variables of different types.
  std::function<double()> get;
  std::function<void(double)> put;
  const char *setter; /* sent with the value, or null */
  bool floating;       /* the value is sent as a float */
  // These differ where the message does not store its argument unchanged: "zekinwmenu" 0 sets
  // g_zek_nostatusitem to 1, "notypeinfo" 5 gives 1, and "refreshrate" 50 gives 20.
  double sent, expected;
  const char *query; /* asked after the program wrote "wrote", or null */
  double wrote;
};

// Deduces the variable's type and hides it behind the two lambdas. They keep the pointer, so each
// call reaches the live variable and not a value captured when the table was built.
template <typename T>
Messaged messaged(const char *name, T *var, const char *setter, double sent, double expected, const char *query,
                  double wrote) {
  // The qualifiers are stripped first so the choice depends on the bare type; it decides whether
  // the setter message carries a float or an int.
  bool floating = std::is_floating_point_v<std::remove_cv_t<T>>;
  return {name,     [var] { return (double)*var; }, [var](double v) { *var = (T)v; }, setter, floating, sent,
          expected, query,                           wrote};
}

// Each row is tested in up to two directions: a message must change the variable, and a value
// written straight into the variable must come back from the query. A null setter or query skips
// that direction.
void zek_messages() {
  const Messaged table[] = {
      messaged("g_zek_mirrortoconsole", &g_zek_mirrortoconsole, "setmirrortoconsole", 1, 1, "getmirrortoconsole", 0),
      messaged("g_zek_nostatusitem", &g_zek_nostatusitem, "zekinwmenu", 0, 1, nullptr, 0),
      messaged("g_zek_notypeinfo", &g_zek_notypeinfo, "notypeinfo", 5, 1, nullptr, 0),
      messaged("g_zek_use_slow_but_complete_searching", &g_zek_use_slow_but_complete_searching,
               "useslowbutcompletesearching", 1, 1, nullptr, 0),
      messaged("g_zek_enablepathcache", &g_zek_enablepathcache, nullptr, 0, 0, "getenablepathcache", 0),
      messaged("g_zek_defaultpatcherwidth", &g_zek_defaultpatcherwidth, "setdefaultpatcherwidth", 700, 700,
               "getdefaultpatcherwidth", 640),
      messaged("g_zek_defaultpatcherheight", &g_zek_defaultpatcherheight, "setdefaultpatcherheight", 500, 500,
               "getdefaultpatcherheight", 480),
      messaged("g_zek_importfontscale", &g_zek_importfontscale, nullptr, 0, 0, "getimportfontscale", 1.5),
      messaged("g_zek_fixwidthratio", &g_zek_fixwidthratio, "fixwidthratio", 0.75, 0.75, "getfixwidthratio", 1.25),
      messaged("g_zek_setdlgtofilepath", &g_zek_setdlgtofilepath, "setdlgtofilepath", 1, 1, "getsetdlgtofilepath", 0),
      messaged("g_zek_flushrate", &g_zek_flushrate, "refreshrate", 50, 20, "getrefreshrate", 25),
  };
  for (const Messaged &m : table) {
    double was = m.get();
    if (m.setter) {
      t_atom a = m.floating ? fnum(m.sent) : num((long)m.sent);
      typedmess(zek_object(), gensym(m.setter), 1, &a);
      EXPECT_EQ(m.get(), m.expected) << m.name;
    }
    if (m.query) {
      m.put(m.wrote);
      double answer = ask_zek(m.query);
      // The variable is an interval in milliseconds but the message speaks in rates per second.
      // Setting 50 stores 1000 / 50 = 20; writing 25 makes the query answer 40, and 1000 / 40
      // turns that back into 25.
      if (std::strcmp(m.query, "getrefreshrate") == 0) answer = 1000.0 / answer;
      EXPECT_FLOAT_EQ(answer, m.wrote) << m.name;
    }
    // Restored for every row, so later checks and the second phase start from the library's own
    // values.
    m.put(was);
  }
  /* the low byte of the old-externals word is the "disablecfmobjects" flag */
  int32_t cfm = g_zek_nocfmload;
  tell_zek("disablecfmobjects", {num(0)});
  // Only the low byte is compared, since the rest of the word is not part of this flag; the line
  // below restores the whole word.
  EXPECT_EQ(g_zek_nocfmload & 0xFF, 0);
  g_zek_nocfmload = cfm;
  EXPECT_EQ(g_zek_paranoid, 0);
  EXPECT_EQ(g_zek_consoleatstartup, 0);
}

/* "setoption" lines of the text preference files. */
void options() {
  char nopclose = g_zek_nopclose, exclusive = g_collective_exclusive;
  tell_zek("setoption", {word("cantclosetoplevelpatchers"), num(1)});
  EXPECT_EQ(g_zek_nopclose, 1);
  // This option is stored inverted: not searching for missing files (0) sets
  // g_collective_exclusive to 1.
  tell_zek("setoption", {word("searchformissingfiles"), num(0)});
  EXPECT_EQ(g_collective_exclusive, 1);
  g_zek_nopclose = nopclose;
  g_collective_exclusive = exclusive;
  char nolb = zek_noLBDisable;
  // First the library writes and the program reads, then the program writes 0 and the library's
  // getter must see it.
  noloadbangdisable_set(1);
  EXPECT_EQ(zek_noLBDisable, 1);
  zek_noLBDisable = 0;
  EXPECT_EQ(noloadbangdisable_get(), 0);
  zek_noLBDisable = nolb;
}

/* Overdrive locks count up and remember whether overdrive was on. */
void overdrive_lock() {
  // The expectations below count from zero, so a lock already held by something else ends the
  // check here.
  ASSERT_EQ(g_zek_lockpreempt, 0);
  zek_lockoverdrive(zek_object(), 0);
  EXPECT_EQ(g_zek_lockpreempt, 1);
  // The getter's result is reduced to 0 or 1 before it is compared with the remembered state.
  EXPECT_EQ(g_zek_savepreempt, sched_overdrive_get() ? 1 : 0);
  // Balances the lock above; without it the second phase would stop at the assertion on the
  // counter.
  zek_unlockoverdrive(zek_object(), 0);
  EXPECT_EQ(g_zek_lockpreempt, 0);
}

/* The preferences that live in a variable: set by name, read back by name. */
struct Preference {
  const char *name;
  char *var;
  // When false, the preference is never set by name; the variable is written directly and only
  // reading it by name is tested.
  bool set; /* false where setting starts something (overdrive's timer) */
};

void preferences() {
  const Preference table[] = {
      {"overdrive", &g_zek_wantpreempt, false},
      {"allwindowsactive", &g_zek_activelock, true},
      {"autofixwidth", &g_zek_autowidth, true},
      {"segpatchcords", &g_zek_straight, true},
      {"assistance", &g_zek_assist, true},
      {"layoutbubbles", &g_zek_layoutbubbles, true},
      {"zekatstartup", &g_zek_startupwind, true},
      {"filebrowseratstartup", &g_filebrowser_startupwind, true},
      {"floatdisplaycorrection", &g_zek_floatcorrect, true},
      {"helpinlockedpatchers", &g_zek_helpinlocked, true},
      {"savedialogshowsfilelocation", &g_zek_setdlgtofilepath, true},
      {"autocompletion", &g_zek_autocompletion, true},
      {"autoboxedit_patching", &g_zek_autoboxedit_patching, true},
      {"autoboxedit_presentation", &g_zek_autoboxedit_presentation, true},
      {"selecttextonclick_patching", &g_zek_selecttextonclick_patching, true},
      {"selecttextonclick_presentation", &g_zek_selecttextonclick_presentation, true},
      {"probeenable", &g_zek_probe_enable, true},
      {"gridsnapdefault", &g_zek_gridsnap_default, true},
      {"gridshowdefault", &g_zek_gridshow_default, true},
      {"politeautocompletion", &g_zek_polite_autocompletion, true},
      {"savewatchpoints", &g_zek_savewatchpoints, true},
      {"disableschedstop", &g_zek_disable_schedstop, true},
      {"checkencoding", &g_zek_fontinfo_checkencoding, true},
      {"fixwidthonfontchange", &g_zek_fixwidth_onfontchange, true},
      {"enablerefresh", &g_zek_flush, true},
      {"cluewindow_startup", &g_clue_startupwind, true},
  };
  for (const Preference &p : table) {
    char was = *p.var;
    if (p.set) {
      // The opposite of the current value is used, so the variable has to change whatever it held:
      // 0 becomes 1 and any nonzero value becomes 0.
      preferences_setchar(p.name, (char)!was);
      EXPECT_EQ(*p.var, (char)!was) << p.name;
    }
    *p.var = (char)!was;
    EXPECT_EQ(preferences_getchar(p.name), (char)!was) << p.name;
    // Put back by name too, so that whatever the setter did beyond the variable is repeated with
    // the old value; the variable itself is then restored exactly.
    if (p.set) preferences_setchar(p.name, was);
    *p.var = was;
  }
  long sleep = g_zek_sleep;
  // Set as a float and read back as a long: the variable is a long, so 7 arrives as a whole
  // number.
  preferences_setfloat("setsleep", 7);
  EXPECT_EQ(g_zek_sleep, 7);
  g_zek_sleep = 3;
  EXPECT_EQ(preferences_getlong("setsleep"), 3);
  g_zek_sleep = sleep;
}

// One entry of the run list. A check runs once per phase in the same process, so it must leave the
// library's state as it found it.
struct Check {
  const char *what;
  void (*run)();
  // The names this check answers for. They are compared with the header list, so a new public
  // variable needs a name here as well as an entry in ZEK_VARIABLES.
  std::vector<const char *> variables;
};

// Built on first use. run_checks follows the order of this list, and
// EveryVariableOfTheHeadersIsChecked collects the names from it.
const std::vector<Check> &checks() {
  static const std::vector<Check> all = {
      {"symbols", symbols,
       {"ps_int", "ps_bang", "ps_float", "ps_list", "ps_set", "ps_in1", "ps_in2", "ps_ft1", "ps_ft2", "ps_assist",
        "ps_anything", "ps_dblclick", "ps_click", "ps_enable", "ps_update", "ps_symbol", "ps_monitor", "ps_nothing",
        "ps_"}},
      {"common symbols", common_symbols, {"g_common_symbols"}},
      {"new objects", new_objects, {"g_zek_qnewobj", "g_zek_newest"}},
      {"fresh #B", fresh_poundb, {"g_jnewobj_fresh_poundb"}},
      {"memory", memory, {"g_util_heap_init", "g_zek_memislow"}},
      {"regions", regions, {"g_critical_timer", "g_critical_clock"}},
      {"suspend outlet", suspend_outlet, {"g_sched_suspendoutlet"}},
      {"takeover", takeover, {"g_takeover"}},
      {"setclock times", setclock_times, {"g_setclock_exttime", "g_setclock_smptetime"}},
      {"binbuf flags", binbuf_flags, {"g_binbuf_error", "g_binbuf_hideobject", "g_zek_lowmem"}},
      {"line breaks", line_breaks, {"s_lb_native", "s_lb_mac", "s_lb_pc", "s_lb_unix"}},
      {"key outlets", key_outlets,
       {"g_key_keyout", "g_key_codeout", "g_key_modout", "g_key_picodeout", "g_keyup_keyout", "g_keyup_codeout",
        "g_keyup_modout", "g_keyup_picodeout"}},
      {"server instance", server_instance, {"s_zekserver_instance"}},
      {"class info", class_info, {"g_zek_class_info"}},
      {"debug flag", debug_flag, {"g_zek_debug"}},
      {"zek messages", zek_messages,
       {"g_zek_mirrortoconsole", "g_zek_nostatusitem", "g_zek_notypeinfo", "g_zek_use_slow_but_complete_searching",
        "g_zek_enablepathcache", "g_zek_defaultpatcherwidth", "g_zek_defaultpatcherheight", "g_zek_importfontscale",
        "g_zek_fixwidthratio", "g_zek_setdlgtofilepath", "g_zek_flushrate", "g_zek_nocfmload", "g_zek_paranoid",
        "g_zek_consoleatstartup"}},
      {"options", options, {"g_zek_nopclose", "g_collective_exclusive", "zek_noLBDisable"}},
      {"overdrive lock", overdrive_lock, {"g_zek_lockpreempt", "g_zek_savepreempt"}},
      {"preferences", preferences,
       {"g_zek_wantpreempt", "g_zek_activelock", "g_zek_autowidth", "g_zek_straight", "g_zek_assist",
        "g_zek_layoutbubbles", "g_zek_startupwind", "g_filebrowser_startupwind", "g_zek_floatcorrect",
        "g_zek_helpinlocked", "g_zek_autocompletion", "g_zek_autoboxedit_patching", "g_zek_autoboxedit_presentation",
        "g_zek_selecttextonclick_patching", "g_zek_selecttextonclick_presentation", "g_zek_probe_enable",
        "g_zek_gridsnap_default", "g_zek_gridshow_default", "g_zek_polite_autocompletion", "g_zek_savewatchpoints",
        "g_zek_disable_schedstop", "g_zek_fontinfo_checkencoding", "g_zek_fixwidth_onfontchange", "g_zek_flush",
        "g_clue_startupwind", "g_zek_sleep"}},
  };
  return all;
}

void run_checks(const char *phase) {
  for (const Check &c : checks()) {
    // Adds the phase and the check's name to any failure inside, which tells the first run of a
    // check from the second.
    SCOPED_TRACE(std::string(phase) + ": " + c.what);
    c.run();
  }
}

/* Every variable, named in code: a program's code that reads a library's
   variable makes the linker copy it into the program, which an address in
   a table of constants alone would not. */
#define ZEK_VARIABLES(X)                                                                                     \
  X(ps_int) X(ps_bang) X(ps_float) X(ps_list) X(ps_set) X(ps_in1) X(ps_in2) X(ps_ft1) X(ps_ft2) X(ps_assist)  \
  X(ps_anything) X(ps_dblclick) X(ps_click) X(ps_enable) X(ps_update) X(ps_symbol) X(ps_monitor)              \
  X(ps_nothing) X(ps_) X(g_common_symbols) X(g_zek_qnewobj) X(g_zek_newest) X(g_jnewobj_fresh_poundb)         \
  X(g_util_heap_init) X(g_zek_memislow) X(g_critical_timer) X(g_critical_clock) X(g_sched_suspendoutlet)      \
  X(g_takeover) X(g_setclock_exttime) X(g_setclock_smptetime) X(g_binbuf_error) X(g_binbuf_hideobject)        \
  X(g_zek_lowmem) X(s_lb_native) X(s_lb_mac) X(s_lb_pc) X(s_lb_unix) X(g_key_keyout) X(g_key_codeout)        \
  X(g_key_modout) X(g_key_picodeout) X(g_keyup_keyout) X(g_keyup_codeout) X(g_keyup_modout)                   \
  X(g_keyup_picodeout) X(s_zekserver_instance) X(g_zek_class_info) X(g_zek_debug) X(g_zek_mirrortoconsole)    \
  X(g_zek_nostatusitem) X(g_zek_notypeinfo) X(g_zek_use_slow_but_complete_searching) X(g_zek_enablepathcache) \
  X(g_zek_defaultpatcherwidth) X(g_zek_defaultpatcherheight) X(g_zek_importfontscale) X(g_zek_fixwidthratio)  \
  X(g_zek_setdlgtofilepath) X(g_zek_flushrate) X(g_zek_nocfmload) X(g_zek_paranoid) X(g_zek_consoleatstartup) \
  X(g_zek_nopclose) X(g_collective_exclusive) X(zek_noLBDisable) X(g_zek_lockpreempt) X(g_zek_savepreempt)    \
  X(g_zek_wantpreempt) X(g_zek_activelock) X(g_zek_autowidth) X(g_zek_straight) X(g_zek_assist)               \
  X(g_zek_layoutbubbles) X(g_zek_startupwind) X(g_filebrowser_startupwind) X(g_zek_floatcorrect)              \
  X(g_zek_helpinlocked) X(g_zek_autocompletion) X(g_zek_autoboxedit_patching)                                 \
  X(g_zek_autoboxedit_presentation) X(g_zek_selecttextonclick_patching)                                       \
  X(g_zek_selecttextonclick_presentation) X(g_zek_probe_enable) X(g_zek_gridsnap_default)                     \
  X(g_zek_gridshow_default) X(g_zek_polite_autocompletion) X(g_zek_savewatchpoints) X(g_zek_disable_schedstop) \
  X(g_zek_fontinfo_checkencoding) X(g_zek_fixwidth_onfontchange) X(g_zek_flush) X(g_clue_startupwind)         \
  X(g_zek_sleep)

// Takes a reference, so naming the variable as an argument makes this program's code refer to it.
template <typename T>
const void *address_in_code(T &v) {
  const void *p = (const void *)&v;
  // Emits no instruction, but the compiler must assume p was changed, so it cannot work out the
  // address or drop the reference at compile time.
  asm volatile("" : "+r"(p));
  return p;
}

// dladdr gives the loaded file that contains the address, which is this executable for a copied
// variable and the library otherwise. Any step that fails counts as "not here", so the test fails
// instead of passing by accident.
bool in_this_program(const void *address) {
  Dl_info info;
  char self[4096];
  // readlink adds no terminating null; the size leaves one byte free for the one written below.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0 || !dladdr(address, &info) || !info.dli_fname) return false;
  self[n] = 0;
  // The loader may report the program by the relative path it was started with, while
  // /proc/self/exe is absolute, so the name is resolved first. The result is allocated and freed
  // here; freeing null is harmless.
  char *real = realpath(info.dli_fname, nullptr);
  bool same = real && std::strcmp(real, self) == 0;
  free(real);
  return same;
}

// A writable array, because mkdtemp replaces the X's in place with the name it chose.
char g_config[] = "/tmp/zek_exported.XXXXXX";
// Tells main whether there is a folder to delete, and keeps the set-up from using the template
// twice: once filled in, it has no X's left and mkdtemp would fail.
bool g_config_made = false;

class ExportedVariables : public testing::Test {
 protected:
  // Runs once before the first test of the suite, and so before zek_kernel_init; the environment
  // has to be in place by the time the library looks at it.
  static void SetUpTestSuite() {
    /* preferences of its own, never the user's, and no window */
    if (!g_config_made && mkdtemp(g_config)) {
      g_config_made = true;
      setenv("XDG_CONFIG_HOME", g_config, 1);
    }
    unsetenv("DISPLAY"); /* headless, whatever the caller's X server */
  }
};

}  // namespace

/* Without copies of its own the program would prove nothing. */
TEST_F(ExportedVariables, ThisProgramHoldsItsOwnCopyOfEach) {
  // Names are gathered first and compared once, so a failure lists every variable that was not
  // copied, not just the first.
  std::vector<std::string> shared;
#define ZEK_COPIED(v) \
  if (!in_this_program(address_in_code(v))) shared.push_back(#v);
  ZEK_VARIABLES(ZEK_COPIED)
#undef ZEK_COPIED
  EXPECT_EQ(shared, std::vector<std::string>{});
}

// Three lists must agree: the variables the headers declare, those named by the checks, and those
// in ZEK_VARIABLES.
TEST_F(ExportedVariables, EveryVariableOfTheHeadersIsChecked) {
  std::set<std::string> declared, checked, copied;
  // The build supplies the path of a text file with one name per line. If it cannot be opened, the
  // set stays empty, which is why emptiness is tested below.
  std::ifstream in(ZEK_PUBLIC_VARIABLES);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) declared.insert(line);
  /* the audio engine's own: its tests read it */
  declared.erase("dsp_chainsize");
  for (const Check &c : checks()) checked.insert(c.variables.begin(), c.variables.end());
#define ZEK_NAMED(v) copied.insert(#v);
  ZEK_VARIABLES(ZEK_NAMED)
#undef ZEK_NAMED
  EXPECT_FALSE(declared.empty());
  // Equality works both ways: it reports a declared variable without a check, and also a check for
  // a variable no longer declared.
  EXPECT_EQ(checked, declared);
  EXPECT_EQ(copied, declared);
}

// Both phases share one test because the second builds on the first: start-up follows kernel
// initialisation in the same process. If start-up fails, the second round is not run.
TEST_F(ExportedVariables, MeanWhatTheySayAfterKernelInitAndAfterStartup) {
  zek_kernel_init();
  run_checks("after zek_kernel_init");
  ASSERT_EQ(zek_startup(), 0);
  run_checks("after zek_startup");
}

/* The program ends as the application does, without the toolkit's
   teardown (which would find the objects the start-up made still alive). */
int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  int failed = RUN_ALL_TESTS();
  // Passing an error code keeps remove_all from throwing, so a folder that cannot be deleted does
  // not change the test result.
  std::error_code ignored;
  if (g_config_made) std::filesystem::remove_all(g_config, ignored);
  // _exit does not flush stdio buffers, so without these two calls the end of the report could be
  // lost when output goes to a file or pipe.
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(failed);
}
