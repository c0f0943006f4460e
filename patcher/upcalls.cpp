/* The patcher's entries in the lower layers' table of upcalls: named
   defaults for new dictionaries, the "comlet" box, the model's text
   files, a patcher's dependencies, the box test, and for the graphics the
   colour tables and a box's redraw.  Filled while the
   host library loads. */
#include "kernel/objects/upcalls.h"
#include "patcher/defaults_values.h"
#include "patcher/jpatcher_private.h"
#include "patcher/records/jpatcher_record.h"
#include "patcher/textfile_bridge.h"
#include "zek/zek_jbox.h"
#include "zek/zek_jpatcher_helpers.h"

namespace {
long numdependencies(t_object *p) { return jpatcher_getnumdependencies((t_jpatcher *)p); }
t_zek_err dependencyat(t_object *p, long i, t_symbol **name, t_fourcc *type) {
  return jpatcher_getdependencyat((t_jpatcher *)p, i, name, type);
}

const bool s_filled = [] {
  zek::Upcalls &u = zek::g_upcalls;
  u.defaults_getatoms = zek::defaults_getatoms;
  u.comlet_new = comlet_new;
  u.textfile_read = zek::textfile_read;
  u.textfile_replace = zek::textfile_replace;
  u.patcher_numdependencies = numdependencies;
  u.patcher_dependencyat = dependencyat;
  u.is_box = zek_patcher::is_box;
  u.set_jrgba_from_boxcolor_index = set_jrgba_from_boxcolor_index;
  u.set_jrgba_from_palette_index = set_jrgba_from_palette_index;
  u.jbox_redraw = jbox_redraw;
  return true;
}();
}  // namespace

#include "patcher/patcher_upcalls.h"

constinit zek::PatcherUpcalls zek::g_patcher_upcalls = {};
