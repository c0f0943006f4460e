/* The object box ("newobj", alias "newex"): its text names a class and
   arguments; the box evaluates it through the creator bound to "#N" and
   wraps the object made, an embedded subpatcher for "p"/"patcher", or a
   placeholder.  A user-interface class word gives way to a box of that
   class.  Retyped text re-makes the box through the patcher's "replace"
   (a "p" box keeps its subpatcher and only renames it).  Main thread. */
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "patcher/jpatcher_loading.h"
#include "patcher/records/jbox_private.h"
#include "zek/zek.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_jbox.h"
#include "kernel/symbols/literal_symbol.h"
#include "patcher/patcher_upcalls.h"

// Takes string literals; names held in variables go through S() below.
#define SYM(lit) ZEK_LITERAL_SYMBOL(lit)

extern "C" {
/* the box layer's inlet and outlet wiring and the patcher document's
   load depth: reached once they are built */
void jnewobj_autocompletion_query(t_object *box, const char *text, long *count, t_symbol ***list);
void jpatcher_getboxfont(t_jpatcher *x, short number, double *size, t_symbol **name);
}

/* one byte, 1 from the start: Return ends editing */
char g_zek_newobj_return_enters = 1;

namespace {

// The code casts a t_jnewobj pointer to t_object and reads the box layer through j_box, so j_box
// must stay the first field. Within it, b_firstin holds the wrapped object, b_binbuf the text as
// atoms, and b_bogus marks a box whose object could not be made.
struct t_jnewobj {
  t_jbox j_box;
  t_jrgba j_bgcolor;
};

// Set as the last step of jnewobj_initclass. Until then jnewobj_new returns null, and once it is
// set a second jnewobj_initclass does nothing.
t_class *s_jnewobj_class;

t_symbol *S(const char *s) { return gensym(s); }

// The atoms returned still belong to b_binbuf: don't free them, and don't use them once the text
// is replaced or the box freed. A box without a text buffer gives a count of 0 and a null pointer.
t_atom *text_atoms(t_jnewobj *x, long *ac) {
  t_atombuf *ab = x->j_box.b_binbuf;
  *ac = ab ? ab->a_argc : 0;
  return ab ? ab->a_argv : nullptr;
}

// Null when the text is empty or its first atom is not a symbol, for instance a number. Callers
// test for null or pass it to a predicate that accepts it.
t_symbol *first_word(t_jnewobj *x) {
  long ac = 0;
  t_atom *av = text_atoms(x, &ac);
  return ac > 0 && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av) : nullptr;
}

// The lookup ignores letter case, so a word typed with other capitals still finds its class. A
// class found under "box" that is not a user-interface class gives false.
bool is_ui_word(t_symbol *w) {
  if (!w) return false;
  t_class *c = class_findbyname_casefree(SYM("box"), w);
  return c && class_is_ui(c);
}
bool is_patcher_word(t_symbol *w) { return w == SYM("p") || w == SYM("patcher"); }

/* A damaged legacy text can name as a box's subpatcher the patcher still
   being read around that box: made its own parent, it would never be
   freed nor reached from the document. */
bool encloses(t_object *o, t_jpatcher *into) {
  // The walk starts at the patcher itself, so an object equal to it counts as enclosing, then
  // climbs parent by parent until there is none.
  for (t_object *p = (t_object *)into; p; p = jpatcher_get_parentpatcher(p))
    if (p == o) return true;
  return false;
}

// A b_firstin that points back at the box counts as holding nothing. Callers message or free the
// result, and jnewobj_free would otherwise free the box from inside its own free.
t_object *held(t_jnewobj *x) {
  t_object *o = x->j_box.b_firstin;
  return o && o != (t_object *)x ? o : nullptr;
}

// An entry already in the target wins and a key absent from the source is skipped, so the order of
// calls sets the precedence. The key list must end in a null pointer.
void copy_key(t_dictionary *from, t_dictionary *to, const char *key) {
  if (dictionary_hasentry(to, S(key)) || !dictionary_hasentry(from, S(key))) return;
  t_symbol *keys[2] = {S(key), nullptr};
  dictionary_copyentries(from, to, keys);
}

// Zero means success for dictionary_getatoms, so the && tries the rectangle only when the position
// is missing. Two atoms at most are kept: a patching_rect of 10 20 100 22 becomes a
// patching_position of 10 20, and the old width and height are dropped.
void copy_position(t_dictionary *from, t_dictionary *to, const char *pos, const char *rect) {
  if (dictionary_hasentry(to, S(pos)) || dictionary_hasentry(to, S(rect))) return;
  long ac = 0;
  t_atom *av = nullptr;
  if (dictionary_getatoms(from, S(pos), &ac, &av) && dictionary_getatoms(from, S(rect), &ac, &av)) return;
  if (ac > 2) ac = 2;
  if (ac > 0) dictionary_appendatoms(to, S(pos), ac, av);
}

/* The box gives way to a box of the user-interface class its text names:
   the patcher makes that one from a dictionary; this box is freed. */
t_object *remake_as_ui(t_jnewobj *x, t_dictionary *d) {
  // What is needed from the old box is gathered into nd first, because x is freed halfway through.
  // The caller must return the result at once and not touch x again, even when the result is null.
  zek_patcher::box_defaults_settle(d);
  long ac = 0;
  t_atom *av = text_atoms(x, &ac);
  t_symbol *word = first_word(x);
  t_class *c = word ? class_findbyname_casefree(SYM("box"), word) : nullptr;
  t_jpatcher *p = x->j_box.b_patcher;
  t_dictionary *nd = dictionary_new();
  t_object *made = nullptr;
  if (c && p && nd) {
    // The class's own registered name is stored, not the word as typed, which may differ in letter
    // case.
    dictionary_appendsym(nd, SYM("zekclass"), class_nameget(c));
    // Attributes typed after the class word go in first. The copies below skip keys already
    // present, so typed values win over the old box's keys, and both win over the class defaults
    // added last.
    if (ac > 1) attr_args_dictionary(nd, (short)(ac - 1), av + 1);
    dictionary_appendobject_flags(nd, SYM("#P"), (t_object *)p, 1);
    copy_position(d, nd, "patching_position", "patching_rect");
    copy_position(d, nd, "presentation_position", "presentation_rect");
    for (const char *k : {"id", "varname", "hidden", "orderfront", "orderbefore", "presentation"}) copy_key(d, nd, k);
    dictionary_copyunique_defaults(nd, c);
  }
  // av and word were read from this box's text; av points into its buffer and is dead from here
  // on. Only c, p and nd are used below.
  object_free(x);
  if (c && p && nd) {
    t_atom a, rv;
    atom_setobj(&a, nd);
    atom_setobj(&rv, nullptr);
    // The patcher reference was needed just while the dictionary was being filled. It is taken
    // out, not freed, before the patcher receives the dictionary.
    dictionary_chuckentry(nd, SYM("#P"));
    object_method_typed(p, SYM("newobject"), 1, &a, &rv);
    // rv starts as a null object, so a patcher that makes nothing leaves the result null.
    made = atom_gettype(&rv) == ATOM_OBJECT ? (t_object *)atom_getobj(&rv) : nullptr;
  }
  if (nd) object_free(nd);
  return made;
}

// Returns nothing: the new subpatcher is left in g_zek_newest, where the attach step of
// jnewobj_new picks it up like any evaluated object. With a "patcher" dictionary in d the saved
// contents are loaded; without one an empty, visible, unlocked patcher is made.
void make_subpatcher(t_jnewobj *x, t_dictionary *d) {
  t_object *sub = nullptr;
  t_dictionary *pd = nullptr;
  bool made = false;
  if (dictionary_getdictionary(d, SYM("patcher"), &sub) == 0 && sub) {
    pd = (t_dictionary *)sub;
    t_atom *args = nullptr;
    long nargs = x->j_box.b_patcher ? zek_patcher::patcher_arguments(x->j_box.b_patcher, &args) : 0;
    // The enclosing patcher's arguments replace whatever "arguments" entry the saved dictionary
    // carries. The array from patcher_arguments is ours to free once it has been appended.
    if (nargs > 0) {
      dictionary_deleteentry(pd, SYM("arguments"));
      dictionary_appendatoms(pd, SYM("arguments"), nargs, args);
      sysmem_freeptr(args);
    }
    dictionary_deleteentry(pd, SYM("vol"));
    dictionary_appendlong(pd, SYM("vol"), 0);
  } else {
    pd = dictionary_sprintf("@visible 1 @locked 0");
    made = true;
  }
  if (!pd) return;
  t_atom a;
  atom_setobj(&a, pd);
  g_zek_newest = (t_object *)object_new_typed(SYM("nobox"), SYM("jpatcher"), 1, &a);
  /* the arguments are the loader's, not the document's */
  dictionary_deleteentry(pd, SYM("arguments"));
  dictionary_deleteentry(pd, SYM("vol"));
  // A dictionary found inside d belongs to d and must outlive this call; just the one built here
  // is freed.
  if (made) object_free(pd);
}

// While the buffer runs, objects being created can reach the box's dictionary through "#D". The
// previous binding is put back afterwards, because evaluation can nest: a subpatcher's boxes are
// built during the making of an outer box, which must find its own dictionary again.
void eval_with_D(t_atombuf *ab, t_dictionary *d, void *to) {
  t_symbol *ps_D = SYM("#D");
  t_object *old = ps_D->s_thing;
  ps_D->s_thing = (t_object *)d;
  atombuf_eval(ab, 0, nullptr, to);
  ps_D->s_thing = old;
}

// Ties the object to the box both ways: the box takes it as its inlet object, and the object's
// "#B" entry points back at the box. A "#B" left from another box is replaced, while an existing
// "#P" is kept.
void attach(t_jnewobj *x, t_object *o) {
  jbox_setinlet(&x->j_box, o);
  t_object *b = nullptr;
  bool has = object_obex_lookup(o, SYM("#B"), &b) == 0 && b;
  if (has && b == (t_object *)x) return;
  if (has) object_obex_chuck(o, SYM("#B"));
  object_obex_storeflags(o, SYM("#B"), (t_object *)x, 1);
  t_object *p = nullptr;
  if (object_obex_lookup(o, SYM("#P"), &p) != 0 || !p)
    object_obex_storeflags(o, SYM("#P"), (t_object *)x->j_box.b_patcher, 1);
}

// Sets each stored value on the held object in the dictionary's order. With freeze set, the
// attribute is frozen after its value is in place, so the frozen state covers the restored value.
void getobjectattributes(t_jnewobj *x, t_dictionary *d, long freeze) {
  t_object *o = held(x);
  if (!o || !d) return;
  for (t_symbol *key : zek_patcher::keys_in_order(d)) {
    dictionary_getattribute(d, key, key, o);
    if (freeze) object_attr_freeze(o, key, 1);
  }
}

// Works on two levels: the outer key names an attribute of the held object, the inner keys name
// attributes of that attribute. Outer entries that are not dictionaries, or that name an attribute
// the object lacks, are skipped.
void getattrattributes(t_jnewobj *x, t_dictionary *d) {
  t_object *o = held(x);
  if (!o || !d) return;
  for (t_symbol *key : zek_patcher::keys_in_order(d)) {
    t_object *sub = nullptr;
    if (dictionary_getdictionary(d, key, &sub) || !sub) continue;
    t_object *attr = (t_object *)object_attr_get(o, key);
    if (!attr) continue;
    for (t_symbol *k : zek_patcher::keys_in_order((t_dictionary *)sub))
      dictionary_getattribute((t_dictionary *)sub, k, k, attr);
  }
}

// Reads back what jnewobj_jsave wrote. It must run after attach, since the attribute steps do
// nothing without a held object. The "save2" messages go first, so the saved attributes have the
// last word where both touch the same state.
void restore_saved(t_jnewobj *x, t_dictionary *d) {
  long ac = 0;
  t_atom *av = nullptr;
  if (dictionary_getatoms(d, SYM("save2"), &ac, &av) == 0 && ac > 0) {
    t_atombuf *ab = atombuf_new(ac, av);
    if (ab) {
      atombuf_eval(ab, 0, nullptr, nullptr);
      atombuf_free(ab);
    }
  }
  t_object *sub = nullptr;
  if (dictionary_getdictionary(d, SYM("saved_object_attributes"), &sub) == 0) getobjectattributes(x, (t_dictionary *)sub, 0);
  sub = nullptr;
  if (dictionary_getdictionary(d, SYM("frozen_object_attributes"), &sub) == 0) getobjectattributes(x, (t_dictionary *)sub, 1);
  sub = nullptr;
  if (dictionary_getdictionary(d, SYM("saved_attribute_attributes"), &sub) == 0) getattrattributes(x, (t_dictionary *)sub);
}

/* ---- messages ---- */

void jnewobj_paint(t_jnewobj *, t_object *) {}
// The fill shows the box's state: j_bgcolor for a working box, and for a bogus one the patcher's
// "boguscolor", provided all four components come back. Otherwise the built-in colour stands in.
void jnewobj_getdrawparams(t_jnewobj *x, t_object *, t_jboxdrawparams *params) {
  if (!params) return;
  params->d_inletheight = params->d_outletheight = 3;
  params->d_inletoffset = params->d_outletoffset = 0;
  params->d_cornersize = 10;
  params->d_borderthickness = 3;
  params->d_bordercolor = x->j_box.b_color;
  if (x->j_box.b_bogus) {
    t_jrgba c = {0.73, 0.62, 0.52, 0.35};
    if (x->j_box.b_patcher) {
      double v[4];
      if (object_attr_getdouble_array(x->j_box.b_patcher, SYM("boguscolor"), 4, v) == 4) c = {v[0], v[1], v[2], v[3]};
    }
    params->d_boxfillcolor = c;
  } else {
    params->d_boxfillcolor = x->j_bgcolor;
  }
}

void jnewobj_preset(t_jnewobj *) {}
// The message's index is shifted by one, so "color 0" asks for index 1. The result goes through
// the "color" attribute instead of straight into b_color, so the attribute's own setter runs.
void jnewobj_color(t_jnewobj *x, long n) {
  t_jrgba c;
  set_jrgba_from_boxcolor_index(n + 1, &c);
  t_atom a[4];
  atom_setfloat(a, c.red);
  atom_setfloat(a + 1, c.green);
  atom_setfloat(a + 2, c.blue);
  atom_setfloat(a + 3, c.alpha);
  object_attr_setvalueof(x, SYM("color"), 4, a);
}
void *jnewobj_getimage(t_jnewobj *) { return nullptr; }
void jnewobj_setimage(t_jnewobj *) {}

void jnewobj_mousedoubleclick(t_jnewobj *x, t_object *view, t_pt pt, long modifiers) {
  t_object *o = held(x);
  if (!o) return;
  method m = object_getmethod(o, SYM("dblclick"));
  if (m && m != (method)method_false && m != (method)nullfn) {
    m(o, view, pt, modifiers);
    return;
  }
  m = object_getmethod(o, SYM("mousedoubleclick"));
  if (m && m != (method)method_false && m != (method)nullfn) m(o, pt, modifiers);
}

// A bogus box answers with the word typed, since there is no proper object to ask. Otherwise the
// held object's class name is given, which can differ from the text: a box reading "p drums"
// answers "jpatcher".
void jnewobj_postname(t_jnewobj *x, t_symbol **out) {
  if (!out) return;
  if (x->j_box.b_bogus) {
    t_symbol *w = first_word(x);
    *out = w ? w : SYM("");
    return;
  }
  t_object *o = held(x);
  *out = o ? object_classname(o) : SYM("");
}

void jnewobj_autocompletion(t_jnewobj *x, t_object **out) {
  if (out) *out = (t_object *)x;
}

// The dragged item's text is fetched from the drag object and sent to the held object as a
// one-symbol message under the given selector. Nothing is sent if the box is empty or the item has
// no text.
void jnewobj_drag_message(t_jnewobj *x, t_object *drag, long item, void *, t_symbol *selector) {
  t_object *o = held(x);
  if (!o || !selector || !drag) return;
  t_symbol *text = (t_symbol *)object_method(drag, SYM("getitemstring"), (void *)(t_ptr_int)item);
  if (!text) return;
  t_atom a;
  atom_setsym(&a, text);
  object_method_typed(o, selector, 1, &a, nullptr);
}

t_zek_err bg_get(t_jnewobj *x, void *, long *ac, t_atom **av) {
  if (!zek_patcher::attr_out(ac, av, 4)) return -1;
  atom_setfloat(*av, x->j_bgcolor.red);
  atom_setfloat(*av + 1, x->j_bgcolor.green);
  atom_setfloat(*av + 2, x->j_bgcolor.blue);
  atom_setfloat(*av + 3, x->j_bgcolor.alpha);
  return 0;
}
// Accepts short lists: a single value changes red and leaves green, blue and alpha as they were.
// Values past the fourth are ignored.
t_zek_err bg_set(t_jnewobj *x, void *, long ac, t_atom *av) {
  double *f[4] = {&x->j_bgcolor.red, &x->j_bgcolor.green, &x->j_bgcolor.blue, &x->j_bgcolor.alpha};
  for (long i = 0; i < ac && i < 4; i++) *f[i] = atom_getfloat(av + i);
  jbox_redraw(&x->j_box);
  return 0;
}

}  // namespace

// This and the next function judge by the current text, not by the object held, so a box reading
// "p x" counts as a patcher box even when it holds nothing.
extern "C" long jnewobj_containsuiobj(t_jnewobj *x) { return x && is_ui_word(first_word(x)) ? 1 : 0; }
extern "C" long jnewobj_containspatcher(t_jnewobj *x) { return x && is_patcher_word(first_word(x)) ? 1 : 0; }

// Steps in order: set up the box layer, get an object into g_zek_newest by one of several routes,
// attach it, restore its saved state, then apply the box's attributes. The box returned may not be
// the one allocated here, since remake_as_ui can put another in its place.
extern "C" void *jnewobj_new(t_symbol *, long argc, t_atom *argv) {
  t_dictionary *d = (t_dictionary *)object_dictionaryarg(argc, argv);
  if (!d || !s_jnewobj_class) return nullptr;
  // Nonzero when the object was made before its box; jnewobj_stdargs sets it for the "newobj"
  // form. The object is then taken from g_zek_newest and not created again.
  t_atom_long donewobj = 0;
  if (!zek_patcher::box_dict_lacks(d, SYM("donewobj"))) dictionary_getdeflong(d, SYM("donewobj"), &donewobj, 0);
  t_jnewobj *x = (t_jnewobj *)object_alloc(s_jnewobj_class);
  if (!x) return nullptr;
  x->j_bgcolor = {1, 1, 1, 1};
  // Bound before the box layer is set up and before any text is evaluated, so code run by either
  // can find this box.
  SYM("#B")->s_thing = (t_object *)x;
  g_jnewobj_fresh_poundb = 1;
  if (jbox_new(&x->j_box, JBOX_TEXTFIELD | JBOX_BINBUF | JBOX_DRAWIOLOCKED | JBOX_DRAWBACKGROUND | JBOX_FONTATTR, argc,
               argv) == 0) {
    t_atom_long noeval = 0;
    if (!zek_patcher::box_dict_lacks(d, SYM("noeval"))) dictionary_getdeflong(d, SYM("noeval"), &noeval, 0);
    // The answer for "save" is kept in a variable because box_dict_lacks is asked before
    // box_dict_forget, while the answer is used further down.
    bool unsaved = zek_patcher::box_dict_lacks(d, SYM("save"));
    zek_patcher::box_dict_forget(d);
    // An object left over from an earlier creation must not be taken for this box's own. With
    // donewobj the slot already holds the right object and has to be left alone.
    if (!donewobj) g_zek_newest = nullptr;
    bool loading = g_jpatcher_loaddepth != 0;
    // While a document loads the swap is not made here. A user-interface object that then comes
    // out of the evaluation is caught below, after the slot is examined.
    if (!loading && jnewobj_containsuiobj(x)) return remake_as_ui(x, d);
    bool attach_step = true;
    if (!donewobj && jnewobj_containspatcher(x)) {
      make_subpatcher(x, d);
    } else {
      long ac = 0;
      text_atoms(x, &ac);
      long sc = 0;
      t_atom *sv = nullptr;
      // A stored "save" text takes precedence over the box's visible text and over a waiting
      // object. Its "$" arguments are filled from the enclosing patcher before it runs.
      if (!unsaved && dictionary_getatoms(d, SYM("save"), &sc, &sv) == 0 && sc > 0) {
        t_atombuf *ab = atombuf_new(sc, sv);
        if (ab) {
          t_atom *args = nullptr;
          long nargs = x->j_box.b_patcher ? zek_patcher::patcher_arguments(x->j_box.b_patcher, &args) : 0;
          if (nargs > 0) {
            atombuf_replaceargs(ab, nargs, args, '$', 1);
            sysmem_freeptr(args);
          }
          eval_with_D(ab, d, nullptr);
          atombuf_free(ab);
        }
      } else if (donewobj) {
        /* the object already waits in the newest slot */
      } else if (x->j_box.b_binbuf && atombuf_misc(x->j_box.b_binbuf) == 2) {
        // Nothing is evaluated, so the slot stays null and the box ends up bogus, with its text
        // kept for editing.
        object_error((t_object *)x, "object box has comma or semicolon");
      } else if (noeval || ac == 0) {
        // An empty box, or one told not to evaluate, is no failure: skipping the attach step keeps
        // it from being marked bogus.
        attach_step = false;
      } else {
        eval_with_D(x->j_box.b_binbuf, d, SYM("#N")->s_thing);
      }
    }
    if (attach_step) {
      // The slot is only cleared here, not freed: the enclosing patcher is still in use by whoever
      // is reading it.
      if (g_zek_newest && encloses(g_zek_newest, x->j_box.b_patcher)) g_zek_newest = nullptr;
      /* an object box left in the slot belongs to its patcher, which
         frees it: taken or freed here, it would take its subpatcher along
         (in a damaged text, the very patcher being read) */
      if (g_zek_newest && object_classname(g_zek_newest) == SYM("newobj")) g_zek_newest = nullptr;
      // The creator is told "jbogus" and the slot is read again just below, so an object it leaves
      // there in reply is attached like any other, while the box stays marked bogus.
      if (!g_zek_newest) {
        if (t_object *creator = SYM("#N")->s_thing) typedmess(creator, SYM("jbogus"), 0, nullptr);
        x->j_box.b_bogus = 1;
      }
      t_object *o = g_zek_newest;
      // The object was made as plain content, but its class needs a box of its own. It is freed
      // and the box is made afresh from the dictionary.
      if (o && class_is_ui(object_class(o))) {
        object_free(o);
        g_zek_newest = nullptr;
        return remake_as_ui(x, d);
      }
      if (o) {
        attach(x, o);
        // Emptied once the box owns the object, so the next box created can't claim it too.
        g_zek_newest = nullptr;
      }
    }
    restore_saved(x, d);
  }
  // The same four settings are made on both paths, by direct field access here and by attributes
  // below; a change to one belongs in the other. wantsreturn is the inverse of the global: with
  // g_zek_newobj_return_enters at 1 it becomes 0, and Return ends editing.
  if (t_object *quiet = zek_patcher::quiet_textfield(&x->j_box, false)) {
    t_textfield *tf = (t_textfield *)quiet;
    tf->editwhenunlocked = 1;
    tf->autofixwidth = 1;
    tf->editonclick = 0;
    tf->wantsreturn = (char)!g_zek_newobj_return_enters;
  } else if (t_object *tf = x->j_box.b_textfield) {
    object_attr_setchar(tf, SYM("editwhenunlocked"), 1);
    object_attr_setchar(tf, SYM("autofixwidth"), 1);
    object_attr_setchar(tf, SYM("editonclick"), 0);
    object_attr_setchar(tf, SYM("wantsreturn"), (char)!g_zek_newobj_return_enters);
  }
  t_object *o = held(x);
  // The box's text is sent to the subpatcher as a message: "p drums" reaches it as "p" with the
  // argument drums. jnewobj_enter does the same after a rename.
  if (o && object_classname(o) == SYM("jpatcher") && jnewobj_containspatcher(x))
    atombuf_eval(x->j_box.b_binbuf, 0, nullptr, o);
  attr_dictionary_process(x, d);
  /* the defaults come after the box's own keys, as when copied in */
  if (t_dictionary *defaults = zek_patcher::box_defaults_of(d))
    attr_dictionary_process(x, zek_patcher::box_defaults_applied((t_object *)x, defaults));
  // Comes last, when the object is attached and the attributes and defaults have been applied.
  jbox_ready(&x->j_box);
  return x;
}

extern "C" void jnewobj_free(t_jnewobj *x) {
  /* the box's cords hold the held object's outlets and inlets: they let go
     before the object goes, not when the box's "free" frees them after */
  if (t_jpatcher *p = x->j_box.b_patcher; p && p->lines)
    for (t_jpatchline *l : zek_patcher::items<t_jpatchline>(p->lines))
      if (l->box1 == &x->j_box || l->box2 == &x->j_box) jpatchline_unplug(l);
  if (t_object *o = held(x)) freeobject(o);
  // Cleared before jbox_free, so the box layer can't reach the object just freed, or its inlets
  // and outlets, through these fields. The text buffer is likewise nulled after it is freed.
  x->j_box.b_firstin = nullptr;
  x->j_box.b_ob.o_inlet = nullptr;
  x->j_box.b_ob.o_outlet = nullptr;
  if (x->j_box.b_binbuf) atombuf_free(x->j_box.b_binbuf);
  x->j_box.b_binbuf = nullptr;
  jbox_free(&x->j_box);
}

// Called when editing ends. Going from one patcher text to another updates the existing subpatcher
// in place; any other text builds a dictionary for a new box and swaps it in, even if the text did
// not change.
extern "C" void jnewobj_enter(t_jnewobj *x) {
  t_object *tf = x->j_box.b_textfield;
  if (!tf) {
    object_error((t_object *)x, "jnewobj_enter: no textfield!");
    return;
  }
  const char *text = (const char *)object_method(tf, SYM("getptr"));
  if (!text) {
    object_error((t_object *)x, "jnewobj_enter: textPtr is NULL!");
    return;
  }
  std::string full = text;
  // Only the first word is needed to pick the route, so the search is limited to 1023 characters:
  // "metro 500" gives "metro". The whole text stays in full and is what the new box receives.
  std::string word = full.substr(0, 1023);
  size_t cut = word.find_first_of(" \t\r\n");
  if (cut != std::string::npos) word.resize(cut);
  t_symbol *w = S(word.c_str());
  bool patcher_word = is_patcher_word(w);
  bool ui_word = !patcher_word && is_ui_word(w);

  t_object *o = held(x);
  // Both the old and the new text must start with a patcher word. "p a" to "p b" keeps the
  // subpatcher and its contents; "p a" to "metro 500" falls through and remakes the box.
  if (o && jnewobj_containspatcher(x) && patcher_word) {
    t_object *frozen = object_attr_getobj(x, SYM("frozen_text"));
    if (frozen) {
      // Detached from the box before it is freed, so the attribute never refers to a dead object.
      object_attr_setobj(x, SYM("frozen_text"), nullptr);
      object_free(frozen);
    }
    t_handle h = sysmem_newhandle((long)full.size());
    if (h) {
      memcpy(*h, full.data(), full.size());
      // The bytes in the handle have no terminating zero, so the length is passed along. The
      // buffer is given by address and may be replaced, so atoms fetched earlier from text_atoms
      // must not be used afterwards.
      atombuf_text(&x->j_box.b_binbuf, h, (long)full.size());
      sysmem_freehandle(h);
    }
    atombuf_eval(x->j_box.b_binbuf, 0, nullptr, o);
    return;
  }

  t_dictionary *nd = dictionary_sprintf("@zekclass newobj");
  if (!nd) return;
  // An ordinary object box keeps its place, size, font, colours and names when retyped. A box
  // turning into a user-interface object keeps just its top left corner, leaving size and look to
  // the new class.
  if (!ui_word) {
    t_dictionary *mine = dictionary_new();
    jbox_appendattributes(&x->j_box, mine);
    for (const char *k : {"patching_rect", "presentation_rect"}) copy_key(mine, nd, k);
    dictionary_appendlong(nd, SYM("linecount"), -1);
    dictionary_appendlong(nd, SYM("presentation_linecount"), -1);
    for (const char *k : {"fontname", "fontsize", "fontface", "color", "bgcolor", "textcolor", "background", "hidden",
                          "ignoreclick"})
      copy_key(mine, nd, k);
    for (const char *k : {"varname", "annotation", "hint"}) {
      t_symbol *v = nullptr;
      // Unset names would come back as empty symbols; these are left out so the new box does not
      // get an empty varname, annotation or hint.
      if (dictionary_getsym(mine, S(k), &v) == 0 && v && v->s_name[0]) dictionary_appendsym(nd, S(k), v);
    }
    object_free(mine);
  } else {
    t_rect r = x->j_box.b_patching_rect;
    t_atom pos[2];
    atom_setfloat(pos, r.x);
    atom_setfloat(pos + 1, r.y);
    dictionary_appendatoms(nd, SYM("patching_position"), 2, pos);
  }
  dictionary_appendstring(nd, SYM("text"), full.c_str());
  t_dictionary *boxwrap = dictionary_new();
  t_dictionary *wrapper = dictionary_new();
  // Each dictionary passes into the next, nd into boxwrap and boxwrap into wrapper, giving boxes,
  // then box, then the keys. Freeing wrapper at the end therefore frees all three.
  dictionary_appenddictionary(boxwrap, SYM("box"), (t_object *)nd);
  t_atom el;
  atom_setobj(&el, boxwrap);
  dictionary_appendatoms(wrapper, SYM("boxes"), 1, &el);
  SYM("#D")->s_thing = (t_object *)nd;
  jbox_swapme(&x->j_box, (t_jbox *)wrapper);
  // nd dies with wrapper on the next line, so "#D" must not go on pointing at it. x is not touched
  // after the swap either, since another box takes its place.
  SYM("#D")->s_thing = nullptr;
  object_free(wrapper);
}

extern "C" void jnewobj_pupdate(t_jnewobj *x) { jnewobj_enter(x); }

namespace {

bool has_method_any(t_object *o, const char *name) {
  method m = object_getmethod(o, S(name));
  return m && m != (method)method_false && m != (method)nullfn;
}

bool attr_flagged(t_object *o, t_symbol *name, const char *attrattr) {
  return object_attr_attr_getlong(o, name, S(attrattr)) != 0;
}

// The array of names is copied and freed here; the symbols themselves are shared and not freed. A
// failed query gives an empty list.
std::vector<t_symbol *> attr_names(t_object *o) {
  long n = 0;
  t_symbol **names = nullptr;
  std::vector<t_symbol *> out;
  if (object_attr_getnames(o, &n, &names) == 0 && names) {
    out.assign(names, names + n);
    sysmem_freeptr(names);
  }
  return out;
}

}  // namespace

// Stores in d, under key, the attributes of o that carry the flag attrattr. A first pass looks for
// any such attribute, so that when there is none d is left untouched and no empty dictionary is
// added.
extern "C" void jnewobj_appendobjectattributes(t_object *o, t_dictionary *d, t_symbol *attrattr, long frozen,
                                               t_symbol *key) {
  if (!o || !d || !attrattr || !key) return;
  std::vector<t_symbol *> names = attr_names(o);
  bool any = false;
  for (t_symbol *n : names) any = any || attr_flagged(o, n, attrattr->s_name);
  if (!any) return;
  t_dictionary *sub = dictionary_new();
  for (t_symbol *n : names) {
    if (!attr_flagged(o, n, attrattr->s_name)) continue;
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof_frozen(o, n, frozen, &ac, &av) == 0 && ac > 0) {
      t_object *attr = (t_object *)object_attr_get(o, n);
      // A one-element array attribute is stored as a list, not as a lone atom, so its kind
      // survives in the dictionary. Other single values are stored as plain atoms.
      bool array = attr && object_classname(attr) == SYM("attr_offset_array");
      if (ac == 1 && !array) dictionary_appendatom_flags(sub, n, av, 1);
      else dictionary_appendatoms_flags(sub, n, ac, av, 1);
    }
    // Freed whether or not the value was stored; the dictionary was given the atoms by the calls
    // above.
    if (av) sysmem_freeptr(av);
  }
  // An earlier entry under this key is replaced, not merged. The sub-dictionary then belongs to d.
  dictionary_deleteentry(d, key);
  dictionary_appenddictionary(d, key, (t_object *)sub);
}

extern "C" void jnewobj_appendattrattributes(t_object *o, t_dictionary *d, t_symbol *attrattr, long frozen,
                                             t_symbol *key) {
  if (!o || !d || !key) return;
  t_dictionary *all = dictionary_new();
  // Each attribute flagged "attr_attr_save" is itself treated as an object, and its flagged
  // attributes go under its name. The result has the two levels that getattrattributes reads back.
  for (t_symbol *n : attr_names(o)) {
    if (!attr_flagged(o, n, "attr_attr_save")) continue;
    t_object *attr = (t_object *)object_attr_get(o, n);
    if (attr) jnewobj_appendobjectattributes(attr, all, attrattr, frozen, n);
  }
  if (dictionary_getentrycount(all) == 0) {
    object_free(all);
    return;
  }
  /* the box's own attribute attributes may already sit under this key:
     both sets are kept, the object's entries added to the box's */
  t_object *existing = nullptr;
  if (dictionary_getdictionary(d, key, &existing) == 0 && existing) {
    for (t_symbol *k : zek_patcher::keys_in_order(all)) {
      // The box's entry wins when both sets name the same attribute.
      if (dictionary_hasentry((t_dictionary *)existing, k)) continue;
      t_symbol *keys[2] = {k, nullptr};
      dictionary_copyentries(all, (t_dictionary *)existing, keys);
    }
    object_free(all);
    return;
  }
  dictionary_appenddictionary(d, key, (t_object *)all);
}

extern "C" void jnewobj_jsave(t_jnewobj *x, t_dictionary *d) {
  t_object *o = held(x);
  if (!o || !d) return;
  // The text names something other than "p" or "patcher", so the subpatcher's contents are not
  // written; loading evaluates the text again to get it.
  if (object_classname(o) == SYM("jpatcher") && !jnewobj_containspatcher(x)) return;
  // What the object writes here is what jnewobj_new later evaluates in place of the box's text.
  // "save2" below is run afterwards, once the object is attached.
  if (has_method_any(o, "save")) {
    t_binbuf *b = binbuf_new();
    object_method(o, SYM("save"), b);
    dictionary_appendbinbuf(d, SYM("save"), b);
    freeobject((t_object *)b);
  }
  if (has_method_any(o, "save2")) {
    t_binbuf *b = binbuf_new();
    object_method(o, SYM("save2"), b);
    t_atombuf *ab = atombuf_frombinbuf(b, 0, 0);
    if (ab) {
      // One spare element keeps the array non-empty even when there are no atoms to save.
      std::vector<t_atom> out((size_t)ab->a_argc + 1);
      atombuf_save(ab, out.data(), ab->a_argc);
      dictionary_appendatoms(d, SYM("save2"), ab->a_argc, out.data());
      atombuf_free(ab);
    }
    freeobject((t_object *)b);
  }
  if (has_method_any(o, "appendtodictionary")) object_method(o, SYM("appendtodictionary"), d);
  // These three keys are the ones restore_saved looks for, so a rename must be made in both
  // places. The frozen set asks for the frozen values.
  jnewobj_appendobjectattributes(o, d, SYM("save"), 0, SYM("saved_object_attributes"));
  jnewobj_appendobjectattributes(o, d, SYM("frozen"), 1, SYM("frozen_object_attributes"));
  jnewobj_appendattrattributes(o, d, SYM("save"), 0, SYM("saved_attribute_attributes"));
}

/* the box's keys, then what the held object saves */
extern "C" void jnewobj_appendtodictionary(t_jnewobj *x, t_dictionary *d) {
  jbox_appendtodictionary(&x->j_box, d);
  jnewobj_jsave(x, d);
}

// Turns the positional form x, y, width, packed font, text into box keys. For example 50 80 60
// 196620 metro 500 gives a patching_rect of 50 80 60 0 and the text "metro 500". Missing
// coordinates count as 0.
extern "C" void jnewobj_stdargs(t_dictionary *d, t_symbol *s, long ac, t_atom *av) {
  if (!d) return;
  t_object *p = nullptr;
  dictionary_getobject(d, SYM("#P"), &p);
  if (s == SYM("newobj")) dictionary_appendlong(d, SYM("donewobj"), 1);
  t_atom r[4];
  for (int i = 0; i < 3; i++) atom_setfloat(r + i, (double)(short)(ac > i ? atom_getlong(av + i) : 0));
  atom_setfloat(r + 3, 0);
  dictionary_appendatoms(d, SYM("patching_rect"), 4, r);
  if (ac > 3) {
    // Two 16-bit numbers share one atom. 196620 is 3 * 65536 + 12, so the low part, 12, goes to
    // fontinfo_getsize and the high part, 3, is the font number.
    long word = atom_getlong(av + 3);
    double size = fontinfo_getsize((short)(word & 0xFFFF));
    t_symbol *name = nullptr;
    // Inside a patcher the font number is resolved by that patcher, which also gets the size by
    // address and can change it. The size is therefore stored only after this call.
    if (zek_patcher::is_patcher(p)) jpatcher_getboxfont((t_jpatcher *)p, (short)((word >> 16) & 0xFFFF), &size, &name);
    else name = fontinfo_getname((short)((word >> 16) & 0xFFFF));
    if (name) dictionary_appendsym(d, SYM("fontname"), name);
    dictionary_appendfloat(d, SYM("fontsize"), size);
  }
  dictionary_appendlong(d, SYM("linecount"), zek_patcher::is_patcher(p) ? ((t_jpatcher *)p)->linecount : 0);
  if (ac > 4) {
    t_atombuf *ab = atombuf_new(ac - 4, av + 4);
    if (ab) {
      t_handle h = sysmem_newhandle(0);
      long len = 0;
      // The text is copied by length, not up to a zero byte, and trailing zeros are trimmed before
      // it is stored.
      if (h && atombuf_totext(ab, h, &len) == 0 && len > 0) {
        std::string text(*h, (size_t)len);
        while (!text.empty() && text.back() == 0) text.pop_back();
        if (!text.empty()) dictionary_appendstring(d, SYM("text"), text.c_str());
      }
      if (h) sysmem_freehandle(h);
      atombuf_free(ab);
    }
  }
}

extern "C" void jnewobj_autocompletion_query_msg(t_jnewobj *x, const char *text, long *count, t_symbol ***list) {
  jnewobj_autocompletion_query((t_object *)x, text, count, list);
}

extern "C" void jnewobj_initclass(void) {
  if (s_jnewobj_class) return;
  // The text field support is set up first because the class created below is built on it.
  zek::patcher_up::run(zek::g_patcher_upcalls.setup_textfield);
  t_class *c = class_new("newobj", (method)jnewobj_new, (method)jnewobj_free, sizeof(t_jnewobj), nullptr,
                         ATOM_VARIABLE, 0);
  c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  // Adds the common box attributes, so it has to come before the lines that set defaults on
  // "patching_rect", "color" and "textcolor".
  jbox_initclass(c, JBOX_TEXTFIELD | JBOX_COLOR | JBOX_FIXWIDTH);
  class_attr_addattr_parse(c, "patching_rect", "default", SYM("float64"), 0, "0. 0. 100. 0.");
  class_attr_addattr_parse(c, "color", "defaultname", SYM("float64"), 0, ".8 .84 .71 1.");
  if (t_object *color = class_attr_get(c, SYM("color"))) {
    // "bordercolor" is a clone of "color" marked as its alias. It is neither saved nor shown, so
    // the one colour is not written twice into the document.
    if (t_object *border = (t_object *)object_clone(color)) {
      object_method(border, SYM("setname"), SYM("bordercolor"));
      class_addattr(c, border);
      t_atom a;
      atom_setsym(&a, SYM("color"));
      class_attr_addattr_atoms(c, "bordercolor", "alias", SYM("symbol"), 0, 1, &a);
      class_attr_addattr_parse(c, "bordercolor", "save", SYM("long"), 0, "0");
      class_attr_addattr_parse(c, "bordercolor", "nodefaultname", SYM("long"), 0, "1");
      class_attr_addattr_parse(c, "bordercolor", "invisible", SYM("long"), 0, "1");
    }
  }
  t_atom a;
  atom_setsym(&a, SYM("Border Color"));
  class_attr_addattr_atoms(c, "color", "label", SYM("symbol"), 0, 1, &a);
  atom_setsym(&a, SYM("bordercolor"));
  class_attr_addattr_atoms(c, "color", "msgattrname", SYM("symbol"), 0, 1, &a);
  class_attr_addattr_parse(c, "textcolor", "defaultname", SYM("float64"), 0, "0. 0. 0. 1.");
  // The accessors bg_get and bg_set do the reading and writing; the offset ties the attribute to
  // j_bgcolor, so the field must remain four doubles in the order red, green, blue, alpha.
  class_addattr(c, attr_offset_array_new("bgcolor", SYM("float64"), 4, 0, (method)bg_get, (method)bg_set, 0,
                                         (long)offsetof(t_jnewobj, j_bgcolor)));
  class_attr_addattr_parse(c, "bgcolor", "defaultname", SYM("float64"), 0, "1. 1. 1. 1.");
  class_attr_addattr_parse(c, "bgcolor", "save", SYM("long"), 0, "1");
  class_attr_addattr_parse(c, "bgcolor", "paint", SYM("long"), 0, "1");
  for (auto [k, v] : {std::pair{"style", "rgba"}, std::pair{"label", "Background Color"}, std::pair{"category", "Color"}}) {
    atom_setsym(&a, S(v));
    class_attr_addattr_atoms(c, "bgcolor", k, SYM("symbol"), 0, 1, &a);
  }
  zek::patcher_up::class_parameter_register_default_color(c, SYM("color"), SYM("control_bg"));
  zek::patcher_up::class_parameter_register_default_color(c, SYM("textcolor"), SYM("control_fg"));
  zek::patcher_up::class_parameter_register_default_color(c, SYM("bgcolor"), SYM("control_text_bg"));
  class_addmethod(c, (method)jnewobj_paint, "paint", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jnewobj_getdrawparams, "getdrawparams", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jnewobj_jsave, "jsave", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jnewobj_appendtodictionary, "appendtodictionary", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jnewobj_preset, "preset", 0);
  class_addmethod(c, (method)jnewobj_color, "color", ATOM_LONG, 0);
  class_addmethod(c, (method)jnewobj_getimage, "getimage", 0);
  class_addmethod(c, (method)jnewobj_setimage, "setimage", 0);
  class_addmethod(c, (method)jnewobj_mousedoubleclick, "mousedoubleclick", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jnewobj_enter, "enter", 0);
  class_addmethod(c, (method)jnewobj_pupdate, "pupdate", 0);
  class_addmethod(c, (method)jnewobj_postname, "postname", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jnewobj_autocompletion, "autocompletion", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jnewobj_autocompletion_query_msg, "autocompletion_query", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jbox_notify, "notify", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jnewobj_drag_message, "drag_newobj_message", ATOM_UNTYPED, 0);
  // Registered under "box", the same name space that is_ui_word and remake_as_ui search.
  class_register(SYM("box"), c);
  class_alias(c, SYM("newex"));
  s_jnewobj_class = c;
}
