/* Calls from the patcher into modules still to come (drag and drop, the
   parameter system, cord taps, presets, the clue window, the views) and
   the jpatcher handlers those modules will own: declared weak so the
   library links without them; callers test the address first. */
#ifndef ZEK_PATCHER_PATCHER_WEAK_DEPS_H
#define ZEK_PATCHER_PATCHER_WEAK_DEPS_H

#include "zek/zek.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_jbox.h"

extern "C" {
void jbpatcher_holder_initclass(void) __attribute__((weak));
/* clue window and dialogs */
/* drag and drop */
long jdrag_matchdragrole(t_object *drag, t_symbol *role, long flag) __attribute__((weak));
t_zek_err jdrag_attribute_getnames(t_object *drag, long *count, t_atom **names) __attribute__((weak));
void jdrag_add(t_object *drag, t_object *receiver, t_symbol *msg, const char *description, t_symbol *arg)
    __attribute__((weak));
void jdrag_process_drop(t_object *drag, t_object *receiver, t_object *view, t_symbol *msg, double x, double y)
    __attribute__((weak));
void jdrag_setboxlocation(t_object *drag, t_object *box) __attribute__((weak));
t_object *jdrag_createmessage(t_object *drag, t_object *view, t_symbol *sel, long ac, t_atom *av)
    __attribute__((weak));
const char *jdrag_getitemstring(t_object *drag, long index, long quote, long flag) __attribute__((weak));
/* jpatcher messages of the drag and conflict modules: (name, handler, type) in the class's tables */
void jpatcher_acceptsdrag(void) __attribute__((weak));
void jpatcher_dragenter(void) __attribute__((weak));
void jpatcher_dragmove(void) __attribute__((weak));
void jpatcher_dragexit(void) __attribute__((weak));
void jpatcher_dragdrop(void) __attribute__((weak));
void jpatcher_drag_attr_dollarargs(void) __attribute__((weak));
void jpatcher_drag_attr_values(void) __attribute__((weak));
void jpatcher_drag_patcher_abstraction(void) __attribute__((weak));
void jpatcher_drag_patcher_subpatcher(void) __attribute__((weak));
void jpatcher_drag_patcher_insert(void) __attribute__((weak));
void jpatcher_drag_patcher_bpatcher(void) __attribute__((weak));
void jpatcher_drag_patcher_open(void) __attribute__((weak));
void jpatcher_drag_object_new(void) __attribute__((weak));
void jpatcher_drag_prototype(void) __attribute__((weak));
void jpatcher_drag_clipping_patcher(void) __attribute__((weak));
void jpatcher_drag_clipping_bpatcher(void) __attribute__((weak));
void jpatcher_drag_clipping_open(void) __attribute__((weak));
void jpatcher_drag_file_message(void) __attribute__((weak));
void jpatcher_drag_image_imgbox(void) __attribute__((weak));
void jpatcher_drag_image_embedded(void) __attribute__((weak));
void jpatcher_drag_audiofile_sfplay(void) __attribute__((weak));
void jpatcher_drag_audiofile_buffer(void) __attribute__((weak));
void jpatcher_drag_audioplugin_vst(void) __attribute__((weak));
void jpatcher_drag_movie_imovie(void) __attribute__((weak));
void jpatcher_drag_movie_qtmovie(void) __attribute__((weak));
void jpatcher_drag_javascript_jsui(void) __attribute__((weak));
void jpatcher_drag_javascript_js(void) __attribute__((weak));
void jpatcher_drag_text_text(void) __attribute__((weak));
void jpatcher_drag_shader_shader(void) __attribute__((weak));
void jpatcher_drag_shader_slab(void) __attribute__((weak));
void jpatcher_drag_webpage_jweb(void) __attribute__((weak));
void jpatcher_drag_folder_picklist(void) __attribute__((weak));
void jpatcher_drag_folder_folder(void) __attribute__((weak));
}

#endif
