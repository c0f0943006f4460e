/*
 * Checks the multigraph calls: which connections are refused, how the source and sink lists follow
 * the edges, and what order dependency chains and walks give. A fixture gives every test a fresh
 * graph, and its node helper both adds a node and notes it for freeing. Teardown goes from edges
 * to nodes to the graph, because edges point at nodes. Library lists are copied into vectors so
 * that a whole order can be compared in one step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "zek/zek.h"

namespace {

// A null list gives an empty vector, so a chain that could not be made fails a comparison instead
// of crashing the test. Just the pointers are copied: the caller still frees the chain, and may do
// so before using the vector.
std::vector<t_multinode *> list_nodes(t_linklist *l) {
  std::vector<t_multinode *> out;
  for (long i = 0, n = l ? linklist_getsize(l) : 0; i < n; i++) out.push_back((t_multinode *)linklist_getindex(l, i));
  return out;
}

class Multigraph : public testing::Test {
 protected:
  void SetUp() override {
    zek_kernel_init();
    g = multigraph_new(nullptr, 0);
  }
  void TearDown() override {
    // Entry 0 is read afresh on each pass because a disconnect shortens the list; the loop ends
    // only if the call really takes an edge out.
    while (linklist_getsize(g->g_edges)) {
      auto *e = (t_multiedge *)linklist_getindex(g->g_edges, 0);
      multigraph_disconnect(g, e->e_source, e->e_outlet, e->e_destination, e->e_inlet);
    }
    for (t_multinode *n : made) object_free(n);
    object_free(g);
  }
  t_multinode *node(long inlets = 1, long outlets = 1) {
    t_multinode *n = multinode_new(inlets, outlets, nullptr, MULTIGRAPH_NOTOWNED);
    multigraph_add(g, n);
    // A test that frees a node itself must first take it out of this list, or TearDown frees it
    // again.
    made.push_back(n);
    return n;
  }
  std::vector<t_multiedge *> edges() {
    std::vector<t_multiedge *> out;
    for (long i = 0, n = linklist_getsize(g->g_edges); i < n; i++) out.push_back((t_multiedge *)linklist_getindex(g->g_edges, i));
    return out;
  }
  t_multigraph *g = nullptr;
  std::vector<t_multinode *> made;
};

TEST_F(Multigraph, ClosingACycleFailsAndChangesNothing) {
  t_multinode *a = node(), *b = node(), *c = node();
  EXPECT_EQ(multigraph_connect(g, a, 0, b, 0, nullptr, 0), 0);
  EXPECT_EQ(multigraph_connect(g, b, 0, c, 0, nullptr, 0), 0);
  // This edge would join a, b and c into a ring. The checks after it show that the refusal left
  // both edges, the one source and the one sink as they were.
  EXPECT_EQ(multigraph_connect(g, c, 0, a, 0, nullptr, 0), -1);
  EXPECT_EQ(linklist_getsize(g->g_edges), 2);
  EXPECT_EQ(list_nodes(g->g_sources), (std::vector<t_multinode *>{a}));
  EXPECT_EQ(list_nodes(g->g_sinks), (std::vector<t_multinode *>{c}));
  EXPECT_EQ(multinode_hasdescendant(a, c), 1);
  EXPECT_EQ(multinode_hasdescendant(c, a), 0);
  t_multinode *offending = nullptr;
  t_linklist *chain = multigraph_dependency_chain(g, &offending);
  EXPECT_EQ(list_nodes(chain), (std::vector<t_multinode *>{a, b, c}));
  object_free(chain);
  /* the relaxed connection closes the cycle, and ordering finds it */
  EXPECT_EQ(multigraph_connect_relaxed(g, c, 0, a, 0, nullptr, 0), 0);
  // Ordering from c goes upstream through b and a and comes back to c. No list is returned, so
  // there is nothing to free; which node gets reported is left open.
  chain = multinode_dependency_chain(c, &offending);
  EXPECT_EQ(chain, nullptr);
  EXPECT_NE(offending, nullptr);
}

TEST_F(Multigraph, SelfEdgeParallelEdgesAndDisconnect) {
  t_multinode *a = node(), *b = node(2, 2);
  EXPECT_EQ(multigraph_connect(g, a, 0, a, 0, nullptr, 0), 0); /* no cycle through it yet */
  // The first self edge makes a reachable from itself, so the strict call now refuses another.
  // Ordering still accepts that edge and lists a once.
  EXPECT_EQ(multigraph_connect(g, a, 0, a, 0, nullptr, 0), -1);
  t_linklist *chain = multinode_dependency_chain(a, nullptr);
  EXPECT_EQ(list_nodes(chain), (std::vector<t_multinode *>{a}));
  object_free(chain);
  EXPECT_EQ(multigraph_connect(g, b, 1, a, 0, nullptr, 0), 0);
  EXPECT_EQ(multigraph_connect(g, b, 1, a, 0, nullptr, 0), 0);
  EXPECT_EQ(b->n_outgoing, 2);
  EXPECT_EQ(multigraph_disconnect(g, b, 1, a, 0), 0);
  EXPECT_EQ(b->n_outgoing, 1);
  // Outlet 0 has no edge although outlet 1 still has one: a match needs the same outlet, not just
  // the same two nodes.
  EXPECT_EQ(multigraph_disconnect(g, b, 0, a, 0), -1);
  EXPECT_EQ(multigraph_disconnect(g, b, 1, a, 0), 0);
  std::vector<t_multinode *> sinks = list_nodes(g->g_sinks);
  EXPECT_NE(std::find(sinks.begin(), sinks.end(), b), sinks.end()); /* no outgoing edge left */
  /* out-of-range indices and null arguments */
  EXPECT_EQ(multigraph_connect_relaxed(g, a, 5, b, 0, nullptr, 0), -1);
  // Null arguments do not all answer alike: a null source is an error for connect, while a null
  // graph, or a null destination in disconnect, returns 0.
  EXPECT_EQ(multigraph_connect(g, nullptr, 0, b, 0, nullptr, 0), -1);
  EXPECT_EQ(multigraph_connect_relaxed(nullptr, a, 0, b, 0, nullptr, 0), 0);
  EXPECT_EQ(multigraph_disconnect(g, a, 0, nullptr, 0), 0);
}

TEST_F(Multigraph, NodesWithoutEdgesAreSourcesAndSinks) {
  t_multinode *a = node(), *b = node(), *c = node();
  EXPECT_EQ(list_nodes(g->g_sources), (std::vector<t_multinode *>{a, b, c}));
  EXPECT_EQ(list_nodes(g->g_sinks), (std::vector<t_multinode *>{a, b, c}));
  t_linklist *chain = multigraph_dependency_chain(g, nullptr);
  // With no edges any order would be valid; this pins the one the library gives, the reverse of
  // the sink list.
  EXPECT_EQ(list_nodes(chain), (std::vector<t_multinode *>{c, b, a}));
  object_free(chain);
  // b leaves the graph but stays in made, so TearDown still frees it.
  EXPECT_EQ(multigraph_remove(g, b), 2);
  EXPECT_EQ(list_nodes(g->g_sources), (std::vector<t_multinode *>{a, c}));
}

// Items are kept as untyped pointers because a walk hands over nodes or, with
// MULTINODE_ITER_EDGES, edges. arg must point to a vector of void pointers.
long record(void *item, void *arg) {
  ((std::vector<void *> *)arg)->push_back(item);
  return 0;
}

TEST_F(Multigraph, WalksFollowTheirFlags) {
  /* a -> b -> d, a -> c -> d */
  t_multinode *a = node(), *b = node(), *c = node(), *d = node();
  multigraph_connect(g, a, 0, b, 0, nullptr, 0);
  multigraph_connect(g, a, 0, c, 0, nullptr, 0);
  multigraph_connect(g, b, 0, d, 0, nullptr, 0);
  multigraph_connect(g, c, 0, d, 0, nullptr, 0);
  // Two paths lead from a to d, so the plain walk, going deep first, meets d twice: b, d, c, d.
  // ONCE drops the second d, SELF puts the start in front, and ONELEVEL stops at the direct
  // neighbours. Upstream from d, a is met through b and not again through c.
  struct Case {
    t_multinode *start;
    long flags;
    std::vector<void *> want;
  } cases[] = {
      {a, 0, {b, d, c, d}},
      {a, MULTINODE_ITER_ONCE, {b, d, c}},
      {a, MULTINODE_ITER_ONCE | MULTINODE_ITER_SELF, {a, b, d, c}},
      {a, MULTINODE_ITER_ONELEVEL, {b, c}},
      {d, MULTINODE_ITER_UPSTREAM | MULTINODE_ITER_ONCE, {b, a, c}},
  };
  for (const Case &k : cases) {
    std::vector<void *> got;
    multinode_iterfun(k.start, k.flags, record, &got);
    EXPECT_EQ(got, k.want) << k.flags;
  }
  std::vector<void *> got;
  multinode_iterfun(a, MULTINODE_ITER_EDGES | MULTINODE_ITER_ONELEVEL, record, &got);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(((t_multiedge *)got[0])->e_destination, b);
}

/* Random acyclic graphs: every chain lists each node after all it depends on. */
TEST_F(Multigraph, ChainsOfRandomAcyclicGraphsAreValidOrders) {
  std::mt19937 rng(28);
  for (int round = 0; round < 40; round++) {
    // TearDown frees the previous graph and nodes but leaves g and made pointing at them, so both
    // are renewed before use. The last round's graph is left to the normal teardown.
    TearDown();
    made.clear();
    g = multigraph_new(nullptr, 0);
    int count = 2 + (int)(rng() % 30);
    std::vector<t_multinode *> nodes;
    for (int i = 0; i < count; i++) nodes.push_back(node(2, 2));
    std::shuffle(nodes.begin(), nodes.end(), rng); /* edges go from earlier to later in this order */
    for (int k = 0; k < count * 2; k++) {
      int i = (int)(rng() % count), j = (int)(rng() % count);
      if (i == j) continue;
      // Drawing 7 and 3 connects nodes[3] to nodes[7]. All edges run forward in the shuffled
      // order, so no cycle can arise and every connect must succeed, repeated pairs included.
      if (i > j) std::swap(i, j);
      ASSERT_EQ(multigraph_connect(g, nodes[(size_t)i], (long)(rng() % 2), nodes[(size_t)j], (long)(rng() % 2), nullptr, 0), 0);
    }
    t_multinode *offending = nullptr;
    t_linklist *chain = multigraph_dependency_chain(g, &offending);
    ASSERT_NE(chain, nullptr);
    std::vector<t_multinode *> order = list_nodes(chain);
    object_free(chain);
    std::map<t_multinode *, size_t> at;
    for (size_t i = 0; i < order.size(); i++) {
      EXPECT_EQ(at.count(order[i]), 0u) << "listed twice";
      at[order[i]] = i;
    }
    EXPECT_EQ(order.size(), (size_t)count); /* every node leads to some sink */
    for (t_multiedge *e : edges()) {
      // at[] would insert a missing node with position 0, so both ends are looked for first.
      ASSERT_TRUE(at.count(e->e_source) && at.count(e->e_destination));
      EXPECT_LT(at[e->e_source], at[e->e_destination]) << "round " << round;
    }
  }
}

TEST_F(Multigraph, FreeingANodeDetachesItsEdges) {
  t_multinode *a = node(), *b = node();
  multigraph_connect(g, a, 0, b, 0, nullptr, 0);
  multigraph_remove(g, b);
  made.erase(std::find(made.begin(), made.end(), b));
  /* the edge stays in the graph's list: take it out as a caller would */
  auto *e = (t_multiedge *)linklist_getindex(g->g_edges, 0);
  // TearDown would otherwise read the freed b through this edge. Chucking does not free the edge,
  // which is why the test frees it at the end.
  linklist_chuckobject(g->g_edges, e);
  object_free(b);
  EXPECT_EQ(a->n_outgoing, 0);
  std::vector<void *> got;
  multinode_iterfun(a, 0, record, &got);
  EXPECT_TRUE(got.empty());
  object_free(e);
}

}  // namespace
