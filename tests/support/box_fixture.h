/* Test box classes: a user-interface box class registered under any name
   (made through jbox_new and jbox_ready with the given box flags), and a
   dictionary-constructor variant.  Each box has one outlet and a "value"
   attribute of its own that the box dictionary may set. */
#ifndef ZEK_TESTS_SUPPORT_BOX_FIXTURE_H
#define ZEK_TESTS_SUPPORT_BOX_FIXTURE_H

#include <string>

#include "zek/zek.h"

typedef struct _testbox {
  t_jbox box;
  t_atom_long value;
} t_testbox;

/* Registers the class in "box" once per name; flags go to jbox_initclass
   and jbox_new.  dictionary: the constructor takes the box dictionary. */
t_class *testbox_class(const char *name, long flags, bool dictionary = false);

/* A new empty patcher with the library started. */
t_object *test_patcher();

/* A box dictionary from attribute text ("@zekclass toggle @id obj-3"). */
t_dictionary *box_dict(const char *text);

/* The dictionary a JSON text reads as, or null (the library started). */
t_dictionary *json_dict(const char *json);

/* The atoms under a key as text; "<missing>" without the key. */
std::string dict_text(t_dictionary *d, const char *key);

#endif
