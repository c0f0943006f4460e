/* Outside requests: open application, open documents, print documents
   and quit.  The signal handlers (and the loss of the display) only write
   the signal's number into a self-pipe; the quit itself runs on the main
   thread when the pipe is read.  The reply record is the one of the request being handled (null
   between requests).  Main thread, except the handlers. */
#include "app/outside_requests.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <juce_events/juce_events.h>

#include "app/loader.h"
#include "app/shell.h"
#include "platform/x11_loss.h"
#include "zek/zek_path.h"

extern char g_app_quitting;

namespace {

int s_pipe[2] = {-1, -1};
bool s_installed;
t_ae_reply *s_reply;

const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void on_signal(int sig) {
  int saved = errno;
  unsigned char b = (unsigned char)sig;
  if (s_pipe[1] >= 0) (void)!write(s_pipe[1], &b, 1);
  errno = saved;
}

/* A display that went away is a hang-up: the program quits as it does then. */
void on_display_lost() { on_signal(SIGHUP); }

bool make_pipe() {
  if (pipe2(s_pipe, O_CLOEXEC | O_NONBLOCK) == 0) return true;
  s_pipe[0] = s_pipe[1] = -1;
  return false;
}

/* A regular file, or a folder (which path_frompathname names only when
   it opens as a file: a bundle). */
bool holds_document(const char *full) {
  struct stat st;
  return stat(full, &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
}

/* One document through a step; the step answers 0 to end the request. */
typedef long (*t_docstep)(const char *name, short path);

long iterate(long count, const char *const *paths, t_ae_reply *reply, t_docstep step) {
  t_ae_reply *outer = s_reply;
  s_reply = reply;
  long result = 0;
  for (long i = 0; i < count && paths; i++) {
    const char *p = paths[i] ? paths[i] : "";
    char full[PATH_MAX];
    char name[ZEK_PATH_CHARS];
    short id = 0;
    /* what holds no document (a folder that is not a bundle, a pipe, a
       device) is refused as a missing file is, and a pipe is never
       waited on */
    if (!*p || !realpath(p, full) || !holds_document(full) || path_frompathname(full, &id, name) != 0 || !*name) {
      printf("Zek: unable to open [%s]\n", p);
      fflush(stdout);
      char text[AE_REPLY_TEXT];
      snprintf(text, sizeof text, "%s: error opening file", p);
      sysiac_returnerror(-1, text);
      result = -1;
      break;
    }
    if (!step(name, id)) {
      result = -1;
      break;
    }
  }
  s_reply = outer;
  return result;
}

long *s_opened; /* the documents that gave something to run, of the request being handled */

long open_step(const char *name, short path) {
  long opened = 0;
  long taken = dropload_opened(name, path, &opened);
  if (s_opened) *s_opened += opened;
  if (taken) return 1;
  char text[AE_REPLY_TEXT];
  snprintf(text, sizeof text, "%s: error opening file", name);
  sysiac_returnerror(-1, text);
  return 0;
}

long print_step(const char *, short) {
  bug("ae_printfs: jpatcher has to print");
  return 1;
}

}  // namespace

extern "C" long ae_init(void) {
  if (s_installed) return 0;
  if (!make_pipe()) return 1;
  long failed = 0;
  struct sigaction sa = {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : kSignals) failed |= sigaction(sig, &sa, nullptr) != 0;
  /* a write to a peer that has gone (the X server of a lost display, a
     closed pipe or socket) fails for its writer; it never ends the
     program before the quit the loss asks for */
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  failed |= sigaction(SIGPIPE, &ignore, nullptr) != 0;
  zek::platform::x11_set_losthook(on_display_lost);
  s_installed = true;
  /* the toolkit's loop reads the pipe when it runs; tests call ae_poll */
  if (juce::MessageManager::getInstanceWithoutCreating())
    juce::LinuxEventLoop::registerFdCallback(s_pipe[0], [](int) { ae_poll(); });
  return failed;
}

extern "C" int ae_signalfd(void) { return s_pipe[0]; }

extern "C" void ae_poll(void) {
  if (s_pipe[0] < 0) return;
  unsigned char b[16];
  ssize_t n;
  while ((n = read(s_pipe[0], b, sizeof b)) > 0 || (n < 0 && errno == EINTR)) {
    for (ssize_t i = 0; i < n; i++) ae_quit();
  }
}

extern "C" long ae_openapplication(void) { return 0; }

extern "C" long ae_opendocuments(long count, const char *const *paths, t_ae_reply *reply) {
  return ae_opendocuments_counted(count, paths, reply, nullptr);
}

extern "C" long ae_opendocuments_counted(long count, const char *const *paths, t_ae_reply *reply, long *opened) {
  long *outer = s_opened;
  if (opened) *opened = 0;
  s_opened = opened;
  long result = iterate(count, paths, reply, open_step);
  s_opened = outer;
  return result;
}

extern "C" long ae_printdocuments(long count, const char *const *paths, t_ae_reply *reply) {
  return iterate(count, paths, reply, print_step);
}

extern "C" long ae_quit(void) {
  wind_quit();
  return g_app_quitting ? 0 : AE_USER_CANCELED;
}

extern "C" long sysiac_returnerror(long code, const char *text) {
  if (!s_reply) return 0;
  snprintf(s_reply->ar_errs, sizeof s_reply->ar_errs, "%s", text ? text : "");
  s_reply->ar_errn = (int16_t)code;
  s_reply->ar_haserror = 1;
  return 1;
}

extern "C" long sysiac_returntext(const char *text) {
  if (!s_reply) return 0;
  snprintf(s_reply->ar_text, sizeof s_reply->ar_text, "%s", text ? text : "");
  s_reply->ar_hastext = 1;
  return 1;
}
