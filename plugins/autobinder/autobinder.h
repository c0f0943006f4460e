/* autobinder: the record and what its two files share.  The bindings and
   local exclusions hold boxes by reference; the patcher's exclusion table
   holds every name an autobinder of the patcher took, always with an
   empty owner.  Main thread. */
#ifndef ZEK_PLUGINS_AUTOBINDER_AUTOBINDER_H
#define ZEK_PLUGINS_AUTOBINDER_AUTOBINDER_H

#include <string>
#include <vector>

#include "plugins/binding/pattr_common.h"
#include "zek/zek.h"

struct t_ab_pending {
  t_symbol *name;
  std::vector<t_atom> atoms;
  long total; /* the legacy chunks' announced size; 0 when not from chunks */
};

struct t_autobinder {
  t_object ob;
  void *obex;
  void *pass, *exclude_out, *include_out;
  t_hashtab *bindings;
  t_hashtab *local;
  t_hashtab *excltab;
  t_symbol *exclname;
  t_symbol *name;
  t_object *patcher, *box;
  char loading, autorestore, autoname, includemode, exclmode, busy, dirty, greedy;
  t_atomarray *args;
  t_qelem *loadq, *includeq, *excludeq;
  t_clock *nameclock;
  std::vector<t_ab_pending> *pending;
};

enum { AB_VALUE = 1, AB_GREEDY = 16 };

/* value access by name: 0, the host call's result, or -1 when unbound */
t_zek_err autobinder_getvalue(t_autobinder *x, t_symbol *name, long *ac, t_atom **av);
t_zek_err autobinder_setvalue(t_autobinder *x, t_symbol *name, long ac, t_atom *av);

/* the binding rules (autobinder_rules.cpp) */
long autobinder_isvalid(t_object *o);
void autobinder_store(t_autobinder *x, t_symbol *name, t_object *box, long bits, bool include, t_object *o);
void autobinder_chuck(t_autobinder *x, t_symbol *name);
void autobinder_notify_free(t_autobinder *x);
void autobinder_attach(t_autobinder *x);
void autobinder_include(t_autobinder *x);
void autobinder_exclude(t_autobinder *x);
void autobinder_rules_notify(t_autobinder *x, t_symbol *msg, void *sender, void *data);
bool autobinder_has_cords(t_autobinder *x, long outlet);

#endif
