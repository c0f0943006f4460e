/* Private: the calls the kernel, the scheduler, the built-ins, the files
   and the graphics make into the layers above them.  Each higher layer
   fills its own entries while the host library is loaded (its upcalls
   file), so a lower layer builds and runs without it: an entry left empty
   answers as a call that found nothing (no object, no file, -1) or does
   nothing.  Written only during loading, read-only afterwards: any
   thread may read it without a lock. */
#ifndef ZEK_KERNEL_UPCALLS_H
#define ZEK_KERNEL_UPCALLS_H

#include <cstddef>
#include <string>

#include "zek/zek.h"

namespace zek {

struct Upcalls {
  /* scheduling: drops a freed object's clocks and queue elements; the
     message stack's timing and the overdrive it reads; the alerts' way to
     the main thread, and the overflow message's queue element */
  void (*purge_for_free)(t_object *x, t_class *c);
  double (*systimer_gettime)(void);
  short (*sched_overdrive_get)(void);
  long (*isr)(void);
  short (*sched_ignorecancel)(short flag);
  void *(*defer)(void *owner, method fn, t_symbol *s, short argc, t_atom *argv);
  t_qelem *(*qelem_new)(void *obj, method fn);
  void (*qelem_set)(t_qelem *q);
  void (*qelem_free)(t_qelem *q);

  /* built-ins for the scheduler: the MIDI system it starts, stops and
     polls, and the setclocks a clock or time value may run on */
  void (*sysmidi_init)(void);
  void (*sysmidi_stop)(void);
  long (*sysmidi_usingdriver)(void);
  long (*sysmidi_rcvpacket)(t_midiportinfo **port, unsigned char **data, double *stamp, long *length);
  void (*setclock_fdelay)(t_setclock *s, t_clock *c, double delta);
  void (*setclock_unset)(t_setclock *s, t_clock *c);

  /* files: a class file's suffix and its search */
  void (*fileformat_stripsuffix)(char *name, t_fourcc *types, long count);
  short (*locatefile_extended)(char *name, short *path, t_fourcc *type, const t_fourcc *types, short count);

  /* built-ins: the class-name table, the MIDI input queue, the load-bang
     queue of a loading document, the table a document's text may hold,
     the error boxes that hear each error */
  long (*nametab_filename_sized)(char *dst, size_t size, t_symbol *classname);
  long (*nametab_objectname)(const char *filetext, t_symbol **out);
  long (*nametab_makealiases)(t_symbol *filename);
  long (*midi_queue_used)(void);
  void (*loadbang_clearqueue)(void);
  void (*loadbang_dequeue)(void);
  void *(*tabfromhandle)(char **handle, long count);
  void (*error_dispatch)(t_object *x, const char *text);

  /* patcher: named defaults, the "comlet" box, the model's text files,
     a patcher's dependencies, the box test */
  t_zek_err (*defaults_getatoms)(t_object *defaults, t_symbol *classname, t_symbol *attrname, long *ac,
                                 t_atom **av);
  void *(*comlet_new)(t_symbol *s, long ac, t_atom *av);
  int (*textfile_read)(short path, const char *name, std::string &out);
  /* why, when given, gets the system's words for a failure */
  int (*textfile_replace)(short path, const char *name, const char *text, size_t length, std::string *why);
  long (*patcher_numdependencies)(t_object *patcher);
  t_zek_err (*patcher_dependencyat)(t_object *patcher, long index, t_symbol **name, t_fourcc *type);
  bool (*is_box)(const void *x);

  /* the shell's loader and plug-in installer */
  void *(*fileload)(const char *name, short path);
  void *(*fileload_type)(const char *name, short path, t_fourcc type);
  void *(*primload)(const char *name, short path);
  void *(*lowload_type)(const char *name, short path, t_fourcc type, short ac, t_atom *av, long edit);
  void *(*nameload_unique)(const char *name, short ac, t_atom *av, long front, long reuse, long *err);
  void *(*newload_unknown)(t_symbol *classname, long ac, t_atom *av);
  void (*loader_setpath)(long type, short path);
  long (*loader_loadunderway)(void);
  void (*crosshatch)(t_atom *out);
  short (*external_load)(char *name, short path, t_symbol *classname);
  short (*external_bundleload)(void *image, const char *name, t_symbol *classname, short path);
  void *(*external_fragload)(char *image, const char *name, t_symbol *classname, short path, long offset);

  /* the patcher and the built-ins for the graphics: the box and palette
     colour tables, a box's redraw, the picture importer */
  void (*set_jrgba_from_boxcolor_index)(long number, t_jrgba *out);
  void (*set_jrgba_from_palette_index)(short index, t_jrgba *out);
  void (*jbox_redraw)(t_jbox *b);
  void *(*qti_extra_new)(void);
  void (*qti_extra_free)(void *extra);
  short (*qtimage_open)(char *name, short path, void **image, void *extra);

  /* the patcher and the shell for the kernel, the files and the
     built-ins: a box's object, patcher and next box, a patcher's first
     box, its walk and its named boxes, the patchers open from a file
     written anew, the obtrusive error, the defaults object and its
     classes, a class's help, the preference that keeps load bangs */
  t_object *(*jbox_get_object)(t_object *box);
  t_object *(*jbox_get_patcher)(t_object *box);
  t_object *(*jbox_get_nextobject)(t_object *box);
  t_object *(*jpatcher_get_firstobject)(t_object *p);
  void (*jpatcher_dopupdate)(t_symbol *filename);
  t_zek_err (*jpatcher_traverse_flags)(t_jpatcher *x, t_jpatcher_travfn fn, void *arg, short *result, long flags);
  t_object *(*jpatcher_pvar_lookup)(t_object *patcher, t_symbol *name);
  void (*jpatcher_error_obtrusive)(t_jpatcher *x, t_object *obj, const char *text);
  t_object *(*defaults_getinstance)(void);
  void (*defaults_register)(t_class *c, t_object *attr);
  void (*classname_openhelp)(const char *classname);
  char (*noloadbangdisable_get)(void);

  /* the shell, the tool windows and the dialogs for the MIDI built-ins:
     their preference files, the MIDI set-up window, a text editor, the
     port menu */
  short (*preferences_path)(const char *name, long create, short *path);
  short (*textpreferences_read)(const char *filename, short path, short complain);
  t_binbuf *(*textpreferences_open)(void);
  short (*textpreferences_close)(t_binbuf *b, const char *filename, short path);
  void (*midisetup_show)(void);
  void (*midisetup_invalidate)(void);
  void (*midisetup_portdeleted)(struct _midiportinfo *port, short isinput);
  t_object *(*jed_new)(t_object *owner, long flags);
  /* the shell's pop-up of a list of choices at a place on the screen, one
     of them checked (item numbers from 1; a null text is a separator): the
     chosen item's number, or 0 */
  long (*popup_choice)(const char *const *items, long count, long checked, long top, long left);

  /* the shell itself: the kernel's start-up steps, which a container's
     first use runs; the end of an overdrive lock the debugger took */
  void (*kernel_init)(void);
  void (*unlock_overdrive)(t_object *zek, long flag);
  void (*app_quit)(void);
  bool (*app_quitting)(void);
  long (*debug_setformat)(void *x, const char *fmt, ...);
  long (*debug_isenabled)(void);
  long (*serialno)(void);
  void (*about_post)(void);
  long (*cmdperiod_down)(void);
  long (*localize_lookupstring)(t_symbol *classname, const char *text, const char **result);
  t_object *(*interface_gettopwindow)(void);
  /* the remote-control client for the path mirror */
  t_symbol *(*zekserver_getremoteurl)(void);
  t_object *(*remote_object_get)(t_symbol *url, t_symbol *name, long contentlength, const char *content);
  long (*remote_object_method_typed)(t_object *remoteobject, t_symbol *selector, long argc, t_atom *argv,
                                     t_atom *rv, long contentlength, const char *content);

  /* dialogs: the reference pages' tables, a class's page read once it is
     set up, its messages as the quick reference lists them (sorted; the
     caller frees the list) */
  void (*refpage_init)(void);
  void (*refpage_free)(void);
  void (*refpage_class_info)(t_symbol *classname);
  t_linklist *(*refpage_messages)(t_class *c, t_object *x);
};

/* constant-initialised, so that no loader sees it half made */
extern constinit Upcalls g_upcalls;

/* The calls themselves, each answering as "nothing there" while its
   entry is empty. */
namespace up {
inline void purge_for_free(t_object *x, t_class *c) {
  if (g_upcalls.purge_for_free) g_upcalls.purge_for_free(x, c);
}
inline long nametab_filename_sized(char *dst, size_t size, t_symbol *classname) {
  if (g_upcalls.nametab_filename_sized) return g_upcalls.nametab_filename_sized(dst, size, classname);
  if (dst && size) *dst = 0;
  return -1;
}
inline double systimer_gettime() { return g_upcalls.systimer_gettime ? g_upcalls.systimer_gettime() : 0; }
inline short sched_overdrive_get() { return g_upcalls.sched_overdrive_get ? g_upcalls.sched_overdrive_get() : 0; }
inline long isr() { return g_upcalls.isr ? g_upcalls.isr() : 0; }
inline short sched_ignorecancel(short flag) {
  return g_upcalls.sched_ignorecancel ? g_upcalls.sched_ignorecancel(flag) : 0;
}
inline void *defer(void *owner, method fn, t_symbol *s, short argc, t_atom *argv) {
  return g_upcalls.defer ? g_upcalls.defer(owner, fn, s, argc, argv) : nullptr;
}
/* no element without the scheduler: the caller runs its function itself */
inline t_qelem *qelem_new(void *obj, method fn) { return g_upcalls.qelem_new ? g_upcalls.qelem_new(obj, fn) : nullptr; }
inline void qelem_set(t_qelem *q) {
  if (g_upcalls.qelem_set) g_upcalls.qelem_set(q);
}
inline void qelem_free(t_qelem *q) {
  if (g_upcalls.qelem_free) g_upcalls.qelem_free(q);
}
inline void sysmidi_init() {
  if (g_upcalls.sysmidi_init) g_upcalls.sysmidi_init();
}
inline void sysmidi_stop() {
  if (g_upcalls.sysmidi_stop) g_upcalls.sysmidi_stop();
}
inline long sysmidi_usingdriver() { return g_upcalls.sysmidi_usingdriver ? g_upcalls.sysmidi_usingdriver() : 0; }
inline long sysmidi_rcvpacket(t_midiportinfo **port, unsigned char **data, double *stamp, long *length) {
  return g_upcalls.sysmidi_rcvpacket ? g_upcalls.sysmidi_rcvpacket(port, data, stamp, length) : 0;
}
/* false while no setclock can exist: the caller runs the clock itself */
inline bool setclock_fdelay(t_setclock *s, t_clock *c, double delta) {
  if (!g_upcalls.setclock_fdelay) return false;
  g_upcalls.setclock_fdelay(s, c, delta);
  return true;
}
inline bool setclock_unset(t_setclock *s, t_clock *c) {
  if (!g_upcalls.setclock_unset) return false;
  g_upcalls.setclock_unset(s, c);
  return true;
}
/* false, the colour left as it was, without the tables */
inline bool set_jrgba_from_boxcolor_index(long number, t_jrgba *out) {
  if (!g_upcalls.set_jrgba_from_boxcolor_index) return false;
  g_upcalls.set_jrgba_from_boxcolor_index(number, out);
  return true;
}
inline bool set_jrgba_from_palette_index(short index, t_jrgba *out) {
  if (!g_upcalls.set_jrgba_from_palette_index) return false;
  g_upcalls.set_jrgba_from_palette_index(index, out);
  return true;
}
inline void jbox_redraw(t_jbox *b) {
  if (g_upcalls.jbox_redraw) g_upcalls.jbox_redraw(b);
}
inline void *qti_extra_new() { return g_upcalls.qti_extra_new ? g_upcalls.qti_extra_new() : nullptr; }
inline void qti_extra_free(void *extra) {
  if (g_upcalls.qti_extra_free) g_upcalls.qti_extra_free(extra);
}
/* nonzero, no picture, without the importer */
inline short qtimage_open(char *name, short path, void **image, void *extra) {
  if (g_upcalls.qtimage_open) return g_upcalls.qtimage_open(name, path, image, extra);
  if (image) *image = nullptr;
  return -1;
}
inline t_object *jbox_get_object(t_object *box) {
  return g_upcalls.jbox_get_object ? g_upcalls.jbox_get_object(box) : nullptr;
}
inline t_object *jbox_get_patcher(t_object *box) {
  return g_upcalls.jbox_get_patcher ? g_upcalls.jbox_get_patcher(box) : nullptr;
}
inline t_object *jbox_get_nextobject(t_object *box) {
  return g_upcalls.jbox_get_nextobject ? g_upcalls.jbox_get_nextobject(box) : nullptr;
}
inline t_object *jpatcher_get_firstobject(t_object *p) {
  return g_upcalls.jpatcher_get_firstobject ? g_upcalls.jpatcher_get_firstobject(p) : nullptr;
}
inline void jpatcher_dopupdate(t_symbol *filename) {
  if (g_upcalls.jpatcher_dopupdate) g_upcalls.jpatcher_dopupdate(filename);
}
inline t_zek_err jpatcher_traverse_flags(t_jpatcher *x, t_jpatcher_travfn fn, void *arg, short *result, long flags) {
  return g_upcalls.jpatcher_traverse_flags ? g_upcalls.jpatcher_traverse_flags(x, fn, arg, result, flags) : -1;
}
inline t_object *jpatcher_pvar_lookup(t_object *patcher, t_symbol *name) {
  return g_upcalls.jpatcher_pvar_lookup ? g_upcalls.jpatcher_pvar_lookup(patcher, name) : nullptr;
}
inline void jpatcher_error_obtrusive(t_jpatcher *x, t_object *obj, const char *text) {
  if (g_upcalls.jpatcher_error_obtrusive) g_upcalls.jpatcher_error_obtrusive(x, obj, text);
}
inline t_object *defaults_getinstance() {
  return g_upcalls.defaults_getinstance ? g_upcalls.defaults_getinstance() : nullptr;
}
inline void defaults_register(t_class *c, t_object *attr) {
  if (g_upcalls.defaults_register) g_upcalls.defaults_register(c, attr);
}
inline void classname_openhelp(const char *classname) {
  if (g_upcalls.classname_openhelp) g_upcalls.classname_openhelp(classname);
}
inline char noloadbangdisable_get() { return g_upcalls.noloadbangdisable_get ? g_upcalls.noloadbangdisable_get() : 0; }
/* nonzero: no preferences folder or file */
inline short preferences_path(const char *name, long create, short *path) {
  return g_upcalls.preferences_path ? g_upcalls.preferences_path(name, create, path) : -1;
}
inline short textpreferences_read(const char *filename, short path, short complain) {
  return g_upcalls.textpreferences_read ? g_upcalls.textpreferences_read(filename, path, complain) : -1;
}
inline t_binbuf *textpreferences_open() {
  return g_upcalls.textpreferences_open ? g_upcalls.textpreferences_open() : nullptr;
}
inline short textpreferences_close(t_binbuf *b, const char *filename, short path) {
  return g_upcalls.textpreferences_close ? g_upcalls.textpreferences_close(b, filename, path) : -1;
}
inline void midisetup_show() {
  if (g_upcalls.midisetup_show) g_upcalls.midisetup_show();
}
inline void midisetup_invalidate() {
  if (g_upcalls.midisetup_invalidate) g_upcalls.midisetup_invalidate();
}
inline void midisetup_portdeleted(struct _midiportinfo *port, short isinput) {
  if (g_upcalls.midisetup_portdeleted) g_upcalls.midisetup_portdeleted(port, isinput);
}
inline t_object *jed_new(t_object *owner, long flags) {
  return g_upcalls.jed_new ? g_upcalls.jed_new(owner, flags) : nullptr;
}
inline long popup_choice(const char *const *items, long count, long checked, long top, long left) {
  return g_upcalls.popup_choice ? g_upcalls.popup_choice(items, count, checked, top, left) : 0;
}
inline void fileformat_stripsuffix(char *name, t_fourcc *types, long count) {
  if (g_upcalls.fileformat_stripsuffix) g_upcalls.fileformat_stripsuffix(name, types, count);
}
/* nonzero: not found */
inline short locatefile_extended(char *name, short *path, t_fourcc *type, const t_fourcc *types, short count) {
  return g_upcalls.locatefile_extended ? g_upcalls.locatefile_extended(name, path, type, types, count) : 1;
}
inline long nametab_objectname(const char *filetext, t_symbol **out) {
  return g_upcalls.nametab_objectname ? g_upcalls.nametab_objectname(filetext, out) : 0;
}
inline long nametab_makealiases(t_symbol *filename) {
  return g_upcalls.nametab_makealiases ? g_upcalls.nametab_makealiases(filename) : 0;
}
inline void loadbang_clearqueue() {
  if (g_upcalls.loadbang_clearqueue) g_upcalls.loadbang_clearqueue();
}
inline void loadbang_dequeue() {
  if (g_upcalls.loadbang_dequeue) g_upcalls.loadbang_dequeue();
}
inline void *tabfromhandle(char **handle, long count) {
  return g_upcalls.tabfromhandle ? g_upcalls.tabfromhandle(handle, count) : nullptr;
}
inline void error_dispatch(t_object *x, const char *text) {
  if (g_upcalls.error_dispatch) g_upcalls.error_dispatch(x, text);
}
inline void kernel_init() {
  if (g_upcalls.kernel_init) g_upcalls.kernel_init();
}
inline void unlock_overdrive(t_object *zek, long flag) {
  if (g_upcalls.unlock_overdrive) g_upcalls.unlock_overdrive(zek, flag);
}
inline long midi_queue_used() { return g_upcalls.midi_queue_used ? g_upcalls.midi_queue_used() : 0; }
inline t_zek_err defaults_getatoms(t_object *defaults, t_symbol *classname, t_symbol *attrname, long *ac,
                                   t_atom **av) {
  return g_upcalls.defaults_getatoms ? g_upcalls.defaults_getatoms(defaults, classname, attrname, ac, av) : -1;
}
inline int textfile_read(short path, const char *name, std::string &out) {
  return g_upcalls.textfile_read ? g_upcalls.textfile_read(path, name, out) : -1;
}
inline int textfile_replace(short path, const char *name, const char *text, size_t length,
                            std::string *why = nullptr) {
  if (!g_upcalls.textfile_replace) {
    if (why) *why = "no file layer";
    return -1;
  }
  return g_upcalls.textfile_replace(path, name, text, length, why);
}
inline void *comlet_new(t_symbol *s, long ac, t_atom *av) {
  return g_upcalls.comlet_new ? g_upcalls.comlet_new(s, ac, av) : nullptr;
}
inline long patcher_numdependencies(t_object *patcher) {
  return g_upcalls.patcher_numdependencies ? g_upcalls.patcher_numdependencies(patcher) : 0;
}
inline t_zek_err patcher_dependencyat(t_object *patcher, long index, t_symbol **name, t_fourcc *type) {
  return g_upcalls.patcher_dependencyat ? g_upcalls.patcher_dependencyat(patcher, index, name, type) : -1;
}
inline bool is_box(const void *x) { return g_upcalls.is_box && g_upcalls.is_box(x); }
inline void *fileload(const char *name, short path) {
  return g_upcalls.fileload ? g_upcalls.fileload(name, path) : nullptr;
}
inline void *fileload_type(const char *name, short path, t_fourcc type) {
  return g_upcalls.fileload_type ? g_upcalls.fileload_type(name, path, type) : nullptr;
}
inline void *primload(const char *name, short path) {
  return g_upcalls.primload ? g_upcalls.primload(name, path) : nullptr;
}
inline void *lowload_type(const char *name, short path, t_fourcc type, short ac, t_atom *av, long edit) {
  return g_upcalls.lowload_type ? g_upcalls.lowload_type(name, path, type, ac, av, edit) : nullptr;
}
inline void *nameload_unique(const char *name, short ac, t_atom *av, long front, long reuse, long *err) {
  if (g_upcalls.nameload_unique) return g_upcalls.nameload_unique(name, ac, av, front, reuse, err);
  if (err) *err = -1;
  return nullptr;
}
inline void *newload_unknown(t_symbol *classname, long ac, t_atom *av) {
  return g_upcalls.newload_unknown ? g_upcalls.newload_unknown(classname, ac, av) : nullptr;
}
inline void loader_setpath(long type, short path) {
  if (g_upcalls.loader_setpath) g_upcalls.loader_setpath(type, path);
}
inline long loader_loadunderway() { return g_upcalls.loader_loadunderway ? g_upcalls.loader_loadunderway() : 0; }
inline void crosshatch(t_atom *out) {
  if (g_upcalls.crosshatch) g_upcalls.crosshatch(out);
}
inline short external_load(char *name, short path, t_symbol *classname) {
  return g_upcalls.external_load ? g_upcalls.external_load(name, path, classname) : -1;
}
inline short external_bundleload(void *image, const char *name, t_symbol *classname, short path) {
  return g_upcalls.external_bundleload ? g_upcalls.external_bundleload(image, name, classname, path) : -1;
}
inline void *external_fragload(char *image, const char *name, t_symbol *classname, short path, long offset) {
  return g_upcalls.external_fragload ? g_upcalls.external_fragload(image, name, classname, path, offset) : nullptr;
}
inline void app_quit() {
  if (g_upcalls.app_quit) g_upcalls.app_quit();
}
inline bool app_quitting() { return g_upcalls.app_quitting && g_upcalls.app_quitting(); }
template <class... Args>
inline long debug_setformat(void *x, const char *fmt, Args... args) {
  return g_upcalls.debug_setformat ? g_upcalls.debug_setformat(x, fmt, args...) : 0;
}
inline long debug_isenabled() { return g_upcalls.debug_isenabled ? g_upcalls.debug_isenabled() : 0; }
inline long serialno() { return g_upcalls.serialno ? g_upcalls.serialno() : 0; }
inline void about_post() {
  if (g_upcalls.about_post) g_upcalls.about_post();
}
inline long cmdperiod_down() { return g_upcalls.cmdperiod_down ? g_upcalls.cmdperiod_down() : 0; }
inline long localize_lookupstring(t_symbol *classname, const char *text, const char **result) {
  if (g_upcalls.localize_lookupstring) return g_upcalls.localize_lookupstring(classname, text, result);
  if (result) *result = nullptr;
  return -1;
}
inline t_object *interface_gettopwindow() {
  return g_upcalls.interface_gettopwindow ? g_upcalls.interface_gettopwindow() : nullptr;
}
/* no server, no peer: nothing is sent */
inline t_symbol *zekserver_getremoteurl() {
  return g_upcalls.zekserver_getremoteurl ? g_upcalls.zekserver_getremoteurl() : nullptr;
}
inline t_object *remote_object_get(t_symbol *url, t_symbol *name, long contentlength, const char *content) {
  return g_upcalls.remote_object_get ? g_upcalls.remote_object_get(url, name, contentlength, content) : nullptr;
}
inline long remote_object_method_typed(t_object *remoteobject, t_symbol *selector, long argc, t_atom *argv,
                                       t_atom *rv, long contentlength, const char *content) {
  if (!g_upcalls.remote_object_method_typed) return -1;
  return g_upcalls.remote_object_method_typed(remoteobject, selector, argc, argv, rv, contentlength, content);
}
inline void refpage_init() {
  if (g_upcalls.refpage_init) g_upcalls.refpage_init();
}
inline void refpage_free() {
  if (g_upcalls.refpage_free) g_upcalls.refpage_free();
}
inline void refpage_class_info(t_symbol *classname) {
  if (g_upcalls.refpage_class_info) g_upcalls.refpage_class_info(classname);
}
inline t_linklist *refpage_messages(t_class *c, t_object *x) {
  return g_upcalls.refpage_messages ? g_upcalls.refpage_messages(c, x) : nullptr;
}
}  // namespace up

}  // namespace zek

#endif
