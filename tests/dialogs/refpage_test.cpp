/* Documentable messages: what a class lists (typed only, the filter, the
   undocumented marks, duplicates, the editing bit), their order, the
   page name of a class, and the class-information lookups. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zek/zek.h"
#include "zek/zek_refpage.h"

namespace {

// An instance is handed to the object functions as a t_object, so that header has to stay the
// first member. The two fields below it hold what the helper methods answer, which lets a test
// change an answer on a live object.
struct Fix {
  t_object ob;
  long siginlets;
  const char *help;
};

void *m_nop(Fix *) { return nullptr; }
// The count travels in the pointer-sized return value itself; it is a number and must not be
// dereferenced.
void *m_nsig(Fix *x) { return (void *)(t_ptr_int)x->siginlets; }
// With no help name set the buffer becomes an empty string, so the caller finds a terminated
// string either way.
void m_helpname(Fix *x, char *s) { strcpy(s, x->help ? x->help : ""); }

// Owns the object but not the class, which stays registered under its name; that is why the tests
// give each class a name of its own. A copy would free x twice, so pass it by reference.
struct Made {
  t_class *c;
  Fix *x;
  ~Made() {
    if (x) object_free(x);
  }
};

/* a class with the named methods: "name" typed (no arguments), "name:u" untyped */
Made make(const char *classname, std::vector<std::string> methods, long siginlets = 0, const char *help = nullptr) {
  zek_kernel_init();
  t_class *c = class_new(classname, nullptr, nullptr, sizeof(Fix), nullptr, 0);
  for (const std::string &m : methods) {
    // The suffix counts only when a name stands before it: "paint:u" has 7 characters, the last
    // two match, and "paint" is registered as untyped.
    bool untyped = m.size() > 2 && m.compare(m.size() - 2, 2, ":u") == 0;
    std::string name = untyped ? m.substr(0, m.size() - 2) : m;
    if (untyped) class_addmethod(c, (method)m_nop, name.c_str(), ATOM_UNTYPED, 0);
    else if (name == "int") class_addmethod(c, (method)m_nop, "int", ATOM_LONG, 0);
    else class_addmethod(c, (method)m_nop, name.c_str(), 0);
  }
  // Both helpers are untyped and carry no "documentable" mark, so they stay out of the expected
  // lists with flags 9 and with flags 13 alike.
  class_addmethod(c, (method)m_nsig, "nsiginlets", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_helpname, "helpname", ATOM_UNTYPED, 0);
  class_register(gensym("nobox"), c);
  Fix *x = (Fix *)object_alloc(c);
  x->siginlets = siginlets;
  x->help = help;
  return {c, x};
}

// The default of -1 stands for the object in m, because a null object is itself a case to be
// tested. Without sorting, the names come back in the order the listing put them.
std::string listed(const Made &m, long flags = 9, bool sorted = false, t_object *x = (t_object *)-1) {
  t_linklist *list = nullptr;
  EXPECT_EQ(object_refpage_messlist(m.c, x == (t_object *)-1 ? (t_object *)m.x : x, m.c->c_messlist,
                                    m.c->c_messcount, &list, flags),
            0);
  if (sorted) linklist_sort(list, object_refpage_messlist_sort);
  std::string s;
  for (long i = 0, n = linklist_getsize(list); i < n; i++)
    s += std::string(s.empty() ? "" : " ") + ((t_messlist *)linklist_getindex(list, i))->m_sym->s_name;
  if (list) object_free(list);
  return s;
}

// Sets an attribute on the object that the class keeps for one message in its "methods" table. The
// message must already be registered. A failed ASSERT leaves only this helper, and the calling
// test goes on.
void mark(const Made &m, const char *message, const char *attr, const char *type, const char *value) {
  t_method_object *mo = nullptr;
  t_object *found = nullptr;
  t_hashtab *methods = (t_hashtab *)class_extra_lookup(m.c, gensym("methods"));
  ASSERT_NE(methods, nullptr);
  ASSERT_EQ(hashtab_lookup(methods, gensym(message), &found), 0);
  mo = (t_method_object *)found;
  // The value is given as text and parsed by type, so one symbol value can carry several names
  // separated by spaces.
  ASSERT_EQ(object_addattr_parse(mo, attr, gensym(type), 0, value), 0);
}

TEST(Refpage, ListingTable) {
  struct Case {
    const char *name;
    std::vector<std::string> methods;
    long siginlets, flags;
    const char *want;
  };
  // Flags are sums of bits: 9 is 8+1 and 13 is 8+4+1. Dropping bit 1 brings "help" and "reference"
  // back, and "signal" is listed only when the object reports signal inlets.
  const Case cases[] = {
      {"rp_basic", {"bang", "int", "assist", "set"}, 0, 9, "bang int set"},
      {"rp_sig2", {"signal", "bang"}, 2, 9, "signal bang"},
      {"rp_sig0", {"signal", "bang"}, 0, 9, "bang"},
      {"rp_help_bit", {"help", "reference", "zap"}, 0, 9, "zap"},
      {"rp_help_nobit", {"help", "reference", "zap"}, 0, 8, "help reference zap"},
      {"rp_never", {"preset", "userconnect", "enable", "sendbox", "stdargs", "importattrs", "exportattrs", "go"}, 0, 9,
       "go"},
      // untyped: hidden without bit 4; with it, editor events stay and others need "documentable"
      {"rp_untyped", {"mousedown:u", "paint:u", "go"}, 0, 9, "go"},
      {"rp_untyped4", {"mousedown:u", "paint:u", "go"}, 0, 13, "mousedown go"},
  };
  for (const Case &c : cases) {
    Made m = make(c.name, c.methods, c.siginlets);
    EXPECT_EQ(listed(m, c.flags), c.want) << c.name;
  }
}

TEST(Refpage, NoObjectListsNoTypedMessageAndBadArgumentsFail) {
  Made m = make("rp_noobject", {"bang", "mousedown:u"});
  // Flags 13 let the untyped editor event through, while the typed "bang" drops out for want of an
  // object.
  EXPECT_EQ(listed(m, 13, false, nullptr), "mousedown");
  t_linklist *list = nullptr;
  EXPECT_EQ(object_refpage_messlist(m.c, (t_object *)m.x, nullptr, 3, &list, 9), -1);
  EXPECT_EQ(object_refpage_messlist(m.c, (t_object *)m.x, m.c->c_messlist, 0, &list, 9), -1);
  EXPECT_EQ(object_refpage_messlist(m.c, (t_object *)m.x, m.c->c_messlist, m.c->c_messcount, nullptr, 9), -1);
  // None of the three refused calls has made a list, so there is nothing to free.
  EXPECT_EQ(list, nullptr);
}

TEST(Refpage, UndocumentedMarks) {
  Made m = make("rp_marks", {"a", "b", "c", "d", "paint:u"}, 0, "patcher");
  mark(m, "a", "undocumented", "long", "1");
  mark(m, "b", "obsolete", "long", "1");
  mark(m, "c", "undocumentedfor", "symbol", "patcher");
  mark(m, "paint", "documentable", "long", "1");
  // "a" and "b" are hidden by their own marks and "c" because the object answers "patcher" as its
  // help name; "paint" is untyped and shows through its mark.
  EXPECT_EQ(listed(m, 13), "d paint");
  // another help name sees "c"
  m.x->help = "other";
  // "paint" is gone here despite its mark, since flags 9 lack bit 4.
  EXPECT_EQ(listed(m, 9), "c d");
  // a help name 33rd in the list hides nothing; 32nd does
  std::string names;
  // Makes 32 names, n0 to n31, each followed by a space, so "patcher" appended for "e" is the
  // 33rd. For "f" the text is cut before "n31", leaving 31 names and making "patcher" the 32nd.
  for (int i = 0; i < 32; i++) names += "n" + std::to_string(i) + " ";
  Made n = make("rp_marks33", {"e", "f"}, 0, "patcher");
  mark(n, "e", "undocumentedfor", "symbol", (names + "patcher").c_str());
  mark(n, "f", "undocumentedfor", "symbol", (names.substr(0, names.rfind("n31")) + "patcher").c_str());
  EXPECT_EQ(listed(n, 9), "e");
}

TEST(Refpage, DuplicatesOnceAtTheFirstPlace) {
  Made m = make("rp_dup", {"x", "y"});
  // a second entry of the same name, as a class's array can hold after a merge
  t_messlist entries[5] = {};
  // The first slot is the class's own first entry and the fifth stays zeroed. The count passed is
  // 5, yet only "x" and "y" are expected, so neither end slot may be listed.
  entries[0] = m.c->c_messlist[0];
  entries[1] = *class_mess(m.c, gensym("x"));
  entries[2] = *class_mess(m.c, gensym("y"));
  entries[3] = *class_mess(m.c, gensym("x"));
  t_linklist *list = nullptr;
  ASSERT_EQ(object_refpage_messlist(m.c, (t_object *)m.x, entries, 5, &list, 9), 0);
  ASSERT_EQ(linklist_getsize(list), 2);
  // Comparing addresses shows that the list points into the array passed in, and that the earlier
  // "x" is kept. The array must therefore outlive the list.
  EXPECT_EQ(linklist_getindex(list, 0), &entries[1]);
  EXPECT_EQ(linklist_getindex(list, 1), &entries[2]);
  object_free(list);
}

TEST(Refpage, OrderBangIntFloatListAnythingThenBytes) {
  Made m = make("rp_order", {"zoom", "list", "bang", "anything", "apply", "float"});
  EXPECT_EQ(listed(m, 9, true), "bang float list anything apply zoom");
  // "Zed" comes before "apply" because the byte for Z (90) is lower than that for a (97), but
  // after "anything", whose fixed rank goes before byte order.
  Made n = make("rp_order_int", {"zoom", "list", "bang", "anything", "apply", "float", "int", "Zed"});
  EXPECT_EQ(listed(n, 9, true), "bang int float list anything Zed apply zoom");
}

TEST(Refpage, PageNamesAndClassInformation) {
  zek_kernel_init();
  EXPECT_EQ(object_refpage_objname2objname(gensym("jpatcher")), gensym("patcher"));
  EXPECT_EQ(object_refpage_objname2objname(gensym("rp_unknown")), gensym("rp_unknown"));
  nametab_add(gensym("rp_named"), gensym("rp_file"), gensym("rp_helpfile"));
  // The third argument of nametab_add is the answer, not the second; a name without an entry comes
  // back unchanged, as above.
  EXPECT_EQ(object_refpage_objname2objname(gensym("rp_named")), gensym("rp_helpfile"));
  Made m = make("rp_info", {"bang"});
  EXPECT_EQ(object_refpage_get_class_info(m.c), nullptr);
  EXPECT_EQ(object_refpage_get_class_info_fromclassname(gensym("rp_info")), nullptr);
  EXPECT_EQ(object_refpage_get_fallback_dictionary_item((t_object *)m.x, gensym("attributes"), gensym("x")), nullptr);
  EXPECT_EQ(object_refpage_get_fallback_dictionary_item(nullptr, gensym("attributes"), gensym("x")), nullptr);
  // The table exists even though each lookup before it found nothing.
  EXPECT_NE(g_zek_class_info, nullptr);
}

}  // namespace
