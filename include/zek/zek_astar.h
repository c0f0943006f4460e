/* A small A* search on a grid of cells (class "astar" in "nobox"): its
   client answers "movementcost" (search, node, x, y, direction) and
   "heuristiccost" (search, x, y) when it has them.  The search is bounded
   by time, tested after each node taken from the open list.  Main
   thread.
   Defined in libzekhost. */
#ifndef ZEK_ASTAR_H
#define ZEK_ASTAR_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

typedef struct _astarnode {
  struct _astarnode *parent;
  int32_t direction; /* the move 0..7 that reached it; 0 for the start */
  int32_t x, y;
  long total, cost, heuristic;
} t_astarnode;

typedef struct _astar t_astar;

ZEK_API void astar_initclass(void);
ZEK_API t_astar *astar_new(t_object *client, long timelimit);
ZEK_API void astar_free(t_astar *x);
ZEK_API void astar_setorthogonal(t_astar *x, long orthogonal);
/* 0 when the goal was reached, -1 when the open list ran out or the time
   limit passed */
ZEK_API t_zek_err astar_process(t_astar *x, long startx, long starty, long goalx, long goaly);
/* cells start to goal as (x, y) pairs of 32-bit integers, freed with
   sysmem_freeptr; count 0 and no array when the goal was missed */
ZEK_API t_zek_err astar_getpath(t_astar *x, long *count, int32_t **points);
ZEK_API long astar_movementcost(t_astar *x, t_astarnode *node, long cx, long cy, long direction);
ZEK_API long astar_heuristiccost(t_astar *x, long cx, long cy);
ZEK_API uint32_t astar_getnodeid(long cx, long cy);
ZEK_API t_astarnode *astar_getopennode(t_astar *x, long cx, long cy);
ZEK_API t_astarnode *astar_getclosednode(t_astar *x, long cx, long cy);
ZEK_API t_zek_err astar_insertopennode(t_astar *x, t_astarnode *node);
ZEK_API t_zek_err astar_insertclosednode(t_astar *x, t_astarnode *node);
ZEK_API t_zek_err astar_removeopennode(t_astar *x, t_astarnode *node);
ZEK_API t_zek_err astar_removeclosednode(t_astar *x, t_astarnode *node);
ZEK_API t_astarnode *astar_popnextopennode(t_astar *x);
ZEK_API void astarnode_neighborcoords(t_astarnode *node, long direction, long *cx, long *cy);
ZEK_API long astarnode_cmpfun(t_astarnode *a, t_astarnode *b);

/* The real-time clock the searches read (ms); null puts back the system
   timer.  Tests install a simulated clock. */
ZEK_API void astar_setclock(double (*clock)(void));

/* cords: "route" replaces the midpoints by an orthogonal path around the
   boxes, or lines the cord up when no path is found in time */
ZEK_API t_zek_err jpatchline_route(struct _jpatchline *x);
ZEK_API long jpatchline_movementcost(struct _jpatchline *x, t_astar *search, t_astarnode *node, long cx, long cy,
                                     long direction);

ZEK_EXTERN_C_END

#endif
