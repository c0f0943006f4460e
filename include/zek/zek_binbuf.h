/* Message lists, their text form and their evaluation: a growable run of
   atoms standing for messages, ";" ending a message and its receiver,
   "," separating messages, "$1".."$9" standing for arguments.
   Defined in libzekhost. */
#ifndef ZEK_BINBUF_H
#define ZEK_BINBUF_H

#include "zek_types.h"
#include "zek_sysmem.h"

ZEK_EXTERN_C_BEGIN

/* One block (the handle) holds a type byte per atom, a 0 end byte and
   slack up to the data offset, then the values packed without gaps:
   4 bytes for a long or argument number, pointer-sized for symbols and
   objects, 8 (a double) for a float, none for separators. */
typedef struct binbuf {
  t_small_object b_ob;
  t_handle b_storage;
  int32_t b_dataoffset; /* start of the data area = capacity of the type area */
  int32_t b_count;      /* atoms */
  int32_t b_size;       /* bytes in use: type area plus used data */
} t_binbuf;

enum { BINBUF_MAXATOMS = 4096 };

/* Set when an append could not grow a list; text and file loaders clear
   it before a run.  Main thread only. */
ZEK_API extern long g_binbuf_error;
/* Load flags: the hide-this-object flag that binbuf_binload clears, and the
   memory-low flag that object creation sets when memory runs short (1:
   the load reports it). */
ZEK_API extern char g_binbuf_hideobject;
ZEK_API extern short g_zek_lowmem;

ZEK_API t_binbuf *binbuf_new(void);
/* the class's free function: frees the storage only; a list is freed
   whole with freeobject */
ZEK_API void binbuf_free(t_binbuf *b);
ZEK_API void binbuf_clear(t_binbuf *b);
ZEK_API long binbuf_countatoms(t_binbuf *b);

ZEK_API long binbuf_insert(t_binbuf *b, t_symbol *s, short ac, t_atom *av);
ZEK_API long binbuf_set(t_binbuf *b, t_symbol *s, short ac, t_atom *av);
ZEK_API long binbuf_append(t_binbuf *b, t_symbol *s, short ac, t_atom *av);
ZEK_API long binbuf_inshandle(t_binbuf *b, t_handle h, long n);
ZEK_API void binbuf_savebox(t_binbuf *src, t_binbuf *dst, t_symbol *cls, short x, short y,
                            short w, long fontinfo, short hidden, short user);

ZEK_API long binbuf_getatom(t_binbuf *b, long *typeindex, long *dataoffset, t_atom *a);
ZEK_API long binbuf_getlong(t_binbuf *b, long *typeindex, long *dataoffset, long *out);
ZEK_API long binbuf_getsemi(t_binbuf *b, long *typeindex, long *dataoffset);
ZEK_API long binbuf_gethandle(t_binbuf *b, t_handle *out, long *count, t_symbol *s);
ZEK_API long binbuf_chkload(t_binbuf *b);

ZEK_API void binbuf_delete(t_binbuf *b, long fromtype, long totype, long fromdata, long todata);

ZEK_API void *binbuf_eval(t_binbuf *b, short ac, t_atom *av, void *to);
ZEK_API void *binbuf_eval_dynamic(t_binbuf *b, short ac, t_atom *av, void *to, long stacksize);
ZEK_API void *binbuf_make(t_binbuf *b, short ac, t_atom *av, void *to);
ZEK_API void *binbuf_loadeval(t_binbuf *b, short ac, t_atom *av, void *to);
ZEK_API void *binbuf_binload(t_binbuf *b, const char *name, short ac, t_atom *av);

/* Text form.  The tokenizer's rule set is process-wide: 0 new rules,
   non-zero old rules (legacy text patchers). */
ZEK_API short readatom(char *buf, char **text, long *pos, long len, t_atom *a);
ZEK_API long cmdlex_setoldreadatom(long on);
/* Float display correction (on by default); returns the previous value. */
ZEK_API long cmdlex_setfloatdisplaycorrection(long on);
ZEK_API long binbuf_text(t_binbuf *b, char **texthandle, long len);
ZEK_API long binbuf_addtext(t_binbuf *b, char **texthandle, long len);
ZEK_API long binbuf_totext(t_binbuf *b, t_handle out, long *len);

/* Evaluation over a message list's storage (type bytes from offset 0,
   values from dataoffset) or over a plain atom array.  The arguments av
   hold ac atoms: av[0] is $0, and $n is av[n] for 1 <= n < ac. */
ZEK_API void *eval(t_handle storage, long dataoffset, short ac, t_atom *av, void *to);
ZEK_API void *eval_internal(t_handle storage, long dataoffset, short ac, t_atom *av, void *to,
                            t_atom *stack, long stacksize);
ZEK_API void *aeval(short count, t_atom *atoms, short ac, t_atom *av, void *to);
ZEK_API t_symbol *getdollsym(t_symbol *s, short ac, t_atom *av);
ZEK_API long ispound(t_atom *a);

/* The ten-atom argument set of message-list evaluation: a per-call
   serial number as argument 0, then the first nine atoms given. */
ZEK_API void argpad(short ac, t_atom *av, short *argc_out, t_atom *argv_out);

ZEK_EXTERN_C_END

#endif
