/* statevault test helpers: the client box class (svclient.h), subpatcher
   boxes, statevault boxes made by the new-object creator with a recorder
   on the outlet, and the main queue run until it is empty. */
#ifndef ZEK_TESTS_PLUGINS_STATEVAULT_FIXTURE_H
#define ZEK_TESTS_PLUGINS_STATEVAULT_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/plugins/plugin_fixture.h"
#include "tests/plugins/svclient.h"
#include "tests/support/box_fixture.h"
#include "tests/support/console_capture.h"
#include "zek/zek.h"

namespace svtest {

inline t_object *subpatcher(t_object *p, const char *name) {
  t_object *b = (t_object *)newobject_sprintf(p, "@zekclass newobj @text \"p %s\" @patching_rect 0 40 40 20", name);
  return b ? jbox_get_object(b) : nullptr;
}

/* Every queued main-thread job run, new ones included. */
inline void settle() {
  for (int i = 0; i < 8; i++) test_tick();
}

inline void say(t_object *to, const char *text) { boxtest::send_text(to, text); }

/* A statevault box with a recorder on its outlet ("0:..."). */
struct Store {
  t_object *box = nullptr;
  t_object *x = nullptr;
  boxtest::Recorder *rec = nullptr;
  Store(t_object *p, const char *text) {
    box = (t_object *)newobject_sprintf(p, "@zekclass newobj @text \"%s\" @patching_rect 100 0 60 20", text);
    x = box ? jbox_get_object(box) : nullptr;
    if (!x) return;
    rec = boxtest::recorder_new(0);
    outlet_add(outlet_nth(x, 0), &rec->ob);
  }
  ~Store() {
    if (box) object_free(box);
    if (rec) freeobject(&rec->ob);
  }
  Store(const Store &) = delete;
  Store &operator=(const Store &) = delete;
  /* what one message made leave the outlet, joined with "; " */
  std::string run(const char *text) {
    boxtest::log().clear();
    say(x, text);
    return said();
  }
  std::string said() {
    std::string out;
    for (const std::string &l : boxtest::log()) out += (out.empty() ? "" : "; ") + l.substr(2);
    boxtest::log().clear();
    return out;
  }
};

class StatevaultTest : public SchedTest {
 protected:
  void SetUp() override {
    SchedTest::SetUp();
    plugtest::prepare();
    client_class();
    patcher = test_patcher();
    boxtest::log().clear();
  }
  void TearDown() override {
    if (patcher) object_free(patcher);
    patcher = nullptr;
    settle();
    SchedTest::TearDown();
  }
  t_object *patcher = nullptr;
};

}  // namespace svtest

#endif
