/* Clipboard text from other programs: every question the clipboard object
   answers about it (kinds, box counts, the copy text, old patcher text,
   patcher dictionaries).  Nothing may crash, read past the text or leak. */
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/x11_clipboard.h"
#include "zek/zek_jpatcher_helpers.h"

extern "C" void clipboard_initclass(void);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool ready = [] {
    unsetenv("DISPLAY");
    zek_fuzz_ready();
    jpatcher_api_init();
    clipboard_initclass();
    zek::platform::sysclip_use_inprocess();
    return true;
  }();
  (void)ready;
  if (size > 1 << 16) return 0;
  t_symbol *nobox = gensym("nobox");
  t_object *clip = (t_object *)object_new_typed(nobox, gensym("clipboard"), 0, nullptr);
  if (!clip) return 0;
  object_method(clip, gensym("setdata"), (void *)(uintptr_t)size, (void *)1, data);
  for (long type : {1L, 2L, 4L, 8L, 16L}) object_method(clip, gensym("hasdatatype"), (void *)type);
  object_method(clip, gensym("objectcount"));
  t_handle h = sysmem_newhandle(0);
  object_method(clip, gensym("getcopytext"), h);
  sysmem_freehandle(h);
  t_dictionary *d = nullptr;
  object_method(clip, gensym("todictionary"), &d);
  if (d) object_free(d);
  if (t_binbuf *b = binbuf_new()) {
    short flag = 1;
    object_method(clip, gensym("tobinbuf"), b, &flag);
    object_free(b);
  }
  object_free(clip);
  return 0;
}

ZEK_FUZZ_START_EARLY
