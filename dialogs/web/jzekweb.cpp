/* The web engine bridge (see jzekweb.h).  A navigation to a "zek:" or
   "zekmessage:" URL never loads: it becomes the box's product-scheme
   callback; a "zek:" one only when the page that asks is a local file,
   since any page could otherwise send the application any message.  The
   page that asks is the one the main frame has committed (its document,
   whose scripts run from then on, also while it loads), never a
   navigation that is still under way (a remote page that goes back to a
   local one is still the remote page until the local one commits); the
   engine reports the commit in order with the navigations it asks about,
   and frames are the engine's to tell apart (see webengine.h).  After
   FreeZekWebInstance begins, engine callbacks are dropped.  Main thread. */
#include "dialogs/web/jzekweb.h"

#include <cstring>
#include <string>

#include "dialogs/web/webengine.h"
#include "zek/zek.h"

namespace zek::web {

std::string zekweb_fixurl(const std::string &text) {
  if (text.empty()) return "about:blank";
  if (text.find(':') != std::string::npos) return text;
  std::string s = "http://" + text;
  if (text.find('.') == std::string::npos) s += ".com";
  return s;
}

static int hexval(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string zekweb_unescape(const std::string &text, bool keep_slash) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); i++) {
    int hi, lo;
    if (text[i] == '%' && i + 2 < text.size() &&
        (hi = hexval(text[i + 1])) >= 0 && (lo = hexval(text[i + 2])) >= 0) {
      char c = (char)(hi * 16 + lo);
      if (keep_slash && c == '/') {
        out.append(text, i, 3);
      } else {
        out += c;
      }
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

namespace {

struct ZekWeb {
  WebEngine *webView = nullptr;
  int32_t resourceCount = 0, resourceFailedCount = 0, resourceCompletedCount = 0;
  int32_t gotTitle = 0;
  t_zekweb_titlefn titleCallback = nullptr;
  t_zekweb_resourcefn resourceCallback = nullptr;
  t_zekweb_historyfn historyCallback = nullptr;
  t_zekweb_errorfn errorCallback = nullptr;
  t_zekweb_zekurlfn zekUrlCallback = nullptr;
  void *callbackContext = nullptr;
  int32_t freeing = 0;
  bool inHostWindow = false;
  /* the newest navigation let through, which a plug-in may finish */
  std::string requested;
  /* the page the main frame has committed: where a top-level link comes from */
  std::string committed;
};

bool starts_with(const std::string &s, const char *prefix) { return s.compare(0, strlen(prefix), prefix) == 0; }

bool is_local_page(const std::string &url) { return starts_with(url, "file://"); }

void finish_load(ZekWeb *x, const std::string &url) {
  if (x->gotTitle) return;
  if (x->titleCallback) x->titleCallback(x->callbackContext, url.empty() ? "Untitled" : url.c_str());
  if (!url.empty() && x->historyCallback) x->historyCallback(x->callbackContext, url.c_str());
}

/* answers whether the engine may go on */
bool decide_policy(ZekWeb *x, const std::string &url) {
  if (x->freeing) return false;
  std::string scheme = url.substr(0, url.find(':'));
  for (char &c : scheme) c = (char)tolower((unsigned char)c);
  long flag;
  const char *prefix;
  if (scheme == "zek") {
    flag = 0;
    prefix = "zek:";
  } else if (scheme == "zekmessage") {
    flag = 1;
    prefix = "zekmessage:";
  } else {
    x->requested = url;
    x->gotTitle = 0;
    x->resourceCount = x->resourceFailedCount = x->resourceCompletedCount = 0;
    return true;
  }
  if (!starts_with(url, prefix)) return false;
  /* "zekmessage:" only reaches the box's own patch */
  if (flag == 0 && !is_local_page(x->committed)) {
    post("jweb: zek: link refused: %s is not a local file page",
         x->committed.empty() ? "the page" : x->committed.c_str());
    return false;
  }
  std::string rest = zekweb_unescape(url.substr(strlen(prefix)), true);
  if (x->zekUrlCallback) x->zekUrlCallback(x->callbackContext, flag, rest.c_str());
  return false;
}

void connect_url(ZekWeb *x, const char *text) {
  if (x->freeing || !x->webView) return;
  std::string s = text ? text : "";
  if (s.empty()) s = "about:blank";
  for (auto [prefix, flag] : {std::pair{"zek:", 0L}, std::pair{"zekmessage:", 1L}})
    if (starts_with(s, prefix)) {
      if (x->zekUrlCallback) x->zekUrlCallback(x->callbackContext, flag, s.c_str() + strlen(prefix));
      return;
    }
  s = zekweb_fixurl(s);
  x->gotTitle = 0;
  x->webView->load(s);
}

}  // namespace
}  // namespace zek::web

using namespace zek::web;

extern "C" void *NewZekWebInstance(void *webview, void *box) {
  auto *engine = (WebEngine *)webview;
  if (!engine) return nullptr;
  auto *x = new ZekWeb;
  x->webView = engine;
  x->callbackContext = box;
  WebEngineCallbacks cb;
  cb.aboutToLoad = [x](const std::string &url) { return decide_policy(x, url); };
  cb.committed = [x](const std::string &url) {
    if (!x->freeing) x->committed = url;
  };
  cb.finished = [x](const std::string &url) {
    if (!x->freeing) finish_load(x, url);
  };
  cb.networkError = [x](int code, const std::string &description) {
    if (x->freeing || code == WEBENGINE_ERR_CANCELLED) return;
    /* a plug-in that takes a load over shows that page from now on */
    if (code == WEBENGINE_ERR_PLUGIN_LOAD) {
      x->committed = x->requested;
      finish_load(x, x->requested);
    }
    else if (x->errorCallback) x->errorCallback(x->callbackContext, description.c_str());
  };
  /* links that would open a window open in place */
  cb.newWindow = [x](const std::string &url) {
    if (!x->freeing && decide_policy(x, url)) x->webView->load(url);
  };
  cb.windowClose = [] {};
  engine->setCallbacks(std::move(cb));
  return x;
}

extern "C" void FreeZekWebInstance(void *instance) {
  auto *x = (ZekWeb *)instance;
  if (!x) return;
  x->freeing = 1;
  if (x->webView) x->webView->setCallbacks({});
  x->inHostWindow = false;
  delete x;
}

extern "C" void LoadURL(void *instance, const char *url) {
  if (instance) connect_url((ZekWeb *)instance, url);
}

extern "C" void Reload(void *instance) {
  auto *x = (ZekWeb *)instance;
  if (x && x->webView && !x->freeing && !x->webView->isLoading()) x->webView->reload();
}

/* the engine's scrollbars cannot be switched: the page decides */
extern "C" void SetScrollbars(void *, long) {}

extern "C" long IsInHostWindow(void *instance) { return instance && ((ZekWeb *)instance)->inHostWindow; }
extern "C" void PutInHostWindow(void *instance, void *window) {
  if (instance && window) ((ZekWeb *)instance)->inHostWindow = true;
}
extern "C" void RemoveFromHostWindow(void *instance) {
  if (instance) ((ZekWeb *)instance)->inHostWindow = false;
}

#define ZEKWEB_SETTER(name, type, field) \
  extern "C" void name(void *instance, type fn) { \
    if (instance) ((ZekWeb *)instance)->field = fn; \
  }
ZEKWEB_SETTER(SetTitleCallback, t_zekweb_titlefn, titleCallback)
ZEKWEB_SETTER(SetResourceCallback, t_zekweb_resourcefn, resourceCallback)
ZEKWEB_SETTER(SetHistoryCallback, t_zekweb_historyfn, historyCallback)
ZEKWEB_SETTER(SetErrorCallback, t_zekweb_errorfn, errorCallback)
ZEKWEB_SETTER(SetZekUrlCallback, t_zekweb_zekurlfn, zekUrlCallback)

/* the engine offers no find on the page and no selection to copy */
extern "C" void SearchForward(void *, const char *, long) {}
extern "C" void SearchBackward(void *, const char *, long) {}
extern "C" void CopySelected(void *) {}
