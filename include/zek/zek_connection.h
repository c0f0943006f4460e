/* Named connections (a server and its clients sharing a name) and the
   doubly linked connection nodes of outlets and inlets.
   Defined in libzekhost. */
#ifndef ZEK_CONNECTION_H
#define ZEK_CONNECTION_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

struct hashtab;

/* (client, slot out) -> the client's next client; stores through slot the
   address of the client's own next-client field. */
typedef void *(*t_connection_nextfn)(void *client, void ***slot);

typedef struct connection {
  t_small_object c_ob;
  t_symbol *c_name;            /* "<name>.connect", bound to this record */
  t_object *c_server;
  t_object *c_client;
  t_connection_nextfn c_next;
} t_connection;

/* Connection node: an outlet's connection, or an inlet's back-link. */
enum { DLL_MONITOR_NOTIFY = 1, DLL_MONITOR_BREAK = 2 };
typedef struct dll {
  t_object d_ob;
  struct dll *d_next;          /* toward the tail */
  struct dll *d_prev;          /* toward the head */
  void *d_x1;                  /* receiver, or in a back-link the outlet's node */
  void *d_x2;                  /* cached method, or in a back-link the outlet */
  int32_t d_flags;
  struct hashtab *d_obex;      /* holds monitor objects by key */
} t_dll;

ZEK_API void *connection_client(t_object *x, t_symbol *name, t_symbol *classname,
                                t_connection_nextfn fn);
ZEK_API void connection_server(t_object *x, t_symbol *name);
ZEK_API void connection_send(t_object *x, t_symbol *name, t_symbol *mess, void *arg);
ZEK_API void connection_delete(t_object *x, t_symbol *name);
ZEK_API t_symbol *connection_name(t_symbol *name);
ZEK_API t_connection *connection_new(t_symbol *s);
ZEK_API void connection_free(t_connection *x);
ZEK_API void c_connection(void);

ZEK_API void dll_initclass(void);
ZEK_API t_dll *dll_new(t_dll *next);
ZEK_API void dll_free(t_dll *x);
ZEK_API void dll_addentry(t_dll *x, long flags, t_symbol *key, t_object *monitor);
ZEK_API void dll_removeentry(t_dll *x, long flags, t_symbol *key);
ZEK_API void dll_notify(t_dll *x, t_symbol *key, t_symbol *mess, long ac, t_atom *av);

ZEK_EXTERN_C_END

#endif
