/*
 * Checks the conversion of a sequence of timed four-byte events to and from standard MIDI bytes
 * and to and from text lines. The in-memory tests fill a Store or build a file with smf, run a
 * conversion and compare bytes or the string from describe, which shows an event as delta:b0 b1 b2
 * b3. Deltas are milliseconds while files count ticks, 96 to a quarter of 500 ms when written.
 * Later tests send read and write to a seq box, with real files in a TempDir. Tests that use a
 * store call zek_kernel_init first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "tests/builtins/midi/seq_helpers.h"
#include "tests/builtins/box_fixture.h"
#include "tests/support/replace_seam.h"
#include "zek/zek_midiseq.h"

namespace {

// Ties the store's contents to a scope, so a failed ASSERT that leaves the test early still clears
// them.
struct Store {
  seq_store s;
  Store() { seqstore_init(&s); }
  ~Store() { seqstore_clear(&s); }
  // A delta above 65535 ms makes the append put fillers in front. The pointer it returns is the
  // event after them, so the bytes land on the real event. Data bytes left out are stored as 0 and
  // show up as 0 in describe.
  Store &add(long delta, int b0, int b1 = 0, int b2 = 0, int b3 = 0) {
    seq_event *e = seqstore_append_timed(&s, delta);
    e->bytes[0] = (uint8_t)b0;
    e->bytes[1] = (uint8_t)b1;
    e->bytes[2] = (uint8_t)b2;
    e->bytes[3] = (uint8_t)b3;
    return *this;
  }
};

// Takes ints because a braced list of uint8_t would reject computed values, such as the division
// bytes in smf, as narrowing.
std::vector<uint8_t> bytes(std::initializer_list<int> v) {
  std::vector<uint8_t> out;
  for (int b : v) out.push_back((uint8_t)b);
  return out;
}

/* A format-0 file of one track with the given events. */
std::vector<uint8_t> smf(int format, int division, std::initializer_list<int> track) {
  std::vector<uint8_t> t = bytes(track);
  // The division goes out high byte first: 480 becomes 1, 224. Only the lowest of the four track
  // length bytes is filled, so a track here may hold at most 255 bytes. No end of track is added;
  // a case that wants one lists it.
  std::vector<uint8_t> f = bytes({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, format, 0, 1, (division >> 8) & 0xFF,
                                  division & 0xFF, 'M', 'T', 'r', 'k', 0, 0, 0, (int)t.size()});
  f.insert(f.end(), t.begin(), t.end());
  return f;
}

// Events read before an error are in the returned string too, which is how the refusal cases see
// what was kept.
std::string read_midi(const std::vector<uint8_t> &f, long *result = nullptr, uint32_t type = SEQ_TYPE_MIDI) {
  Store st;
  long r = seqfile_readmidi(nullptr, "t.mid", f.data(), f.size(), type, &st.s);
  if (result) *result = r;
  return describe(&st.s);
}

std::string texts(ConsoleCapture &cap) {
  std::string t;
  for (const std::string &l : cap.texts()) t += l + "\n";
  return t;
}

}  // namespace

TEST(SeqFiles, WritesTheHeaderTrackAndEndOfTrack) {
  zek_kernel_init();
  Store st;
  st.add(1000, 0x90, 60, 100);
  std::vector<uint8_t> f = seqfile_writemidi(&st.s, false);
  // 1000 ms is 192 ticks, written in seven-bit groups as 0x81 0x40 (1 * 128 + 64).
  EXPECT_EQ(f, smf(0, 96, {0x81, 0x40, 0x90, 60, 100, 0x00, 0xFF, 0x2F, 0x00}));
  // With true the file header and the track header are left out and the bytes start at the first
  // delta.
  std::vector<uint8_t> h = seqfile_writemidi(&st.s, true);
  EXPECT_EQ(h, bytes({0x81, 0x40, 0x90, 60, 100, 0x00, 0xFF, 0x2F, 0x00}));
  /* fillers add time only; program change has one data byte; sysex
     events are packets of their own */
  Store more;
  more.add(70000, 0xC0, 5).add(0, 0xF0, 1, 2, 3).add(0, 4, 0xF7);
  std::vector<uint8_t> g = seqfile_writemidi(&more.s, true);
  /* 70000 ms, as a filler of 65535 and 4465, is 13439 ticks */
  EXPECT_EQ(g, bytes({0xE8, 0x7F, 0xC0, 5, 0, 0xF0, 3, 1, 2, 3, 0, 0xF7, 2, 4, 0xF7, 0, 0xFF, 0x2F, 0}));
}

struct ReadCase {
  const char *what;
  std::vector<uint8_t> file;
  const char *events;
};

TEST(SeqFiles, ReadsTracksTempoAndRunningStatus) {
  zek_kernel_init();
  ConsoleCapture cap;
  // 0x07A120 is 500000 microseconds per quarter, so 0x83 0x60 = 480 ticks at 480 per quarter last
  // 500 ms. Division 0xE728 means 25 frames a second of 40 ticks, so 0x87 0x68 = 1000 ticks last
  // 1000 ms. 0xE9 0x00 = 13440 ticks at 96 per quarter last 70000 ms, more than one delta holds,
  // hence the filler of 65535 before the note with 4465.
  const ReadCase kCases[] = {
      {"tempo at 480 per quarter", smf(0, 480, {0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0x83, 0x60, 0x90, 60, 100}),
       "0:254 0 0 0, 500:144 60 100 0"},
      {"running status and two-byte messages",
       smf(0, 96, {0, 0x90, 60, 100, 96, 62, 0, 0, 0xD0, 9, 0, 0xFF, 0x2F, 0, 96, 0xB0, 7, 1}),
       "0:144 60 100 0, 500:144 62 0 0, 0:208 9 0 0, 0:254 0 0 0, 500:176 7 1 0"},
      {"sysex across a continuation packet", smf(0, 96, {0, 0xF0, 2, 1, 2, 0, 0xF7, 2, 3, 0xF7}),
       "0:240 1 2 3, 0:247 0 0 0"},
      {"time-code division plays at its own rate", smf(0, 0xE728, {0x87, 0x68, 0x90, 1, 2}),
       "1000:144 1 2 0"},
      {"long gap", smf(0, 96, {0xE9, 0x00, 0x90, 1, 2}), "65535:254 0 0 0, 4465:144 1 2 0"},
  };
  // Tempo and end-of-track events come back as fillers (254), and an end of track in the middle
  // does not stop the read.
  for (const ReadCase &c : kCases) EXPECT_EQ(read_midi(c.file), c.events) << c.what;
  // A bare track has no header to give a division; 0x60 = 96 ticks still comes out as 500 ms.
  EXPECT_EQ(read_midi(bytes({0x60, 0x90, 1, 2}), nullptr, SEQ_TYPE_TRACK), "500:144 1 2 0");
}

/* A continuation packet's delta is time like any other: the note after it
   plays at 1000 ms, and still does once the sequence is written back. */
TEST(SeqFiles, SysexContinuationKeepsItsDelta) {
  zek_kernel_init();
  ConsoleCapture cap;
  std::vector<uint8_t> f = smf(0, 96, {0, 0xF0, 2, 1, 2, 96, 0xF7, 2, 3, 0xF7, 96, 0x90, 60, 100});
  // Adds up deltas to the first note, fillers included, and gives -1 when there is no note. The L
  // suffix matters: both returns must have the same type for the lambda's return type to be
  // deduced.
  auto note_time = [](const seq_store *s) {
    long t = 0;
    seq_cursor c = seqstore_begin(s);
    for (seq_event *e = c.get(); e; e = c.next() ? c.get() : nullptr) {
      t += e->delta;
      if (e->bytes[0] == 0x90) return t;
    }
    return -1L;
  };
  Store st;
  ASSERT_EQ(seqfile_readmidi(nullptr, "t.mid", f.data(), f.size(), SEQ_TYPE_MIDI, &st.s), 0);
  // The first event takes its last byte, 3, from the second packet but keeps its own time 0. The
  // 500 ms before that packet therefore go into a filler placed ahead of the 247.
  EXPECT_EQ(describe(&st.s), "0:240 1 2 3, 500:254 0 0 0, 0:247 0 0 0, 500:144 60 100 0");
  EXPECT_EQ(note_time(&st.s), 1000);
  std::vector<uint8_t> back = seqfile_writemidi(&st.s, false);
  Store again;
  ASSERT_EQ(seqfile_readmidi(nullptr, "t.mid", back.data(), back.size(), SEQ_TYPE_MIDI, &again.s), 0);
  EXPECT_EQ(note_time(&again.s), 1000);
}

TEST(SeqFiles, RefusesWhatItCannotRead) {
  zek_kernel_init();
  struct Refusal {
    const char *what;
    std::vector<uint8_t> file;
    const char *message;
    long result;
    const char *events;
  };
  // An unusable header gives result 1 and no events. An error inside the track gives result 0 and
  // keeps the events before it, so the note 3 4 is missing after the zero tempo and after the
  // five-byte delta. An empty message means the console text is not compared.
  const Refusal kCases[] = {
      {"format 1", smf(1, 96, {0, 0x90, 1, 2}), "t.mid: sorry, I take single-track files only", 1, ""},
      {"short header", bytes({'M', 'T', 'h', 'd', 0, 0}), "t.mid: bad midi file", 1, ""},
      {"not a header", bytes({'R', 'I', 'F', 'F', 0, 0}), "t.mid: bad midi file", 1, ""},
      {"division 0", smf(0, 0, {0, 0x90, 1, 2}), "t.mid: bad midi file", 1, ""},
      {"tempo 0", smf(0, 96, {0, 0x90, 1, 2, 0, 0xFF, 0x51, 3, 0, 0, 0, 0, 0x90, 3, 4}), "t.mid: bad midi file", 0,
       "0:144 1 2 0"},
      {"five-byte delta", smf(0, 96, {0, 0x90, 1, 2, 0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 3, 4}),
       "t.mid: bad midi file", 0, "0:144 1 2 0"},
      {"stray status inside sysex", smf(0, 96, {0, 0xF0, 3, 1, 0x90, 0xF7, 0, 0x90, 5, 6}), "", 0,
       "0:240 1 247 0"},
  };
  for (const Refusal &c : kCases) {
    // A new capture for each case keeps an earlier case's message from satisfying this one.
    ConsoleCapture cap;
    long r = -1;
    EXPECT_EQ(read_midi(c.file, &r), c.events) << c.what;
    EXPECT_EQ(r, c.result) << c.what;
    if (*c.message) EXPECT_NE(texts(cap).find(c.message), std::string::npos) << c.what << ": " << texts(cap);
  }
  ConsoleCapture cap;
  Store st;
  std::vector<uint8_t> f = smf(0, 96, {});
  // The header bytes are valid here; it is the text type that gets the file refused.
  EXPECT_EQ(seqfile_readmidi(nullptr, "t.txt", f.data(), f.size(), SEQ_TYPE_TEXT, &st.s), 1);
  EXPECT_NE(texts(cap).find("t.txt: not a MIDI file"), std::string::npos);
}

TEST(SeqFiles, AWrittenFileReadsBackWithinTheTickRounding) {
  zek_kernel_init();
  ConsoleCapture cap;
  Store st;
  // The list runs from 0 to 65535, the longest delta a single event holds, so no fillers upset the
  // pairing of events below.
  long deltas[] = {0, 1, 7, 333, 1000, 4999, 60000, 65535, 12};
  int pitch = 40;
  for (long d : deltas) st.add(d, 0x90, pitch++, 64);
  st.add(3, 0xC2, 17).add(0, 0xF0, 0x7E, 0x01, 0x02).add(0, 0x03, 0xF7);
  std::vector<uint8_t> f = seqfile_writemidi(&st.s, false);
  Store back;
  ASSERT_EQ(seqfile_readmidi(nullptr, "r.mid", f.data(), f.size(), SEQ_TYPE_MIDI, &back.s), 0);
  seq_cursor a = seqstore_begin(&st.s), b = seqstore_begin(&back.s);
  long ta = 0, tb = 0, n = 0;
  for (seq_event *e = a.get(); e; e = a.next() ? a.get() : nullptr, n++) {
    seq_event *g = b.get();
    ASSERT_TRUE(g) << n;
    ta += e->delta;
    tb += g->delta;
    EXPECT_EQ(std::memcmp(e->bytes, g->bytes, 4), 0) << n;
    // Running totals are compared, not single deltas, so rounding may not pile up. Dropping the
    // fraction of each event on its own would already lose nearly 12 ms over 1, 7, 333 and 4999.
    EXPECT_LE(std::abs(ta - tb), 6) << n; /* one tick is 5.2 ms */
    b.next();
  }
  /* the end of track comes back as one filler */
  ASSERT_TRUE(b.get());
  EXPECT_EQ(b.get()->bytes[0], SEQ_FILLER);
  EXPECT_FALSE(b.next());
}

TEST(SeqFiles, TextFormReadsAndWritesLines) {
  zek_kernel_init();
  ConsoleCapture cap;
  struct TextCase {
    const char *text;
    const char *events;
    bool alert;
  };
  // Times in the text are absolute: 5, 5, 9 become deltas 5, 0, 4. A line with only a time ends
  // the read quietly, while a short line, a missing semicolon, a filler status or a status inside
  // an open sysex ends it with the alert. Events completed before that point stay.
  const TextCase kCases[] = {
      {"0 144 60 100;\n1000 128 60 0;\n", "0:144 60 100 0, 1000:128 60 0 0", false},
      {"0 192 5;\n70000 144 1 2;\n", "0:192 5 0 0, 65535:254 0 0 0, 4465:144 1 2 0", false},
      {"5 240 1 2 3;\n5 4 5 247;\n9 144 1 2;", "5:240 1 2 3, 0:4 5 247 0, 4:144 1 2 0", false},
      {"0 240 1 2 3;\n0 247;\n", "0:240 1 2 3, 0:247 0 0 0", false},
      {"0 144 60 100;\n10;\n20 144 1 2;", "0:144 60 100 0", false},
      {"0 144 60 100;\n10 144 60;\n", "0:144 60 100 0", true},
      {"0 144 60 100 10 144 1 2;", "0:144 60 100 0", true},
      {"0 254 1 2;", "", true},
      {"0 240 1 2 3;\n0 144 1 2;", "0:240 1 2 3", true},
  };
  for (const TextCase &c : kCases) {
    cap.clear();
    Store st;
    // The return value is 0 even for damaged text, so the console message is the only sign of it.
    EXPECT_EQ(seqfile_readtext(nullptr, "t.txt", c.text, strlen(c.text), &st.s), 0) << c.text;
    EXPECT_EQ(describe(&st.s), c.events) << c.text;
    EXPECT_EQ(texts(cap).find("bad MIDI file (truncated)") != std::string::npos, c.alert) << c.text;
  }
  Store st;
  st.add(10, 0x90, 60, 100).add(70000, 0xC0, 5).add(5, 0xF0, 1, 2, 3).add(0, 4, 0xF7);
  std::string text = seqfile_writetext(&st.s);
  // Fillers get no line of their own; their time is in the next absolute time, 10 + 70000 = 70010.
  // Reading it back splits the gap into the same filler and rest.
  EXPECT_EQ(text, "10 144 60 100;\n70010 192 5;\n70015 240 1 2 3;\n70015 4 247;\n");
  Store back;
  seqfile_readtext(nullptr, "t.txt", text.data(), text.size(), &back.s);
  EXPECT_EQ(describe(&back.s), describe(&st.s));
}

TEST(SeqFiles, TextNamesAndDumpLayout) {
  EXPECT_EQ(midiseq_type_from_extension("take.TXT"), 1);
  EXPECT_EQ(midiseq_type_from_extension("take.text"), 1);
  // Extensions match in all capitals or all small letters, not mixed.
  EXPECT_EQ(midiseq_type_from_extension("take.Txt"), 0);
  EXPECT_EQ(midiseq_type_from_extension("take.mid"), 0);
  std::vector<uint8_t> b = bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 255});
  // A space follows each number, and the line breaks after the eighth.
  EXPECT_EQ(seqfile_dumptext(b.data(), b.size()), "1 2 3 4 5 6 7 8 \n9 255 ");
}

namespace {
struct TempDir {
  std::string path;
  TempDir() {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char t[] = "/tmp/zekseqXXXXXX";
    path = mkdtemp(t);
  }
  ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
};

// Gives back only what the command prints, not its exit status; callers add 2>&1 so that error
// text is included.
std::string run_tool(const std::string &cmd) {
  std::string out;
  FILE *p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

bool have_midicsv() { return system("command -v midicsv >/dev/null 2>&1 && command -v csvmidi >/dev/null 2>&1") == 0; }
}  // namespace

TEST(SeqFiles, ReadAndWriteMessagesGoThroughFiles) {
  zek_kernel_init();
  ConsoleCapture cap;
  TempDir dir;
  boxtest::Box s("seq");
  t_midiseq *x = (t_midiseq *)s.x;
  seqstore_append_timed(&x->store, 1000)->bytes[0] = 0xC3;
  std::string mid = dir.path + "/take.mid", txt = dir.path + "/take.TXT";
  s.send(("write " + mid).c_str());
  s.send(("write " + txt).c_str());
  std::ifstream t(txt);
  std::stringstream ss;
  ss << t.rdbuf();
  EXPECT_EQ(ss.str(), "1000 195 0;\n");
  // Emptied so that the events compared next can only come from the file.
  seqstore_clear(&x->store);
  s.send(("read " + mid).c_str());
  EXPECT_EQ(describe(&x->store), "1000:195 0 0 0, 0:254 0 0 0");
  s.send(("read " + txt).c_str());
  // A read replaces the old events. The text form has no end-of-track event, so the filler seen
  // after the MIDI read is gone.
  EXPECT_EQ(describe(&x->store), "1000:195 0 0 0");
  /* a file read at creation */
  boxtest::Box made(("seq " + mid).c_str());
  EXPECT_EQ(describe(&((t_midiseq *)made.x)->store), "1000:195 0 0 0, 0:254 0 0 0");
  /* a file that is not there leaves the sequence alone */
  s.send(("read " + dir.path + "/missing.mid").c_str());
  EXPECT_EQ(describe(&x->store), "1000:195 0 0 0");
  std::string all = texts(cap);
  EXPECT_NE(all.find("writing: " + mid), std::string::npos) << all;
  /* a file found by its full name is then known by its own name in its folder */
  EXPECT_NE(all.find("reading: take.mid"), std::string::npos) << all;
}

TEST(SeqFiles, AnIndependentToolAgreesWithOurFiles) {
  zek_kernel_init();
  if (!have_midicsv()) GTEST_SKIP() << "midicsv is not installed";
  ConsoleCapture cap;
  TempDir dir;
  Store st;
  st.add(0, 0x90, 60, 100).add(500, 0x80, 60, 0).add(250, 0xC1, 7).add(0, 0xF0, 0x7E, 0x01, 0x02).add(0, 0x03, 0xF7);
  std::vector<uint8_t> f = seqfile_writemidi(&st.s, false);
  std::string mid = dir.path + "/ours.mid";
  {
    // The inner scope closes the stream, which flushes the bytes before the tool opens the file.
    std::ofstream o(mid, std::ios::binary);
    o.write((const char *)f.data(), (std::streamsize)f.size());
  }
  std::string csv = run_tool("midicsv '" + mid + "' 2>&1");
  EXPECT_NE(csv.find("0, 0, Header, 0, 1, 96"), std::string::npos) << csv;
  EXPECT_NE(csv.find("1, 0, Note_on_c, 0, 60, 100"), std::string::npos) << csv;
  // Times in the listing are absolute ticks: 500 ms is 96, and 250 ms more makes 144. Channels
  // count from 0, so 0xC1 is listed as 1.
  EXPECT_NE(csv.find("1, 96, Note_off_c, 0, 60, 0"), std::string::npos) << csv;
  EXPECT_NE(csv.find("1, 144, Program_c, 1, 7"), std::string::npos) << csv;
  EXPECT_NE(csv.find("1, 144, End_track"), std::string::npos) << csv;
  EXPECT_EQ(csv.find("Error"), std::string::npos) << csv;
  /* and a file the tool made reads into the expected events */
  std::string in = dir.path + "/theirs.csv", out = dir.path + "/theirs.mid";
  {
    std::ofstream o(in);
    o << "0, 0, Header, 0, 1, 480\n1, 0, Start_track\n1, 0, Tempo, 500000\n"
         "1, 0, Note_on_c, 2, 64, 90\n1, 480, Note_on_c, 2, 64, 0\n1, 720, Control_c, 2, 7, 100\n"
         "1, 720, End_track\n0, 0, End_of_file\n";
  }
  run_tool("csvmidi '" + in + "' '" + out + "' 2>&1");
  std::ifstream i(out, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<uint8_t> theirs((std::istreambuf_iterator<char>(i)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(theirs.empty());
  // Ticks 480 and 720 at 480 per quarter give 500 and then 250 ms; the fillers at either end are
  // the tempo and the end of track.
  EXPECT_EQ(read_midi(theirs), "0:254 0 0 0, 0:146 64 90 0, 500:146 64 0 0, 250:178 7 100 0, 0:254 0 0 0");
}

/* A sequence file is replaced whole: under a full, read-only or failing
   disk the old file stays and the sequence says it could not write. */
TEST(SeqFiles, AWriteUnderTheSeamKeepsTheOldFile) {
  zek_kernel_init();
  TempDir dir;
  boxtest::Box s("seq");
  t_midiseq *x = (t_midiseq *)s.x;
  // Deltas grow to 199990 ms, so the later events also bring fillers into the file.
  for (int i = 0; i < 20000; i++) seqstore_append_timed(&x->store, 10 * i)->bytes[0] = 0xC3;
  for (const char *name : {"/seam.mid", "/seam.txt"}) {
    std::string file = dir.path + name;
    // The callback does one write and judges it by the file: true once its bytes differ from the
    // old ones.
    seam_check(file, [&] {
      s.send(("write " + file).c_str());
      return seam_read(file) != seam_old_bytes();
    }, "can't create", false);
  }
}
