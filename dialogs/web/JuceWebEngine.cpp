/* The toolkit's web engine behind WebEngine: WebKitGTK, loaded at run
   time and run in a forked child process whose window is embedded over
   the box.
   Error texts are all the engine reports, so the two kinds the bridge
   filters are told by their messages.  The toolkit tells the parent of no
   commit, so the child writes the main frame's committed page into every
   "zek:" navigation it hands over, under a mark no page can know (a
   random word made before the fork); a "zek:" navigation without it
   comes from a page the child could not vouch for.  Main thread. */
#include <juce_gui_extra/juce_gui_extra.h>

#include <dlfcn.h>
#include <pthread.h>
#include <strings.h>
#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "dialogs/web/webengine.h"
#include "zek/zek.h"
#include "graphics/text/utf8text.h"

namespace zek::web {
namespace {

int error_code(const juce::String &text) {
  if (text.containsIgnoreCase("cancelled") || text.containsIgnoreCase("canceled") ||
      text.containsIgnoreCase("interrupted"))
    return WEBENGINE_ERR_CANCELLED;
  if (text.containsIgnoreCase("plug-in handled load") || text.containsIgnoreCase("plugin handled load"))
    return WEBENGINE_ERR_PLUGIN_LOAD;
  return WEBENGINE_ERR_OTHER;
}

/* The scheme of the child's marked "zek:" navigations: "zekfrom-" and 32
   hexadecimal digits, made once before the first engine's fork. */
std::string s_mark;

void make_mark() {
  if (!s_mark.empty()) return;
  unsigned char bytes[16] = {};
  size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n <= 0) break;
    got += (size_t)n;
  }
  if (got < sizeof bytes) return; /* no mark: no link is vouched for */
  static const char hex[] = "0123456789abcdef";
  s_mark = "zekfrom-";
  for (unsigned char b : bytes) s_mark += hex[b >> 4], s_mark += hex[b & 15];
}

bool is_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

/* every byte but letters and digits escaped: the page is the mark's
   opaque text up to the first "," */
std::string escape_all(const std::string &text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (is_alnum((char)c)) out += (char)c;
    else out += '%', out += hex[c >> 4], out += hex[c & 15];
  }
  return out;
}

int hexval(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string unescape_all(const std::string &text) {
  std::string out;
  for (size_t i = 0; i < text.size(); i++) {
    int hi, lo;
    if (text[i] == '%' && i + 2 < text.size() && (hi = hexval(text[i + 1])) >= 0 && (lo = hexval(text[i + 2])) >= 0) {
      out += (char)(hi * 16 + lo);
      i += 2;
    } else out += text[i];
  }
  return out;
}

bool has_scheme(const std::string &url, const char *scheme) {
  size_t n = strlen(scheme);
  return url.size() > n && url[n] == ':' && strncasecmp(url.c_str(), scheme, n) == 0;
}

class Browser : public juce::WebBrowserComponent {
public:
  Browser() : juce::WebBrowserComponent(Options{}.withKeepPageLoadedWhenBrowserIsHidden()) {}
  WebEngineCallbacks cb;
  bool loading = false;

  /* A marked navigation tells the page that asks; a "zek:" one without
     the mark comes from a page nobody vouched for. */
  std::string unmark(const juce::String &text) {
    std::string url = text.toStdString();
    std::string page;
    bool product = false;
    if (!s_mark.empty() && url.size() > s_mark.size() && url.compare(0, s_mark.size(), s_mark) == 0 &&
        url[s_mark.size()] == ':') {
      size_t comma = url.find(',', s_mark.size() + 1);
      if (comma != std::string::npos) page = unescape_all(url.substr(s_mark.size() + 1, comma - s_mark.size() - 1));
      url = "zek:" + (comma != std::string::npos ? url.substr(comma + 1) : std::string());
      product = true;
    } else if (has_scheme(url, "zek")) {
      product = true;
    }
    if (product && cb.committed) cb.committed(page);
    return url;
  }

  bool pageAboutToLoad(const juce::String &text) override {
    std::string url = unmark(text);
    bool go = cb.aboutToLoad ? cb.aboutToLoad(url) : true;
    if (go) loading = true;
    return go;
  }
  void pageFinishedLoading(const juce::String &url) override {
    loading = false;
    if (cb.finished) cb.finished(url.toStdString());
  }
  bool pageLoadHadNetworkError(const juce::String &text) override {
    loading = false;
    if (cb.networkError) cb.networkError(error_code(text), text.toStdString());
    return false;
  }
  void windowCloseRequest() override {
    if (cb.windowClose) cb.windowClose();
  }
  void newWindowAttemptingToLoad(const juce::String &text) override {
    std::string url = unmark(text);
    if (cb.newWindow) cb.newWindow(url);
  }
};

class JuceWebEngine : public WebEngine {
public:
  juce::Component *component() override { return &browser; }
  void load(const std::string &url) override {
    browser.loading = true;
    browser.goToURL(zek::fromUTF8(url.c_str()));
  }
  void stop() override { browser.stop(); }
  void reload() override { browser.refresh(); }
  bool isLoading() const override { return browser.loading; }
  void setCallbacks(WebEngineCallbacks cb) override { browser.cb = std::move(cb); }

private:
  Browser browser;
};

bool engine_can_start() {
  static int known = -1;
  if (known < 0) {
    const char *display = getenv("DISPLAY");
    /* kept open: the toolkit loads the same libraries for the engine */
    known = display && *display && dlopen("libgtk-3.so", RTLD_LAZY | RTLD_GLOBAL) &&
            dlopen("libwebkit2gtk-4.0.so", RTLD_LAZY | RTLD_GLOBAL);
    if (!known) post("jweb: no web engine here (it needs WebKitGTK and a display): pages are not shown");
  }
  return known == 1;
}

/* The toolkit would start the engine's child by running "the executable"
   again, which it takes to be the file holding the toolkit: here the host
   library, not a program.  So the engine always runs in a plain fork of
   this process (as without an application object), which ends with
   exit(): the parent's exit handlers and static objects are not the
   child's to run, so such a child leaves at once.  Set only while an
   engine is made. */
std::atomic<bool> s_forking_engine{false};
void leave_now() { _exit(0); }

/* "zek:" links are the application's.  As a local scheme the engine itself
   refuses them to any page or frame that is not a local file, judging
   each by the document that asks, so that neither a remote page (also
   one going back to a local page) nor a remote frame on a local page
   reaches the bridge; the toolkit tells the bridge nothing of frames.
   Set in the engine's child as its loop starts (the engine cannot be
   touched before the toolkit is up there), ahead of the first page the
   parent asks for. */
/* In the child: the calls of the engine and its object system that mark
   the navigations, bound by name (the libraries are loaded at run time).
   The hooks run before any handler of the signal, so before the toolkit's
   own, which hands the navigation to the parent. */
struct ChildCalls {
  void *(*value_object)(const void *);
  int (*value_enum)(const void *);
  const char *(*view_uri)(void *);
  void *(*decision_action)(void *);
  const char *(*decision_frame)(void *);
  void *(*action_request)(void *);
  const char *(*request_uri)(void *);
  void (*request_set_uri)(void *, const char *);
};
ChildCalls s_calls;
/* the child has one web view: the page its main frame committed last */
std::string s_child_committed;

enum { LOAD_COMMITTED = 2, DECISION_NAVIGATION = 0, DECISION_NEW_WINDOW = 1 };

/* param values are GValues of 24 bytes: instance first */
const void *param(const void *values, unsigned i) { return (const char *)values + 24 * i; }

int on_load_changed(void *, unsigned n, const void *values, void *) {
  if (n >= 2 && s_calls.value_enum(param(values, 1)) == LOAD_COMMITTED) {
    const char *uri = s_calls.view_uri(s_calls.value_object(param(values, 0)));
    s_child_committed = uri ? uri : "";
  }
  return 1; /* keep the hook */
}

int on_decide_policy(void *, unsigned n, const void *values, void *) {
  if (n < 3) return 1;
  int type = s_calls.value_enum(param(values, 2));
  if (type != DECISION_NAVIGATION && type != DECISION_NEW_WINDOW) return 1;
  void *decision = s_calls.value_object(param(values, 1));
  if (!decision) return 1;
  /* what the toolkit does not hand over stays as it is */
  if (type == DECISION_NAVIGATION) {
    const char *frame = s_calls.decision_frame(decision);
    if (frame && *frame) return 1;
  }
  void *action = s_calls.decision_action(decision);
  void *request = action ? s_calls.action_request(action) : nullptr;
  const char *uri = request ? s_calls.request_uri(request) : nullptr;
  if (!uri || !has_scheme(uri, "zek")) return 1;
  std::string marked = s_mark + ":" + escape_all(s_child_committed) + "," + (uri + 4);
  s_calls.request_set_uri(request, marked.c_str());
  return 1;
}

void mark_product_links() {
  if (s_mark.empty()) return;
  auto get = [](const char *name) { return dlsym(RTLD_DEFAULT, name); };
  using Lookup = unsigned (*)(const char *, unsigned long);
  using AddHook = unsigned long (*)(unsigned, unsigned, int (*)(void *, unsigned, const void *, void *), void *,
                                    void (*)(void *));
  using GetType = unsigned long (*)();
  auto lookup = (Lookup)get("g_signal_lookup");
  auto add_hook = (AddHook)get("g_signal_add_emission_hook");
  auto view_type = (GetType)get("webkit_web_view_get_type");
  s_calls.value_object = (void *(*)(const void *))get("g_value_get_object");
  s_calls.value_enum = (int (*)(const void *))get("g_value_get_enum");
  s_calls.view_uri = (const char *(*)(void *))get("webkit_web_view_get_uri");
  s_calls.decision_action = (void *(*)(void *))get("webkit_navigation_policy_decision_get_navigation_action");
  s_calls.decision_frame = (const char *(*)(void *))get("webkit_navigation_policy_decision_get_frame_name");
  s_calls.action_request = (void *(*)(void *))get("webkit_navigation_action_get_request");
  s_calls.request_uri = (const char *(*)(void *))get("webkit_uri_request_get_uri");
  s_calls.request_set_uri = (void (*)(void *, const char *))get("webkit_uri_request_set_uri");
  const ChildCalls &c = s_calls;
  if (!lookup || !add_hook || !view_type || !c.value_object || !c.value_enum || !c.view_uri || !c.decision_action ||
      !c.decision_frame || !c.action_request || !c.request_uri || !c.request_set_uri)
    return; /* unmarked, every "zek:" link is refused */
  unsigned long type = view_type();
  unsigned load = lookup("load-changed", type), decide = lookup("decide-policy", type);
  if (!load || !decide) return;
  add_hook(load, 0, on_load_changed, nullptr, nullptr);
  add_hook(decide, 0, on_decide_policy, nullptr, nullptr);
}

int keep_product_links_local(void *) {
  using GetDefault = void *(*)();
  using GetManager = void *(*)(void *);
  using AsLocal = void (*)(void *, const char *);
  auto context = (GetDefault)dlsym(RTLD_DEFAULT, "webkit_web_context_get_default");
  auto manager = (GetManager)dlsym(RTLD_DEFAULT, "webkit_web_context_get_security_manager");
  auto local = (AsLocal)dlsym(RTLD_DEFAULT, "webkit_security_manager_register_uri_scheme_as_local");
  void *c = context ? context() : nullptr;
  void *m = c && manager ? manager(c) : nullptr;
  if (m && local) local(m, "zek");
  mark_product_links();
  return 0; /* once */
}

void after_fork_in_child() {
  if (!s_forking_engine.load()) return;
  atexit(leave_now);
  /* before the parent's requests, which come in at the default priority */
  using IdleAdd = unsigned (*)(int, int (*)(void *), void *, void (*)(void *));
  if (auto idle = (IdleAdd)dlsym(RTLD_DEFAULT, "g_idle_add_full")) idle(-100, keep_product_links_local, nullptr, nullptr);
}

std::unique_ptr<WebEngine> make_juce_engine() {
  if (!engine_can_start()) return nullptr;
  static std::once_flag once;
  std::call_once(once, [] {
    make_mark();
    pthread_atfork(nullptr, nullptr, after_fork_in_child);
  });
  auto application = juce::JUCEApplicationBase::createInstance;
  juce::JUCEApplicationBase::createInstance = nullptr;
  s_forking_engine = true;
  auto engine = std::make_unique<JuceWebEngine>();
  s_forking_engine = false;
  juce::JUCEApplicationBase::createInstance = application;
  return engine;
}

WebEngineMaker s_maker = nullptr;

}  // namespace

void webengine_set_maker(WebEngineMaker maker) { s_maker = maker; }

std::unique_ptr<WebEngine> webengine_make() { return s_maker ? s_maker() : make_juce_engine(); }

}  // namespace zek::web
