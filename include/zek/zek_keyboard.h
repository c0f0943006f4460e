/* The key and keyup boxes: every box of a class hangs on four shared
   outlets that belong to no object; the application's key dispatch sends
   a key's codes to them (platform-independent code, modifiers, platform
   code unless -1, character unless 0).  Null until the first box.
   Defined in libzekhost. */
#ifndef ZEK_KEYBOARD_H
#define ZEK_KEYBOARD_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

struct outlet;

ZEK_API extern struct outlet *g_key_keyout, *g_key_codeout, *g_key_modout, *g_key_picodeout;
ZEK_API extern struct outlet *g_keyup_keyout, *g_keyup_codeout, *g_keyup_modout, *g_keyup_picodeout;

/* Modifier bits of the modifier word. */
enum {
  KEY_MOD_COMMAND = 256,
  KEY_MOD_SHIFT = 512,
  KEY_MOD_CAPSLOCK = 1024,
  KEY_MOD_OPTION = 2048,
  KEY_MOD_CONTROL = 4096
};

ZEK_API void key_initclass(void);
ZEK_API void keyup_initclass(void);
ZEK_API void *key_new(void);
ZEK_API void *keyup_new(void);

/* The keyboard state, the key entry points of a plug-in host and the
   cursor. */
ZEK_API short IsKeyDown(short code);
ZEK_API long CmdKeyDown(void);
ZEK_API long ShiftKeyDown(void);
ZEK_API long OptionKeyDown(void);
ZEK_API long CtrlKeyDown(void);
ZEK_API short CurrentOptionKeysDown(void);
ZEK_API long AnyKeyDown(void);
ZEK_API long zek_unicodekeydown(long key, long code, long modifiers, long portable);
ZEK_API long zek_unicodekeyup(long key, long code, long modifiers, long portable);
ZEK_API long plug_dokey(long key, long code, long modifiers);
ZEK_API void movecursor(long packed);
ZEK_API void wind_setcursor(short shape);

ZEK_EXTERN_C_END

#endif
