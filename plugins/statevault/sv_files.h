/* statevault files: what the parameter link and the start step share with
   the file code (sv_files.cpp).  Main thread. */
#ifndef ZEK_PLUGINS_STATEVAULT_SV_FILES_H
#define ZEK_PLUGINS_STATEVAULT_SV_FILES_H

#include <string>

#include "plugins/statevault/statevault.h"

t_symbol *statevault_verify_file_extension(t_statevault *x, t_symbol *name);
/* the XML document of the whole store */
std::string statevault_xml_get(t_statevault *x);
/* 1 when the text parsed whole; only then are the slots replaced */
long statevault_xml_parse(t_statevault *x, const char *text, long len);
/* the JSON dictionary of the whole store (the caller owns it), null without clients */
t_dictionary *statevault_json_get(t_statevault *x);
void statevault_json_parse(t_statevault *x, t_dictionary *d);
void statevault_autowatch_update(t_statevault *x, t_symbol *file, short folder);
void statevault_do_file_write(t_statevault *x, t_symbol *s, long ac, t_atom *av);
void statevault_do_file_read(t_statevault *x, t_symbol *s, long ac, t_atom *av);
long statevault_read_file(t_statevault *x, t_symbol *file, short folder);
void statevault_file_writebackup(t_statevault *x, const std::string &target);

/* the patcher's state and the parameter link (sv_param.cpp) */
void statevault_jsave(t_statevault *x, t_dictionary *d);
void statevault_jrestore(t_statevault *x, t_dictionary *d);
void statevault_appendtodictionary(t_statevault *x, t_dictionary *d);
void statevault_freebang(t_statevault *x);
t_zek_err statevault_getvalueof_ext(t_statevault *x, long *ac, t_atom **av, void *caller);
t_zek_err statevault_setvalueof_ext(t_statevault *x, long ac, t_atom *av, void *caller);
void statevault_parameter_switched(t_statevault *x);
t_zek_err statevault_set_paraminitmode(t_statevault *x, void *attr, long ac, t_atom *av);
void statevault_start_read(t_statevault *x);
void sv_param_register(t_class *c);

#endif
