/* "mgraphics": drawing by messages.  Each drawing message carries its
   numbers as atoms and calls the drawing call of the same name on the
   context set through the "jgraphics" attribute, optionally mapping them
   from relative coordinates (x from -aspect to aspect, y from 1 down to
   -1) to the pixels of the "size" attribute.
   Defined in libzekhost. */
#ifndef ZEK_MGRAPHICS_H
#define ZEK_MGRAPHICS_H

#include "zek_jgraphics.h"
#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

typedef struct _mgraphics {
  t_object m_ob;
  t_atom_long autosketch;      /* kept for the owner */
  t_atom_long autopaint;       /* kept for the owner */
  t_atom_long autofill;        /* fill after each shape message */
  t_atom_long relative_coords; /* map coordinates from relative form */
  t_jgraphics *jgraphics;      /* not owned; checked to be alive before each use */
  t_object *owner;             /* the box redrawn by "redraw" */
  t_atom_long size[2];         /* width, height in pixels */
  uint64_t m_jgraphics_serial; /* private */
  uint64_t m_owner_serial;     /* private */
} t_mgraphics;

ZEK_API void mgraphics_initclass(void);
ZEK_API t_mgraphics *mgraphics_new(t_symbol *name, long argc, t_atom *argv);

ZEK_EXTERN_C_END

#endif
