/* The program's names, read once at start-up, and the about box: a small
   locked patcher with the version text over a picture, one at a time.
   Names longer than their buffers are cut at a character boundary.
   Main thread. */
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/program_path.h"
#include "app/shell.h"
#include "app/shell_text.h"
#include "zek/zek_filewatch.h"
#include "zek/zek_jdesktop.h"

namespace {

enum { APPFILENAME_BYTES = 512, APPNAME_BYTES = 256, ABOUT_WIDTH = 570, ABOUT_HEIGHT = 486 };

char s_appfilename[APPFILENAME_BYTES];
char s_appname[APPNAME_BYTES];
std::string s_shortversion;
bool s_acquired;
bool s_besideprogram; /* no bundle: the version is read when the about box is first made */

struct t_sysabout {
  t_object ob;
  t_object *patcher;
};

t_class *s_sysabout_class;
t_sysabout *s_sysabout;

std::string dict_string(t_dictionary *d, const char *key) {
  t_symbol *s = nullptr;
  if (!d || dictionary_getsym(d, gensym(key), &s) != 0 || !s) return std::string();
  return s->s_name;
}

std::string last_component(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

/* The program's own file when it is not inside a bundle. */
std::string executable_path() { return zek::program_file(); }

/* Outside a bundle the program's version lies in the Info.plist beside it
   (read after start-up: a plist is read into a dictionary of the kernel). */
std::string version_beside_program() {
  std::string plist = zek::program_folder() + "/Info.plist";
  FILE *f = fopen(plist.c_str(), "rb");
  if (!f) return std::string();
  std::string text;
  char buf[4096];
  size_t n;
  while (text.size() < (1u << 20) && (n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  fclose(f);
  t_dictionary *info = zekbundle_parseplist(text.data(), (long)text.size());
  std::string v = dict_string(info, "CFBundleShortVersionString");
  if (info) object_free(info);
  return v;
}

void sysabout_notify(t_sysabout *x, t_symbol *, t_symbol *msg, void *sender, void *) {
  if (msg == gensym("free") && sender == x->patcher) x->patcher = nullptr;
}

long sysabout_updatecommand(t_sysabout *, t_symbol *) { return 1; }

void sysabout_initclass() {
  if (s_sysabout_class) return;
  t_class *c = class_new("sysabout", nullptr, nullptr, sizeof(t_sysabout), nullptr, 0);
  if (!c) return;
  class_addmethod(c, (method)sysabout_notify, "notify", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)sysabout_updatecommand, "updatecommand", ATOM_UNTYPED, 0);
  class_register(gensym("nobox"), c);
  s_sysabout_class = c;
}

void window_flag(t_object *p, const char *flag) {
  t_atom av[2];
  atom_setsym(av, gensym("flags"));
  atom_setsym(av + 1, gensym(flag));
  typedmess(p, gensym("window"), 2, av);
}

t_object *make_about_patcher(t_sysabout *x) {
  t_rect display = {0, 0, 0, 0};
  jmonitor_getdisplayrect(0, 0, &display);
  double left = 0.5 * display.width + display.x - ABOUT_WIDTH / 2;
  double top = 0.5 * display.height + display.y - ABOUT_HEIGHT / 2;
  char text[256];
  snprintf(text, sizeof text, "@defrect %.6f %.6f %.6f %.6f @presentation 0 @noedit 1 @toolbarid \"\"", left, top,
           (double)ABOUT_WIDTH, (double)ABOUT_HEIGHT);
  long ac = 0;
  t_atom *av = nullptr;
  atom_setparse(&ac, &av, text);
  t_dictionary *d = dictionary_new();
  if (!d) {
    sysmem_freeptr(av);
    return nullptr;
  }
  attr_args_dictionary(d, (short)ac, av);
  sysmem_freeptr(av);
  t_atom da;
  atom_setobj(&da, d);
  t_object *p = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &da);
  object_free(d);
  if (!p) return nullptr;

  jpatcher_set_locked(p, 1);
  object_attr_setsym(p, gensym("title"), gensym(" "));
  object_attr_setlong(p, gensym("noedit"), 1);
  window_flag(p, "nozoom");
  window_flag(p, "nominimize");
  window_flag(p, "nogrow");
  t_atom exec;
  atom_setsym(&exec, gensym("exec"));
  typedmess(p, gensym("window"), 1, &exec);

  /* only registered objects can be attached to */
  t_symbol *ns = nullptr, *name = nullptr;
  if (object_findregisteredbyptr(&ns, &name, p) != 0) object_register(gensym("nobox"), symbol_unique(), p);
  object_attach_byptr(x, p);

  if (s_besideprogram) {
    s_shortversion = version_beside_program();
    s_besideprogram = false;
  }
  std::string version = "Version " + s_shortversion;
  std::string quoted;
  for (char ch : version) {
    if (ch == '"' || ch == '\\') quoted += '\\';
    quoted += ch;
  }
  newobject_sprintf(p,
                    "@zekclass comment @patching_position 5 5 @fixwidth 1 @text \"%s\" @fontname Arial @fontsize 11.6 "
                    "@textcolor .8 .8 .8 1. @bgcolor 1. 1. 1. 0.",
                    quoted.c_str());
  newobject_sprintf(p, "@zekclass imgbox @patching_rect 0. 0. 570. 486. @pic zek5about.png @autofit 1");
  return p;
}

}  // namespace

extern "C" void sysinfo_acquire(void) {
  if (s_acquired) return;
  s_acquired = true;
  std::string file, name;
  if (t_zekbundle *b = GetCurrentlyExecutingBundle()) {
    t_dictionary *info = zekbundle_getinfodictionary(b);
    file = last_component(zekbundle_path(b) ? zekbundle_path(b) : "");
    name = dict_string(info, "CFBundleExecutable");
    s_shortversion = dict_string(info, "CFBundleShortVersionString");
    zekbundle_release(b);
  } else {
    file = last_component(executable_path());
    s_besideprogram = true;
  }
  if (name.empty()) name = "Zek/Plx";
  zek_copy_utf8(s_appfilename, file.c_str(), sizeof s_appfilename);
  zek_copy_utf8(s_appname, name.c_str(), sizeof s_appname);
}

extern "C" t_symbol *sysinfo_getappname(void) {
  if (!s_acquired) sysinfo_acquire();
  t_symbol *s = gensym("__#appname#__");
  /* the thing is the name's text, not an object */
  s->s_thing = (t_object *)(void *)s_appname;
  return s;
}

extern "C" const char *sysinfo_appfilename(void) { return s_appfilename; }

extern "C" void sysinfo_shutdown(void) {}

extern "C" void sysabout_post(void) {}

extern "C" void sysabout_show(void) {
  sysabout_initclass();
  if (!s_sysabout_class) return;
  if (!s_sysabout) {
    s_sysabout = (t_sysabout *)object_alloc(s_sysabout_class);
    if (!s_sysabout) return;
  }
  if (!s_sysabout->patcher) s_sysabout->patcher = make_about_patcher(s_sysabout);
  t_object *p = s_sysabout->patcher;
  if (!p) return;
  object_method(p, gensym("vis"));
  if (t_object *view = object_attr_getobj(p, gensym("firstview")))
    object_attr_setobj(view, gensym("owner"), (t_object *)s_sysabout);
}

extern "C" t_object *sysabout_patcher(void) { return s_sysabout ? s_sysabout->patcher : nullptr; }
