/*
 * Provides a receiver object that stands in for the target of menu commands, and helpers that turn
 * atoms, native menus and JSON text into forms a test can compare or use. A receiver can be bound
 * to a symbol; it keeps the messages it gets as text and answers command updates from a map that
 * the test fills.
 */
#include "tests/support/menu_fixture.h"

#include <cstdio>
#include <cstring>

#include "kernel/objects/method_cast.h"

namespace {

t_class *g_class;

void record(Receiver *x, t_symbol *s, long ac, t_atom *av) {
  Sent m{s->s_name, {}};
  for (long i = 0; i < ac; i++) m.args.push_back(atom_text(av[i]));
  x->sent->push_back(m);
}

// A command missing from the map is answered with -1, so a test can tell it from one set to 0; a
// null name is looked up as empty text.
void *answer(Receiver *x, t_symbol *name) {
  auto it = x->answers->find(name ? name->s_name : "");
  return (void *)(t_ptr_int)(it == x->answers->end() ? -1 : it->second);
}

void *getassoc(Receiver *x) { return x->assoc; }

void receiver_free_method(Receiver *x) {
  delete x->sent;
  delete x->answers;
}

} // namespace

std::string atom_text(const t_atom &a) {
  char buf[256];
  switch (a.a_type) {
    case ATOM_LONG: std::snprintf(buf, sizeof buf, "%ld", (long)a.a_w.w_long); return buf;
    case ATOM_FLOAT: std::snprintf(buf, sizeof buf, "%g", (double)a.a_w.w_float); return buf;
    case ATOM_SYMBOL: return a.a_w.w_sym ? a.a_w.w_sym->s_name : "";
    default: return "?";
  }
}

Receiver *receiver_new(const char *name) {
  if (!g_class) {
    g_class = class_new("menutestreceiver", nullptr, as_method(receiver_free_method), sizeof(Receiver), nullptr, 0);
    // Takes the messages that have no method of their own, so updatecommand and getassoc do not
    // show up among the recorded ones.
    class_addmethod(g_class, as_method(record), "anything", ATOM_VARIABLE, 0);
    class_addmethod(g_class, as_method(answer), "updatecommand", ATOM_UNTYPED, 0);
    class_addmethod(g_class, as_method(getassoc), "getassoc", ATOM_UNTYPED, 0);
    class_register(gensym("nobox"), g_class);
  }
  auto *r = (Receiver *)object_alloc(g_class);
  r->sent = new std::vector<Sent>;
  r->answers = new std::map<std::string, long>;
  r->assoc = nullptr;
  if (name) gensym(name)->s_thing = (t_object *)r;
  return r;
}

void receiver_free(Receiver *r) {
  // Clears a name only while it still points to this receiver; a newer one bound to the same name
  // keeps it.
  for (const char *n : {"zek", "menutarget", "enumsource", "dp_target"})
    if (gensym(n)->s_thing == (t_object *)r) gensym(n)->s_thing = nullptr;
  object_free(r);
}

t_dictionary *dictionary_from_json(const std::string &text) {
  char name[] = "/tmp/zekmenu-XXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) return nullptr;
  FILE *f = fdopen(fd, "w");
  std::fwrite(text.data(), 1, text.size(), f);
  // Closing writes out the buffered text, which must be in the file before dictionary_read opens
  // it by name.
  std::fclose(f);
  t_dictionary *d = nullptr;
  dictionary_read(name, 0, &d);
  std::remove(name);
  return d;
}

std::vector<std::string> native_texts(t_sysmenu *m) {
  std::vector<std::string> out;
  // Menu items count from 1, so item 1 becomes element 0 of the result.
  for (long i = 1; i <= sysmenu_itemcount(m); i++) {
    char t[SYSMENU_TEXT_MAX + 1];
    sysmenu_gettext(m, i, t);
    out.push_back(t);
  }
  return out;
}
