/* The toolkit's web engine behind WebEngine: WebKitGTK, loaded at run
   time and run in a forked child process whose window is embedded over
   the box.
   Error texts are all the engine reports, so the two kinds the bridge
   filters are told by their messages.  Main thread. */
#include <juce_gui_extra/juce_gui_extra.h>

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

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

class Browser : public juce::WebBrowserComponent {
public:
  Browser() : juce::WebBrowserComponent(Options{}.withKeepPageLoadedWhenBrowserIsHidden()) {}
  WebEngineCallbacks cb;
  bool loading = false;

  bool pageAboutToLoad(const juce::String &url) override {
    bool go = cb.aboutToLoad ? cb.aboutToLoad(url.toStdString()) : true;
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
  void newWindowAttemptingToLoad(const juce::String &url) override {
    if (cb.newWindow) cb.newWindow(url.toStdString());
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
  std::call_once(once, [] { pthread_atfork(nullptr, nullptr, after_fork_in_child); });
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
