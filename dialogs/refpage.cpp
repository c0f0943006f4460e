/* Reference pages: the documentable messages of a class, their order, the
   page name of a class.  The runtime edition reads no reference document,
   so the class-information lookups answer null; the table still lives
   from the kernel's start to its shutdown.  Main thread, except that the
   symbols compared against are made once under std::call_once. */
#include "zek/zek_refpage.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "kernel/objects/obex_private.h"
#include "params/params.h"
#include "zek/zek.h"
#include "zek/zek_attr.h"
#include "zek/zek_builtins.h"
#include "zek/zek_jbox.h"

// Decides which messages in a class's method table belong in its documentation, gathers them
// without duplicates and supplies the order to sort them in. object_refpage_messlist walks the
// table and puts each entry through the filter, the undocumented test and, on request, the tests
// for the video family. Both class-information lookups answer null, so the fallback lookup, which
// relies on one of them, finds no item either. Names are compared as symbol pointers against a set
// that names() makes once.
t_hashtab *g_zek_class_info = nullptr;

namespace {

// Array sizes in object_refpage_method_is_undocumented: up to 32 names are read from
// undocumentedfor, and the help name has room for 255 characters and its ending zero.
enum { UNDOCUMENTEDFOR_MAX = 32, HELPNAME_TEXT = 256 };
/* the video family's bridge: its wrapped object, and its attribute-accessor test */
enum { VDR_VDROB_GET = 3, VDR_METHOD_IS_ATTR = 4 };

// gensym gives one pointer per name, so comparing pointers is enough to compare names.
struct Names {
  t_symbol *methods, *undocumented, *obsolete, *undocumentedfor, *documentable, *helpname, *nsiginlets;
  t_symbol *signal, *importattrs, *exportattrs, *jpatcher, *patcher, *killjargon, *zek;
  t_symbol *vdr_mop, *vdr_class3d, *paraminspector, *group_mop, *group_gl;
  t_symbol *order[5];            /* bang, int, float, list, anything */
  std::vector<t_symbol *> editor_events, never, editing, vdr_list, vdr_draw, vdr_clear;
};

const Names &names() {
  static Names n;
  // A thread arriving during the first call waits until the set is complete; after that it is only
  // read.
  static std::once_flag once;
  std::call_once(once, [] {
    n.methods = gensym("methods");
    n.undocumented = gensym("undocumented");
    n.obsolete = gensym("obsolete");
    n.undocumentedfor = gensym("undocumentedfor");
    n.documentable = gensym("documentable");
    n.helpname = gensym("helpname");
    n.nsiginlets = gensym("nsiginlets");
    n.signal = gensym("signal");
    n.importattrs = gensym("importattrs");
    n.exportattrs = gensym("exportattrs");
    n.jpatcher = gensym("jpatcher");
    n.patcher = gensym("patcher");
    n.killjargon = gensym("killjargon");
    n.zek = gensym("zek");
    n.vdr_mop = gensym("vdr_mop");
    n.vdr_class3d = gensym("this_is_the_vdr_class3d");
    n.paraminspector = gensym("paraminspector");
    n.group_mop = gensym("vdr.group-mop");
    n.group_gl = gensym("vdr.group-gl");
    const char *order[5] = {"bang", "int", "float", "list", "anything"};
    for (int i = 0; i < 5; i++) n.order[i] = gensym(order[i]);
    auto list = [](std::initializer_list<const char *> l) {
      std::vector<t_symbol *> v;
      for (const char *s : l) v.push_back(gensym(s));
      return v;
    };
    // Untyped messages that object_refpage_messlist accepts without a documentable mark.
    n.editor_events = list({"input1", "dblclick", "mousedoubleclick", "mousedown", "mousedrag", "mouseup",
                            "dropfiles", "acceptsdrag_unlocked", "acceptsdrag_locked"});
    n.never = list({"assist", "preset", "userconnect", "enable", "sendbox", "stdargs"});
    // Dropped only when the caller asks for no editing messages, unlike the list above.
    n.editing = list({"message", "help", "reference", "openquery", "subpatcher", "understands", "bfixwidth"});
    n.vdr_list = list({"vdr_matrix", "outputmatrix", "getattributes", "getstate", "summary", "exportsummary",
                       "register"});
    n.vdr_draw = list({"bang", "draw", "drawraw", "drawimmediate", "rebuild_geometry", "vdr_gl_texture"});
    // bang is in this list and in vdr_draw, so either the no-clear or the no-draw flag drops it.
    n.vdr_clear = list({"clear", "bang"});
  });
  return n;
}

bool in(const std::vector<t_symbol *> &l, t_symbol *s) {
  for (t_symbol *e : l)
    if (e == s) return true;
  return false;
}

bool untyped(const t_messlist *m) { return (unsigned char)m->m_type[0] == ATOM_UNTYPED; }

t_method_object *method_object_of(t_hashtab *methods, t_symbol *name) {
  t_object *mo = nullptr;
  if (!methods || hashtab_lookup(methods, name, &mo) != 0) return nullptr;
  return (t_method_object *)mo;
}

// A message with no method object has nowhere to carry a mark, so it passes as documented.
bool condemned(t_object *x, t_hashtab *methods, t_symbol *name) {
  t_method_object *mo = method_object_of(methods, name);
  return mo && object_refpage_method_is_undocumented(x, mo);
}

// Answers false when the video family can't be initialised, so its messages are then kept.
bool vdr_reports_attr(t_object *x, t_symbol *name) {
  if (!x || !obex_vdr_init()) return false;
  method is_attr = zek::obex_vdr_entry(VDR_METHOD_IS_ATTR);
  return is_attr && ((long (*)(void *, t_symbol *))is_attr)(x, name) != 0;
}

// Goes from the group's information to the section under key, then to the item under name; a gap
// at any step gives null.
t_dictionary *group_item(t_symbol *group, t_symbol *key, t_symbol *name) {
  t_dictionary *info = object_refpage_get_class_info_fromclassname(group);
  if (!info) return nullptr;
  t_dictionary *section = nullptr;
  if (dictionary_getdictionary(info, key, (t_object **)&section) != 0 || !section) return nullptr;
  t_dictionary *item = nullptr;
  if (dictionary_getdictionary(section, name, (t_object **)&item) != 0) return nullptr;
  return item;
}

}  // namespace

extern "C" void object_refpage_init(void) {
  if (!g_zek_class_info) g_zek_class_info = hashtab_new(0);
}

extern "C" void object_refpage_free(void) {
  if (g_zek_class_info) object_free(g_zek_class_info);
  /* the global keeps its old value: nothing reads it after shutdown */
  t_object *zekobj = names().zek->s_thing;
  if (zekobj) object_method(zekobj, names().killjargon);
}

extern "C" t_dictionary *object_refpage_get_class_info(t_class *) { return nullptr; }

extern "C" t_dictionary *object_refpage_get_class_info_fromclassname(t_symbol *) { return nullptr; }

// Tries the groups in a fixed order and stops at the first item: parameter inspector, then mop,
// then gl. The last two need the video family and a valid wrapped object.
extern "C" t_dictionary *object_refpage_get_fallback_dictionary_item(t_object *x, t_symbol *key, t_symbol *name) {
  if (!x) return nullptr;
  const Names &n = names();
  t_dictionary *found = nullptr;
  if (object_parameter_is_parameter(x)) found = group_item(n.paraminspector, key, name);
  if (found || !obex_vdr_init()) return found;
  method vdrob_get = zek::obex_vdr_entry(VDR_VDROB_GET);
  // For a box the bridge is asked about the object inside it, otherwise about x itself.
  t_object *v = vdrob_get ? (t_object *)((void *(*)(void *))vdrob_get)(jbox_get_object(x) ? jbox_get_object(x) : x)
                          : nullptr;
  if (!v || !zek::valid(v)) return nullptr;
  t_class *c = zek::class_of(v);
  if (!c) return nullptr;
  if (class_adornment_get(c, n.vdr_mop)) found = group_item(n.group_mop, key, name);
  if (!found && object_getmethod(x, n.vdr_class3d) != (method)method_false)
    found = group_item(n.group_gl, key, name);
  return found;
}

// A non-empty help name wins; failing that, jpatcher becomes patcher and other names come back
// unchanged.
extern "C" t_symbol *object_refpage_objname2objname(t_symbol *name) {
  if (!name) return name;
  char help[ZEK_FILENAME_CHARS];
  if (nametab_helpname(help, name) && help[0]) return gensym(help);
  if (name == names().jpatcher) return names().patcher;
  return name;
}

// An undocumented or obsolete mark hides the method for every object. The undocumentedfor names
// hide it only from an object whose own help name is among them, so without x, or without a
// helpname method, they have no effect.
extern "C" long object_refpage_method_is_undocumented(t_object *x, t_method_object *m) {
  if (!m) return 0;
  const Names &n = names();
  if (object_attr_getlong(m, n.undocumented) || object_attr_getlong(m, n.obsolete)) return 1;
  t_symbol *hidden[UNDOCUMENTEDFOR_MAX] = {};
  long count = object_attr_getsym_array(m, n.undocumentedfor, UNDOCUMENTEDFOR_MAX, hidden);
  if (count <= 0 || !x) return 0;
  method helpname = zgetfn(x, n.helpname);
  if (!helpname) return 0;
  char text[HELPNAME_TEXT] = {};
  ((void (*)(void *, char *))helpname)(x, text);
  // Ends the text even if the object's method filled the whole buffer, as gensym reads up to a
  // zero.
  text[HELPNAME_TEXT - 1] = 0;
  if (!text[0]) return 0;
  t_symbol *mine = gensym(text);
  for (long i = 0; i < count && i < UNDOCUMENTEDFOR_MAX; i++)
    if (hidden[i] == mine) return 1;
  return 0;
}

// Nonzero means leave the message out.
extern "C" long object_refpage_filter_message(t_object *x, t_messlist *m, long noediting) {
  if (!m) return 1;
  const Names &n = names();
  if (untyped(m)) return 1;
  // signal is decided here alone: it stays only for an object that answers nsiginlets with
  // something other than 0.
  if (m->m_sym == n.signal) return !(x && object_method(x, n.nsiginlets));
  if (in(n.never, m->m_sym)) return 1;
  if (noediting && in(n.editing, m->m_sym)) return 1;
  return 0;
}

extern "C" long object_refpage_find_by_messlistsym(void *m, void *name) {
  return m && ((t_messlist *)m)->m_sym == (t_symbol *)name;
}

// Adds to *list if there is one already. Answers 0 even when nothing qualified, in which case a
// null *list stays null, so callers must test it.
extern "C" long object_refpage_messlist(t_class *c, t_object *x, t_messlist *header, long count, t_linklist **list,
                                        long flags) {
  if (!header || count == 0 || !list) return -1;
  const Names &n = names();
  t_hashtab *methods = c ? (t_hashtab *)class_extra_lookup(c, n.methods) : nullptr;
  // Entry 0 is skipped and an entry without a symbol ends the table early: a count of 5 looks at
  // entries 1 to 4 at most.
  for (long i = 1; i < count && header[i].m_sym; i++) {
    t_messlist *m = &header[i];
    t_symbol *s = m->m_sym;
    if (untyped(m)) {
      if (!(flags & REFPAGE_UNTYPED)) continue;
      if (in(n.editor_events, s)) {
        if (condemned(x, methods, s)) continue;
      } else {
        t_method_object *mo = method_object_of(methods, s);
        if (!mo || !object_attr_getlong(mo, n.documentable)) continue;
      }
    } else {
      // Typed messages need an object; with x null only untyped ones can get through.
      if (!x || object_refpage_filter_message(x, m, flags & REFPAGE_NOEDITING) || condemned(x, methods, s))
        continue;
    }
    if (flags & REFPAGE_VDR) {
      if (vdr_reports_attr(x, s)) continue;
      if (in(n.vdr_list, s)) continue;
      // The keep flag spares the draw and clear messages only; attribute accessors and the names
      // in vdr_list have already been dropped.
      if (!(flags & REFPAGE_VDR_KEEP)) {
        if ((flags & REFPAGE_VDR_NOCLEAR) && in(n.vdr_clear, s)) continue;
        if ((flags & REFPAGE_VDR_NODRAW) && in(n.vdr_draw, s)) continue;
      }
    }
    if (s == n.importattrs || s == n.exportattrs) continue;
    if (!*list) {
      if (!(*list = linklist_new())) return -1;
      /* the entries belong to the class */
      linklist_flags(*list, OBJ_FLAG_DATA);
    }
    void *had = nullptr;
    // The first entry of a name wins; a later one with the same symbol is passed over.
    if (linklist_findfirst(*list, &had, object_refpage_find_by_messlistsym, s) >= 0 && had) continue;
    linklist_append(*list, m);
  }
  return 0;
}

// Nonzero when a may stand before b. The five names in order lead, so list comes before add and
// bang before int; the rest go by byte value, which puts Zoom before add.
extern "C" long object_refpage_messlist_sort(void *a, void *b) {
  t_symbol *sa = a ? ((t_messlist *)a)->m_sym : nullptr;
  t_symbol *sb = b ? ((t_messlist *)b)->m_sym : nullptr;
  for (t_symbol *first : names().order) {
    if (sa == first) return 1;
    if (sb == first) return 0;
  }
  // An entry without a symbol sorts after one that has a name.
  if (!sa || !sb) return sa != nullptr;
  return std::strcmp(sa->s_name, sb->s_name) <= 0;
}
