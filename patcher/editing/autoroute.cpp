/* Cord auto-routing: an A* search over 3 x 3 cells whose costs punish
   turns, boxes and the space near boxes, then the path cut to its corners
   as the cord's midpoints; a search that fails or runs out of time lines
   the cord up instead.  Nodes are plain records owned by their search (an
   object per cell would put every cell through the live-object table);
   the open list is ordered by total cost, the newest first among equals.
   Main thread. */
#include <cmath>
#include <cstdlib>
#include <map>
#include <unordered_map>
#include <vector>

#include "patcher/records/jpatcher_record.h"
#include "zek/zek_astar.h"

namespace {

// Finds a path for a patch cord and stores it as the cord's midpoints, on top of a general grid
// search that other clients can drive too. route_search collects the box rectangles, hangs them on
// the cord's routedata and runs astar_process with the cord as client. The search asks the client
// for its costs by message name and falls back to the plain ones; jpatchline_movementcost is
// written to that call and reads routedata. astar_getpath has to run before the search is freed or
// started again, since the path lives in the search's nodes.
t_symbol *S(const char *s) { return gensym(s); }

enum { HASH_SLOTS = 997, ROUTE_TIMELIMIT = 1500 };
constexpr long CELL = 3;

// Even indexes are diagonal steps and odd ones run along an axis, with y growing downwards: 1 is
// up, 3 right, 5 down, 7 left. The orthogonal loop in astar_process relies on this order.
const int kMoves[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};

// Replaces the system timer when set; setting null brings the timer back. Time limits are in the
// unit this clock returns.
double (*s_clock)(void) = nullptr;
double now() { return s_clock ? s_clock() : systimer_gettime(); }

t_class *s_class;

struct Node : t_astarnode {
  // Place in the open list, so a node can be taken out without a search through equal totals.
  // Valid only while open is true.
  std::multimap<long, Node *>::iterator where;
  bool open = false;
};

}  // namespace

struct _astar {
  t_object ob;
  t_object *client;
  long timelimit;
  long orthogonal;
  // Start and goal are cell coordinates, not pixels.
  long startx, starty, goalx, goaly;
  /* owned C++ state: nodes, the open list and both sets */
  std::vector<Node *> *nodes;
  std::multimap<long, Node *> *openlist;
  std::unordered_map<uint32_t, Node *> *openset, *closedset;
  // Goal node of the last successful run, null after a reset; borrowed from nodes.
  Node *reached;
};

namespace {

void *astar_alloc() {
  astar_initclass();
  t_astar *x = (t_astar *)object_alloc(s_class);
  if (!x) return nullptr;
  x->nodes = new std::vector<Node *>;
  x->openlist = new std::multimap<long, Node *>;
  x->openset = new std::unordered_map<uint32_t, Node *>(HASH_SLOTS);
  x->closedset = new std::unordered_map<uint32_t, Node *>(HASH_SLOTS);
  return x;
}

// The nodes vector alone owns the nodes; the list and both sets merely point at them. Node
// pointers handed out earlier are therefore dead after this call.
void reset(t_astar *x) {
  for (Node *n : *x->nodes) delete n;
  x->nodes->clear();
  x->openlist->clear();
  x->openset->clear();
  x->closedset->clear();
  x->reached = nullptr;
}

void astar_destroy(t_astar *x) {
  reset(x);
  delete x->nodes;
  delete x->openlist;
  delete x->openset;
  delete x->closedset;
}

Node *make_node(t_astar *x, long cx, long cy) {
  Node *n = new Node;
  n->parent = nullptr;
  n->direction = 0;
  n->x = (int32_t)cx;
  n->y = (int32_t)cy;
  n->total = n->cost = n->heuristic = 0;
  x->nodes->push_back(n);
  return n;
}

}  // namespace

// Packs y into the upper 16 bits and x into the lower: cell (2, 1) gives 65538. Coordinates that
// differ by a multiple of 65536 share an id, so the sets tell cells apart only within a 16-bit
// range.
extern "C" uint32_t astar_getnodeid(long cx, long cy) {
  return ((uint32_t)cy << 16) | ((uint32_t)cx & 0xFFFFu);
}

extern "C" t_astar *astar_new(t_object *client, long timelimit) {
  t_astar *x = (t_astar *)astar_alloc();
  if (!x) return nullptr;
  x->client = client;
  x->timelimit = timelimit;
  x->orthogonal = 0;
  return x;
}

extern "C" void astar_free(t_astar *x) {
  if (x) object_free(x);
}

extern "C" void astar_setorthogonal(t_astar *x, long orthogonal) {
  if (x) x->orthogonal = orthogonal != 0;
}

extern "C" void astar_setclock(double (*clock)(void)) { s_clock = clock; }

// A straight step costs 10 and a diagonal one 14, about 10 times the square root of two, which
// keeps the sums in whole numbers.
extern "C" long astar_movementcost(t_astar *, t_astarnode *node, long cx, long cy, long) {
  long dx = std::labs(node->x - cx), dy = std::labs(node->y - cy);
  return dx == dy ? 14 * dx : 10 * (dx + dy);
}

extern "C" long astar_heuristiccost(t_astar *x, long cx, long cy) {
  return 10 * (std::labs(cx - x->goalx) + std::labs(cy - x->goaly));
}

extern "C" t_astarnode *astar_getopennode(t_astar *x, long cx, long cy) {
  auto it = x->openset->find(astar_getnodeid(cx, cy));
  return it == x->openset->end() ? nullptr : it->second;
}

extern "C" t_astarnode *astar_getclosednode(t_astar *x, long cx, long cy) {
  auto it = x->closedset->find(astar_getnodeid(cx, cy));
  return it == x->closedset->end() ? nullptr : it->second;
}

// Refuses a cell that is already closed. The total is the list key, so a node must be removed
// before its total changes and inserted again afterwards, as astar_process does.
extern "C" t_zek_err astar_insertopennode(t_astar *x, t_astarnode *node) {
  Node *n = (Node *)node;
  uint32_t id = astar_getnodeid(n->x, n->y);
  if (x->closedset->count(id)) return -1;
  /* before the first of equal or greater total: the newest leads its ties */
  n->where = x->openlist->emplace_hint(x->openlist->lower_bound(n->total), n->total, n);
  n->open = true;
  (*x->openset)[id] = n;
  return 0;
}

// Refuses a cell that is still open, so a node has to leave the open list first; popping it does
// that.
extern "C" t_zek_err astar_insertclosednode(t_astar *x, t_astarnode *node) {
  uint32_t id = astar_getnodeid(node->x, node->y);
  if (x->openset->count(id)) return -1;
  (*x->closedset)[id] = (Node *)node;
  return 0;
}

extern "C" t_zek_err astar_removeopennode(t_astar *x, t_astarnode *node) {
  Node *n = (Node *)node;
  if (!n->open) return -1;
  x->openlist->erase(n->where);
  n->open = false;
  x->openset->erase(astar_getnodeid(n->x, n->y));
  return 0;
}

extern "C" t_zek_err astar_removeclosednode(t_astar *x, t_astarnode *node) {
  return x->closedset->erase(astar_getnodeid(node->x, node->y)) ? 0 : -1;
}

// The node leaves the open list and set but still belongs to the search, so the caller must not
// free it.
extern "C" t_astarnode *astar_popnextopennode(t_astar *x) {
  if (x->openlist->empty()) return nullptr;
  Node *n = x->openlist->begin()->second;
  astar_removeopennode(x, n);
  return n;
}

extern "C" void astarnode_neighborcoords(t_astarnode *node, long direction, long *cx, long *cy) {
  *cx = node->x + kMoves[direction & 7][0];
  *cy = node->y + kMoves[direction & 7][1];
}

extern "C" long astarnode_cmpfun(t_astarnode *a, t_astarnode *b) { return a->total < b->total ? -1 : a->total > b->total; }

// Takes the cheapest open node, closes it and offers its neighbours a path through it, until the
// goal itself is popped. Returns -1 when the open list runs dry or time is up. Costs can make a
// cell dear but never forbid it, and the grid has no edges here, so the time limit is what bounds
// a long search.
extern "C" t_zek_err astar_process(t_astar *x, long startx, long starty, long goalx, long goaly) {
  if (!x) return -1;
  reset(x);
  x->startx = startx, x->starty = starty, x->goalx = goalx, x->goaly = goaly;
  double start = now();
  method move = x->client ? zgetfn(x->client, S("movementcost")) : nullptr;
  method guess = x->client ? zgetfn(x->client, S("heuristiccost")) : nullptr;
  auto movement = [&](Node *n, long cx, long cy, long dir) -> long {
    // The method is called through an unchecked cast, so a client's movementcost must have exactly
    // this signature.
    if (move) return ((long (*)(t_object *, t_astar *, t_astarnode *, long, long, long))move)(x->client, x, n, cx, cy, dir);
    return astar_movementcost(x, n, cx, cy, dir);
  };
  auto heuristic = [&](long cx, long cy) -> long {
    if (guess) return ((long (*)(t_object *, t_astar *, long, long))guess)(x->client, x, cx, cy);
    return astar_heuristiccost(x, cx, cy);
  };
  astar_insertopennode(x, make_node(x, startx, starty));
  for (;;) {
    Node *n = (Node *)astar_popnextopennode(x);
    if (!n) return -1;
    if (now() - start > x->timelimit) return -1;
    astar_insertclosednode(x, n);
    if (n->x == goalx && n->y == goaly) {
      x->reached = n;
      return 0;
    }
    for (long dir = x->orthogonal ? 1 : 0; dir < 8; dir += x->orthogonal ? 2 : 1) {
      long cx, cy;
      astarnode_neighborcoords(n, dir, &cx, &cy);
      // A closed cell is final and is not reopened, even if a cheaper way to it turns up.
      if (astar_getclosednode(x, cx, cy)) continue;
      bool goal = cx == goalx && cy == goaly;
      // The step onto the goal is free, so neither a turn nor an obstacle there adds to the cost.
      long cost = goal ? n->cost : n->cost + movement(n, cx, cy, dir);
      Node *next = (Node *)astar_getopennode(x, cx, cy);
      if (next) {
        // An equal cost keeps the earlier parent; only a strictly cheaper way replaces it.
        if (cost >= next->cost) continue;
        astar_removeopennode(x, next);
      } else {
        next = make_node(x, cx, cy);
      }
      next->cost = cost;
      next->heuristic = heuristic(cx, cy);
      next->total = cost + next->heuristic;
      next->parent = n;
      next->direction = (int32_t)dir;
      astar_insertopennode(x, next);
    }
  }
}

// Follows the parents back from the goal and writes the chain in reverse, start first. count is
// the number of cells, and the array holds two integers for each: 4 cells give 8 values. The
// caller frees it with sysmem_freeptr. Without a reached goal the result is 0 with a count of
// zero.
extern "C" t_zek_err astar_getpath(t_astar *x, long *count, int32_t **points) {
  if (!count || !points) return -1;
  *count = 0;
  *points = nullptr;
  if (!x) return -1;
  t_astarnode *end = x->reached ? x->reached : astar_getclosednode(x, x->goalx, x->goaly);
  if (!end) return 0;
  std::vector<t_astarnode *> chain;
  for (t_astarnode *n = end; n; n = n->parent) chain.push_back(n);
  *points = (int32_t *)sysmem_newptr((long)(sizeof(int32_t) * 2 * chain.size()));
  if (!*points) return -1;
  long i = 0;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    (*points)[i++] = (*it)->x;
    (*points)[i++] = (*it)->y;
  }
  *count = (long)chain.size();
  return 0;
}

extern "C" void astar_initclass(void) {
  if (s_class) return;
  t_class *c = class_new("astar", nullptr, (method)astar_destroy, (long)sizeof(t_astar), nullptr, 0);
  class_register(S("nobox"), c);
  s_class = c;
}

/* ---- cords ---- */

namespace {

struct IRect {
  long x, y, w, h;
};

struct Obstacles {
  std::vector<IRect> obstacles, margins;
};

// Rectangles that only touch do not meet: spans 0 to 3 and 3 to 6 are apart.
bool meets(const IRect &a, const IRect &b) { return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h; }
bool meets_any(const std::vector<IRect> &list, const IRect &r) {
  for (const IRect &o : list)
    if (meets(o, r)) return true;
  return false;
}
IRect irect(double x, double y, double w, double h) { return {(long)x, (long)y, (long)w, (long)h}; }
bool contains(const t_rect &outer, const t_rect &inner) {
  return outer.x <= inner.x && outer.y <= inner.y && outer.x + outer.width >= inner.x + inner.width &&
         outer.y + outer.height >= inner.y + inner.height;
}

// Builds the rectangles the cost function tests, in patcher pixels. The two end boxes count as
// obstacles too, so the cord goes around its own boxes. The caller deletes the result.
Obstacles *route_init(t_jpatchline *x, const t_pt &s, const t_pt &e) {
  Obstacles *o = new Obstacles;
  t_jbox *src = x->box1, *dst = x->box2;
  for (t_jbox *b : zek_patcher::items<t_jbox>(x->patcher->boxes)) {
    const t_rect &r = b->b_patching_rect;
    // A box that encloses an end box, such as a panel behind it, would make the whole
    // neighbourhood an obstacle, so it is left out.
    if (b != src && src && contains(r, src->b_patching_rect)) continue;
    if (b != dst && dst && contains(r, dst->b_patching_rect)) continue;
    o->obstacles.push_back(irect(r.x, r.y, r.width, r.height));
    o->margins.push_back(irect(r.x - 10, r.y - 10, r.width + 20, r.height + 20));
  }
  if (src) {
    const t_rect &r = src->b_patching_rect;
    // Strips below the source box leave a gap of 10 around the cord's start, so that it leaves
    // straight down. With the box at x 100, width 60, and the start at 110, they cover 95 to 105
    // and 115 to 160. The strips above the destination do the same for the arrival.
    o->obstacles.push_back(irect(r.x - 5, s.y, s.x - r.x, 5));
    o->obstacles.push_back(irect(s.x + 5, s.y, r.x + r.width - s.x - 5, 5));
  }
  if (dst) {
    const t_rect &r = dst->b_patching_rect;
    o->obstacles.push_back(irect(r.x - 5, e.y - 5, e.x - r.x, 5));
    o->obstacles.push_back(irect(e.x + 5, e.y - 5, r.x + r.width - e.x - 5, 5));
  }
  return o;
}

/* the search alone: 0 with the midpoints set, -1 when no path was found */
t_zek_err route_search(t_jpatchline *x) {
  t_pt s, e;
  if (!x || !x->patcher || jpatchline_getstartpoint(x, &s) || jpatchline_getendpoint(x, &e)) return -1;
  Obstacles *obstacles = route_init(x, s, e);
  t_ptr_int saved = x->routedata;
  // The cost function reaches the obstacles through this field during the search. The former value
  // goes back before they are deleted, so the cord keeps no dangling pointer.
  x->routedata = (t_ptr_int)obstacles;
  t_astar *search = astar_new((t_object *)x, ROUTE_TIMELIMIT);
  astar_setorthogonal(search, 1);
  long sx = (long)s.x, sy = (long)s.y, ex = (long)e.x, ey = (long)e.y;
  // The search starts one cell below the start point and ends one above the end point, outside the
  // boxes: a start y of 100 gives cell 34, which is pixel 102.
  t_zek_err err = search ? astar_process(search, sx / CELL, sy / CELL + 1, ex / CELL, ey / CELL - 1) : -1;
  long n = 0;
  int32_t *cells = nullptr;
  if (!err) astar_getpath(search, &n, &cells);
  x->routedata = saved;
  delete obstacles;
  if (search) astar_free(search);
  if (err || n == 0) {
    sysmem_freeptr(cells);
    return -1;
  }
  std::vector<std::pair<double, double>> pts;
  auto cell = [&](long i) { return std::pair<long, long>(cells[2 * i], cells[2 * i + 1]); };
  std::vector<std::pair<long, long>> path;
  for (long i = 0; i < n; i++) path.push_back(cell(i));
  // Start and goal in the same cell give a single entry; doubling it lets the code below count on
  // two ends.
  if (path.size() == 1) path.push_back(path[0]);
  sysmem_freeptr(cells);
  pts.push_back({(double)path[0].first * CELL, (double)path[0].second * CELL});
  for (size_t i = 1; i + 1 < path.size(); i++) {
    long inx = path[i].first - path[i - 1].first, iny = path[i].second - path[i - 1].second;
    long outx = path[i + 1].first - path[i].first, outy = path[i + 1].second - path[i].second;
    // Only cells where the step changes are kept, so a straight run leaves nothing between its
    // ends.
    if (inx != outx || iny != outy) pts.push_back({(double)path[i].first * CELL, (double)path[i].second * CELL});
  }
  pts.push_back({(double)path.back().first * CELL, (double)path.back().second * CELL});
  if (pts.size() == 2) {
    // A straight path becomes one level piece at the height of its first point, which takes up any
    // small difference between the two ends' x.
    pts[1].second = pts[0].second;
  } else {
    // Upright runs at either end need no point of their own, as the cord already drops to and from
    // its ends. Points (30,15), (30,24), (60,24), (60,36) shrink to (30,24), (60,24).
    if (pts.size() >= 2 && pts[pts.size() - 1].first == pts[pts.size() - 2].first) pts.pop_back();
    if (pts.size() >= 2 && pts[0].first == pts[1].first) pts.erase(pts.begin());
  }
  // Cell coordinates are multiples of 3, so the outer points take the exact x of the cord's ends.
  // The first and last pieces are level by now, so this changes only their length.
  pts.front().first = s.x;
  pts.back().first = e.x;
  std::vector<t_atom> av;
  for (auto &p : pts) {
    t_atom a;
    atom_setfloat(&a, p.first);
    av.push_back(a);
    atom_setfloat(&a, p.second);
    av.push_back(a);
  }
  object_attr_setvalueof(x, S("midpoints"), (long)av.size(), av.data());
  return 0;
}

}  // namespace

// Doubles the price of a turn, and of the first step, which has no direction before it. Then at
// most one place factor applies, the harshest first among boxes and margins, because a box also
// lies within its own margin. Turning into a margin cell costs 10 * 2 * 2 = 40, going straight
// into a box 10 * 50 = 500.
extern "C" long jpatchline_movementcost(t_jpatchline *x, t_astar *search, t_astarnode *node, long cx, long cy,
                                        long direction) {
  long cost = astar_movementcost(search, node, cx, cy, direction);
  if (!node->parent || node->direction != direction) cost *= 2;
  IRect r = {cx * CELL, cy * CELL, CELL, CELL};
  const Obstacles *o = (const Obstacles *)x->routedata;
  if (r.x < 0 || r.y < 0) cost *= 10;
  else if (o && meets_any(o->obstacles, r)) cost *= 50;
  else if (o && meets_any(o->margins, r)) cost *= 2;
  return cost;
}

// On failure this leaves the midpoints alone, unlike jpatchline_route.
extern "C" long jpatchline_autoroute(t_jpatchline *x) { return route_search(x); }

// Returns -1 even after the fallback has lined the cord up, so the result tells whether a path was
// found, not whether the cord was changed.
extern "C" t_zek_err jpatchline_route(t_jpatchline *x) {
  if (!x) return -1;
  if (route_search(x) == 0) return 0;
  jpatchline_lineup(x);
  return -1;
}
