/* Hub test helpers: named parameter boxes with an order, visibility and
   type, the hub of the fixture's patcher and its index table as text. */
#ifndef ZEK_TESTS_SUPPORT_HUB_FIXTURE_H
#define ZEK_TESTS_SUPPORT_HUB_FIXTURE_H

#include <string>

#include "params/hub_private.h"
#include "tests/support/hostbridge.h"
#include "tests/support/param_fixture.h"

class HubTest : public ParamTest {
 protected:
  /* a registered box: type (0 Float, 1 Int, 2 Enum, 3 Blob, 4 File), order, visibility */
  ParamBox *param(const char *name, long order = 0, long invisible = 0, long type = 0, t_object *in = nullptr) {
    parambox_next_type(type);
    ParamBox *b = parambox(in ? in : patcher, name);
    parambox_next_type(0);
    object_attr_setlong(b, gensym("parameter_enable"), 1);
    object_attr_setsym(b, gensym("_parameter_longname"), gensym(name));
    object_attr_setlong(b, gensym("_parameter_order"), order);
    object_attr_setlong(b, gensym("_parameter_invisible"), invisible);
    run_queue();
    return b;
  }
  t_object *hub() { return parameter_get_hub_for_patcher(patcher, 1); }
  t_param_hub *h() { return (t_param_hub *)hub(); }
  void gather(long flag = 0) { object_method(hub(), gensym("gather"), flag); }
  void swap() { object_method(hub(), gensym("swap")); }
  long count() {
    long n = -2;
    object_method(hub(), gensym("getparamcount"), &n);
    return n;
  }
  /* "name name ..." in index order; "-" for an empty slot */
  std::string table() {
    std::string out;
    t_param_hub_objectdata *cur = h()->current.load();
    for (long i = 0; cur && i < cur->indexed_count; i++) {
      if (!out.empty()) out += " ";
      t_param_object *r = cur->indexed[i];
      out += r ? r->parameter_longname->s_name : "-";
    }
    return out;
  }
  /* a subpatcher box in p and the patcher it holds */
  t_object *subpatcher(t_object *p, const char *id) {
    t_jbox *box = (t_jbox *)newobject_sprintf(p, "@zekclass newobj @text \"p %s\" @id %s @patching_rect 0 0 40 20",
                                              id, id);
    return box ? box->b_firstin : nullptr;
  }
};

#endif
