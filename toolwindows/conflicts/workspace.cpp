/* The "workspace" class in "nobox": the one host service the
   resolve-conflicts window asks of the desktop. */
#include "toolwindows/conflicts/workspace.h"

#include <cstring>

#include <juce_gui_basics/juce_gui_basics.h>

#include "toolwindows/jzekwindow_private.h"
#include "zek/zek.h"
#include "zek/zek_path.h"
#include "graphics/text/utf8text.h"

namespace {

struct t_workspace {
  t_object ob;
};

t_class *s_class;

void *workspace_new() { return object_alloc(s_class); }

void workspace_reveal(t_workspace *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 2 || !av || atom_gettype(av + 1) != ATOM_SYMBOL) return;
  char full[ZEK_PATH_CHARS];
  if (path_topathname((short)atom_getlong(av), atom_getsym(av + 1)->s_name, full)) {
    object_error((t_object *)x, "workspace: %s: no such file", atom_getsym(av + 1)->s_name);
    return;
  }
  /* path names here are "volume:/folder/file"; the system path starts at the slash */
  const char *colon = std::strchr(full, ':');
  const char *native = colon && colon[1] == '/' ? colon + 1 : full;
  if (!jzekwindow_hasdisplay()) {
    post("workspace: %s", native);
    return;
  }
  juce::File(zek::fromUTF8(native)).revealToUser();
}

}  // namespace

void workspace_initclass(void) {
  if (s_class) return;
  s_class = class_new("workspace", (method)workspace_new, nullptr, (long)sizeof(t_workspace), nullptr, 0);
  class_addmethod(s_class, (method)workspace_reveal, "revealinfinder", ATOM_VARIABLE, 0);
  class_register(gensym("nobox"), s_class);
}
