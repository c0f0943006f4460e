/* Classes named at start-up and built on first use.  A set-up function
   registered here under the names of the classes it makes runs the first
   time one of those names is looked up, or when the classes of its
   namespace are listed, so that every caller sees the class as if it had
   been built at start-up.  Any thread; builds are serialised. */
#ifndef ZEK_KERNEL_CLASS_PENDING_H
#define ZEK_KERNEL_CLASS_PENDING_H

#include <initializer_list>
#include <utility>

#include "zek/zek.h"

namespace zek {

using class_setup_fn = void (*)(void);

/* Names a class that setup makes in namespace ns ("box" or "nobox"); one
   set-up function may make several classes and is named for each. */
void class_pending_add(t_symbol *ns, t_symbol *name, class_setup_fn setup);

/* The same for each class a set-up makes: (namespace, name) pairs. */
inline void class_pending_add(class_setup_fn setup,
                              std::initializer_list<std::pair<const char *, const char *>> classes) {
  for (const auto &[ns, name] : classes) class_pending_add(gensym(ns), gensym(name), setup);
}

/* Runs the set-up that makes ns's class of that name, if it is still to
   run: true when it ran or has run (the caller looks the name up again). */
bool class_pending_build(t_symbol *ns, t_symbol *name);

/* True while the set-up that makes ns's class of that name has not run:
   the class has no instance yet, and asking does not build it. */
bool class_pending_waiting(t_symbol *ns, t_symbol *name);

/* Runs every set-up still to run for a class of ns (null: of any
   namespace), in the order they were named: before a walk of the classes. */
void class_pending_build_all(t_symbol *ns);

}  // namespace zek

#endif
