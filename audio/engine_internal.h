/* Private to libzekaudio: the chain, the engine state and the devices. */
#ifndef ZEK_AUDIO_ENGINE_INTERNAL_H
#define ZEK_AUDIO_ENGINE_INTERNAL_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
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

struct Routine {
  t_perfroutine fn;
  size_t off;       // index of the routine's slot in words (w points there)
  t_object *owner;  // null for the engine's own copies and sums
  bool standin;     // runs only once its owner is freed (silences its outlets)
};

struct Chain {
  std::vector<intptr_t> words;
  std::vector<Routine> routines;
  std::unique_ptr<std::atomic<int>[]> dead;
  std::vector<float *> blocks;  // buffers owned by the chain
  std::vector<t_signal *> signals;
  std::unordered_set<t_object *> objects;
  ~Chain();
};

enum { MAX_CHANNELS = 512, MAX_VECTOR = 4096, RETIRE_SLOTS = 8 };

struct Engine {
  std::atomic<int> running{0};
  std::atomic<Chain *> current{nullptr};
  std::atomic<Chain *> pending{nullptr};
  std::atomic<Chain *> retired[RETIRE_SLOTS];
  std::atomic<uint64_t> cycle{0};  // odd while a vector runs
  std::atomic<long> vectors{0};
  double sr = 44100.0;
  int vs = 64;
  int nout = 2;
  int nin = 2;
  long device = DSP_DEVICE_OFFLINE;
  long active_device = DSP_DEVICE_OFFLINE;
  t_object *window = nullptr;  // patcher of "startwindow", null for all
  float *outbuf[MAX_CHANNELS] = {};
  short outmap[MAX_CHANNELS] = {};
  short inmap[MAX_CHANNELS] = {};
  long takeover = 0, cpulimit = 0, optimize = 0, timecode = 0;
  std::atomic<int> claimed{0};
  std::atomic<int> overlimit{0};
  std::atomic<int> hold{0};  // set while "dsp" is sent to running objects
  double cpu_measure = 0.0;  // last vector's time over its period
  std::mutex chain_mutex;    // main-side chain changes
};

Engine &engine();

/* Runs one vector of the current chain into the output buffers. */
void process_vector();
bool on_audio_thread();
void set_audio_thread(bool on);

/* Devices other than offline: 0 or -1 with a line posted. */
int device_open(long device);
void device_close();

/* Main thread: frees chains the audio thread has let go. */
void reclaim_retired();

}  // namespace zekaudio

#endif
