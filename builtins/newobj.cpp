/* The new-object creator bound to "#N": its method table is the table of
   built-in box names, in table order; the catch-all row hands every other
   name to the loader.  Also the class-name table (class -> file, help). */
#include <cstring>

#include "builtins/builtins.h"
#include "builtins/nametab.h"
#include "kernel/objects/live_objects.h"
#include "zek/zek_keyboard.h"
#include "zek/zek_midiseq.h"
#include "zek/zek_setclock.h"
#include "zek/zek_through.h"
#include "kernel/objects/upcalls.h"
#include "zek/zek.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_qtimage.h"
#include "builtins/newobj_hooks.h"


namespace {

// Makes objects from box names, and keeps the names under which files provide classes.
// creator_init takes the message list from qnew_getclass, installs it in the global creator object
// and binds that object to the "#N" symbol, so that a box name sent there selects a constructor.
// newload then tries a further name from the class-name table, a registered box class and the
// shell's loader, in that order. The class-name table is two hash tables over shared entries, one
// keyed by class and one by file; nametab_add fills both, and the other lookups read them.
void *(*s_vpreset)(long);
// The table row points at this wrapper, not at the hook, so the row is never null and the hook may
// be set after the class is defined. Until then a vpreset box yields null.
void *vpreset_make(long n) { return s_vpreset ? s_vpreset(n) : nullptr; }

enum : char {
  V = ATOM_VARIABLE,
  L = ATOM_LONG,
  S = ATOM_SYMBOL,
  OL = ATOM_LONG_DEFAULT,
  OF = ATOM_FLOAT_DEFAULT,
  OS = ATOM_SYMBOL_DEFAULT,
};

struct Row {
  const char *name;
  method fn;
  // Argument types in order. Slots a row leaves out are zero, so {OL, OL} becomes two types and
  // four zeros.
  char types[6];
};

// The cast hides each constructor's real signature from the compiler, so a row's types must agree
// with the function's parameters by hand.
#define FN(f) ((method)(f))
/* Table order is the creator's method order. */
const Row kRows[] = {
    {"anything", FN(newload), {V}},
    {"vpatcher", FN(vpatcher_new), {L, L, L, L, OL}},
    {"vpreset", FN(vpreset_make), {OL}},
    {"picture", FN(qpicture_new), {V}},
    {"comlet", FN(zek::up::comlet_new), {V}},
    {"loadbang", FN(loadbang_new), {}},
    {"closebang", FN(closebang_new), {}},
    {"freebang", FN(freebang_new), {}},
    {"active", FN(active_new), {}},
    {"print", FN(print_new), {V}},
    {"i", FN(integer_new), {OL}},
    {"int", FN(integer_new), {OL}},
    {"f", FN(real_new), {OF}},
    {"float", FN(real_new), {OF}},
    {"pack", FN(pack_new), {V}},
    {"unpack", FN(unpack_new), {V}},
    {"swap", FN(swap_new), {V}},
    {"fswap", FN(fswap_new), {V}},
    {"trigger", FN(trigger_new), {V}},
    {"t", FN(trigger_new), {V}},
    {"list", FN(pack_new), {V}},
    {"change", FN(change_new), {V}},
    {"+", FN(plus_new), {V}},
    {"-", FN(minus_new), {V}},
    {"*", FN(thymes_new), {V}},
    {"/", FN(div_new), {V}},
    {">", FN(gt_new), {V}},
    {">=", FN(ge_new), {V}},
    {"<", FN(lt_new), {V}},
    {"<=", FN(le_new), {V}},
    {"==", FN(ee_new), {V}},
    {"!=", FN(ne_new), {V}},
    {"&", FN(ba_new), {V}},
    {"|", FN(bo_new), {V}},
    {"&&", FN(la_new), {V}},
    {"||", FN(lo_new), {V}},
    {"%", FN(pc_new), {V}},
    {"<<", FN(ls_new), {V}},
    {">>", FN(rs_new), {V}},
    {"gate", FN(gate_new), {OL, OL}},
    {"random", FN(random_new), {OL, OL}},
    {"switch", FN(switch_new), {OL, OL}},
    {"send", FN(send_new), {S}},
    {"s", FN(send_new), {S}},
    {"receive", FN(receive_new), {OS}},
    {"r", FN(receive_new), {OS}},
    {"value", FN(value_new), {V}},
    {"v", FN(value_new), {V}},
    {"abs", FN(absval_new), {V}},
    {"bangbang", FN(bangbang_new), {OL}},
    {"b", FN(bangbang_new), {OL}},
    {"select", FN(select_new), {V}},
    {"sel", FN(select_new), {V}},
    {"expr", FN(c_expr_new), {V}},
    {"pgmin", FN(pgmin_new), {V}},
    {"pgmout", FN(pgmout_new), {V}},
    {"bendin", FN(bendin_new), {V}},
    {"bendout", FN(bendout_new), {V}},
    {"touchin", FN(touchin_new), {V}},
    {"touchout", FN(touchout_new), {V}},
    {"ctlin", FN(ctlin_new), {V}},
    {"ctlout", FN(ctlout_new), {V}},
    {"notein", FN(notein_new), {V}},
    {"noteout", FN(noteout_new), {V}},
    {"midiout", FN(midiout_new), {V}},
    {"midiin", FN(midiin_new), {V}},
    {"sysexin", FN(sysexin_new), {V}},
    {"rtin", FN(rtin_new), {V}},
    {"tcin", FN(tcin_new), {V}},
    {"polyin", FN(polyin_new), {V}},
    {"polyout", FN(polyout_new), {V}},
    {"vtable", FN(vtable_new), {V}},
    {"key", FN(key_new), {}},
    {"keyup", FN(keyup_new), {}},
    {"midiformat", FN(midiformat_new), {OL}},
    {"midiparse", FN(midiparse_new), {}},
    {"accum", FN(accumulate_new), {V}},
    {"seq", FN(midiseq_new), {V}},
    {"follow", FN(follow_new), {V}},
    {"stripnote", FN(stripnote_new), {}},
    {"bag", FN(bag_new), {OS}},
    {"setclock", FN(setclock_new), {V}},
    {"if", FN(ifthen_new), {V}},
    {"opened", FN(opened_new), {OS, OS}},
    {"grab", FN(grab_new), {OL, OS}},
    {"pcontrol", FN(pcontrol_new), {V}},
    {"thispatcher", FN(thispatcher_new), {V}},
    {"messfilt", FN(symroute_new), {V}},
    {"route", FN(route_new), {V}},
    {"error", FN(error_new), {OL}},
    {"pvar", FN(pvar_new), {V}},
};
#undef FN
// Adding or removing a row stops the build until this number is changed with it.
static_assert(sizeof kRows / sizeof kRows[0] == 91, "the new-object table has 91 rows");

// Null until qnew_getclass passes its address to obj_new; afterwards it serves as the cached
// class.
t_messlist *qnew_class;
}  // namespace

extern "C" void newobj_setvpreset(void *(*make)(long n)) { s_vpreset = make; }
/* the application shell's loader, once it is linked */
namespace {

void qnew_define(void *) {
  c_new(gensym("#N"), nullptr, (short)sizeof(t_object), 0, 0);
  for (const Row &r : kRows) {
    if (!r.fn) continue; /* its class is not part of this build: the loader answers */
    // All six slots are passed whatever the row uses; the extra 0 ends the list even for a row
    // that fills all six.
    c_addmess(r.fn, gensym(r.name), r.types[0], r.types[1], r.types[2], r.types[3], r.types[4],
              r.types[5], 0);
  }
}

/* Class-name table.  Entries are plain memory owned by their file's list. */
struct ObjectEntry {
  t_symbol *classname;
  t_symbol *filename;
  t_symbol *helpname;
};

// Both tables hold plain pointers cast to t_object *: ObjectEntry here, t_linklist in the file
// table. Readers must cast back to the matching type.
t_hashtab *s_objectname_to_objectentry;
t_hashtab *s_filename_to_objectlist;

ObjectEntry *entry_of(t_symbol *classname) {
  if (!s_objectname_to_objectentry || !classname) return nullptr;
  t_object *e = nullptr;
  if (hashtab_lookup(s_objectname_to_objectentry, classname, &e) != 0) return nullptr;
  return (ObjectEntry *)e;
}

// Works on a local copy because the suffix is removed in place; text beyond 1023 characters is cut
// before the symbol is made.
t_symbol *strip_file_suffix(const char *filetext) {
  char buf[1024];
  snprintf(buf, sizeof buf, "%s", filetext);
  {
    uint32_t types[5] = {ZEK_FOURCC('?', '?', '?', '?'), ZEK_FOURCC('i', 'L', 'a', 'F'),
                         ZEK_FOURCC('z', 'e', 'k', 'b'), ZEK_FOURCC('T', 'E', 'X', 'T'),
                         ZEK_FOURCC('i', 'L', 'a', 'X')};
    fileformat_stripsuffix(buf, types, 5);
  }
  return gensym(buf);
}

// filesym is set before the tables are consulted, so callers get the stripped file name even when
// the result is null, and they use it as their fallback answer.
t_linklist *list_of(const char *filetext, t_symbol **filesym) {
  t_symbol *f = strip_file_suffix(filetext ? filetext : "");
  if (filesym) *filesym = f;
  if (!s_filename_to_objectlist) return nullptr;
  t_object *l = nullptr;
  if (hashtab_lookup(s_filename_to_objectlist, f, &l) != 0) return nullptr;
  return (t_linklist *)l;
}

}  // namespace

extern "C" void c_qnew(void) { qnew_define(nullptr); }

// The instance made here is only a means of getting the class defined, and is freed at once. Later
// calls return the cached class.
extern "C" t_messlist *qnew_getclass(void) {
  if (!qnew_class) {
    void *x = obj_new(&qnew_class, qnew_define);
    if (x) freeobject(x);
  }
  return qnew_class;
}

void zek::creator_init() {
  t_messlist *ml = qnew_getclass();
  if (!ml) {
    // Fallback when the class could not be had: an empty "#N" class without the table's rows,
    // static so that it is made once.
    static t_class *bare = class_new("#N", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    ml = bare ? bare->c_messlist : nullptr;
  }
  if (!ml) return;
  // The creator is a global, not an allocated instance, so its header is filled in by hand. Its
  // message list starts one entry past the head of the class's list.
  g_zek_qnewobj.o_messlist = ml + 1;
  g_zek_qnewobj.o_magic = ZEK_OBJECT_MAGIC;
  g_zek_qnewobj.o_inlet = nullptr;
  g_zek_qnewobj.o_outlet = nullptr;
  zek::live_add(&g_zek_qnewobj);
  // Bound last, when the header is complete, since messages to "#N" can reach the object from here
  // on.
  gensym("#N")->s_thing = &g_zek_qnewobj;
}

extern "C" void *newload(t_symbol *s, long ac, t_atom *av) {
  if (!s) return nullptr;
  /* start-up files may give a built-in class further names; the entry's
     symbol is used directly, so no name is copied into a fixed buffer */
  if (ObjectEntry *e = entry_of(s)) {
    t_symbol *f = e->filename;
    // With class "foo" mapped to file "int", a box "foo 5" is sent on as "int 5". The test f != s
    // keeps a name mapped to itself from being sent round again; a file name the creator has no
    // method for falls through, still under the name s.
    if (f != s && zgetfn(&g_zek_qnewobj, f)) return typedmess(&g_zek_qnewobj, f, ac, av);
  }
  /* a box class registered already (a placeholder, a loaded plug-in)
     is made as it stands; user-interface classes are the patcher's */
  if (t_class *c = class_findbyname(gensym("box"), s))
    if (!class_is_ui(c) && !(c->c_flags & CLASS_FLAG_NEWDICTIONARY)) return object_new_typed(gensym("box"), s, ac, av);
  /* the shell's loader finds bundles and abstractions and says what it
     could not find; without a shell the creator says it */
  if (zek::g_upcalls.newload_unknown) return zek::up::newload_unknown(s, ac, av);
  error("%s: no such object", s->s_name);
  return nullptr;
}

// Ignores the name it was called by and goes through newload as "table", so a mapping or
// registered class of that name is honoured.
extern "C" void *vtable_new(t_symbol *, long ac, t_atom *av) {
  return newload(gensym("table"), ac, av);
}

// May be called repeatedly: existing tables are kept, and nametab_add calls it itself, so entries
// can be added before any explicit set-up.
extern "C" void nametab_init(void) {
  if (!s_objectname_to_objectentry) s_objectname_to_objectentry = hashtab_new(0);
  if (!s_filename_to_objectlist) s_filename_to_objectlist = hashtab_new(0);
}

extern "C" void nametab_add(t_symbol *classname, t_symbol *filename, t_symbol *helpname) {
  if (!classname || !filename) return;
  nametab_init();
  if (!s_objectname_to_objectentry || !s_filename_to_objectlist) return;
  ObjectEntry *e = (ObjectEntry *)sysmem_newptr(sizeof(ObjectEntry));
  if (!e) return;
  e->classname = classname;
  e->filename = filename;
  // Without a help name, the file name doubles as one, so helpname is never null in an entry.
  e->helpname = (!helpname || helpname == ps_nothing) ? filename : helpname;
  /* the file lists own the entries; the name table only points at them */
  hashtab_storeflags(s_objectname_to_objectentry, classname, (t_object *)e, 2);
  t_object *l = nullptr;
  if (hashtab_lookup(s_filename_to_objectlist, filename, &l) != 0 || !l) {
    t_linklist *nl = linklist_new();
    if (!nl) return;
    linklist_flags(nl, 4);
    hashtab_store(s_filename_to_objectlist, filename, (t_object *)nl);
    l = (t_object *)nl;
  }
  // Appending keeps the order of registration, which the index lookups expose: index 0 is the
  // first class added for the file.
  linklist_append((t_linklist *)l, e);
}

long nametab_filename_sized(char *dst, size_t size, t_symbol *classname) {
  if (!dst || !classname || !size) return 0;
  ObjectEntry *e = entry_of(classname);
  const char *name = e ? e->filename->s_name : classname->s_name;
  size_t n = strnlen(name, size);
  // No terminator within size bytes means the name does not fit. With size 8, seven characters
  // give n = 7 and eight bytes are copied; eight characters give n = 8 and -1.
  if (n == size) {
    dst[0] = 0;
    return -1;
  }
  memcpy(dst, name, n + 1);
  return e ? 1 : 0;
}

/* The caller's buffer is a file name's: a longer name is cut to fit it. */
extern "C" long nametab_filename(char *dst, t_symbol *classname) {
  if (!dst || !classname) return 0;
  ObjectEntry *e = entry_of(classname);
  snprintf(dst, ZEK_FILENAME_CHARS, "%s", e ? e->filename->s_name : classname->s_name);
  return e ? 1 : 0;
}

// An unknown class gives empty text here, whereas nametab_filename gives the class's own name. dst
// must hold ZEK_FILENAME_CHARS bytes.
extern "C" long nametab_helpname(char *dst, t_symbol *classname) {
  if (!dst || !classname) return 0;
  ObjectEntry *e = entry_of(classname);
  snprintf(dst, ZEK_FILENAME_CHARS, "%s", e ? e->helpname->s_name : "");
  return e ? 1 : 0;
}

// Hands out the table's own list, not a copy, so the caller must not free it. Null when the file
// has no classes registered.
extern "C" void *nametab_oblist(const char *filetext, t_symbol **filesym) {
  return list_of(filetext, filesym);
}

// The file's own name counts as one more item after its classes. With two classes, indexes 0 and 1
// give those, 2 gives the file name and returns 1, and 3 gives the file name but returns 0. A file
// without classes returns 0 for every index.
extern "C" long nametab_objectname_index(const char *filetext, long index, t_symbol **out) {
  t_symbol *f;
  t_linklist *l = list_of(filetext, &f);
  long n = l ? linklist_getsize(l) : 0;
  if (index >= 0 && index < n) {
    if (out) *out = ((ObjectEntry *)linklist_getindex(l, index))->classname;
    return 1;
  }
  if (out) *out = f;
  return (n > 0 && index == n) ? 1 : 0;
}

extern "C" long nametab_objectcount(const char *filetext) {
  t_linklist *l = list_of(filetext, nullptr);
  // The extra one is the file's own name, matching the last valid index of
  // nametab_objectname_index: two classes count as 3, an unknown file as 1.
  return (l ? linklist_getsize(l) : 0) + 1;
}

// Gives the class registered first for the file; with none, the stripped file name and 0.
extern "C" long nametab_objectname(const char *filetext, t_symbol **out) {
  t_symbol *f;
  t_linklist *l = list_of(filetext, &f);
  if (l && linklist_getsize(l) > 0) {
    if (out) *out = ((ObjectEntry *)linklist_getindex(l, 0))->classname;
    return 1;
  }
  if (out) *out = f;
  return 0;
}

extern "C" long nametab_makealiases(t_symbol *filename) {
  t_linklist *l = filename ? list_of(filename->s_name, nullptr) : nullptr;
  long n = l ? linklist_getsize(l) : 0;
  t_symbol *box = gensym("box");
  for (long i = 0; i < n; i++) {
    ObjectEntry *e = (ObjectEntry *)linklist_getindex(l, i);
    // Classes already loaded, compared without regard to case, are left alone; the others get an
    // alias under their class name.
    if (!class_getifloaded_casefree(box, e->classname)) alias(e->classname->s_name);
  }
  return 0;
}
