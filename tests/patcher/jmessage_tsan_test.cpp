/* A message box set and sent from a timer thread while the main thread
   sets it and reads it: every send is of one whole text, and the text
   field shows the last one once the main thread's queue has run. */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/box_fixture.h"

namespace {

// Has no state of its own: what it receives goes into the shared g_heard, which the test can read
// without reaching into the object.
struct Counter {
  t_object ob;
};
// Held by both methods while they append to g_heard, and by the test while it reads it.
std::mutex g_mutex;
std::vector<std::string> g_heard;

void counter_int(Counter *, t_atom_long n) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_heard.push_back("int " + std::to_string((long)n));
}
// Joins the selector and the atoms with spaces, as in "main says 12". An atom that is not a symbol
// is read as a long. The line is built before the lock is taken, so the lock covers only the
// append.
void counter_list(Counter *, t_symbol *s, long ac, t_atom *av) {
  std::string line = s->s_name;
  for (long i = 0; i < ac; i++)
    line += atom_gettype(av + i) == ATOM_SYMBOL ? std::string(" ") + atom_getsym(av + i)->s_name
                                                 : " " + std::to_string((long)atom_getlong(av + i));
  std::lock_guard<std::mutex> lock(g_mutex);
  g_heard.push_back(line);
}

t_class *counter_class() {
  static t_class *c = [] {
    t_class *k = class_new("mbtsancounter", nullptr, nullptr, (long)sizeof(Counter), nullptr, 0);
    class_addmethod(k, (method)counter_int, "int", ATOM_LONG, 0);
    class_addmethod(k, (method)counter_list, "list", ATOM_VARIABLE, 0);
    class_addmethod(k, (method)counter_list, "anything", ATOM_VARIABLE, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

}  // namespace

TEST(MessageBoxThreads, SetAndSentFromATimerThreadWhileTheMainThreadSetsIt) {
  t_object *p = test_patcher();
  t_dictionary *d = box_dict("@zekclass message @patching_rect 10 10 100 22");
  dictionary_appendstring(d, gensym("text"), "start");
  t_atom a, rv;
  atom_setobj(&a, d);
  atom_setobj(&rv, nullptr);
  object_method_typed(p, gensym("newobject"), 1, &a, &rv);
  object_free(d);
  auto *m = (t_object *)atom_getobj(&rv);
  ASSERT_NE(m, nullptr);
  auto *counter = (t_object *)object_alloc(counter_class());
  outlet_add(outlet_nth(m, 0), counter);

  const int kRounds = 300;
  // Holds the timer thread back until the main thread is about to loop, so that the two loops
  // overlap.
  std::atomic<bool> go{false};
  std::thread timer([&] {
    while (!go) std::this_thread::yield();
    for (int i = 0; i < kRounds; i++) {
      t_atom n;
      atom_setlong(&n, i);
      typedmess(m, gensym("set"), 1, &n);
      // The main thread may set its own text between these two calls, so this bang can send "main
      // says 12" instead of i.
      typedmess(m, gensym("bang"), 0, nullptr);
    }
  });
  go = true;
  for (int i = 0; i < kRounds; i++) {
    t_atom words[3];
    atom_setsym(words, gensym("main"));
    atom_setsym(words + 1, gensym("says"));
    atom_setlong(words + 2, i);
    typedmess(m, gensym("set"), 3, words);
    long n = 0;
    t_atom *got = nullptr;
    // One atom is the timer's text, three are the main thread's; a count of 2 would be a mixture.
    // The array is the caller's to free.
    object_method(m, gensym("get"), &n, &got);
    EXPECT_TRUE(n == 1 || n == 3) << n;
    if (got) sysmem_freeptr(got);
  }
  // Joined before the count is checked, so that the timer's 300 bangs are over.
  timer.join();
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    EXPECT_EQ(g_heard.size(), (size_t)kRounds);
    for (const std::string &h : g_heard)
      EXPECT_TRUE(h.rfind("int ", 0) == 0 || h.rfind("main says ", 0) == 0) << h;
  }
  typedmess(m, gensym("set"), 0, nullptr);
  atom_setlong(&a, 7);
  // No other thread is running now, so 7 is surely the last text set.
  typedmess(m, gensym("set"), 1, &a);
  for (int i = 0; i < 50; i++) sched_dequeue();
  const char *text = (const char *)object_method(jbox_get_textfield(m), gensym("getptr"));
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "7");
  object_free(p);
  object_free(counter);
}
