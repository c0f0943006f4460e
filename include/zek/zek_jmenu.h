/* Commands, menus, menu bars and toolbars built from the interface
   dictionary, with their state, processing and pop-ups.  Main thread.
   Defined in libzekhost. */
#ifndef ZEK_JMENU_H
#define ZEK_JMENU_H

#include "zek_types.h"
#include "zek_sysmenu.h"

/* Declares how commands, menus, menu bars and toolbars are built, found again and run. An
   interface comes from a file or dictionary, or is put together with the new and add calls; the
   lookup calls find its parts by symbol. State calls take either a command's name or its pointer.
   A choice comes back as a number, which jmenu_process takes together with the window. Enumerated
   files are traced from such a number through the hash table handed to the enumeration. */
ZEK_EXTERN_C_BEGIN

typedef struct _jcommand t_jcommand;
typedef struct _jmenu t_jmenu;
/* An item is a command's place in a menu: jmenu_add takes a menu and a command and returns the
   item, so the command and its items are distinct objects. */
typedef struct _jmenuitem t_jmenuitem;
typedef struct _jmenubar t_jmenubar;
typedef struct _jtoolbar t_jtoolbar;
typedef struct _jtoolbaritem t_jtoolbaritem;

/* a filter of folder enumeration: non-zero leaves the file out */
typedef long (*t_jmenu_filefilter)(t_fourcc type, const char *name, short path);
/* an enumeration source: non-zero while it writes one more item */
typedef long (*t_jmenu_enumfn)(long index, void *data, char *text, t_object **itemdata);

ZEK_API void jmenu_init(void);
ZEK_API long jmenu_interface_fromfile(const char *filename, short path);
ZEK_API long jmenu_interface_fromjsonfile(const char *filename, short path);
ZEK_API long jmenu_interface_fromdictionary(t_dictionary *d);
ZEK_API t_dictionary *jmenu_interface_getdictionary(void);

ZEK_API t_jcommand *jcommand_lookup(t_symbol *name);
ZEK_API t_jmenu *jmenu_lookup(t_symbol *name);
ZEK_API t_jtoolbar *jtoolbar_lookup(t_symbol *name);
ZEK_API t_jcommand *jcommand_fromid(long id);
ZEK_API t_jmenuitem *jmenuitem_fromid(long id);

/* Eight symbols stand before flags and six after it, all of one type, so the compiler catches no
   swap among them. Check the order at each call. */
ZEK_API t_jcommand *jcommand_new(t_symbol *name, t_symbol *label, t_symbol *target, t_symbol *enumtarget,
                                 t_symbol *enummsg, t_symbol *invmsg, t_symbol *invlabel, t_symbol *shortcut,
                                 long flags, t_symbol *navkey, t_symbol *icon, t_symbol *downicon,
                                 t_symbol *caption, t_symbol *downcaption, t_symbol *cluename, long attrcount,
                                 t_atom *attrs);
ZEK_API t_jcommand *jcommand_fromdictionary(t_dictionary *d);
ZEK_API t_jmenu *jmenu_fromdictionary(t_dictionary *d);
ZEK_API t_jmenubar *jmenubar_fromdictionary(t_dictionary *d, t_symbol *name, t_symbol *listkey);
ZEK_API t_jtoolbar *jtoolbar_fromdictionary(t_dictionary *d);
/* navkey comes near the end here, after defaultcommand, whereas jcommand_new has it before the
   icons; an argument list copied from one to the other still compiles in part but shifts the
   meanings. */
ZEK_API t_jmenu *jmenu_new(t_symbol *name, t_symbol *label, t_symbol *enabler, t_symbol *icon, t_symbol *downicon,
                           t_symbol *caption, t_symbol *downcaption, t_symbol *defaultcommand, t_symbol *navkey,
                           long count, t_atom *names);
/* Menus are given by name, as count atoms; jmenubar_addmenu is the form for a menu already held by
   pointer. */
ZEK_API t_jmenubar *jmenubar_new(t_symbol *name, long count, t_atom *names);
ZEK_API void jmenubar_addmenu(t_jmenubar *bar, t_jmenu *menu);
ZEK_API t_jtoolbar *jtoolbar_new(t_symbol *name, long count, t_atom *names);
ZEK_API long jtoolbar_appendcommand(t_jtoolbar *toolbar, t_symbol *name);
ZEK_API void jmenu_command_setid(t_symbol *name, long id);

ZEK_API t_jmenuitem *jmenu_add(t_jmenu *menu, t_jcommand *command);
ZEK_API t_jmenuitem *jmenu_addsubmenu(t_jmenu *menu, t_jmenu *submenu, t_jcommand *command);
ZEK_API void jmenu_addseparator(t_jmenu *menu);
ZEK_API long jmenu_addenum(t_jmenu *menu, t_jcommand *command, const char *text);
/* Does the work of jmenu_addenum with one more output, the item, for callers that go on to change
   it. */
ZEK_API long jmenu_addenum2(t_jmenu *menu, t_jcommand *command, const char *text, t_jmenuitem **item);
/* Takes the command as well as the menu, so one command's enumeration can be singled out in a menu
   shared with other commands. */
ZEK_API void jmenu_clearenums(t_jmenu *menu, t_jcommand *command);
ZEK_API void jmenu_clearcommands(t_jmenu *menu, t_jcommand *command);
ZEK_API void jmenu_checkitem(t_jmenu *menu, long index, long state);
ZEK_API void jmenu_enableitem(t_jmenu *menu, long index, long state);
ZEK_API void jmenu_markitem(t_jmenu *menu, long index, long mark);
ZEK_API void jcommand_setshortcut(t_jcommand *command, const char *text);

ZEK_API void jmenu_command_invalidate(t_symbol *name, t_jmenu *menu, t_object *owner);
ZEK_API void jmenu_enumerate_path(t_jmenu *menu, t_jcommand *command, short path, long flags,
                                  t_jmenu_filefilter filter, long typeflags, t_hashtab *table);
/* fn is asked for item after item with a rising index and ends the list by returning 0: answers of
   1, 1, 0 give two items. It gets data unchanged, and text is a bare buffer with no length, so fn
   has to keep its strings short. */
ZEK_API void jmenu_enumerate_data(t_jmenu *menu, t_jcommand *command, long ignored, t_jmenu_enumfn fn, void *data,
                                  t_hashtab *table);
/* Pass the same table that the enumeration was given, since the id is looked up in it; the table
   must therefore live as long as the menu's items can be chosen. */
ZEK_API long jmenu_enumerate_getfile(t_hashtab *table, long id, t_fourcc *type, char *filename, short *path,
                                     t_object **data);
ZEK_API void jmenu_enumerate_symbolarray(t_jmenu *menu, t_jcommand *command, long count, t_symbol **texts,
                                         long *ids);
ZEK_API void jcommand_watchpath(t_jcommand *command, short path, t_object *data);
ZEK_API t_jmenuitem *jmenu_getitemformenuindex(long menuidindex, t_jmenuitem **item);
ZEK_API void jmenu_delete(t_jmenu *menu);

/* state, processing, pop-ups */
ZEK_API long jmenu_command_enable(t_symbol *name, long state);
ZEK_API void jcommand_enable(t_jcommand *command, long state);
ZEK_API long jmenu_command_enableall_fortarget(t_symbol *target, long state);
ZEK_API long jmenu_command_setstate(t_symbol *name, long state);
/* The state arrives through the pointer; the returned long is the result of the call and must not
   be read as the state. */
ZEK_API long jmenu_command_getstate(t_symbol *name, long *state);
ZEK_API long jmenu_command_settext(t_symbol *name, const char *text);
ZEK_API long jmenu_command_invert(t_symbol *name, long state);
ZEK_API long jcommand_getenable(t_jcommand *command, t_object *target);
ZEK_API void jmenu_updatecommand(t_jmenuitem *item, t_object *target);
ZEK_API long jmenu_process(long id, t_object *window);
ZEK_API long jmenu_command_process(t_jcommand *command, long id, t_object *window);
/* commandname is a symbol, not a t_jcommand pointer, unlike the menu argument beside it. */
ZEK_API long jmenu_popup(t_jmenu *menu, t_object *window, long x, long y, t_symbol *commandname);
ZEK_API t_object *jmenu_gettargetwind(void);
ZEK_API void jmenu_cleartargetwind(t_object *window);
ZEK_API void jcommand_showclue(t_jcommand *command, const char *text);
ZEK_API void jmenu_showcmdclue(long id);

ZEK_API void jtoolbar_funall(t_jtoolbar *toolbar, method fn, void *arg);
ZEK_API long jtoolbaritem_processclick(t_jtoolbaritem *item, t_object *window, long popup, long x, long y);
/* checked and enabled are separate outputs because an item can be checked and disabled at once;
   target is the object the question is asked for. */
ZEK_API long jtoolbaritem_getstatus(t_jtoolbaritem *item, t_object *target, long *checked, long *enabled);

ZEK_EXTERN_C_END

#endif
