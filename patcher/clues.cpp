/* The clue texts and the clue file's classes: what the clue window shows,
   kept while it is closed.  The installed file is read when a clue is
   first asked for (its parse was a fiftieth of start-up).  Main thread. */
#include "patcher/clues.h"

#include <string>

#include "patcher/patcher_upcalls.h"

namespace {

/* a clue: its head line and text, held by an element table */
struct t_clueitem {
  t_object ob;
  t_symbol *head;
  t_symbol *text;
};

t_class *s_itemclass;
std::string s_lasthead, s_lasttext;
char s_lastuser;
long s_writes, s_lastflag;
t_hashtab *s_classes;
/* s_unread is false once the installed file is read or forgotten */
bool s_unread;
short s_unread_folder;

t_symbol *S(const char *s) { return gensym(s); }

t_clueitem *item_new(t_symbol *head, t_symbol *text) {
  auto *c = (t_clueitem *)object_alloc(s_itemclass);
  if (c) c->head = head, c->text = text;
  return c;
}

t_symbol *string_of(t_dictionary *d, const char *key) {
  t_symbol *s = nullptr;
  if (dictionary_getsym(d, S(key), &s) == 0 && s) return s;
  return S("");
}

/* the dictionaries among an array's atoms */
template <class F>
void each_dictionary(t_dictionary *d, const char *key, F f) {
  long ac = 0;
  t_atom *av = nullptr;
  if (dictionary_getatoms(d, S(key), &ac, &av) != 0 || !av) return;
  for (long i = 0; i < ac; i++)
    if (atomisdictionary(av + i)) f((t_dictionary *)atom_getobj(av + i));
}

void make_classes() {
  if (!s_classes) s_classes = hashtab_new(0);
}

long read_clues(const char *name, short path) {
  make_classes();
  t_dictionary *d = nullptr;
  if (dictionary_read(name, path, &d) != 0 || !d) return -1;
  each_dictionary(d, "clues", [](t_dictionary *cls) {
    t_symbol *classname = nullptr;
    if (dictionary_getsym(cls, S("class"), &classname) != 0 || !classname) return;
    t_hashtab *elements = hashtab_new(0);
    /* the later table of a class named twice replaces (and frees) the earlier */
    hashtab_store(s_classes, classname, (t_object *)elements);
    each_dictionary(cls, "elements", [elements](t_dictionary *el) {
      t_symbol *id = nullptr;
      if (dictionary_getsym(el, S("id"), &id) != 0 || !id) return;
      if (t_clueitem *c = item_new(string_of(el, "head"), string_of(el, "text")))
        hashtab_store(elements, id, (t_object *)c);
    });
  });
  object_free(d);
  return 0;
}

/* what reading the installed file at start-up would have given by now */
void read_installed() {
  if (!s_unread) return;
  s_unread = false;
  read_clues("zekclues.json", s_unread_folder);
}

}  // namespace

void zek::clues_init() {
  if (s_itemclass) return;
  s_itemclass = class_new("jclueitem", nullptr, nullptr, sizeof(t_clueitem), nullptr, 0);
  class_register(S("nobox"), s_itemclass);
  s_lasthead.clear();
  s_lasttext.clear();
  make_classes();
  short folder = 0;
  if (path_sysnameinpath("interfaces", &folder) == 0) {
    t_fileinfo info;
    if (path_fileinfo("zekclues.json", folder, &info) == 0) {
      s_unread = true;
      s_unread_folder = folder;
    }
  }
}

extern "C" long jclue_readfile(const char *name, short path) {
  read_installed();
  return read_clues(name, path);
}

extern "C" void jclue_forgetclasses(void) {
  s_unread = false;
  if (s_classes) hashtab_clear(s_classes);
}

extern "C" long jclue_writecount(void) { return s_writes; }
extern "C" long jclue_lastflag(void) { return s_lastflag; }

extern "C" void jclue_lasttext(const char **head, const char **text, long *usertext) {
  if (head) *head = s_lasthead.c_str();
  if (text) *text = s_lasttext.c_str();
  if (usertext) *usertext = s_lastuser;
}

extern "C" void jclue_writetext(long usertext, const char *head, const char *text) {
  s_writes++;
  s_lastflag = usertext;
  if (head != s_lasthead.c_str()) s_lasthead = head ? head : "";
  if (text != s_lasttext.c_str()) s_lasttext = text ? text : "";
  if (usertext >= 0) s_lastuser = usertext ? 1 : 0;
  zek::patcher_up::clue_changed();
}

extern "C" void jclue_getmessage(const char *classname, const char *element, const char **head, const char **text) {
  read_installed();
  if (!s_classes || !classname || !element) return;
  t_object *elements = nullptr, *item = nullptr;
  if (hashtab_lookup(s_classes, S(classname), &elements) != 0 || !elements) return;
  if (hashtab_lookup((t_hashtab *)elements, S(element), &item) != 0 || !item) return;
  auto *c = (t_clueitem *)item;
  if (head) *head = c->head->s_name;
  if (text) *text = c->text->s_name;
}

extern "C" void jclue_writemessage(const char *classname, const char *element) {
  const char *head = nullptr, *text = nullptr;
  jclue_getmessage(classname, element, &head, &text);
  if (head || text) jclue_writetext(0, head ? head : "", text ? text : "");
}

extern "C" void jclue_clear(void) { jclue_writetext(-1, "", ""); }
