/* Keyboard state, the key entry points that feed the key and keyup boxes,
   the strictly increasing tick count, pointer moves, and the legacy cursor
   and drawing calls that only post a line.  The key map is read from the
   display's keyboard (all keys up without one) unless a test installed a
   source.  Key functions may be called from any thread. */
#include <atomic>
#include <cstring>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "app/keys.h"
#include "app/shell.h"
#include "graphics/desktop/jdesktop_calls.h"
#include "zek/zek_bitwrap.h"
#include "zek/zek_jdesktop.h"
#include "zek/zek_keyboard.h"
#include "zek/zek_qd.h"

namespace {

enum {
  VK_PERIOD = 47,
  VK_COMMAND = 55,
  VK_SHIFT = 56,
  VK_CAPSLOCK = 57,
  VK_OPTION = 58,
  VK_CONTROL = 59,
};

/* Legacy virtual key codes of the keys that have one here; Ctrl is command,
   Alt option and Super control, either side. */
struct KeyCode {
  KeySym sym;
  unsigned char code;
};
const KeyCode kKeyCodes[] = {
    {XK_a, 0},          {XK_s, 1},          {XK_d, 2},          {XK_f, 3},           {XK_h, 4},
    {XK_g, 5},          {XK_z, 6},          {XK_x, 7},          {XK_c, 8},           {XK_v, 9},
    {XK_b, 11},         {XK_q, 12},         {XK_w, 13},         {XK_e, 14},          {XK_r, 15},
    {XK_y, 16},         {XK_t, 17},         {XK_1, 18},         {XK_2, 19},          {XK_3, 20},
    {XK_4, 21},         {XK_6, 22},         {XK_5, 23},         {XK_equal, 24},      {XK_9, 25},
    {XK_7, 26},         {XK_minus, 27},     {XK_8, 28},         {XK_0, 29},          {XK_bracketright, 30},
    {XK_o, 31},         {XK_u, 32},         {XK_bracketleft, 33}, {XK_i, 34},        {XK_p, 35},
    {XK_Return, 36},    {XK_l, 37},         {XK_j, 38},         {XK_apostrophe, 39}, {XK_k, 40},
    {XK_semicolon, 41}, {XK_backslash, 42}, {XK_comma, 43},     {XK_slash, 44},      {XK_n, 45},
    {XK_m, 46},         {XK_period, VK_PERIOD}, {XK_Tab, 48},   {XK_space, 49},      {XK_grave, 50},
    {XK_BackSpace, 51}, {XK_Escape, 53},    {XK_Control_L, VK_COMMAND}, {XK_Control_R, VK_COMMAND},
    {XK_Shift_L, VK_SHIFT}, {XK_Shift_R, VK_SHIFT}, {XK_Caps_Lock, VK_CAPSLOCK},
    {XK_Alt_L, VK_OPTION},  {XK_Alt_R, VK_OPTION},  {XK_Super_L, VK_CONTROL}, {XK_Super_R, VK_CONTROL},
};

std::atomic<zek_keymap_source> s_keysource{nullptr};
std::atomic<long (*)(void)> s_ticksource{nullptr};
std::atomic<uint32_t> s_lasttick{0};
std::atomic<void (*)(long)> s_menubarhook{nullptr};
bool s_menubar_visible = true;

void display_keymap(unsigned char map[16]) {
  Display *dpy = (Display *)zek::desktop_x_display();
  if (!dpy) return;
  char keys[32];
  XQueryKeymap(dpy, keys);
  for (const KeyCode &k : kKeyCodes) {
    unsigned kc = XKeysymToKeycode(dpy, k.sym);
    if (kc && kc < 256 && (keys[kc / 8] & (1 << (kc % 8)))) map[k.code / 8] |= (unsigned char)(1 << (k.code % 8));
  }
}

bool down(const unsigned char map[16], int code) { return (map[code / 8] >> (code % 8)) & 1; }

bool key_down(int code) {
  unsigned char map[16];
  InterruptGetKeys(map);
  return down(map, code);
}

/* ---- feeding the key boxes --------------------------------------------------- */

typedef long (*t_keylistener)(long key, long code, long modifiers, long portable);

long feed(t_symbol *listener, t_outlet *keyout, t_outlet *codeout, t_outlet *modout, t_outlet *portout, long key,
          long code, long modifiers, long portable) {
  if (t_object *f = listener->s_thing) ((t_keylistener)(void *)f)(key, code, modifiers, portable);
  if (!keyout && !codeout && !modout && !portout) return 0;
  /* a repeated key reaches no box */
  if (modifiers & 512) return 1;
  if (portout) outlet_int(portout, portable);
  if (modout) outlet_int(modout, zek_keymodifiers(modifiers));
  if (codeout && code != -1) outlet_int(codeout, code);
  if (keyout && key != 0) outlet_int(keyout, key);
  return 1;
}

}  // namespace

extern "C" void zek_keymap_setsource(zek_keymap_source fn) { s_keysource.store(fn); }

extern "C" void InterruptGetKeys(unsigned char map[16]) {
  memset(map, 0, 16);
  if (zek_keymap_source src = s_keysource.load()) src(map);
  else display_keymap(map);
}

extern "C" short IsKeyDown(short code) { return code >= 0 && code < 128 && key_down(code) ? 1 : 0; }
extern "C" long CmdKeyDown(void) { return key_down(VK_COMMAND) ? KEY_MOD_COMMAND : 0; }
extern "C" long ShiftKeyDown(void) { return key_down(VK_SHIFT) ? KEY_MOD_SHIFT : 0; }
extern "C" long AlphaLockDown(void) { return key_down(VK_CAPSLOCK) ? KEY_MOD_CAPSLOCK : 0; }
extern "C" long OptionKeyDown(void) { return key_down(VK_OPTION) ? KEY_MOD_OPTION : 0; }
extern "C" long CtrlKeyDown(void) { return key_down(VK_CONTROL) ? KEY_MOD_CONTROL : 0; }

extern "C" short CurrentOptionKeysDown(void) {
  unsigned char map[16];
  InterruptGetKeys(map);
  long m = 0;
  if (down(map, VK_COMMAND)) m += KEY_MOD_COMMAND;
  if (down(map, VK_SHIFT)) m += KEY_MOD_SHIFT;
  if (down(map, VK_CAPSLOCK)) m += KEY_MOD_CAPSLOCK;
  if (down(map, VK_OPTION)) m += KEY_MOD_OPTION;
  if (down(map, VK_CONTROL)) m += KEY_MOD_CONTROL;
  return (short)m;
}

extern "C" long AnyKeyDown(void) {
  unsigned char map[16];
  InterruptGetKeys(map);
  for (int i = 0; i < 16; i++)
    if (map[i]) return 1;
  return 0;
}

/* Command-period: among codes 32 to 63 exactly those two are down. */
extern "C" long CmdPeriodDown(void) {
  unsigned char map[16];
  InterruptGetKeys(map);
  uint32_t group = (uint32_t)map[4] | (uint32_t)map[5] << 8 | (uint32_t)map[6] << 16 | (uint32_t)map[7] << 24;
  uint32_t want = 1u << (VK_PERIOD - 32) | 1u << (VK_COMMAND - 32);
  return group == want ? 1 : 0;
}

extern "C" void zek_ticksource_set(long (*fn)(void)) { s_ticksource.store(fn); }

extern "C" uint32_t UniqueTickCount(void) {
  long (*src)(void) = s_ticksource.load();
  uint32_t now = (uint32_t)(src ? src() : systime_ticks());
  uint32_t last = s_lasttick.load(std::memory_order_relaxed);
  uint32_t r = now > last ? now : last + 1;
  s_lasttick.store(r, std::memory_order_relaxed);
  return r;
}

extern "C" void movecursor(long packed) {
  long x = (int16_t)((uint32_t)packed >> 16), y = (int16_t)((uint32_t)packed & 0xFFFF);
  jmouse_setposition_global(x, y);
}

extern "C" void MoveMouseTo(const Point *p) {
  if (!p) return;
  movecursor((long)((uint32_t)(uint16_t)p->h << 16 | (uint16_t)p->v));
}

extern "C" void MoveToCenter(const Rect *r) {
  if (!r) return;
  /* halves round toward minus infinity */
  auto half = [](long d) { return d >= 0 ? d / 2 : -((1 - d) / 2); };
  jmouse_setposition_global(r->left + half((long)r->right - r->left), r->top + half((long)r->bottom - r->top));
}

extern "C" void zek_menubar_sethook(void (*show)(long)) { s_menubarhook.store(show); }

extern "C" long zek_menubar_isvisible(void) { return s_menubar_visible; }

extern "C" void ToggleMenuBar(short show) {
  if ((show != 0) == s_menubar_visible) return;
  s_menubar_visible = show != 0;
  if (void (*hook)(long) = s_menubarhook.load()) hook(show != 0);
}

/* The toolkit has no "is an event waiting" query; the start-up's three
   questions have nothing to ask. */
extern "C" void EventStartHack(void) {}

#define NOT_SUPPORTED(fn) \
  extern "C" void fn(void) { bug(#fn ": not supported"); }
NOT_SUPPORTED(arrowcursor)
NOT_SUPPORTED(waitcursor)
NOT_SUPPORTED(editcursor)
NOT_SUPPORTED(handcursor)
NOT_SUPPORTED(crosscursor)
NOT_SUPPORTED(pencilcursor)
NOT_SUPPORTED(blankcursor)
NOT_SUPPORTED(fourgrowcursor)
NOT_SUPPORTED(twogrowcursor)
NOT_SUPPORTED(diaggrowcursor)
NOT_SUPPORTED(nocursor)
#undef NOT_SUPPORTED

extern "C" void wind_setcursor(short shape) {
  static void (*const kShapes[])(void) = {arrowcursor,  waitcursor,  editcursor,     handcursor,    crosscursor,
                                          pencilcursor, blankcursor, fourgrowcursor, twogrowcursor, diaggrowcursor};
  if (shape >= 1 && shape <= 10) kShapes[shape - 1]();
}

extern "C" void plug_setloopfun(void) { bug("plug_setloopfun: no longer supported in zek 5."); }
extern "C" void drawstr(void) { bug("drawstr: no longer supported"); }
extern "C" void inspector_open(t_object *x) { object_post(x, "inspector_open() no longer supported"); }
extern "C" void GWorldFromPict(void) {}
extern "C" void hilite_clearall(void) {}
extern "C" void hilite_settarget(void) {}
extern "C" void notify_free(t_object *) {}
extern "C" void StartCursorCheckTask(void) {}
extern "C" void StopCursorCheckTask(void) {}
extern "C" void CursorVBL(void) {}
extern "C" void CallCrsr(void) {}

extern "C" t_bitwrap_pixmap *CopyFromGWorld(t_bitwrap_gworld *world, void *) { return world ? world->pixmap : nullptr; }

/* ---- key entry points ---------------------------------------------------------- */

extern "C" long zek_keymodifiers(long bits) {
  long m = 0;
  if (bits & 1) m += KEY_MOD_COMMAND;
  if (bits & 2) m += KEY_MOD_SHIFT;
  if (bits & 256) m += KEY_MOD_CAPSLOCK;
  if (bits & 8) m += KEY_MOD_OPTION;
  if (bits & 4) m += KEY_MOD_CONTROL;
  return m;
}

extern "C" long zek_unicodekeydown(long key, long code, long modifiers, long portable) {
  return feed(gensym("##keylistener##"), g_key_keyout, g_key_codeout, g_key_modout, g_key_picodeout, key, code,
              modifiers, portable);
}

extern "C" long zek_unicodekeyup(long key, long code, long modifiers, long portable) {
  return feed(gensym("##keyuplistener##"), g_keyup_keyout, g_keyup_codeout, g_keyup_modout, g_keyup_picodeout, key,
              code, modifiers, portable);
}

extern "C" long plug_dokey(long key, long, long modifiers) {
  if (!g_key_keyout && !g_key_codeout && !g_key_modout) return 0;
  if (g_key_modout) outlet_int(g_key_modout, modifiers);
  if (g_key_codeout) outlet_int(g_key_codeout, 255);
  if (g_key_keyout) outlet_int(g_key_keyout, key & 0xFF);
  return 1;
}
