/* The MIDI input queue under several driver threads: every packet arrives
   once and in order per writer; with the reader stalled packets are
   dropped, never overwritten; a port deleted while a driver thread sends
   on it and boxes hold it. */
#include <atomic>
#include <thread>

#include "tests/builtins/midi/midi_fixture.h"

using miditest::MidiTest;

namespace {

constexpr int kWriters = 4;

/* packet: writer, three bytes of sequence number, a check byte */
void make_packet(unsigned char *b, int w, long seq) {
  b[0] = (unsigned char)w;
  b[1] = (unsigned char)(seq >> 16);
  b[2] = (unsigned char)(seq >> 8);
  b[3] = (unsigned char)seq;
  b[4] = (unsigned char)(b[0] ^ b[1] ^ b[2] ^ b[3]);
}

bool read_packet(int &w, long &seq) {
  t_midiportinfo *port;
  unsigned char *d;
  double stamp;
  long len;
  if (sysmidi_rcvpacket(&port, &d, &stamp, &len) != 0) return false;
  EXPECT_EQ(len, 5);
  EXPECT_EQ(d[4], (unsigned char)(d[0] ^ d[1] ^ d[2] ^ d[3]));
  w = d[0];
  seq = ((long)d[1] << 16) | ((long)d[2] << 8) | d[3];
  return true;
}

TEST_F(MidiTest, EveryPacketOfEveryWriterArrivesOnceInOrder) {
  constexpr long kEach = 250000;
  t_midiportinfo *port = sysmidi_indextoport(0, 1);
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; w++)
    writers.emplace_back([w, port] {
      unsigned char b[5];
      for (long i = 0; i < kEach; i++) {
        make_packet(b, w, i);
        /* a full queue refuses: the driver tries again */
        while (sysmidi_enqbigpacket(port, b, 0, 5, 1) != 0) std::this_thread::yield();
      }
    });
  long next[kWriters] = {0, 0, 0, 0};
  long total = 0;
  while (total < kWriters * kEach) {
    int w;
    long seq;
    if (!read_packet(w, seq)) {
      std::this_thread::yield();
      continue;
    }
    ASSERT_GE(w, 0);
    ASSERT_LT(w, kWriters);
    ASSERT_EQ(seq, next[w]) << "writer " << w;
    next[w]++;
    total++;
  }
  for (std::thread &t : writers) t.join();
  int w;
  long seq;
  EXPECT_FALSE(read_packet(w, seq));
}

TEST_F(MidiTest, StalledReaderLosesNewPacketsOnly) {
  constexpr long kEach = 20000;
  t_midiportinfo *port = sysmidi_indextoport(0, 1);
  std::atomic<long> accepted[kWriters];
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; w++) {
    accepted[w] = 0;
    writers.emplace_back([w, port, &accepted] {
      unsigned char b[5];
      for (long i = 0; i < kEach; i++) {
        make_packet(b, w, i);
        if (sysmidi_enqbigpacket(port, b, 0, 5, 1) == 0) accepted[w]++;
      }
    });
  }
  for (std::thread &t : writers) t.join();
  long sum = 0;
  for (auto &a : accepted) sum += a.load();
  EXPECT_LT(sum, kWriters * kEach);
  long last[kWriters] = {-1, -1, -1, -1}, got[kWriters] = {0, 0, 0, 0};
  int w;
  long seq;
  while (read_packet(w, seq)) {
    ASSERT_GT(seq, last[w]);
    last[w] = seq;
    got[w]++;
  }
  for (int i = 0; i < kWriters; i++) EXPECT_EQ(got[i], accepted[i].load());
}

TEST_F(MidiTest, PortDeletedWhileADriverThreadSendsOnIt) {
  ConsoleCapture cap;
  miditest::sm_send("createinport extra loopback");
  miditest::sm_send("portabbrev innum extra 3");
  boxtest::Box n("notein c"), raw("midiin c");
  ASSERT_TRUE(n.x && raw.x);
  std::atomic<bool> go{true};
  std::atomic<long> sent{0};
  std::thread driver([&] {
    unsigned char b[3] = {0x90, 60, 1};
    while (go.load()) {
      if (loopback_inject(2, b, 3) == 0) sent++;
      else std::this_thread::yield();
    }
  });
  while (sent.load() < 100) std::this_thread::yield();
  for (int i = 0; i < 5; i++) miditest::poll();
  miditest::sm_send("deleteinport extra");
  for (int i = 0; i < 200; i++) miditest::poll();
  go = false;
  driver.join();
  boxtest::log().clear();
  /* nothing of the deleted port is left, and the boxes have a port again */
  while (sysmidi_queue_used() > 0) miditest::poll();
  EXPECT_EQ(miditest::got(), "");
  miditest::inject(0, {0x90, 5, 6});
  miditest::poll();
  EXPECT_EQ(miditest::got(), "0:int 144; 0:int 5; 0:int 6; 2:int 1; 1:int 6; 0:int 5");
}

}  // namespace
