/* Fuzz target: the seq file readers.  The first byte picks the reader
   (standard MIDI file, headerless track, or text form); what was read is
   written back in both forms and read again. */
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "builtins/midi/seq.h"
#include "kernel/text/console_sink.h"
#include "zek/zek.h"

namespace {
void drop_line(void *, t_object *, long, const char *) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool ready = [] {
    zek_kernel_init();
    zek_console_setcapture(drop_line, nullptr);
    return true;
  }();
  (void)ready;
  if (size < 1) return 0;
  int mode = data[0] % 3;
  data++;
  size--;
  seq_store s;
  seqstore_init(&s);
  if (mode == 2) {
    std::string text((const char *)data, size);
    seqfile_readtext(nullptr, "fuzz.txt", text.c_str(), text.size(), &s);
  } else {
    seqfile_readmidi(nullptr, "fuzz.mid", data, size, mode == 0 ? SEQ_TYPE_MIDI : SEQ_TYPE_TRACK, &s);
  }
  std::vector<uint8_t> bytes = seqfile_writemidi(&s, false);
  std::string text = seqfile_writetext(&s);
  seq_store back;
  seqstore_init(&back);
  seqfile_readmidi(nullptr, "back.mid", bytes.data(), bytes.size(), SEQ_TYPE_MIDI, &back);
  seqfile_readtext(nullptr, "back.txt", text.c_str(), text.size(), &back);
  seqstore_clear(&back);
  seqstore_clear(&s);
  return 0;
}
