/* The toolkit's web engine behind WebEngine: WebKitGTK, loaded at run
   time and run in a child process whose window is embedded over the box.
   Error texts are all the engine reports, so the two kinds the bridge
   filters are told by their messages.  Main thread. */
#include <juce_gui_extra/juce_gui_extra.h>

#include <cstdlib>

#include "dialogs/web/webengine.h"
#include "zek/zek.h"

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
    browser.goToURL(juce::String::fromUTF8(url.c_str()));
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
    juce::DynamicLibrary gtk, webkit;
    known = display && *display && gtk.open("libgtk-3.so") && webkit.open("libwebkit2gtk-4.0.so");
    if (!known) post("jweb: no web engine here (it needs WebKitGTK and a display): pages are not shown");
  }
  return known == 1;
}

std::unique_ptr<WebEngine> make_juce_engine() {
  if (!engine_can_start()) return nullptr;
  return std::make_unique<JuceWebEngine>();
}

WebEngineMaker s_maker = nullptr;

}  // namespace

void webengine_set_maker(WebEngineMaker maker) { s_maker = maker; }

std::unique_ptr<WebEngine> webengine_make() { return s_maker ? s_maker() : make_juce_engine(); }

}  // namespace zek::web
