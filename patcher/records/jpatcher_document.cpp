/* The patcher document: the keys a patcher writes into its dictionary,
   in their fixed order and under their conditions, and how a patcher is
   set from one, boxes and cords included.  Main thread. */
#include <cstring>

#include "patcher/records/jpatcher_record.h"
#include "kernel/threads/main_thread.h"
#include "zek/zek.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_jbox.h"
#include "zek/zek_jpatcher_query.h"
#include "kernel/symbols/literal_symbol.h"

#define SYM(lit) ZEK_LITERAL_SYMBOL(lit)
#include "patcher/patcher_upcalls.h"

extern "C" {
/* the dependency list, file identity, fonts and the parameter hub */
}

namespace {

t_symbol *S(const char *s) { return gensym(s); }

/* the patcher a write began with; nested subpatchers see it is not them */
t_jpatcher *s_writing;

// Keys are written in this order, under the name of the attribute they come from.
// jpatcher_fromdictionary goes by its own lists, so a key added here must be added there to be
// read back.
const char *const kAttrs[] = {"fileversion",   "rect",          "bgcolor",        "bglocked",      "defrect",
                              "openrect",      "openinpresentation", "default_fontsize", "default_fontface",
                              "default_fontname", "gridonopen", "gridsize",       "gridsnaponopen", "toolbarvisible",
                              "boxanimatetime", "imprint",      "enablehscroll",  "enablevscroll", "devicewidth"};

bool view_visible(t_object *view) {
  return view && object_attr_getlong(view, SYM("visible")) != 0;
}

}  // namespace

// Writes a dictionary of name and type for each dependency that can be read and has a name. With
// no dependencies the key is left out, which jpatcher_restoredependencies takes as an order to
// clear the list.
extern "C" t_zek_err jpatcher_savedependencies(t_jpatcher *x, t_dictionary *p) {
  if (!x || !p) return 0;
  long n = jpatcher_getnumdependencies(x);
  if (n <= 0) return 0;
  std::vector<t_atom> items;
  for (long i = 0; i < n; i++) {
    t_symbol *name = nullptr;
    t_fourcc type = 0;
    if (jpatcher_getdependencyat(x, i, &name, &type) || !name) continue;
    // The type is taken apart from its high byte down and trailing spaces and zeros are cut:
    // 0x4A532020 is written as "JS". Reading pads with spaces to four characters again.
    char code[5] = {(char)(type >> 24), (char)(type >> 16), (char)(type >> 8), (char)type, 0};
    for (int k = 3; k >= 0 && (code[k] == ' ' || code[k] == 0); k--) code[k] = 0;
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, SYM("name"), name);
    dictionary_appendsym(d, SYM("type"), gensym(code));
    t_atom a;
    atom_setobj(&a, d);
    items.push_back(a);
  }
  t_atomarray *arr = atomarray_new((long)items.size(), items.data());
  atomarray_flags(arr, ATOMARRAY_OWNS_OBJECTS);
  dictionary_appendatomarray(p, SYM("dependencies"), (t_object *)arr);
  return 0;
}

extern "C" t_zek_err jpatcher_restoredependencies(t_jpatcher *x, t_dictionary *p) {
  if (!x || !p) return 0;
  t_object *arr = nullptr;
  if (dictionary_getatomarray(p, SYM("dependencies"), &arr) || !arr) {
    jpatcher_cleardependencies(x);
    return 0;
  }
  long ac = 0;
  t_atom *av = nullptr;
  atomarray_getatoms((t_atomarray *)arr, &ac, &av);
  for (long i = 0; i < ac; i++) {
    if (!atomisdictionary(av + i)) continue;
    t_dictionary *d = (t_dictionary *)atom_getobj(av + i);
    t_symbol *name = nullptr, *type = nullptr;
    dictionary_getsym(d, SYM("name"), &name);
    dictionary_getsym(d, SYM("type"), &type);
    if (!name) continue;
    char code[4] = {' ', ' ', ' ', ' '};
    const char *t = type ? type->s_name : "";
    for (int k = 0; k < 4 && t[k]; k++) code[k] = t[k];
    t_fourcc fcc = ZEK_FOURCC(code[0], code[1], code[2], code[3]);
    jpatcher_adddependency(x, name, fcc);
  }
  return 0;
}

extern "C" t_zek_err jpatcher_appendtodictionary(t_jpatcher *x, t_dictionary *d) {
  ZEK_ASSERT_MAIN_THREAD();
  if (!x || !d) return -1;
  // The call that finds s_writing empty sets it and clears it at the end. A nested call leaves it
  // alone and can tell by x != s_writing that the save did not begin with it.
  bool started = !s_writing;
  if (started) s_writing = x;
  // saveview names the view for one save: it wins over the first view and is cleared here, so the
  // next save uses the first view unless it is set again.
  t_object *view = x->saveview ? x->saveview : (t_object *)linklist_getindex(x->views, 0);
  x->saveview = nullptr;
  bool visible = false;
  if (view) {
    visible = view_visible(view);
    long ac = 0;
    t_atom *av = nullptr;
    // The view's rect goes into defrect before the attributes are written, so the document gets
    // the window's present place. With fewer than four values defrect stays as it was.
    if (object_attr_getvalueof(view, SYM("rect"), &ac, &av) == 0 && ac >= 4)
      for (int i = 0; i < 4; i++) x->defrect[i] = atom_getfloat(av + i);
    if (av) sysmem_freeptr(av);
  }
  t_dictionary *p = dictionary_new();
  dictionary_readonly(p, 1);
  dictionary_appenddictionary(d, SYM("patcher"), (t_object *)p);
  for (const char *name : kAttrs) {
    if (!strcmp(name, "bgcolor") && !x->imprint && defaults_comparecolor((t_object *)x, SYM("bgcolor"), &x->bgcolor))
      continue;
    dictionary_appendattribute(p, S(name), S(name), x);
  }
  jpatcher_savedependencies(x, p);
  for (const char *name : {"globalpatchername", "defaultfocusbox", "title"}) {
    t_symbol *v = object_attr_getsym(x, S(name));
    if (v && v->s_name[0]) dictionary_appendsym(p, S(name), v);
  }
  if (visible && x->box && x != s_writing && object_classname(x->box) != SYM("bpatcher"))
    dictionary_appendlong(p, SYM("visible"), 1);
  // A default save carries the settings without contents: boxes, cords and the parameter hub's
  // data stay out. The 0 and nullptr ask both array writers for the whole patcher.
  if (!x->savingdefault) {
    jpatcher_appendboxestodictionary(x, p, 0, nullptr);
    jpatcher_appendlinestodictionary(x, p, 0, nullptr);
    t_object *hub = zek::patcher_up::parameter_get_hub_for_patcher((t_object *)x, 0);
    if (hub && zgetfn(hub, SYM("appendtodictionary"))) object_method(hub, SYM("appendtodictionary"), p);
  }
  t_object *definer = nullptr;
  if (object_obex_lookup(x, SYM("##attributedefiner##"), &definer) == 0 && definer)
    object_method(definer, SYM("saveattributes"), x, p);
  if (started) s_writing = nullptr;
  return 0;
}

// Sets attributes first, then the window rect and path, and pastes boxes and cords last, so they
// are made in a patcher that already has its fonts, grid and file identity.
extern "C" void jpatcher_fromdictionary(t_jpatcher *x, t_dictionary *p) {
  ZEK_ASSERT_MAIN_THREAD();
  if (!x || !p) return;
  jpatcher_initdefaults(x);
  long ac = 0;
  t_atom *av = nullptr;
  if (dictionary_getatoms(p, SYM("arguments"), &ac, &av) == 0) {
    if (!object_attr_get(x, SYM("arguments"))) object_addattr_parse(x, "arguments", SYM("atom"), 0, "");
    object_attr_setvalueof(x, SYM("arguments"), ac, av);
    object_attr_addattr_parse(x, "arguments", "invisible", SYM("long"), 0, "1");
  }
  t_atom_long v = 0;
  // A document without the key counts as version 0 and has its font size converted below, so an
  // old value in x must not survive.
  x->fileversion = 0;
  if (dictionary_getlong(p, SYM("fileversion"), &v) == 0) x->fileversion = v;
  for (const char *name : {"rect", "defrect", "openrect"}) dictionary_getattribute(p, S(name), S(name), x);
  if (dictionary_hasentry(p, SYM("bgcolor"))) dictionary_getattribute(p, SYM("bgcolor"), SYM("bgcolor"), x);
  for (const char *name : {"default_fontname", "default_fontface"}) dictionary_getattribute(p, S(name), S(name), x);
  if (x->fileversion > 0) {
    dictionary_getattribute(p, SYM("default_fontsize"), SYM("default_fontsize"), x);
  } else {
    double size = 0;
    if (dictionary_getfloat(p, SYM("default_fontsize"), &size) == 0) {
      t_jfont *font = x->default_fontname ? jfont_create(x->default_fontname->s_name, 0, 0, size) : nullptr;
      if (font) {
        double ratio = jfont_get_heighttocharheightratio(font);
        // Rescales by the font's height to character height ratio: 12 with a ratio of 1.6 becomes
        // 16 / 1.6 = 10. The font name has to be read before this; with no font or no positive
        // ratio the size is kept as written.
        if (ratio > 0) size = 1.333333333333 * size / ratio;
        jfont_destroy(font);
      }
      x->default_fontsize = size;
    }
  }
  for (const char *name : {"bglocked", "boxanimatetime", "openinpresentation", "globalpatchername", "toolbarid",
                           "toolbarheight", "gridonopen", "gridsnaponopen", "toolbarvisible", "enablehscroll",
                           "enablevscroll", "defaultfocusbox", "imprint", "devicewidth"})
    dictionary_getattribute(p, S(name), S(name), x);
  jpatcher_restoredependencies(x, p);
  if (dictionary_getatoms(p, SYM("gridsize"), &ac, &av) == 0 && ac == 2) {
    x->gridsize[0] = (float)atom_getfloat(av);
    x->gridsize[1] = (float)atom_getfloat(av + 1);
  }
  t_symbol *s = nullptr;
  if (dictionary_getsym(p, SYM("name"), &s) == 0 && s) x->name = s;
  dictionary_getattribute(p, SYM("title"), SYM("title"), x);
  // Position and size come from openrect as separate pairs, each when both its numbers are
  // nonzero: openrect 0 0 640 480 over defrect 100 100 300 200 gives 100 100 640 480.
  if (x->openrect[0] != 0 && x->openrect[1] != 0) {
    x->defrect[0] = x->openrect[0];
    x->defrect[1] = x->openrect[1];
  }
  if (x->openrect[2] != 0 && x->openrect[3] != 0) {
    x->defrect[2] = x->openrect[2];
    x->defrect[3] = x->openrect[3];
  }
  if (t_object *view = (t_object *)linklist_getindex(x->views, 0)) {
    t_atom r[4];
    for (int i = 0; i < 4; i++) atom_setfloat(r + i, x->defrect[i]);
    object_attr_setvalueof(view, SYM("rect"), 4, r);
  }
  t_symbol *filename = nullptr;
  if (dictionary_getsym(p, SYM("filename"), &filename) || !filename) {
    filename = nullptr;
    t_object *o = nullptr;
    if (object_obex_lookup(x, SYM("filename"), &o) == 0) filename = (t_symbol *)o;
  }
  t_atom_long vol = 0;
  if (dictionary_getlong(p, SYM("vol"), &vol)) {
    t_object *o = nullptr;
    vol = object_obex_lookup(x, SYM("vol"), &o) == 0 ? (t_atom_long)(t_ptr_int)o : 0;
  }
  // A name with a volume goes through jpatcher_filename; a name alone leaves path 0; with no name
  // path takes vol, which may be 0. jpatcher_updatedirty stops climbing at a patcher whose path is
  // nonzero.
  if (filename && filename->s_name[0] && vol) {
    jpatcher_filename(x, filename->s_name, (short)vol);
  } else if (filename && filename->s_name[0]) {
    x->path = 0;
  } else {
    x->path = (int32_t)vol;
  }
  // During the paste fileversion still holds the document's number. It becomes 1 afterwards, so a
  // later save and load of this patcher skips the font size conversion.
  jpatcher_pastefromdictionary(x, p);
  x->fileversion = 1;
}
