/* A zekruntime that reports every start-up and shutdown step on standard
   output and posts a line from a quit task: the life-cycle tests run it. */
#include <cstdio>

#include "app/application.h"
#include "app/startup.h"
#include "builtins/midi/drivers/loopback.h"

namespace {

void observe(const char *phase, const t_zek_step *s, void *) {
  printf("%s %d %s%s\n", phase, s->zs_number, s->zs_name, s->zs_target ? "" : " (absent)");
}

void quit_task(void *) { post("quit task ran"); }

void started() {
  quittask_install((method)quit_task, nullptr);
  if (t_object *sm = gensym("#SM")->s_thing) typedmess(sm, gensym("autosetup"), 0, nullptr);
}

}  // namespace

int main(int argc, char **argv) {
  zek_steps_setobserver(observe, nullptr);
  loopback_configure(2, 1);
  return zek_app_main(argc, argv, started);
}
