/* The audio engine: first bodies so signal plug-ins link. */
#include <cstdarg>
#include <cstring>

#include "zek/zek.h"
#include "zek/zek_dsp.h"

extern "C" {

int dsp_chainsize = 0;

void class_dspinit(t_class *) {}
void class_dspinitjbox(t_class *) {}
void z_add_signalmethod(void) {}
void z_sysinit(void) {}
void z_dsp_setup(t_pxobject *x, long n) { if (x) x->z_count = (short)n; }
void z_jbox_dsp_setup(t_pxjbox *x, long n) { if (x) x->z_count = (short)n; }
void z_dsp_free(t_pxobject *x) { if (x) x->z_disabled = 1; }
void z_jbox_dsp_free(t_pxjbox *x) { if (x) x->z_disabled = 1; }
void dsp_add(t_perfroutine, long, ...) {}
void dsp_addv(t_perfroutine, long, void **) {}
t_dspchain *dspchain_get(void) { return nullptr; }
float sys_getsr(void) { return 44100.f; }
int sys_getblksize(void) { return 64; }
int sys_getmaxblksize(void) { return 4096; }
int sys_getdspstate(void) { return 0; }
int sys_getdspobjdspstate(t_object *) { return 0; }
void set_zero(float *v, long n) { if (v && n > 0) memset(v, 0, (size_t)n * sizeof(float)); }
void *t_getbytes(long size) { return size > 0 ? sysmem_newptrclear(size) : nullptr; }
void t_freebytes(void *p, long) { if (p) sysmem_freeptr(p); }
t_atom_long atom_getintarg(short which, short argc, t_atom *argv) {
  t_atom_long v = 0;
  atom_arg_getlong(&v, which, argc, argv);
  return v;
}
void z_patcher_for_dsp(t_object *) {}
t_object *dsp_engine(void) { return nullptr; }
t_zek_err dsp_setdevice(long) { return -1; }
long dsp_getdevice(void) { return 0; }
t_zek_err dsp_setformat(double, long, long) { return -1; }
t_zek_err dsp_offline_start(double, long, long) { return -1; }
t_zek_err dsp_offline_startwindow(t_object *, double, long, long) { return -1; }
long dsp_offline_run(long) { return 0; }
void dsp_offline_stop(void) {}
float *dsp_output(long) { return nullptr; }
long dsp_vectorcount(void) { return 0; }
void dsp_rechain(void) {}
}
