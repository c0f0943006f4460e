/* The patcherview record, shared by the view's own files: the class, its
   toolkit start-up and the desktop services.  Main thread. */
#ifndef ZEK_VIEW_PATCHERVIEW_RECORD_H
#define ZEK_VIEW_PATCHERVIEW_RECORD_H

#include "zek/zek.h"
#include "zek/zek_patcherview.h"

namespace juce {
class Component;
}
namespace zek::view {
class PatcherComponent;
/* Starts the toolkit's look-and-feels and tooltip window when a run
   without a display deferred them (zek::desktop_defer_views).  Main thread. */
void need_toolkit_gui();
}

typedef struct _patcherview {
  t_object ob;
  void *obex;
  t_object *patcher;
  t_object *owner;
  t_object *window;
  zek::view::PatcherComponent *component;
  void *frame; /* the PatcherFrameComponent, with a real document window only */
  t_jgraphics *jgraphics;
  t_symbol *title;
  char visible;
  char locked;
  char unlockedinteraction;
  char presentation;
  char enablehscroll;
  char enablevscroll;
  char skipactivate;
  char listwindow;
  char noclosebang;
  char grid;
  char gridsnap;
  char toolbarvisible;
  char active;
  char closing;
  t_symbol *toolbarid;
  t_atom_long toolbarheight;
  t_object *findmaster;
  double minimumviewspan[4];
  t_linklist *mouselisteners;
  uint64_t serial; /* tells a live view from a freed one at the same address */
} t_patcherview;

/* mouse listeners (ViewTooltips.cpp): -1 on failure, else 0; freeing a
   view deletes those left, while its component still exists */
extern "C" {
long patcherview_addmouselistener(t_patcherview *x, t_object *client);
long patcherview_removemouselistener(t_patcherview *x, t_object *client);
void patcherview_freemouselisteners(t_patcherview *x);
}

namespace zek::view {
/* true while v is a view that has not been freed */
bool view_is_live(const t_patcherview *v);
/* the view whose component tree holds c */
t_patcherview *view_of_component(juce::Component *c);
}  // namespace zek::view

#endif
