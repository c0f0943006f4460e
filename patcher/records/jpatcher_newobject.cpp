/* Making boxes in a patcher: from box dictionaries, from messages and
   legacy box messages, placeholders for classes that cannot be made, box
   ids and the name-change log that lets pasted cords follow renamed
   boxes, the new-object log and the paste offset.  "#P" and the default
   folder are put back on every path out of box making.  Main thread. */
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <initializer_list>
#include <vector>

#include "kernel/threads/main_thread.h"
#include "patcher/jpatcher_loading.h"
#include "patcher/records/jbox_private.h"
#include "zek/zek.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_jbox.h"
#include "kernel/symbols/literal_symbol.h"
#include "kernel/containers/json_symbols.h"

#define SYM(lit) ZEK_LITERAL_SYMBOL(lit)
#include "zek/zek_jwind.h"
#include "patcher/patcher_upcalls.h"

long g_jpatcher_loaddepth = 0;
t_dictionary *g_jpatcher_disposable = nullptr;

extern "C" {
/* the file layer, the object box's argument reader, the parameter hub,
   the preset box and the window list: reached once they are built */
}

namespace {


/* Binds "#P" to the patcher and its folder as the default one for the
   span of one box; both come back however the box making ends. */
class MakingScope {
 public:
  explicit MakingScope(t_jpatcher *x) : poundp_(SYM("#P")->s_thing) {
    SYM("#P")->s_thing = (t_object *)x;
    {
      olddefault_ = path_getdefault();
      short folder = (short)x->path;
      /* a subpatcher is made before its box holds it: having a parent
         patcher, it keeps the folder of the document being loaded */
      bool inside = x->box || zek_patcher::is_patcher(x->parentpatcher);
      if (!folder && !inside) folder = path_getapppath();
      path_setdefault(folder, 0);
      restore_path_ = true;
    }
  }
  ~MakingScope() {
    SYM("#P")->s_thing = poundp_;
    if (restore_path_) path_setdefault(olddefault_, 0);
  }
  MakingScope(const MakingScope &) = delete;
  MakingScope &operator=(const MakingScope &) = delete;

 private:
  t_object *poundp_;
  short olddefault_ = 0;
  bool restore_path_ = false;
};

/* Puts back, key by key in order, what the box constructor replaced, so
   the caller's dictionary leaves with the placeholders it came with. */
void restore_replaced_args(t_dictionary *d) {
  t_object *replaced = nullptr;
  if (dictionary_getdictionary(d, SYM("replaced_args"), &replaced) || !replaced) return;
  for (t_symbol *key : zek_patcher::keys_in_order((t_dictionary *)replaced)) {
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms((t_dictionary *)replaced, key, &ac, &av)) continue;
    dictionary_deleteentry(d, key);
    dictionary_appendatoms(d, key, ac, av);
  }
  dictionary_deleteentry(d, SYM("replaced_args"));
}

/* The class defaults of the loaded document's object boxes, made once a
   paste: each box dictionary that lacks the same keys reads through one
   dictionary of the defaults it lacks, instead of a copy of its own that
   the document would free again right after the box is made. */
class PasteDefaults {
 public:
  explicit PasteDefaults(t_jpatcher *x) : patcher_(x) {}
  ~PasteDefaults() {
    for (Variant &v : variants_) object_free(v.defaults);
    if (all_) object_free(all_);
  }
  PasteDefaults(const PasteDefaults &) = delete;
  PasteDefaults &operator=(const PasteDefaults &) = delete;

  /* the element the paste is making now: only it reads through */
  t_dictionary *current = nullptr;
  zek_patcher::PasteKept kept;
  t_jpatcher *patcher() const { return patcher_; }

  /* the defaults a box dictionary lacks (and their keys), or null when
     they cannot be kept apart; made while "#P" is bound, as the copy into
     the box dictionary would be.  own: the keys it holds */
  t_dictionary *lacked_by(t_class *c, const std::vector<t_symbol *> &own, const std::vector<t_symbol *> **lacked_keys) {
    if (!all_ && !unusable_) {
      all_ = dictionary_new();
      unusable_ = !all_ || dictionary_copyunique_defaults(all_, c) != 0;
      long n = 0;
      t_symbol **keys = nullptr;
      if (!unusable_ && dictionary_getkeys_ordered(all_, &n, &keys) == 0 && keys) {
        keys_.assign(keys, keys + n);
        dictionary_freekeys(all_, n, keys);
      }
      if (keys_.size() > 64) unusable_ = true;
    }
    if (unusable_) return nullptr;
    uint64_t held = 0;
    for (size_t i = 0; i < keys_.size(); i++)
      for (t_symbol *k : own)
        if (k == keys_[i]) {
          held |= uint64_t(1) << i;
          break;
        }
    for (Variant &v : variants_)
      if (v.held == held) {
        *lacked_keys = &v.keys;
        return v.defaults;
      }
    t_dictionary *lacked = dictionary_new();
    if (!lacked) return nullptr;
    std::vector<t_symbol *> keys;
    for (size_t i = 0; i < keys_.size(); i++)
      if (!(held & (uint64_t(1) << i))) keys.push_back(keys_[i]);
    keys.push_back(nullptr);
    dictionary_copyentries(all_, lacked, keys.data());
    keys.pop_back();
    variants_.push_back({held, lacked, std::move(keys)});
    *lacked_keys = &variants_.back().keys;
    return lacked;
  }

 private:
  struct Variant {
    uint64_t held;
    t_dictionary *defaults;
    std::vector<t_symbol *> keys;
  };
  t_jpatcher *patcher_;
  t_dictionary *all_ = nullptr;
  bool unusable_ = false; /* the boxes copy their defaults as usual */
  std::vector<t_symbol *> keys_;
  std::deque<Variant> variants_; /* its keys stay where they are while it grows */
};

PasteDefaults *s_paste_defaults;

/* The box constructor called as object_new_typed calls it for a box
   dictionary, without copying the class defaults into d: the box reads
   them through g_box_defaults.  Null when that cannot be done. */
t_object *new_box_reading_defaults(t_jpatcher *x, t_class *c, t_dictionary *given, t_dictionary *d, bool *tried) {
  *tried = false;
  PasteDefaults *paste = s_paste_defaults;
  if (!paste || paste->patcher() != x || paste->current != given || class_nameget(c) != SYM("newobj")) return nullptr;
  t_class *named = class_findbyname(SYM("box"), class_nameget(c));
  if (named != c || !c->c_newmess) return nullptr;
  t_messlist *ctor = c->c_newmess;
  if (ctor->m_type[0] == ATOM_UNTYPED)
    if (t_messlist *w = class_typedwrapper_get(c, SYM("new"))) ctor = w;
  const std::vector<t_symbol *> *keys = nullptr;
  /* a box dictionary of the document holds a handful of keys: asking the
     list is cheaper than a look-up for each key asked */
  std::vector<t_symbol *> own = zek_patcher::keys_in_order(d);
  t_dictionary *defaults = paste->lacked_by(c, own, &keys);
  if (!defaults) return nullptr;
  *tried = true;
  zek_patcher::BoxDefaults outer = zek_patcher::g_box_defaults;
  zek_patcher::g_box_defaults = {d, defaults, (t_object *)x, keys->data(), (long)keys->size(), &paste->kept, &own};
  t_atom a;
  atom_setobj(&a, d);
  t_object *box = (t_object *)typedmess_fun(&g_zek_qnewobj, ctor, class_nameget(c), 1, &a);
  /* a box that was not made leaves d as a copy of the defaults would */
  if (!box) zek_patcher::box_defaults_settle(d);
  zek_patcher::g_box_defaults = outer;
  return box;
}

t_object *box_from_dictionary(t_jpatcher *x, t_dictionary *given, t_zek_err *err) {
  MakingScope scope(x);
  t_object *inner = nullptr;
  t_dictionary *d = given;
  if (dictionary_getdictionary(given, SYM("box"), &inner) == 0 && inner) d = (t_dictionary *)inner;
  t_symbol *classname = nullptr;
  *err = dictionary_getsym(d, SYM("zekclass"), &classname);
  if (*err || !classname) {
    if (!*err) *err = -1;
    return nullptr;
  }
  *err = 0;
  /* the old name goes under the new before the class defaults are copied
     in, or the default "patching_rect" would hide it */
  if (!dictionary_hasentry(d, SYM("patching_rect"))) {
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, SYM("rect"), &ac, &av) == 0) dictionary_appendatoms(d, SYM("patching_rect"), ac, av);
  }
  t_object *box = nullptr;
  t_class *c = class_findbyname_casefree(SYM("box"), classname);
  if (c && (c->c_flags & CLASS_FLAG_NEWDICTIONARY)) {
    bool tried = false;
    box = new_box_reading_defaults(x, c, given, d, &tried);
    if (!tried) {
      /* a constructor made here must not read through an outer box's defaults */
      zek_patcher::BoxDefaults outer = zek_patcher::g_box_defaults;
      zek_patcher::g_box_defaults = {};
      dictionary_appendobject_flags(d, SYM("#P"), (t_object *)x, 1);
      t_atom a;
      atom_setobj(&a, d);
      box = (t_object *)object_new_typed(SYM("box"), class_nameget(c), 1, &a);
      dictionary_chuckentry(d, SYM("#P"));
      zek_patcher::g_box_defaults = outer;
    }
    restore_replaced_args(d);
  } else if (c) {
    t_atom av[2];
    atom_setobj(av, x);
    atom_setobj(av + 1, d);
    box = (t_object *)object_new_typed(SYM("box"), class_nameget(c), 2, av);
    restore_replaced_args(d);
  }
  if (box) {
    jpatcher_offsetobject(x, box);
    return box;
  }
  if (!dictionary_hasentry(d, SYM("patching_rect"))) {
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, SYM("patching_position"), &ac, &av) == 0 && ac >= 2) {
      t_atom r[4] = {av[0], av[1]};
      atom_setfloat(r + 2, 100);
      atom_setfloat(r + 3, 20);
      dictionary_appendatoms(d, SYM("patching_rect"), 4, r);
    }
  }
  box = jpatcher_makejuibogus(x, classname, d);
  if (box) jpatcher_offsetobject(x, box);
  return box;
}

/* Frees element i of the array under key once what it described is made,
   when it still holds obj (a constructor may have edited the document). */
void release_element(t_dictionary *d, t_symbol *key, size_t i, void *obj) {
  /* the array itself, not dictionary_getatoms, which rescans every
     element for strings on each call */
  t_object *array = nullptr;
  long ac = 0;
  t_atom *av = nullptr;
  if (dictionary_getatomarray(d, key, &array) || atomarray_getatoms((t_atomarray *)array, &ac, &av) ||
      (long)i >= ac || atom_gettype(av + i) != ATOM_OBJECT || atom_getobj(av + i) != obj)
    return;
  atom_setlong(av + i, 0);
  object_free((t_object *)obj);
}

void finish_box(t_jpatcher *x, t_object *box) {
  if (!box) return;
  jpatcher_appendnewobject(x, box);
  if (x->hiddenmode) jbox_set_hidden(box, 1);
}

}  // namespace

extern "C" t_zek_err jpatcher_newobject(t_jpatcher *x, t_symbol *, long ac, t_atom *av, t_atom *rv) {
  ZEK_ASSERT_MAIN_THREAD();
  if (!x) return -1;
  t_object *box = nullptr;
  t_zek_err err = 0;
  if (ac > 0 && atomisdictionary(av)) {
    box = box_from_dictionary(x, (t_dictionary *)atom_getobj(av), &err);
  } else if (ac > 0 && atom_gettype(av) == ATOM_SYMBOL) {
    t_symbol *sel = atom_getsym(av);
    box = (t_object *)object_method(x, sel, sel, (void *)(t_ptr_int)ac, av);
    if (!box) err = -1;
  } else {
    err = -1;
  }
  if (rv) {
    atom_setobj(rv, box);
    x->lastobject = box;
    finish_box(x, box);
  }
  return err;
}

extern "C" t_zek_err jpatcher_newpatchline(t_jpatcher *x, t_symbol *, long ac, t_atom *av, t_atom *rv) {
  t_object *line = nullptr;
  t_object *pl = nullptr;
  if (x && ac > 0 && atomisdictionary(av) &&
      dictionary_getdictionary((t_dictionary *)atom_getobj(av), SYM("patchline"), &pl) == 0 && pl) {
    t_atom a[2];
    atom_setobj(a, x);
    atom_setobj(a + 1, pl);
    line = (t_object *)object_new_typed(SYM("nobox"), SYM("jpatchline"), 2, a);
  }
  if (rv) atom_setobj(rv, line);
  return 0;
}

extern "C" t_zek_err jpatcher_pastefromdictionary(t_jpatcher *x, t_dictionary *given) {
  if (!x || !given) return 0;
  bool ownlog = !x->namechanges;
  if (ownlog) jpatcher_beginlognamechanges(x);
  t_object *inner = nullptr;
  t_dictionary *d = given;
  if (dictionary_getdictionary(given, SYM("patcher"), &inner) == 0 && inner) d = (t_dictionary *)inner;

  t_object *params = nullptr;
  if (dictionary_getdictionary(d, SYM("parameters"), &params) == 0 && params) {
    t_dictionary *clone = (t_dictionary *)object_clone(params);
    if (clone) {
      t_atom *args = nullptr;
      long nargs = zek_patcher::patcher_arguments(x, &args);
      if (nargs) {
        zek_patcher::replace_args_in_all_keys(clone, nargs, args);
        sysmem_freeptr(args);
      }
      t_object *top = jpatcher_get_toppatcher((t_object *)x);
      t_object *hub = zek::patcher_up::parameter_get_hub_for_patcher(top, 1);
      if (hub && zgetfn(hub, SYM("restorefromdictionary"))) object_method(hub, SYM("restorefromdictionary"), clone);
      object_free(clone);
    }
  }

  /* a document the loader frees afterwards gives each box's and cord's
     dictionary back once it is made, unless a definer reads it later */
  t_object *definer = nullptr;
  bool disposable = d == g_jpatcher_disposable &&
                    !(object_obex_lookup(x, SYM("##attributedefiner##"), &definer) == 0 && definer);
  /* the loader's document may hold its boxes and cords as text still:
     each is read just before it is made, unless the document must be
     whole for a later reader */
  zek_patcher::DeferredDocument *waiting = zek_patcher::g_deferred_document;
  if (!waiting || waiting->patcher != d || d != g_jpatcher_disposable) waiting = nullptr;
  if (waiting && !disposable) {
    waiting->settle();
    waiting = nullptr;
  }
  long ac = 0;
  t_atom *av = nullptr;
  if (waiting && waiting->boxes_wait) {
    PasteDefaults defaults(x);
    PasteDefaults *outer = s_paste_defaults;
    s_paste_defaults = &defaults;
    /* the cords may stand before the boxes in the text */
    long lines_from = waiting->lines_wait && !waiting->lines.empty() ? waiting->lines.front().begin : LONG_MAX;
    for (const zek_patcher::DeferredDocument::Span &span : waiting->boxes) {
      if (!span.object) continue;
      waiting->release_before(std::min((long)span.begin, lines_from));
      t_dictionary *el = waiting->element(span);
      if (!el) continue;
      t_atom a, rv;
      atom_setobj(&a, el);
      defaults.current = el;
      jpatcher_newobject(x, SYM("newobject"), 1, &a, &rv);
      defaults.current = nullptr;
      object_free(el);
    }
    s_paste_defaults = outer;
  } else if (dictionary_getatoms(d, SYM("boxes"), &ac, &av) == 0) {
    /* the elements are read from a copy: making a box may not touch the
       array, but a constructor that edits the document must not move it */
    std::vector<t_atom> boxes(av, av + ac);
    /* only the document's own boxes read through shared defaults: nobody
       reads their dictionaries once they are made */
    PasteDefaults defaults(x);
    PasteDefaults *outer = s_paste_defaults;
    s_paste_defaults = disposable ? &defaults : nullptr;
    for (size_t i = 0; i < boxes.size(); i++) {
      t_atom &a = boxes[i];
      if (!atomisdictionary(&a)) continue;
      t_atom rv;
      defaults.current = (t_dictionary *)atom_getobj(&a);
      jpatcher_newobject(x, SYM("newobject"), 1, &a, &rv);
      defaults.current = nullptr;
      if (disposable) release_element(d, SYM("boxes"), i, atom_getobj(&a));
    }
    s_paste_defaults = outer;
  }
  zek_patcher::PasteLineColour colour;
  colour.patcher = x;
  zek_patcher::PasteLineColour *outer_colour = zek_patcher::g_paste_line_colour;
  auto make_line = [&](t_dictionary *el) {
    t_object *pl = nullptr;
    if (dictionary_getdictionary(el, SYM("patchline"), &pl) || !pl) return false;
    t_atom args[2];
    atom_setobj(args, x);
    atom_setobj(args + 1, pl);
    object_new_typed(SYM("nobox"), SYM("jpatchline"), 2, args);
    return true;
  };
  if (waiting && waiting->lines_wait) {
    zek_patcher::g_paste_line_colour = &colour;
    /* the boxes were made before: only cords are read from here on */
    for (const zek_patcher::DeferredDocument::Span &span : waiting->lines) {
      if (!span.object) continue;
      waiting->release_before(span.begin);
      if (t_dictionary *el = waiting->element(span)) {
        make_line(el);
        object_free(el);
      }
    }
    zek_patcher::g_paste_line_colour = outer_colour;
  } else if (dictionary_getatoms(d, SYM("lines"), &ac, &av) == 0) {
    std::vector<t_atom> lines(av, av + ac);
    zek_patcher::g_paste_line_colour = disposable ? &colour : nullptr;
    for (size_t i = 0; i < lines.size(); i++) {
      t_atom &a = lines[i];
      if (!atomisdictionary(&a) || !make_line((t_dictionary *)atom_getobj(&a))) continue;
      if (disposable) release_element(d, SYM("lines"), i, atom_getobj(&a));
    }
    zek_patcher::g_paste_line_colour = outer_colour;
  }
  /* read once: a second paste of this dictionary finds it as it is */
  if (waiting) waiting->patcher = nullptr;
  if (ownlog) jpatcher_endlognamechanges(x);
  return 0;
}

extern "C" t_object *jpatcher_newinstance(t_jpatcher *x, t_symbol *s, long ac, t_atom *av) {
  if (!x || !s) return nullptr;
  t_symbol *classname = s;
  bool twobyte = false;
  if (s == SYM("user")) {
    if (ac < 1 || atom_gettype(av) != ATOM_SYMBOL) return nullptr;
    classname = atom_getsym(av);
    av++;
    ac--;
    if (classname == SYM("com")) {
      classname = SYM("comment");
      twobyte = true;
    }
  }
  if (s == SYM("preset") && zek::patcher_up::preset_capturing()) return nullptr;

  std::vector<t_atom> args;
  t_atom a;
  atom_setobj(&a, x);
  args.push_back(a);
  if (twobyte) {
    atom_setsym(&a, SYM("twobytecomment"));
    args.push_back(a);
  }
  args.insert(args.end(), av, av + ac);
  if (classname == SYM("vpicture")) classname = SYM("imgbox");

  MakingScope scope(x);
  t_dictionary *d = nullptr;
  t_class *c = class_findbyname_casefree(SYM("box"), classname);
  if (c && (c->c_flags & CLASS_FLAG_NEWDICTIONARY)) {
    classname = class_nameget(c);
    d = dictionary_new();
    dictionary_readonly(d, 1);
    dictionary_appendobject_flags(d, SYM("#P"), (t_object *)x, 1);
    atom_setobj(&args[0], d);
    /* the line's own word: "newex" (made from its text) and "newobj" (the
       object made by the lines before it) name one class */
    if ((s == SYM("newex") || s == SYM("newobj"))) {
      jnewobj_stdargs(d, s, (long)args.size() - 1, args.data() + 1);
      args.resize(1);
    }
  }
  t_object *box =
      c ? (t_object *)object_new_typed_flags(SYM("box"), classname, (long)args.size(), args.data(), 1) : nullptr;
  if (!box) {
    if (d) object_free(d);
    d = nullptr;
    t_dictionary *pd = dictionary_new();
    if (pd) {
      dictionary_readonly(pd, 1);
      t_atom r[4];
      atom_setfloat(r, ac > 0 ? atom_getfloat(av) : 0);
      atom_setfloat(r + 1, ac > 1 ? atom_getfloat(av + 1) : 0);
      atom_setfloat(r + 2, 100);
      atom_setfloat(r + 3, 20);
      dictionary_appendatoms(pd, SYM("patching_rect"), 4, r);
      box = jpatcher_makejuibogus(x, classname, pd);
      object_free(pd);
    }
  }
  if (box) {
    jpatcher_offsetobject(x, box);
    x->lastobject = box;
    jpatcher_appendnewobject(x, box);
  }
  if (d) object_free(d);
  if (box && x->hiddenmode) jbox_set_hidden(box, 1);
  return box;
}

extern "C" t_object *jpatcher_makejuibogus(t_jpatcher *x, t_symbol *classname, t_dictionary *d) {
  if (!x || !classname) return nullptr;
  t_dictionary *copy = d ? (t_dictionary *)object_clone((t_object *)d) : dictionary_new();
  if (!copy) return nullptr;
  dictionary_readonly(copy, 1);
  dictionary_chuckentry(copy, SYM("#P"));
  dictionary_appendobject_flags(copy, SYM("#P"), (t_object *)x, 1);
  dictionary_deleteentry(copy, SYM("realclass"));
  dictionary_appendsym(copy, SYM("realclass"), classname);
  t_atom a;
  atom_setobj(&a, copy);
  t_object *box = (t_object *)object_new_typed(SYM("box"), SYM("juibogus"), 1, &a);
  object_free(copy);
  if (box) {
    ((t_jbox *)box)->b_bogus = 1;
    object_error(box, "%s: no such object", classname->s_name);
  }
  return box;
}

extern "C" void jpatcher_offsetobject(t_jpatcher *x, t_object *box) {
  if (!x || !box || (x->offset[0] == 0 && x->offset[1] == 0)) return;
  t_pt pos;
  if (jbox_get_patching_position(box, &pos) == 0) {
    pos.x += x->offset[0];
    pos.y += x->offset[1];
    jbox_set_patching_position(box, &pos);
  }
  t_rect r;
  if (jbox_get_presentation_rect(box, &r) || r.width == 0 || r.height == 0) return;
  r.x += x->offset[0];
  r.y += x->offset[1];
  jbox_set_presentation_rect(box, &r);
}

extern "C" t_symbol *jpatcher_newobjid(t_jpatcher *x) {
  if (!x) return nullptr;
  char text[40];
  t_symbol *id;
  do {
    snprintf(text, sizeof text, "obj-%ld", (long)x->nextobjid++);
    id = gensym(text);
  } while (jpatcher_getboxfromid(x, id));
  return id;
}

extern "C" t_zek_err jpatcher_beginlognamechanges(t_jpatcher *x) {
  if (x && !x->namechanges) x->namechanges = dictionary_new();
  return 0;
}
extern "C" t_zek_err jpatcher_endlognamechanges(t_jpatcher *x) {
  if (x && x->namechanges) object_free(x->namechanges);
  if (x) x->namechanges = nullptr;
  return 0;
}
extern "C" t_zek_err jpatcher_appendnamechange(t_jpatcher *x, t_symbol *given, t_symbol *made) {
  if (x && x->namechanges && given && made) {
    dictionary_deleteentry(x->namechanges, given);
    dictionary_appendsym(x->namechanges, given, made);
  }
  return 0;
}
extern "C" t_symbol *jpatcher_getnamechange(t_jpatcher *x, t_symbol *id) {
  t_symbol *made = nullptr;
  if (x && x->namechanges && id && dictionary_getsym(x->namechanges, id, &made) == 0 && made) return made;
  return id;
}

extern "C" t_zek_err jpatcher_beginlognewobjects(t_jpatcher *x) {
  if (x && !x->newobjects) {
    x->newobjects = linklist_new();
    linklist_flags(x->newobjects, 1); /* the log holds the boxes by reference */
  }
  return 0;
}
extern "C" t_zek_err jpatcher_getnewobjects(t_jpatcher *x, long *ac, t_atom **av) {
  if (ac) *ac = 0;
  if (av) *av = nullptr;
  if (!x || !ac || !av || !x->newobjects) return -1;
  long n = linklist_getsize(x->newobjects);
  if (n <= 0) return -1;
  *av = (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom));
  if (!*av) return -1;
  for (long i = 0; i < n; i++) atom_setobj(*av + i, linklist_getindex(x->newobjects, i));
  *ac = n;
  return 0;
}
extern "C" long jpatcher_getnewobjectssize(t_jpatcher *x) {
  return x && x->newobjects ? linklist_getsize(x->newobjects) : 0;
}
extern "C" t_zek_err jpatcher_endlognewobjects(t_jpatcher *x) {
  if (x && x->newobjects) linklist_chuck(x->newobjects);
  if (x) x->newobjects = nullptr;
  return 0;
}
extern "C" void jpatcher_appendnewobject(t_jpatcher *x, t_object *box) {
  if (!x || !x->newobjects || !box) return;
  void *last = nullptr;
  linklist_last(x->newobjects, &last);
  if (last != box) linklist_append(x->newobjects, box);
}

extern "C" void jpatcher_setoffset(t_jpatcher *x, double dx, double dy) {
  if (!x) return;
  x->offset[0] = dx;
  x->offset[1] = dy;
}
extern "C" void jpatcher_getoffset(t_jpatcher *x, t_pt *out) {
  if (x && out) *out = {x->offset[0], x->offset[1]};
}

/* one count for every untitled document, patcher or text, so that no two
   share a name; here with the new patchers that take it first */
extern "C" t_symbol *jwind_nextuntitled(void) {
  static long untitled;
  char name[64];
  snprintf(name, sizeof name, "Untitled%ld", ++untitled);
  return gensym(name);
}

extern "C" t_jpatcher *jpatcher_newdefault(void) {
  t_jpatcher *x = (t_jpatcher *)object_new_typed(SYM("nobox"), SYM("jpatcher"), 0, nullptr);
  if (!x) return nullptr;
  jpatcher_setname(x, jwind_nextuntitled());
  jpatcher_set_locked((t_object *)x, 0);
  object_method(x, SYM("vis"));
  return x;
}
