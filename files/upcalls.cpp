/* The files' entries in the kernel's table of upcalls: a class file's
   suffix and its search for the kernel's class loading.  Filled while the
   host library loads. */
#include "kernel/objects/upcalls.h"
#include "zek/zek_fileformat.h"
#include "zek/zek_path.h"

namespace {
const bool s_filled = [] {
  zek::g_upcalls.fileformat_stripsuffix = fileformat_stripsuffix;
  zek::g_upcalls.locatefile_extended = locatefile_extended;
  return true;
}();
}  // namespace
