/* Private: the calls the patcher and the layers between it and the
   parameters make into the view, the parameters and the tool windows,
   and the class set-ups of those layers that the patcher's start-up runs
   in its fixed order.  Each higher layer fills its own entries while the
   host library loads; an entry left empty answers "none" (no hub, no
   component, not a parameter) or does nothing.  Written only during
   loading, read-only afterwards. */
#ifndef ZEK_PATCHER_PATCHER_UPCALLS_H
#define ZEK_PATCHER_PATCHER_UPCALLS_H

#include "patcher/records/textfield_record.h"
#include "zek/zek.h"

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

  /* the tool windows */
  void (*resolveconflicts_show)(t_object *patcher);
  void (*object_show_ifvisible)(long n, t_object **objs);
  void (*consolewindow_shutdown)(void);

  /* the dialogs: the clue window shows the texts written last */
  void (*clue_changed)(void);
};

/* constant-initialised, so that no loader sees it half made */
extern constinit PatcherUpcalls g_patcher_upcalls;

namespace patcher_up {
inline void run(void (*setup)(void)) {
  if (setup) setup();
}
inline void clue_changed() { run(g_patcher_upcalls.clue_changed); }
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
}  // namespace patcher_up

}  // namespace zek

#endif
