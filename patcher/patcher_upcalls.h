/* Private: the calls the patcher and the layers between it and the
   parameters make into the shell's preferences, the view, the parameters
   and the tool windows,
   and the class set-ups of those layers that the patcher's start-up runs
   in its fixed order.  Each higher layer fills its own entries while the
   host library loads; an entry left empty answers "none" (no hub, no
   component, not a parameter) or does nothing.  Written only during
   loading, read-only afterwards. */
#ifndef ZEK_PATCHER_PATCHER_UPCALLS_H
#define ZEK_PATCHER_PATCHER_UPCALLS_H

#include "patcher/records/textfield_record.h"
#include "zek/zek.h"
#include "zek/zek_jmenu.h"

namespace juce {
class Component;
}

namespace zek {

struct PatcherUpcalls {
  /* class set-ups, run by the patcher's start-up at their places */
  void (*setup_textfield)(void);
  void (*setup_bpatcher_holder)(void);
  void (*setup_datatables)(void);
  void (*setup_consolewindow)(void);
  void (*setup_clue_editor)(void);
  void (*setup_watchpoints)(void);
  void (*setup_palette_preferences)(void);
  void (*setup_paramwindow)(void);
  void (*setup_documentation)(void);
  void (*setup_preset)(void);
  void (*setup_inspector)(void);
  void (*setup_localisation)(void);
  /* set up on first need: the view's clipboard with the controller, the
     dialogs' queries with the first completion */
  void (*setup_clipboard)(void);
  void (*setup_ezquery)(void);

  /* the shell's preferences, by name, and the attribute files of the
     defaults object */
  t_symbol *(*preferences_getsym)(const char *name);
  long (*preferences_getlong)(const char *name);
  double (*preferences_getfloat)(const char *name);
  t_zek_err (*preferences_restore)(t_object *x, const char *filename, t_symbol *key, short path,
                                   t_dictionary **filedict, t_dictionary **subdict);
  t_zek_err (*preferences_savefile)(t_object *x, t_symbol *key, const char *filename, short path, long flags);
  /* the shell's box and palette colours, font map and command menus */
  long (*boxcolor_rgb2index)(const t_rgbcolor *rgb);
  void (*palette_getcolor)(t_object *x, short index, t_rgbcolor *out);
  t_symbol *(*fontmap_getmapping)(t_symbol *name, char *found);
  t_jcommand *(*jcommand_lookup)(t_symbol *name);
  void (*jcommand_watchpath)(t_jcommand *command, short path, t_object *data);
  void (*jmenu_command_invalidate)(t_symbol *name, t_jmenu *menu, t_object *owner);
  void (*jmenu_enumerate_path)(t_jmenu *menu, t_jcommand *command, short path, long flags,
                               t_jmenu_filefilter filter, long typeflags, t_hashtab *table);

  /* the view: a box's text field measured, a bpatcher's component */
  void (*textfield_getlayoutinfo)(t_textfield *textfield, long option, double *width, double *height, long *lines,
                                  double *minwidth, double *minheight);
  t_object *(*bpatcherview_new)(t_object *box, t_object *parentview);
  juce::Component *(*bpatcherview_component)(t_object *handle);
  /* the drawing context of a view that is painting */
  t_jgraphics *(*patcherview_get_jgraphics)(t_object *view);

  /* the parameters */
  t_object *(*parameter_get_hub_for_patcher)(t_object *patcher, long create);
  long (*object_parameter_is_parameter)(t_object *x);
  /* a preset box is recalling into the patcher */
  bool (*preset_capturing)(void);
  /* a box's parameter colours and context menu, a class's colours */
  t_zek_err (*object_parameter_color_get)(t_object *x, t_symbol *name, t_jrgba *color);
  t_zek_err (*class_parameter_register_default_color)(t_class *c, t_symbol *attrname, t_symbol *colorname);
  t_zek_err (*object_parameter_getcontextmenuitems)(t_object *box, long *count, t_symbol **names, long *values,
                                                   char *checks);
  void (*object_parameter_contextaction)(t_object *box, long item);
  /* a mouse gesture on a box's parameter, for the view */
  void (*object_parameter_gesture_begin)(t_object *x);
  void (*object_parameter_gesture_end)(t_object *x);

  /* the tool windows */
  void (*resolveconflicts_show)(t_object *patcher);
  void (*object_show_ifvisible)(long n, t_object **objs);
  void (*consolewindow_shutdown)(void);
  /* a cord's watchpoint */
  t_object *(*wiretap_new)(struct outlet *o, t_object *src, t_object *dst, struct inlet *in, struct _jpatcher *p,
                           struct _jpatchline *l, long id, long flags);
  void (*wiretap_remove)(t_object *w);

  /* the dialogs: the clue window shows the texts written last; a class's
     reference page opens */
  void (*clue_changed)(void);
  void (*open_refpage)(t_symbol *classname);
  /* a one-line text asked for; out gets the dialog's own copy, or null */
  long (*jdialog_showtext)(const char *prompt, const char *text, long flags, char **out);
};

/* constant-initialised, so that no loader sees it half made */
extern constinit PatcherUpcalls g_patcher_upcalls;

namespace patcher_up {
inline void run(void (*setup)(void)) {
  if (setup) setup();
}
inline void clue_changed() { run(g_patcher_upcalls.clue_changed); }
/* the calls answering "none" without the layer that fills them: -1, no
   name, no command, no colour, no items */
inline long boxcolor_rgb2index(const t_rgbcolor *rgb) {
  return g_patcher_upcalls.boxcolor_rgb2index ? g_patcher_upcalls.boxcolor_rgb2index(rgb) : -1;
}
inline bool palette_getcolor(t_object *x, short index, t_rgbcolor *out) {
  if (!g_patcher_upcalls.palette_getcolor) return false;
  g_patcher_upcalls.palette_getcolor(x, index, out);
  return true;
}
inline t_symbol *fontmap_getmapping(t_symbol *name, char *found) {
  if (g_patcher_upcalls.fontmap_getmapping) return g_patcher_upcalls.fontmap_getmapping(name, found);
  if (found) *found = 0;
  return nullptr;
}
inline t_jcommand *jcommand_lookup(t_symbol *name) {
  return g_patcher_upcalls.jcommand_lookup ? g_patcher_upcalls.jcommand_lookup(name) : nullptr;
}
inline void jcommand_watchpath(t_jcommand *command, short path, t_object *data) {
  if (g_patcher_upcalls.jcommand_watchpath) g_patcher_upcalls.jcommand_watchpath(command, path, data);
}
inline void jmenu_command_invalidate(t_symbol *name, t_jmenu *menu, t_object *owner) {
  if (g_patcher_upcalls.jmenu_command_invalidate) g_patcher_upcalls.jmenu_command_invalidate(name, menu, owner);
}
inline void jmenu_enumerate_path(t_jmenu *menu, t_jcommand *command, short path, long flags,
                                 t_jmenu_filefilter filter, long typeflags, t_hashtab *table) {
  if (g_patcher_upcalls.jmenu_enumerate_path)
    g_patcher_upcalls.jmenu_enumerate_path(menu, command, path, flags, filter, typeflags, table);
}
inline t_zek_err object_parameter_color_get(t_object *x, t_symbol *name, t_jrgba *color) {
  auto f = g_patcher_upcalls.object_parameter_color_get;
  return f ? f(x, name, color) : -1;
}
inline t_zek_err class_parameter_register_default_color(t_class *c, t_symbol *attrname, t_symbol *colorname) {
  auto f = g_patcher_upcalls.class_parameter_register_default_color;
  return f ? f(c, attrname, colorname) : -1;
}
inline t_zek_err object_parameter_getcontextmenuitems(t_object *box, long *count, t_symbol **names, long *values,
                                                     char *checks) {
  auto f = g_patcher_upcalls.object_parameter_getcontextmenuitems;
  if (f) return f(box, count, names, values, checks);
  if (count) *count = 0;
  return -1;
}
inline void object_parameter_gesture_begin(t_object *x) {
  if (g_patcher_upcalls.object_parameter_gesture_begin) g_patcher_upcalls.object_parameter_gesture_begin(x);
}
inline void object_parameter_gesture_end(t_object *x) {
  if (g_patcher_upcalls.object_parameter_gesture_end) g_patcher_upcalls.object_parameter_gesture_end(x);
}
inline void object_parameter_contextaction(t_object *box, long item) {
  if (g_patcher_upcalls.object_parameter_contextaction) g_patcher_upcalls.object_parameter_contextaction(box, item);
}
inline long jdialog_showtext(const char *prompt, const char *text, long flags, char **out) {
  if (g_patcher_upcalls.jdialog_showtext) return g_patcher_upcalls.jdialog_showtext(prompt, text, flags, out);
  if (out) *out = nullptr;
  return 0;
}
inline void open_refpage(t_symbol *classname) {
  if (g_patcher_upcalls.open_refpage) g_patcher_upcalls.open_refpage(classname);
}
/* without the shell no preference is set: null, 0, and no file */
inline t_symbol *preferences_getsym(const char *name) {
  return g_patcher_upcalls.preferences_getsym ? g_patcher_upcalls.preferences_getsym(name) : nullptr;
}
inline long preferences_getlong(const char *name) {
  return g_patcher_upcalls.preferences_getlong ? g_patcher_upcalls.preferences_getlong(name) : 0;
}
inline double preferences_getfloat(const char *name) {
  return g_patcher_upcalls.preferences_getfloat ? g_patcher_upcalls.preferences_getfloat(name) : 0;
}
inline t_zek_err preferences_restore(t_object *x, const char *filename, t_symbol *key, short path,
                                     t_dictionary **filedict, t_dictionary **subdict) {
  if (!g_patcher_upcalls.preferences_restore) return -1;
  return g_patcher_upcalls.preferences_restore(x, filename, key, path, filedict, subdict);
}
inline t_zek_err preferences_savefile(t_object *x, t_symbol *key, const char *filename, short path, long flags) {
  if (!g_patcher_upcalls.preferences_savefile) return -1;
  return g_patcher_upcalls.preferences_savefile(x, key, filename, path, flags);
}
/* true when the text field is the view's own class, whose record the
   patcher may read directly */
inline bool is_textfield_method(method m) { return m && m == (method)g_patcher_upcalls.textfield_getlayoutinfo; }
inline void textfield_getlayoutinfo(t_textfield *tf, long option, double *width, double *height, long *lines,
                                    double *minwidth, double *minheight) {
  if (g_patcher_upcalls.textfield_getlayoutinfo)
    g_patcher_upcalls.textfield_getlayoutinfo(tf, option, width, height, lines, minwidth, minheight);
}
inline t_jgraphics *patcherview_get_jgraphics(t_object *view) {
  return g_patcher_upcalls.patcherview_get_jgraphics ? g_patcher_upcalls.patcherview_get_jgraphics(view) : nullptr;
}
inline t_object *bpatcherview_new(t_object *box, t_object *parentview) {
  return g_patcher_upcalls.bpatcherview_new ? g_patcher_upcalls.bpatcherview_new(box, parentview) : nullptr;
}
inline juce::Component *bpatcherview_component(t_object *handle) {
  return g_patcher_upcalls.bpatcherview_component ? g_patcher_upcalls.bpatcherview_component(handle) : nullptr;
}
inline t_object *parameter_get_hub_for_patcher(t_object *patcher, long create) {
  auto f = g_patcher_upcalls.parameter_get_hub_for_patcher;
  return f ? f(patcher, create) : nullptr;
}
inline long object_parameter_is_parameter(t_object *x) {
  auto f = g_patcher_upcalls.object_parameter_is_parameter;
  return f ? f(x) : 0;
}
inline bool preset_capturing() { return g_patcher_upcalls.preset_capturing && g_patcher_upcalls.preset_capturing(); }
inline void resolveconflicts_show(t_object *patcher) {
  if (g_patcher_upcalls.resolveconflicts_show) g_patcher_upcalls.resolveconflicts_show(patcher);
}
inline void object_show_ifvisible(long n, t_object **objs) {
  if (g_patcher_upcalls.object_show_ifvisible) g_patcher_upcalls.object_show_ifvisible(n, objs);
}
inline void consolewindow_shutdown() { run(g_patcher_upcalls.consolewindow_shutdown); }
/* no watchpoint without the tool windows */
inline t_object *wiretap_new(struct outlet *o, t_object *src, t_object *dst, struct inlet *in, struct _jpatcher *p,
                             struct _jpatchline *l, long id, long flags) {
  return g_patcher_upcalls.wiretap_new ? g_patcher_upcalls.wiretap_new(o, src, dst, in, p, l, id, flags) : nullptr;
}
inline void wiretap_remove(t_object *w) {
  if (g_patcher_upcalls.wiretap_remove) g_patcher_upcalls.wiretap_remove(w);
}
}  // namespace patcher_up

}  // namespace zek

#endif
