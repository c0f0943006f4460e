/* lsx: one table of cases (box text, inputs by inlet, outlet messages in
   order) over every mode, then the cases a table cannot show: posted
   errors, capacity, scramble's generator, a deep sort on a small stack. */
#include <dlfcn.h>
#include <pthread.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/plugins/plugin_fixture.h"

using boxtest::Box;
using boxtest::Case;

namespace {

// In the input text a semicolon ends a message and @1 sends it to the right inlet; the rest go to
// the left. Expected text gives outlet:message in order of emission, and that order counts: where
// one input makes both outlets speak, the right one usually comes first. Indexing differs by mode:
// nth counts from 1 and mth from 0, so nth 1 and a plain mth both pick a from a b c, while sub
// reports positions from 1 and filter from 0. With rot the bang reuses the stored input, not the
// last result: -6 over four items is -2, turning 1 2 3 4 into 3 4 1 2.
const Case kCases[] = {
    /* no mode: nothing out */
    {"lsx", "1 2 3; bang", ""},
    {"lsx nosuchmode", "1 2 3; bang", ""},
    /* output routine: one symbol is a bare selector, a symbol first leads */
    {"lsx reg", "foo; a 1 2", "0:foo; 0:a 1 2"},
    {"lsx group 3", "1 2; 3 4 5 6 7 8 9; bang", "0:list 1 2 3; 0:list 4 5 6; 0:list 7 8 9"},
    {"lsx group 2", "1 2 3; bang; bang", "0:list 1 2; 0:int 3"},
    {"lsx group 3", "1; @1 2; 5 6", "0:list 5 6"},
    {"lsx join", "@1 3 4; 1 2; bang", "0:list 1 2 3 4; 0:list 1 2 3 4"},
    {"lsx join", "1 2", "0:list 1 2"},
    {"lsx 3 join", "@1 3 4; 1 2", "0:list 1 2 3"},
    {"lsx join", "@1 c d; a b", "0:a b c d"},
    {"lsx iter 2", "1 2 3 4 5; bang", "0:list 1 2; 0:list 3 4; 0:int 5; 0:list 1 2; 0:list 3 4; 0:int 5"},
    {"lsx iter", "1 2 3; @1 1; 7 8", "0:int 7; 0:int 8"},
    {"lsx len", "1 2 3; foo bar; bang", "0:int 3; 0:int 2; 0:int 2"},
    {"lsx reg", "@1 4 5; bang; 1 2", "0:list 4 5; 0:list 1 2"},
    {"lsx rev", "1 2 3; bang; a b; 1 foo", "0:list 3 2 1; 0:list 3 2 1; 0:b a; 0:foo 1"},
    {"lsx rot 1", "a b c d", "0:d a b c"},
    {"lsx rot -1", "a b c d", "0:b c d a"},
    {"lsx rot 4", "1 2 3 4", "0:list 1 2 3 4"},
    {"lsx rot", "1 2 3", "0:list 1 2 3"},
    {"lsx rot 5", "1 2 3 4; @1 -6; bang", "0:list 4 1 2 3; 0:list 3 4 1 2"},
    {"lsx sect", "@1 2 3 4; 1 2 2 3 5", "0:list 2 3"},
    {"lsx sect", "@1 7; 1 2", "1:bang"},
    {"lsx sect", "1 2", "1:bang"},
    {"lsx sect", "@1 -0.; 0.", "0:float 0"}, /* 0.0 equals -0.0 */
    {"lsx sect", "@1 1.; 1", "1:bang"},      /* an int is not a float */
    {"lsx slice 2", "1 2 3 4", "1:list 3 4; 0:list 1 2"},
    {"lsx slice", "1 2 3", "1:list 1 2 3"},
    {"lsx slice 5", "1 2 3", "0:list 1 2 3"},
    {"lsx slice", "@1 65538; 1 2 3 4", "1:list 3 4; 0:list 1 2"}, /* read as 16 bits */
    {"lsx ecils 1", "1 2 3", "1:int 3; 0:list 1 2"},
    {"lsx ecils", "1 2 3", "0:list 1 2 3"},
    {"lsx union", "@1 3 4 1 4; 1 2 3", "0:list 1 2 3 4 4"},
    {"lsx 4 union", "@1 5 6 7; 1 2 3", "0:list 1 2 3 5"},
    {"lsx sub", "@1 1 2; 1 2 3 1 2", "1:int 2; 0:int 1; 0:int 4"},
    {"lsx sub", "@1 9; 1 2", "1:int 0"},
    {"lsx sub", "@1 1 1; 1 1 1", "1:int 1; 0:int 2"},
    {"lsx nth 1", "a b c", "1:b c; 0:a"},
    {"lsx nth", "1 2 3", "1:list 1 2 3"},
    {"lsx nth 5", "1 2 3", "1:list 1 2 3"},
    {"lsx nth", "@1 2 x; 1 2 3", "1:list 1 x 3; 0:int 2"},
    {"lsx mth", "a b c", "1:b c; 0:a"},
    {"lsx mth 1", "1 2 3", "1:list 1 3; 0:int 2"},
    {"lsx lookup", "@1 a b c; 2 0 foo 1.7 5", "0:c a b"},
    {"lsx 3 queue", "1 2 3 4; bang; bang; bang; bang",
     "1:int 3; 1:int 2; 0:int 1; 1:int 1; 0:int 2; 1:int 0; 0:int 3"},
    {"lsx 3 queue", "1 2; bang; 3 4 5; bang", "1:int 2; 1:int 1; 0:int 1; 1:int 3; 1:int 2; 0:int 2"},
    {"lsx stack", "1 2; bang; bang; bang", "1:int 2; 1:int 1; 0:int 2; 1:int 0; 0:int 1; 1:int -1"},
    {"lsx sort", "3 1 2", "1:list 1 2 0; 0:list 1 2 3"},
    {"lsx sort 1", "3 1 2", "1:list 1 2 0; 0:list 1 2 3"},
    {"lsx sort -1", "3 1 2", "1:list 0 2 1; 0:list 3 2 1"},
    {"lsx sort -2", "3 1 2", "1:list 1 2 0; 0:list 1 2 3"},
    {"lsx sort", "2 1 1", "1:list 1 2 0; 0:list 1 1 2"},    /* the first of equal smallest */
    {"lsx sort -1", "1 2 2", "1:list 2 1 0; 0:list 2 2 1"}, /* the last of equal largest */
    {"lsx sort", "b 3 a 1.5 2 c 0", "1:list 6 3 4 1 2 0 5; 0:list 0 1.5 2 3 a b c"},
    {"lsx sort -1", "b 3 a 1.5 2 c 0", "1:list 5 0 2 1 4 3 6; 0:c b a 3 2 1.5 0"},
    {"lsx sort", "1 1 1 1 1 1 1", "1:list 4 3 5 6 0 2 1; 0:list 1 1 1 1 1 1 1"},
    {"lsx sum", "1 2 3; 1 2.5; a b; bang", "0:int 6; 0:float 3.5; 0:int 0; 0:int 0"},
    {"lsx median", "1 2 3 4; 1 3; 5; 3 1 2", "0:float 2.5; 0:int 2; 0:int 5; 0:int 2"},
    {"lsx stream 3", "1; 2; 3; 4", "1:int 0; 1:int 0; 1:int 1; 0:list 1 2 3; 1:int 1; 0:list 2 3 4"},
    {"lsx stream -3", "1 2 3 4", "1:int 0; 1:int 0; 1:int 1; 0:list 3 2 1; 1:int 1; 0:list 4 3 2"},
    {"lsx stream 2", "1 2; @1 3; 5", "1:int 0; 1:int 1; 0:list 1 2; 1:int 0; 1:int 0"},
    {"lsx stream 2", "1 2; lsxclear; bang", "1:int 0; 1:int 1; 0:list 1 2; 1:int 0; 1:int 0"},
    {"lsx unique", "@1 2 4; 1 2 3 4 5", "0:list 1 3 5"},
    {"lsx lace", "@1 a b c; 1 2", "0:list 1 a 2 b"},
    {"lsx delace", "1 2 3 4 5", "1:list 2 4; 0:list 1 3"},
    {"lsx change", "1 2; 1 2; 1 3", "1:int 1; 0:list 1 2; 1:int 0; 1:int 1; 0:list 1 3"},
    {"lsx change", "@1 1 2; 1 2", "1:int 0"},
    {"lsx compare", "@1 1 2; 1 2 3", "1:int 2; 0:int 0"},
    {"lsx compare", "@1 1 2; 1 2", "0:int 1"},
    {"lsx thin", "1 2 1 a a 2.5 2.5 3", "0:list 1 2 a 2.5 3"},
    {"lsx thin", "0. -0. 0.", "0:list 0 -0"},
    {"lsx thin", "a b a c b", "0:a b c"},
    {"lsx filter", "@1 2; 1 2 3 2", "1:list 0 2; 0:list 1 3"},
    /* creation arguments after the mode go to the right inlet */
    {"lsx join 5 6", "1", "0:list 1 5 6"},
    /* capacity: cut at every entry, emptied when changed, kept when not */
    {"lsx 2 reg", "1 2 3; @1 4 5 6; bang", "0:list 1 2; 0:list 4 5"},
    {"lsx reg", "1 2; lsxmaxsize 256; bang; lsxmaxsize 3; bang; 1 2 3 4 5", "0:list 1 2; 0:list 1 2; 0:list 1 2 3"},
    {"lsx reg", "lsxmaxsize 0; 1 2 3", "0:int 1"},
    {"lsx reg", "1 2; lsxclear; bang", "0:list 1 2"},
    {"lsx rot 1", "1 2 3; lsxclear; bang", "0:list 3 1 2"},
    {"lsx group 2", "1; lsxclear; 2 3", "0:list 2 3"},
    {"lsx reg", "mode rev; 1 2; mode foo; 3 4", "0:list 2 1"},
};

TEST(Lsx, TableOfModes) {
  ASSERT_NO_FATAL_FAILURE(plugtest::load_all());
  boxtest::run_cases(kCases, std::size(kCases));
}

// A leading number is the capacity, so in the second box the 10 is taken as a size and frob is the
// word looked up as a mode. The first box has no mode at all and still posts an error, with its
// own wording.
TEST(Lsx, UnknownModesPostOneErrorEach) {
  ASSERT_NO_FATAL_FAILURE(plugtest::load_all());
  // The capture has to exist before the boxes, because the errors are posted while an object is
  // being made.
  ConsoleCapture console;
  { Box b("lsx"); }
  { Box b("lsx 10 frob"); }
  std::vector<std::string> t = console.texts();
  // Checked with ASSERT because t[0] and t[1] are indexed next; a shorter vector would be read
  // past its end.
  ASSERT_EQ(t.size(), 2u);
  EXPECT_NE(t[0].find("unknown mode (must be a symbol)"), std::string::npos) << t[0];
  EXPECT_NE(t[1].find("frob unknown mode"), std::string::npos) << t[1];
}

TEST(Lsx, MedianOfNonNumbersPostsAndSendsNothing) {
  ASSERT_NO_FATAL_FAILURE(plugtest::load_all());
  Box b("lsx median");
  // Started after the box is made, so the single message counted below can only come from the list
  // 1 a.
  ConsoleCapture console;
  EXPECT_EQ(boxtest::run(b, "1 a"), "");
  std::vector<std::string> t = console.texts();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_NE(t[0].find("median mode: list containing numbers only expected"), std::string::npos);
}

// The selector takes one of the entries: at the default capacity of 256, foo plus 300 numbers is
// cut to foo and 0 to 254, which is 1 + 255 entries.
TEST(Lsx, AnythingKeepsItsSelectorAndTheFirstArgumentsThatFit) {
  ASSERT_NO_FATAL_FAILURE(plugtest::load_all());
  Box b("lsx len");
  std::vector<t_atom> av(300);
  for (long i = 0; i < 300; i++) atom_setlong(&av[(size_t)i], i);
  boxtest::log().clear();
  typedmess(b.x, gensym("foo"), 300, av.data());
  EXPECT_EQ(boxtest::log(), (std::vector<std::string>{"0:int 256"}));
  Box r("lsx reg");
  boxtest::log().clear();
  typedmess(r.x, gensym("foo"), 300, av.data());
  ASSERT_EQ(boxtest::log().size(), 1u);
  // The suffix is four characters with its space, so finding it at size - 4 means the message ends
  // there and nothing after 254 got through.
  EXPECT_EQ(boxtest::log()[0].rfind(" 254"), boxtest::log()[0].size() - 4); /* foo 0 .. 254 */
  // 32767 is the largest count a signed 16-bit integer holds. The capacity asked for lies above
  // it, so len must report every atom sent, with no cut at 256.
  Box big("lsx 40000 len");
  std::vector<t_atom> many(40000);
  for (auto &a : many) atom_setlong(&a, 1);
  boxtest::log().clear();
  typedmess(big.x, gensym("list"), 32767, many.data());
  EXPECT_EQ(boxtest::log(), (std::vector<std::string>{"0:int 32767"}));
}

// The same NaN goes to both inlets. A comparison of bits would call the two equal and send the
// common item out of the left outlet; a float comparison never does, so sect sends its bang for
// nothing in common.
TEST(Lsx, NaNIsNeverEqual) {
  ASSERT_NO_FATAL_FAILURE(plugtest::load_all());
  Box b("lsx sect");
  t_atom nan;
  atom_setfloat(&nan, std::nanf(""));
  boxtest::log().clear();
  // The right inlet goes first because the left one triggers the output. The log holds one message
  // after both sends, which also shows that the right inlet alone sends nothing.
  typedmess((t_object *)inlet_nth(b.x, 1), gensym("float"), 1, &nan);
  typedmess(b.x, gensym("float"), 1, &nan);
  EXPECT_EQ(boxtest::log(), (std::vector<std::string>{"1:bang"}));
}

/* thin tells values apart by the whole word: two object pointers that
   share their low 32 bits stay two items. */
TEST(Lsx, ThinComparesTheWholeWord) {
  ASSERT_NO_FATAL_FAILURE(plugtest::load_all());
  Box b("lsx thin");
  t_atom av[4];
  atom_setlong(av, 1);
  av[1].a_type = av[2].a_type = av[3].a_type = ATOM_OBJECT;
  // These addresses are invented and point at no object, so nothing on the way from typedmess to
  // the log may dereference them.
  av[1].a_w.w_obj = (t_object *)(uintptr_t)0x100001000ull;
  av[2].a_w.w_obj = (t_object *)(uintptr_t)0x200001000ull;
  av[3].a_w.w_obj = (t_object *)(uintptr_t)0x100001000ull;
  boxtest::log().clear();
  typedmess(b.x, gensym("list"), 4, av);
  // The log prints an object atom as a question mark. Two of them are the proof: comparing only
  // the low 32 bits would leave one, and not dropping the repeated third pointer would leave
  // three.
  EXPECT_EQ(boxtest::log(), (std::vector<std::string>{"0:list 1 ? ?"}));
}

// Stands in for the tick source that seeds scramble, so that the order is the same on each run.
long fixed_ticks() { return 1000; }

/* Scramble's order with a fixed seed tick, drawn here by the host's own
   copy of the generator. */
std::vector<long> expected_scramble(long tick, long n, int rounds) {
  // Seeding takes two steps: the first draw from -tick is negated and becomes the seed for the
  // shuffle. The table is carried over from that first draw, while last goes back to 0.
  long seed = -tick, table[32] = {}, last = 0;
  ran1s(&seed, table, &last);
  seed = -last;
  last = 0;
  std::vector<long> items;
  for (long i = 0; i < n; i++) items.push_back(i);
  // Seed, table and items all carry over from one round to the next, so a second round continues
  // the sequence and shuffles the already shuffled order.
  for (int r = 0; r < rounds; r++)
    for (long i = 0; i < n; i++) {
      // One draw per item, and the partner comes from the whole list rather than from the items
      // still ahead. Both the number of draws and this choice decide the result, so the loop can't
      // be swapped for a standard shuffle. The index needs last to be non-negative; an n of 0
      // never reaches the modulo.
      ran1s(&seed, table, &last);
      std::swap(items[(size_t)i], items[(size_t)(last % n)]);
    }
  return items;
}

// Fits lists of two or more integers only: the box sends a single item as int, not as list.
std::string as_list(const std::vector<long> &v) {
  std::string t = "0:list";
  for (long x : v) t += " " + std::to_string(x);
  return t;
}

TEST(Lsx, ScrambleWithAFixedSeedTick) {
  ASSERT_NO_FATAL_FAILURE(plugtest::load_all());
  // RTLD_NOLOAD gives a handle only if the plugin is already in memory, so load_all must come
  // first. The hook is then set in the same copy that the boxes run.
  void *h = dlopen(plugtest::bundle_object("lsx").c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_TRUE(h);
  auto inject = (void (*)(long (*)(void)))dlsym(h, "lsx_set_seedticks");
  ASSERT_TRUE(inject);
  // Must precede the first box, whose seed tick is then 1000; the box made later in this test gets
  // 1001.
  inject(fixed_ticks);
  const char *ten = "0 1 2 3 4 5 6 7 8 9";
  {
    Box b("lsx scramble");
    EXPECT_EQ(boxtest::run(b, ten), as_list(expected_scramble(1000, 10, 1)));
    // Both sides of the check above depend on ran1s, so a change there could alter them together.
    // The literal order pins the numbers themselves.
    EXPECT_EQ(as_list(expected_scramble(1000, 10, 1)), "0:list 3 5 2 9 8 4 7 6 0 1"); /* golden */
    /* the shuffled order stays and bang shuffles it again */
    EXPECT_EQ(boxtest::run(b, "bang"), "0:list 1 7 8 2 6 4 5 0 9 3");
  }
  /* two objects made within one tick take consecutive seed ticks */
  Box c("lsx scramble");
  EXPECT_EQ(boxtest::run(c, ten), as_list(expected_scramble(1001, 10, 1)));
  // Takes fixed_ticks out again so that it doesn't stay installed for later tests.
  inject(nullptr);
  dlclose(h);
}

// Shared between the test and its thread without a lock: the test fills it before pthread_create
// and reads sent only after pthread_join.
struct DeepSort {
  t_object *lsx;
  long sent;
};

void *sort_on_small_stack(void *arg) {
  DeepSort *s = (DeepSort *)arg;
  // The atoms live on the heap because 32767 of them, each a pointer-sized word and a type, would
  // not fit in the 256 KB stack.
  std::vector<t_atom> av(32767);
  for (long i = 0; i < 32767; i++) atom_setlong(&av[(size_t)i], i);
  // The sort runs inside this call, on the calling thread, and therefore on the small stack.
  typedmess(s->lsx, gensym("list"), 32767, av.data());
  s->sent = 1;
  return nullptr;
}

// Sorted input is the classic worst case for a quicksort, where recursion can go as deep as the
// list is long. 262144 bytes over 32767 levels leaves about 8 bytes a level, so such a sort would
// overflow and crash here.
TEST(Lsx, SortsSortedInputOnASmallStack) {
  ASSERT_NO_FATAL_FAILURE(plugtest::load_all());
  Box b("lsx 32767 sort");
  DeepSort s{b.x, 0};
  boxtest::log().clear();
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 256 * 1024);
  pthread_t t;
  ASSERT_EQ(pthread_create(&t, &attr, sort_on_small_stack, &s), 0);
  pthread_join(t, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_EQ(s.sent, 1);
  ASSERT_EQ(boxtest::log().size(), 2u);
  // Value i sits at index i, so the original positions from the right outlet and the sorted values
  // from the left one read the same, and one string serves both.
  std::string want = "list";
  for (long i = 0; i < 32767; i++) want += " " + std::to_string(i);
  EXPECT_EQ(boxtest::log()[0], "1:" + want);
  EXPECT_EQ(boxtest::log()[1], "0:" + want);
}

TEST(Lsx, AssistFollowsTheMode) {
  ASSERT_NO_FATAL_FAILURE(plugtest::load_all());
  Box n("lsx");
  // The first argument of assist is 1 for an inlet and 2 for an outlet; the second is the index,
  // counted from 0.
  EXPECT_EQ(n.assist(1, 0), "(inactive)");
  Box s("lsx stream 4");
  EXPECT_EQ(s.assist(2, 0), "(anything) last 4 elements");
  EXPECT_EQ(s.assist(2, 1), "(int) 1 if the 4 elements are defined");
  Box q("lsx sect");
  EXPECT_EQ(q.assist(2, 1), "(bang) bang if nothing is common between both input lists");
  // Starts at 0 so that only a write by inletinfo can make the check below pass.
  char cold = 0;
  object_method(s.x, gensym("inletinfo"), nullptr, (long)0, &cold);
  EXPECT_EQ(cold, 1); /* stream not yet filled */
}

}  // namespace
