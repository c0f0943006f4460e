/* The message-file readers on any bytes: the binary reader into a list,
   the record decoder of both fast loaders (over a file and over memory),
   and the text reader.  No crash, no hang, no read outside the input.
   The fast loaders' evaluation runs only on streams without ";", whose
   messages have no receiver. */
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/msgfiles/msgfile_private.h"
#include "kernel/text/console_sink.h"
#include "zek/zek.h"

namespace {
void drop_line(void *, t_object *, long, const char *) {}

bool has_receiver_change(const std::vector<t_atom> &atoms) {
  for (const t_atom &a : atoms)
    if (a.a_type == ATOM_SEMICOLON) return true;
  return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static short folder = [] {
    zek_kernel_init();
    zek_console_setcapture(drop_line, nullptr);
    std::atexit([] { path_deletefolder(path_tempfolder(), nullptr); });
    return path_tempfolder();
  }();
  if (!folder) return 0;
  t_filehandle f = nullptr;
  if (path_createsysfile("fuzz.msg", folder, FILETYPE_ZEKB, &f)) return 0;
  long n = (long)size;
  sysfile_seteof(f, 0);
  if (size) sysfile_write(f, &n, data);
  sysfile_close(f);

  t_binbuf *b = binbuf_new();
  binbuf_read(b, "fuzz.msg", folder, 1);
  binbuf_read(b, "fuzz.msg", folder, 0);
  freeobject((t_object *)b);

  t_toolfile *in = toolfile_new("fuzz.msg", folder, 0);
  std::vector<t_atom> fromfile;
  bool ok = false;
  if (in) {
    toolfile_burp(in);
    int32_t version = 0;
    if (toolfile_longfromlittleendian(in, &version, 1) == 1 && !toolfile_check(in, version))
      ok = bf_decode(in, true, false, &fromfile);
    toolfile_freedata(in);
    freeobject(in);
  }
  if (ok && !has_receiver_change(fromfile)) bf_fastload("fuzz.msg", folder, 1, 0, nullptr);

  t_handle h = sysmem_newhandle((long)size);
  if (h) {
    if (size) std::memcpy(*h, data, size);
    t_toolfile *mem = toolfile_fromhandle(h, (long)size);
    std::vector<t_atom> frommemory;
    bool decoded = false;
    if (mem) {
      int32_t version = 0;
      if (toolfile_longfromlittleendian(mem, &version, 1) == 1 && !toolfile_check(mem, version))
        decoded = bf_decode(mem, false, true, &frommemory);
      freeobject(mem);
    }
    if (decoded && !has_receiver_change(frommemory)) bf_singlefast(h, (long)size, 0, nullptr);
    sysmem_freehandle(h);
  }
  return 0;
}
