/* Private: the patcher's drop messages (jpatcher_drop.cpp), for the
   class's message table.  Main thread. */
#ifndef ZEK_PATCHER_EDITING_JPATCHER_DROP_H
#define ZEK_PATCHER_EDITING_JPATCHER_DROP_H

#include "zek/zek.h"

struct _jpatcher;

/* The single list of actions. A new one needs its name here, a jpatcher_drag_ function of that
   name, and a table row whose message is drag_ plus the name. */
#define JPATCHER_DROP_HANDLERS(X)                                                                             \
  X(attr_dollarargs) X(attr_values) X(patcher_abstraction) X(patcher_subpatcher) X(patcher_insert)             \
  X(patcher_bpatcher) X(patcher_open) X(object_new) X(prototype) X(clipping_patcher) X(clipping_bpatcher)      \
  X(clipping_open) X(file_message) X(image_imgbox) X(image_embedded) X(audiofile_sfplay) X(audiofile_buffer)   \
  X(audioplugin_vst) X(movie_imovie) X(movie_qtmovie) X(javascript_jsui) X(javascript_js) X(text_text)         \
  X(shader_shader) X(shader_slab) X(webpage_jweb) X(folder_picklist) X(folder_folder)

extern "C" {
/* Nonzero means the drag is accepted and its actions have been added; view may be null. */
long jpatcher_acceptsdrag(struct _jpatcher *x, t_object *drag, t_object *view);
void jpatcher_dragenter(struct _jpatcher *x, t_object *drag, t_object *view);
void jpatcher_dragmove(struct _jpatcher *x, t_object *drag, t_object *view);
void jpatcher_dragexit(struct _jpatcher *x, t_object *drag, t_object *view);
/* px and py are the drop position, handed on as doubles. */
void jpatcher_dragdrop(struct _jpatcher *x, t_object *drag, t_object *view, void *unused, long px, long py);
/* each action: (drag, item index, view, argument or null); the new box or null */
#define JPATCHER_DROP_DECLARE(name) \
  t_object *jpatcher_drag_##name(struct _jpatcher *x, t_object *drag, long item, t_object *view, t_symbol *arg);
/* Declares one handler per name: attr_values becomes jpatcher_drag_attr_values. The list macro
   stays defined, so other code can expand it too. */
JPATCHER_DROP_HANDLERS(JPATCHER_DROP_DECLARE)
#undef JPATCHER_DROP_DECLARE
}

#endif
