/* The MIDI system object bound to "#SM": the driver list, the input and
   output port lists with their abbreviations and offsets, the lookups the
   MIDI objects make, per-driver preference files and the port listing.
   Main thread, except sysmidi_sendbytes (main or timer thread) and the
   queue (sysmidi_queue.cpp).  Port lists are read without a lock; they
   change only on the main thread, inside the timer region. */
#include <strings.h>

#include <cstring>
#include <vector>

#include "builtins/midi/sysmidi_internal.h"
#include "builtins/nametab.h"
#include "kernel/objects/upcalls.h"
#include "zek/zek_midisetup.h"
#include "zek/zek_preferences.h"

// Start-up makes one t_sysmidi, binds it to its symbol and then looks for drivers; a driver that
// proves usable is set up, added to the list and has its preference file read back as messages to
// this object. Ports are records in two lists, inputs and outputs, and nearly all lookups are
// linear searches through find_port. Changes by message go through set_field or enable_port, which
// also notify an open set-up window. A port leaves by being marked and then swept by
// sysmidi_deletemarked, which warns its users before freeing it. Outgoing bytes go directly to the
// output function of the port's driver.
t_sysmidi *g_sysmidi;

namespace {

t_messlist *s_sysmidi_class;
// Ids start at 1, which leaves 0 free as the "no port" answer of sysmidi_abbrevtoid and
// sysmidi_parseport.
long g_nextid = 1;
short g_driverfolder;
// Bit 0 allows the ALSA driver; the loopback driver is tried whatever the value.
long g_builtins = 1;

struct Syms {
  t_symbol *sm, *md, *smdi, *mididriverinfo, *innum, *outnum, *createinport, *createoutport,
      *deleteinport, *deleteoutport, *setup, *openports, *portenable, *saveprefs, *setupdialog,
      *stop, *inportdeleted, *outportdeleted, *iterate, *driverselect, *midi, *coremidi,
      *infolist, *createport, *portabbrev, *portoffset;
};
// The initialisers are matched to the fields by position, so a symbol added to Syms must be added
// at the same place here.
Syms &syms() {
  static Syms s = {gensym("#SM"),          gensym("#MD"),           gensym("#SM_DI"),
                   gensym("mididriverinfo"), gensym("innum"),       gensym("outnum"),
                   gensym("createinport"), gensym("createoutport"), gensym("deleteinport"),
                   gensym("deleteoutport"), gensym("setup"),        gensym("openports"),
                   gensym("portenable"),   gensym("saveprefs"),     gensym("setupdialog"),
                   gensym("stop"),         gensym("inportdeleted"), gensym("outportdeleted"),
                   gensym("iterate"),      gensym("driverselect"),  gensym("midi"),
                   gensym("coremidi"),     gensym("infolist"),      gensym("createport"),
                   gensym("portabbrev"),   gensym("portoffset")};
  return s;
}

// Null before start-up and after a reset. count_of and port_at accept that, so lookups made then
// find nothing instead of failing.
t_linklist *list_of(short isinput) {
  if (!g_sysmidi) return nullptr;
  return isinput ? g_sysmidi->s_inports : g_sysmidi->s_outports;
}
long count_of(t_linklist *l) { return l ? linklist_getsize(l) : 0; }
t_midiportinfo *port_at(t_linklist *l, long i) {
  return l ? (t_midiportinfo *)linklist_getindex(l, i) : nullptr;
}
t_mididriver *driver_at(long i) {
  return g_sysmidi ? (t_mididriver *)linklist_getindex(g_sysmidi->s_drivers, i) : nullptr;
}
long driver_count() { return g_sysmidi ? count_of(g_sysmidi->s_drivers) : 0; }

template <class F>
t_midiportinfo *find_port(short isinput, F pred) {
  // Gives the first match in list order. The count is taken once, so the predicate must not add or
  // remove ports.
  t_linklist *l = list_of(isinput);
  for (long i = 0, n = count_of(l); i < n; i++)
    if (t_midiportinfo *p = port_at(l, i); p && pred(p)) return p;
  return nullptr;
}

// Compares symbol pointers, so the match is exact and case counts, unlike driver_named.
t_midiportinfo *port_named(t_symbol *name, short isinput) {
  return find_port(isinput, [name](t_midiportinfo *p) { return p->p_name == name; });
}

bool no_drivers() { return !g_sysmidi || driver_count() == 0; }

// Does nothing unless the set-up window is open.
void changed() {
  if (g_sysmidi && g_sysmidi->s_setupwindow && g_sysmidi->s_change) qelem_set(g_sysmidi->s_change);
}
void change_task(void *) {}

/* typed calls of driver methods found by name */
method driver_fn(t_object *d, t_symbol *s) { return d ? zgetfn(d, s) : nullptr; }

void port_free(t_midiportinfo *p) { sysmem_freeptr(p); }

/* ---- telling the objects of a deleted port ---------------------------- */

struct DeletedVisit {
  t_symbol *sel;
  t_midiportinfo *port;
};

// Objects with no method for the message are passed over.
long visit_object(void *arg, t_object *x) {
  DeletedVisit *v = (DeletedVisit *)arg;
  if (x) {
    method m = egetfn(x, v->sel);
    if (m) ((void (*)(t_object *, t_midiportinfo *))m)(x, v->port);
  }
  return 0;
}

// Second stage of the walk: sysmidi_deletemarked visits the patchers, and each patcher's own
// iterate method hands its objects to visit_object.
long visit_patcher(t_object *patcher, void *arg) {
  method it = patcher ? zgetfn(patcher, syms().iterate) : nullptr;
  long result = 0;
  if (it)
    ((void (*)(t_object *, long (*)(void *, t_object *), void *, long, long *))it)(
        patcher, visit_object, arg, 2, &result);
  return 0;
}

/* ---- messages ---------------------------------------------------------- */

void sm_autosetup(t_sysmidi *) {
  for (short in = 0; in < 2; in++) {
    t_linklist *l = list_of(in);
    for (long i = 0, n = count_of(l); i < n; i++) {
      t_midiportinfo *p = port_at(l, i);
      // The first 26 ports get the letters a to z as 1 to 26, later ones 0 for none. Offsets leave
      // 16 channels per port: the third port gets letter 3 and offset 32.
      p->p_abbrev = (int16_t)(i + 1 <= 26 ? i + 1 : 0);
      p->p_offset = (int16_t)(16 * i);
    }
  }
  zek::up::midisetup_invalidate();
}

void sm_revert(t_sysmidi *) { post("sysmidi: revert"); }

void sm_systemsetup(t_sysmidi *) {
  if (no_drivers()) return;
  for (long i = 0, n = driver_count(); i < n; i++) {
    t_object *d = &driver_at(i)->d_ob;
    if (method m = driver_fn(d, syms().setupdialog)) ((void (*)(t_object *))m)(d);
  }
}

void sm_setup_deferred(t_sysmidi *, t_symbol *, short, t_atom *) { sysmidi_setup(); }
// The window is not opened inside the message itself but from the low-priority queue.
void sm_open(t_sysmidi *x) { defer_low(x, (method)sm_setup_deferred, nullptr, 0, nullptr); }
void sm_pclose(t_sysmidi *x) { x->s_setupwindow = 0; }

// An unknown port is ignored silently, so a preference line for a device that is no longer there
// does no harm. Two ports may hold the same value; lookups then give the first.
void set_field(t_midiportinfo *p, bool abbrev, long value) {
  if (!p) return;
  if (abbrev) p->p_abbrev = (int16_t)value;
  else p->p_offset = (int16_t)value;
  changed();
}

// Here and in the three handlers below, "innum" selects the inputs and any other symbol the
// outputs.
void sm_abbrev(t_sysmidi *, t_symbol *which, long index, long value) {
  if (no_drivers()) return;
  set_field(sysmidi_indextoport(index, which == syms().innum), true, value);
}
void sm_offset(t_sysmidi *, t_symbol *which, long index, long value) {
  if (no_drivers()) return;
  set_field(sysmidi_indextoport(index, which == syms().innum), false, value);
}
void sm_portabbrev(t_sysmidi *, t_symbol *which, t_symbol *name, long value) {
  if (no_drivers()) return;
  set_field(port_named(name, which == syms().innum), true, value);
}
void sm_portoffset(t_sysmidi *, t_symbol *which, t_symbol *name, long value) {
  if (no_drivers()) return;
  set_field(port_named(name, which == syms().innum), false, value);
}

void enable_port(t_midiportinfo *p, long value) {
  if (!p) return;
  long prev = p->p_enabled;
  // The new state is stored before the driver is called; the driver gets the previous one as
  // argument and can tell whether anything changed.
  p->p_enabled = value ? 1 : 0;
  if (method m = driver_fn(p->p_driver, syms().portenable))
    ((void (*)(t_object *, t_midiportinfo *, long))m)(p->p_driver, p, prev);
  changed();
}

// The last argument counts the other way round from isinput elsewhere: 0, the default, means an
// input.
void sm_portenable(t_sysmidi *, t_symbol *name, long value, long isoutput) {
  if (no_drivers()) return;
  enable_port(port_named(name, isoutput ? 0 : 1), value);
}
void sm_enable(t_sysmidi *, long index, long value) {
  if (no_drivers()) return;
  enable_port(sysmidi_indextoport(index, 1), value);
}
void sm_outenable(t_sysmidi *, long index, long value) {
  if (no_drivers()) return;
  enable_port(sysmidi_indextoport(index, 0), value);
}
void sm_driverselect(t_sysmidi *, t_symbol *) {}

t_mididriver *driver_named(t_symbol *name) {
  for (long i = 0, n = driver_count(); i < n; i++) {
    t_mididriver *d = driver_at(i);
    if (d && d->d_name && name && strcasecmp(d->d_name->s_name, name->s_name) == 0) return d;
  }
  return nullptr;
}

/* The first atom of a port message names the port. */
bool port_name_given(t_symbol *s, long ac, t_atom *av) {
  if (ac < 1) post("sysmidi: %s: missing arguments", s->s_name);
  else if (av[0].a_type != ATOM_SYMBOL) post("sysmidi: %s: bad arguments", s->s_name);
  else return true;
  return false;
}

/* quiet: a port that already exists is no error (preference lines) */
void create_port(t_symbol *s, long ac, t_atom *av, t_mididriver *preferred, bool quiet) {
  if (!port_name_given(s, ac, av)) return;
  // Both creation messages come here, and the selector alone tells the direction. It is also the
  // name of the driver method called at the end.
  short isinput = s == syms().createinport;
  if (port_named(av[0].a_w.w_sym, isinput)) {
    if (!quiet) post("sysmidi: %s: port %s already exists", s->s_name, av[0].a_w.w_sym->s_name);
    return;
  }
  // A driver named in the message comes first, then the preferred one, then "coremidi". A named
  // driver that is not loaded is an error; there is no fallback from it.
  t_symbol *dname = ac >= 2 && av[1].a_type == ATOM_SYMBOL ? av[1].a_w.w_sym : syms().coremidi;
  t_mididriver *d = ac >= 2 && av[1].a_type == ATOM_SYMBOL ? driver_named(dname)
                    : preferred                            ? preferred
                                                           : driver_named(dname);
  if (!d) {
    post("sysmidi: %s: no driver %s", s->s_name, dname->s_name);
    return;
  }
  if (!zgetfn(&d->d_ob, s)) {
    post("sysmidi: %s: %s does not support dynamic port creation", s->s_name, d->d_name->s_name);
    return;
  }
  typedmess(&d->d_ob, s, ac, av);
}

void sm_createport_msg(t_sysmidi *, t_symbol *s, long ac, t_atom *av) {
  create_port(s, ac, av, nullptr, false);
}

/* The line written for a port created by message: "createport innum
   name" re-creates it through the driver whose file is being read. */
void sm_createport(t_sysmidi *, t_symbol *, long ac, t_atom *av) {
  if (ac < 2 || av[0].a_type != ATOM_SYMBOL || av[1].a_type != ATOM_SYMBOL) {
    post("sysmidi: createport: bad arguments");
    return;
  }
  // Turns the saved form into the live one: "createport innum Foo" becomes "createinport Foo",
  // with the first atom dropped.
  t_symbol *sel = av[0].a_w.w_sym == syms().innum ? syms().createinport : syms().createoutport;
  // This symbol is bound while sysmidi_restoreprefs reads a file. At other times no driver
  // matches, d stays null and create_port falls back on "coremidi".
  t_object *bound = syms().md->s_thing;
  t_mididriver *d = nullptr;
  for (long i = 0, n = driver_count(); i < n; i++)
    if (&driver_at(i)->d_ob == bound) d = driver_at(i);
  create_port(sel, ac - 1, av + 1, d, true);
}

void sm_deleteport(t_sysmidi *, t_symbol *s, long ac, t_atom *av) {
  if (!port_name_given(s, ac, av)) return;
  short isinput = s == syms().deleteinport;
  t_midiportinfo *p = port_named(av[0].a_w.w_sym, isinput);
  if (!p) {
    post("sysmidi: %s: no port %s", s->s_name, av[0].a_w.w_sym->s_name);
    return;
  }
  // The driver has the last word: the port goes only if the driver has a method for the message
  // and sets result.
  method m = driver_fn(p->p_driver, s);
  if (!m) {
    post("sysmidi: %s: driver doesn't delete ports", s->s_name);
    return;
  }
  short result = 0;
  ((void (*)(t_object *, t_midiportinfo *, short, short *))m)(p->p_driver, p, isinput, &result);
  if (result) {
    // Marking and sweeping, instead of freeing here, sends this through the same steps as any
    // other removal.
    p->p_deletemark = 1;
    sysmidi_deletemarked(isinput);
  } else {
    post("sysmidi: %s: port %s cannot be deleted", s->s_name, av[0].a_w.w_sym->s_name);
  }
}

void driver_deferred(t_object *d, t_symbol *s, short ac, t_atom *av) {
  // The method is looked up again because this runs later than the check in sm_driver.
  if (method m = zgetfn(d, s); m) typedmess(d, s, ac, av);
}

void sm_driver(t_sysmidi *, t_symbol *, long ac, t_atom *av) {
  // Ports are opened first, so "driver" with no arguments serves to open them.
  sysmidi_openports();
  if (ac < 1) return;
  if (av[0].a_type != ATOM_SYMBOL) {
    post("sysmidi_driver: bad message");
    return;
  }
  t_symbol *sel = av[0].a_w.w_sym;
  // The message goes to all drivers that have a method of that name, without the leading selector
  // atom.
  for (long i = 0, n = driver_count(); i < n; i++) {
    t_object *d = &driver_at(i)->d_ob;
    if (zgetfn(d, sel)) defer(d, (method)driver_deferred, sel, (short)(ac - 1), av + 1);
  }
}

void portinfo(t_symbol *s, t_symbol *name, t_symbol *receiver, short isinput) {
  t_midiportinfo *p = port_named(name, isinput);
  if (!p) {
    post("sysmidi: %s: no port %s", s->s_name, name ? name->s_name : "");
    return;
  }
  t_object *to = receiver ? receiver->s_thing : nullptr;
  // With nothing bound to the receiver symbol there is nobody to answer, and the request ends
  // quietly.
  if (!to) return;
  t_atom av[7];
  // The order of the seven atoms is what receivers of "infolist" rely on: name, driver name, id,
  // abbreviation, offset, enabled, dynamic.
  atom_setsym(av + 0, p->p_name);
  t_mididriver *d = (t_mididriver *)p->p_driver;
  atom_setsym(av + 1, d && d->d_name ? d->d_name : ps_nothing);
  atom_setlong(av + 2, p->p_id);
  atom_setlong(av + 3, p->p_abbrev);
  atom_setlong(av + 4, p->p_offset);
  atom_setlong(av + 5, p->p_enabled);
  atom_setlong(av + 6, p->p_dynamic);
  typedmess(to, syms().infolist, 7, av);
}
void sm_inportinfo(t_sysmidi *, t_symbol *name, t_symbol *receiver) {
  portinfo(gensym("inportinfo"), name, receiver, 1);
}
void sm_outportinfo(t_sysmidi *, t_symbol *name, t_symbol *receiver) {
  portinfo(gensym("outportinfo"), name, receiver, 0);
}
// Callers get the live list, not a copy, so they must neither free it nor keep it past a reset.
t_linklist *sm_getinports(t_sysmidi *x) { return x->s_inports; }
t_linklist *sm_getoutports(t_sysmidi *x) { return x->s_outports; }
long sm_adddriver(t_sysmidi *x, t_object *driver) { return sysmidi_adddriver(&x->ob, driver); }

void sysmidi_define(void *) {
  c_new(gensym("sysmidi"), nullptr, (short)sizeof(t_sysmidi), 0, 1);
  addmess((method)sm_autosetup, "autosetup", 0);
  addmess((method)sm_revert, "revert", 0);
  addmess((method)sm_systemsetup, "systemsetup", 0);
  addmess((method)sm_open, "open", 0);
  addmess((method)sm_pclose, "pclose", ATOM_UNTYPED, 0);
  addmess((method)sm_abbrev, "abbrev", ATOM_SYMBOL, ATOM_LONG, ATOM_LONG, 0);
  addmess((method)sm_offset, "offset", ATOM_SYMBOL, ATOM_LONG, ATOM_LONG, 0);
  addmess((method)sm_portabbrev, "portabbrev", ATOM_SYMBOL, ATOM_SYMBOL, ATOM_LONG, 0);
  addmess((method)sm_portoffset, "portoffset", ATOM_SYMBOL, ATOM_SYMBOL, ATOM_LONG, 0);
  addmess((method)sm_portenable, "portenable", ATOM_SYMBOL, ATOM_LONG, ATOM_LONG_DEFAULT, 0);
  addmess((method)sm_enable, "enable", ATOM_LONG, ATOM_LONG, 0);
  addmess((method)sm_outenable, "outenable", ATOM_LONG, ATOM_LONG, 0);
  addmess((method)sm_driverselect, "driverselect", ATOM_SYMBOL_DEFAULT, 0);
  addmess((method)sm_createport_msg, "createinport", ATOM_VARIABLE, 0);
  addmess((method)sm_createport_msg, "createoutport", ATOM_VARIABLE, 0);
  addmess((method)sm_createport, "createport", ATOM_VARIABLE, 0);
  addmess((method)sm_deleteport, "deleteinport", ATOM_VARIABLE, 0);
  addmess((method)sm_deleteport, "deleteoutport", ATOM_VARIABLE, 0);
  addmess((method)sm_driver, "driver", ATOM_VARIABLE, 0);
  addmess((method)sm_inportinfo, "inportinfo", ATOM_SYMBOL, ATOM_SYMBOL, 0);
  addmess((method)sm_outportinfo, "outportinfo", ATOM_SYMBOL, ATOM_SYMBOL, 0);
  addmess((method)sm_getinports, "getinports", ATOM_UNTYPED, 0);
  addmess((method)sm_getoutports, "getoutports", ATOM_UNTYPED, 0);
  addmess((method)sm_adddriver, "adddriver", ATOM_UNTYPED, 0);
}

/* Trying a driver object once made: "mididriverinfo" must set usable. */
long accept_made(t_sysmidi *x, t_object *d) {
  // Takes over the object: it either ends up in the driver list or is freed here with -1 returned.
  if (!d) return -1;
  method info = zgetfn(d, syms().mididriverinfo);
  if (!info) {
    freeobject(d);
    return -1;
  }
  ((void (*)(t_object *))info)(d);
  if (!((t_mididriver *)d)->d_usable) {
    freeobject(d);
    return -1;
  }
  return sysmidi_adddriver(&x->ob, d);
}

long try_builtin(t_sysmidi *x, t_object *(*make)(void)) {
  t_symbol *di = syms().smdi;
  // The instance is bound to this symbol just while the driver is being made, so its constructor
  // can find the object it belongs to.
  di->s_thing = &x->ob;
  t_object *d = make();
  di->s_thing = nullptr;
  return accept_made(x, d);
}

bool plugin_type(uint32_t t) {
  return t == ZEK_FOURCC('?', '?', '?', '?') || t == ZEK_FOURCC('i', 'L', 'a', 'F') ||
         t == ZEK_FOURCC('A', 'A', 'x', 'L') || t == ZEK_FOURCC('i', 'L', 'a', 'X');
}

}  // namespace

/* ---- start-up and shutdown ---------------------------------------------- */

extern "C" void sysmidi_init(void) {
  // A second call changes nothing.
  if (g_sysmidi) return;
  (void)syms();
  t_sysmidi *x = (t_sysmidi *)obj_new(&s_sysmidi_class, sysmidi_define);
  if (!x) return;
  x->s_inchans = x->s_outchans = 16;
  x->s_drivers = linklist_new();
  x->s_inports = linklist_new();
  x->s_outports = linklist_new();
  /* the lists hold references: ports and drivers are freed here */
  linklist_flags(x->s_drivers, 1);
  linklist_flags(x->s_inports, 2);
  linklist_flags(x->s_outports, 2);
  x->s_change = qelem_new(x, (method)change_task);
  midiqueue_init(&x->s_queue, SYSMIDI_QUEUE_LENGTH);
  // Must come before drivers are tried: list_of and sysmidi_createport work through this pointer,
  // and preference lines are sent to the symbol bound next.
  g_sysmidi = x;
  syms().sm->s_thing = &x->ob;

  short path = 0;
  if (path_sysnameinpath("mididrivers", &path) == 0)
    sysmidi_tryfolder(&x->ob, path);
  // Three attempts in order, each made only while no driver is loaded: the "mididrivers" folder,
  // the folder where a "coremidi" file is found, then the built-in drivers.
  if (driver_count() == 0) {
    char name[256] = "coremidi";
    uint32_t types[8];
    short ntypes = 0;
    typelist_make(types, 2, &ntypes);
    uint32_t type = 0;
    if (locatefile_extended(name, &path, &type, types, ntypes) == 0) sysmidi_tryfolder(&x->ob, path);
  }
  /* the built-in drivers stand in for a driver folder */
  if (driver_count() == 0) {
    if (g_builtins & 1) try_builtin(x, alsamidi_make);
    try_builtin(x, loopback_make);
  }
  if (driver_count() == 0) {
    // The object stays in place without drivers; lookups find no ports and the channel counts set
    // above remain 16.
    error("No midi driver folder or default driver");
    return;
  }
  // sysmidi_copysupport copies the driver bundles from this folder.
  g_driverfolder = path;
  // Sixteen channels per port, so three inputs give 48.
  x->s_inchans = (int16_t)(16 * count_of(x->s_inports));
  x->s_outchans = (int16_t)(16 * count_of(x->s_outports));
  appbuilder_register(gensym("midisupport"), (method)sysmidi_copysupport);
}

/* The application builder's handler: the loaded drivers' bundles go into
   a "mididrivers" folder of the built application. */
extern "C" void sysmidi_copysupport(short path) {
  if (!g_sysmidi) {
    post("sysmidi_copysupport: sysmidi not initialized.");
    return;
  }
  short dest = 0;
  if (path_createfolder(path, "mididrivers", &dest) != 0)
    return;
  for (long i = 0, n = driver_count(); i < n; i++) {
    // The bundle's file name is built from the driver's class name plus the suffix.
    char name[ZEK_FILENAME_CHARS];
    const char suffix[] = ".qzo";
    /* room kept for the suffix; a name without it names no bundle */
    bool fits = nametab_filename_sized(name, sizeof name - strlen(suffix), object_classname(driver_at(i))) >= 0;
    if (fits) strcat(name, suffix);
    if (!fits || path_copyfolder(g_driverfolder, dest, name, 0, nullptr) != 0)
      post("sysmidi_copysupport: unable to copy midi driver.");
  }
}

extern "C" void sysmidi_stop(void) {
  if (!g_sysmidi) return;
  // Saved before the drivers stop, while their ports are still listed. Nothing is freed here;
  // sysmidi_reset does that.
  sysmidi_saveprefs();
  for (long i = 0, n = driver_count(); i < n; i++) {
    t_object *d = &driver_at(i)->d_ob;
    if (method m = driver_fn(d, syms().stop)) ((void (*)(t_object *))m)(d);
  }
}

// Takes things down in the order of their use: drivers are stopped, ports removed while their
// drivers still exist, drivers freed, and the lists, queue and object go last.
extern "C" void sysmidi_reset(void) {
  t_sysmidi *x = g_sysmidi;
  if (!x) return;
  for (long i = 0, n = driver_count(); i < n; i++) {
    t_object *d = &driver_at(i)->d_ob;
    if (method m = driver_fn(d, syms().stop)) ((void (*)(t_object *))m)(d);
  }
  for (short in = 0; in < 2; in++) {
    t_linklist *l = list_of(in);
    // Each round marks the first port and sweeps it out, so the list shrinks until it is empty.
    while (count_of(l) > 0) {
      t_midiportinfo *p = port_at(l, 0);
      p->p_deletemark = 1;
      sysmidi_deletemarked(in);
    }
  }
  while (driver_count() > 0) {
    t_object *d = &driver_at(0)->d_ob;
    // Taken off the list before it is freed, so the list never holds a dead driver.
    linklist_chuckindex(x->s_drivers, 0);
    freeobject(d);
  }
  syms().sm->s_thing = nullptr;
  // Cleared only now because sysmidi_deletemarked needs it for the queue; the rest works from the
  // local pointer.
  g_sysmidi = nullptr;
  midiqueue_free(&x->s_queue);
  linklist_chuck(x->s_drivers);
  linklist_chuck(x->s_inports);
  linklist_chuck(x->s_outports);
  qelem_free(x->s_change);
  freeobject(x);
  g_nextid = 1;
}

// sysmidi_init reads the flags, so they must be set before it to have an effect.
extern "C" void sysmidi_setbuiltins(long flags) { g_builtins = flags; }

extern "C" long sysmidi_usingdriver(void) { return driver_count() > 0 ? 1 : 0; }
extern "C" long sysmidi_hasdriver(void) { return sysmidi_usingdriver(); }
extern "C" t_object *sysmidi_getinstance(void) { return g_sysmidi ? &g_sysmidi->ob : nullptr; }

extern "C" void sysmidi_openports(void) {
  if (!g_sysmidi || g_sysmidi->s_opened) return;
  // Set before the drivers are called, so the ports are opened once even if a driver's method
  // leads back here.
  g_sysmidi->s_opened = 1;
  for (long i = 0, n = driver_count(); i < n; i++) {
    t_object *d = &driver_at(i)->d_ob;
    if (method m = driver_fn(d, syms().openports)) ((void (*)(t_object *))m)(d);
  }
}

// Returns 0 once the folder could be read, even if no driver in it was accepted; sysmidi_init
// therefore checks the driver count.
extern "C" long sysmidi_tryfolder(t_object *instance, short path) {
  t_folderstate *f = path_openfolder(path);
  if (!f) return -1;
  uint32_t type;
  char name[512];
  while (path_foldernextfile(f, &type, name, 0))
    if (plugin_type(type)) sysmidi_trydriver(instance, type, path, name);
  path_closefolder(f);
  return 0;
}

extern "C" long sysmidi_trydriver(t_object *instance, uint32_t type, short path, const char *name) {
  if (!instance || !name) return -1;
  // The loader is told the file's type and folder first, so that making an instance by name can
  // find the file.
  zek::up::loader_setpath((long)type, path);
  t_symbol *di = syms().smdi;
  di->s_thing = instance;
  t_object *d = (t_object *)newinstance(gensym(name), 0, nullptr);
  di->s_thing = nullptr;
  return accept_made((t_sysmidi *)instance, d);
}

extern "C" long sysmidi_adddriver(t_object *instance, t_object *driver) {
  t_sysmidi *x = (t_sysmidi *)instance;
  if (!x || !driver) return -1;
  // The driver's set-up comes before its preferences because ports it creates here must exist when
  // the saved letters, offsets and states are applied by name.
  if (method m = getfn(driver, syms().setup)) ((void (*)(t_object *, t_object *))m)(driver, instance);
  // Must precede the preferences as well: with an empty driver list the port messages return at
  // once, and "createport" finds its driver by walking this list.
  linklist_append(x->s_drivers, driver);
  sysmidi_restoreprefs(instance, driver);
  return 0;
}

/* ---- preference files ---------------------------------------------------- */

extern "C" void sysmidi_restoreprefs(t_object *, t_object *driver) {
  t_mididriver *d = (t_mididriver *)driver;
  if (!d || !d->d_name) return;
  t_symbol *md = syms().md;
  // Bound for the length of the read, so that lines in the file reach this driver and
  // sm_createport knows whose file it is.
  md->s_thing = driver;
  char name[512];
  snprintf(name, sizeof name, "midi@%s.txt", d->d_name->s_name);
  // The older common file name is tried for "coremidi" alone, and only when its own file could not
  // be read.
  if (zek::up::textpreferences_read(name, 0, 0) != 0 && strcmp(d->d_name->s_name, "coremidi") == 0)
    zek::up::textpreferences_read("zekmidiprefs.txt", 0, 0);
  md->s_thing = nullptr;
}

extern "C" void sysmidi_prefslines(t_object *driver, t_binbuf *b) {
  if (!driver || !b) return;
  binbuf_vinsert(b, "ssss", gensym("zek"), syms().midi, syms().driverselect, ps_nothing);
  for (short in = 1; in >= 0; in--) {
    t_linklist *l = list_of(in);
    t_symbol *which = in ? syms().innum : syms().outnum;
    for (long i = 0, n = count_of(l); i < n; i++) {
      t_midiportinfo *p = port_at(l, i);
      // Ports of other drivers, and those not flagged to persist, are left out.
      if (p->p_driver != driver || !p->p_persist) continue;
      // The line that creates a port must precede those that set its fields, since they look it up
      // by name when the file is read back.
      if (p->p_dynamic) binbuf_vinsert(b, "ssss", syms().sm, syms().createport, which, p->p_name);
      binbuf_vinsert(b, "ssssl", syms().sm, syms().portabbrev, which, p->p_name, (long)p->p_abbrev);
      binbuf_vinsert(b, "ssssl", syms().sm, syms().portoffset, which, p->p_name, (long)p->p_offset);
      binbuf_vinsert(b, "sssll", syms().sm, syms().portenable, p->p_name, (long)p->p_enabled,
                     (long)(in ? 0 : 1));
    }
  }
  // Lines of the driver's own come last, after those for its ports.
  if (method m = zgetfn(driver, syms().saveprefs))
    ((void (*)(t_object *, t_symbol *, t_binbuf *))m)(driver, syms().md, b);
}

extern "C" void sysmidi_savedriverprefs(t_object *driver, t_object *) {
  t_mididriver *d = (t_mididriver *)driver;
  short path = 0;
  if (!d || !d->d_name) return;
  // The folder is found before the buffer is opened, so a failure here leaves nothing to close.
  if (zek::up::preferences_path("", 0, &path) != 0) return;
  t_binbuf *b = zek::up::textpreferences_open();
  if (!b) return;
  sysmidi_prefslines(driver, b);
  char name[512];
  snprintf(name, sizeof name, "midi@%s.txt", d->d_name->s_name);
  zek::up::textpreferences_close(b, name, path);
}

extern "C" void sysmidi_saveprefs(void) {
  for (long i = 0, n = driver_count(); i < n; i++)
    sysmidi_savedriverprefs(&driver_at(i)->d_ob, sysmidi_getinstance());
}

/* ---- ports ---------------------------------------------------------------- */

extern "C" long sysmidi_uniqueid(void) { return g_nextid++; }

extern "C" t_midiportinfo *sysmidi_createport(short id, long refnum, t_symbol *name,
                                              t_object *driver, short isinput, long flags) {
  if (!g_sysmidi) return nullptr;
  // Cleared memory means a new port starts with no letter, offset 0 and no delete mark.
  t_midiportinfo *p = (t_midiportinfo *)sysmem_newptrclear(sizeof(t_midiportinfo));
  if (!p) return nullptr;
  p->p_name = name;
  p->p_driver = driver;
  p->p_refnum = (int32_t)refnum;
  p->p_id = id;
  p->p_enabled = flags & SYSMIDI_PORT_ENABLED ? 1 : 0;
  p->p_dynamic = flags & SYSMIDI_PORT_DYNAMIC ? 1 : 0;
  p->p_persist = flags & SYSMIDI_PORT_PERSIST ? 1 : 0;
  p->p_parse.p_minus1 = -1;
  critical_enter(nullptr);
  // Appended after its fields are filled, so readers of the list never meet a half-made port. The
  // record then belongs to the list; callers must drop the pointer once the port is deleted.
  linklist_append(list_of(isinput), p);
  critical_exit(nullptr);
  return p;
}

extern "C" void sysmidi_deletemarked(short isinput) {
  t_linklist *l = list_of(isinput);
  if (!l) return;
  for (;;) {
    // Searches from the start each round, because the port found before has gone and the objects
    // told about it have run code of their own.
    t_midiportinfo *p = find_port(isinput, [](t_midiportinfo *q) { return q->p_deletemark != 0; });
    if (!p) break;
    /* the window's row goes before the record it shows */
    zek::up::midisetup_portdeleted(p, isinput);
    /* the dispatch (overdrive: the timer thread, inside this region) must
       not see the port while it goes */
    critical_enter(nullptr);
    linklist_chuckobject(l, p);
    // Queued events for this port would otherwise point at freed memory.
    midiqueue_dropport(&g_sysmidi->s_queue, p);
    // Objects in patchers are told through their own methods and the MIDI objects through the call
    // below. Both still get a valid record, which is freed after the last of them.
    DeletedVisit v{isinput ? syms().inportdeleted : syms().outportdeleted, p};
    patcher_eachdo(visit_patcher, &v);
    midiobjects_portdeleted(p, isinput);
    critical_exit(nullptr);
    changed();
    port_free(p);
  }
}

extern "C" void sysmidi_iterate(void (*fn)(t_midiportinfo *, void *), void *arg, short isinput) {
  t_linklist *l = list_of(isinput);
  if (!fn) return;
  // The count is fixed at the start, so fn must not create or delete ports.
  for (long i = 0, n = count_of(l); i < n; i++) fn(port_at(l, i), arg);
}

extern "C" t_midiportinfo *sysmidi_idtoport(long id, short isinput) {
  return find_port(isinput, [id](t_midiportinfo *p) { return p->p_id == id; });
}
extern "C" t_midiportinfo *sysmidi_data1toport(long datum, short isinput) {
  return find_port(isinput, [datum](t_midiportinfo *p) { return p->p_data1 == datum; });
}
extern "C" t_symbol *sysmidi_indextoname(long index, short isinput) {
  t_midiportinfo *p = sysmidi_indextoport(index, isinput);
  return p ? p->p_name : nullptr;
}
// Before start-up this answers 1, not 0, in line with the 16 channels that sysmidi_inchans gives
// then.
extern "C" short sysmidi_numinports(void) { return g_sysmidi ? (short)count_of(g_sysmidi->s_inports) : 1; }
extern "C" short sysmidi_numoutports(void) { return g_sysmidi ? (short)count_of(g_sysmidi->s_outports) : 1; }

// An index outside the list, negative ones included, gives null, so callers need no check of their
// own.
extern "C" t_midiportinfo *sysmidi_indextoport(long index, short isinput) {
  t_linklist *l = list_of(isinput);
  return index >= 0 && index < count_of(l) ? port_at(l, index) : nullptr;
}
extern "C" t_midiportinfo *sysmidi_nametoport(t_object *, t_symbol *name, short isinput) {
  return port_named(name, isinput);
}
// Takes a number, 1 for a to 26 for z. Since 0 means "no letter", asking for 0 gives the first
// port without one.
extern "C" t_midiportinfo *sysmidi_abbrevtoport(long letter, short isinput) {
  return find_port(isinput, [letter](t_midiportinfo *p) { return p->p_abbrev == letter; });
}
extern "C" long sysmidi_abbrevtoid(long letter, short isinput) {
  t_midiportinfo *p = sysmidi_abbrevtoport(letter, isinput);
  return p ? p->p_id : 0;
}
extern "C" t_midiportinfo *sysmidi_offsettoport(long offset, short isinput) {
  return find_port(isinput, [offset](t_midiportinfo *p) { return p->p_offset == offset; });
}
// An unknown id gives 0, the same answer as for a port whose offset is 0; use sysmidi_idtoport
// where the difference matters.
extern "C" long sysmidi_idtooffset(long id, short isinput) {
  t_midiportinfo *p = sysmidi_idtoport(id, isinput);
  return p ? p->p_offset : 0;
}
extern "C" long sysmidi_porttoindex(t_midiportinfo *port, short isinput) {
  t_linklist *l = list_of(isinput);
  for (long i = 0, n = count_of(l); i < n; i++)
    if (port_at(l, i) == port) return i;
  return -1;
}
extern "C" long sysmidi_inchans(void) { return g_sysmidi ? 16 * count_of(g_sysmidi->s_inports) : 16; }
extern "C" long sysmidi_outchans(void) { return g_sysmidi ? 16 * count_of(g_sysmidi->s_outports) : 16; }

// Always tries to give a usable id: the port of that name, else the port of that letter, else the
// first port. Only found tells a real match from the default; 0 comes back when there is no port
// at all.
extern "C" long sysmidi_parseport(t_symbol *s, short isinput, long *abbrev, long *found) {
  if (abbrev) *abbrev = 0;
  if (found) *found = 0;
  if (!g_sysmidi || !s) return 0;
  t_midiportinfo *p = port_named(s, isinput);
  // Only a one-character name is read as a letter: "c" is 99, minus 96 gives 3. As the name is
  // tried first, a port actually called "c" wins over the port with that letter.
  if (!p && s->s_name[0] && !s->s_name[1]) p = sysmidi_abbrevtoport(s->s_name[0] - 96, isinput);
  if (p) {
    if (abbrev) *abbrev = p->p_abbrev;
    if (found) *found = 1;
    return p->p_id;
  }
  t_midiportinfo *first = sysmidi_indextoport(0, isinput);
  return first ? first->p_id : 0;
}

extern "C" void sysmidi_sendbytes(t_midiportinfo *port, long count, long b1, long b2, long b3) {
  // The port is used without a lookup, so it must still be alive. A driver without an output
  // function drops the bytes, and p_enabled is not consulted here.
  if (!g_sysmidi || !port || !port->p_driver) return;
  t_mididriver *d = (t_mididriver *)port->p_driver;
  if (d->d_output) d->d_output(port->p_driver, port, (int32_t)count, (int32_t)b1, (int32_t)b2, (int32_t)b3);
}

/* ---- the port menu and the listing ----------------------------------------- */

namespace {
// Returns 1 when a choice was made and 0 otherwise, with *port then unchanged. A null *port coming
// back with 1 means all devices.
long portdialog(long flags, t_midiportinfo **port, short isinput) {
  t_linklist *l = list_of(isinput);
  long n = count_of(l);
  if (!g_sysmidi || n == 0 || !port) return 0;
  std::vector<const char *> items;
  // Menu items count from 1. With the "All Devices" entry, item 1 is that entry, item 2 the
  // separator, and ports begin at 3, so item 4 is the port at index 1.
  long first = 1;
  if (!(flags & 1)) {
    items.push_back("All Devices by Channel");
    items.push_back(nullptr);
    first = 3;
  }
  for (long i = 0; i < n; i++) items.push_back(port_at(l, i)->p_name->s_name);
  long index = *port ? sysmidi_porttoindex(*port, isinput) : -1;
  long mx = 0, my = 0;
  jmouse_getposition_global(&mx, &my);
  // Rows to move the menu up by, 12 units each, to bring the current entry near the mouse.
  long k = (flags & 1) ? index : (index >= 0 ? index + 1 : 0);
  long chosen = zek::up::popup_choice(items.data(), (long)items.size(), index >= 0 ? index + first : 1, my - 12 * k,
                                      mx - 50);
  // Zero or less means the menu was closed without a choice.
  if (chosen <= 0) return 0;
  if (!(flags & 1) && chosen == 1) *port = nullptr;
  else if (chosen >= first && chosen < first + n) *port = port_at(l, chosen - first);
  else return 0;
  return 1;
}

void list_ports(short isinput) {
  t_linklist *l = list_of(isinput);
  for (long i = 0, n = count_of(l); i < n; i++) {
    t_midiportinfo *p = port_at(l, i);
    t_mididriver *d = (t_mididriver *)p->p_driver;
    // 3 is shown as "c"; values outside 1 to 26 have no letter and show as "-".
    char letter = p->p_abbrev >= 1 && p->p_abbrev <= 26 ? (char)('a' + p->p_abbrev - 1) : '-';
    post(" %ld -- %s (%s) %c %ld %ld %ld", i + 1, p->p_name ? p->p_name->s_name : "",
         d && d->d_name ? d->d_name->s_name : "", letter, (long)p->p_refnum, (long)p->p_id,
         (long)p->p_offset);
  }
}
}  // namespace

extern "C" long sysmidi_inputdialog(t_symbol *, long flags, t_midiportinfo **port) {
  return portdialog(flags, port, 1);
}
extern "C" long sysmidi_outputdialog(t_symbol *, long flags, t_midiportinfo **port) {
  return portdialog(flags, port, 0);
}

extern "C" void sysmidi_listinfo(void) {
  if (!g_sysmidi) return;
  post("input ports");
  list_ports(1);
  post("output ports");
  list_ports(0);
}

extern "C" void sysmidi_setup(void) {
  if (!g_sysmidi) return;
  // Set before the window is shown, so port changes from here on are reported to it until "pclose"
  // clears the flag.
  g_sysmidi->s_setupwindow = 1;
  zek::up::midisetup_show();
}
