/* Drawing in the older style: a pen, fore and back colours, 16-bit
   rectangles and paint, frame and erase calls, turned into paths, fills
   and strokes of a drawing context.  Angles are degrees from 12 o'clock,
   clockwise.  Main thread only.  Not in the umbrella header, since Rect
   and Point are plain global names: include it by name.
   Defined in libzekhost. */
#ifndef ZEK_QD_H
#define ZEK_QD_H

#include "zek_geometry.h"
#include "zek_jgraphics.h"
#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

typedef t_qdrect Rect;         /* top, left, bottom, right */
typedef t_rgbcolor RGBColor;   /* full scale 65535 */
typedef struct _qdpoint {      /* by value one 32-bit word: v low, h high */
  short v, h;
} Point;

/* Held by value by its callers; the header lets it be a "qd" object too. */
typedef struct _qd {
  t_object q_ob;
  double q_penh, q_penv;
  t_jgraphics *q_graphics; /* not owned */
  t_jrgba q_forecolor;
  t_jrgba q_backcolor;
  double q_penwidth, q_penheight;
  short q_recording; /* 0 none, 1 polygon, 2 region */
  double q_reserved1[2];
  int32_t q_reserved2;
  short q_reserved3[3];
  t_jrgba q_opcolor;
} t_qd;

/* state */
ZEK_API t_qd *qd_new(t_jgraphics *g);
ZEK_API void qd_initialize(t_qd *q, t_jgraphics *g);
ZEK_API void qd_copystate(t_qd *dst, const t_qd *src);
ZEK_API void qd_initclass(void);

/* pen */
ZEK_API void qd_PenNormal(t_qd *q);
ZEK_API void qd_PenSize(t_qd *q, double width, double height);
ZEK_API void qd_GetPenSize(t_qd *q, double *width, double *height);
ZEK_API void qd_GetPenLoc(t_qd *q, double *h, double *v);
ZEK_API void qd_MoveTo(t_qd *q, double h, double v);
ZEK_API void qd_Move(t_qd *q, double dh, double dv);
ZEK_API void qd_LineSegment(t_qd *q, double x1, double y1, double x2, double y2);
ZEK_API void qd_LineTo(t_qd *q, double h, double v);
ZEK_API void qd_Line(t_qd *q, double dh, double dv);

/* colours */
ZEK_API void qd_SetForeJColor(t_qd *q, const t_jrgba *c);
ZEK_API void qd_SetBackJColor(t_qd *q, const t_jrgba *c);
ZEK_API void qd_SetOpJColor(t_qd *q, const t_jrgba *c);
ZEK_API void qd_GetForeJColor(t_qd *q, t_jrgba *c);
ZEK_API void qd_GetBackJColor(t_qd *q, t_jrgba *c);
ZEK_API void qd_GetOpJColor(t_qd *q, t_jrgba *c);
ZEK_API void qd_RGBColorToJRGBA(const RGBColor *in, t_jrgba *out);
ZEK_API void qd_JRGBAToRGBColor(const t_jrgba *in, RGBColor *out);
ZEK_API void qd_RGBForeColor(t_qd *q, const RGBColor *c);
ZEK_API void qd_RGBBackColor(t_qd *q, const RGBColor *c);
ZEK_API void qd_OpColor(t_qd *q, const RGBColor *c);
ZEK_API void qd_GetForeColor(t_qd *q, RGBColor *c);
ZEK_API void qd_GetBackColor(t_qd *q, RGBColor *c);
ZEK_API void qd_GetPortOpColor(t_qd *q, RGBColor *c);
ZEK_API void qd_BoxcolorIndexForeColor(t_qd *q, long index);
ZEK_API void qd_IndexForeColor(t_qd *q, long index);
ZEK_API void qd_IndexBackColor(t_qd *q, long index);
ZEK_API void qd_Black(t_qd *q);
ZEK_API void qd_White(t_qd *q);

/* pixels of an image surface */
ZEK_API void qd_SetCPixel(t_jsurface *s, short x, short y, const RGBColor *c);
ZEK_API void qd_GetCPixel(t_jsurface *s, double x, double y, RGBColor *c);

/* points and rectangles */
ZEK_API void qd_PointToTPt(Point p, t_pt *out);
ZEK_API void qd_TPtToPoint(t_pt p, Point *out);
ZEK_API t_rect *qd_SetTRect(t_rect *r, double left, double top, double right, double bottom);
ZEK_API t_rect *qd_InsetTRect(t_rect *r, double dx, double dy);
ZEK_API t_rect *qd_OffsetTRect(t_rect *r, double dx, double dy);
ZEK_API long qd_EqualTRect(const t_rect *a, const t_rect *b);
ZEK_API long qd_TPtInTRect(t_pt p, const t_rect *r);
ZEK_API void qd_SetRect(Rect *r, short left, short top, short right, short bottom);
ZEK_API void qd_InsetRect(Rect *r, short dh, short dv);
ZEK_API void qd_OffsetRect(Rect *r, short dh, short dv);
ZEK_API long qd_EqualRect(const Rect *a, const Rect *b);
ZEK_API long qd_PtInRect(Point p, const Rect *r);
ZEK_API void qd_TRectToRect(const t_rect *in, Rect *out);
ZEK_API void qd_RectToTRect(const Rect *in, t_rect *out);
ZEK_API void qd_TRectToRectZero(const t_rect *in, Rect *out);
ZEK_API void qd_TRectToTRectZero(const t_rect *in, t_rect *out);

/* shapes */
ZEK_API void qd_PaintTRect(t_qd *q, const t_rect *r);
ZEK_API void qd_PaintRect(t_qd *q, const Rect *r);
ZEK_API void qd_EraseRect(t_qd *q, const Rect *r);
ZEK_API void qd_EraseTRect(t_qd *q, const t_rect *r);
ZEK_API void qd_FrameRect(t_qd *q, const Rect *r);
ZEK_API void qd_PaintTOval(t_qd *q, const t_rect *r);
ZEK_API void qd_PaintOval(t_qd *q, const Rect *r);
ZEK_API void qd_FrameOval(t_qd *q, const Rect *r);
ZEK_API void qd_PaintArc(t_qd *q, const Rect *r, double start, double arc);
ZEK_API void qd_FramePie(t_qd *q, const Rect *r, double start, double arc);
ZEK_API void qd_FrameArc(t_qd *q, const Rect *r, double start, double arc);
ZEK_API void qd_PaintRoundTRect(t_qd *q, const t_rect *r, double ovalwidth, double ovalheight);
ZEK_API void qd_PaintRoundRect(t_qd *q, const Rect *r, short ovalwidth, short ovalheight);
ZEK_API void qd_FrameRoundRect(t_qd *q, const Rect *r, short ovalwidth, short ovalheight);

/* polygons and regions: the close calls hand the caller a path */
ZEK_API void qd_OpenPoly(t_qd *q);
ZEK_API t_jpath *qd_ClosePoly(t_qd *q);
ZEK_API void qd_OpenRgn(t_qd *q);
ZEK_API t_jpath *qd_CloseRgn(t_qd *q);
ZEK_API void qd_PaintPoly(t_qd *q, t_jpath *p);
ZEK_API void qd_PaintRgn(t_qd *q, t_jpath *p);
ZEK_API void qd_FramePoly(t_qd *q, t_jpath *p);
ZEK_API void qd_FrameRgn(t_qd *q, t_jpath *p);
ZEK_API void qd_KillPoly(t_qd *q, t_jpath *p);
ZEK_API void qd_DisposeRgn(t_qd *q, t_jpath *p);

ZEK_EXTERN_C_END

#endif
