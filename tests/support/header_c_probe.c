/* The public header must compile as C99. */
#include "zek/zek.h"
#include "zek/zek_qd.h"
#include "zek/zek_sketch.h"
#include "zek/zek_dsp.h"
int zek_header_c_probe(void) { return (int)sizeof(t_atom); }
