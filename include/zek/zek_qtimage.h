/* Image import: still and movie files drawn at a chosen time into an
   offscreen 32-bit image (a t_sketch_native_image here), with the import
   options record; and the "picture" class of legacy pictures carried in
   message text.
   Defined in libzekhost. */
#ifndef ZEK_QTIMAGE_H
#define ZEK_QTIMAGE_H

#include "zek_types.h"
#include "zek_path.h"
#include "zek_sketch.h"
#include "zek_sysmem.h"

ZEK_EXTERN_C_BEGIN

enum {
  QTI_SCALEMODE_NATURAL = 0,
  QTI_SCALEMODE_MATRIX = 1,
  QTI_SCALEMODE_RECT = 2,
  QTI_SCALEMODE_IMAGEBOUNDS = 3
};
/* pixel formats of a new image: ARGB bytes, or 'BGRA' */
enum { QTI_PIXELFORMAT_ARGB = 32 };

/* a 16-bit QuickDraw-style rectangle, as the options hold it */
typedef struct _qti_rect {
  short top, left, bottom, right;
} t_qti_rect;

typedef struct _qti_extra {
  int32_t scalemode;
  int32_t *matrix; /* 3 x 3, 16.16 fixed point */
  t_qti_rect *rect;
  double time; /* milliseconds */
  int32_t flags;
  uint32_t pixelformat;
} t_qti_extra;

/* the import's own errors, beside -1 and file errors */
enum {
  QTI_ERR_UNREADABLE = -2048, /* no still or movie the readers know */
  QTI_ERR_NOVIDEO = -2049,    /* a media file without a picture */
  QTI_ERR_DECODE = -2050,     /* damaged data */
  QTI_ERR_TOO_LARGE = -2051,  /* a side over the image limit, refused before decoding */
  QTI_ERR_MEMORY = -108
};

/* 0, -1 (no media layer or no full path) or a file or decoder error; *image
   is made when null, and is null again after an error if made here */
ZEK_API short qtimage_open(char *name, short path, void **image, void *extra);
/* the natural bounds of the first frame, (0, 0, width, height) */
ZEK_API short qtimage_getrect(char *name, short path, t_qti_rect *rect);

ZEK_API void *qti_extra_new(void);
ZEK_API void qti_extra_free(void *extra);
ZEK_API long qti_extra_scalemode_get(void *extra, long *mode);
ZEK_API long qti_extra_scalemode_set(void *extra, long mode);
ZEK_API long qti_extra_matrix_get(void *extra, int32_t *matrix);
ZEK_API long qti_extra_matrix_set(void *extra, const int32_t *matrix);
ZEK_API long qti_extra_rect_get(void *extra, t_qti_rect *rect);
ZEK_API long qti_extra_rect_set(void *extra, const t_qti_rect *rect);
ZEK_API long qti_extra_time_get(void *extra, double *ms);
ZEK_API long qti_extra_time_set(void *extra, double ms);
ZEK_API long qti_extra_pixelformat_get(void *extra, uint32_t *format);
ZEK_API long qti_extra_pixelformat_set(void *extra, uint32_t format);
ZEK_API long qti_extra_flags_get(void *extra, long *flags);
ZEK_API long qti_extra_flags_set(void *extra, long flags);

/* A file in the per-user temporary folder holding the handle's bytes (for
   type 'PICT' after 512 zero bytes), created exclusively under the first
   free name "zekqti<n>-tmp<suffix of name>"; its full path goes to out.
   0 or -1. */
ZEK_API short handle2tempfile(char *out, long outsize, t_fourcc type, t_handle h, const char *name);

/* "picture": legacy picture data filled by "#K replace" and "#K set" */
ZEK_API void picture_initclass(void);
ZEK_API void *qpicture_new(t_symbol *s, long ac, t_atom *av);

ZEK_EXTERN_C_END

#endif
