/* The MIDI input queue: record sizes and stamps, the wrap into the slack,
   a full queue, packets longer than a record, and the bytes handed to the
   dispatch staying put until the next read. */
#include "tests/builtins/midi/midi_fixture.h"

using miditest::MidiTest;

namespace {

struct Packet {
  t_midiportinfo *port = nullptr;
  std::vector<unsigned char> bytes;
  double stamp = 0;
};

bool read_one(Packet &p) {
  unsigned char *data = nullptr;
  long len = 0;
  if (sysmidi_rcvpacket(&p.port, &data, &p.stamp, &len) != 0) return false;
  p.bytes.assign(data, data + len);
  return true;
}

long drain() {
  Packet p;
  long n = 0;
  while (read_one(p)) n++;
  return n;
}

t_midiportinfo *in0() { return sysmidi_indextoport(0, 1); }

long enq(std::vector<unsigned char> b, double stamp = 0, short whenread = 1) {
  return sysmidi_enqbigpacket(in0(), b.data(), stamp, (long)b.size(), whenread);
}

TEST_F(MidiTest, StampsAndRecordSizes) {
  ASSERT_EQ(enq({1, 2, 3}, 123.5, 0), 0);
  EXPECT_EQ(sysmidi_queue_used(), 13 + 8 + 3);
  ASSERT_EQ(enq({4, 5, 6}), 0);
  /* no stamp stored: eight bytes fewer */
  EXPECT_EQ(sysmidi_queue_used(), (13 + 8 + 3) + (13 + 3));
  sched_settime_to(777.0);
  Packet p;
  ASSERT_TRUE(read_one(p));
  EXPECT_EQ(p.port, in0());
  EXPECT_EQ(p.bytes, (std::vector<unsigned char>{1, 2, 3}));
  EXPECT_EQ(p.stamp, 123.5);
  ASSERT_TRUE(read_one(p));
  EXPECT_EQ(p.bytes, (std::vector<unsigned char>{4, 5, 6}));
  EXPECT_EQ(p.stamp, 777.0);
  EXPECT_FALSE(read_one(p));
  /* nothing is queued for no port, no bytes or an empty packet */
  unsigned char b = 1;
  EXPECT_EQ(sysmidi_enqbigpacket(nullptr, &b, 0, 1, 1), -1);
  EXPECT_EQ(sysmidi_enqbigpacket(in0(), nullptr, 0, 1, 1), -1);
  EXPECT_EQ(sysmidi_enqbigpacket(in0(), &b, 0, 0, 1), -1);
}

TEST_F(MidiTest, RecordNearTheEndRunsIntoTheSlackAndBothSidesWrap) {
  /* 599 records of 250 bytes and one of 240 leave the write position 10
     bytes before the end */
  std::vector<unsigned char> filler(237, 0x22);
  for (int i = 0; i < 599; i++) ASSERT_EQ(enq(filler), 0);
  ASSERT_EQ(enq(std::vector<unsigned char>(227, 0x33)), 0);
  EXPECT_EQ(sysmidi_queue_used(), SYSMIDI_QUEUE_LENGTH - 10);
  EXPECT_EQ(drain(), 600);
  ASSERT_EQ(enq({0x90, 60, 100}, 5.0, 0), 0);
  ASSERT_EQ(enq({0x80, 60, 0}), 0);
  Packet p;
  ASSERT_TRUE(read_one(p));
  EXPECT_EQ(p.bytes, (std::vector<unsigned char>{0x90, 60, 100}));
  EXPECT_EQ(p.stamp, 5.0);
  ASSERT_TRUE(read_one(p));
  EXPECT_EQ(p.bytes, (std::vector<unsigned char>{0x80, 60, 0}));
  EXPECT_EQ(sysmidi_queue_used(), 0);
}

TEST_F(MidiTest, FullQueueDropsTheNewPacketNeverAnOldOne) {
  long queued = 0;
  for (long i = 0; i < 100000; i++) {
    unsigned char b[4] = {(unsigned char)(i >> 16), (unsigned char)(i >> 8), (unsigned char)i, 0x7F};
    if (sysmidi_enqbigpacket(in0(), b, 0, 4, 1) != 0) break;
    queued++;
  }
  ASSERT_GT(queued, 1000);
  ASSERT_LT(queued, 100000);
  unsigned char b = 1;
  EXPECT_EQ(sysmidi_enqbigpacket(in0(), &b, 0, 1, 1), -1);
  Packet p;
  for (long i = 0; i < queued; i++) {
    ASSERT_TRUE(read_one(p)) << i;
    long seq = (p.bytes[0] << 16) | (p.bytes[1] << 8) | p.bytes[2];
    ASSERT_EQ(seq, i);
  }
  EXPECT_FALSE(read_one(p));
  /* a packet that cannot fit at all is refused whole */
  std::vector<unsigned char> huge(SYSMIDI_QUEUE_LENGTH + 1, 0x11);
  EXPECT_EQ(enq(huge), -1);
  EXPECT_EQ(sysmidi_queue_used(), 0);
}

TEST_F(MidiTest, BytesHandedOutStayUntilTheNextRead) {
  std::vector<unsigned char> first(200, 0x44);
  ASSERT_EQ(enq(first), 0);
  unsigned char *data = nullptr;
  long len = 0;
  t_midiportinfo *port;
  double stamp;
  ASSERT_EQ(sysmidi_rcvpacket(&port, &data, &stamp, &len), 0);
  /* writers go round the whole queue and stop short of that record */
  std::vector<unsigned char> other(250, 0x55);
  long n = 0;
  while (enq(other) == 0) n++;
  EXPECT_GT(n, 500);
  EXPECT_EQ(std::vector<unsigned char>(data, data + len), first);
  EXPECT_EQ(drain(), n);
  /* released now: the room is there again */
  EXPECT_EQ(enq(other), 0);
}

TEST_F(MidiTest, LongPacketsBecomeConsecutiveChunks) {
  std::vector<unsigned char> big(700);
  for (size_t i = 0; i < big.size(); i++) big[i] = (unsigned char)(i & 0x7F);
  ASSERT_EQ(enq(big), 0);
  std::vector<unsigned char> all;
  Packet p;
  std::vector<size_t> sizes;
  while (read_one(p)) {
    sizes.push_back(p.bytes.size());
    all.insert(all.end(), p.bytes.begin(), p.bytes.end());
  }
  EXPECT_EQ(sizes, (std::vector<size_t>{256, 256, 188}));
  EXPECT_EQ(all, big);
}

}  // namespace
