/* Private: the loading handshake of plug-in bundles, and a query used by
   tests that every c_setup was matched by a c_install. */
#ifndef ZEK_KERNEL_CLASSIC_H
#define ZEK_KERNEL_CLASSIC_H

#include "zek/zek.h"

extern "C" {
/* Loads folder/filename (a bundle "<name>.qzo/", its executable in
   "Contents/Linux-x86_64/") and installs its classes: "#I" bound to the
   class name, c_setup, the plug-in's main, c_install.  classname null: the
   bundle's name.  0 on success; failures post their lines. */
ZEK_API long install_bundle(const char *folder, const char *filename, short path,
                            t_symbol *classname);
/* the same for the bundle folder's full path */
ZEK_API long install_bundle_at(const char *bundlepath, const char *filename, short path,
                               t_symbol *classname);
ZEK_API int classic_definition_open(void);
}

#endif
