/* A web engine that loads nothing: it records what the bridge asks of it
   and lets a test play the engine's side (navigations, finished pages,
   commits, errors).  Every engine made is kept in made() in order. */
#ifndef ZEK_TESTS_DIALOGS_WEB_FAKE_WEBENGINE_H
#define ZEK_TESTS_DIALOGS_WEB_FAKE_WEBENGINE_H

#include <string>
#include <vector>

#include "dialogs/web/webengine.h"

namespace webtest {

class FakeEngine : public zek::web::WebEngine {
public:
  FakeEngine() { made().push_back(this); }
  ~FakeEngine() override {
    for (auto &e : made())
      if (e == this) e = nullptr;
  }
  static std::vector<FakeEngine *> &made() {
    static std::vector<FakeEngine *> m;
    return m;
  }
  static FakeEngine *last() {
    for (auto it = made().rbegin(); it != made().rend(); ++it)
      if (*it) return *it;
    return nullptr;
  }
  static std::unique_ptr<zek::web::WebEngine> make() { return std::make_unique<FakeEngine>(); }

  juce::Component *component() override { return nullptr; }
  /* a load goes through the policy first, as the engine's does */
  void load(const std::string &url) override {
    loads.push_back(url);
    if (navigate(url)) current = url;
  }
  void stop() override { loads.push_back("<stop>"); }
  void reload() override { loads.push_back("<reload>"); }
  bool isLoading() const override { return loading; }
  void setCallbacks(zek::web::WebEngineCallbacks c) override { cb = std::move(c); }

  /* the page asks to go to url: whether the engine may */
  bool navigate(const std::string &url) { return cb.aboutToLoad ? cb.aboutToLoad(url) : true; }
  /* the main frame's document is now url: its scripts run from here */
  void commit(const std::string &url) {
    if (cb.committed) cb.committed(url);
  }
  void finish(const std::string &url) {
    if (cb.finished) cb.finished(url);
  }
  /* the page at url commits, loads and finishes */
  void visit(const std::string &url) {
    if (navigate(url)) commit(url), finish(url);
  }
  void fail(int code, const std::string &text) {
    if (cb.networkError) cb.networkError(code, text);
  }

  std::vector<std::string> loads;
  std::string current;
  bool loading = false;
  zek::web::WebEngineCallbacks cb;
};

}  // namespace webtest

#endif
