/* The message box: what each message into the left inlet sends, and
   where (its outlet, a receive, the zek object); the right inlet, "set"
   and "get"; its text saved, reloaded and saved again from a document and
   from a legacy text; the box made by the legacy line and by typed
   text. */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/box_fixture.h"
#include "tests/support/console_capture.h"
#include "tests/support/patcher_fixture.h"

extern "C" {
t_zek_err jpatcher_pastefrombinbuf(t_jpatcher *x, t_binbuf *b, long into);
}

namespace {

t_symbol *S(const char *s) { return gensym(s); }

/* ---- a recorder: every message it hears as "name: selector atoms" ---- */

struct Recorder {
  t_object ob;
  const char *name;
};

std::vector<std::string> &heard() {
  static std::vector<std::string> h;
  return h;
}

std::string atom_word(const t_atom *a) {
  char buf[64];
  switch (atom_gettype(a)) {
    case ATOM_LONG: snprintf(buf, sizeof buf, "%ld", (long)atom_getlong(a)); return buf;
    case ATOM_FLOAT: snprintf(buf, sizeof buf, "%g", atom_getfloat(a)); return buf;
    case ATOM_SYMBOL: return std::string("'") + atom_getsym(a)->s_name + "'";
    default: snprintf(buf, sizeof buf, "<%d>", (int)atom_gettype(a)); return buf;
  }
}

void record(Recorder *r, t_symbol *s, long ac, t_atom *av) {
  std::string line = std::string(r->name) + ": " + s->s_name;
  for (long i = 0; i < ac; i++) line += " " + atom_word(av + i);
  heard().push_back(line);
}
void rec_bang(Recorder *r) { record(r, S("bang"), 0, nullptr); }
void rec_int(Recorder *r, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  record(r, S("int"), 1, &a);
}
void rec_float(Recorder *r, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  record(r, S("float"), 1, &a);
}

t_class *recorder_class() {
  static t_class *c = [] {
    t_class *k = class_new("mbrecorder", nullptr, nullptr, (long)sizeof(Recorder), nullptr, 0);
    class_addmethod(k, (method)rec_bang, "bang", 0);
    class_addmethod(k, (method)rec_int, "int", ATOM_LONG, 0);
    class_addmethod(k, (method)rec_float, "float", ATOM_FLOAT, 0);
    class_addmethod(k, (method)record, "list", ATOM_VARIABLE, 0);
    class_addmethod(k, (method)record, "anything", ATOM_VARIABLE, 0);
    class_register(S("nobox"), k);
    return k;
  }();
  return c;
}

Recorder *recorder(const char *name) {
  auto *r = (Recorder *)object_alloc(recorder_class());
  r->name = name;
  return r;
}

/* ---- boxes ---- */

t_object *new_box(t_object *p, const char *cls, const std::string &text, const char *more = "") {
  char attrs[256];
  snprintf(attrs, sizeof attrs, "@zekclass %s @patching_rect 10 20 100 22 %s", cls, more);
  t_dictionary *d = box_dict(attrs);
  dictionary_appendstring(d, S("text"), text.c_str());
  t_atom a, rv;
  atom_setobj(&a, d);
  atom_setobj(&rv, nullptr);
  object_method_typed(p, S("newobject"), 1, &a, &rv);
  object_free(d);
  return (t_object *)atom_getobj(&rv);
}

/* a message given as text ("bang", "5", "1 2", "foo 1") sent to o */
void send_text(t_object *o, const char *text) {
  long ac = 0;
  t_atom *av = nullptr;
  atom_setparse(&ac, &av, text);
  if (ac == 0) {
    typedmess(o, S("bang"), 0, nullptr);
  } else if (atom_gettype(av) == ATOM_SYMBOL) {
    typedmess(o, atom_getsym(av), (short)(ac - 1), av + 1);
  } else if (ac == 1) {
    typedmess(o, atom_gettype(av) == ATOM_LONG ? S("int") : S("float"), 1, av);
  } else {
    typedmess(o, S("list"), (short)ac, av);
  }
  if (av) sysmem_freeptr(av);
}

std::string joined(const std::vector<std::string> &lines) {
  std::string out;
  for (const std::string &l : lines) out += (out.empty() ? "" : " | ") + l;
  return out;
}

std::string got(t_object *m) {
  long n = -1;
  t_atom *av = nullptr;
  object_method(m, S("get"), &n, &av);
  std::string out = std::to_string(n) + ":";
  for (long i = 0; i < n; i++) out += " " + atom_word(av + i);
  if (av) sysmem_freeptr(av);
  return out;
}

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    p = test_patcher();
    heard().clear();
    out = recorder("out");
    tempo = recorder("tempo");
    zek = recorder("zek");
    receive = new_box(p, "newobj", "r mbtempo");
    ASSERT_NE(receive, nullptr);
    outlet_add(outlet_nth(jbox_get_object(receive), 0), (t_object *)tempo);
  }
  void TearDown() override {
    object_free(p);
    object_free(out);
    object_free(tempo);
    object_free(zek);
  }
  t_object *message(const std::string &text) {
    t_object *m = new_box(p, "message", text);
    EXPECT_NE(m, nullptr);
    if (m) outlet_add(outlet_nth(m, 0), (t_object *)out);
    return m;
  }
  t_object *p = nullptr, *receive = nullptr;
  Recorder *out = nullptr, *tempo = nullptr, *zek = nullptr;
};

struct Case {
  const char *text, *in, *lines;
};

const std::string kLong = [] {
  std::string s;
  for (int i = 0; i < 3000; i++) s += std::to_string(i) + " ";
  return s;
}();

const Case kCases[] = {
    {"1 2 3", "bang", "out: list 1 2 3"},
    {"5", "bang", "out: int 5"},
    {"2.5", "7", "out: float 2.5"},
    {"foo", "bang", "out: foo"},
    {"set 1", "bang", "out: set 1"},
    {"$1", "9", "out: int 9"},
    {"$1 $2 plus $3", "7 8.5 x", "out: list 7 8.5 'plus' 'x'"},
    {"add $9 $1", "1 2 3 4 5 6 7 8 9", "out: add 9 1"},
    {"$1", "symbol hey", "out: hey"},
    {"$1 $2", "foo 3", "out: foo 3"},
    {"$1-mix", "7", "out: 7-mix"},
    /* an argument past those given: the error, and "$2" stands in place */
    {"a $2", "5", "error: \"$\" variable out of range (2) | out: a '$2'"},
    {"$1", "bang", "error: \"$\" variable out of range (1) | out: $1"},
    {"\"hello world\" 1", "bang", "out: hello world 1"},
    {"say \"a;b\" \"2\"", "bang", "out: say 'a;b' '2'"},
    {"1, 2, go 3", "bang", "out: int 1 | out: int 2 | out: go 3"},
    {"x $1, y $1", "4", "out: x 4 | out: y 4"},
    {"1; mbtempo 120", "bang", "out: int 1 | tempo: int 120"},
    {"; mbtempo $1; zek quit", "90", "tempo: int 90 | zek: quit"},
    {"; mbtempo 1, 2; mbtempo go", "bang", "tempo: int 1 | tempo: int 2 | tempo: go"},
    {"; nosuchname 1; zek quit", "bang", "error: nosuchname: no such object | zek: quit"},
    {"", "bang", ""},
    {"", "1 2", ""},
};

}  // namespace

TEST_F(MessageBoxTest, MessagesInAndLinesOut) {
  ConsoleCapture cap;
  for (const Case &c : kCases) {
    t_object *m = message(c.text);
    ASSERT_NE(m, nullptr) << c.text;
    heard().clear();
    cap.clear();
    /* the unit test has no application: the zek object is a recorder */
    t_object *was_zek = S("zek")->s_thing;
    S("zek")->s_thing = (t_object *)zek;
    send_text(m, c.in);
    S("zek")->s_thing = was_zek;
    std::vector<std::string> lines;
    /* errors and sends in the order they happened: errors are posted
       before the message they spoil is sent */
    for (const PostedLine &l : cap.lines()) lines.push_back("error: " + l.text);
    for (const std::string &h : heard()) lines.push_back(h);
    EXPECT_EQ(joined(lines), c.lines) << "text [" << c.text << "] in [" << c.in << "]";
    object_free(m);
  }
}

TEST_F(MessageBoxTest, AVeryLongTextIsSentWhole) {
  t_object *m = message(kLong);
  ASSERT_NE(m, nullptr);
  heard().clear();
  send_text(m, "bang");
  ASSERT_EQ(heard().size(), 1u);
  std::string expect = "out: list";
  for (int i = 0; i < 3000; i++) expect += " " + std::to_string(i);
  EXPECT_EQ(heard()[0], expect);
}

TEST_F(MessageBoxTest, RightInletAndSetStoreWithoutSending) {
  t_object *m = message("1 2");
  ASSERT_NE(m, nullptr);
  t_object *right = (t_object *)inlet_nth(m, 1);
  ASSERT_NE(right, nullptr);
  heard().clear();
  struct Store {
    const char *in, *got;
  };
  const Store kStores[] = {
      {"7", "1: 7"},
      {"1.5 -200 x", "3: 1.5 -200 'x'"},
      {"four foo 2.5", "3: 'four' 'foo' 2.5"},
      {"bang", "1: 'bang'"},
      {"set 9", "2: 'set' 9"},
  };
  for (const Store &s : kStores) {
    send_text(right, s.in);
    EXPECT_EQ(got(m), s.got) << s.in;
  }
  EXPECT_TRUE(heard().empty()) << joined(heard());
  send_text(m, "bang");
  EXPECT_EQ(joined(heard()), "out: set 9");

  heard().clear();
  send_text(m, "set $1 is; mbtempo 3");
  EXPECT_TRUE(heard().empty());
  EXPECT_EQ(got(m), "5: <12> 'is' <10> 'mbtempo' 3") << "separators and arguments are stored as such";
  send_text(m, "ok");
  EXPECT_EQ(joined(heard()), "out: ok 'is' | tempo: int 3");
  const char *text = (const char *)object_method(jbox_get_textfield(m), S("getptr"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text), "$1 is;\rmbtempo 3") << "the text field shows the new text";

  send_text(m, "set");
  EXPECT_EQ(got(m), "0:");
  heard().clear();
  send_text(m, "bang");
  EXPECT_TRUE(heard().empty());

  send_text(m, "set b");
  send_text(m, "append c 1");
  send_text(m, "prepend a");
  EXPECT_EQ(got(m), "4: 'a' 'b' 'c' 1");
}

TEST_F(MessageBoxTest, GetHandsOutACopyTheCallerFrees) {
  t_object *m = message("10 20");
  long n = 0;
  t_atom *first = nullptr, *second = nullptr;
  object_method(m, S("get"), &n, &first);
  ASSERT_EQ(n, 2);
  object_method(m, S("get"), &n, &second);
  ASSERT_NE(first, second);
  atom_setlong(first, 99);
  EXPECT_EQ(atom_getlong(second), 10) << "each answer is its own array";
  sysmem_freeptr(first);
  sysmem_freeptr(second);
  /* text attribute: the text in saving form, and set through it */
  long ac = 0;
  t_atom *av = nullptr;
  t_atom in[3];
  atom_setsym(in, S("go"));
  atom_setsym(in + 1, S(";"));
  atom_setsym(in + 2, S("mbtempo"));
  object_attr_setvalueof(m, S("text"), 3, in);
  ASSERT_EQ(object_attr_getvalueof(m, S("text"), &ac, &av), 0);
  ASSERT_EQ(ac, 3);
  EXPECT_EQ(atom_getsym(av + 1), S(";"));
  sysmem_freeptr(av);
  EXPECT_EQ(got(m), "3: 'go' <10> 'mbtempo'");
}

TEST_F(MessageBoxTest, TypedTextMessageGivesWayToAMessageBox) {
  t_object *b = new_box(p, "newobj", "message");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(object_classname(b), S("message"));
  EXPECT_EQ(jbox_get_object(b), b);
  EXPECT_EQ(inlet_count(b), 2);
  EXPECT_EQ(outlet_count(b), 1);
}

namespace {

std::string written(t_dictionary *d) {
  t_object *w = jsonwriter_new();
  jsonwriter_writedictionary(w, d);
  t_handle h = nullptr;
  jsonwriter_getoutput(w, &h);
  std::string s = h && *h ? *h : "";
  object_free(w);
  return s;
}

std::string save(t_object *p) {
  t_dictionary *d = dictionary_new();
  jpatcher_appendtodictionary((t_jpatcher *)p, d);
  std::string s = written(d);
  object_free(d);
  return s;
}

t_object *load_json(const std::string &json) {
  t_dictionary *doc = json_dict(json.c_str());
  if (!doc) return nullptr;
  t_object *inner = nullptr;
  t_dictionary *pd = doc;
  if (dictionary_getdictionary(doc, S("patcher"), &inner) == 0 && inner) pd = (t_dictionary *)inner;
  t_atom a;
  atom_setobj(&a, pd);
  t_object *p = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 1, &a);
  object_free(doc);
  return p;
}

std::string box_text(t_object *p) {
  t_dictionary *d = dictionary_new();
  jpatcher_appendtodictionary((t_jpatcher *)p, d);
  std::string out;
  long n = 0;
  t_atom *boxes = nullptr;
  t_object *inner = nullptr;
  if (dictionary_getdictionary(d, S("patcher"), &inner) == 0 && inner &&
      dictionary_getatoms((t_dictionary *)inner, S("boxes"), &n, &boxes) == 0)
    for (long i = 0; i < n; i++) {
      t_object *wrap = nullptr, *box = nullptr;
      if (atom_gettype(boxes + i) != ATOM_OBJECT) continue;
      wrap = (t_object *)atom_getobj(boxes + i);
      if (dictionary_getdictionary((t_dictionary *)wrap, S("box"), &box) || !box) continue;
      t_symbol *cls = nullptr;
      const char *text = nullptr;
      dictionary_getsym((t_dictionary *)box, S("zekclass"), &cls);
      dictionary_getstring((t_dictionary *)box, S("text"), &text);
      out += std::string(cls ? cls->s_name : "?") + "[" + (text ? text : "") + "]";
    }
  object_free(d);
  return out;
}

}  // namespace

TEST(MessageBoxDocuments, SaveReloadSaveGivesTheSameDocument) {
  zek_kernel_init();
  const char *doc = R"({"patcher":{"rect":[10,10,300,200],"boxes":[
    {"box":{"id":"obj-1","zekclass":"message","text":"set \"a b\" $1, 2.5; zek quit","patching_rect":[10,10,120,22]}},
    {"box":{"id":"obj-2","zekclass":"message","text":"","patching_rect":[10,50,40,22]}},
    {"box":{"id":"obj-3","zekclass":"message","text":"fit me","fixwidth":1,"patching_rect":[10,90,300,22]}}],
    "lines":[]}})";
  t_object *p = load_json(doc);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(jpatcher_get_count(p), 3);
  std::string first = save(p);
  EXPECT_NE(first.find("\"zekclass\" : \"message\""), std::string::npos) << first;
  t_object *m = jpatcher_getboxfromid((t_jpatcher *)p, S("obj-1"));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(object_classname(m), S("message"));
  EXPECT_EQ(got(m), "8: 'set' 'a b' <12> <11> 2.5 <10> 'zek' 'quit'");
  t_object *fit = jpatcher_getboxfromid((t_jpatcher *)p, S("obj-3"));
  t_rect r;
  jbox_get_patching_rect(fit, &r);
  EXPECT_LT(r.width, 100) << "fixwidth fits the box to its text";
  object_free(p);

  t_object *again = load_json(first);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(save(again), first);
  t_object *back = jpatcher_getboxfromid((t_jpatcher *)again, S("obj-1"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(got(back), "8: 'set' 'a b' <12> <11> 2.5 <10> 'zek' 'quit'") << "the quoted symbol stays one";
  object_free(again);
}

TEST(MessageBoxDocuments, LegacyLinesMakeMessageBoxes) {
  zek_kernel_init();
  t_object *p = test_patcher();
  t_binbuf *b = binbuf_new();
  const char *text =
      "#P message 20 30 80 196617 set \\$1 \\, 3 \\; zek quit; #P message 20 70 40 196617 bang; "
      "#P message 20 110 40 196617;";
  char *cursor = (char *)text;
  ASSERT_EQ(binbuf_text(b, &cursor, (long)strlen(text)), 0);
  jpatcher_pastefrombinbuf((t_jpatcher *)p, b, 0);
  freeobject((t_object *)b);
  ASSERT_EQ(jpatcher_get_count(p), 3);
  std::string texts = box_text(p);
  EXPECT_EQ(texts, "message[set $1, 3;\rzek quit]message[bang]message[]");
  t_object *first = nullptr;
  for (t_object *box = jpatcher_get_firstobject(p); box; box = object_attr_getobj(box, S("nextobject"))) first = box;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(got(first), "7: 'set' <12> <11> 3 <10> 'zek' 'quit'");
  t_rect r;
  jbox_get_patching_rect(first, &r);
  EXPECT_EQ(r.x, 20);
  EXPECT_EQ(r.y, 30);

  /* the document it saves reads back to the same document */
  std::string saved = save(p);
  object_free(p);
  t_object *again = load_json(saved);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(save(again), saved);
  EXPECT_EQ(box_text(again), texts);
  object_free(again);
}

TEST_F(MessageBoxTest, TheHeightFollowsTheLinesOfANewText) {
  t_object *m = message("one");
  ASSERT_NE(m, nullptr);
  t_rect before, after, back;
  jbox_get_patching_rect(m, &before);
  send_text(m, "set a; b; c");
  jbox_get_patching_rect(m, &after);
  EXPECT_EQ(after.width, before.width);
  EXPECT_GT(after.height, 2.5 * before.height - 10) << before.height << " -> " << after.height;
  send_text(m, "set one");
  jbox_get_patching_rect(m, &back);
  EXPECT_EQ(back.height, before.height);
}

TEST_F(MessageBoxTest, AnEditedTextIsEnteredAsTheMessage) {
  t_object *m = message("old");
  ASSERT_NE(m, nullptr);
  object_method(jbox_get_textfield(m), S("settext"), "go $1; mbtempo \\$1");
  EXPECT_EQ(got(m), "1: 'old'") << "typing alone changes nothing";
  object_method(m, S("enter"));
  EXPECT_EQ(got(m), "5: 'go' <12> <10> 'mbtempo' '$1'") << "a quoted $1 stays a symbol";
  heard().clear();
  send_text(m, "4");
  EXPECT_EQ(joined(heard()), "out: go 4 | tempo: $1");
}
