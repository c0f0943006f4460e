/* The parameters' entries in the patcher's table of upcalls: the hub of
   a patcher, parameter mode, a preset recalling, the parameter colours,
   a box's context menu and the view's gestures, and the set-ups of the
   parameter window and the preset box.  Filled while the host library
   loads. */
#include "kernel/objects/class_pending.h"
#include "params/kyvowind.h"
#include "params/params.h"
#include "params/preset/jpreset.h"
#include "patcher/patcher_upcalls.h"
#include "zek/zek_paramcolor.h"
#include "zek/zek_paramhub.h"

namespace {
/* the preset box's classes are built when a document first names one */
void setup_preset() {
  jpreset_registerfileformat();
  zek::class_pending_add(gensym("box"), gensym("preset"), jpreset_makeclasses);
}

/* the parameter window's class is built when one is first made */
void setup_paramwindow() { zek::class_pending_add(gensym("nobox"), gensym("kyvowind"), kyvowind_initclass); }

bool preset_capturing() { return g_preset_capture != nullptr; }

const bool s_filled = [] {
  zek::PatcherUpcalls &u = zek::g_patcher_upcalls;
  u.setup_paramwindow = setup_paramwindow;
  u.setup_preset = setup_preset;
  u.parameter_get_hub_for_patcher = parameter_get_hub_for_patcher;
  u.object_parameter_is_parameter = object_parameter_is_parameter;
  u.preset_capturing = preset_capturing;
  u.object_parameter_color_get = object_parameter_color_get;
  u.class_parameter_register_default_color = class_parameter_register_default_color;
  u.object_parameter_getcontextmenuitems = object_parameter_getcontextmenuitems;
  u.object_parameter_contextaction = object_parameter_contextaction;
  u.object_parameter_gesture_begin = object_parameter_gesture_begin;
  u.object_parameter_gesture_end = object_parameter_gesture_end;
  return true;
}();
}  // namespace
