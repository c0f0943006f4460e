/* Remote control: one process creates, finds, messages and frees objects
   in another over a local-domain socket or a loopback TCP port.  Each
   client call opens one connection, sends one request, reads one response
   and closes it.  Requests execute on the server's main thread in arrival
   order.  Local sockets live in "/tmp/com.quorlan.<euid>/", a folder that
   must be ours, no symbolic link, mode 0700; peers of another user are
   refused.
   Defined in libzekhost. */
#ifndef ZEK_REMOTE_H
#define ZEK_REMOTE_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

/* A header line longer than this, or a body longer than this, is refused. */
enum {
  ZEKREMOTE_MAXHEADER = 64 * 1024,
  ZEKREMOTE_MAXBODY = 16 * 1024 * 1024,
  ZEKREMOTE_MAXSELECTOR = 2047,
  ZEKREMOTE_MAXCONNECTIONS = 32,   /* connections served at once */
  ZEKREMOTE_REQUEST_TIMEOUT_MS = 10000
};

/* Request flag: do not serve this while the receiver's main thread waits
   for a reply of its own. */
enum { ZEKREMOTE_FLAG_NOTFROMREAD = 1 };

/* "remoteobject" ("nobox"): stands for an object held by the server at
   ro_url under the server's id ro_id (0 while it has none).  Freeing it
   sends "object_free" for the id. */
typedef struct _remoteobject {
  t_object ro_ob;
  t_symbol *ro_url;
  t_atom_long ro_id;
} t_remoteobject;

/* Client.  The URL is "zekremote://host:port" (TCP) or a name without a
   colon, optionally after a "scheme://" prefix (a local socket).  content
   and contentlength form the optional request body (sent only when both
   are non-zero).  The new/get calls return a remoteobject, or null. */
ZEK_API t_object *remote_object_new_typed_flags(t_symbol *url, t_symbol *name_space, t_symbol *classname,
                                                long argc, t_atom *argv, long flags, long contentlength,
                                                const char *content);
ZEK_API t_object *remote_object_new_typed(t_symbol *url, t_symbol *name_space, t_symbol *classname, long argc,
                                          t_atom *argv, long contentlength, const char *content);
ZEK_API t_object *remote_object_get_flags(t_symbol *url, t_symbol *name, long flags, long contentlength,
                                          const char *content);
ZEK_API t_object *remote_object_get(t_symbol *url, t_symbol *name, long contentlength, const char *content);
/* The server's result, or -1.  rv (may be null) is cleared first, then
   gets the returned atom; a returned serialised object arrives as a new
   object the caller owns. */
ZEK_API long remote_object_method_typed_flags(t_object *remoteobject, t_symbol *selector, long argc, t_atom *argv,
                                              t_atom *rv, long flags, long contentlength, const char *content);
ZEK_API long remote_object_method_typed(t_object *remoteobject, t_symbol *selector, long argc, t_atom *argv,
                                        t_atom *rv, long contentlength, const char *content);
ZEK_API long remote_object_attr_setvalueof_flags(t_object *remoteobject, t_symbol *attribute, long argc,
                                                 t_atom *argv, long flags, long contentlength,
                                                 const char *content);
ZEK_API long remote_object_attr_setvalueof(t_object *remoteobject, t_symbol *attribute, long argc, t_atom *argv,
                                           long contentlength, const char *content);
/* argv is allocated with sysmem_newptr when there is a value (the caller
   frees it); otherwise argc 0 and argv null. */
ZEK_API long remote_object_attr_getvalueof_flags(t_object *remoteobject, t_symbol *attribute, long *argc,
                                                 t_atom **argv, long flags, long contentlength,
                                                 const char *content);
ZEK_API long remote_object_attr_getvalueof(t_object *remoteobject, t_symbol *attribute, long *argc, t_atom **argv,
                                           long contentlength, const char *content);

/* Host only (not published to plug-ins).  One message through a
   transport's "write" / "read": 0, or -1.  The reader allocates argv
   (sysmem_newptr) and content for the caller (sysmem_freeptr both). */
ZEK_API long zekremote_sendmessage(t_object *connection, t_symbol *selector, long argc, t_atom *argv, long flags,
                                   long contentlength, const char *content);
ZEK_API long zekremote_readmessage(t_object *connection, t_symbol **selector, long *argc, t_atom **argv,
                                   long *flags, long *contentlength, char **content);

/* Server ("zekserver", "nobox").  zekserver_new makes the one server,
   binds it to "s_zekserver_instance" and keeps it in s_zekserver_instance
   (null again once it is freed: object_free stops and frees everything).
   zekserver_start takes one atom: a long port P (listens on 127.0.0.1:P,
   remote URL "zekremote://127.0.0.1:<P+1>") or a name N (local socket N,
   remote URL "N_LS"); it stops a running listener first.  0, or -1. */
ZEK_API extern t_object *s_zekserver_instance;
ZEK_API t_object *zekserver_new(void);
ZEK_API t_zek_err zekserver_start(t_object *server, t_symbol *s, long argc, t_atom *argv);
ZEK_API t_zek_err zekserver_stop(t_object *server);
/* The peer's URL; starts the server from the command line's "/sms <word>"
   through the zek object's "startzekserver" when none exists yet.  Null
   when no server could be started. */
ZEK_API t_symbol *zekserver_getremoteurl(void);
/* While a request executes: its body (0), else 0, null and -1. */
ZEK_API t_zek_err zekserver_getcontent(long *contentlength, char **content);
/* Main thread: executes pending requests; fromread 1 leaves those flagged
   ZEKREMOTE_FLAG_NOTFROMREAD. */
ZEK_API void zekserver_serviceconnections(long fromread);
ZEK_API long zekserver_connectionspending(void);
ZEK_API long zekserver_readmessage_lock(void);
ZEK_API long zekserver_readmessage_unlock(void);
ZEK_API long zekserver_readmessage_signal(void);
ZEK_API long zekserver_readmessage_wait(void);

/* The folder of this user's local sockets, "/tmp/com.quorlan.<euid>". */
ZEK_API const char *zekremote_socketfolder(void);

ZEK_EXTERN_C_END

#endif
