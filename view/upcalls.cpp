/* The view's entries in the patcher's table of upcalls: the text field
   class and its measuring, the bpatcher's components, a painting view's
   drawing context, the clipboard class.  Filled while the host library
   loads. */
#include "patcher/patcher_upcalls.h"
#include "view/box/textfield.h"
#include "view/bpatcherview.h"
#include "zek/zek_patcherview.h"

extern "C" void clipboard_initclass(void); /* clipboard.cpp */

namespace {
const bool s_filled = [] {
  zek::PatcherUpcalls &u = zek::g_patcher_upcalls;
  u.setup_textfield = textfield_initclass;
  u.setup_bpatcher_holder = jbpatcher_holder_initclass;
  u.setup_clipboard = clipboard_initclass;
  u.textfield_getlayoutinfo = textfield_getlayoutinfo;
  u.bpatcherview_new = bpatcherview_new;
  u.bpatcherview_component = bpatcherview_component;
  u.patcherview_get_jgraphics = patcherview_get_jgraphics;
  return true;
}();
}  // namespace
