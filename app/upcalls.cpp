/* The shell's entries in the lower layers' table of upcalls: the kernel's
   start-up steps, the overdrive lock, the loader,
   the plug-in installer, quitting, the debug counters, the main-loop
   serial, Command-period and localised texts, the remote-control client
   of the path mirror, the MIDI port menu; for the patcher, the start-up
   of the localised texts, the preferences, the box and palette colours,
   the font map and the command menus.  Filled while the host
   library loads, so that a lower layer's call reaches the shell without
   including it. */
#include "app/bundle_install.h"
#include "app/interface.h"
#include "app/keys.h"
#include "app/loader.h"
#include "app/shell.h"
#include "app/sysmenu_internal.h"
#include "kernel/objects/upcalls.h"
#include "patcher/patcher_upcalls.h"
#include "zek/zek_jmenu.h"
#include "zek/zek_preferences.h"
#include "zek/zek_remote.h"

namespace {
bool quitting() { return g_app_quitting != 0; }

const bool s_filled = [] {
  zek::Upcalls &u = zek::g_upcalls;
  u.kernel_init = zek_kernel_init;
  u.unlock_overdrive = zek_unlockoverdrive;
  u.noloadbangdisable_get = noloadbangdisable_get;
  u.preferences_path = preferences_path;
  u.textpreferences_read = textpreferences_read;
  u.textpreferences_open = textpreferences_open;
  u.textpreferences_close = textpreferences_close;
  u.fileload = fileload;
  u.fileload_type = fileload_type;
  u.primload = primload;
  u.lowload_type = lowload_type;
  u.nameload_unique = nameload_unique;
  u.newload_unknown = newload_unknown;
  u.loader_setpath = loader_setpath;
  u.loader_loadunderway = loader_loadunderway;
  u.crosshatch = crosshatch;
  u.external_load = external_load;
  u.external_bundleload = external_bundleload;
  u.external_fragload = external_fragload;
  u.app_quit = app_quit;
  u.app_quitting = quitting;
  u.debug_setformat = zekdebug_setformat;
  u.debug_isenabled = zekdebug_isenabled;
  u.serialno = serialno;
  u.about_post = sysabout_post;
  u.cmdperiod_down = CmdPeriodDown;
  u.localize_lookupstring = localize_lookupstring;
  u.interface_gettopwindow = interface_gettopwindow;
  u.popup_choice = zek::sysmenu_popup_choice;
  u.zekserver_getremoteurl = zekserver_getremoteurl;
  u.remote_object_get = remote_object_get;
  u.remote_object_method_typed = remote_object_method_typed;
  zek::g_patcher_upcalls.setup_localisation = localize_init;
  zek::PatcherUpcalls &pu = zek::g_patcher_upcalls;
  pu.preferences_getsym = preferences_getsym;
  pu.preferences_getlong = preferences_getlong;
  pu.preferences_getfloat = preferences_getfloat;
  pu.preferences_restore = preferences_restore;
  pu.preferences_savefile = preferences_savefile;
  pu.boxcolor_rgb2index = boxcolor_rgb2index;
  pu.palette_getcolor = palette_getcolor;
  pu.fontmap_getmapping = fontmap_getmapping;
  pu.jcommand_lookup = jcommand_lookup;
  pu.jcommand_watchpath = jcommand_watchpath;
  pu.jmenu_command_invalidate = jmenu_command_invalidate;
  pu.jmenu_enumerate_path = jmenu_enumerate_path;
  return true;
}();
}  // namespace
