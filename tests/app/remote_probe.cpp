/* A zekruntime whose remote-control server starts from its command line
   ("/sms <port or name>") and serves the test class "remotetest".  The
   event interval comes from ZEK_PROBE_EVENTINTERVAL. */
#include <cstdio>
#include <cstdlib>

#include "app/application.h"
#include "app/zek_object.h"
#include "tests/app/remote_fixture.h"

namespace {

void started() {
  remotetest_register();
  if (const char *ei = getenv("ZEK_PROBE_EVENTINTERVAL")) {
    t_atom a;
    atom_setlong(&a, atoi(ei));
    object_attr_setvalueof(zek_object(), gensym("eventinterval"), 1, &a);
  }
  t_symbol *url = zekserver_getremoteurl();
  printf("remote url %s\n", url ? url->s_name : "(none)");
  fflush(stdout);
}

}  // namespace

int main(int argc, char **argv) { return zek_app_main(argc, argv, started); }
