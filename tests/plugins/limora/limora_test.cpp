/* limora: its messages and lists, the meters on the simulated clock, and its
   signal processing, both through the engine's offline device and through
   the routines its "dsp" adds, caught here and run on hand-made vectors
   (sizes the engine never makes, shared vectors).  Outputs and limiter
   states are compared bit for bit with the reference limiter.  The test
   program exports dsp_add, so the bundle's calls bind to it. */
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "plugins/limora/limora.h"
#include "tests/plugins/limora_reference.h"
#include "tests/plugins/signal_fixture.h"
#include "tests/support/console_capture.h"

namespace {

struct Caught {
  t_perfroutine fn;
  std::vector<intptr_t> w; /* w[0] unused */
};
bool g_catching = false;
std::vector<Caught> g_caught;

}  // namespace

/* Caught while a test asks for it, otherwise handed on to the engine. */
extern "C" void dsp_add(t_perfroutine f, long n, ...) {
  std::vector<intptr_t> words((size_t)n);
  va_list ap;
  va_start(ap, n);
  for (long i = 0; i < n; i++) words[(size_t)i] = va_arg(ap, intptr_t);
  va_end(ap);
  if (!g_catching) {
    dsp_addv(f, n, (void **)words.data());
    return;
  }
  Caught c{f, {0}};
  c.w.insert(c.w.end(), words.begin(), words.end());
  g_caught.push_back(c);
}

namespace {

using boxtest::Box;
using limref::Ref;

t_limora *rec(t_object *x) { return (t_limora *)x; }

/* A limora box with recorders; "2:" lines are parameter lists, "3:" meter lists. */
struct Limora : Box {
  Limora() : Box("limora") {}
  t_limora *r() const { return rec(x); }
  std::vector<std::string> said(const char *text) {
    boxtest::log().clear();
    send(text);
    std::vector<std::string> l = boxtest::log();
    boxtest::log().clear();
    return l;
  }
};

/* The object's "dsp" with vectors of n samples, the outputs the inputs'
   own vectors when shared; the routines it adds run vector by vector. */
struct Direct {
  t_object *x;
  long n;
  bool shared;
  std::vector<float> in[2], out[2];
  std::vector<Caught> routines;

  Direct(t_object *o, long size, bool share = false) : x(o), n(size), shared(share) {
    for (auto &v : in) v.assign((size_t)n, 0.0f);
    for (auto &v : out) v.assign((size_t)n, 0.0f);
    dsp();
  }
  void dsp() {
    t_signal s[4];
    t_signal *sp[4];
    for (int i = 0; i < 4; i++) {
      float *v = i < 2 ? in[i].data() : shared ? in[i - 2].data() : out[i - 2].data();
      s[i] = {(int32_t)n, v, 44100};
      sp[i] = &s[i];
    }
    short counts[2] = {1, 1};
    g_caught.clear();
    g_catching = true;
    object_method(x, gensym("dsp"), sp, counts);
    g_catching = false;
    routines = g_caught;
  }
  /* both channels through, a whole number of vectors */
  void render(const std::vector<float> &l, const std::vector<float> &r, std::vector<float> &lo,
              std::vector<float> &ro) {
    lo.clear();
    ro.clear();
    for (size_t at = 0; at + (size_t)n <= l.size(); at += (size_t)n) {
      std::copy(l.begin() + (long)at, l.begin() + (long)at + n, in[0].begin());
      std::copy(r.begin() + (long)at, r.begin() + (long)at + n, in[1].begin());
      for (Caught &c : routines) EXPECT_EQ(c.fn(c.w.data()), c.w.data() + c.w.size());
      const std::vector<float> &ol = shared ? in[0] : out[0], &orr = shared ? in[1] : out[1];
      lo.insert(lo.end(), ol.begin(), ol.end());
      ro.insert(ro.end(), orr.begin(), orr.end());
    }
  }
};

/* What limora gives for a signal: direct blocks of n, or for n < 40 the
   signal one 64-sample block late, limited in 64-sample blocks.  The
   references end in the state the object's limiters should have. */
struct Model {
  Ref L, R;
  float T, mult = 1;
  bool gainon = false;
  Model(int threshold, int mode, int ingain, int outgain) {
    T = limref::threshold_of(threshold, ingain, outgain);
    float release = mode ? 1.0009765625f : 1.001953125f;
    L.init(mode ? 2 : 1, release, T);
    R.init(mode ? 2 : 1, release, T);
    if (ingain != 50 || outgain != 50) gainon = true, mult = (float)limref::gain(ingain) * (float)limref::gain(outgain);
  }
  float meter[2] = {0, 0};
  /* the object reads the lowest gain for its meter after every block and
     starts it again from 1 */
  void block(Ref &ref, const float *in, float *out, long n) {
    ref.run(in, out, n);
    if (gainon)
      for (long i = 0; i < n; i++) out[i] *= mult;
    double m = std::trunc(-830.0 * std::log10(std::max((double)ref.u, 1e-6)));
    meter[&ref == &L ? 0 : 1] = (float)std::clamp(m, 0.0, 255.0);
    ref.u = 1;
  }
  std::vector<float> channel(Ref &ref, const std::vector<float> &x, long n) {
    std::vector<float> clean(x);
    for (float &v : clean)
      if (!std::isfinite(v)) v = 0;
    std::vector<float> y(x.size(), 0.0f);
    if (n >= 40) {
      for (size_t at = 0; at < x.size(); at += (size_t)n) block(ref, &clean[at], &y[at], n);
    } else {
      for (size_t at = 0; at + 128 <= x.size(); at += 64) block(ref, &clean[at], &y[at + 64], 64);
    }
    return y;
  }
};

/* ---- messages ---- */

struct MessageCase {
  const char *send;
  std::vector<std::string> heard;
};

const std::string kDefaultLists[] = {
    "2:list 0 bypass 0 0 1 0 toggle", "2:list 0 threshold 50 0 100 0 dB", "2:list 0 mode 0 0 1 0 setting",
    "2:list 0 ingain 50 0 100 0 dB", "2:list 0 outgain 50 0 100 0 dB"};

const MessageCase kMessages[] = {
    {"threshold 150", {"2:list 0 threshold 100 0 100 24 dB"}},
    {"threshold -5", {"2:list 0 threshold 0 0 100 -24 dB"}},
    {"threshold 50", {"2:list 0 threshold 50 0 100 0 dB"}},
    {"threshold 51", {"2:list 0 threshold 51 0 100 0 dB"}},
    {"threshold 1", {"2:list 0 threshold 1 0 100 -23 dB"}},
    {"threshold 99", {"2:list 0 threshold 99 0 100 23 dB"}},
    {"ingain 75", {"2:list 0 ingain 75 0 100 12 dB"}},
    {"outgain 0", {"2:list 0 outgain 0 0 100 -24 dB"}},
    {"mode 7", {"2:list 0 mode 1 0 1 1 setting"}},
    {"mode -1", {"2:list 0 mode 0 0 1 0 setting"}},
    {"bypass 1", {"2:list 0 bypass 1 0 1 1 toggle"}},
    {"bypass 2", {"2:list 0 bypass 1 0 1 1 toggle"}},
    {"saveSettings",
     {kDefaultLists[0], kDefaultLists[1], kDefaultLists[2], kDefaultLists[3], kDefaultLists[4], "2:list 2"}},
    {"meterData", {"3:list 250 250"}},
    {"meterRate 0", {}},
    {"meters 0", {}},
};

class LimoraTest : public SchedTest {
 protected:
  void SetUp() override {
    SchedTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(sigtest::prepare());
  }
};

TEST_F(LimoraTest, MessageTable) {
  for (const MessageCase &c : kMessages) {
    SCOPED_TRACE(c.send);
    Limora b;
    ASSERT_TRUE(b.x);
    EXPECT_EQ(b.said(c.send), c.heard);
  }
}

TEST_F(LimoraTest, StoredValuesAndWhatTheyMeanToTheLimiters) {
  Limora b;
  ASSERT_TRUE(b.x);
  EXPECT_EQ(b.r()->ob.z_misc, 1);
  b.send("threshold 150");
  b.send("mode 7");
  b.send("ingain -3");
  EXPECT_EQ(b.r()->param[limora::P_THRESHOLD], 100);
  EXPECT_EQ(b.r()->param[limora::P_MODE], 1);
  EXPECT_EQ(b.r()->param[limora::P_INGAIN], 0);
  limora_apply_settings(b.r());
  EXPECT_EQ(b.r()->left.threshold, limref::threshold_of(100, 0, 50));
  EXPECT_EQ(b.r()->right.delaybytes, 39 * 4);
  EXPECT_EQ(b.r()->gainon, 1);

  /* gains that cancel still set the multiplier; both at 50 leave it off */
  b.send("ingain 60");
  b.send("outgain 40");
  limora_apply_settings(b.r());
  EXPECT_EQ(b.r()->gainon, 1);
  EXPECT_EQ(b.r()->multiplier, (float)limref::gain(60) * (float)limref::gain(40));
  b.send("ingain 50");
  b.send("outgain 50");
  b.send("threshold 50");
  limora_apply_settings(b.r());
  EXPECT_EQ(b.r()->gainon, 0);
  EXPECT_EQ(b.r()->left.threshold, (float)(0.0625 * std::pow(limref::kB, 50.0)));

  b.send("meterRate 0");
  EXPECT_EQ(b.r()->meterinterval, 1);
  b.send("meterRate 5000");
  EXPECT_EQ(b.r()->meterinterval, 1000);
  b.send("meterRate 40");
  EXPECT_EQ(b.r()->meterinterval, 40);
}

TEST_F(LimoraTest, Assist) {
  Limora b;
  ASSERT_TRUE(b.x);
  EXPECT_EQ(b.assist(1, 0), "(signal) Left Input Channel");
  EXPECT_EQ(b.assist(1, 1), "(signal) Right Input Channel");
  EXPECT_EQ(b.assist(2, 0), "(signal) Left Output Channel");
  EXPECT_EQ(b.assist(2, 1), "(signal) Right Output Channel");
  EXPECT_EQ(b.assist(2, 2), "(list) Parameter Output");
  EXPECT_EQ(b.assist(2, 3), "(list) Meter Output");
  EXPECT_EQ(b.assist(1, 2), "");
  EXPECT_EQ(b.assist(2, 4), "");
}

/* ---- the dsp method ---- */

TEST_F(LimoraTest, DspEchoesBypassAndChoosesThePath) {
  Limora b;
  ASSERT_TRUE(b.x);
  struct Case {
    long n;
    long latency; /* of a sample below threshold */
  };
  const Case kCases[] = {{1, 64 + 9}, {8, 64 + 9}, {32, 64 + 9}, {39, 64 + 9}, {40, 9}, {64, 9}, {2048, 9}};
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.n);
    b.send("mode 0"); /* a clean delay line */
    boxtest::log().clear();
    Direct d(b.x, c.n);
    EXPECT_EQ(boxtest::log(), (std::vector<std::string>{kDefaultLists[0], "2:list 3"}));
    ASSERT_EQ(d.routines.size(), 1u);
    long len = c.n * ((256 + c.n - 1) / c.n);
    std::vector<float> l((size_t)len, 0.0f), r = l, lo, ro;
    l[0] = 0.5f;
    r[1] = -0.25f;
    d.render(l, r, lo, ro);
    for (long i = 0; i < len; i++) {
      ASSERT_EQ(lo[(size_t)i], i == c.latency ? 0.5f : 0.0f) << i;
      ASSERT_EQ(ro[(size_t)i], i == c.latency + 1 ? -0.25f : 0.0f) << i;
    }
  }
}

TEST_F(LimoraTest, OversizedVectorPostsForcesBypassAndPassesThrough) {
  Limora b;
  ASSERT_TRUE(b.x);
  ConsoleCapture console;
  boxtest::log().clear();
  Direct d(b.x, 2049);
  bool posted = false;
  for (const std::string &t : console.texts())
    posted |= t.find("limora Peak Limiter: Processing disabled. Signal vector size needs to be less than 2048 "
                     "(currently 2049)") != std::string::npos;
  EXPECT_TRUE(posted);
  const std::string on = "2:list 0 bypass 1 0 1 1 toggle";
  EXPECT_EQ(boxtest::log(), (std::vector<std::string>{on, on, "2:list 3"}));
  std::vector<float> l(2049), r(2049), lo, ro;
  for (size_t i = 0; i < l.size(); i++) l[i] = 5.0f * (float)std::sin((double)i), r[i] = -l[i];
  d.render(l, r, lo, ro);
  EXPECT_TRUE(limref::same_bits(lo, l));
  EXPECT_TRUE(limref::same_bits(ro, r));

  /* the forced bypass stays through a later dsp call until a bypass message */
  boxtest::log().clear();
  Direct later(b.x, 64);
  EXPECT_EQ(boxtest::log(), (std::vector<std::string>{on, "2:list 3"}));
  std::vector<float> loud(256, 4.0f), lo2, ro2;
  later.render(loud, loud, lo2, ro2);
  EXPECT_TRUE(limref::same_bits(lo2, loud));
  b.send("bypass 0");
  later.render(loud, loud, lo2, ro2);
  EXPECT_LE(lo2.back(), limref::threshold_of(50, 50, 50));
}

/* Every path against the model, bit for bit, outputs and states; the
   buffered path also for sizes that do not divide its block. */
TEST_F(LimoraTest, CaughtRoutinesMatchTheReference) {
  const long kSizes[] = {8, 24, 32, 36, 40, 64, 100, 2048};
  const float T = limref::threshold_of(50, 50, 50);
  std::vector<limref::Signal> sigs = limref::signals(T, 8192);
  for (long n : kSizes)
    for (bool shared : {false, true})
      for (size_t k = 0; k < sigs.size(); k++) {
        SCOPED_TRACE(sigs[k].name + ", n " + std::to_string(n) + (shared ? ", shared" : ""));
        Limora b;
        ASSERT_TRUE(b.x);
        Direct d(b.x, n, shared);
        size_t len = (size_t)n * (8192 / (size_t)n);
        std::vector<float> l(sigs[k].x.begin(), sigs[k].x.begin() + (long)len);
        std::vector<float> r(sigs[(k + 3) % sigs.size()].x.begin(), sigs[(k + 3) % sigs.size()].x.begin() + (long)len);
        std::vector<float> lo, ro;
        d.render(l, r, lo, ro);
        Model m(50, 0, 50, 50);
        if (n < 40) { /* the model renders whole blocks only */
          len -= len % 64;
          l.resize(len), r.resize(len), lo.resize(len), ro.resize(len);
        }
        EXPECT_TRUE(limref::same_bits(lo, m.channel(m.L, l, n)));
        EXPECT_TRUE(limref::same_bits(ro, m.channel(m.R, r, n)));
        if (n >= 40 || (size_t)n * (8192 / (size_t)n) == len) {
          EXPECT_TRUE(limref::same_state(b.r()->left, m.L));
          EXPECT_TRUE(limref::same_state(b.r()->right, m.R));
          EXPECT_EQ(b.r()->meters[0], m.meter[0]);
          EXPECT_EQ(b.r()->meters[1], m.meter[1]);
        }
      }
}

/* A mode message re-initialises both limiters at the next block, also
   when the mode does not change; threshold changes keep the state. */
TEST_F(LimoraTest, ModeReinitialisesAtTheNextBlock) {
  Limora b;
  ASSERT_TRUE(b.x);
  Direct d(b.x, 64);
  std::vector<float> dc(64, 0.25f), lo, ro;
  d.render(dc, dc, lo, ro);
  d.render(dc, dc, lo, ro);
  EXPECT_EQ(lo[0], 0.25f);
  b.send("threshold 40");
  d.render(dc, dc, lo, ro);
  EXPECT_EQ(lo[0], 0.25f) << "a threshold change keeps the delay line";
  for (const char *mode : {"mode 0", "mode 1", "mode 1", "mode 7"}) {
    SCOPED_TRACE(mode);
    b.send(mode);
    long D = b.r()->param[limora::P_MODE] ? 39 : 9;
    d.render(dc, dc, lo, ro);
    for (long i = 0; i < 64; i++) ASSERT_EQ(lo[(size_t)i], i < D ? 0.0f : 0.25f) << i;
    EXPECT_EQ(b.r()->left.delaybytes, D * 4);
  }
}

TEST_F(LimoraTest, BypassPassesBitsAndMetersRest) {
  Limora b;
  ASSERT_TRUE(b.x);
  b.send("bypass 1");
  Direct d(b.x, 64);
  std::vector<float> l(512), r(512), lo, ro;
  for (size_t i = 0; i < l.size(); i++) {
    l[i] = i % 5 ? 9.0f * (float)std::cos((double)i) : std::numeric_limits<float>::quiet_NaN();
    r[i] = i % 7 ? -3e-40f : std::numeric_limits<float>::infinity();
  }
  d.render(l, r, lo, ro);
  EXPECT_TRUE(limref::same_bits(lo, l));
  EXPECT_TRUE(limref::same_bits(ro, r));
  EXPECT_EQ(b.said("meterData"), (std::vector<std::string>{"3:list 250 250"}));
}

/* ---- through the engine ---- */

struct Rendered {
  std::vector<float> l, r;
  NatlState left, right;
};

/* Both channels through limora in a patcher on the offline device. */
Rendered render(const std::vector<float> &l, const std::vector<float> &r, long vs,
                const std::vector<const char *> &messages = {}) {
  Rendered out;
  sigtest::Patch p;
  t_object *lim = p.add("limora");
  sigtest::Pattern *pl = p.pattern(l), *pr = p.pattern(r);
  sigtest::Tap *tl = p.tap(), *tr = p.tap();
  EXPECT_TRUE(lim && pl && pr && tl && tr);
  if (!lim || !pl || !pr || !tl || !tr) return out;
  EXPECT_TRUE(p.connect(&pl->ob.z_ob, 0, lim, 0));
  EXPECT_TRUE(p.connect(&pr->ob.z_ob, 0, lim, 1));
  EXPECT_TRUE(p.connect(lim, 0, &tl->ob.z_ob, 0));
  EXPECT_TRUE(p.connect(lim, 1, &tr->ob.z_ob, 0));
  for (const char *m : messages) sigtest::send(lim, m);
  p.start(vs);
  p.run((long)l.size() / vs);
  out.l = *tl->samples;
  out.r = *tr->samples;
  out.left = rec(lim)->left;
  out.right = rec(lim)->right;
  return out;
}

TEST_F(LimoraTest, OfflineMatchesTheReference) {
  const float T = limref::threshold_of(50, 50, 50);
  std::vector<limref::Signal> sigs = limref::signals(T, 8192);
  for (long vs : {8L, 32L, 64L, 512L, 2048L})
    for (int mode : {0, 1})
      for (size_t k = 0; k < sigs.size(); k++) {
        SCOPED_TRACE(sigs[k].name + ", vector " + std::to_string(vs) + ", mode " + std::to_string(mode));
        const std::vector<float> &l = sigs[k].x, &r = sigs[(k + 1) % sigs.size()].x;
        Rendered got = render(l, r, vs, {mode ? "mode 1" : "mode 0"});
        Model m(50, mode, 50, 50);
        EXPECT_TRUE(limref::same_bits(got.l, m.channel(m.L, l, vs)));
        EXPECT_TRUE(limref::same_bits(got.r, m.channel(m.R, r, vs)));
        EXPECT_TRUE(limref::same_state(got.left, m.L));
        EXPECT_TRUE(limref::same_state(got.right, m.R));
      }
}

/* No output sample above gain(threshold) * gain(outgain), whatever comes
   in: exactly T with neutral gains, within 1e-6 of it otherwise. */
TEST_F(LimoraTest, OfflineOutputNeverExceedsTheCeiling) {
  const int kGains[][2] = {{50, 50}, {30, 70}, {80, 35}};
  for (int threshold : {0, 50, 100})
    for (const auto &gains : kGains) {
      const float T = limref::threshold_of(threshold, gains[0], gains[1]);
      const bool neutral = gains[0] == 50 && gains[1] == 50;
      const double ceiling = neutral ? T : limref::gain(threshold) * limref::gain(gains[1]) * (1 + 1e-6);
      std::vector<limref::Signal> sigs = limref::signals(T, 4096);
      limref::Signal bad{"nan and infinity bursts", std::vector<float>(4096, 0.5f * T)};
      for (size_t i = 0; i < bad.x.size(); i++)
        if (i % 500 < 40)
          bad.x[i] = i % 3 == 0   ? std::numeric_limits<float>::quiet_NaN()
                     : i % 3 == 1 ? std::numeric_limits<float>::infinity()
                                  : -std::numeric_limits<float>::infinity();
      sigs.push_back(bad);
      char th[32], ig[32], og[32];
      snprintf(th, sizeof th, "threshold %d", threshold);
      snprintf(ig, sizeof ig, "ingain %d", gains[0]);
      snprintf(og, sizeof og, "outgain %d", gains[1]);
      for (const limref::Signal &s : sigs) {
        SCOPED_TRACE(s.name + ", " + th + ", " + ig + ", " + og);
        Rendered got = render(s.x, s.x, 64, {th, ig, og});
        ASSERT_EQ(got.l.size(), s.x.size());
        for (size_t i = 0; i < got.l.size(); i++) {
          ASSERT_TRUE(std::isfinite(got.l[i])) << i;
          ASSERT_LE(std::fabs((double)got.l[i]), ceiling) << i;
        }
      }
    }
}

/* A 2T impulse after silence halves the limiting gain and comes out D
   samples later; with vector 32 the output starts one block late. */
TEST_F(LimoraTest, LookAhead) {
  for (int mode : {0, 1}) {
    const long D = mode ? 39 : 9;
    std::vector<float> l(2048, 0.0f), r(2048, 0.0f);
    l[63] = 2.0f * limref::threshold_of(50, 50, 50);
    Rendered got = render(l, r, 64, {mode ? "mode 1" : "mode 0"});
    for (size_t i = 0; i < got.l.size(); i++)
      if (i != (size_t)(63 + D)) {
        ASSERT_EQ(got.l[i], 0.0f) << i;
      }
    EXPECT_NE(got.l[(size_t)(63 + D)], 0.0f);
    Rendered first = render(std::vector<float>(l.begin(), l.begin() + 64), std::vector<float>(64, 0.0f), 64,
                            {mode ? "mode 1" : "mode 0"});
    EXPECT_EQ(first.left.gain, 0.5f);
  }
  std::vector<float> dc(512, 0.125f);
  Rendered late = render(dc, dc, 32);
  for (size_t i = 0; i < late.l.size(); i++) ASSERT_EQ(late.l[i], i < 64 + 9 ? 0.0f : 0.125f) << i;
}

/* ---- meters ---- */

TEST_F(LimoraTest, MetersOnTheSimulatedClock) {
  Limora b;
  ASSERT_TRUE(b.x);
  Direct d(b.x, 64);
  b.send("meterRate 25");
  tick_at(0);
  b.send("meters 1");
  const float T = limref::threshold_of(50, 50, 50);
  std::vector<float> loud(64, 2 * T), quiet(64, 0.0f), lo, ro;
  std::vector<std::pair<long, std::string>> lists;
  /* the first list comes before any block; then one block a millisecond */
  for (long t = 0; t < 600; t++) {
    boxtest::log().clear();
    tick_at((double)t);
    for (const std::string &line : boxtest::log())
      if (line.rfind("3:", 0) == 0) lists.push_back({t, line.substr(2)});
    if (t >= 5) d.render(t < 200 ? loud : quiet, t < 200 ? loud : quiet, lo, ro);
  }
  ASSERT_GE(lists.size(), 20u);
  EXPECT_EQ(lists.front().second, "list 250 250");
  for (size_t i = 1; i < lists.size(); i++) {
    EXPECT_EQ(lists[i].first - lists[i - 1].first, 25) << i;
    if (lists[i].first > 10 && lists[i].first < 200) {
      EXPECT_EQ(lists[i].second, "list 1 1") << lists[i].first;
    }
  }
  EXPECT_EQ(lists.back().second, "list 250 250");
  b.send("meters 0");
  boxtest::log().clear();
  for (long t = 600; t < 700; t++) tick_at((double)t);
  EXPECT_TRUE(boxtest::log().empty());
}

}  // namespace

namespace {

/* Freed while its meters run: the clock goes first, so nothing is sent
   after the object has gone and later ticks find nothing of it. */
TEST_F(LimoraTest, FreedWhileTheMetersRun) {
  boxtest::log().clear();
  {
    Limora b;
    ASSERT_TRUE(b.x);
    b.send("meterRate 1");
    tick_at(0);
    b.send("meters 1");
    for (long t = 0; t < 5; t++) tick_at((double)t);
    EXPECT_FALSE(boxtest::log().empty());
    tick_at(5); /* the clock has just set the queue element again */
  }
  boxtest::log().clear();
  for (long t = 6; t < 40; t++) tick_at((double)t);
  EXPECT_TRUE(boxtest::log().empty());
}

}  // namespace
