#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "kernel/objects/live_objects.h"
#include "tests/builtins/box_fixture.h"
#include "tests/support/console_capture.h"
#include "zek/zek.h"

namespace {

t_class *plain_class() {
  static t_class *c = [] {
    t_class *k = class_new("liveobj_plain", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST(LiveObjects, AnswersWithoutReadingThroughThePointer) {
  zek_kernel_init();
  t_object *x = (t_object *)object_alloc(plain_class());
  ASSERT_TRUE(x);
  EXPECT_TRUE(zek::live(x));
  EXPECT_EQ(object_valid(x), 1);
  /* plain values that symbols hold: none is read */
  const void *plain[] = {(void *)1, (void *)0x10, (void *)&plain, (void *)(uintptr_t)-8, nullptr};
  for (const void *p : plain) EXPECT_EQ(object_valid(p), 0) << p;
  freeobject(x);
  EXPECT_FALSE(zek::live(x));
  EXPECT_EQ(object_valid(x), 0);
}

TEST(LiveObjects, AHeldReferenceIsNotFooledByAReusedAddress) {
  zek_kernel_init();
  t_object *x = (t_object *)object_alloc(plain_class());
  zek::LiveRef ref;
  ref.set(x);
  EXPECT_EQ(ref.get(), x);
  freeobject(x);
  EXPECT_EQ(ref.get(), nullptr);
  /* the allocator hands freed blocks out again: find one at the old address */
  std::vector<t_object *> made;
  t_object *same = nullptr;
  for (int i = 0; i < 64 && !same; i++) {
    t_object *y = (t_object *)object_alloc(plain_class());
    if (y == x) same = y;
    else made.push_back(y);
  }
  if (same) {
    EXPECT_TRUE(zek::live(same));
    EXPECT_EQ(ref.get(), nullptr);
    freeobject(same);
  }
  for (t_object *y : made) freeobject(y);
}

TEST(LiveObjects, ManyObjectsComeAndGo) {
  zek_kernel_init();
  std::vector<t_object *> v;
  for (int i = 0; i < 5000; i++) v.push_back((t_object *)object_alloc(plain_class()));
  for (size_t i = 0; i < v.size(); i += 2) freeobject(v[i]);
  for (size_t i = 0; i < v.size(); i++) EXPECT_EQ(zek::live(v[i]), i % 2 == 1) << i;
  for (size_t i = 1; i < v.size(); i += 2) freeobject(v[i]);
}

/* Each thread keeps its last answers: an object asked about on one thread
   and freed on another tests not valid on the first at once, while the
   answers about objects freed next to it stand. */
TEST(LiveObjects, AnAnswerKeptOnOneThreadFallsWhenAnotherFreesTheObject) {
  zek_kernel_init();
  std::vector<t_object *> v;
  for (int i = 0; i < 2000; i++) v.push_back((t_object *)object_alloc(plain_class()));
  for (t_object *x : v) ASSERT_TRUE(zek::live(x));
  std::thread([&] {
    for (size_t i = 0; i < v.size(); i += 2) freeobject(v[i]);
  }).join();
  for (size_t i = 0; i < v.size(); i++) EXPECT_EQ(object_valid(v[i]), i % 2 == 1 ? 1 : 0) << i;
  for (size_t i = 1; i < v.size(); i += 2) freeobject(v[i]);
  for (t_object *x : v) EXPECT_FALSE(zek::live(x));
}

/* A record given a header again is a new object: a reference held to the
   old one no longer answers, on any thread. */
TEST(LiveObjects, ARecordGivenAHeaderAgainIsANewObject) {
  zek_kernel_init();
  static t_object record;
  t_messlist *ml = plain_class()->c_messlist + 1;
  obj_header(&record, ml);
  zek::LiveRef ref;
  ref.set(&record);
  ASSERT_EQ(ref.get(), &record);
  uint64_t first = zek::live_serial(&record);
  std::thread([&] { obj_header(&record, ml); }).join();
  EXPECT_NE(zek::live_serial(&record), first);
  EXPECT_EQ(ref.get(), nullptr);
  record.o_magic = 0;
  zek::live_remove(&record);
  EXPECT_FALSE(zek::live(&record));
}

/* Liveness is exact to the address: the bytes inside an object and next
   to it are not objects, and an address that is not 8-byte aligned (the
   set takes any) is live and has its own serial like any other. */
TEST(LiveObjects, ExactAtEveryAddressAlignedOrNot) {
  zek_kernel_init();
  t_object *x = (t_object *)object_alloc(plain_class());
  t_object *y = (t_object *)object_alloc(plain_class());
  for (int off = 1; off < 16; off++) EXPECT_FALSE(zek::live((char *)x + off)) << off;
  alignas(16) static unsigned char buffer[64];
  void *odd = buffer + 4;
  zek::live_add(odd);
  EXPECT_TRUE(zek::live(odd));
  EXPECT_FALSE(zek::live(buffer));
  EXPECT_FALSE(zek::live(buffer + 8));
  zek::LiveRef r_odd, r_x, r_y;
  r_odd.set(odd), r_x.set(x), r_y.set(y);
  EXPECT_NE(zek::live_serial(odd), 0u);
  EXPECT_NE(zek::live_serial(odd), zek::live_serial(x));
  EXPECT_NE(zek::live_serial(x), zek::live_serial(y));
  freeobject(x);
  EXPECT_EQ(r_x.get(), nullptr);
  EXPECT_EQ(r_y.get(), y); /* a neighbour keeps its bit and its serial */
  EXPECT_EQ(r_odd.get(), odd);
  zek::live_remove(odd);
  EXPECT_FALSE(zek::live(odd));
  EXPECT_EQ(r_odd.get(), nullptr);
  freeobject(y);
  EXPECT_EQ(r_y.get(), nullptr);
}

/* Names start-up binds to functions and plain records, not objects. */
const char *const kBoundAtStartup[] = {
    "##_initialenable_##", "sched_start",       "sched_midipacket_scheduler", "clock_setowner",
    "qelem_setowner",      "##suspend##",       "__takeover",                 "##plugsync_host##",
    "__MSG_STACK_CURRENT__", "__proxy_getinlet__", "g_zek_newest",
};

size_t lines_of(ConsoleCapture &cap) {
  size_t n = cap.lines().size();
  cap.clear();
  return n;
}

TEST(LiveObjects, EverySymbolStartUpBindsIsSafeToUse) {
  zek_kernel_init();
  ConsoleCapture cap;
  for (const char *name : kBoundAtStartup) {
    t_symbol *s = gensym(name);
    ASSERT_NE(s->s_thing, nullptr) << name << " is bound at start-up";
    t_object *v = s->s_thing;
    cap.clear();

    /* a send target: a message line evaluated with the name as receiver */
    t_binbuf *b = binbuf_new();
    std::string text = std::string("; ") + name + " foo 1";
    char *t = const_cast<char *>(text.c_str());
    binbuf_text(b, &t, (long)text.size());
    binbuf_eval(b, 0, nullptr, nullptr);
    freeobject(b);
    EXPECT_LE(lines_of(cap), 1u) << name << " as a send target";

    {
      boxtest::Box pack("pack 1 2");
      ASSERT_TRUE(pack.x);
      t_atom a;
      atom_setsym(&a, s);
      typedmess(pack.x, gensym("send"), 1, &a);
      EXPECT_LE(lines_of(cap), 1u) << name << " as a pack send name";
    }
    {
      std::string expr = std::string("expr ") + name + "[0]";
      boxtest::Box e(expr.c_str());
      if (e.x) boxtest::send_text(e.x, "bang");
      EXPECT_LE(lines_of(cap), 2u) << name << " as a table name";
    }
    /* value-style look-ups of what the name holds */
    EXPECT_EQ(object_classname(v), gensym(""));
    EXPECT_EQ(object_class(v), nullptr);
    EXPECT_EQ(object_method(v, gensym("get")), nullptr);
    EXPECT_EQ(object_retain(v), -1);
    EXPECT_EQ(object_classname_compare(v, gensym("value")), 0);
    EXPECT_LE(lines_of(cap), 1u) << name << " looked up";
  }
}

}  // namespace
