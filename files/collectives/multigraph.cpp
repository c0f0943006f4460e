/* The multigraph: nodes, edges, sources and sinks, walks and dependency
   chains.  The graph holds references only: freeing it frees none of its
   nodes or edges.  A node being freed detaches its edges from the nodes
   at their other ends, so no walk reaches freed memory. */
#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "zek/zek.h"
#include "zek/zek_multigraph.h"

namespace {

// Builds and walks a directed graph whose edges run from a numbered outlet of one node to a
// numbered inlet of another. A new edge is entered in the lists of both nodes, while n_incoming
// and n_outgoing are counted separately when nodes are connected or disconnected. The graph calls
// wrap the node calls: they compare these counters before and after a change to move nodes in and
// out of the source and sink lists. Walks recurse along the edges and also serve the cycle test
// made before a connection. Dependency chains work upstream from the sinks or from one given node.
t_class *s_graph, *s_node, *s_edge;

// OBJ_FLAG_REF keeps a list from freeing its members when it is freed, which lets one edge sit in
// several lists at once.
t_linklist *ref_list() {
  t_linklist *l = linklist_new();
  if (l) linklist_flags(l, OBJ_FLAG_REF);
  return l;
}

// The flags decide ownership: the two not-owned values leave the object to the caller,
// MULTIGRAPH_MEMORY means a plain sysmem block, and with any other value the pointer must be an
// object that object_free accepts.
void free_client(void *object, long flags) {
  if (!object || flags == MULTIGRAPH_NOTOWNED || flags == MULTIGRAPH_NOTOWNED2) return;
  if (flags == MULTIGRAPH_MEMORY) sysmem_freeptr(object);
  else object_free(object);
}

// When fn returns false the whole pass ends, including the lists not yet reached.
template <class F> void each_edge(t_linklist **lists, long count, F fn) {
  for (long i = 0; lists && i < count; i++) {
    if (!lists[i]) continue;
    /* a copy: the callee may take the edge out of the list */
    std::vector<void *> edges((size_t)linklist_getsize(lists[i]));
    linklist_makearray(lists[i], edges.data(), (long)edges.size());
    for (void *e : edges)
      if (!fn((t_multiedge *)e)) return;
  }
}

bool in_list(t_linklist *l, void *p) { return linklist_objptr2index(l, p) >= 0; }

void graph_free(t_multigraph *g) {
  for (t_linklist *l : {g->g_nodes, g->g_edges, g->g_sources, g->g_sinks})
    if (l) object_free(l);
}

void node_free(t_multinode *n) {
  each_edge(n->n_inlets, n->n_inletcount, [n](t_multiedge *e) {
    // Passing n leaves its own lists alone, as they are freed whole below; the edge is taken out
    // only at the other end.
    multiedge_disconnect(e, n);
    if (e->e_source && e->e_source != n) e->e_source->n_outgoing--;
    // The edge outlives the node, so its pointer to this end is cleared. For an edge from n to
    // itself, the second pass then finds a null destination and leaves the counters alone.
    e->e_destination = nullptr;
    return true;
  });
  each_edge(n->n_outlets, n->n_outletcount, [n](t_multiedge *e) {
    multiedge_disconnect(e, n);
    if (e->e_destination && e->e_destination != n) e->e_destination->n_incoming--;
    e->e_source = nullptr;
    return true;
  });
  for (long i = 0; n->n_inlets && i < n->n_inletcount; i++)
    if (n->n_inlets[i]) object_free(n->n_inlets[i]);
  for (long i = 0; n->n_outlets && i < n->n_outletcount; i++)
    if (n->n_outlets[i]) object_free(n->n_outlets[i]);
  sysmem_freeptr(n->n_inlets);
  sysmem_freeptr(n->n_outlets);
  free_client(n->n_object, n->n_flags);
}

void edge_free(t_multiedge *e) { free_client(e->e_object, e->e_flags); }

struct Counts {
  long in, out;
};

// Acts only when a counter has left or reached zero since before was taken. Connecting two fresh
// nodes A to B takes A from 0 to 1 outgoing, so it leaves the sinks, and B from 0 to 1 incoming,
// so it leaves the sources; A stays a source and B a sink. Nodes outside this graph are ignored.
void update_ends(t_multigraph *g, t_multinode *n, Counts before) {
  if (!in_list(g->g_nodes, n)) return;
  if (before.in > 0 && n->n_incoming == 0 && !in_list(g->g_sources, n)) linklist_append(g->g_sources, n);
  if (before.in == 0 && n->n_incoming > 0) linklist_chuckobject(g->g_sources, n);
  if (before.out > 0 && n->n_outgoing == 0 && !in_list(g->g_sinks, n)) linklist_append(g->g_sinks, n);
  if (before.out == 0 && n->n_outgoing > 0) linklist_chuckobject(g->g_sinks, n);
}

struct Walk {
  long flags;
  t_multinode_iterfn fn;
  void *arg;
  // Items already reported, used under MULTINODE_ITER_ONCE only. They are edges, client objects or
  // nodes, depending on the flags, hence the untyped pointer.
  std::unordered_set<void *> visited;
  std::unordered_set<t_multinode *> path; /* a cycle is never walked round twice */
  bool stopped = false;
};

void walk(Walk &w, t_multinode *node) {
  bool up = w.flags & MULTINODE_ITER_UPSTREAM;
  t_linklist **lists = up ? node->n_inlets : node->n_outlets;
  long count = up ? node->n_inletcount : node->n_outletcount;
  if ((up ? node->n_incoming : node->n_outgoing) <= 0) return;
  // The path holds just the nodes of the current recursion. Walking A to B to A from A reports B
  // and then A, but does not descend into A again. The node is erased at the end so that another
  // branch may still pass through it.
  w.path.insert(node);
  each_edge(lists, count, [&](t_multiedge *e) {
    t_multinode *next = up ? e->e_source : e->e_destination;
    if (!next) return true;
    void *item = (w.flags & MULTINODE_ITER_EDGES) ? (void *)e
                 : (w.flags & MULTINODE_ITER_OBJECTS) ? next->n_object
                                                      : (void *)next;
    // A repeated item is neither reported nor descended into. With edges A to B, A to C, B to D
    // and C to D, a walk from A reports D once with this flag and twice without it.
    if (w.flags & MULTINODE_ITER_ONCE) {
      if (w.visited.count(item)) return true;
      w.visited.insert(item);
    }
    if (w.fn(item, w.arg) && (w.flags & MULTINODE_ITER_STOP)) return false;
    if (!(w.flags & MULTINODE_ITER_ONELEVEL) && !w.path.count(next)) walk(w, next);
    return true;
  });
  w.path.erase(node);
}

/* Numbering walk of the dependency chain (shared by both entry points). */
struct Chain {
  std::unordered_map<t_multinode *, long> number;
  std::vector<t_multinode *> list;
  // Starts at 1 because num() returns 0 for a node that has no number yet.
  long next = 1;
  t_multinode *offending = nullptr;
  std::unordered_set<t_multinode *> moving; /* a cycle met while shifting */

  // Appending while numbering keeps the list in ascending order of number, and every numbered node
  // in the list. Both shift() and result() rely on this.
  void take(t_multinode *n) {
    number[n] = next++;
    list.push_back(n);
  }
  long num(t_multinode *n) {
    auto it = number.find(n);
    return it == number.end() ? 0 : it->second;
  }
  /* A dependency moved behind its dependents takes its own dependencies
     with it: every one now numbered below it, not only those below its
     former number, or a chain could list a node before what it needs. */
  bool shift(t_multinode *source, t_multinode *target) {
    // The source must already be numbered, and so present in the list: erasing the end iterator
    // would be undefined. Callers test num() first.
    list.erase(std::find(list.begin(), list.end(), source));
    take(source);
    moving.insert(source);
    bool ok = true;
    each_edge(source->n_inlets, source->n_inletcount, [&](t_multiedge *e) {
      t_multinode *s = e->e_source;
      if (!s || s == source) return true;
      // Meeting the target, or a node still being shifted, means that a dependency depends on its
      // own dependent. That node is reported as offending and the recursion unwinds.
      if (s == target || moving.count(s)) {
        offending = s == target ? target : s;
        return ok = false;
      }
      // Sources without a number are left for visit(). The second comparison also stops parallel
      // edges from moving the same node twice, since after the first move it is numbered above its
      // dependent.
      if (num(s) && num(s) < num(source) && !shift(s, target)) return ok = false;
      return true;
    });
    moving.erase(source);
    return ok;
  }
  // Numbers grow upstream, so a dependency must end with a higher number than its dependent. Take
  // edges A to B, B to C and A to C, with C meeting A first: C=1, A=2, B=3. Visiting B finds A at
  // 2, below 3, and shifts it to 4, so the reversed list reads A, B, C. In a cycle of A and B
  // visited from B, B=1 and A=2; visiting A shifts B, which meets its target A and fails.
  bool visit(t_multinode *node) {
    if (!num(node)) take(node);
    std::vector<t_multinode *> fresh;
    bool ok = true;
    each_edge(node->n_inlets, node->n_inletcount, [&](t_multiedge *e) {
      t_multinode *s = e->e_source;
      if (!s) return true;
      if (!num(s)) {
        take(s);
        fresh.push_back(s);
      } else if (num(s) < num(node) && !shift(s, node)) {
        return ok = false;
      }
      return true;
    });
    // Recursion waits until all direct sources are numbered, so that a source which is also needed
    // by its sibling is found and shifted.
    for (t_multinode *s : fresh)
      if (!ok || !(ok = visit(s))) break;
    return ok;
  }
  // Reverses the numbering so that dependencies come first. A null result with an offending node
  // means a cycle; a null result without one means the list could not be made. The caller receives
  // a new list, and freeing it leaves the nodes alone.
  t_linklist *result(t_multinode **out) {
    if (offending) {
      if (out) *out = offending;
      return nullptr;
    }
    t_linklist *l = ref_list();
    for (auto it = list.rbegin(); l && it != list.rend(); ++it) linklist_append(l, *it);
    return l;
  }
};

}  // namespace

// The constructors call this themselves; s_graph serves as the mark that the classes exist.
extern "C" void multigraph_init(void) {
  if (s_graph) return;
  s_graph = class_new("graph", (method) nullptr, (method)graph_free, (long)sizeof(t_multigraph), (method) nullptr, 0);
  s_node = class_new("multinode", (method) nullptr, (method)node_free, (long)sizeof(t_multinode), (method) nullptr, 0);
  s_edge = class_new("multiedge", (method) nullptr, (method)edge_free, (long)sizeof(t_multiedge), (method) nullptr, 0);
  t_symbol *nobox = gensym("nobox");
  for (t_class *c : {s_node, s_edge, s_graph}) class_register(nobox, c);
}

extern "C" t_multigraph *multigraph_new(t_object *owner, long flags) {
  multigraph_init();
  auto *g = (t_multigraph *)object_alloc(s_graph);
  if (!g) return nullptr;
  g->g_owner = owner;
  g->g_flags = flags;
  g->g_nodes = ref_list();
  g->g_edges = ref_list();
  g->g_sources = ref_list();
  g->g_sinks = ref_list();
  // Tested after all four assignments, so that graph_free finds either a list or null in each
  // field.
  if (!g->g_nodes || !g->g_edges || !g->g_sources || !g->g_sinks) {
    object_free(g);
    return nullptr;
  }
  return g;
}

// The node may already have edges, so its counters decide where it goes; a node without edges is
// both a source and a sink.
extern "C" long multigraph_add(t_multigraph *g, t_multinode *node) {
  if (!g || !node) return 0;
  linklist_append(g->g_nodes, node);
  if (node->n_incoming == 0) linklist_append(g->g_sources, node);
  if (node->n_outgoing == 0) linklist_append(g->g_sinks, node);
  object_notify(g, gensym("add"), node);
  return linklist_getsize(g->g_nodes);
}

// Only the graph's lists change: the node is not freed, and its edges stay connected and stay in
// g_edges.
extern "C" long multigraph_remove(t_multigraph *g, t_multinode *node) {
  if (!g || !node) return 0;
  linklist_chuckobject(g->g_nodes, node);
  if (node->n_incoming == 0) linklist_chuckobject(g->g_sources, node);
  if (node->n_outgoing == 0) linklist_chuckobject(g->g_sinks, node);
  object_notify(g, gensym("remove"), node);
  return linklist_getsize(g->g_nodes);
}

extern "C" long multigraph_connect(t_multigraph *g, t_multinode *from, long outlet, t_multinode *to, long inlet,
                                   void *object, long flags) {
  if (!g || !from || !to) return -1;
  // The new edge would close a cycle if its destination already leads to its origin. With A to B
  // to C in place, connecting C to A finds C below A and is refused.
  if (multinode_hasdescendant(to, from)) return -1;
  return multigraph_connect_relaxed(g, from, outlet, to, inlet, object, flags);
}

// Connects without the cycle test, so walks and chains have to cope with cycles.
extern "C" long multigraph_connect_relaxed(t_multigraph *g, t_multinode *from, long outlet, t_multinode *to,
                                           long inlet, void *object, long flags) {
  if (!g || !from || !to) return 0;
  // The counters are copied first because multinode_connect changes them, and update_ends needs
  // the old values.
  Counts f{from->n_incoming, from->n_outgoing}, t{to->n_incoming, to->n_outgoing};
  t_multiedge *e = multinode_connect(from, outlet, to, inlet, object, flags);
  if (!e) return -1;
  linklist_append(g->g_edges, e);
  update_ends(g, from, f);
  if (to != from) update_ends(g, to, t);
  object_notify(g, gensym("connect"), e);
  return 0;
}

extern "C" long multigraph_disconnect(t_multigraph *g, t_multinode *from, long outlet, t_multinode *to, long inlet) {
  if (!g || !from || !to) return 0;
  Counts f{from->n_incoming, from->n_outgoing}, t{to->n_incoming, to->n_outgoing};
  t_multiedge *e = multinode_disconnect(from, outlet, to, inlet);
  if (!e) return -1;
  // Listeners are told while the edge is still whole and names both ends. It must then leave
  // g_edges before it is freed, or the graph would keep a dangling reference.
  object_notify(g, gensym("disconnect"), e);
  linklist_chuckobject(g->g_edges, e);
  object_free(e);
  update_ends(g, from, f);
  if (to != from) update_ends(g, to, t);
  return 0;
}

// Only nodes that lead to a sink are listed. One Chain serves all sinks, so a dependency shared by
// two of them appears once.
extern "C" t_linklist *multigraph_dependency_chain(t_multigraph *g, t_multinode **offending) {
  if (offending) *offending = nullptr;
  if (!g) return nullptr;
  Chain c;
  std::vector<void *> sinks((size_t)linklist_getsize(g->g_sinks));
  linklist_makearray(g->g_sinks, sinks.data(), (long)sinks.size());
  for (void *s : sinks)
    if (!c.visit((t_multinode *)s)) break;
  return c.result(offending);
}

extern "C" t_multinode *multinode_new(long inlets, long outlets, void *object, long flags) {
  multigraph_init();
  auto *n = (t_multinode *)object_alloc(s_node);
  if (!n) return nullptr;
  n->n_flags = flags;
  n->n_object = object;
  // Counts below 1 are raised to 1, so asking for 0 inlets gives a node with one.
  n->n_inletcount = inlets < 1 ? 1 : inlets;
  n->n_outletcount = outlets < 1 ? 1 : outlets;
  n->n_inlets = (t_linklist **)sysmem_newptrclear(n->n_inletcount * (long)sizeof(t_linklist *));
  n->n_outlets = (t_linklist **)sysmem_newptrclear(n->n_outletcount * (long)sizeof(t_linklist *));
  for (long i = 0; n->n_inlets && i < n->n_inletcount; i++) n->n_inlets[i] = ref_list();
  for (long i = 0; n->n_outlets && i < n->n_outletcount; i++) n->n_outlets[i] = ref_list();
  return n;
}

// Every check comes before the allocation, so refused arguments change nothing. The counters are
// not touched here: multinode_connect raises them, and walk() skips a node whose counter is 0.
extern "C" t_multiedge *multiedge_new(t_multinode *from, long outlet, t_multinode *to, long inlet, void *object,
                                      long flags) {
  if (!from || !to || outlet < 0 || outlet >= from->n_outletcount || inlet < 0 || inlet >= to->n_inletcount)
    return nullptr;
  if (!from->n_outlets || !from->n_outlets[outlet] || !to->n_inlets || !to->n_inlets[inlet]) return nullptr;
  multigraph_init();
  auto *e = (t_multiedge *)object_alloc(s_edge);
  if (!e) return nullptr;
  e->e_flags = flags;
  e->e_object = object;
  e->e_source = from;
  e->e_outlet = outlet;
  e->e_destination = to;
  e->e_inlet = inlet;
  linklist_append(from->n_outlets[outlet], e);
  linklist_append(to->n_inlets[inlet], e);
  return e;
}

// Takes the edge out of the lists at both ends, except at the node given as leave; null means both
// ends. The edge is not freed, its end pointers stay set, and the counters are left to the caller.
extern "C" void multiedge_disconnect(t_multiedge *edge, t_multinode *leave) {
  if (!edge) return;
  t_multinode *s = edge->e_source, *d = edge->e_destination;
  if (s && s != leave && s->n_outlets && edge->e_outlet < s->n_outletcount)
    linklist_chuckobject(s->n_outlets[edge->e_outlet], edge);
  if (d && d != leave && d->n_inlets && edge->e_inlet < d->n_inletcount)
    linklist_chuckobject(d->n_inlets[edge->e_inlet], edge);
}

extern "C" t_multiedge *multinode_connect(t_multinode *from, long outlet, t_multinode *to, long inlet, void *object,
                                          long flags) {
  t_multiedge *e = multiedge_new(from, outlet, to, inlet, object, flags);
  if (!e) return nullptr;
  from->n_outgoing++;
  to->n_incoming++;
  return e;
}

// Detaches the first edge that matches both ends, so parallel edges need one call each. The edge
// returned is still allocated and is the caller's to free, as multigraph_disconnect does.
extern "C" t_multiedge *multinode_disconnect(t_multinode *from, long outlet, t_multinode *to, long inlet) {
  if (!from || !to || outlet < 0 || outlet >= from->n_outletcount || !from->n_outlets) return nullptr;
  t_multiedge *found = nullptr;
  t_linklist *l = from->n_outlets[outlet];
  for (long i = 0, n = l ? linklist_getsize(l) : 0; i < n && !found; i++) {
    auto *e = (t_multiedge *)linklist_getindex(l, i);
    if (e->e_source == from && e->e_outlet == outlet && e->e_destination == to && e->e_inlet == inlet) found = e;
  }
  if (!found) return nullptr;
  from->n_outgoing--;
  to->n_incoming--;
  multiedge_disconnect(found, nullptr);
  return found;
}

extern "C" long multinode_iterfun(t_multinode *node, long flags, t_multinode_iterfn fn, void *arg) {
  if (!node || !fn) return 0;
  if ((flags & MULTINODE_ITER_SELF) && !(flags & MULTINODE_ITER_EDGES)) {
    void *item = (flags & MULTINODE_ITER_OBJECTS) ? node->n_object : (void *)node;
    if (fn(item, arg) && (flags & MULTINODE_ITER_STOP)) return 0;
  }
  Walk w{flags, fn, arg, {}, {}};
  // The starting item was reported above, so it is marked as visited: a cycle back to it does not
  // report it a second time.
  if ((flags & MULTINODE_ITER_ONCE) && (flags & MULTINODE_ITER_SELF))
    w.visited.insert((flags & MULTINODE_ITER_OBJECTS) ? node->n_object : (void *)node);
  walk(w, node);
  return 0;
}

namespace {
struct Seek {
  t_multinode *other;
  bool found;
};
long seek(void *item, void *arg) {
  Seek *s = (Seek *)arg;
  if (item == s->other) s->found = true;
  // Returns the stored flag, not the last comparison, so a match stays reported whatever items
  // follow.
  return s->found;
}
}  // namespace

extern "C" long multinode_hasdescendant(t_multinode *node, t_multinode *other) {
  if (!node || !other) return 0;
  Seek s{other, false};
  // Without the object or edge flags the items are node pointers, as seek() compares them. The
  // start is not reported first, so a node counts as its own descendant only if a cycle leads back
  // to it.
  multinode_iterfun(node, MULTINODE_ITER_ONCE | MULTINODE_ITER_STOP, seek, &s);
  return s.found;
}

// The node is numbered first and so ends the returned list, after everything it depends on.
extern "C" t_linklist *multinode_dependency_chain(t_multinode *node, t_multinode **offending) {
  if (offending) *offending = nullptr;
  if (!node) return nullptr;
  Chain c;
  c.visit(node);
  return c.result(offending);
}
