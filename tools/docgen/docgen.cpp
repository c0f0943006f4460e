/* The documentation generator, run once at build time: it starts the host
   headless (the kernel's steps, as tools do), installs the bundles it is
   given, and writes the documentation folder the documentation window
   reads (a reference page for every class the host and those bundles
   register, the shortcuts page from the interface file, the written pages
   copied beside them) and the search database made from all of them.
   One process for everything, so the build step stays cheap.
   Usage: zekdocgen APPDIR HELPDIR DEMODIR OUTDIR DATABASE BUNDLE... */
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/SysMenuBarModel.h"
#include "app/jmenu_internal.h"
#include "dialogs/web/docwindow.h"
#include "files/paths/pathcache_private.h"
#include "kernel/text/console_sink.h"
#include "zek/zek.h"

namespace fs = std::filesystem;

namespace {

t_symbol *S(const char *s) { return gensym(s); }

/* ---- page text -------------------------------------------------------- */

/* the documentation window's own escaping, which its results pages use */
std::string xml_escape(const std::string &s) { return zek::docs::html_escape(s); }

/* A class name as a file name: the documentation window finds pages by
   name and turns them into URLs, so only plain characters stay. */
std::string page_stem(const std::string &name) {
  // Letters, digits, '.', '-' and '~' stay; any other byte becomes '_' and two hex digits, so "+~"
  // gives "_2b~". An underscore is itself written "_5f", which keeps two different names from
  // meeting in one file name.
  std::string out;
  char hex[8];
  // The bytes are taken unsigned: isalnum is undefined for a negative char, and "%02x" would print
  // a sign-extended one at more than two digits.
  for (unsigned char c : name) {
    if (isalnum(c) || c == '.' || c == '-' || c == '~') {
      out += (char)c;
    } else {
      std::snprintf(hex, sizeof hex, "_%02x", c);
      out += hex;
    }
  }
  return out;
}

/* The title key (with "name") comes first in a page, within the bytes the
   documentation window reads for its related-pages menus. */
std::string page_head(const std::string &title, const std::string &key, const std::string &keyname) {
  // The stylesheet link climbs two folders because each page made here is written two levels below
  // OUTDIR (refpages/zek-ref, vignettes/core), while main copies the stylesheet to OUTDIR itself.
  // A page put at another depth needs another link.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n<title>" +
         xml_escape(title) +
         "</title>\n<link rel=\"stylesheet\" type=\"text/css\" href=\"../../_qrl_common.css\" />\n"
         "</head>\n<body>\n<div class=\"" +
         key + "\" name=\"" + xml_escape(keyname) + "\">\n";
}
// Closes the div, body and html that page_head leaves open.
const char *const kPageFoot = "</div>\n</body>\n</html>\n";

/* What the search reads of a page: its text without the markup. */
std::string page_text(const std::string &page) {
  // Reading starts at the body, so the title in the head is not indexed a second time. Text with
  // no body tag is read from its first character.
  size_t body = page.find("<body");
  std::string out;
  bool tag = false;
  for (size_t i = body == std::string::npos ? 0 : body; i < page.size(); i++) {
    char c = page[i];
    if (c == '<') tag = true;
    else if (c == '>') {
      // A closing bracket leaves a space, or the words of neighbouring table cells would run
      // together: "<td>1</td><td>left</td>" must give "1 left", not "1left".
      tag = false;
      out += ' ';
    } else if (!tag) out += c;
  }
  // The entities are undone only after the tags are gone, or an escaped "&lt;b&gt;" would be
  // dropped as markup. "&amp;" comes last: "&amp;lt;" must end as the text "&lt;", and with
  // "&amp;" first it would go on to become "<".
  static const std::pair<const char *, const char *> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  // The search goes on after the character just put in, so a replaced "&" is not read again as the
  // start of another entity.
  for (auto &e : kEntities)
    for (size_t at = 0; (at = out.find(e.first, at)) != std::string::npos; at += strlen(e.second))
      out.replace(at, strlen(e.first), e.second);
  // Each run of white space, line breaks included, becomes one space, and none is left at either
  // end.
  std::string squeezed;
  for (char c : out) {
    if (isspace((unsigned char)c)) c = ' ';
    if (c == ' ' && (squeezed.empty() || squeezed.back() == ' ')) continue;
    squeezed += c;
  }
  while (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
  return squeezed;
}

// Writes beside the target and renames over it, so a reader sees the old file or the new one and
// not a half-written one. A folder that can't be made is not reported by itself; the stream then
// fails to open and the result is false.
bool write_file(const fs::path &file, const std::string &text) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  fs::path temp = file;
  temp += ".tmp";
  {
    // The inner block ends the stream's life, and so flushes and closes the file, before the
    // rename.
    std::ofstream out(temp, std::ios::binary);
    out << text;
    if (!out.good()) return false;
  }
  fs::rename(temp, file, ec);
  return !ec;
}

// A file that can't be opened gives an empty string, the same as an empty file.
std::string read_file(const fs::path &file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/* ---- the database ------------------------------------------------------ */

enum Role { ROLE_VIGNETTE = 1, ROLE_TUTORIAL = 2, ROLE_REFFILE = 3 };

// One row of the search: the name shown, the page's leaf name without its folder, and the page's
// plain text. The role goes into the database as its number, so the values of Role must agree with
// the roles table in write_database.
struct Doc {
  std::string name, file, content;
  Role role;
};

// Builds the whole database under a temporary name and moves it over the old one only when every
// step has worked; a failed run leaves the old database in place. It makes no folder, so the one
// that holds path must exist.
bool write_database(const std::string &path, const std::vector<Doc> &docs) {
  std::string temp = path + ".tmp";
  // A temporary file left by a failed run would already hold these tables, and CREATE TABLE would
  // fail on it.
  std::remove(temp.c_str());
  sqlite3 *db = nullptr;
  if (sqlite3_open(temp.c_str(), &db) != SQLITE_OK) return false;
  // The closing BEGIN puts all the inserts into one transaction, ended by the COMMIT below;
  // otherwise SQLite would commit, and sync to disk, for each row.
  const char *schema =
      "CREATE TABLE roles (role_id INTEGER PRIMARY KEY, rolename TEXT);"
      "INSERT INTO roles VALUES (1, 'vignette'), (2, 'tutorial'), (3, 'reffile'), (4, 'helpfile');"
      "CREATE TABLE files (file_id INTEGER PRIMARY KEY, file_name TEXT);"
      "CREATE TABLE objects (object_id INTEGER PRIMARY KEY, name TEXT, file_id_ext INTEGER,"
      "  role_id_ext INTEGER, VALIDITY INTEGER);"
      "CREATE TABLE docs (object_id_ext INTEGER, content TEXT);"
      "BEGIN;";
  bool ok = sqlite3_exec(db, schema, nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_stmt *file = nullptr, *object = nullptr, *doc = nullptr;
  ok = ok && sqlite3_prepare_v2(db, "INSERT INTO files VALUES (?1, ?2)", -1, &file, nullptr) == SQLITE_OK;
  // ?1 stands for both the object's id and its file's id: each document has exactly one file, so
  // the two tables share their numbering. The last 1 marks the row as valid.
  ok = ok && sqlite3_prepare_v2(db, "INSERT INTO objects VALUES (?1, ?2, ?1, ?3, 1)", -1, &object, nullptr) ==
                 SQLITE_OK;
  ok = ok && sqlite3_prepare_v2(db, "INSERT INTO docs VALUES (?1, ?2)", -1, &doc, nullptr) == SQLITE_OK;
  long id = 0;
  for (const Doc &d : docs) {
    if (!ok) break;
    // Ids count from 1 in the order of docs, so the order the caller sorts them into decides them.
    id++;
    sqlite3_bind_int64(file, 1, id);
    sqlite3_bind_text(file, 2, d.file.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(object, 1, id);
    sqlite3_bind_text(object, 2, d.name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(object, 3, d.role);
    sqlite3_bind_int64(doc, 1, id);
    sqlite3_bind_text(doc, 2, d.content.c_str(), -1, SQLITE_TRANSIENT);
    // A statement must be reset after its step before new values can be bound to it for the next
    // document. After the first failure no further step runs.
    for (sqlite3_stmt *st : {file, object, doc}) {
      ok = ok && sqlite3_step(st) == SQLITE_DONE;
      sqlite3_reset(st);
    }
  }
  // The statements go before the close, since sqlite3_close refuses with SQLITE_BUSY while one is
  // left. Finalizing one that was never prepared, and so is null, does nothing.
  for (sqlite3_stmt *st : {file, object, doc}) sqlite3_finalize(st);
  ok = ok && sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
  // The close stands first in the test so that it runs even when an earlier step has failed.
  ok = sqlite3_close(db) == SQLITE_OK && ok;
  return ok && std::rename(temp.c_str(), path.c_str()) == 0;
}

/* ---- reference pages --------------------------------------------------- */

struct ClassDoc {
  // The name is what a user types and what the page is called; for a built-in class it may be one
  // of the creator's names and not the class's own.
  std::string name;
  std::string where; /* "built in", or the bundle's name */
  std::vector<std::string> aliases;
};

t_object *new_patcher() {
  t_dictionary *d = dictionary_new();
  dictionary_appendlong(d, S("presentation"), 0);
  t_atom a;
  atom_setobj(&a, d);
  auto *p = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 1, &a);
  object_free(d);
  return p;
}

std::string atoms_text(long ac, t_atom *av) {
  long size = 0;
  char *text = nullptr;
  // No atoms, a failed conversion and a null result all give an empty string. On success the text
  // is the caller's to free, so it is copied into a string first.
  if (ac <= 0 || !av || atom_gettext(ac, av, &size, &text, ATOM_GETTEXT_NOQUOTE) || !text) return "";
  std::string s = text;
  sysmem_freeptr(text);
  return s;
}

// Asks the object for its help text on one port: kind is 1 for an inlet and 2 for an outlet, index
// counts from 0. A class with no "assist" method gives an empty string, which the page shows as
// "-".
std::string assistance(t_object *obj, t_object *box, long kind, long index) {
  char text[ZEK_ASSIST_MAX] = "";
  if (zgetfn(obj, S("assist")))
    object_method(obj, S("assist"), box, (void *)(t_ptr_int)kind, (void *)(t_ptr_int)index, text);
  text[sizeof text - 1] = 0;
  return text;
}

/* An instance in a patcher: an object box holds a class made by its text,
   a user-interface class is its own box.  A class that wants arguments
   is tried with a few plain ones. */
t_object *make_instance(t_object *patcher, const std::string &name, bool uibox, t_object **box) {
  // Tried in this order, the bare name first, until one makes an object. The quotes put round name
  // and arguments keep them together as a single value in the box's description.
  static const char *const kArguments[] = {"", " 1", " x", " 1 1 1 1", " $i1 then 1"};
  for (const char *args : kArguments) {
    std::string text = "\"" + name + args + "\"";
    *box = uibox ? newobject_sprintf(patcher, "@zekclass %s @patching_rect 10 10 120 40", text.c_str())
                 : newobject_sprintf(patcher, "@zekclass newobj @text %s @patching_rect 10 10 120 20", text.c_str());
    if (!*box) continue;
    t_object *obj = uibox ? *box : jbox_get_object(*box);
    // An object box whose text makes no class holds a "jbogus" instead, so getting an object back
    // is not enough to call it made.
    if (obj && object_classname(obj) != S("jbogus")) return obj;
    // The failed box is taken out of the patcher and the caller's pointer cleared, because callers
    // delete any box they are left with. On return the object and its box are both set or both
    // null.
    jpatcher_deleteobj((t_jpatcher *)patcher, (t_jbox *)*box);
    *box = nullptr;
    // The arguments belong to an object box's text; for a user-interface class they would only
    // spoil the class name.
    if (uibox) break;
  }
  return nullptr;
}

/* what instances post while they are made and unmade is no build's news */
void drop_line(void *, t_object *, long, const char *) {}

std::string reference_page(const ClassDoc &c, t_object *patcher, std::string *content) {
  t_object *box = nullptr;
  // A class with a "patching_rect" attribute is taken to be a box itself, and is then made
  // directly instead of inside a "newobj".
  t_class *k = class_findbyname(S("box"), S(c.name.c_str()));
  bool uibox = k && class_attr_get(k, S("patching_rect"));
  t_object *obj = make_instance(patcher, c.name, uibox, &box);
  std::string page = page_head(c.name, "qrlobject", c.name);
  page += "<h1>" + xml_escape(c.name) + "</h1>\n<p class=\"digest\">";
  page += c.where == "built in" ? "Built into the program." : "From the bundle " + xml_escape(c.where) + ".";
  if (!c.aliases.empty()) {
    page += " Also typed as";
    for (size_t i = 0; i < c.aliases.size(); i++)
      page += std::string(i ? "," : "") + " <b>" + xml_escape(c.aliases[i]) + "</b>";
    page += ".";
  }
  page += "</p>\n";
  if (!obj) {
    page += "<p>This class is made only with arguments of its own; its inlets, messages and attributes show in "
            "the patcher that makes one.</p>\n";
  } else {
    long ins = jbox_numinlets((t_jbox *)box);
    long outs = jbox_numoutlets((t_jbox *)box);
    // The loop's number is also the kind that assistance passes on, so 1 must stay inlets and 2
    // outlets.
    for (int kind = 1; kind <= 2; kind++) {
      long n = kind == 1 ? ins : outs;
      page += std::string("<h2>") + (kind == 1 ? "Inlets" : "Outlets") + "</h2>\n";
      if (n <= 0) {
        page += "<p>None.</p>\n";
        continue;
      }
      page += "<table class=\"ports\">\n";
      for (long i = 0; i < n; i++) {
        std::string text = assistance(obj, box, kind, i);
        page += "<tr><td>" + std::to_string(i + 1) + "</td><td>" + xml_escape(text.empty() ? "-" : text) +
                "</td></tr>\n";
      }
      page += "</table>\n";
    }
    long count = 0;
    // The call is given no size for the array, so it is made with room for QUICKREF_MAXLINES
    // entries beforehand.
    std::vector<t_symbol *> lines(QUICKREF_MAXLINES);
    object_obex_quickref_extended(obj, 0, &count, lines.data());
    bool in_messages = false;
    page += "<h2>Messages</h2>\n<table class=\"messages\">\n";
    long listed = 0;
    for (long i = 0; i < count; i++) {
      std::string line = lines[(size_t)i]->s_name;
      // The list has other lines before this heading; they are passed over until it is met.
      if (line == "Messages:") {
        in_messages = true;
        continue;
      }
      // Four leading characters are cut from a message line, so one shorter than five has no name
      // in it. What remains is split at its first space: "set x y" gives the message "set" and the
      // arguments "x y".
      if (!in_messages || line.size() < 5) continue;
      line = line.substr(4);
      size_t space = line.find(' ');
      std::string sel = line.substr(0, space), args = space == std::string::npos ? "" : line.substr(space + 1);
      page += "<tr><td class=\"message\">" + xml_escape(sel) + "</td><td>" + xml_escape(args) + "</td></tr>\n";
      listed++;
    }
    page += "</table>\n";
    if (!listed) page += "<p>None.</p>\n";
    long nattrs = 0;
    t_symbol **names = nullptr;
    object_attr_getnames(obj, &nattrs, &names);
    // A null array or a count of zero gives an empty range. Only the pointers are copied and
    // sorted; the array itself is freed below, after the loop.
    std::vector<t_symbol *> sorted(names, names + (nattrs > 0 && names ? nattrs : 0));
    std::sort(sorted.begin(), sorted.end(), [](t_symbol *a, t_symbol *b) { return strcmp(a->s_name, b->s_name) < 0; });
    std::string rows;
    for (t_symbol *n : sorted) {
      t_object *attr = (t_object *)object_attr_get(obj, n);
      // Attributes marked invisible are left off the page.
      if (!attr || object_attr_getlong(attr, S("invisible"))) continue;
      t_symbol *type = (t_symbol *)object_method(attr, S("gettype"));
      t_symbol *label = object_attr_getsym(attr, S("label"));
      long ac = 0;
      t_atom *av = nullptr;
      std::string value;
      // The default column shows what the new instance holds at this moment. The atoms are
      // allocated for each attribute and freed in the same pass, once their text has been taken.
      if (object_attr_getvalueof(obj, n, &ac, &av) == 0) value = atoms_text(ac, av);
      sysmem_freeptr(av);
      rows += "<tr><td class=\"attribute\">" + xml_escape(n->s_name) + "</td><td>" +
              xml_escape(type ? type->s_name : "") + "</td><td>" +
              xml_escape(label && label != S("") ? label->s_name : "") + "</td><td>" + xml_escape(value) +
              "</td></tr>\n";
    }
    sysmem_freeptr(names);
    page += "<h2>Attributes</h2>\n";
    if (rows.empty()) page += "<p>None.</p>\n";
    else
      page += "<table class=\"attributes\">\n<tr><th>name</th><th>type</th><th>label</th><th>default</th></tr>\n" +
              rows + "</table>\n";
  }
  // The object goes with its box, so this waits until everything has been read from it. The box is
  // null when no instance could be made.
  if (box) jpatcher_deleteobj((t_jpatcher *)patcher, (t_jbox *)box);
  page += kPageFoot;
  *content = page_text(page);
  return page;
}

// The names come back sorted and without repeats. main calls this again after each bundle, and
// tells the bundle's classes by what was not there before.
std::set<std::string> box_class_names() {
  std::set<std::string> out;
  long n = 0;
  t_symbol **names = nullptr;
  if (class_namespace_getclassnames(S("box"), &n, &names) == 0 && names)
    for (long i = 0; i < n; i++)
      if (names[i]) out.insert(names[i]->s_name);
  sysmem_freeptr(names);
  return out;
}

/* The names an object box takes as built in: the rows of the creator's
   table but its catch-all. */
std::vector<std::string> builtin_names() {
  std::vector<std::string> out;
  t_class *c = object_class(&g_zek_qnewobj);
  if (!c || !c->c_messlist) return out;
  // Row 0 is passed over, and a row without a symbol ends the table even when the count is larger.
  for (long i = 1; i < c->c_messcount && c->c_messlist[i].m_sym; i++)
    if (strcmp(c->c_messlist[i].m_sym->s_name, "anything")) out.push_back(c->c_messlist[i].m_sym->s_name);
  return out;
}

/* ---- the shortcuts page ------------------------------------------------ */

t_dictionary *subdict(t_dictionary *d, const char *key) {
  t_object *o = nullptr;
  // A null dictionary or a missing key gives null, which array and subdict accept in turn, so
  // lookups can be chained without a test at each step.
  return d && dictionary_getdictionary(d, S(key), &o) == 0 ? (t_dictionary *)o : nullptr;
}

// The atoms are copied, but dictionaries among them are still those of the tree they were read
// from, so they must not be used after that tree is freed.
std::vector<t_atom> array(t_dictionary *d, const char *key) {
  long ac = 0;
  t_atom *av = nullptr;
  if (!d || dictionary_getatoms(d, S(key), &ac, &av) != 0 || !av) return {};
  return std::vector<t_atom>(av, av + ac);
}

/* Every item of the menus the program's bar shows, with its key as the
   menus show it, from the interface file the program reads. */
std::string shortcuts_page(const fs::path &interface_file, std::string *content) {
  t_dictionary *top = nullptr;
  char name[ZEK_FILENAME_CHARS];
  short folder = 0;
  std::string page = page_head("Shortcuts", "vignette", "Shortcuts");
  page += "<h1>Shortcuts</h1>\n<p>Every command of the menu bar, menu by menu, with the key that chooses it. "
          "Hold Ctrl with the key shown.</p>\n";
  // When the file is not found top stays null, every lookup below comes back empty, and the page
  // lists the application menu alone.
  if (path_frompathname(interface_file.c_str(), &folder, name) == 0) dictionary_read(name, folder, &top);
  t_dictionary *iface = subdict(top, "interface");
  // Menus by id and commands by message, as the menu bar and the menus refer to them. The values
  // point into top.
  std::map<std::string, t_dictionary *> menus;
  for (const t_atom &m : array(iface, "menus")) {
    t_dictionary *md = (t_dictionary *)atom_getobj(&m);
    t_symbol *id = nullptr;
    if (md && dictionary_getsym(md, S("id"), &id) == 0 && id) menus[id->s_name] = md;
  }
  std::map<std::string, t_dictionary *> commands;
  for (const t_atom &c : array(iface, "commands")) {
    t_dictionary *cd = (t_dictionary *)atom_getobj(&c);
    t_symbol *msg = nullptr;
    if (cd && dictionary_getsym(cd, S("message"), &msg) == 0 && msg) commands[msg->s_name] = cd;
  }
  /* the application's own menu comes first in the bar, as the program
     makes it (the interface file adds to it) */
  t_sysmenu *app = zek::sysmenu_appmenu();
  page += "<h2>" + xml_escape(app->title) + "</h2>\n<table class=\"shortcuts\">\n";
  for (const SysMenuItem &it : app->items)
    if (!it.separator)
      page += "<tr><td class=\"command\">" + xml_escape(it.text) + "</td><td class=\"key\">" +
              xml_escape(zek::sysmenu_shortcuttext(it).toStdString()) + "</td></tr>\n";
  page += "</table>\n";
  // The menu bar's list sets the order of the page; an id that no menu carries is passed over.
  for (const t_atom &mid : array(subdict(iface, "menubar"), "menus_runtime")) {
    auto m = menus.find(atom_getsym(&mid)->s_name);
    if (m == menus.end()) continue;
    t_symbol *label = nullptr;
    dictionary_getsym(m->second, S("label"), &label);
    page += "<h2>" + xml_escape(label ? label->s_name : m->first) + "</h2>\n<table class=\"shortcuts\">\n";
    for (const t_atom &item : array(m->second, "commands")) {
      std::string cmd = atom_getsym(&item)->s_name;
      auto c = commands.find(cmd);
      // "-" is a separator line in a menu, and a command the file does not define has nothing to
      // show.
      if (cmd == "-" || c == commands.end()) continue;
      /* the program's own reading and showing of a command's key */
      t_jcommand *jc = jcommand_lookup(S(cmd.c_str()));
      // A command that is not registered is read from its own entry in the file.
      if (!jc) jc = jcommand_fromdictionary(c->second);
      // The key is moved into a menu item so that one function writes it here and for the
      // application menu above. A command without a shortcut leaves the item as it was
      // constructed.
      SysMenuItem shown;
      if (jc && jc->shortcut.has) {
        shown.key = (short)jc->shortcut.key;
        shown.glyph = jc->shortcut.glyph;
        shown.modifiers = jc->shortcut.modifiers;
      }
      std::string keys = zek::sysmenu_shortcuttext(shown).toStdString();
      t_symbol *text = jc ? jc->label : nullptr;
      page += "<tr><td class=\"command\">" + xml_escape(text ? text->s_name : cmd) + "</td><td class=\"key\">" +
              xml_escape(keys) + "</td></tr>\n";
    }
    page += "</table>\n";
  }
  // Freed last, because the menus and commands maps hold pointers into it.
  if (top) object_free(top);
  page += kPageFoot;
  *content = page_text(page);
  return page;
}

/* ---- the written pages ------------------------------------------------- */

/* The name a written page gives itself: its title key's "name". */
std::string page_title(const std::string &page, const std::string &key) {
  // Looks for the class attribute and then for a name in the same tag: with key "chapter", <div
  // class="chapter" name="Basics"> gives "Basics". A name found only after the tag's closing
  // bracket belongs to another element and is refused.
  size_t k = page.find("class=\"" + key + "\"");
  if (k == std::string::npos) return "";
  size_t end = page.find('>', k), n = page.find("name=\"", k);
  if (n == std::string::npos || n > end) return "";
  // Steps over the six characters of name=" to the first one of the value.
  n += 6;
  return page.substr(n, page.find('"', n) - n);
}

}  // namespace

int main(int argc, char **argv) {
  // Five arguments are required, which with the program's name makes six; the bundles may be none.
  // Wrong usage returns 2, a failure while working returns 1.
  if (argc < 6) {
    std::fprintf(stderr, "usage: zekdocgen APPDIR HELPDIR DEMODIR OUTDIR DATABASE BUNDLE...\n");
    return 2;
  }
  fs::path app = argv[1], help = argv[2], demos = argv[3], out = argv[4];
  std::string database = argv[5];
  std::vector<std::string> bundles(argv + 6, argv + argc);

  // The kernel must be up before any symbol, path or class is asked for.
  zek_kernel_init();
  t_pathobject *po = pathobject_newfromstring(app.c_str());
  short appid = po ? pathobject_genpath(po) : 0;
  pathobject_free(po);
  // The program's folder joins the search path, and the file cache is then thrown away and built
  // anew so that it takes that folder in.
  path_addpath(appid, 1, 0);
  path_freecache();
  path_buildcache();

  std::vector<Doc> docs;
  std::error_code ec;
  // The whole output folder is emptied, so no page of a class that has since gone stays behind.
  // Whatever else is kept in OUTDIR is lost too.
  fs::remove_all(out, ec);

  /* the host's classes, then each bundle's */
  std::vector<ClassDoc> classes;
  // Names that already have a page. It keeps a class from being listed twice as the creator's
  // table and the bundles are gone through.
  std::set<std::string> seen;
  for (const std::string &n : box_class_names()) {
    classes.push_back({n, "built in", {}});
    seen.insert(n);
  }
  zek_console_setcapture(drop_line, nullptr);
  // One patcher serves every instance; each box is deleted again before the next class is tried.
  t_object *patcher = new_patcher();
  if (!patcher) {
    std::fprintf(stderr, "zekdocgen: no patcher\n");
    return 1;
  }
  /* the creator's names, grouped by the class an instance belongs to */
  std::map<std::string, std::vector<std::string>> builtin;
  for (const std::string &n : builtin_names()) {
    t_object *box = nullptr;
    t_object *obj = make_instance(patcher, n, false, &box);
    // A name that makes no instance forms a group of its own. If "t" and "trigger" both made a
    // "trigger", the group "trigger" would hold the two names, with the page called "trigger" and
    // "t" given as an alias.
    std::string cls = obj ? object_classname(obj)->s_name : n;
    if (box) jpatcher_deleteobj((t_jpatcher *)patcher, (t_jbox *)box);
    builtin[cls].push_back(n);
  }
  for (auto &b : builtin) {
    if (seen.count(b.first)) continue;
    std::vector<std::string> names = b.second;
    /* the page is the class's own name when an object box takes it, else
       the first name of the table */
    std::string page = std::find(names.begin(), names.end(), b.first) != names.end() ? b.first : names.front();
    // The page's own name leaves the list, so that what remains is the aliases. It is sure to be
    // found, as it was picked from this list.
    names.erase(std::find(names.begin(), names.end(), page));
    classes.push_back({page, "built in", names});
    seen.insert(page);
  }
  for (const std::string &bundle : bundles) {
    std::string file = bundle + ".qzo";
    // Asking for a class by the bundle's name is what brings the bundle in; the result is not
    // needed. Any class name not seen before is then put down to this bundle, so the order of the
    // bundles on the command line matters.
    class_findbyname(S("box"), S(bundle.c_str()));
    for (const std::string &n : box_class_names())
      if (!seen.count(n)) {
        classes.push_back({n, file, {}});
        seen.insert(n);
      }
  }
  /* the object boxes' class-name entries the init folder gives */
  for (const ClassDoc &c : classes) {
    std::string content;
    std::string page = reference_page(c, patcher, &content);
    std::string file = page_stem(c.name) + ".zekref.xml";
    if (!write_file(out / "refpages" / "zek-ref" / file, page)) {
      std::fprintf(stderr, "zekdocgen: cannot write %s\n", file.c_str());
      return 1;
    }
    docs.push_back({c.name, file, content, ROLE_REFFILE});
  }
  // Only now are all the instances done with; the console capture ends after the patcher's own
  // unmaking.
  object_free(patcher);
  zek_console_setcapture(nullptr, nullptr);

  std::string content;
  std::string page = shortcuts_page(app / "interfaces" / "zekinterface.json", &content);
  if (!write_file(out / "vignettes" / "core" / "shortcuts.zekvig.xml", page)) return 1;
  docs.push_back({"Shortcuts", "shortcuts.zekvig.xml", content, ROLE_VIGNETTE});

  /* the written pages, by their folders; the demos beside the tutorials
     that open them */
  struct Written {
    // The suffix picks the files of a folder, the key is the class that page_title looks for, and
    // the folder is the same under HELPDIR and OUTDIR.
    const char *folder, *suffix, *key;
    Role role;
  } const kWritten[] = {{"vignettes/core", ".zekvig.xml", "vignette", ROLE_VIGNETTE},
                        {"tutorials/zek-tut", ".zektut.xml", "chapter", ROLE_TUTORIAL}};
  for (const Written &w : kWritten)
    for (const auto &e : fs::directory_iterator(help / w.folder, ec)) {
      std::string leaf = e.path().filename().string();
      // The name must end in the suffix and have something before it: "intro.zektut.xml" has 16
      // characters, the suffix 11, so the comparison starts at 5.
      if (leaf.size() <= strlen(w.suffix) || leaf.compare(leaf.size() - strlen(w.suffix), std::string::npos, w.suffix))
        continue;
      std::string text = read_file(e.path());
      if (!write_file(out / w.folder / leaf, text)) return 1;
      // A page that gives itself no name is listed under its file name.
      std::string title = page_title(text, w.key);
      docs.push_back({title.empty() ? leaf : title, leaf, page_text(text), w.role});
    }
  for (const auto &e : fs::directory_iterator(demos, ec))
    if (e.is_regular_file()) fs::copy_file(e.path(), out / "tutorials" / "zek-tut" / e.path().filename(), ec);
  fs::copy_file(help / "_qrl_common.css", out / "_qrl_common.css", ec);
  if (ec) {
    std::fprintf(stderr, "zekdocgen: %s\n", ec.message().c_str());
    return 1;
  }
  // A directory is listed in no fixed order, and the database numbers its rows by position, so
  // sorting by file name keeps the ids the same from one build to the next.
  std::sort(docs.begin(), docs.end(), [](const Doc &a, const Doc &b) { return a.file < b.file; });
  if (!write_database(database, docs)) {
    std::fprintf(stderr, "zekdocgen: cannot write %s\n", database.c_str());
    return 1;
  }
  std::printf("zekdocgen: %zu pages\n", docs.size());
  return 0;
}
