/* File watchers.  One inotify thread serves every watcher: a change in a
   watched folder only sets the watchers' queue elements, so the date
   comparison and the owner's "filechanged" run on the main thread, and
   several changes before the queue runs give one check. */
#include "zek/zek.h"
#include "zek/zek_filewatch.h"
#include "files/paths/pathname_private.h"
#include "kernel/objects/method_cast.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {
// What is watched is w_name inside the folder w_path, or the folder itself when w_name is empty.
// w_moddate holds the newest date already accounted for, and a check reports only dates above it.
// The hub keeps bare pointers to these objects, so one must be unsubscribed before it is freed.
struct t_filewatcher {
  t_object w_ob;
  t_object *w_owner;
  t_atom_long w_started;
  short w_path;
  char w_name[2048];
  uint32_t w_moddate;
  t_clock *w_clock;
  t_qelem *w_qelem;
  int w_sub; /* the inotify watch, or 0 */
  t_object *w_spy;
};

t_class *s_class;
bool s_searched, s_unavailable;

/* The change subscription: inotify watches of folders, each shared by
   every watcher of that folder.  Lives for the process; its thread is
   ended at exit. */
struct Hub {
  // Guards by_watch and the first-time setup. The thread reads fd and wake without it, which works
  // because both are set before the thread is created.
  std::mutex m;
  int fd = -1;
  int wake[2] = {-1, -1}; /* written once, at exit, to end the thread */
  pthread_t thread;
  pid_t owner = 0; /* a forked child has no such thread to end */
  std::unordered_map<int, std::vector<t_filewatcher *>> by_watch;
};
// Never deleted, so the thread and watchers freed late in the process still find it whole.
Hub &hub() {
  static Hub *h = new Hub;
  return *h;
}

// Covers files replaced as well as rewritten: a program that saves to a temporary file and renames
// it over the old one shows up as IN_MOVED_TO.
constexpr uint32_t FOLDER_CHANGES = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_MODIFY |
                                    IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

void *hub_thread(void *) {
  Hub &h = hub();
  // Events are read in place through a struct pointer, so the buffer needs the struct's alignment.
  alignas(struct inotify_event) char buf[16384];
  for (;;) {
    struct pollfd p[2] = {{h.fd, POLLIN, 0}, {h.wake[0], POLLIN, 0}};
    if (poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return nullptr;
    }
    if (p[1].revents) return nullptr;
    ssize_t n = read(h.fd, buf, sizeof buf);
    // The descriptor is non-blocking, so a read with nothing to give returns -1 here and the loop
    // goes back to poll.
    if (n <= 0) continue;
    // Held while the queue elements are set, so a watcher cannot be unsubscribed and freed in the
    // middle of the loop.
    std::lock_guard<std::mutex> hold(h.m);
    for (char *at = buf; at < buf + n;) {
      auto *e = (struct inotify_event *)at;
      // Records vary in length: a fixed header, then len bytes of file name. The name is not used,
      // so a change to any file in the folder wakes all its watchers and the date check sorts them
      // out.
      at += sizeof(struct inotify_event) + e->len;
      if (e->mask & IN_Q_OVERFLOW) {
        /* changes were lost: everyone checks */
        for (auto &w : h.by_watch)
          for (t_filewatcher *x : w.second) qelem_set(x->w_qelem);
        continue;
      }
      // Drops notices outside the mask, such as the IN_IGNORED that the kernel sends after a watch
      // is removed.
      if (!(e->mask & FOLDER_CHANGES)) continue;
      auto found = h.by_watch.find(e->wd);
      if (found == h.by_watch.end()) continue;
      for (t_filewatcher *x : found->second) qelem_set(x->w_qelem);
    }
  }
}

/* Ended and joined before the process ends: a thread left waiting in its
   poll while exit runs can be caught mid-call by the leak check's stop. */
void end_hub_thread() {
  Hub &h = hub();
  // A forked child inherits the exit handler but not the thread, so joining there would wait on
  // something that does not exist.
  if (h.owner != getpid()) return;
  (void)!write(h.wake[1], "x", 1);
  pthread_join(h.thread, nullptr);
}

/* The watch of a folder for a watcher: the watch number, or -errno. */
int subscribe(const char *folder, t_filewatcher *x) {
  Hub &h = hub();
  std::lock_guard<std::mutex> hold(h.m);
  // The first subscription sets up descriptor, pipe and thread. Each failure leaves fd at -1, so
  // the next call starts over.
  if (h.fd < 0) {
    int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd < 0) return -errno;
    if (pipe2(h.wake, O_CLOEXEC) != 0) {
      int err = errno;
      close(fd);
      return -err;
    }
    h.fd = fd;
    int err = pthread_create(&h.thread, nullptr, hub_thread, nullptr);
    if (err) {
      close(fd);
      close(h.wake[0]);
      close(h.wake[1]);
      h.fd = h.wake[0] = h.wake[1] = -1;
      // pthread_create returns its error number instead of setting errno.
      return -err;
    }
    h.owner = getpid();
    atexit(end_hub_thread);
  }
  // Adding a folder that is already watched returns its existing number, which is how several
  // watchers come to share one entry. IN_ONLYDIR makes the call fail for anything but a folder.
  // Numbers start at 1, leaving 0 free to mean none.
  int wd = inotify_add_watch(h.fd, folder, FOLDER_CHANGES | IN_ONLYDIR);
  if (wd < 0) return -errno;
  h.by_watch[wd].push_back(x);
  return wd;
}

/* After this no notice reaches the watcher. */
void unsubscribe(int wd, t_filewatcher *x) {
  Hub &h = hub();
  std::lock_guard<std::mutex> hold(h.m);
  auto found = h.by_watch.find(wd);
  if (found == h.by_watch.end()) return;
  auto &list = found->second;
  list.erase(std::remove(list.begin(), list.end(), x), list.end());
  // The kernel watch is shared, so it goes only with its last watcher.
  if (list.empty()) {
    inotify_rm_watch(h.fd, wd);
    h.by_watch.erase(found);
  }
}

/* The outside change extension, looked for once beside the application
   and in the application's Contents folder. */
void search_extension() {
  if (s_searched) return;
  s_searched = true;
  // Stays true through every early return below; only an init function that returns 0 clears it.
  s_unavailable = true;
  std::vector<std::string> places;
  char base[ZEK_PATH_CHARS];
  if (short app = path_getapppath(); app && path_topotentialname(app, "", base, 0) == 0)
    places.push_back(std::string(base) + "/Quorlan/extensions/changespy.qzo");
  if (short contents = path_contentspath(); contents && path_topotentialname(contents, "", base, 0) == 0)
    places.push_back(std::string(base) + "/support/extensions/changespy.qzo");
  for (const std::string &place : places) {
    std::string native;
    struct stat st;
    if (!pathname_tonative(place.c_str(), &native) || stat(native.c_str(), &st) || !S_ISDIR(st.st_mode)) continue;
    t_zekbundle *b = zekbundle_create(native.c_str());
    char exe[ZEK_PATH_CHARS];
    bool have = b && zekbundle_executablepath(b, exe, sizeof exe) == 0;
    zekbundle_release(b);
    // The first bundle folder found settles the search: if it has no executable or does not load,
    // the second place is not tried.
    if (!have) return;
    void *handle = dlopen(exe, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return;
    long (*init)(void) = nullptr;
    void *sym = dlsym(handle, "changespy_initclass");
    // Copies the bits because dlsym gives an object pointer, which C++ does not promise can be
    // cast to a function pointer.
    std::memcpy(&init, &sym, sizeof init);
    s_unavailable = !init || init() != 0;
    return;
  }
}

std::string display_name(const t_filewatcher *x) {
  char full[ZEK_PATH_CHARS];
  if (path_topotentialname(x->w_path, x->w_name, full, 0) == 0) return full;
  return x->w_name;
}

short read_date(const t_filewatcher *x, uint32_t *date) {
  if (x->w_name[0]) return path_getfilemoddate(x->w_name, x->w_path, date);
  return path_getmoddate(x->w_path, date);
}

void check(t_filewatcher *x) {
  if (x->w_path > 0) return; /* a file inside a collective never changes */
  uint32_t date = 0;
  read_date(x, &date);
  // With 100 stored, a change to a neighbouring file still reads 100 and sends nothing, while 105
  // is stored and reported. A date that moves backwards is not reported, nor is a lookup that
  // leaves date at 0.
  if (date <= x->w_moddate) return;
  x->w_moddate = date;
  if (x->w_owner)
    object_method(x->w_owner, gensym("filechanged"), (void *)x->w_name, (void *)(intptr_t)x->w_path);
}

void tick(t_filewatcher *x) { qelem_set(x->w_qelem); }

void spy_callback(void *arg) { qelem_set(((t_filewatcher *)arg)->w_qelem); }

void *watcher_new(t_symbol *, long, t_atom *) { return object_alloc(s_class); }

void watcher_free(t_filewatcher *x) {
  // Must come before qelem_free, since the hub thread may set the queue element until the watcher
  // is unsubscribed.
  if (x->w_started || x->w_sub || x->w_spy) filewatcher_stop((t_object *)x);
  if (x->w_clock) clock_free(x->w_clock);
  if (x->w_qelem) qelem_free(x->w_qelem);
}

t_zek_err get_moddate(t_filewatcher *x, void *, long *ac, t_atom **av) {
  // Uses the caller's array if there is one, else allocates a single atom for the caller. On
  // failure the count is left as it was.
  if (!*ac || !*av) {
    *av = (t_atom *)sysmem_newptr(sizeof(t_atom));
    if (!*av) return -4;
  }
  *ac = 1;
  atom_setlong(*av, (t_atom_long)x->w_moddate);
  return 0;
}

t_zek_err set_moddate(t_filewatcher *x, void *, long ac, t_atom *av) {
  // Changes only the baseline for the next check and queues none itself. An empty list leaves the
  // date alone.
  if (ac > 0) x->w_moddate = (uint32_t)atom_getlong(av);
  return 0;
}

t_zek_err get_path(t_filewatcher *x, void *, long *ac, t_atom **av) {
  if (!*ac || !*av) {
    *av = (t_atom *)sysmem_newptr(sizeof(t_atom));
    if (!*av) return -4;
  }
  *ac = 1;
  atom_setlong(*av, x->w_path);
  return 0;
}

void initclass() {
  static std::once_flag once;
  std::call_once(once, [] {
    t_class *c = class_new("filewatcher", as_method(watcher_new), as_method(watcher_free),
                           (long)sizeof(t_filewatcher), nullptr, ATOM_VARIABLE, 0);
    class_addmethod(c, as_method(filewatcher_start), "start", 0);
    class_addmethod(c, as_method(filewatcher_stop), "stop", 0);
    t_symbol *lng = gensym("long");
    // moddate and path are narrower than the attribute's long, so their own accessors convert
    // them; started is a full t_atom_long and is read by offset.
    class_addattr(c, attr_offset_new("moddate", lng, 0, as_method(get_moddate), as_method(set_moddate),
                                     offsetof(t_filewatcher, w_moddate)));
    class_addattr(c, attr_offset_new("started", lng, ATTR_NOSET, nullptr, nullptr,
                                     offsetof(t_filewatcher, w_started)));
    class_addattr(c, attr_offset_new("path", lng, ATTR_NOSET, as_method(get_path), nullptr,
                                     offsetof(t_filewatcher, w_path)));
    class_register(gensym("nobox"), c);
    s_class = c;
  });
}

// Gives null for a null object, for one of another class, and before the class has been made, so
// the public calls ignore all three.
t_filewatcher *as_watcher(t_object *w) {
  return w && s_class && object_classname(w) == gensym("filewatcher") ? (t_filewatcher *)w : nullptr;
}
}  // namespace

extern "C" t_object *filewatcher_new(t_object *owner, short id, const char *name) {
  initclass();
  search_extension();
  auto *x = (t_filewatcher *)object_alloc(s_class);
  if (!x) return nullptr;
  x->w_owner = owner;
  x->w_path = id;
  std::snprintf(x->w_name, sizeof x->w_name, "%s", name ? name : "");
  short sub;
  // A name that turns out to be a folder is folded into the id: if "sub" in folder -3 has id -7,
  // the watcher holds -7 and an empty name, and follows that folder's own date.
  if (x->w_name[0] && id <= 0 && path_namesfolder(id, x->w_name, 1) && path_getpath(id, x->w_name, &sub) == 0) {
    x->w_path = sub;
    x->w_name[0] = 0;
  }
  x->w_clock = clock_new(x, as_method(tick));
  x->w_qelem = qelem_new(x, as_method(check));
  return (t_object *)x;
}

extern "C" void filewatcher_start(t_object *w) {
  t_filewatcher *x = as_watcher(w);
  if (!x || x->w_path > 0) return;
  // Takes the current date as the baseline, so only later changes are reported.
  if (read_date(x, &x->w_moddate)) {
    post("filewatcher_start: file [%s] doesn't appear to exist", display_name(x).c_str());
    return;
  }
  // Without this a second start would list the watcher twice in the hub.
  if (x->w_sub) unsubscribe(x->w_sub, x);
  x->w_sub = 0;
  uint32_t folder_date;
  if (x->w_name[0] ? !path_exists(x->w_path, x->w_name) : path_getmoddate(x->w_path, &folder_date) != 0) {
    error("filewatcher: %s: can't find file", x->w_name);
    return;
  }
  if (!s_unavailable && !x->w_spy) {
    x->w_spy = (t_object *)object_new(gensym("nobox"), gensym("changespy"));
    if (x->w_spy) {
      object_method(x->w_spy, gensym("setcallback"), (void *)spy_callback, (void *)x);
      object_method(x->w_spy, gensym("setpath"), (void *)(intptr_t)x->w_path, (void *)x->w_name);
      return;
    }
  }
  t_fsref ref;
  // The folder is subscribed even when one file is wanted: an inotify watch on a file follows the
  // inode and would lose a file replaced by renaming.
  if (short err = path_tofsref(x->w_path, nullptr, &ref)) {
    error("filewatcher: %s: can't reference file, error %d", x->w_name, (int)err);
    return;
  }
  int wd = subscribe(ref.fr_path, x);
  if (wd < 0) {
    error("filewatcher: %s: can't subscribe to file, error %d", x->w_name, -wd);
    wd = 0;
  }
  x->w_sub = wd;
  x->w_started = 1;
}

extern "C" void filewatcher_stop(t_object *w) {
  t_filewatcher *x = as_watcher(w);
  if (!x) return;
  if (x->w_spy) {
    object_free(x->w_spy);
    x->w_spy = nullptr;
  } else if (x->w_sub) {
    unsubscribe(x->w_sub, x);
  }
  x->w_sub = 0;
  x->w_started = 0;
  clock_unset(x->w_clock);
  // Comes after the unsubscribe, or the hub thread could set the element again once it had been
  // cleared.
  qelem_unset(x->w_qelem);
}

extern "C" void filewatcher_forceupdate(t_object *w) {
  t_filewatcher *x = as_watcher(w);
  if (!x) return;
  // Any readable date is above 0, so the queued check sends "filechanged" even when nothing has
  // changed.
  x->w_moddate = 0;
  qelem_set(x->w_qelem);
}
