/* Feeds arbitrary bytes to each sound-header reader, asking for markers
   and the instrument: nothing may crash or read past the input, and a
   success must describe a usable frame. */
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "files/sound/soundheader.h"
#include "fuzz/fuzz_support.h"

namespace {
struct Input {
  const uint8_t *data;
  size_t size;
};
long read_input(void *ctx, uint64_t pos, void *buf, long n) {
  const Input &in = *(const Input *)ctx;
  if (pos >= in.size) return 0;
  if ((uint64_t)n > in.size - pos) n = (long)(in.size - pos);
  memcpy(buf, in.data + pos, (size_t)n);
  return n;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zek_fuzz_ready();
  Input in{data, size};
  zek::SndSource src{&in, size, read_input};
  const uint32_t types[] = {ZEK_FOURCC('A', 'I', 'F', 'F'), ZEK_FOURCC('W', 'A', 'V', 'E'),
                            ZEK_FOURCC('N', 'x', 'T', 'S')};
  for (uint32_t type : types) {
    t_sndfileinfo info{};
    info.sf_markers = (char *)1;
    info.sf_inst = (char *)1;
    if (zek::sndfile_parse(src, type, &info) == 0) {
      if (info.sf_bytesperframe <= 0 || info.sf_nchans <= 0) std::abort();
      sysmem_freeptr(info.sf_markers);
      sysmem_freeptr(info.sf_inst);
    }
  }
  return 0;
}

ZEK_FUZZ_START_EARLY
