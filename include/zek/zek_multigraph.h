/* A directed multigraph for dependency ordering: nodes with numbered
   inlets and outlets, edges from an outlet to an inlet, each carrying a
   client object.  The graph keeps its sources and sinks and refuses edges
   that would close a cycle.  One thread at a time changes a graph.
   Defined in libzekhost. */
#ifndef ZEK_MULTIGRAPH_H
#define ZEK_MULTIGRAPH_H

#include "zek_types.h"
#include "zek_linklist.h"

ZEK_EXTERN_C_BEGIN

/* Ownership of a node's or edge's object: 1 or 2 not owned, 4 a plain
   memory block, anything else an object freed with its holder. */
enum { MULTIGRAPH_NOTOWNED = 1, MULTIGRAPH_NOTOWNED2 = 2, MULTIGRAPH_MEMORY = 4 };

/* Walk flags of multinode_iterfun. */
enum {
  MULTINODE_ITER_UPSTREAM = 0x01,
  MULTINODE_ITER_EDGES = 0x02,
  MULTINODE_ITER_OBJECTS = 0x04,
  MULTINODE_ITER_ONCE = 0x08,
  MULTINODE_ITER_STOP = 0x10,
  MULTINODE_ITER_ONELEVEL = 0x20,
  MULTINODE_ITER_SELF = 0x40
};

typedef struct _multinode {
  t_object n_ob;
  long n_flags;
  void *n_object;
  long n_inletcount;
  t_linklist **n_inlets;    /* incoming edges per inlet */
  long n_incoming;
  long n_outletcount;
  t_linklist **n_outlets;   /* outgoing edges per outlet */
  long n_outgoing;
} t_multinode;

typedef struct _multiedge {
  t_object e_ob;
  long e_flags;
  void *e_object;
  t_multinode *e_source;
  long e_outlet;
  t_multinode *e_destination;
  long e_inlet;
} t_multiedge;

typedef struct _multigraph {
  t_object g_ob;
  long g_flags;
  t_object *g_owner;
  t_linklist *g_nodes;
  t_linklist *g_edges;
  t_linklist *g_sources;    /* nodes without incoming edges */
  t_linklist *g_sinks;      /* nodes without outgoing edges */
} t_multigraph;

typedef long (*t_multinode_iterfn)(void *item, void *arg);

ZEK_API void multigraph_init(void);
ZEK_API t_multigraph *multigraph_new(t_object *owner, long flags);
ZEK_API long multigraph_add(t_multigraph *g, t_multinode *node);
ZEK_API long multigraph_remove(t_multigraph *g, t_multinode *node);
ZEK_API long multigraph_connect(t_multigraph *g, t_multinode *from, long outlet, t_multinode *to, long inlet,
                                void *object, long flags);
ZEK_API long multigraph_connect_relaxed(t_multigraph *g, t_multinode *from, long outlet, t_multinode *to,
                                        long inlet, void *object, long flags);
ZEK_API long multigraph_disconnect(t_multigraph *g, t_multinode *from, long outlet, t_multinode *to, long inlet);
/* A new list (references) of nodes, dependencies first; null with the
   offending node when a cycle is met.  The caller frees the list. */
ZEK_API t_linklist *multigraph_dependency_chain(t_multigraph *g, t_multinode **offending);

ZEK_API t_multinode *multinode_new(long inlets, long outlets, void *object, long flags);
ZEK_API t_multiedge *multinode_connect(t_multinode *from, long outlet, t_multinode *to, long inlet, void *object,
                                       long flags);
ZEK_API t_multiedge *multinode_disconnect(t_multinode *from, long outlet, t_multinode *to, long inlet);
ZEK_API long multinode_iterfun(t_multinode *node, long flags, t_multinode_iterfn fn, void *arg);
ZEK_API long multinode_hasdescendant(t_multinode *node, t_multinode *other);
ZEK_API t_linklist *multinode_dependency_chain(t_multinode *node, t_multinode **offending);

ZEK_API t_multiedge *multiedge_new(t_multinode *from, long outlet, t_multinode *to, long inlet, void *object,
                                   long flags);
ZEK_API void multiedge_disconnect(t_multiedge *edge, t_multinode *leave);

ZEK_EXTERN_C_END

#endif
