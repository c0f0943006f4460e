/* Private to libzekaudio: the chain, the engine state and the devices. */
#ifndef ZEK_AUDIO_ENGINE_INTERNAL_H
#define ZEK_AUDIO_ENGINE_INTERNAL_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "zek/zek.h"
#include "zek/zek_dsp.h"

namespace zekaudio {

/* The signal header as it lies after either record. */
struct SigHdr {
  int32_t z_in;
  void *z_proxy;
  int32_t z_disabled;
  short z_count;
  short z_misc;
};

/* One routine's words in a chain: the routine, then its arguments. */
struct Span {
  size_t off;       // index of the routine's word
  size_t len;       // 1 + its argument count
  t_object *owner;  // its object's (also the sums of that object's inlets)
};

/* A compiled chain: routines with their argument words, front to back and
   ended by a null word, so a vector runs w = routine(w) until it meets
   it; the vectors it owns; the records "dsp" was handed.  The audio
   thread only runs words; everything else is the main side's. */
struct Chain {
  std::vector<intptr_t> words;
  std::vector<Span> spans;
  std::vector<float *> blocks;  // outlets and sums
  std::vector<t_signal *> signals;
  std::unordered_set<t_object *> objects;
  std::unordered_multimap<t_object *, float *> outlets;  // silenced once their object is freed
  int n = 0;                                               // vector size
  bool clears_outputs = false;  // a writer of the outputs adds into them without asking their state
  ~Chain();
};

enum { MAX_CHANNELS = 512, MAX_VECTOR = 4096 };

/* Loops over whole vectors: compiled for the baseline processor and for
   one with 256-bit vectors, the loader picking the one that runs (the same
   arithmetic sample by sample, so the same bits).  Vector sizes are powers
   of two: from SIGNAL_BLOCK up a vector is whole blocks, each unrolled
   into straight vector code, and a shorter one goes sample by sample. */
#if defined(__SANITIZE_THREAD__)
/* the thread sanitizer is not running yet when the loader picks a clone */
#define ZEK_SIGNAL_LOOP
#elif defined(__clang__) && __clang_major__ < 16
/* older clang (the fuzz tree's) clones no templates */
#define ZEK_SIGNAL_LOOP
#else
#define ZEK_SIGNAL_LOOP __attribute__((target_clones("avx2", "default")))
#endif
constexpr long SIGNAL_BLOCK = 32; /* the literal of the unroll pragmas */
inline long whole_blocks(long n) { return n & ~(SIGNAL_BLOCK - 1); }

/* The audio thread and a chain change exclude each other through busy and
   excluded (each side raises its own flag, then looks at the other's);
   chain_mutex makes the main side one thread at a time.  Together they
   are the engine's lock. */
struct Engine {
  std::atomic<int> running{0};
  std::atomic<Chain *> current{nullptr};  // changed only under the engine's lock
  std::atomic<int> busy{0};               // the audio thread is inside a vector
  std::atomic<int> excluded{0};           // a chain change is under way: no vector starts
  std::atomic<long> vectors{0};
  double sr = 44100.0;
  int vs = 64;
  int nout = 2;
  int nin = 2;
  long device = DSP_DEVICE_OFFLINE;
  long active_device = DSP_DEVICE_OFFLINE;
  t_object *window = nullptr;  // patcher of "startwindow", null for all
  float *outbuf[MAX_CHANNELS] = {};
  float *outblock = nullptr;  // outbuf[0 .. nout) lie in it, vs samples each
  size_t outlen = 0;
  /* Per physical channel, audio thread (main side only while stopped):
     the first writer of a vector stores where the state is not
     OUT_WRITTEN, so no vector clears what is overwritten anyway. */
  alignas(8) unsigned char outstate[MAX_CHANNELS] = {};
  t_dsp_outstate outstates = {outbuf, outstate, 0};  // count: nout
  short outmap[MAX_CHANNELS] = {};
  short inmap[MAX_CHANNELS] = {};
  long takeover = 0, cpulimit = 0, optimize = 0, timecode = 0;
  std::atomic<int> claimed{0};
  std::atomic<int> overlimit{0};
  std::atomic<int> hold{0};  // set while "dsp" is sent to running objects: vectors run no chain
  double cpu_measure = 0.0;  // last vector's time over its period
  std::mutex chain_mutex;
};

/* constant-initialised: ready before any constructor runs */
extern Engine g_engine __attribute__((visibility("hidden")));
inline Engine &engine() { return g_engine; }

/* Runs one vector (n vectors) of the current chain into the output buffers. */
void process_vector();
void process_vectors(long n);
bool on_audio_thread();
void set_audio_thread(bool on);

/* Devices other than offline: 0 or -1 with a line posted. */
int device_open(long device);
void device_close();

/* What a channel's buffer holds before a writer of the vector: this
   vector's output so far, the last vector's, or zeros. */
enum { OUT_WRITTEN = DSP_OUT_WRITTEN, OUT_STALE = 1, OUT_SILENT = 2 };

/* While a chain is compiled: the object whose "dsp" runs took the output
   buffers, or asked for their states too. */
void note_output_buffers();
void note_output_states();

/* The shared silence: MAX_VECTOR zeros that every inlet without a cord
   reads, filled once and never written (read-only memory in the
   sanitizer builds). */
const float *zero_vector();

/* The routines of a fan-in sum, in cord order, up to four sources a pass:
   the first pass writes ((a + b) + c) + d (2 to 4 sources), each next
   one adds up to four more to what is there, one after the other.
   Words: dst, n, then the k sources; the vectors are the chain's own
   (64-byte aligned) and n is a power of two.  Null for other k. */
t_perfroutine fanin_routine(long k, bool first);
enum { FANIN_GROUP = 4 };

}  // namespace zekaudio

#endif
