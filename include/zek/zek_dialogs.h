/* The tool windows' calls for the rest of the host: the clue window, the
   jed text editor, the font panel service, the swatch palette, the find
   bar and the application look-and-feel with its tooltip window.  Main
   thread.
   Defined in libzekhost. */
#ifndef ZEK_DIALOGS_H
#define ZEK_DIALOGS_H

#include "zek_types.h"
#include "zek_geometry.h"

#ifdef __cplusplus
namespace juce {
class Component;
class LookAndFeel;
}  // namespace juce
typedef juce::Component t_juce_component;
typedef juce::LookAndFeel t_juce_lookandfeel;
#else
typedef struct _juce_component t_juce_component;
typedef struct _juce_lookandfeel t_juce_lookandfeel;
#endif

ZEK_EXTERN_C_BEGIN

/* ---- clue window ("jclue") ---- */
/* the "cluewindow_startup" preference; the start-up step reads it */
ZEK_API extern char g_clue_startupwind;
ZEK_API void jclue_initclass(void);
/* usertext: 1 annotation, 0 clue, negative keeps the previous choice */
ZEK_API void jclue_writetext(long usertext, const char *head, const char *text);
ZEK_API void jclue_writemessage(const char *classname, const char *element);
/* the outputs are left alone when the class or element is unknown; the
   strings belong to symbols and live for the run */
ZEK_API void jclue_getmessage(const char *classname, const char *element, const char **head, const char **text);
ZEK_API void jclue_clear(void);
ZEK_API void jclue_show(void);
/* the open clue window's object, or null */
ZEK_API t_object *jclue_getinstance(void);

/* ---- text editor ("jed") ---- */
ZEK_API void jed_initclass(void);
/* owner: null in every call of this system; flags bit 0: stay hidden */
ZEK_API t_object *jed_new(t_object *owner, long flags);
ZEK_API void jed_openfile(const char *name, short path);
ZEK_API void jed_binbuf(t_binbuf *b);
ZEK_API void jed_open(void);

/* ---- font panel service ("fontpanel") ---- */
ZEK_API void fontpanel_initclass(void);
ZEK_API t_object *fontpanel_getinstance(void);
ZEK_API void fontpanel_shutdown(void);
ZEK_API long fontpanel_isvisible(void);
ZEK_API void fontpanel_clientwindow_initclass(t_class *c);
ZEK_API void fontpanel_clientwindow_setfontinfo(t_object *client, t_symbol *name, double size, long face);
ZEK_API void fontpanel_clientwindow_getfontinfo(t_object *client, t_symbol **name, double *size, long *face);
ZEK_API t_dictionary *fontpanel_getrecent(void);
ZEK_API t_dictionary *fontpanel_getfavorites(void);
ZEK_API void fontpanel_addrecent(t_symbol *font);
ZEK_API void fontpanel_addfavorite(t_symbol *font);

/* ---- swatches (the colour picker's palette) ---- */
ZEK_API long swatches_read(const char *name, short path);
ZEK_API long swatches_write(const char *name, short path);
ZEK_API void swatches_init(void);
ZEK_API void swatches_shutdown(void);
/* index 0..55 */
ZEK_API void swatches_get(long index, t_jrgba *c);
ZEK_API void swatches_set(long index, const t_jrgba *c);

/* ---- look-and-feel, tooltip window, find bar (toolkit objects) ---- */
ZEK_API t_juce_lookandfeel *zeklookandfeel_new(void);
/* the look-and-feel the system's own components use (made at toolkit start) */
ZEK_API t_juce_lookandfeel *zeklookandfeel_get(void);
ZEK_API t_juce_component *trackingtooltipwindow_new(t_juce_component *parent, int delay);
ZEK_API t_juce_component *findcomponent_new(long selectall);
ZEK_API void findcomponent_setfindmaster(t_juce_component *c, t_object *master);
ZEK_API void findcomponent_setselectallvisible(t_juce_component *c, long show);
ZEK_API void findcomponent_activate(t_juce_component *c, long show);
/* a new copy in UTF-8, freed with sysmem_freeptr */
ZEK_API char *findcomponent_gettext(t_juce_component *c);
ZEK_API void findcomponent_settext(t_juce_component *c, const char *text);
ZEK_API unsigned long findcomponent_getflags(t_juce_component *c);
ZEK_API void findcomponent_setflags(t_juce_component *c, unsigned long flags);
/* which: 1 or 2 */
ZEK_API void findcomponent_setresulttext(t_juce_component *c, long which, const char *text);
ZEK_API void findcomponent_setenablement(t_juce_component *c, long on);
/* the colour command of a patcher component: recolours the objects (cords
   first, then boxes) with the picker, one undoable step */
ZEK_API void patchercolourpopup_run(t_juce_component *patchercomponent, long count, t_atom *atoms);

ZEK_EXTERN_C_END

#endif
