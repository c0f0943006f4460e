/*
 * Stands in for the toolkit and for a message receiver. The callbacks in kFake act on the one
 * FakeToolkit that s_fake points at, while objects from recorder_new append a line per message to
 * a vector the caller owns. The constructor sets s_fake before installing the table, and the
 * destructor removes the table before clearing the pointer, so a callback coming through the table
 * finds a live fixture.
 */
#include "tests/support/app_fixture.h"

#include <cstdio>

namespace {

t_class *s_recorder_class;
FakeToolkit *s_fake;

void rec_int(Recorder *x, long n) { x->log->push_back("int " + std::to_string(n)); }
void rec_float(Recorder *x, double f) {
  char b[64];
  snprintf(b, sizeof b, "float %g", f);
  x->log->push_back(b);
}
void rec_anything(Recorder *x, t_symbol *s, long ac, t_atom *) {
  x->log->push_back(std::string(s->s_name) + (ac ? " ..." : ""));
}

// The handle is the timer's one-based position, so the first install returns 1 and never null.
// fake_remove marks the entry dead instead of erasing it, which would shift later handles.
void *fake_install(double first, double interval) {
  s_fake->timers.push_back({first, interval, true});
  return (void *)(intptr_t)s_fake->timers.size();
}
void fake_remove(void *t) { s_fake->timers[(size_t)(intptr_t)t - 1].live = false; }
long fake_dispatch() { return s_fake->dispatch ? s_fake->dispatch() : 0; }
void fake_quit() { s_fake->quits++; }

const t_zek_app_platform kFake = {fake_install, fake_remove, fake_dispatch, fake_quit};

}  // namespace

Recorder *recorder_new(std::vector<std::string> *log) {
  if (!s_recorder_class) {
    t_class *c = class_new("app_test_recorder", nullptr, nullptr, sizeof(Recorder), nullptr, 0);
    class_addmethod(c, (method)rec_int, "int", ATOM_LONG, 0);
    class_addmethod(c, (method)rec_float, "float", ATOM_FLOAT, 0);
    class_addmethod(c, (method)rec_anything, "anything", ATOM_VARIABLE, 0);
    class_register(gensym("nobox"), c);
    s_recorder_class = c;
  }
  Recorder *r = (Recorder *)object_alloc(s_recorder_class);
  r->log = log;
  return r;
}

FakeToolkit::FakeToolkit() {
  s_fake = this;
  zekapplication_setplatform(&kFake);
}

FakeToolkit::~FakeToolkit() {
  zekapplication_setplatform(nullptr);
  s_fake = nullptr;
}

int FakeToolkit::live_timers() const {
  int n = 0;
  for (const Timer &t : timers) n += t.live;
  return n;
}
