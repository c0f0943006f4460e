/* Scripting names and the "script" message: the name table's queries,
   unique and forced names, sending to named boxes, finding boxes by class
   and text, and every script subcommand.  A subcommand whose arguments
   fail its type checks does nothing.  What a script "new" makes is tested
   against the live-object set, never by reading its header.  Main
   thread. */
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "patcher/records/jpatcher_record.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatcher_query.h"
#include "zek/zek_jpatchline.h"
#include "zek/zek_jboxorder.h"


namespace {

t_symbol *S(const char *s) { return gensym(s); }
using zek_patcher::is_box;
using zek_patcher::items;

enum { NAME_BUFFER = 512, DESCRIPTION_SIZE = 4096 };

/* the first n atoms have exactly these types */
bool args_are(long ac, t_atom *av, std::initializer_list<short> types) {
  if (ac < (long)types.size() || (types.size() && !av)) return false;
  long i = 0;
  for (short t : types)
    if (atom_gettype(av + i++) != t) return false;
  return true;
}

t_jbox *named(t_jpatcher *x, t_atom *a) {
  t_object *b = jpatcher_getnamedbox(x, atom_getsym(a));
  return is_box(b) ? (t_jbox *)b : nullptr;
}

bool same_atoms(long n, const t_atom *a, const t_atom *b) {
  for (long i = 0; i < n; i++) {
    if (atom_gettype(a + i) != atom_gettype(b + i)) return false;
    switch (atom_gettype(a + i)) {
      case ATOM_LONG:
        if (atom_getlong(a + i) != atom_getlong(b + i)) return false;
        break;
      case ATOM_FLOAT: {
        float fa = (float)atom_getfloat(a + i), fb = (float)atom_getfloat(b + i);
        if (memcmp(&fa, &fb, 4) != 0) return false;
        break;
      }
      case ATOM_SYMBOL:
        if (atom_getsym(a + i) != atom_getsym(b + i)) return false;
        break;
      default:
        if (atom_getobj(a + i) != atom_getobj(b + i)) return false;
    }
  }
  return true;
}

struct ClassFind {
  t_symbol *cls;
  long ac;
  t_atom *av;
  long n;
};

short match_text(void *arg, t_object *subject) {
  ClassFind *f = (ClassFind *)arg;
  t_jbox *b = (t_jbox *)subject;
  t_object *o = jbox_getobject(b);
  if (!o || object_classname(o) != f->cls) return 0;
  t_atombuf *t = b->b_binbuf;
  long n = t ? t->a_argc : 0;
  return n == f->ac && same_atoms(n, t->a_argv, f->av);
}

short match_nth(void *arg, t_object *subject) {
  ClassFind *f = (ClassFind *)arg;
  t_object *o = jbox_getobject((t_jbox *)subject);
  if (!o || object_classname(o) != f->cls) return 0;
  return --f->n == 0;
}

void notify_outlet(t_jbox *src, long outletnum) {
  if (void *o = jbox_getoutlet(src, outletnum)) outlet_notify((t_outlet *)o);
}

void script_connect(t_jpatcher *x, long ac, t_atom *av, bool colour, bool hidden) {
  if (!args_are(ac, av, {ATOM_SYMBOL, ATOM_LONG, ATOM_SYMBOL, ATOM_LONG}) ||
      (colour && !args_are(ac, av, {ATOM_SYMBOL, ATOM_LONG, ATOM_SYMBOL, ATOM_LONG, ATOM_LONG})))
    return;
  t_jbox *a = named(x, av), *b = named(x, av + 2);
  if (!a || !b) return;
  long out = (long)atom_getlong(av + 1), in = (long)atom_getlong(av + 3);
  if (!(out >= 0 && in >= 0 && jbox_outletcanconnecttoinlet(b, a, out, in))) {
    if (jpatcher_getpatchline(x, a, out, b, in)) return;
    error("script connect: can't make connection (%s %ld -> %s %ld)", atom_getsym(av)->s_name, out,
          atom_getsym(av + 2)->s_name, in);
    return;
  }
  t_atom msg[5];
  atom_setobj(msg, a);
  atom_setlong(msg + 1, out);
  atom_setobj(msg + 2, b);
  atom_setlong(msg + 3, in);
  long n = 4;
  if (colour) atom_setlong(msg + n++, atom_getlong(av + 4));
  else if (hidden) atom_setlong(msg + n++, -1);
  object_method_typed(x, S("connect"), n, msg, nullptr);
  if (!jpatcher_getpatchline(x, a, out, b, in)) return;
  if (!jbox_getoutlet(a, out)) {
    error("script connect: NULL outlet returned");
    return;
  }
  notify_outlet(a, out);
}

void script_new(t_jpatcher *x, long ac, t_atom *av, bool hidden) {
  if (!args_are(ac, av, {ATOM_SYMBOL, ATOM_SYMBOL})) return;
  t_symbol *name = atom_getsym(av);
  t_atom_long oldhidden = x->hiddenmode;
  t_symbol *hash_p = S("#P");
  t_object *oldp = hash_p->s_thing;
  if (hidden) x->hiddenmode = 1;
  hash_p->s_thing = (t_object *)x;
  g_zek_newest = nullptr;
  void *made = typedmess((t_object *)x, atom_getsym(av + 1), ac - 2, av + 2);
  hash_p->s_thing = oldp;
  x->hiddenmode = oldhidden;
  t_object *result = made ? (t_object *)made : g_zek_newest;
  if (!result) return;
  if (!object_valid(result)) {
    error("instantiating object via scripting: name=%s", name->s_name);
    return;
  }
  t_jbox *b = is_box(result) ? (t_jbox *)result : jpatcher_getjboxfromobj(x, result);
  if (b) jpatcher_forceboxname(x, b, name);
}

/* the text of the atoms, each double quote and backslash escaped */
void append_escaped(std::string &out, const char *text, size_t limit) {
  for (const char *c = text; *c && out.size() + 2 < limit; c++) {
    if (*c == '"' || *c == '\\') out += '\\';
    out += *c;
  }
}

void script_newdefault(t_jpatcher *x, long ac, t_atom *av, bool hidden) {
  long rest;
  bool position = false;
  double px = 0, py = 0;
  if (args_are(ac, av, {ATOM_SYMBOL, ATOM_LONG, ATOM_LONG, ATOM_SYMBOL}) ||
      args_are(ac, av, {ATOM_SYMBOL, ATOM_FLOAT, ATOM_FLOAT, ATOM_SYMBOL})) {
    position = true;
    px = atom_getfloat(av + 1);
    py = atom_getfloat(av + 2);
    rest = 3;
  } else if (args_are(ac, av, {ATOM_SYMBOL, ATOM_SYMBOL})) {
    rest = 1;
  } else {
    return;
  }
  char part[256];
  std::string d = "@zekclass newobj";
  snprintf(part, sizeof part, " @varname %s", atom_getsym(av)->s_name);
  d += part;
  snprintf(part, sizeof part, " @hidden %d", hidden ? 1 : 0);
  d += part;
  if (position) {
    snprintf(part, sizeof part, " @patching_position %f %f", px, py);
    d += part;
  }
  char *text = nullptr;
  long size = 0;
  if (ac - rest > 0 && atom_gettext(ac - rest, av + rest, &size, &text, 0) == 0 && text && *text) {
    d += " @text \"";
    append_escaped(d, text, DESCRIPTION_SIZE - 1);
    d += '"';
  }
  if (text) sysmem_freeptr(text);
  if (d.size() >= DESCRIPTION_SIZE) d.resize(DESCRIPTION_SIZE - 1);
  newobject_sprintf((t_object *)x, "%s", d.c_str());
}

void script_replace(t_jpatcher *x, long ac, t_atom *av) {
  if (!args_are(ac, av, {ATOM_SYMBOL, ATOM_SYMBOL})) return;
  t_jbox *old = named(x, av);
  if (!old) return;
  t_symbol *name = atom_getsym(av);
  jpatcher_beginlognewobjects(x);
  object_method_typed(x, atom_getsym(av + 1), ac - 2, av + 2, nullptr);
  long n = 0;
  t_atom *made = nullptr;
  if (jpatcher_getnewobjects(x, &n, &made) == 0 && n > 0 && made && is_box(atom_getobj(made))) {
    t_jbox *fresh = (t_jbox *)atom_getobj(made);
    jpatcher_deleteboxname(x, old);
    jbox_set_varname((t_object *)fresh, name);
    t_dictionary *d = dictionary_new();
    t_atom one;
    atom_setobj(&one, fresh);
    jpatcher_appendboxestodictionary(x, d, 1, &one);
    jpatcher_deleteobj(x, fresh);
    t_atom args[2];
    atom_setobj(args, d);
    atom_setobj(args + 1, old);
    object_method_typed(x, S("replace"), 2, args, nullptr);
    object_free(d);
  }
  if (made) sysmem_freeptr(made);
  jpatcher_endlognewobjects(x);
}

void set_rect_xy(t_jbox *b, double px, double py) {
  t_rect r;
  if (jbox_get_patching_rect((t_object *)b, &r)) return;
  r.x = px;
  r.y = py;
  jbox_set_patching_rect((t_object *)b, &r);
}

}  // namespace

/* ---- the name table ---- */

extern "C" t_zek_err jpatcher_getboxnames(t_jpatcher *x, long *count, t_symbol ***names) {
  if (!count || !names) return -1;
  *count = 0;
  *names = nullptr;
  if (!x || !x->boxnames) return -1;
  return hashtab_getkeys(x->boxnames, count, names);
}

extern "C" t_symbol *jpatcher_uniqueboxname(t_jpatcher *x, t_symbol **name) {
  if (!name || !*name) return nullptr;
  char base[NAME_BUFFER];
  snprintf(base, sizeof base, "%s", (*name)->s_name);
  t_symbol *candidate = gensym(base);
  if (!x || !jpatcher_getnamedbox(x, candidate)) return *name = candidate;
  char text[NAME_BUFFER];
  for (long n = 1; n < 1000000; n++) {
    int w = snprintf(text, sizeof text, "%s[%ld]", base, n);
    if (w < 0 || (size_t)w >= sizeof text) break; /* no candidate fits the name buffer */
    candidate = gensym(text);
    if (!jpatcher_getnamedbox(x, candidate)) return *name = candidate;
  }
  return *name;
}

extern "C" void jpatcher_forceboxname(t_jpatcher *x, t_jbox *b, t_symbol *name) {
  if (!x || !b || !name) return;
  t_object *holder = jpatcher_getnamedbox(x, name);
  if (holder && holder != (t_object *)b) jbox_set_varname(holder, S(""));
  jbox_set_varname((t_object *)b, name);
}

extern "C" void jpatcher_deleteboxname(t_jpatcher *, t_jbox *b) {
  if (b) jbox_set_varname((t_object *)b, S(""));
}

/* ---- sending ---- */

extern "C" void jpatcher_sendmessage(t_object *receiver, long ac, t_atom *av) {
  if (!receiver || ac < 1 || !av) return;
  switch (atom_gettype(av)) {
    case ATOM_LONG: typedmess(receiver, ac == 1 ? S("int") : S("list"), ac, av); break;
    case ATOM_FLOAT: typedmess(receiver, ac == 1 ? S("float") : S("list"), ac, av); break;
    case ATOM_SYMBOL: typedmess(receiver, atom_getsym(av), ac - 1, av + 1); break;
    default: break;
  }
}
extern "C" void jpatcher_sendbox(t_jpatcher *, t_object *box, long ac, t_atom *av) { jpatcher_sendmessage(box, ac, av); }
extern "C" void jpatcher_sendobj(t_jpatcher *, t_object *box, long ac, t_atom *av) {
  if (!is_box(box)) return;
  t_object *o = jbox_getobject((t_jbox *)box);
  jpatcher_sendmessage(o ? o : box, ac, av);
}

/* ---- finding by class ---- */

extern "C" t_object *jpatcher_classintobox(t_jpatcher *x, long ac, t_atom *av) {
  if (!x || ac < 1 || !av || atom_gettype(av) != ATOM_SYMBOL) return nullptr;
  ClassFind f = {atom_getsym(av), ac, av, 0};
  t_object *box = nullptr;
  jpatcher_iterate(x, match_text, &f, JPATCHER_ITERATE_BOXES, &box);
  return box;
}

extern "C" t_object *jpatcher_nthintobox(t_jpatcher *x, long ac, t_atom *av) {
  if (!x || ac < 2 || !av || atom_gettype(av) != ATOM_SYMBOL || atom_gettype(av + 1) != ATOM_LONG) return nullptr;
  ClassFind f = {atom_getsym(av), 0, nullptr, (long)atom_getlong(av + 1)};
  if (f.n < 1) return nullptr;
  t_object *box = nullptr;
  jpatcher_iterate(x, match_nth, &f, JPATCHER_ITERATE_BOXES, &box);
  return box;
}

/* ---- "script" ---- */

extern "C" void jpatcher_script(t_jpatcher *x, t_symbol *, long ac, t_atom *av) {
  if (!x || ac < 1 || !av || atom_gettype(av) != ATOM_SYMBOL) return;
  bool hidden = false;
  t_symbol *cmd = atom_getsym(av);
  ac--;
  av++;
  if (cmd == S("hidden")) {
    if (ac < 1 || atom_gettype(av) != ATOM_SYMBOL) return;
    hidden = true;
    cmd = atom_getsym(av);
    ac--;
    av++;
  }
  const char *c = cmd->s_name;
  auto is = [c](const char *name) { return !strcmp(c, name); };
  if (is("new")) {
    script_new(x, ac, av, hidden);
  } else if (is("newobject")) {
    if (!args_are(ac, av, {ATOM_SYMBOL})) return;
    char *text = nullptr;
    long size = 0;
    if (atom_gettext(ac, av, &size, &text, 0) == 0 && text) newobject_fromboxtext((t_object *)x, text);
    if (text) sysmem_freeptr(text);
  } else if (is("newdefault")) {
    script_newdefault(x, ac, av, hidden);
  } else if (is("class") || is("nth")) {
    bool nth = is("nth");
    if (nth ? !args_are(ac, av, {ATOM_SYMBOL, ATOM_SYMBOL, ATOM_LONG}) : !args_are(ac, av, {ATOM_SYMBOL, ATOM_SYMBOL}))
      return;
    t_object *b = nth ? jpatcher_nthintobox(x, ac - 1, av + 1) : jpatcher_classintobox(x, ac - 1, av + 1);
    if (is_box(b)) jpatcher_forceboxname(x, (t_jbox *)b, atom_getsym(av));
  } else if (is("connect") || is("connectcolor")) {
    script_connect(x, ac, av, is("connectcolor"), hidden);
  } else if (is("disconnect")) {
    if (!args_are(ac, av, {ATOM_SYMBOL, ATOM_LONG, ATOM_SYMBOL, ATOM_LONG})) return;
    t_jbox *a = named(x, av), *b = named(x, av + 2);
    if (!a || !b) return;
    long out = (long)atom_getlong(av + 1), in = (long)atom_getlong(av + 3);
    if (!jpatcher_getpatchline(x, a, out, b, in)) {
      error("script disconnect: connection not found");
      return;
    }
    t_atom msg[4];
    atom_setobj(msg, a);
    atom_setlong(msg + 1, out);
    atom_setobj(msg + 2, b);
    atom_setlong(msg + 3, in);
    jpatcher_disconnect(x, S("disconnect"), 4, msg);
    notify_outlet(a, out);
  } else if (is("delete")) {
    if (!args_are(ac, av, {ATOM_SYMBOL})) return;
    if (t_jbox *b = named(x, av)) {
      jpatcher_deleteboxname(x, b);
      jpatcher_deleteobj(x, b);
    }
  } else if (is("send") || is("sendbox")) {
    if (!args_are(ac, av, {ATOM_SYMBOL})) return;
    if (t_jbox *b = named(x, av)) {
      if (is("send")) jpatcher_sendobj(x, (t_object *)b, ac - 1, av + 1);
      else jpatcher_sendbox(x, (t_object *)b, ac - 1, av + 1);
    }
  } else if (is("move") || is("offset") || is("size")) {
    if (!args_are(ac, av, {ATOM_SYMBOL, ATOM_LONG, ATOM_LONG})) return;
    t_jbox *b = named(x, av);
    if (!b) return;
    double u = (double)atom_getlong(av + 1), v = (double)atom_getlong(av + 2);
    if (is("move")) {
      set_rect_xy(b, u, v);
    } else if (is("offset")) {
      jpatcher_movebox(x, b, S("patching_rect"), u, v);
    } else {
      t_size s = {u, v};
      jbox_set_patching_size((t_object *)b, &s);
    }
  } else if (is("hide") || is("show") || is("ignoreclick") || is("respondtoclick") || is("bringtofront") ||
             is("sendtoback")) {
    if (!args_are(ac, av, {ATOM_SYMBOL})) return;
    t_jbox *b = named(x, av);
    if (!b) return;
    if (is("hide") || is("show")) jbox_set_hidden((t_object *)b, is("hide"));
    else if (is("ignoreclick") || is("respondtoclick")) jbox_set_ignoreclick((t_object *)b, is("ignoreclick"));
    else {
      t_atom one;
      atom_setobj(&one, b);
      if (is("bringtofront")) {
        jbox_bringtofront(b);
      } else {
        jbox_sendtoback(b);
      }
    }
  } else if (is("background")) {
    if (!args_are(ac, av, {ATOM_SYMBOL, ATOM_LONG})) return;
    if (t_jbox *b = named(x, av)) jbox_set_background((t_object *)b, atom_getlong(av + 1) != 0);
  } else if (is("offsetfrom")) {
    if (!args_are(ac, av, {ATOM_SYMBOL, ATOM_SYMBOL, ATOM_LONG, ATOM_LONG, ATOM_LONG})) return;
    t_jbox *a = named(x, av), *b = named(x, av + 1);
    t_rect rb;
    if (!a || !b || jbox_get_patching_rect((t_object *)b, &rb)) return;
    double dx = (double)atom_getlong(av + 3), dy = (double)atom_getlong(av + 4);
    if (atom_getlong(av + 2)) set_rect_xy(a, rb.x + rb.width + dx, rb.y + rb.height + dy);
    else set_rect_xy(a, rb.x + dx, rb.y + dy);
  } else if (is("replace")) {
    script_replace(x, ac, av);
  }
}
