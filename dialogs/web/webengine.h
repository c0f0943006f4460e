/* The web engine behind a web view box: load, stop, reload and the
   engine's callbacks, so that the bridge never names the toolkit's
   browser and tests run on a fake.  The default engine is the toolkit's
   (WebKitGTK in a child process); a test installs its own maker.
   Main thread only. */
#ifndef ZEK_DIALOGS_WEB_WEBENGINE_H
#define ZEK_DIALOGS_WEB_WEBENGINE_H

#include <functional>
#include <memory>
#include <string>

namespace juce {
class Component;
}

namespace zek::web {

/* engine error codes the bridge filters: a plug-in took the load over,
   a load was cancelled (also by our own policy) */
enum { WEBENGINE_ERR_PLUGIN_LOAD = 204, WEBENGINE_ERR_CANCELLED = -999, WEBENGINE_ERR_OTHER = 1 };

/* An engine keeps "zek:" links from every page and frame that is not a
   local file itself; the bridge judges the main frame's committed page,
   which the engine reports at the latest just before a "zek:" navigation
   reaches aboutToLoad or newWindow, in order with it. */
struct WebEngineCallbacks {
  /* answer false to stop the navigation (of any frame) */
  std::function<bool(const std::string &url)> aboutToLoad;
  /* the main frame's document is now url ("" when the engine cannot
     tell): its scripts are the ones running, whether or not it has
     finished loading */
  std::function<void(const std::string &url)> committed;
  /* the main frame has loaded url */
  std::function<void(const std::string &url)> finished;
  std::function<void(int code, const std::string &description)> networkError;
  std::function<void(const std::string &url)> newWindow;
  std::function<void()> windowClose;
};

class WebEngine {
public:
  virtual ~WebEngine() = default;
  /* the native view to place over the box, or null (the fake, or no
     engine could start) */
  virtual juce::Component *component() = 0;
  virtual void load(const std::string &url) = 0;
  virtual void stop() = 0;
  virtual void reload() = 0;
  /* whether a load is under way (reload waits for it) */
  virtual bool isLoading() const = 0;
  virtual void setCallbacks(WebEngineCallbacks cb) = 0;
};

using WebEngineMaker = std::unique_ptr<WebEngine> (*)();

/* null restores the toolkit's engine */
void webengine_set_maker(WebEngineMaker maker);
/* a new engine; null when none can start here (no display, no WebKitGTK) */
std::unique_ptr<WebEngine> webengine_make();

}  // namespace zek::web

#endif
