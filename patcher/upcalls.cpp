/* The patcher's entries in the lower layers' tables of upcalls: named
   defaults for new dictionaries, the "comlet" box, the model's text
   files, a patcher's dependencies, the box test, for the graphics the
   colour tables and a box's redraw, for the kernel and the built-ins
   the boxes, patchers and defaults they look at, for the collectives a
   patcher's walk and its update when its file is written; and what the stack
   guard asks of a patcher (its top, its disabled outlets, its error bar).
   Filled while the host library loads. */
#include "kernel/objects/patcher_services.h"
#include "kernel/objects/upcalls.h"
#include "patcher/defaults_values.h"
#include "patcher/jpatcher_private.h"
#include "patcher/records/jpatcher_record.h"
#include "patcher/textfile_bridge.h"
#include "zek/zek_defaults.h"
#include "zek/zek_jbox.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatcher_query.h"
#include "zek/zek_jpatcher_helpers.h"

extern "C" t_object *jpatcher_pvar_lookup(t_object *p, t_symbol *name); /* jpatcher_legacy.cpp */

namespace {
long numdependencies(t_object *p) { return jpatcher_getnumdependencies((t_jpatcher *)p); }
t_zek_err dependencyat(t_object *p, long i, t_symbol **name, t_fourcc *type) {
  return jpatcher_getdependencyat((t_jpatcher *)p, i, name, type);
}

char outletsdisabled(t_object *top) {
  return zek_patcher::is_patcher(top) ? ((t_jpatcher *)top)->outletsdisabled : 0;
}
void set_outletsdisabled(t_object *top, char state) {
  if (zek_patcher::is_patcher(top)) ((t_jpatcher *)top)->outletsdisabled = state;
}
void error_obtrusive_owner(t_object *patcher, t_object *obj, const char *text, t_object *listener, long flags) {
  if (zek_patcher::is_patcher(patcher)) jpatcher_error_obtrusive_owner((t_jpatcher *)patcher, obj, text, listener, flags);
}

const t_zek_patcher_services s_services = {jpatcher_get_toppatcher, outletsdisabled, set_outletsdisabled,
                                           error_obtrusive_owner, jbox_get_varname};

const bool s_filled = [] {
  zek_patcher_services_set(&s_services);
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
  u.jbox_get_object = jbox_get_object;
  u.jbox_get_patcher = jbox_get_patcher;
  u.jbox_get_nextobject = jbox_get_nextobject;
  u.jpatcher_get_firstobject = jpatcher_get_firstobject;
  u.jpatcher_dopupdate = jpatcher_dopupdate;
  u.jpatcher_traverse_flags = jpatcher_traverse_flags;
  u.jpatcher_pvar_lookup = jpatcher_pvar_lookup;
  u.jpatcher_error_obtrusive = jpatcher_error_obtrusive;
  u.defaults_getinstance = defaults_getinstance;
  u.defaults_register = defaults_register;
  u.classname_openhelp = classname_openhelp;
  return true;
}();
}  // namespace

#include "patcher/patcher_upcalls.h"

constinit zek::PatcherUpcalls zek::g_patcher_upcalls = {};
