/* Test helpers for the menu modules: a receiver that records the messages
   it is sent and answers "updatecommand" from a table, and interface
   dictionaries read from JSON text. */
#ifndef ZEK_TESTS_MENU_FIXTURE_H
#define ZEK_TESTS_MENU_FIXTURE_H

#include <map>
#include <string>
#include <vector>

#include "app/jmenu_internal.h"
#include "zek/zek.h"

struct Sent {
  std::string selector;
  std::vector<std::string> args; /* atoms as text */
};

struct Receiver {
  t_object ob;
  std::vector<Sent> *sent;
  std::map<std::string, long> *answers; /* "updatecommand" answers by name */
  t_object *assoc;                      /* what "getassoc" answers */
};

/* a receiver bound to the name (unbound when name is null) */
Receiver *receiver_new(const char *name = nullptr);
void receiver_free(Receiver *r);
std::string atom_text(const t_atom &a);

/* the dictionary of a JSON text (the caller frees it) */
t_dictionary *dictionary_from_json(const std::string &text);

/* the texts of a native menu's items, "-" for separators */
std::vector<std::string> native_texts(t_sysmenu *m);

#endif
