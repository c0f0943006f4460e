/* Feeds arbitrary bytes to the collective reader as a collective handed
   in by a caller, then looks up and reads every entry: nothing may crash,
   hang or read outside the bytes. */
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "zek/zek.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zek_fuzz_ready();
  t_handle h = sysmem_newhandle((long)size);
  if (!h) return 0;
  if (size) memcpy(*h, data, size);
  t_filehandle f = nullptr;
  if (sysfile_openhandle(h, SYSFILE_OWNHANDLE, &f)) {
    sysmem_freehandle(h);
    return 0;
  }
  t_xpcoll *x = xpcoll_opensysfile("fuzz.qzf", ZEK_FOURCC('q', 'z', '@', 'c'), f, 0, 0, nullptr);
  if (!x) return 0;
  for (long i = 0, n = linklist_getsize(x->c_entries); i < n; i++) {
    t_xpcentry *e = (t_xpcentry *)linklist_getindex(x->c_entries, i);
    if (e->e_name) xpcoll_getnamedentry(x, e->e_name->s_name);
    t_filehandle ef = nullptr;
    if (xpcentry_open(e, &ef) == 0) {
      char buf[256];
      long count = sizeof buf;
      while (sysfile_read(ef, &count, buf) == 0 && count > 0) count = sizeof buf;
      sysfile_close(ef);
    }
  }
  xpcoll_getnamedentry(x, nullptr);
  xpcoll_dereference(x);
  return 0;
}

ZEK_FUZZ_START_EARLY
