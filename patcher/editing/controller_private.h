/* Private: what the controller's sources share: atom makers, the record
   calls that file reversing messages into the open transaction, and the
   new-box steps. */
#ifndef ZEK_PATCHER_EDITING_CONTROLLER_PRIVATE_H
#define ZEK_PATCHER_EDITING_CONTROLLER_PRIVATE_H

#include <string>
#include <vector>

#include "patcher/records/jpatcher_record.h"
#include "zek/zek_jpatchercontroller.h"
#include "zek/zek_jundo.h"

namespace zek_controller {

inline t_symbol *S(const char *s) { return gensym(s); }
inline t_atom A_obj(void *o) {
  t_atom a;
  atom_setobj(&a, o);
  return a;
}
inline t_atom A_sym(t_symbol *s) {
  t_atom a;
  atom_setsym(&a, s ? s : gensym(""));
  return a;
}
inline t_atom A_long(long n) {
  t_atom a;
  atom_setlong(&a, (t_atom_long)n);
  return a;
}
inline t_atom A_float(double f) {
  t_atom a;
  atom_setfloat(&a, f);
  return a;
}

inline t_jpatcher *patcher_of(t_jpatchercontroller *x) { return (t_jpatcher *)x->patcher; }

/* boxes named by atoms, in argument order, each once */
std::vector<t_jbox *> boxes_from(t_jpatchercontroller *x, long ac, t_atom *av);
/* cords named by atoms (cords or monikers); other atoms are skipped */
std::vector<t_jpatchline *> lines_from(t_jpatchercontroller *x, long ac, t_atom *av);
std::vector<t_atom> atoms_of(const std::vector<t_jbox *> &boxes);

/* Files one command into the open transaction, which then owns the
   object atoms; without one the objects are freed and -1 answered. */
t_zek_err record(t_jpatchercontroller *x, const char *name, t_symbol *msg, long ac, t_atom *av);
t_zek_err record_group(t_jpatchercontroller *x, t_jundo_commandgroup *g);
void record_rects(t_jpatchercontroller *x, t_jundo_commandgroup *into, t_symbol *layer,
                  const std::vector<t_jbox *> &boxes);
/* "newlines" of the cords with an end among the boxes, then "newobjects"
   of the boxes, so that undo remakes the boxes first */
void record_removal(t_jpatchercontroller *x, t_jundo_commandgroup *into, const std::vector<t_jbox *> &boxes);
void record_removeobjects(t_jpatchercontroller *x, t_jundo_commandgroup *into, const std::vector<t_jbox *> &boxes);
/* one command into a given group (null: the open transaction) */
t_zek_err record_into(t_jpatchercontroller *x, t_jundo_commandgroup *into, const char *name, t_symbol *msg, long ac,
                      t_atom *av);

bool replaying(t_jpatchercontroller *x);
bool recorded_anything(t_jpatchercontroller *x);
/* the steps after boxes were inserted inside the patcher's new-box log */
t_zek_err newbox_steps(t_jpatchercontroller *x, long flags);
t_symbol *view_layer(t_object *view);
bool box_span(t_jpatcher *p, t_symbol *layer, const std::vector<t_jbox *> &boxes, t_rect *out);

/* transaction names */
t_zek_err begin_localized(t_jpatchercontroller *x, const char *key);
t_zek_err begin_command(t_jpatchercontroller *x, const char *command);
std::string localized(const char *key);

t_object *new_clipboard();
void clipboard_initclass();

}  // namespace zek_controller

#endif
