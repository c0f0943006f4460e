/* The application: the toolkit application class whose initialise runs
   the start-up and installs the event-loop timer, the "zekapplication"
   object (nested run loops for the message debugger, the timer, which it
   reinstalls when the zek object's "eventinterval" changes), the command
   line, and the shutdown.  Main thread.  Without a display the toolkit's
   loop runs headless: nothing here asks for a window.  The timer keeps
   its interval while anything is due and stops when a tick finds the
   scheduler at rest; whatever makes something due starts it again, so an
   idle program does not wake a thousand times a second. */
#include "app/application.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/outside_requests.h"
#include "app/shell.h"
#include "app/startup.h"
#include "app/zek_object.h"
#include "kernel/objects/class_pending.h"
#include "graphics/desktop/jdesktop_internal.h"
#include "graphics/text/typefaces.h"
#include "zek/zek_patcherview.h"
#include "app/startupfolders.h"
#include "zek/zek.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_menubar.h"
#include "zek/zek_jwind.h"
#include "app/gui_dialogs.h"
#include "platform/x11_clipboard.h"
#include "platform/x11_loss.h"
#include "scheduling/schedrest.h"


namespace {

/* ---- the toolkit's services ------------------------------------------------ */

class EventLoopTimer;
EventLoopTimer *s_looptimer; /* the installed one; main thread */

class EventLoopTimer : public juce::Timer {
 public:
  EventLoopTimer(int first, int interval) : interval_(interval) {
    s_looptimer = this;
    startTimer(first);
  }
  ~EventLoopTimer() override {
    stopTimer();
    if (s_looptimer == this) s_looptimer = nullptr;
  }
  void timerCallback() override {
    if (getTimerInterval() != interval_) startTimer(interval_);
    zek_tick();
    if (sched_rest()) stopTimer();
  }
  void wake() {
    if (!isTimerRunning()) startTimer(interval_);
  }

 private:
  int interval_;
};

void wake_looptimer() {
  if (s_looptimer) s_looptimer->wake();
}

/* Any thread: the rest ended. */
void loop_wakehook() {
  auto *mm = juce::MessageManager::getInstanceWithoutCreating();
  if (!mm) return;
  if (mm->isThisTheMessageThread()) wake_looptimer();
  else juce::MessageManager::callAsync(wake_looptimer);
}

void *toolkit_timer_install(double first_ms, double interval_ms) {
  sched_setwakehook(loop_wakehook);
  return new EventLoopTimer(juce::jmax(1, (int)first_ms), juce::jmax(1, (int)interval_ms));
}
void toolkit_timer_remove(void *t) { delete (EventLoopTimer *)t; }
long toolkit_dispatch() {
  auto *mm = juce::MessageManager::getInstanceWithoutCreating();
  return mm && mm->runDispatchLoopUntil(1) ? 1 : 0;
}
void toolkit_quit() {
  if (auto *app = juce::JUCEApplicationBase::getInstance()) app->quit();
}

const t_zek_app_platform kToolkit = {toolkit_timer_install, toolkit_timer_remove, toolkit_dispatch, toolkit_quit};
const t_zek_app_platform *s_platform = &kToolkit;

/* ---- the "zekapplication" object ------------------------------------------- */

struct t_zekapplication {
  t_object ob;
  int32_t depth; /* nested run loops now active */
  void *timer;
};

t_class *s_app_class;
t_zekapplication *s_app;

long app_run(t_zekapplication *x) {
  int32_t mine = ++x->depth;
  while (x->depth == mine && s_platform->dispatch()) {
  }
  return 0;
}

void app_quitmsg(t_zekapplication *x, long final) {
  if (x->depth > 0) x->depth--;
  else if (final) s_platform->quit();
}

void app_notify(t_zekapplication *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (msg != gensym("attr_modified") || !sender || sender != (void *)zek_object() || !data) return;
  t_symbol *name = (t_symbol *)object_method(data, gensym("getname"));
  if (name == gensym("eventinterval")) zekapplication_installtimer((t_object *)x);
}

/* ---- the command line ---------------------------------------------------------- */

char *s_commandline;

std::string trimmed(const char *text) {
  std::string s = text ? text : "";
  size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
  s = b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return s;
}

/* ---- the toolkit application ------------------------------------------------- */

void (*s_started)(void);

bool open_commandline(long argc, const char **argv);

class ZekApplication : public juce::JUCEApplication {
 public:
  const juce::String getApplicationName() override { return "Zek/Plx Runtime"; }
  const juce::String getApplicationVersion() override { return {}; }
  bool moreThanOneInstanceAllowed() override { return true; }

  void initialise(const juce::String &) override {
    juce::StringArray args = getCommandLineParameterArray();
    /* the command line is always kept (there is no older system to skip) */
    if (!args.isEmpty()) {
      juce::String line = args.joinIntoString(" ");
      s_commandline = strdup(line.toRawUTF8());
      printf("cmd line %s\n", s_commandline);
      fflush(stdout);
    }
    /* before any font is measured: the toolkit's own typeface look-up opens
       every font file.  Without a display no look-and-feel is made: the
       toolkit's desktop, which it needs, first asks a child process for
       the theme and waits for it */
    if (zek::desktop_x_display()) {
      zek::installTypefaceLookAndFeel();
    } else {
      zek::installTypefaceLookup();
      zek::desktop_defer_views(true);
    }
    if (zek_startup() != 0) {
      quit();
      return;
    }
    t_object *app = zekapplication_new();
    if (s_started) s_started();
    zekapplication_installtimer(app);
    std::vector<std::string> keep;
    for (const juce::String &a : args) keep.push_back(a.toStdString());
    std::vector<const char *> argv;
    for (const std::string &s : keep) argv.push_back(s.c_str());
    /* headless, nothing else could ever give this run work: it would only
       sit idle, so it ends and says it failed */
    if (open_commandline((long)argv.size(), argv.data()) && !zek::desktop_x_display()) {
      error("zekruntime: the first document did not open and there is no display; ending");
      zek_setexitstatus(1);
      quit();
    }
  }

  void anotherInstanceStarted(const juce::String &line) override {
    processCommandLine(juce::StringArray::fromTokens(line, true));
  }

  void systemRequestedQuit() override {
    if (t_object *z = gensym("zek")->s_thing) typedmess(z, gensym("quit"), 0, nullptr);
  }

  void shutdown() override {
    if (s_app) zekapplication_removetimer((t_object *)s_app);
    zek_shutdown();
  }

  void processCommandLine(const juce::StringArray &args) {
    std::vector<std::string> keep;
    for (const juce::String &a : args) keep.push_back(a.toStdString());
    std::vector<const char *> argv;
    for (const std::string &s : keep) argv.push_back(s.c_str());
    zek_processcommandline((long)argv.size(), argv.data());
  }
};

juce::JUCEApplicationBase *make_application() { return new ZekApplication(); }

/* ---- application events ------------------------------------------------------ */

/* Focus moving into or out of our windows stands for activation.  Moving
   from one of our windows to another passes through no focus at all (a
   click on an unfocused window's menu bar drops its menu just then), so
   the going is believed only when the focus has not come back shortly. */
void windows_changed();

class FocusWatch : public juce::FocusChangeListener, private juce::Timer {
 public:
  void globalFocusChanged(juce::Component *focused) override {
    windows_changed();
    if (focused || ours_focused()) {
      stopTimer();
      set_active(true);
    } else if (active_) {
      startTimer(150);
    }
  }

 private:
  static bool ours_focused() {
    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
      if (juce::ComponentPeer::getPeer(i)->isFocused()) return true;
    return false;
  }
  void timerCallback() override {
    stopTimer();
    set_active(juce::Component::getCurrentlyFocusedComponent() != nullptr || ours_focused());
  }
  void set_active(bool active) {
    if (active == active_) return;
    active_ = active;
    if (active) sched_resume();
    else {
      sched_suspend();
      jwind_close_temporaries();
    }
  }
  bool active_ = false;
};

FocusWatch *s_focus;

/* A window of ours that the user can see or bring back: menus, tooltips
   and other temporary windows do not count, minimised ones do. */
bool any_window_shown() {
  auto &desk = juce::Desktop::getInstance();
  for (int i = 0; i < desk.getNumComponents(); i++) {
    auto *c = desk.getComponent(i);
    auto *peer = c ? c->getPeer() : nullptr;
    if (peer && c->isVisible() && !(peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary)) return true;
  }
  return false;
}

/* Here every menu lives in a window, so a program with none left could
   only be ended by a signal: once the last window has gone it quits as
   "quit" does, asking about dirty documents first.  Only the going of the
   last window counts, so a refused quit, which shows its window again,
   waits for the next.  The windows tell of their showing, hiding and
   going, and focus moves stand for the toolkit's own windows; the count
   is taken once the change has settled. */
class LastWindowWatch : public juce::AsyncUpdater {
 public:
  LastWindowWatch() { triggerAsyncUpdate(); }
  void handleAsyncUpdate() override {
    if (any_window_shown()) {
      seen_ = true;
      return;
    }
    if (!seen_) return;
    seen_ = false;
    if (t_object *z = gensym("zek")->s_thing) typedmess(z, gensym("quit"), 0, nullptr);
  }

 private:
  bool seen_ = false;
};

LastWindowWatch *s_lastwindow;

void windows_changed() {
  if (s_lastwindow) s_lastwindow->triggerAsyncUpdate();
}

}  // namespace

extern "C" void zekapplication_setplatform(const t_zek_app_platform *p) { s_platform = p ? p : &kToolkit; }

extern "C" t_object *zekapplication_new(void) {
  if (s_app) return (t_object *)s_app;
  if (!s_app_class) {
    t_class *c = class_new("zekapplication", nullptr, nullptr, sizeof(t_zekapplication), nullptr, 0);
    if (!c) return nullptr;
    class_addmethod(c, (method)app_run, "run", 0);
    class_addmethod(c, (method)app_quitmsg, "quit", ATOM_LONG_DEFAULT, 0);
    class_addmethod(c, (method)app_notify, "notify", ATOM_UNTYPED, 0);
    class_register(gensym("nobox"), c);
    s_app_class = c;
  }
  s_app = (t_zekapplication *)object_alloc(s_app_class);
  if (!s_app) return nullptr;
  s_app->depth = 0;
  s_app->timer = nullptr;
  gensym("zekapplication")->s_thing = (t_object *)s_app;
  if (t_zek *z = zek_object()) object_attach_byptr(s_app, z);
  return (t_object *)s_app;
}

extern "C" t_object *zekapplication_get(void) { return (t_object *)s_app; }

extern "C" long zekapplication_depth(t_object *x) { return x ? ((t_zekapplication *)x)->depth : 0; }

extern "C" void *zekapplication_timer(t_object *x) { return x ? ((t_zekapplication *)x)->timer : nullptr; }

extern "C" void zekapplication_removetimer(t_object *x) {
  t_zekapplication *a = (t_zekapplication *)x;
  if (!a || !a->timer) return;
  s_platform->timer_remove(a->timer);
  a->timer = nullptr;
}

extern "C" void zekapplication_installtimer(t_object *x) {
  t_zekapplication *a = (t_zekapplication *)x;
  if (!a) return;
  zekapplication_removetimer(x);
  long n = zek_object() ? object_attr_getlong(zek_object(), gensym("eventinterval")) : (long)ZEK_EVENTINTERVAL_DEFAULT;
  if (n <= 0) n = 1;
  a->timer = s_platform->timer_install(1.0, (double)n);
}

extern "C" const char *zek_commandline(void) { return s_commandline; }

/* The arguments are one open-documents request: the first that cannot be
   opened ends it, with its error in the reply. */
namespace {

/* true when the first document named could not be opened */
bool open_commandline(long argc, const char **argv) {
  std::vector<std::string> names;
  for (long i = 0; i < argc; i++) {
    if (!argv[i]) continue;
    if (!strcmp(argv[i], "/sms")) {
      i++;
      continue;
    }
    names.push_back(trimmed(argv[i]));
  }
  if (names.empty()) return false;
  std::vector<const char *> paths;
  for (const std::string &n : names) paths.push_back(n.c_str());
  /* the first alone, then the rest: the same request, which stops at the
     first failure, but it tells whether anything opened at all */
  t_ae_reply reply = {};
  /* the loader answers "taken" for a patcher file that gave no patcher:
     what counts is whether something came out */
  long opened = 0;
  bool first_failed = ae_opendocuments_counted(1, paths.data(), &reply, &opened) != 0 || opened == 0;
  long failed = reply.ar_haserror;
  /* headless, that ends the run: the others are not opened */
  bool ending = first_failed && !zek::desktop_x_display();
  if (!failed && !ending && paths.size() > 1) failed = ae_opendocuments((long)paths.size() - 1, paths.data() + 1, &reply);
  if (failed && reply.ar_haserror) error("%s", reply.ar_errs);
  return first_failed;
}

}  // namespace

extern "C" void zek_processcommandline(long argc, const char **argv) { open_commandline(argc, argv); }

extern "C" int zek_app_main(int argc, char **argv, void (*started)(void)) {
  s_started = started;
  /* our own connections first: the desktop's makes the atoms the toolkit
     expects; the clipboard's opens before any window, since one opened at
     the first paste check while the server goes away ends us inside Xlib */
  if (zek::desktop_x_display()) zek::platform::sysclip_open();
  juce::JUCEApplicationBase::createInstance = &make_application;
  return juce::JUCEApplicationBase::main(argc, (const char **)argv);
}

/* ---- steps and entry points of this module ---------------------------------- */

extern "C" void app_setup(void) {
  if (s_focus || !zek::desktop_x_display()) return;
  /* the toolkit's own connection too: its loss ends the main loop instead */
  zek::platform::x11_outlive_toolkit_loss();
  zek::gui_dialogs_install();
  s_focus = new FocusWatch();
  juce::Desktop::getInstance().addFocusChangeListener(s_focus);
  s_lastwindow = new LastWindowWatch();
  zek::desktop_set_windows_changed_hook(windows_changed);
}

/* The message debugger leaves its nested loop through this. */
extern "C" void app_quit(void) {
  if (s_app && s_app->depth > 0) app_quitmsg(s_app, 0);
}

extern "C" void kernel_init(void) {
  ae_init();
  /* it loads the bundle's collective only in single-application mode */
  single_checkappforfiles();
}

extern "C" void internals_initclass(void) {
  menubar_initclass();
  patcherview_initclass();
  /* a run without a window never makes one: built on its first look-up */
  zek::class_pending_add(gensym("nobox"), gensym("jwind"), jwind_initclass);
}

namespace {
long s_plug_options[3];
}

extern "C" void plug_setoptions(long a, long b, long c) {
  s_plug_options[0] = (int32_t)a;
  s_plug_options[1] = (int32_t)b;
  s_plug_options[2] = (int32_t)c;
}

extern "C" void plug_getoptions(long *a, long *b, long *c) {
  if (a) *a = s_plug_options[0];
  if (b) *b = s_plug_options[1];
  if (c) *c = s_plug_options[2];
}

extern "C" void plug_init(void) {}
extern "C" void plug_free(void) {}

/* The debug-settings object these would record into is never made. */
extern "C" long zekdebug_setformat(void *, const char *, ...) { return 0; }
extern "C" long zekdebug_setparse(void *, const char *) { return 0; }
extern "C" long zekdebug_isenabled(void) { return 0; }

/* Font selection from our own font panel: name (any encoding), size and
   16-bit colour channels; each part may be absent. */
extern "C" void app_fontselection(const char *name, long length, const double *size, const unsigned short *rgb) {
  t_zek *z = zek_object();
  if (!z) return;
  if (name) {
    if (length < 0) length = (long)strlen(name);
    long ascii = 0;
    t_symbol *enc = charset_whichencoding(name, length, &ascii);
    std::string utf8;
    if (enc == gensym("utf-8")) utf8.assign(name, (size_t)length);
    else if (t_object *conv = (t_object *)object_new(gensym("nobox"), gensym("charset_converter"), enc, gensym("utf-8"))) {
      char *out = nullptr;
      long outlen = 0;
      if (object_method(conv, gensym("convert"), name, length, &out, &outlen) == 0 && out) utf8.assign(out, (size_t)outlen);
      sysmem_freeptr(out);
      object_free(conv);
    }
    object_attr_setsym(z, gensym("fontpanelfontname"), gensym(utf8.c_str()));
  }
  if (size) object_attr_setfloat(z, gensym("fontpanelfontsize"), (float)*size);
  if (rgb) {
    double c[4] = {rgb[0] / 65535., rgb[1] / 65535., rgb[2] / 65535., 1.};
    object_attr_setdouble_array(z, gensym("fontpanelfontcolor"), 4, c);
  }
}
