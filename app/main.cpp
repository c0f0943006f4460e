/* zekruntime: starts the kernel and runs a message text file.  Until the
   application shell and the patcher model exist, the file builds its
   network through the "zekdemo" object: "zekdemo box <name> <box text>"
   makes a box by text and binds it to <name>, "zekdemo connect <from>
   <outlet> <to> <inlet>" joins two boxes; other lines are messages to
   named boxes. */
#include <cstdio>
#include <cstring>
#include <vector>

#include "builtins/midi/drivers/loopback.h"
#include "zek/zek.h"

#pragma GCC diagnostic ignored "-Wcast-function-type"

namespace {

struct Demo {
  t_object ob;
};

std::vector<t_object *> g_boxes;
std::vector<t_symbol *> g_names;

void demo_box(Demo *, t_symbol *, long ac, t_atom *av) {
  if (ac < 2 || av[0].a_type != ATOM_SYMBOL || av[1].a_type != ATOM_SYMBOL) {
    error("zekdemo: box needs a name and a box text");
    return;
  }
  t_object *x = (t_object *)typedmess(gensym("#N")->s_thing, av[1].a_w.w_sym, ac - 2, av + 2);
  if (!x) return; /* the creator has posted why */
  av[0].a_w.w_sym->s_thing = x;
  g_boxes.push_back(x);
  g_names.push_back(av[0].a_w.w_sym);
}

t_object *named_box(const t_atom *a) {
  if (a->a_type != ATOM_SYMBOL) return nullptr;
  for (size_t i = 0; i < g_names.size(); i++)
    if (g_names[i] == a->a_w.w_sym) return g_boxes[i];
  return nullptr;
}

void demo_connect(Demo *, t_symbol *, long ac, t_atom *av) {
  t_object *from = ac == 4 ? named_box(av) : nullptr;
  t_object *to = ac == 4 ? named_box(av + 2) : nullptr;
  if (!from || !to || av[1].a_type != ATOM_LONG || av[3].a_type != ATOM_LONG) {
    error("zekdemo: connect needs <from> <outlet> <to> <inlet>");
    return;
  }
  t_outlet *o = outlet_nth(from, av[1].a_w.w_long);
  t_object *in = (t_object *)inlet_nth(to, av[3].a_w.w_long);
  if (!o || !in || outlet_add(o, in) != 0) error("zekdemo: can't connect");
}

/* "zekdemo midi <selector> ..." reaches the MIDI system, as the
   application object's "midi" message will. */
void demo_midi(Demo *, t_symbol *, long ac, t_atom *av) {
  t_object *sm = gensym("#SM")->s_thing;
  if (sm && ac >= 1 && av[0].a_type == ATOM_SYMBOL) typedmess(sm, av[0].a_w.w_sym, ac - 1, av + 1);
}
void demo_midilist(Demo *) { sysmidi_listinfo(); }
/* One scheduler poll: queued MIDI packets reach the MIDI boxes. */
void demo_poll(Demo *) { sched_poll(); }

void demo_define(void *) {
  c_new(gensym("zekdemo"), nullptr, (short)sizeof(Demo), 0, 0);
  addmess((method)demo_box, "box", ATOM_VARIABLE, 0);
  addmess((method)demo_connect, "connect", ATOM_VARIABLE, 0);
  addmess((method)demo_midi, "midi", ATOM_VARIABLE, 0);
  addmess((method)demo_midilist, "midilist", 0);
  addmess((method)demo_poll, "poll", 0);
}

int run_file(const char *path) {
  FILE *f = fopen(path, "rb");
  if (!f) {
    error("%s: can't open", path);
    return 1;
  }
  std::vector<char> text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.insert(text.end(), buf, buf + n);
  fclose(f);
  t_binbuf *b = binbuf_new();
  char *data = text.data();
  if (!b || binbuf_text(b, &data, (long)text.size()) != 0) {
    error("%s: can't read", path);
    if (b) binbuf_free(b);
    return 1;
  }
  binbuf_eval(b, 0, nullptr, nullptr);
  binbuf_free(b);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  zek_kernel_init();
  /* until preferences exist, the demo enables the loopback driver itself:
     two ports each way, output echoed back as input */
  loopback_configure(2, 1);
  sched_midiinit();
  static t_messlist *demo_class;
  Demo *demo = (Demo *)obj_new(&demo_class, demo_define);
  gensym("zekdemo")->s_thing = &demo->ob;
  post("zekruntime: kernel started");
  t_common_symbols_slot *table = common_symbols_gettable();
  post("zekruntime: common-symbol table version %ld, %d symbols", (long)table[0].version,
       COMMON_SYMBOLS_COUNT);
  int rc = 0;
  for (int i = 1; i < argc; i++) rc |= run_file(argv[i]);
  for (size_t i = g_boxes.size(); i-- > 0;) {
    g_names[i]->s_thing = nullptr;
    freeobject(g_boxes[i]);
  }
  gensym("zekdemo")->s_thing = nullptr;
  freeobject(demo);
  sysmidi_stop();
  return rc;
}
