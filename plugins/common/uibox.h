/* The frame every user-interface box bundle shares: attribute-attribute
   shorthands, the colour attribute recipe with its old RGB aliases, the
   hidden box colour, undocumented methods, and the forwarding of the
   box colour "color" into a class's own colour.  Main thread. */
#ifndef ZEK_PLUGINS_COMMON_UIBOX_H
#define ZEK_PLUGINS_COMMON_UIBOX_H

#include "zek/zek.h"

namespace ext {

/* class_attr_addattr_parse with the type word as text */
void uibox_meta(t_class *c, const char *attr, const char *key, const char *type, const char *text);
/* a symbol-valued attribute-attribute ("label", "category", "style", "alias") */
void uibox_symmeta(t_class *c, const char *attr, const char *key, const char *text);
void uibox_label(t_class *c, const char *attr, const char *label);
/* A named default: the object defaults may replace it; it is also the
   class prototype's value, which the kernel takes only from "default". */
void uibox_defaultname(t_class *c, const char *attr, const char *type, const char *text);

/* A 4 x float64 colour at offset, set through jgraphics_attr_setrgba,
   repainting, saved, styled "rgba", labelled, with its named default. */
void uibox_color(t_class *c, const char *name, long offset, const char *label, const char *defaultname,
                 const char *order = nullptr);
/* the theme role a colour's default follows, where the host has roles */
void uibox_role(t_class *c, const char *name, const char *role);
/* An old three-integer name for a colour: a clone of the colour's
   attribute that scales 0..255 and sets the real one. */
void uibox_rgb_alias(t_class *c, const char *colour, const char *oldname, bool invisible);

/* the inherited box colour "color": invisible and not saved */
void uibox_hide_boxcolor(t_class *c);
/* runs of attributes in one inspector group */
void uibox_category_begin(t_class *c, const char *group);
void uibox_category_end(t_class *c);
void uibox_undocumented(t_class *c, const char *methodname);

/* When an "attr_modified" names "color", its value is copied into the
   box's own colour attribute target. */
void uibox_forward_color(t_object *box, t_symbol *msg, void *data, t_symbol *target);

/* Sets colour attribute name to c as four float atoms, as a message
   setting it would. */
void uibox_setcolour(t_object *box, t_symbol *name, const t_jrgba &c);

/* The old "color n" message: box colour n (1 to 15, larger taken as 15)
   into attribute name, or dflt for n below 1. */
void uibox_colorindex(t_object *box, t_symbol *name, t_atom_long n, t_jrgba dflt);

/* The common state-value form: one atom into the caller's array when it
   gave one, else a new one. */
t_atom *uibox_value_atom(long *ac, t_atom **av);

}  // namespace ext

#endif
