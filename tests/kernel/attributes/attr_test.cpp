/* Attributes: the value table of every kind and filter, the getter
   allocation convention, "@" arguments, lookup and notification, dump
   and quick reference, metadata, local copies and freezing. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/attributes/attr_internal.h"
#include "tests/support/atom_words.h"
#include "tests/support/console_capture.h"
#include "zek/zek.h"

namespace {

struct AttrFix {
  t_object ob;
  t_atom_long l;
  unsigned char c;
  double f64;
  t_symbol *sym;
  t_atom_long arr[4];
  int32_t carrcount;
  t_atom_long carr[4];
  t_atom_long clipped;
  t_atom_long scaled;
  t_atom_long wonly;
  t_atom_long ronly;
  /* what "dumpout" and "notify" saw */
  std::string *dumped;
};

struct Client {
  t_object ob;
  std::vector<std::pair<t_symbol *, void *>> *heard;
};

template <typename F>
method M(F *f) {
  return (method)(void (*)(void))f;
}

void *attrfix_new(void) {
  static t_class *c = class_findbyname(gensym("nobox"), gensym("attrfix"));
  AttrFix *x = (AttrFix *)object_alloc(c);
  x->dumped = new std::string;
  return x;
}
void attrfix_free(AttrFix *x) { delete x->dumped; }

std::string text_of(long ac, t_atom *av) {
  long size = 0;
  char *text = nullptr;
  atom_gettext(ac, av, &size, &text, 0);
  std::string s = text ? text : "";
  sysmem_freeptr(text);
  return s;
}

void *attrfix_dumpout(AttrFix *x, t_symbol *s, long ac, t_atom *av) {
  *x->dumped = std::string(s->s_name) + ":" + text_of(ac, av);
  return nullptr;
}

void *client_notify(Client *x, t_symbol *, t_symbol *msg, void *, void *data) {
  x->heard->push_back({msg, data});
  return nullptr;
}
void *client_new(void) {
  static t_class *c = class_findbyname(gensym("nobox"), gensym("attrclient"));
  Client *x = (Client *)object_alloc(c);
  x->heard = new std::vector<std::pair<t_symbol *, void *>>;
  return x;
}
void client_free(Client *x) { delete x->heard; }

void make_classes() {
  static bool done = false;
  if (done) return;
  done = true;
  zek_kernel_init();
  t_symbol *L = gensym("long");
  t_class *c = class_new("attrfix", M(attrfix_new), M(attrfix_free), sizeof(AttrFix), nullptr, 0);
  class_addmethod(c, M(attrfix_dumpout), "dumpout", ATOM_VARIABLE, 0);
  class_addattr(c, attr_offset_new("l", L, 0, nullptr, nullptr, offsetof(AttrFix, l)));
  class_addattr(c, attr_offset_new("c", gensym("char"), 0, nullptr, nullptr, offsetof(AttrFix, c)));
  class_addattr(c, attr_offset_new("f64", gensym("float64"), 0, nullptr, nullptr, offsetof(AttrFix, f64)));
  class_addattr(c, attr_offset_new("sym", gensym("symbol"), 0, nullptr, nullptr, offsetof(AttrFix, sym)));
  class_addattr(c, attr_offset_array_new("arr", L, 4, 0, nullptr, nullptr, 0, offsetof(AttrFix, arr)));
  class_addattr(c, attr_offset_array_new("carr", L, 4, 0, nullptr, nullptr, offsetof(AttrFix, carrcount),
                                         offsetof(AttrFix, carr)));
  t_object *clipped = attr_offset_new("clipped", L, 0, nullptr, nullptr, offsetof(AttrFix, clipped));
  attr_addfilterset_clip(clipped, 0, 127, 1, 1);
  class_addattr(c, clipped);
  t_object *scaled = attr_offset_new("scaled", L, 0, nullptr, nullptr, offsetof(AttrFix, scaled));
  attr_addfilter_clip_scale(scaled, 2, 0, 100, 1, 1);
  class_addattr(c, scaled);
  class_addattr(c, attr_offset_new("size", L, ATTR_NOGET | ATTR_NOGET_USER, nullptr, nullptr,
                                   offsetof(AttrFix, wonly)));
  class_addattr(c, attr_offset_new("ronly", L, ATTR_NOSET | ATTR_NOSET_USER, nullptr, nullptr,
                                   offsetof(AttrFix, ronly)));
  class_register(gensym("nobox"), c);

  t_class *k = class_new("attrclient", M(client_new), M(client_free), sizeof(Client), nullptr, 0);
  class_addmethod(k, M(client_notify), "notify", ATOM_UNTYPED, 0);
  class_register(gensym("nobox"), k);
}

AttrFix *fresh() {
  make_classes();
  return (AttrFix *)object_new(gensym("nobox"), gensym("attrfix"));
}


std::string value(void *x, const char *name) {
  long ac = 0;
  t_atom *av = nullptr;
  if (object_attr_getvalueof(x, gensym(name), &ac, &av)) return "<error>";
  std::string s = text_of(ac, av);
  sysmem_freeptr(av);
  return s;
}

void set(void *x, const char *name, const std::vector<std::string> &words) {
  std::vector<t_atom> av = word_atoms(words);
  object_attr_setvalueof(x, gensym(name), (long)av.size(), av.data());
}

}  // namespace

TEST(Attr, ValuesConvertClipAndScaleByType) {
  struct Case {
    const char *attr;
    std::vector<std::string> in;
    const char *read;
  };
  const Case cases[] = {
      {"l", {"2.9"}, "2"},           {"l", {"-2.9"}, "-2"},          {"c", {"300"}, "44"},
      {"c", {"-1"}, "255"},          {"sym", {"abc"}, "abc"},        {"clipped", {"200"}, "127"},
      {"clipped", {"-5"}, "0"},      {"clipped", {"3.7"}, "3"},      {"scaled", {"10"}, "10"},
      {"scaled", {"80"}, "50"},      {"carr", {"5", "6", "7"}, "5 6 7"},
      {"arr", {"1", "2", "3", "4", "5"}, "1 2 3 4"},
  };
  for (const Case &c : cases) {
    AttrFix *x = fresh();
    set(x, c.attr, c.in);
    EXPECT_EQ(value(x, c.attr), c.read) << c.attr << " " << c.in[0];
    object_free(x);
  }
}

TEST(Attr, AClipFilterTurnsAValueThatIsNotANumberIntoZero) {
  for (const char *name : {"clipped", "scaled"}) {
    AttrFix *x = fresh();
    t_atom a;
    atom_setfloat(&a, NAN);
    object_attr_setvalueof(x, gensym(name), 1, &a);
    EXPECT_EQ(value(x, name), "0") << name;
    object_free(x);
  }
}

TEST(Attr, FieldsHoldWhatTheFiltersAndTypesStore) {
  AttrFix *x = fresh();
  set(x, "scaled", {"10"});
  EXPECT_EQ(x->scaled, 20);
  set(x, "scaled", {"80"});
  EXPECT_EQ(x->scaled, 100); /* 160 clipped */
  set(x, "f64", {"0.1"});
  EXPECT_EQ(x->f64, (double)0.1f); /* passes through float precision */
  for (auto &v : x->arr) v = 9;
  set(x, "arr", {"1", "2"});
  EXPECT_EQ(std::vector<t_atom_long>(x->arr, x->arr + 4), (std::vector<t_atom_long>{1, 2, 0, 0}));
  set(x, "carr", {"5", "6"});
  EXPECT_EQ(x->carrcount, 2);
  EXPECT_EQ(value(x, "carr"), "5 6");
  object_free(x);
}

TEST(Attr, GetterAllocatesOnlyWithoutACallerBuffer) {
  AttrFix *x = fresh();
  set(x, "arr", {"1", "2", "3", "4"});
  t_atom buf[2];
  long ac = 2;
  t_atom *av = buf;
  ASSERT_EQ(object_attr_getvalueof(x, gensym("arr"), &ac, &av), 0);
  EXPECT_EQ(av, buf);
  EXPECT_EQ(ac, 2);
  EXPECT_EQ(text_of(ac, av), "1 2");

  ac = 0;
  av = nullptr;
  ASSERT_EQ(object_attr_getvalueof(x, gensym("arr"), &ac, &av), 0);
  EXPECT_EQ(ac, 4);
  ASSERT_NE(av, nullptr);
  EXPECT_EQ(sysmem_ptrsize(av), 4 * (long)sizeof(t_atom));
  sysmem_freeptr(av);

  t_atom one;
  ac = 0;
  av = &one; /* count 0 with an array still means "allocate" */
  ASSERT_EQ(object_attr_getvalueof(x, gensym("l"), &ac, &av), 0);
  EXPECT_NE(av, &one);
  EXPECT_EQ(ac, 1);
  sysmem_freeptr(av);
  object_free(x);
}

TEST(Attr, ValueHoldingAttributesAndTheirTemplates) {
  make_classes();
  t_object *a = attribute_new("v", nullptr, 0, nullptr, nullptr);
  EXPECT_EQ((t_symbol *)object_method(a, gensym("gettype")), gensym("atom"));
  EXPECT_EQ((long)(t_ptr_int)object_method(a, gensym("getsize")), 1);

  t_object *twelve = attribute_new("twelve", gensym("long"), 0, nullptr, nullptr);
  std::vector<t_atom> v(20);
  for (int i = 0; i < 20; i++) atom_setlong(&v[i], i);
  object_method(twelve, gensym("set"), nullptr, 12L, v.data());
  long ac = 0;
  t_atom *av = nullptr;
  attr_getformat(twelve, nullptr, &ac, &av);
  ASSERT_EQ(ac, 9);
  EXPECT_EQ(av[0].a_type, ATOM_DOLLAR);
  EXPECT_EQ(av[8].a_w.w_long, 9);
  sysmem_freeptr(av);

  AttrFix *x = fresh();
  ac = 0;
  av = nullptr;
  attr_getformat(object_attr_get(x, gensym("l")), x, &ac, &av);
  ASSERT_EQ(ac, 1);
  EXPECT_EQ(av[0].a_w.w_long, 1);
  sysmem_freeptr(av);

  object_method(twelve, gensym("set"), nullptr, 20L, v.data());
  long size = 0;
  char *text = nullptr;
  ASSERT_EQ(attr_gettext(twelve, x, &size, &text, 3, 0, 0), 0);
  EXPECT_STREQ(text, "0 1 2 ...");
  EXPECT_EQ(size, (long)strlen(text) + 1);
  sysmem_freeptr(text);
  char small[16];
  size = sizeof small;
  text = small;
  attr_gettext(twelve, x, &size, &text, 0, 4, 0);
  EXPECT_STREQ(small, "0 1  ..."); /* four characters, then the mark */
  size = 6;
  attr_gettext(twelve, x, &size, &text, 0, 4, 0);
  EXPECT_STREQ(small, "0 1  "); /* always cut to the caller's buffer */
  object_free(x);
  object_free(twelve);
  object_free(a);
}

TEST(Attr, MessagesOfAnAttributeObject) {
  make_classes();
  t_object *a = attr_offset_new("n", gensym("long"), ATTR_NOSET_USER | ATTR_GETKIND_B, nullptr, nullptr, 8);
  EXPECT_EQ((t_symbol *)object_method(a, gensym("getname")), gensym("n"));
  EXPECT_EQ((long)(t_ptr_int)object_method(a, gensym("usercanset")), 0);
  EXPECT_EQ((long)(t_ptr_int)object_method(a, gensym("usercanget")), 1);
  EXPECT_EQ((long)(t_ptr_int)object_method(a, gensym("getmethodtype"), gensym("get")), 'B');
  EXPECT_EQ((long)(t_ptr_int)object_method(a, gensym("getmethodtype"), gensym("set")), ATOM_VARIABLE);
  EXPECT_EQ((method)object_method(a, gensym("getmethod"), gensym("get")), M(attr_offset_get));
  EXPECT_EQ((long)(t_ptr_int)object_method(a, gensym("getoffset")), 8);
  EXPECT_NE(object_method(a, gensym("class_attribute")), nullptr);
  /* something that does not answer "filter" is refused as a filter */
  EXPECT_EQ((long)(t_ptr_int)object_method(a, gensym("filterset"), a), -1);
  object_method(a, gensym("settype"), ps_nothing);
  EXPECT_EQ((t_symbol *)object_method(a, gensym("gettype")), gensym("atom"));
  object_free(a);
}

TEST(Attr, UnknownTypesPostAndHoldNothing) {
  make_classes();
  ConsoleCapture cap;
  EXPECT_EQ(attribute_sizeof(gensym("int")), 0);
  EXPECT_EQ(attribute_sizeof(nullptr), 0);
  auto texts = cap.texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "attribute: unknown type 'int'");
  EXPECT_EQ(texts[1], "attribute: unknown type 'NULL'");
  EXPECT_EQ(attribute_sizeof(gensym("atom")), (long)sizeof(t_atom));
  EXPECT_EQ(attribute_sizeof(gensym("symbol")), (long)sizeof(void *));
}

TEST(AttrArgs, GroupsApplyInOrder) {
  make_classes();
  EXPECT_EQ(attr_args_offset(4, word_atoms({"5", "2", "@size", "3"}).data()), 2);
  EXPECT_EQ(attr_args_offset(2, word_atoms({"5", "2"}).data()), 2);

  struct Case {
    std::vector<std::string> args;
    const char *arr, *l;
  };
  const Case cases[] = {
      {{"@arr", "1", "2", "@l", "3"}, "1 2", "3"},
      {{"@arr", "@l", "3"}, "", "3"},
      {{"@arr", "1", "@l"}, "1", "7"},
      {{"9", "@l", "4", "@arr"}, "8 8", "4"},
  };
  for (const Case &c : cases) {
    AttrFix *x = fresh();
    x->l = 7;
    set(x, "carr", {"8", "8"});
    std::vector<t_atom> av = word_atoms(c.args);
    /* "arr" here is the counted array, so "no values" is visible */
    for (t_atom &a : av)
      if (a.a_type == ATOM_SYMBOL && a.a_w.w_sym == gensym("@arr")) a.a_w.w_sym = gensym("@carr");
    attr_args_process(x, (short)av.size(), av.data());
    EXPECT_EQ(value(x, "carr"), c.arr) << c.args[0];
    EXPECT_EQ(value(x, "l"), c.l) << c.args[0];
    object_free(x);
  }
}

TEST(AttrArgs, InvalidNamesArePostedAndTheRestStillApply) {
  AttrFix *x = fresh();
  ConsoleCapture cap;
  std::vector<t_atom> av = word_atoms({"@nosuch", "1", "@ronly", "2", "@l", "5"});
  attr_args_process(x, (short)av.size(), av.data());
  auto lines = cap.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].kind, 1);
  EXPECT_EQ(lines[0].text, "attrfix: \"nosuch\" is not a valid attribute argument");
  EXPECT_EQ(lines[1].text, "attrfix: \"ronly\" is not a valid attribute argument");
  EXPECT_EQ(x->l, 5);
  object_free(x);
}

TEST(AttrArgs, GroupsIntoADictionaryAndBack) {
  make_classes();
  t_dictionary *d = dictionary_new();
  std::vector<t_atom> av = word_atoms({"@a", "@carr", "3", "4", "@l", "6", "@sym", "@f64"});
  attr_args_dictionary(d, (short)av.size(), av.data());
  EXPECT_EQ(dictionary_getentrycount(d), 2); /* "a" and "sym" have no values, "f64" is last */
  EXPECT_EQ(dictionary_entryisatomarray(d, gensym("carr")), 1);
  AttrFix *x = fresh();
  attr_dictionary_process(x, d);
  EXPECT_EQ(value(x, "carr"), "3 4");
  EXPECT_EQ(x->l, 6);
  /* a string entry arrives as the symbol of its text */
  dictionary_appendstring(d, gensym("sym"), "from text");
  attr_dictionary_process(x, d);
  EXPECT_EQ(x->sym, gensym("from text"));
  object_free(x);
  object_free(d);
}

TEST(AttrTyped, ScalarsAndArrays) {
  AttrFix *x = fresh();
  EXPECT_EQ(object_attr_setchar(x, gensym("l"), (char)-1), 0);
  EXPECT_EQ(x->l, -1);
  unsigned char bytes[] = {255, 1};
  object_attr_setchar_array(x, gensym("carr"), 2, bytes);
  EXPECT_EQ(value(x, "carr"), "255 1");
  t_atom_long five[] = {1, 2, 3, 4, 5};
  object_attr_setlong_array(x, gensym("carr"), 5, five);
  t_atom_long got[2] = {0, 0};
  EXPECT_EQ(object_attr_getlong_array(x, gensym("carr"), 2, got), 4); /* holds 4: its maximum */
  EXPECT_EQ(got[1], 2);
  double d[4];
  object_attr_setfloat(x, gensym("f64"), 0.1f);
  EXPECT_EQ(object_attr_getdouble_array(x, gensym("f64"), 4, d), 1);
  EXPECT_EQ(d[0], (double)0.1f);
  EXPECT_EQ(object_attr_getlong(nullptr, gensym("l")), 0);
  EXPECT_EQ(object_attr_getsym(x, gensym("nosuch")), nullptr);
  EXPECT_EQ(object_attr_setlong(x, nullptr, 1), -1);
  object_free(x);
}

TEST(AttrLookup, SettersNotifyAttachedClientsAndDumpReplies) {
  AttrFix *x = fresh();
  Client *k = (Client *)object_new(gensym("nobox"), gensym("attrclient"));
  ASSERT_EQ(object_register(gensym("nobox"), gensym("attrfix_x1"), x), (void *)x);
  ASSERT_EQ(object_attach(gensym("nobox"), gensym("attrfix_x1"), k), (void *)x);

  object_attr_setlong(x, gensym("l"), 5);
  t_atom one;
  atom_setlong(&one, 6);
  typedmess((t_object *)x, gensym("l"), 1, &one); /* the message named after the attribute */
  ASSERT_EQ(k->heard->size(), 2u);
  for (auto &h : *k->heard) {
    EXPECT_EQ(h.first, gensym("attr_modified"));
    EXPECT_EQ((t_symbol *)object_method(h.second, gensym("getname")), gensym("l"));
  }
  EXPECT_EQ(x->l, 6);

  typedmess((t_object *)x, gensym("getl"), 0, nullptr);
  EXPECT_EQ(*x->dumped, "l:6");

  ConsoleCapture cap;
  typedmess((t_object *)x, gensym("getsize"), 0, nullptr); /* write-only: not readable by message */
  EXPECT_EQ(*x->dumped, "l:6");
  object_detach(gensym("nobox"), gensym("attrfix_x1"), k);
  object_free(x);
  object_free(k);
}

TEST(AttrLookup, NamesOfClassAndObjectAttributes) {
  AttrFix *x = fresh();
  object_addattr(x, attribute_new("l", gensym("long"), 0, nullptr, nullptr));
  object_addattr(x, attribute_new("own", gensym("long"), 0, nullptr, nullptr));
  long n = 0;
  t_symbol **names = nullptr;
  object_attr_getnames(x, &n, &names);
  symbolarray_sort(n, names);
  std::string all;
  for (long i = 0; i < n; i++) all += std::string(names[i]->s_name) + " ";
  EXPECT_EQ(all, "arr c carr clipped f64 l own ronly scaled size sym ");
  sysmem_freeptr(names);
  /* the object's own attribute wins over the class's */
  EXPECT_NE(object_attr_get(x, gensym("l")), class_attr_get(object_class(x), gensym("l")));
  object_free(x);
}

TEST(AttrLookup, ValueOfProtocol) {
  make_classes();
  t_object *d = (t_object *)dictionary_new();
  long ac = 0;
  t_atom *av = nullptr;
  EXPECT_EQ(object_getvalueof_default(d, &ac, &av), 0);
  ASSERT_EQ(ac, 1);
  EXPECT_EQ(av[0].a_w.w_sym, gensym("object (dictionary)"));
  sysmem_freeptr(av);
  t_atom a;
  EXPECT_EQ(object_setvalueof(d, 0, &a), -2);
  EXPECT_EQ(object_getvalueof(d, nullptr, &av), -2);
  object_free(d);
  EXPECT_STREQ(obex_messlist_argstring((const char[]){ATOM_LONG, ATOM_FLOAT_DEFAULT, 0}), "[int, float [0.0]]");
  EXPECT_STREQ(obex_messlist_argstring(""), "");
}

TEST(AttrLookup, QuickReferenceLines) {
  AttrFix *x = fresh();
  x->l = 3;
  long n = 0;
  t_symbol *lines[QUICKREF_MAXLINES];
  object_obex_quickref_extended(x, QUICKREF_UNSETTABLE, &n, lines);
  std::vector<std::string> got;
  for (long i = 0; i < n; i++) got.push_back(lines[i]->s_name);
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got[0], "Attributes:");
  auto has = [&](const std::string &s) { return std::find(got.begin(), got.end(), s) != got.end(); };
  EXPECT_TRUE(has("    size [int] (set)"));
  EXPECT_TRUE(has("    l [int] (val = 3)"));
  EXPECT_TRUE(has("    ronly [int] (val = 0) (get)"));
  EXPECT_TRUE(has("    arr [int array[4]] (val = 0 0 0 0)"));
  EXPECT_TRUE(has("Messages:"));
  object_obex_quickref_extended(x, 0, &n, lines);
  for (long i = 0; i < n; i++) EXPECT_STRNE(lines[i]->s_name, "    ronly [int] (val = 0) (get)");
  object_free(x);
}

TEST(AttrUtil, LocalCopiesDisablingAndFreezing) {
  AttrFix *x = fresh();
  AttrFix *y = fresh();
  t_symbol *l = gensym("l");
  t_object *shared = object_attr_get(x, l);
  EXPECT_EQ(object_attr_enforcelocal(x, l), 0);
  t_object *local = object_attr_get(x, l);
  EXPECT_NE(local, shared);
  EXPECT_EQ(object_attr_enforcelocal(x, l), 0);
  EXPECT_EQ(object_attr_get(x, l), local); /* one clone only */

  /* the state the class's attribute already gives makes no copy; another does */
  t_object *c_shared = object_attr_get(y, gensym("c"));
  EXPECT_EQ(object_attr_setdisabled(y, gensym("c"), 0), 0);
  EXPECT_EQ(object_attr_get(y, gensym("c")), c_shared);
  EXPECT_EQ(object_attr_attr_getlong(y, gensym("c"), gensym("disabled")), 0);
  EXPECT_EQ(object_attr_setdisabled(y, gensym("c"), 1), 0);
  EXPECT_NE(object_attr_get(y, gensym("c")), c_shared);
  EXPECT_EQ(object_attr_attr_getlong(y, gensym("c"), gensym("disabled")), 1);
  EXPECT_EQ(object_attr_attr_get(x, gensym("c"), gensym("disabled")), nullptr); /* class copy untouched */
  /* once its own, the copy takes every state, the class's too */
  EXPECT_EQ(object_attr_setdisabled(y, gensym("c"), 0), 0);
  EXPECT_EQ(object_attr_attr_getlong(y, gensym("c"), gensym("disabled")), 0);

  object_attr_setlong(x, l, 4);
  EXPECT_EQ(object_attr_freeze(x, l, 1), 0);
  object_attr_setlong(x, l, 9);
  long ac = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(object_attr_getvalueof_frozen(x, l, 1, &ac, &av), 0);
  EXPECT_EQ(text_of(ac, av), "4");
  sysmem_freeptr(av);
  EXPECT_EQ(object_attr_copyfrozenvalue(x, l), 0);
  EXPECT_EQ(x->l, 4);
  ac = 0;
  av = nullptr;
  EXPECT_EQ(object_attr_getvalueof_frozen(y, l, 1, &ac, &av), -1); /* never frozen */
  EXPECT_EQ(object_attr_freeze(y, l, 0), -1);
  object_free(x);
  object_free(y);
}

TEST(AttrUtil, MakersAndMetadata) {
  make_classes();
  t_object *s = attribute_new_atoms("s", gensym("symbol"), 0, 0, nullptr);
  EXPECT_EQ(object_attr_getsym(nullptr, gensym("s")), nullptr);
  long ac = 0;
  t_atom *av = nullptr;
  object_method(s, gensym("get"), nullptr, &ac, &av);
  ASSERT_EQ(ac, 1);
  EXPECT_EQ(av[0].a_w.w_sym, ps_nothing);
  sysmem_freeptr(av);
  object_free(s);

  t_class *c = class_findbyname(gensym("nobox"), gensym("attrfix"));
  EXPECT_EQ(class_attr_addattr_atoms(c, "nosuch", "label", gensym("symbol"), 0, 0, nullptr), -1);
  t_atom lab;
  atom_setsym(&lab, gensym("Level"));
  EXPECT_EQ(class_attr_addattr_atoms(c, "l", "label", gensym("symbol"), 0, 1, &lab), 0);
  EXPECT_NE(class_attr_attr_get(c, gensym("l"), gensym("label")), nullptr);
  long n = 0;
  t_atom *v = nullptr;
  ASSERT_EQ(class_attr_attr_getvalueof(c, gensym("l"), gensym("label"), &n, &v), 0);
  EXPECT_EQ(v[0].a_w.w_sym, gensym("Level"));
  sysmem_freeptr(v);

  t_object *f = attribute_new_format("f", gensym("float32"), 0, "ld", 3L, 2.5);
  ac = 0;
  av = nullptr;
  object_method(f, gensym("get"), nullptr, &ac, &av);
  EXPECT_EQ(text_of(ac, av), "3. 2.5");
  sysmem_freeptr(av);
  object_free(f);
}

TEST(AttrUtil, DefaultsBuildTheClassPrototype) {
  make_classes();
  t_class *c = class_new("attrfix_proto", M(attrfix_new), nullptr, sizeof(AttrFix), nullptr, 0);
  class_addattr(c, attr_offset_new("l", gensym("long"), 0, nullptr, nullptr, offsetof(AttrFix, l)));
  t_atom five;
  atom_setlong(&five, 5);
  ASSERT_EQ(class_attr_addattr_atoms(c, "l", "default", gensym("long"), 0, 1, &five), 0);
  class_register(gensym("nobox"), c);
  t_dictionary *proto = dictionary_prototypefromclass(c);
  t_atom_long l = 0;
  ASSERT_EQ(dictionary_getlong(proto, gensym("l"), &l), 0);
  EXPECT_EQ(l, 5);
}

TEST(AttrUtil, ArgumentsOfTheOwningPatcher) {
  AttrFix *x = fresh();
  AttrFix *patcher = fresh();
  /* the patcher's "arguments": an attribute it holds as its own */
  t_atom args[2];
  atom_setsym(args, gensym("first"));
  atom_setlong(args + 1, 9);
  object_addattr_atoms(patcher, "arguments", gensym("atom"), 0, 2, args);
  t_atom av[2];
  atom_setsym(av, gensym("#0"));
  atom_setsym(av + 1, gensym("#1"));
  EXPECT_EQ(object_replaceargs(x, 2, av, '#', 0), -1); /* no patcher yet */
  object_obex_store(x, gensym("#P"), (t_object *)patcher);
  EXPECT_EQ(object_replaceargs(x, 2, av, '#', 0), 0);
  EXPECT_EQ(av[0].a_w.w_sym, gensym("first"));
  EXPECT_EQ(av[1].a_w.w_long, 9);
  object_free(x);
  object_free(patcher);
}

namespace {
/* an attribute kind answering "getname" and "set" itself */
void *own_getname(t_attr *) { return gensym("answered_name"); }
int g_own_sets = 0;
void *own_set(t_attr *, void *, long ac, t_atom *) {
  g_own_sets += (int)ac;
  return nullptr;
}
}  // namespace

TEST(AttrUtil, KindsThatAnswerNameAndSetThemselvesAreAsked) {
  make_classes();
  t_class *kind = class_new("ownattr", nullptr, nullptr, sizeof(t_attr_simple), nullptr, 0);
  attr_setup_class(kind);
  class_addmethod(kind, M(own_getname), "getname", ATOM_UNTYPED, 0);
  class_addmethod(kind, M(own_set), "set", ATOM_UNTYPED, 0);
  t_attr *a = (t_attr *)object_alloc(kind);
  a->name = gensym("recorded_name");
  a->type = gensym("long");
  EXPECT_EQ(zek::attr_name_get((t_object *)a), gensym("answered_name"));
  t_atom two[2];
  atom_setlong(two, 1);
  atom_setlong(two + 1, 2);
  zek::attr_value_set((t_object *)a, nullptr, 2, two);
  EXPECT_EQ(g_own_sets, 2);
  AttrFix *x = (AttrFix *)attrfix_new();
  ASSERT_EQ(object_addattr(x, (t_object *)a), 0);
  EXPECT_EQ(object_attr_get(x, gensym("answered_name")), (t_object *)a);
  EXPECT_EQ(object_attr_get(x, gensym("recorded_name")), nullptr);
  /* the kernel's own kinds answer from the record */
  t_object *plain = attribute_new_atoms("plain_meta", gensym("long"), 0, 2, two);
  EXPECT_EQ(zek::attr_name_get(plain), gensym("plain_meta"));
  long ac = 0;
  t_atom *av = nullptr;
  object_method(plain, gensym("get"), nullptr, &ac, &av);
  ASSERT_EQ(ac, 2);
  EXPECT_EQ(atom_getlong(av + 1), 2);
  sysmem_freeptr(av);
  object_free(plain);
  object_free(x);
}

/* The answer "this kind keeps the kernel's own method" is kept between
   calls; a method added afterwards is heeded at once. */
TEST(AttrUtil, AKindThatLaterAnswersItselfIsAskedFromThenOn) {
  make_classes();
  t_class *kind = class_new("lateattr", nullptr, nullptr, sizeof(t_attr_simple), nullptr, 0);
  attr_setup_class(kind);
  t_attr *a = (t_attr *)object_alloc(kind);
  a->name = gensym("recorded_name");
  a->type = gensym("long");
  for (int i = 0; i < 3; i++) EXPECT_EQ(zek::attr_name_get((t_object *)a), gensym("recorded_name"));
  class_addmethod(kind, M(own_getname), "getname", ATOM_UNTYPED, 0);
  EXPECT_EQ(zek::attr_name_get((t_object *)a), gensym("answered_name"));
  object_free((t_object *)a);
  /* a class made at a freed class's address is asked afresh */
  class_free(kind);
  t_class *again = class_new("lateattr2", nullptr, nullptr, sizeof(t_attr_simple), nullptr, 0);
  attr_setup_class(again);
  class_addmethod(again, M(own_getname), "getname", ATOM_UNTYPED, 0);
  t_attr *b = (t_attr *)object_alloc(again);
  b->name = gensym("recorded_name");
  EXPECT_EQ(zek::attr_name_get((t_object *)b), gensym("answered_name"));
  object_free((t_object *)b);
}

TEST(AttrUtil, ValuesFromTextHoldWhatTheTextReads) {
  make_classes();
  struct Case {
    const char *type, *text;
    long count;
    double first;
  };
  const Case cases[] = {{"long", "1", 1, 1},     {"long", "0", 1, 0},         {"float64", "1", 1, 1},
                        {"long", "10", 1, 10},   {"long", "1 0", 2, 1},       {"float64", "0.5", 1, 0.5},
                        {"char", "1", 1, 1},     {"long", "-1", 1, -1},       {"long", "", 0, 0}};
  for (const Case &k : cases) {
    t_object *a = attribute_new_parse("fromtext", gensym(k.type), 0, k.text);
    ASSERT_NE(a, nullptr);
    long ac = 0;
    t_atom *av = nullptr;
    object_method(a, gensym("get"), nullptr, &ac, &av);
    ASSERT_EQ(ac, k.count) << k.type << " \"" << k.text << "\"";
    if (ac) EXPECT_DOUBLE_EQ(atom_getfloat(av), k.first) << k.text;
    sysmem_freeptr(av);
    object_free(a);
  }
}

/* Labels and names of metadata are read as the tokeniser reads them, under
   the new rules and the old: words, quoted words, and the near misses
   (numbers, dollar forms, quotes without a space, escapes, separators). */
TEST(AttrUtil, SymbolTextsReadAsTheTokeniserReadsThem) {
  make_classes();
  const char *texts[] = {"Font",          "rgba",           "bg_color.2",    "x-1",      "\"Font Size\"",
                         "\"A  b c\"",    "\"Size\"",       "\"1 2\"",       "\"a\\ b\"", "\"a;b c\"",
                         "\"a, b\"",      "\"a b\" c",      "\"a b",         "0x1f",     "-5",
                         ".5",            "$1",             "$foo",          "a b",      "e5",
                         "\"---a b\"",    "\"caf\xc3\xa9 x\"", "\"tab\there\"",
                         "nan",           "inf",            "Infinity",      "NaN",      "e-5"};
  for (long old : {0L, 1L}) {
    long was = cmdlex_setoldreadatom(old);
    for (const char *text : texts) {
      long pc = 0;
      t_atom *pv = nullptr;
      atom_setparse(&pc, &pv, text);
      t_object *a = attribute_new_parse("fromtext", gensym("atom"), 0, text);
      ASSERT_NE(a, nullptr);
      long ac = 0;
      t_atom *av = nullptr;
      object_method(a, gensym("get"), nullptr, &ac, &av);
      ASSERT_EQ(ac, pc) << text << " old " << old;
      for (long i = 0; i < ac; i++) {
        EXPECT_EQ(atom_gettype(av + i), atom_gettype(pv + i)) << text << " old " << old;
        if (atom_gettype(pv + i) == ATOM_SYMBOL) {
          EXPECT_EQ(atom_getsym(av + i), atom_getsym(pv + i)) << text;
        }
      }
      sysmem_freeptr(av);
      sysmem_freeptr(pv);
      object_free(a);
    }
    cmdlex_setoldreadatom(was);
  }
}
