/* The MIDI system: the driver contract (the driver record's leading
   fields and its output function), the port lists and their lookups, the
   input queue that driver threads append to, and the port menus.
   Defined in libzekhost. */
#ifndef ZEK_SYSMIDI_H
#define ZEK_SYSMIDI_H

#include "zek_midiport.h"
#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

struct binbuf;

/* count is how many of the three bytes form the message (1, 2 or 3). */
typedef void (*t_midioutputfn)(t_object *driver, t_midiportinfo *port, int32_t count, int32_t b1,
                               int32_t b2, int32_t b3);

/* What the host reads of every driver object, right after its header. */
typedef struct _mididriver {
  t_object d_ob;
  t_symbol *d_name;       /* compared without case; names its preference file */
  uint8_t d_usable;       /* set by the driver's "mididriverinfo" */
  t_midioutputfn d_output;
} t_mididriver;

/* sysmidi_createport flags */
enum { SYSMIDI_PORT_ENABLED = 1, SYSMIDI_PORT_DYNAMIC = 2, SYSMIDI_PORT_PERSIST = 4 };
enum { SYSMIDI_QUEUE_LENGTH = 150000, SYSMIDI_QUEUE_SLACK = 300 };

/* start-up and shutdown */
ZEK_API void sysmidi_init(void);
ZEK_API void sysmidi_stop(void);
ZEK_API long sysmidi_usingdriver(void);
ZEK_API void sysmidi_copysupport(short path);
ZEK_API long sysmidi_hasdriver(void);
ZEK_API t_object *sysmidi_getinstance(void);
ZEK_API void sysmidi_openports(void);

/* drivers */
ZEK_API long sysmidi_tryfolder(t_object *instance, short path);
ZEK_API long sysmidi_trydriver(t_object *instance, uint32_t type, short path, const char *name);
ZEK_API long sysmidi_adddriver(t_object *instance, t_object *driver);
ZEK_API void sysmidi_restoreprefs(t_object *instance, t_object *driver);
ZEK_API void sysmidi_saveprefs(void);
ZEK_API void sysmidi_savedriverprefs(t_object *driver, t_object *instance);
/* The lines a driver's preference file holds, appended to b. */
ZEK_API void sysmidi_prefslines(t_object *driver, struct binbuf *b);

/* calls that drivers make */
ZEK_API long sysmidi_uniqueid(void);
ZEK_API t_midiportinfo *sysmidi_createport(short id, long refnum, t_symbol *name, t_object *driver,
                                           short isinput, long flags);
ZEK_API void sysmidi_deletemarked(short isinput);
/* 0 when queued; -1 when dropped (no instance, no room, or no port). */
ZEK_API long sysmidi_enqbigpacket(t_midiportinfo *port, const unsigned char *bytes, double stamp,
                                  long length, short stampwhenread);
ZEK_API void sysmidi_iterate(void (*fn)(t_midiportinfo *port, void *arg), void *arg, short isinput);
ZEK_API t_midiportinfo *sysmidi_idtoport(long id, short isinput);
ZEK_API t_midiportinfo *sysmidi_data1toport(long datum, short isinput);
ZEK_API t_symbol *sysmidi_indextoname(long index, short isinput);
ZEK_API short sysmidi_numinports(void);
ZEK_API short sysmidi_numoutports(void);

/* lookups of the MIDI objects */
ZEK_API t_midiportinfo *sysmidi_indextoport(long index, short isinput);
ZEK_API t_midiportinfo *sysmidi_nametoport(t_object *instance, t_symbol *name, short isinput);
ZEK_API t_midiportinfo *sysmidi_abbrevtoport(long letter, short isinput);
ZEK_API long sysmidi_abbrevtoid(long letter, short isinput);
ZEK_API t_midiportinfo *sysmidi_offsettoport(long offset, short isinput);
ZEK_API long sysmidi_idtooffset(long id, short isinput);
ZEK_API long sysmidi_porttoindex(t_midiportinfo *port, short isinput);
ZEK_API long sysmidi_inchans(void);
ZEK_API long sysmidi_outchans(void);
ZEK_API long sysmidi_parseport(t_symbol *s, short isinput, long *abbrev, long *found);
/* Main thread or timer thread; the driver's output function locks. */
ZEK_API void sysmidi_sendbytes(t_midiportinfo *port, long count, long b1, long b2, long b3);
ZEK_API long sysmidi_inputdialog(t_symbol *classname, long flags, t_midiportinfo **port);
ZEK_API long sysmidi_outputdialog(t_symbol *classname, long flags, t_midiportinfo **port);
ZEK_API void sysmidi_listinfo(void);
ZEK_API void sysmidi_setup(void);

/* the input queue; the reader is the scheduler poll.  The bytes handed
   out stay valid until the next call. */
ZEK_API long sysmidi_rcvpacket(t_midiportinfo **port, unsigned char **data, double *stamp,
                               long *length);
ZEK_API void sysmidi_critical_enter(void);
ZEK_API void sysmidi_critical_exit(void);

/* MIDI objects: argument parsing and the port menus' class names */
typedef void *(*t_midiconstructor)(long portid, long n1, long n2, long argc, long abbrev,
                                   long found);
ZEK_API void *getmidiargs(t_midiconstructor fn, short isinput, t_symbol *classname, short argc,
                          t_atom *argv);

/* creation functions of the MIDI boxes */
ZEK_API void *notein_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *ctlin_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *polyin_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *pgmin_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *touchin_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *bendin_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *midiin_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *sysexin_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *rtin_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *tcin_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *noteout_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *ctlout_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *polyout_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *pgmout_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *touchout_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *bendout_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *midiout_new(t_symbol *s, long ac, t_atom *av);

ZEK_EXTERN_C_END

#endif
