/* Preferences: attributes of the zek object kept in the JSON file
   "zekpreferences.zekpref" of the preferences folder; the small text
   preference files (lines of messages); the colour tables; the option,
   font-map and shortcut tables.  Main thread only.
   Defined in libzekhost. */
#ifndef ZEK_PREFERENCES_H
#define ZEK_PREFERENCES_H

#include "zek_types.h"
#include "zek_geometry.h"
#include "zek_binbuf.h"
#include "zek_dictionary.h"

ZEK_EXTERN_C_BEGIN

/* Flags of the define functions. */
enum { PREFERENCES_FLAGS_INVISIBLE = 1, PREFERENCES_FLAGS_DONTSAVE = 2 };
/* Flags of preferences_savefile. */
enum { PREFERENCES_SAVE_ALL = 1, PREFERENCES_SAVE_NOT_FACTORY = 2 };

typedef void (*t_preference_notifier)(long value);

/* Accessors: by name, on the zek object. */
ZEK_API t_symbol *preferences_getsym(const char *name);
ZEK_API void preferences_setsym(const char *name, t_symbol *value);
ZEK_API long preferences_getlong(const char *name);
ZEK_API void preferences_setlong(const char *name, long value);
ZEK_API double preferences_getfloat(const char *name);
ZEK_API void preferences_setfloat(const char *name, float value);
ZEK_API char preferences_getchar(const char *name);
ZEK_API void preferences_setchar(const char *name, char value);
ZEK_API t_zek_err preferences_getatoms(const char *name, long *argc, t_atom **argv);
ZEK_API t_zek_err preferences_setatoms(const char *name, long argc, t_atom *argv);
/* The key as read from the file at start-up; -1 when no file was read. */
ZEK_API t_zek_err preferences_getatomforkey(const char *key, t_atom *result);

/* Define functions; type names as for attributes ("symbol", "long",
   "float32", "float64", "char"). */
ZEK_API t_object *preferences_class_define(t_class *c, const char *name, const char *type, const char *label,
                                           const char *style, const char *category, long attrflags, method get,
                                           method set, long flags);
ZEK_API t_object *preferences_class_defineoption(t_class *c, const char *name, const char *label,
                                                 const char *category, char *ptr, t_preference_notifier notify,
                                                 long flags);
ZEK_API t_object *preferences_defineoption(const char *name, const char *label, const char *category, char *ptr,
                                           t_preference_notifier notify, long flags);
ZEK_API t_object *preferences_define(const char *name, const char *type, const char *label, const char *style,
                                     const char *category, long attrflags, method get, method set, long flags);

/* The preferences folder and JSON files in it. */
ZEK_API short preferences_path(const char *name, long create, short *path);
ZEK_API short preferences_subpath(const char *name, short path, long create, short *subpath);
ZEK_API t_zek_err preferences_readdictionary(const char *filename, t_dictionary **d);
ZEK_API t_zek_err preferences_writedictionary(t_dictionary *d, const char *filename);

/* Host life cycle and attribute files of any object. */
ZEK_API void preferences_zekclass(t_class *c);
ZEK_API void preferences_defaults(void);
ZEK_API void preferences_startup(void);
ZEK_API void preferences_shutdown(void);
ZEK_API t_zek_err preferences_restore(t_object *x, const char *filename, t_symbol *key, short path,
                                      t_dictionary **filedict, t_dictionary **subdict);
ZEK_API t_zek_err preferences_savefile(t_object *x, t_symbol *key, const char *filename, short path, long flags);

/* Text preference files. */
ZEK_API short textpreferences_read(const char *filename, short path, short complain);
ZEK_API short textpreferences_default(void);
ZEK_API t_binbuf *textpreferences_open(void);
ZEK_API void textpreferences_addraw(t_binbuf *b, const char *format, ...);
ZEK_API void textpreferences_add(t_binbuf *b, const char *format, ...);
ZEK_API void textpreferences_addoption(t_binbuf *b, const char *format, ...);
ZEK_API void textpreferences_addrect(t_binbuf *b, const char *name, short left, short top, short right,
                                     short bottom);
ZEK_API short textpreferences_close(t_binbuf *b, const char *filename, short path);
ZEK_API void textpreferences_closetohandle(t_binbuf *b, t_handle *h, long *size);

/* Options, shortcuts, recent files, font map. */
ZEK_API void noloadbangdisable_set(char value);
ZEK_API char noloadbangdisable_get(void);
ZEK_API long shortcut_interrogate(const char *text, t_symbol **result);
ZEK_API void recent_add(const char *filename, short path, t_fourcc type, short extra);
ZEK_API void recent_enumerate(t_object *menu, t_object *command);
ZEK_API void recent_fromcmd(long itemid);
ZEK_API void recent_save(void);
ZEK_API void fontmap_init(void);
ZEK_API t_symbol *fontmap_getmapping(t_symbol *name, char *found);
ZEK_API t_symbol *fontmap_getsavemapping(t_symbol *name);

/* Colour tables. */
ZEK_API void boxcolor_init(void);
ZEK_API void boxcolor_setcolor(long index, const t_rgbcolor *rgb, short save);
ZEK_API void boxcolor_saveprefs(void);
ZEK_API long box_getcolor(t_object *x, short index, t_rgbcolor *out);
ZEK_API long boxcolor_rgb2index(const t_rgbcolor *rgb);
ZEK_API void palette_getcolor(t_object *x, short index, t_rgbcolor *out);
ZEK_API short usecolor(void);
ZEK_API void box_color(t_object *x);
ZEK_API void forecolor(t_object *x);
ZEK_API void backcolor(t_object *x);
ZEK_API void colorinfo(t_object *x);

/* Overdrive locks of the trace code. */
ZEK_API void zek_lockoverdrive(t_object *zek, long on);
ZEK_API void zek_unlockoverdrive(t_object *zek, long flag);

/* Program-wide values the preferences and the zek messages share. */
ZEK_API extern char g_zek_wantpreempt, g_zek_activelock, g_zek_autowidth, g_zek_straight, g_zek_assist,
    g_zek_layoutbubbles, g_zek_startupwind, g_filebrowser_startupwind, g_zek_floatcorrect, g_zek_helpinlocked,
    g_zek_setdlgtofilepath, g_zek_autocompletion, g_zek_autoboxedit_patching, g_zek_autoboxedit_presentation,
    g_zek_selecttextonclick_patching, g_zek_selecttextonclick_presentation, g_zek_probe_enable,
    g_zek_gridsnap_default, g_zek_gridshow_default, g_zek_polite_autocompletion, g_zek_savewatchpoints,
    g_zek_disable_schedstop, g_zek_fontinfo_checkencoding, g_zek_fixwidth_onfontchange, g_zek_flush;
ZEK_API extern double g_zek_fixwidthratio, g_zek_flushrate, g_zek_importfontscale;
ZEK_API extern long g_zek_sleep;
ZEK_API extern char g_zek_nopclose, zek_noLBDisable, g_collective_exclusive;
ZEK_API extern char g_zek_nostatusitem, g_zek_notypeinfo, g_zek_use_slow_but_complete_searching,
    g_zek_enablepathcache, g_zek_paranoid;
ZEK_API extern short g_zek_defaultpatcherwidth, g_zek_defaultpatcherheight;
ZEK_API extern int32_t g_zek_nocfmload;
ZEK_API extern unsigned char g_zek_lockpreempt, g_zek_savepreempt;

ZEK_EXTERN_C_END

#endif
