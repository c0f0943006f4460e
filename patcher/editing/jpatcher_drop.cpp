/* Drops on a patcher: the drop actions offered by the dragged item's
   role (the first role of the table that the drag carries wins, and the
   first action of a role is the default), and their handlers, which make
   a box at the drop point, paste a file or open it.  Box dictionaries are
   built key by key, so a dragged name reaches the box as one literal
   value whatever it holds.  Main thread. */
#include <cstring>
#include <string>

#include "patcher/editing/jpatcher_drop.h"
#include "patcher/jpatcher_private.h"
#include "patcher/records/jpatcher_record.h"
#include "zek/zek_jdrag.h"
#include "zek/zek_jpatchercontroller.h"
#include "zek/zek_patcherview.h"

namespace {

// Symbols are interned, so the same text gives the same pointer. That is why a class name can be
// compared with == further down.
t_symbol *S(const char *s) { return gensym(s); }

// One offered action: the message sent back to the patcher, the menu text with an optional %s for
// the item, and an argument symbol or null. The message is the handler's name without its
// jpatcher_ prefix: drag_file_message is answered by jpatcher_drag_file_message.
struct DragSpec {
  const char *message, *description, *argument;
};

// dragadd stops at the first row whose message is null, so the empty last row must stay in this
// table and in those below. These two texts have no %s, since an attribute is offered with an
// empty item text.
const DragSpec kAttribute[] = {{"drag_attr_dollarargs", "Create a message box with this attribute", nullptr},
                               {"drag_attr_values", "Create a message box with this attribute's current values", nullptr},
                               {}};
const DragSpec kPatcher[] = {{"drag_patcher_abstraction", "Create an instance of %s as an abstraction", nullptr},
                             {"drag_patcher_subpatcher", "Create a subpatcher with the contents of %s", nullptr},
                             {"drag_patcher_insert", "Insert the contents of %s into the patcher", nullptr},
                             {"drag_patcher_bpatcher", "Create a bpatcher with the contents of %s", nullptr},
                             {"drag_patcher_open", "Open %s in a new window", nullptr},
                             {}};
const DragSpec kObject[] = {{"drag_object_new", "Create a new instance of %s", nullptr}, {}};
const DragSpec kPrototype[] = {{"drag_prototype", "Create a new instance of the %s prototype", nullptr}, {}};
const DragSpec kClipping[] = {{"drag_clipping_patcher", "Insert the contents of %s into the patcher", nullptr},
                              {"drag_clipping_bpatcher", "Create a bpatcher with the contents of %s", nullptr},
                              {"drag_clipping_open", "Open %s in a new window", nullptr},
                              {}};
// The third column reaches the handler as its arg. One handler, drag_file_message, can therefore
// write read, open or plug in front of the name, and the word in the description has to agree with
// it.
const DragSpec kImage[] = {{"drag_file_message", "Create a message box with 'read %s'", "read"},
                           {"drag_image_imgbox", "Create an imgbox object that loads %s", nullptr},
                           {"drag_image_embedded", "Create an embedded image from %s", nullptr},
                           {}};
const DragSpec kAudio[] = {{"drag_file_message", "Create a message box with 'open %s'", "open"},
                           {"drag_audiofile_sfplay", "Create an sfplay~ object with %s", nullptr},
                           {"drag_audiofile_buffer", "Create a buffer~ object with %s", nullptr},
                           {}};
const DragSpec kPlugin[] = {{"drag_file_message", "Create a message box with 'plug %s'", "plug"},
                            {"drag_audioplugin_vst", "Create a vst~ object with %s", nullptr},
                            {}};
const DragSpec kMovie[] = {{"drag_file_message", "Create a message box with 'read %s'", "read"},
                           {"drag_movie_imovie", "Create an imovie object with %s", nullptr},
                           {"drag_movie_qtmovie", "Create an vdr.qt.movie object that loads %s", nullptr},
                           {}};
const DragSpec kScript[] = {{"drag_javascript_jsui", "Create a jsui object that loads %s", nullptr},
                            {"drag_javascript_js", "Create a js object that loads %s", nullptr},
                            {}};
const DragSpec kText[] = {{"drag_file_message", "Create a message box with 'read %s'", "read"},
                          {"drag_text_text", "Create a text object that loads %s", nullptr},
                          {}};
const DragSpec kShader[] = {{"drag_file_message", "Create a message box with 'read %s'", "read"},
                            {"drag_shader_shader", "Create a vdr.gl.shader object that loads %s", nullptr},
                            {"drag_shader_slab", "Create a vdr.gl.slab object that loads %s", nullptr},
                            {}};
const DragSpec kWeb[] = {{"drag_webpage_jweb", "Create a web browser object that loads %s", nullptr}, {}};
const DragSpec kFolder[] = {
    {"drag_folder_picklist", "Create a picklist object populated with the contents of %s", nullptr},
    {"drag_folder_folder", "Create a folder object that loads %s", nullptr},
    {}};
const DragSpec kFile[] = {{"drag_file_message", "Create a message box with 'read %s'", "read"}, {}};

// Pairs a role name, as tested by jdrag_matchdragrole, with the actions offered for it. Two roles
// may share a table, as patcher and helpfile do.
struct Role {
  const char *role;
  const DragSpec *table;
};
/* tested in this order: a patcher file is also a file, and must not read */
const Role kRoles[] = {{"patcher", kPatcher},     {"helpfile", kPatcher}, {"object", kObject},
                       {"prototype", kPrototype}, {"clipping", kClipping}, {"imagefile", kImage},
                       {"audiofile", kAudio},     {"audioplugin", kPlugin}, {"moviefile", kMovie},
                       {"javascript", kScript},   {"textfile", kText},    {"shader", kShader},
                       {"webpage", kWeb},         {"folder", kFolder},    {"file", kFile}};

// Replaces each %s in the pattern with the text: "Open %s in a new window" and "foo" give "Open
// foo in a new window". The inserted text is not scanned again and the pattern is never used as a
// printf format, so a name that holds a percent sign stays as it is.
std::string fill(const char *pattern, const std::string &text) {
  std::string out;
  for (const char *p = pattern; *p; p++) {
    if (p[0] == '%' && p[1] == 's') {
      out += text;
      p++;
    } else {
      out += *p;
    }
  }
  // Caps the description at 2047 bytes, which leaves one for the terminator in a buffer of 2048. A
  // 3000-byte name loses its tail and whatever the pattern had after it.
  return out.size() >= 2048 ? out.substr(0, 2047) : out;
}

// Registers the rows in table order with the patcher as receiver. The order matters because the
// first one added is the default.
void dragadd(t_jpatcher *x, t_object *drag, const DragSpec *table, const std::string &text) {
  for (const DragSpec *e = table; e->message; e++)
    jdrag_add(drag, (t_object *)x, S(e->message), fill(e->description, text).c_str(),
              e->argument ? S(e->argument) : nullptr);
}

// Callers take an empty string to mean that there is no usable item, and then make nothing.
std::string item(t_object *drag, long i) { return jdrag_getitemstring(drag, i, 0, 0); }

/* the item as one word of box text: quoted and escaped as the box reads it back */
std::string quoted(const std::string &name) {
  // The name goes through an atom, so the library's own text conversion decides on quotes and
  // escapes. A name with spaces then stays one word when the box parses its text.
  t_atom a;
  atom_setsym(&a, gensym(name.c_str()));
  long size = 0;
  char *text = nullptr;
  // Starts from the raw name, so a failed conversion still yields some text.
  std::string out = name;
  if (atom_gettext(1, &a, &size, &text, 0) == 0 && text) out = text;
  // atom_gettext allocates the buffer when given a null pointer and a zero size, so it is freed
  // here, also when the call failed after allocating.
  if (text) sysmem_freeptr(text);
  return out;
}

// May be null. The paste handlers test it before use.
t_jpatchercontroller *controller(t_jpatcher *x) { return (t_jpatchercontroller *)x->controller; }

/* a box from its class and key-value pairs of symbols */
t_object *make_dict_box(t_object *drag, t_object *view, const char *cls,
                        std::initializer_list<std::pair<const char *, t_symbol *>> syms,
                        std::initializer_list<std::pair<const char *, long>> longs = {}) {
  // The dictionary belongs to this function: it is freed once the box has been made, whether or
  // not that worked. Values go in as typed entries and are not parsed as text, so they need no
  // quoting, unlike in newobj_text_box.
  t_dictionary *d = dictionary_new();
  dictionary_appendsym(d, S("zekclass"), S(cls));
  for (auto &kv : syms) dictionary_appendsym(d, S(kv.first), kv.second);
  for (auto &kv : longs) dictionary_appendlong(d, S(kv.first), kv.second);
  t_object *b = jdrag_createobject(drag, view, d);
  object_free(d);
  return b;
}

// The text is parsed into class and arguments, so a name that must remain one word has to pass
// through quoted first.
t_object *newobj_text_box(t_object *drag, t_object *view, const std::string &text) {
  return jdrag_createnewobj(drag, view, text.c_str(), nullptr);
}

// For classes that take the item as an argument in their box text. The cls string may already hold
// arguments, and the quoted item is passed after them. An empty item gives null and no box.
t_object *object_box(t_object *drag, long i, t_object *view, const char *cls) {
  std::string name = item(drag, i);
  if (name.empty()) return nullptr;
  return jdrag_createnewobj(drag, view, cls, quoted(name).c_str());
}

// Makes a message box from the dragged attribute object, always item 0. With values set it uses
// the attribute's name and current values; otherwise it uses the message name and the argument
// format the object reports. Each method is looked up before it is called, so an object lacking
// one just leaves that part at its default.
t_object *attr_message(t_object *drag, t_object *view, bool values) {
  t_object *o = jdrag_getobject(drag, 0);
  if (!o) return nullptr;
  long sendbox = 0;
  if (zgetfn(o, S("sendboxattr"))) object_method(o, S("sendboxattr"), &sendbox);
  t_symbol *name = nullptr;
  long ac = 0;
  t_atom *av = nullptr;
  if (values) {
    if (zgetfn(o, S("getname"))) object_method(o, S("getname"), &name);
    if (zgetfn(o, S("getcurrentvalue"))) object_method(o, S("getcurrentvalue"), &ac, &av);
    // A values message without values would be pointless, so no box is made. The array may still
    // have been allocated, hence the free before leaving.
    if (ac <= 0 || !av) {
      if (av) sysmem_freeptr(av);
      return nullptr;
    }
  } else {
    if (zgetfn(o, S("getformat"))) object_method(o, S("getformat"), &ac, &av);
    if (zgetfn(o, S("getmsgname"))) object_method(o, S("getmsgname"), &name);
    // At most 16 format arguments are shown; the values branch has no such cap.
    if (ac > 16) ac = 16;
  }
  if (!name) name = S("");
  t_object *b;
  // With sendbox the message becomes "sendbox name args", so the attribute name moves from
  // selector to first argument. A name with 2 values gives 3 atoms after the selector, which is
  // why ac + 1 are allocated.
  if (sendbox) {
    t_atom *all = (t_atom *)sysmem_newptr((long)sizeof(t_atom) * (ac + 1));
    atom_setsym(all, name);
    for (long i = 0; i < ac; i++) all[i + 1] = av[i];
    b = jdrag_createmessage(drag, view, S("sendbox"), ac + 1, all);
    sysmem_freeptr(all);
  } else {
    b = jdrag_createmessage(drag, view, name, ac, av);
  }
  // The atoms came from the attribute object as a fresh array, and the message box has been built
  // by now, so they are released here.
  if (av) sysmem_freeptr(av);
  return b;
}

// Pastes the file's contents at the drop point, converted to the view's coordinates. It returns
// null even on success, because a paste may create several boxes and there is no single one to
// report.
t_object *paste_at(t_jpatcher *x, t_object *drag, long i, t_object *view) {
  std::string name = item(drag, i);
  if (name.empty() || !controller(x)) return nullptr;
  double px = 0, py = 0;
  jdrag_getlocation(drag, view, &px, &py);
  // The controller's insertion steps use this view for the layer, the selection and scrolling, so
  // it must be set before the paste. It is set back to null afterwards so that later edits do not
  // act on this view.
  jpatchercontroller_setpatcherview(controller(x), view);
  jpatchercontroller_pastefileat(controller(x), gensym(name.c_str())->s_name, px, py);
  jpatchercontroller_setpatcherview(controller(x), nullptr);
  return nullptr;
}

// Sends openfile to the application object bound to the symbol zek, with a unique symbol first and
// the file name second. No box is created, so the result is null in every case.
t_object *open_file(t_object *drag, long i) {
  std::string name = item(drag, i);
  t_object *app = S("zek")->s_thing;
  if (name.empty() || !app) return nullptr;
  t_atom av[2];
  atom_setsym(av, symbol_unique());
  atom_setsym(av + 1, gensym(name.c_str()));
  object_method_typed(app, S("openfile"), 2, av, nullptr);
  return nullptr;
}

// Puts the name in the bpatcher's dictionary together with embed 1. The patcher and clipping
// actions share it.
t_object *embedded_bpatcher(t_object *drag, long i, t_object *view) {
  std::string name = item(drag, i);
  if (name.empty()) return nullptr;
  return make_dict_box(drag, view, "bpatcher", {{"name", gensym(name.c_str())}}, {{"embed", 1}});
}

// For classes that take the item under a dictionary key. The name is stored as one symbol, so
// spaces or commas in it need no escaping. Extra integer settings go into the same dictionary.
t_object *item_box(t_object *drag, long i, t_object *view, const char *cls, const char *key,
                   std::initializer_list<std::pair<const char *, long>> longs = {}) {
  std::string name = item(drag, i);
  if (name.empty()) return nullptr;
  return make_dict_box(drag, view, cls, {{key, gensym(name.c_str())}}, longs);
}

}  // namespace

extern "C" {

// Returns 1 if the patcher takes the drag, after adding its actions to the drag object; 0 leaves
// the drag without any. The view's lock counts when there is a view, the patcher's own lock only
// when there is none.
long jpatcher_acceptsdrag(t_jpatcher *x, t_object *drag, t_object *view) {
  if (!x || !drag) return 0;
  if (view ? patcherview_get_locked(view) : x->locked) return 0;
  // Attributes are tested before the role table, since their handlers read the dragged object
  // itself and need no item text.
  if (jdrag_matchdragrole(drag, S("attribute"), 0)) {
    dragadd(x, drag, kAttribute, "");
    return 1;
  }
  std::string text = item(drag, 0);
  // Stops at the first matching role. A drag that carries both audiofile and file gets only the
  // audio actions, as audiofile comes earlier in the table.
  for (const Role &r : kRoles)
    if (jdrag_matchdragrole(drag, S(r.role), 0)) {
      dragadd(x, drag, r.table, text);
      return 1;
    }
  return 0;
}

// Turns on the view's drag state, which dragexit or dragdrop turns off again. The flag is passed
// pointer-sized because object_method takes untyped arguments.
void jpatcher_dragenter(t_jpatcher *, t_object *, t_object *view) {
  if (view) object_method(view, S("dragactive"), (void *)(t_ptr_int)1);
}
void jpatcher_dragmove(t_jpatcher *, t_object *, t_object *) {}
void jpatcher_dragexit(t_jpatcher *, t_object *, t_object *view) {
  if (view) object_method(view, S("dragactive"), (void *)(t_ptr_int)0);
}

// jdrag_process_drop picks the action and brings the handlers below into play. The view's drag
// state is cleared only after that, and whatever the outcome, because no dragexit is relied on
// after a drop.
void jpatcher_dragdrop(t_jpatcher *x, t_object *drag, t_object *view, void *, long px, long py) {
  jdrag_process_drop(drag, (t_object *)x, view, S("dropaction"), (double)px, (double)py);
  if (view) object_method(view, S("dragactive"), (void *)(t_ptr_int)0);
}

t_object *jpatcher_drag_attr_dollarargs(t_jpatcher *, t_object *drag, long, t_object *view, t_symbol *) {
  return attr_message(drag, view, false);
}
t_object *jpatcher_drag_attr_values(t_jpatcher *, t_object *drag, long, t_object *view, t_symbol *) {
  return attr_message(drag, view, true);
}
// The quoted name is the whole box text, so the file name itself stands as the class to
// instantiate.
t_object *jpatcher_drag_patcher_abstraction(t_jpatcher *, t_object *drag, long i, t_object *view, t_symbol *) {
  std::string name = item(drag, i);
  return name.empty() ? nullptr : newobj_text_box(drag, view, quoted(name));
}
// First makes a "p" box with the item as its argument, then pastes the file into the new object.
// The paste is skipped if the box could not be made or there is no controller; the box is returned
// either way.
t_object *jpatcher_drag_patcher_subpatcher(t_jpatcher *x, t_object *drag, long i, t_object *view, t_symbol *) {
  t_object *b = object_box(drag, i, view, "p");
  if (b && controller(x))
    jpatchercontroller_pastefileintoobject(controller(x), b, gensym(item(drag, i).c_str())->s_name);
  return b;
}
t_object *jpatcher_drag_patcher_insert(t_jpatcher *x, t_object *drag, long i, t_object *view, t_symbol *) {
  return paste_at(x, drag, i, view);
}
t_object *jpatcher_drag_clipping_patcher(t_jpatcher *x, t_object *drag, long i, t_object *view, t_symbol *) {
  return paste_at(x, drag, i, view);
}
t_object *jpatcher_drag_patcher_bpatcher(t_jpatcher *, t_object *drag, long i, t_object *view, t_symbol *) {
  return embedded_bpatcher(drag, i, view);
}
t_object *jpatcher_drag_clipping_bpatcher(t_jpatcher *, t_object *drag, long i, t_object *view, t_symbol *) {
  return embedded_bpatcher(drag, i, view);
}
t_object *jpatcher_drag_patcher_open(t_jpatcher *, t_object *drag, long i, t_object *, t_symbol *) {
  return open_file(drag, i);
}
t_object *jpatcher_drag_clipping_open(t_jpatcher *, t_object *drag, long i, t_object *, t_symbol *) {
  return open_file(drag, i);
}
// A name registered as a user interface class gets a box of that class built from a dictionary.
// Any other name, known or not, becomes the text of an ordinary object box.
t_object *jpatcher_drag_object_new(t_jpatcher *, t_object *drag, long i, t_object *view, t_symbol *) {
  std::string name = item(drag, i);
  if (name.empty()) return nullptr;
  t_class *c = class_findbyname(S("box"), gensym(name.c_str()));
  if (c && class_is_ui(c)) return make_dict_box(drag, view, name.c_str(), {});
  return newobj_text_box(drag, view, name);
}
// Loads the prototype's document and makes a box from the first entry of its "boxes" array. An
// empty name, a failed load or a missing document gives null.
t_object *jpatcher_drag_prototype(t_jpatcher *, t_object *drag, long i, t_object *view, t_symbol *) {
  t_symbol *name = jdrag_getitemsymbol(drag, i);
  t_dictionary *doc = nullptr;
  if (!name || !*name->s_name || prototype_getdictionary(nullptr, name, &doc) || !doc) return nullptr;
  t_object *boxes = nullptr, *first = nullptr, *box = nullptr;
  t_atom a;
  t_object *made = nullptr;
  // Goes from the array to element 0, then to its "box" dictionary, and each test guards the next
  // step. A document with no boxes, or with something other than a dictionary in first place,
  // falls through to the free below and returns null.
  if (dictionary_getatomarray(doc, S("boxes"), &boxes) == 0 && boxes &&
      atomarray_getindex((t_atomarray *)boxes, 0, &a) == 0 && atom_gettype(&a) == ATOM_OBJECT &&
      (first = (t_object *)atom_getobj(&a)) && object_classname(first) == S("dictionary") &&
      dictionary_getdictionary((t_dictionary *)first, S("box"), &box) == 0 && box) {
    // Written into the loaded document before the box is made, so the new box carries the name of
    // its prototype.
    dictionary_appendsym((t_dictionary *)box, S("prototypename"), name);
    made = jdrag_createobject(drag, view, (t_dictionary *)box);
  }
  // The inner dictionaries belong to the document, so it can be freed only after the box has been
  // created from them.
  object_free(doc);
  return made;
}
// Makes a message box of two parts, the verb from the table and the item: an audio file gives
// "open" and its name. The name is a single atom, so spaces do not split it. Without an argument
// the verb is read.
t_object *jpatcher_drag_file_message(t_jpatcher *, t_object *drag, long i, t_object *view, t_symbol *arg) {
  std::string name = item(drag, i);
  if (name.empty()) return nullptr;
  t_atom a;
  atom_setsym(&a, gensym(name.c_str()));
  return jdrag_createmessage(drag, view, arg ? arg : S("read"), 1, &a);
}
t_object *jpatcher_drag_image_imgbox(t_jpatcher *, t_object *drag, long i, t_object *view, t_symbol *) {
  return item_box(drag, i, view, "imgbox", "pic");
}
// Same box as for imgbox, with embed set to 1 beside the picture's name.
t_object *jpatcher_drag_image_embedded(t_jpatcher *, t_object *drag, long i, t_object *view, t_symbol *) {
  return item_box(drag, i, view, "imgbox", "pic", {{"embed", 1}});
}
// The file is not part of the box text: the box is made first, and its object is then sent open
// with the name. If the box has no object, the box is still returned and nothing is opened.
t_object *jpatcher_drag_audiofile_sfplay(t_jpatcher *, t_object *drag, long i, t_object *view, t_symbol *) {
  std::string name = item(drag, i);
  if (name.empty()) return nullptr;
  t_object *b = jdrag_createnewobj(drag, view, "sfplay~", "2");
  if (t_object *o = b ? jbox_get_object(b) : nullptr) {
    t_atom a;
    atom_setsym(&a, gensym(name.c_str()));
    object_method_typed(o, S("open"), 1, &a, nullptr);
  }
  return b;
}
// The item is used twice, as the first and second arguments. Each copy is quoted, so the arguments
// keep their positions when the name has spaces.
t_object *jpatcher_drag_audiofile_buffer(t_jpatcher *, t_object *drag, long i, t_object *view, t_symbol *) {
  std::string name = item(drag, i);
  if (name.empty()) return nullptr;
  std::string q = quoted(name);
  return newobj_text_box(drag, view, "buffer~ " + q + " " + q + " -1");
}
t_object *jpatcher_drag_audioplugin_vst(t_jpatcher *, t_object *drag, long i, t_object *view, t_symbol *) {
  return object_box(drag, i, view, "vst~");
}
t_object *jpatcher_drag_movie_imovie(t_jpatcher *, t_object *drag, long i, t_object *view, t_symbol *) {
  return item_box(drag, i, view, "imovie", "name");
}
// The class text ends in an attribute name, so the item passed after it becomes that attribute's
// value. The two shader actions do the same with @file.
t_object *jpatcher_drag_movie_qtmovie(t_jpatcher *, t_object *drag, long i, t_object *view, t_symbol *) {
  return object_box(drag, i, view, "vdr.qt.movie @moviename");
}
t_object *jpatcher_drag_javascript_jsui(t_jpatcher *, t_object *drag, long i, t_object *view, t_symbol *) {
  return item_box(drag, i, view, "jsui", "filename");
}
t_object *jpatcher_drag_javascript_js(t_jpatcher *, t_object *drag, long i, t_object *view, t_symbol *) {
  return object_box(drag, i, view, "js");
}
t_object *jpatcher_drag_text_text(t_jpatcher *, t_object *drag, long i, t_object *view, t_symbol *) {
  return object_box(drag, i, view, "text");
}
t_object *jpatcher_drag_shader_shader(t_jpatcher *, t_object *drag, long i, t_object *view, t_symbol *) {
  return object_box(drag, i, view, "vdr.gl.shader foo @name new_shader @file");
}
t_object *jpatcher_drag_shader_slab(t_jpatcher *, t_object *drag, long i, t_object *view, t_symbol *) {
  return object_box(drag, i, view, "vdr.gl.slab foo @file");
}
// The item is stored under url as one symbol, so characters that have a meaning in box text reach
// the object unchanged.
t_object *jpatcher_drag_webpage_jweb(t_jpatcher *, t_object *drag, long i, t_object *view, t_symbol *) {
  return item_box(drag, i, view, "jweb", "url");
}
// The folder goes in as prefix, with autopopulate and depth both set to 1 in the same dictionary,
// so they are there when the box is created.
t_object *jpatcher_drag_folder_picklist(t_jpatcher *, t_object *drag, long i, t_object *view, t_symbol *) {
  return item_box(drag, i, view, "picklist", "prefix", {{"autopopulate", 1}, {"depth", 1}});
}
t_object *jpatcher_drag_folder_folder(t_jpatcher *, t_object *drag, long i, t_object *view, t_symbol *) {
  return object_box(drag, i, view, "folder");
}

}  // extern "C"
