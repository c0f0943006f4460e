/* Asynchronous file input/output: transfers, end of file, waiting for a
   callback, the full ring while the worker is held, and the quit. */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "tests/files/file_fixture.h"

namespace {

struct Gate {
  std::mutex m;
  std::condition_variable cv;
  bool open = false, entered = false;
  void wait_open() {
    std::unique_lock<std::mutex> l(m);
    entered = true;
    cv.notify_all();
    cv.wait(l, [&] { return open; });
  }
  void wait_entered() {
    std::unique_lock<std::mutex> l(m);
    cv.wait(l, [&] { return entered; });
  }
  void release() {
    std::lock_guard<std::mutex> l(m);
    open = true;
    cv.notify_all();
  }
};

Gate *g_gate;
void hold_worker(t_asyncfile_params *) { g_gate->wait_open(); }

std::atomic<int> g_callbacks{0};
void count_callback(t_asyncfile_params *p) {
  g_callbacks++;
  *(int *)p->userdata = 1;
}

struct AsyncFile : ::testing::Test {
  void SetUp() override { zek_kernel_init(); }
  TempDir dir;
};

}  // namespace

TEST_F(AsyncFile, ReadPastTheEndGivesWhatIsThere) {
  dir.write("data.bin", std::string(4050, 'z'));
  t_asyncfile *h = nullptr;
  ASSERT_EQ(asyncfile_create("data.bin", dir.id(), PATH_READ_PERM, 0, &h, 7), 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->af_uservalue, 7);
  char buf[100];
  int seen = 0;
  t_asyncfile_params *p = asyncfile_params_new();
  p->handle = h;
  p->flags = ASYNCFILE_FLAG_WAIT;
  p->requestcount = 100;
  p->position = 4000;
  p->buffer = buf;
  p->callback = asyncfile_callback_new(count_callback);
  p->userdata = &seen;
  ASSERT_EQ(asyncfile_read(p), 0);
  /* a waited request returns only after its callback */
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(p->requestcount, 50);
  EXPECT_EQ(p->actualcount, 50);
  EXPECT_EQ(p->error, SYSFILE_EOF);
  EXPECT_EQ(std::string(buf, 50), std::string(50, 'z'));
  long length = 0;
  EXPECT_EQ(asyncfile_geteof(h, &length), 0);
  EXPECT_EQ(length, 4050);
  asyncfile_params_free(p);
  EXPECT_EQ(asyncfile_close(h), 0);
}

/* A position past the end is refused by the file; the transfer runs at
   the mark anyway, and its own result and count are the answer. */
TEST_F(AsyncFile, RefusedPositionStillTransfers) {
  std::string data;
  for (int i = 0; i < 4050; i++) data += (char)('a' + i % 26);
  dir.write("data.bin", data);
  t_asyncfile *h = nullptr;
  ASSERT_EQ(asyncfile_create("data.bin", dir.id(), PATH_READ_PERM, 0, &h, 0), 0);
  char buf[10];
  t_asyncfile_params *p = asyncfile_params_new();
  p->handle = h;
  p->flags = ASYNCFILE_FLAG_WAIT;
  p->buffer = buf;
  struct Step { long position; std::string bytes; } steps[] = {{100, data.substr(100, 10)}, {5000, data.substr(110, 10)}};
  for (auto &s : steps) {
    SCOPED_TRACE(s.position);
    p->requestcount = 10;
    p->position = s.position;
    ASSERT_EQ(asyncfile_read(p), 0);
    EXPECT_EQ(p->error, 0);
    EXPECT_EQ(p->requestcount, 10);
    EXPECT_EQ(p->actualcount, 10);
    EXPECT_EQ(std::string(buf, 10), s.bytes);
  }
  asyncfile_params_free(p);
  EXPECT_EQ(asyncfile_close(h), 0);
}

TEST_F(AsyncFile, WritesInOrderAndSetsLength) {
  t_asyncfile *h = nullptr;
  ASSERT_EQ(asyncfile_create("out.bin", dir.id(), PATH_RW_PERM, ZEK_FOURCC('T', 'E', 'X', 'T'), &h, 0), 0);
  std::vector<t_asyncfile_params> reqs(8);
  std::string text = "abcdefgh";
  for (int i = 0; i < 8; i++) {
    reqs[(size_t)i].handle = h;
    reqs[(size_t)i].buffer = &text[(size_t)i];
    reqs[(size_t)i].requestcount = 1;
    reqs[(size_t)i].position = i; /* each lands at the end the one before made */
    ASSERT_EQ(asyncfile_write(&reqs[(size_t)i]), 0);
  }
  EXPECT_EQ(asyncfile_seteof(h, 6), 0); /* waits behind the writes */
  for (auto &r : reqs) EXPECT_EQ(r.error, 0);
  EXPECT_EQ(asyncfile_close(h), 0);
  EXPECT_EQ(dir.read("out.bin"), "abcdef");

  /* a handle with no file: each request fails in its record, the callback still runs */
  t_asyncfile *none = nullptr;
  EXPECT_NE(asyncfile_create("missing.bin", dir.id(), PATH_READ_PERM, 0, &none, 0), 0);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->af_file, nullptr);
  int seen = 0;
  t_asyncfile_params p{};
  p.handle = none;
  p.flags = ASYNCFILE_FLAG_WAIT;
  p.callback = count_callback;
  p.userdata = &seen;
  ASSERT_EQ(asyncfile_read(&p), 0);
  EXPECT_EQ(p.error, -1);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(asyncfile_close(none), 0);
  EXPECT_EQ(asyncfile_read(nullptr), -1);
}

TEST_F(AsyncFile, FullRingRefusesWhileTheWorkerIsHeld) {
  dir.write("d.bin", "x");
  t_asyncfile *h = nullptr;
  ASSERT_EQ(asyncfile_create("d.bin", dir.id(), PATH_READ_PERM, 0, &h, 0), 0);
  Gate gate;
  g_gate = &gate;
  std::vector<t_asyncfile_params> reqs(ASYNCFILE_RING_SIZE + 1);
  char byte;
  for (auto &r : reqs) {
    r.handle = h;
    r.buffer = &byte;
    r.requestcount = 1;
  }
  reqs[0].callback = hold_worker;
  ASSERT_EQ(asyncfile_read(&reqs[0]), 0);
  gate.wait_entered();
  for (size_t i = 1; i < ASYNCFILE_RING_SIZE; i++) ASSERT_EQ(asyncfile_read(&reqs[i]), 0) << i;
  /* the 4097th: the held request still has its slot */
  EXPECT_EQ(asyncfile_read(&reqs[ASYNCFILE_RING_SIZE]), -1);
  gate.release();
  long length = 0;
  EXPECT_EQ(asyncfile_geteof(h, &length), 0); /* waits for room, then behind them all */
  EXPECT_EQ(length, 1);
  for (size_t i = 0; i < ASYNCFILE_RING_SIZE; i++) EXPECT_EQ(reqs[i].actualcount, 1) << i;
  EXPECT_EQ(asyncfile_close(h), 0);
}

/* Last: the quit task serves what was queued before it, then refuses. */
TEST_F(AsyncFile, QuitServesQueuedRequestsThenRefuses) {
  dir.write("q.bin", "abc");
  t_asyncfile *h = nullptr;
  ASSERT_EQ(asyncfile_create("q.bin", dir.id(), PATH_READ_PERM, 0, &h, 0), 0);
  char buf[3];
  t_asyncfile_params p{};
  p.handle = h;
  p.buffer = buf;
  p.requestcount = 3;
  ASSERT_EQ(asyncfile_read(&p), 0);
  asyncfile_terminate();
  EXPECT_EQ(p.actualcount, 3);
  t_asyncfile_params late{};
  late.handle = h;
  EXPECT_EQ(asyncfile_read(&late), -1);
  EXPECT_EQ(asyncfile_close(h), 0);
}
