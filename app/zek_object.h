/* The zek object: the one global instance of the class "zek", bound to the
   symbol "zek", target of application messages and holder of the
   preferences as attributes.  Made once by m_obj_init; never freed. */
#ifndef ZEK_APP_ZEK_OBJECT_H
#define ZEK_APP_ZEK_OBJECT_H

#include "zek/zek.h"

ZEK_EXTERN_C_BEGIN

/* Fields in this order; the attributes read and write them by offset. */
typedef struct _zek {
  t_object z_ob;
  t_object *z_activewindow;
  t_atom_long z_eventinterval;    /* ms between event-loop timer firings */
  t_symbol *z_fontpanelfontname;
  float z_fontpanelfontsize;
  char z_fontpanelfontface;
  double z_fontpanelfontcolor[4]; /* red, green, blue, alpha */
  t_atom_long z_quitting;         /* 1 while a quit is closing the windows */
} t_zek;

enum { ZEK_EVENTINTERVAL_DEFAULT = 2, ZEK_CATALOGUE_SIZE = 256 };

/* The families of the catalogue; each is built by its own module. */
enum {
  ZEK_FAMILY_SCHEDULER,
  ZEK_FAMILY_APPLICATION,
  ZEK_FAMILY_INTERFACE,
  ZEK_FAMILY_DOCUMENTS,
  ZEK_FAMILY_BROWSER,
  ZEK_FAMILY_TEXTPREFS,
  ZEK_FAMILY_COMMANDS
};

/* One message of the catalogue: selector, argument types (0-ended), the
   handler, its family and whether documentation tools list it. */
typedef struct zek_message {
  const char *zm_name;
  char zm_types[MESSLIST_MAXARGS + 1];
  method zm_fun;
  short zm_family;
  short zm_documented;
} t_zek_message;

/* The 256 messages in catalogue order.  A handler whose module is not
   linked is a do-nothing stub here. */
ZEK_API const t_zek_message *zek_catalogue(long *count);
/* Non-zero when the catalogue entry's own handler is linked in. */
ZEK_API long zek_catalogue_isbuilt(const t_zek_message *m);

ZEK_API void zek_initclass(void);
ZEK_API t_zek *zek_new(void);
ZEK_API t_class *zek_class(void);
/* The instance bound to "zek", or null before start-up. */
ZEK_API t_zek *zek_object(void);

/* Replies of the query messages: the value goes to whatever is bound to
   the name, through typed dispatch; nothing when nothing is bound. */
ZEK_API void zek_reply_int(t_symbol *name, t_atom_long n);
ZEK_API void zek_reply_float(t_symbol *name, double f);
ZEK_API void zek_reply_anything(t_symbol *name, t_symbol *msg, long ac, t_atom *av);

ZEK_EXTERN_C_END

#endif
