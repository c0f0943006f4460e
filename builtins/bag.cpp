/* "bag": an unordered collection of integers, newest at the front. */
#include "builtins/builtins.h"

using builtins::assist_write;

namespace {

// A doubly linked list with the newest item first. The right inlet stores a mode, and each integer
// on the left is then added or taken out according to it. Items leave through one unlinking
// routine that also frees them, so a value needed later is copied first. Output runs from newest
// to oldest, to the outlet or straight to a named object, while a cut takes the oldest.
struct BagNode {
  t_atom_long value;
  BagNode *prev;
  BagNode *next;
};

struct t_bag {
  t_object ob;
  t_atom_long mode; /* nonzero adds, zero removes */
  BagNode *first;   /* newest */
  // Fixed at creation; when zero, adding a value already held does nothing.
  short duplicates;
};

t_messlist *s_bag_class;

BagNode *oldest(t_bag *x) {
  BagNode *n = x->first;
  while (n && n->next) n = n->next;
  return n;
}

void unlink_node(t_bag *x, BagNode *n) {
  // A node with nothing before it is the head, so the bag's own pointer moves instead.
  if (n->prev) n->prev->next = n->next;
  else x->first = n->next;
  if (n->next) n->next->prev = n->prev;
  sysmem_freeptr(n);
}

void bag_clear(t_bag *x) {
  while (x->first) unlink_node(x, x->first);
}

void bag_int(t_bag *x, long n) {
  t_atom_long v = (t_atom_long)n;
  BagNode *found = nullptr;
  // The search stops at the newest match, so only one copy is removed: 5, 3, 5 becomes 3, 5.
  for (BagNode *p = x->first; p; p = p->next)
    if (p->value == v) {
      found = p;
      break;
    }
  if (!x->mode) {
    if (found) unlink_node(x, found);
    return;
  }
  if (found && !x->duplicates) return;
  BagNode *node = (BagNode *)sysmem_newptr(sizeof(BagNode));
  if (!node) return;
  node->value = v;
  node->prev = nullptr;
  node->next = x->first;
  // The old head is linked back before the pointer to it is overwritten.
  if (x->first) x->first->prev = node;
  x->first = node;
}

void bag_in1(t_bag *x, long n) { x->mode = (t_atom_long)n; }

void bag_bang(t_bag *x) {
  for (BagNode *p = x->first; p; p = p->next)
    if (!outlet_int(x->ob.o_outlet, p->value)) break; /* a null result: the outlet is stopped */
}

void bag_cut(t_bag *x) {
  BagNode *n = oldest(x);
  if (!n) return;
  t_atom_long v = n->value;
  // Unlinked before it is sent, so anything the output sets off already finds the bag without it.
  unlink_node(x, n);
  outlet_int(x->ob.o_outlet, v);
}

long bag_length_of(t_bag *x) {
  long count = 0;
  for (BagNode *p = x->first; p; p = p->next) count++;
  return count;
}

void bag_length(t_bag *x) { outlet_int(x->ob.o_outlet, (t_atom_long)bag_length_of(x)); }

void bag_send(t_bag *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 1 || av[0].a_type != ATOM_SYMBOL) {
    object_error(&x->ob, "missing or incorrect arguments to send");
    return;
  }
  t_object *to = av[0].a_w.w_sym->s_thing;
  if (!to || !object_valid(to)) return; /* names may also be bound to plain records */
  const bool length = ac >= 2 && av[1].a_type == ATOM_SYMBOL && av[1].a_w.w_sym == gensym("length");
  // A second argument other than "length" sends nothing. An empty bag sends nothing either, except
  // with "length", which sends 0.
  if ((ac == 1 && !x->first) || (ac >= 2 && !length)) return; /* nothing to send */
  method fn = getfn(to, ps_int);
  if (!fn) return;
  if (length) fn(to, bag_length_of(x));
  else
    for (BagNode *p = x->first; p; p = p->next) fn(to, (long)p->value);
}

void bag_assist(t_bag *, void *, long kind, long index, char *text) {
  if (kind == builtins::ASSIST_OUTLET)
    assist_write(text, " Output for Items When bang is Received");
  else
    assist_write(text, index == 0 ? " list Adds Items, bang Dumps Items" : " Item Value in List");
}

void bag_define(void *) {
  // Clearing doubles as the free routine, so the nodes go with the box.
  c_new(gensym("bag"), (method)bag_clear, (short)sizeof(t_bag), 0, 0);
  addint((method)bag_int);
  addfloat((method)stdfloat);
  addinx((method)bag_in1, 1);
  addbang((method)bag_bang);
  addmess((method)bag_cut, "cut", 0);
  addmess((method)bag_length, "length", 0);
  addmess((method)bag_clear, "clear", 0);
  addmess((method)bag_send, "send", ATOM_VARIABLE, 0);
  addmess((method)bag_assist, "assist", ATOM_UNTYPED, 0);
  addmess((method)stdinletinfo, "inletinfo", ATOM_UNTYPED, 0);
}

}  // namespace

extern "C" void *bag_new(t_symbol *s) {
  t_bag *x = (t_bag *)box_obj_new(&s_bag_class, bag_define);
  if (!x) return nullptr;
  // Starts in remove mode: nothing can be added until the right inlet gets a nonzero number.
  x->mode = 0;
  x->first = nullptr;
  // The text of the argument does not matter; any non-empty symbol allows duplicates.
  x->duplicates = (s && s != ps_nothing) ? 1 : 0;
  intout(x);
  intin(x, 1);
  return x;
}
