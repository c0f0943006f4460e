/* XML node values (atoms or a string, never both), their typed helpers,
   the atoms' text form, and the character data of text, comment and
   CDATA nodes.  Every buffer is bounded: at most XMLTREE_MAXATOMS atoms
   and XMLTREE_MAXATOMTEXT bytes of atom text. */
#include <cstdio>
#include <cstring>
#include <vector>

#include "files/xml/xmltree_internal.h"

using namespace zek;

namespace {

// Keeps a node's value as either atoms or a string and converts it when a caller asks for the
// other form. Typed getters go through get_array and value_atoms; typed setters build atoms and
// hand them to xmltree_node_nodevalue, which clears the old value first. The element functions do
// the same for an attribute found by name. Edits of character data check their range and then meet
// in splice, which swaps in a new block and updates the length with it.
char *copy_string(const char *s, long n) {
  char *p = (char *)sysmem_newptr(n + 1);
  if (!p) return nullptr;
  if (n) memcpy(p, s, (size_t)n);
  p[n] = 0;
  return p;
}

/* The value as atoms in a vector (string values parsed, at most the cap). */
std::vector<t_atom> value_atoms(t_xmltree_node *x) {
  std::vector<t_atom> out;
  if (x->x_valuekind == XMLTREE_VALUE_ATOMS && x->x_value_atoms) {
    // Copied, so the result stays usable after the node's value changes.
    out.assign(x->x_value_atoms, x->x_value_atoms + x->x_value_count);
  } else if (x->x_valuekind == XMLTREE_VALUE_STRING && x->x_value_string) {
    long ac = 0;
    t_atom *av = nullptr;
    // The string is parsed again on each call and stays stored as it was. av is a temporary block,
    // released below once its atoms are copied.
    if (!atom_setparse(&ac, &av, x->x_value_string) && av) {
      if (ac > XMLTREE_MAXATOMS) ac = XMLTREE_MAXATOMS;
      out.assign(av, av + ac);
    }
    sysmem_freeptr(av);
  }
  return out;
}

// "%f" prints six decimals, so 0.5 goes from "0.500000" to "0.5". The point that stays keeps the
// float 2 ("2.") apart from the integer 2 ("2"). Text without a point, such as inf or nan, is
// added unchanged.
void append_float(std::string &out, double f) {
  char buf[64];
  snprintf(buf, sizeof buf, "%f", f);
  /* trailing zeros go, the point stays: "2." */
  if (strchr(buf, '.')) {
    size_t n = strlen(buf);
    while (n > 0 && buf[n - 1] == '0') buf[--n] = 0;
  }
  out += buf;
}

std::string atoms_text(const t_atom *av, long ac) {
  std::string out;
  char buf[64];
  for (long i = 0; i < ac; i++) {
    const t_atom &a = av[i];
    switch (a.a_type) {
      case ATOM_LONG:
        snprintf(buf, sizeof buf, "%ld ", (long)a.a_w.w_long);
        out += buf;
        break;
      case ATOM_FLOAT:
        append_float(out, a.a_w.w_float);
        out += " ";
        break;
      case ATOM_SYMBOL:
        if (a.a_w.w_sym) out += a.a_w.w_sym->s_name;
        out += " ";
        break;
      case ATOM_OBJECT:
        // The object is tested before its class is asked for; one that fails the test is written
        // as "pointer".
        if (object_valid(a.a_w.w_obj) && object_classname(a.a_w.w_obj))
          out += object_classname(a.a_w.w_obj)->s_name;
        else
          out += "pointer";
        out += " ";
        break;
      case ATOM_DOLLAR:
        snprintf(buf, sizeof buf, "$%ld ", (long)a.a_w.w_long);
        out += buf;
        break;
      case ATOM_DOLLAR_SYMBOL:
        out += "$";
        if (a.a_w.w_sym) out += a.a_w.w_sym->s_name;
        break;
      default: break;
    }
    // Leaves the loop as soon as the limit is passed, so a long list is not printed in full just
    // to be cut.
    if (out.size() > XMLTREE_MAXATOMTEXT) break;
  }
  // The separator goes before the cut, so text that is over the limit by that one space loses
  // nothing else.
  if (!out.empty() && out.back() == ' ') out.pop_back();
  if (out.size() > XMLTREE_MAXATOMTEXT) out.resize(XMLTREE_MAXATOMTEXT);
  return out;
}

// Fills at most n entries but returns how many atoms the value has, so a result above n tells the
// caller that some were left out: with five atoms and n of 3, three are stored and 5 is returned.
// Entries beyond the value's atoms are left as they were.
template <typename T, typename Get>
long get_array(t_xmltree_node *x, long n, T *vals, Get get) {
  if (!x || !vals) return 0;
  std::vector<t_atom> atoms = value_atoms(x);
  for (long i = 0; i < n && i < (long)atoms.size(); i++) vals[i] = get(&atoms[(size_t)i]);
  return (long)atoms.size();
}

// Longer input is cut to XMLTREE_MAXATOMS without an error. The local vector may go away on return
// because xmltree_node_nodevalue copies it. An n of 0 clears the value.
template <typename T, typename Set>
t_zek_err set_array(t_xmltree_node *x, long n, T *vals, Set set) {
  if (!x || !vals || n < 0) return -1;
  if (n > XMLTREE_MAXATOMS) n = XMLTREE_MAXATOMS;
  std::vector<t_atom> atoms((size_t)n);
  for (long i = 0; i < n; i++) set(&atoms[(size_t)i], vals[i]);
  return xmltree_node_nodevalue(x, n, atoms.data());
}

t_xmltree_node *attr_node(t_xmltree_element *x, t_symbol *name) {
  // The cast needs the attribute's node part to lie at the start of the attribute.
  return (t_xmltree_node *)xmltree_element_getattributenode(x, name);
}

/* Replaces the data with before + s + after, in a new block. */
t_zek_err splice(t_xmltree_charnode *x, long offset, long count, const char *s) {
  long len = x->c_data ? x->c_length : 0;
  long slen = s ? (long)strlen(s) : 0;
  long keep_after = len - offset - count;
  long n = offset + slen + keep_after;
  char *p = (char *)sysmem_newptr(n + 1);
  if (!p) return -1;
  if (offset) memcpy(p, x->c_data, (size_t)offset);
  if (slen) memcpy(p + offset, s, (size_t)slen);
  if (keep_after) memcpy(p + offset + slen, x->c_data + offset + count, (size_t)keep_after);
  p[n] = 0;
  // Freed after the copying, so s may point into the old data, and a failed allocation above
  // leaves the node unchanged.
  sysmem_freeptr(x->c_data);
  x->c_data = p;
  x->c_length = (t_atom_long)n;
  return 0;
}

}  // namespace

namespace zek {
// Resets the pointers, count and kind together, so a setter that fails after this leaves a node
// with no value and no stale pointer. x must not be null.
void node_clear_value(t_xmltree_node *x) {
  sysmem_freeptr(x->x_value_atoms);
  sysmem_freeptr(x->x_value_string);
  x->x_value_atoms = nullptr;
  x->x_value_string = nullptr;
  x->x_value_count = 0;
  x->x_valuekind = XMLTREE_VALUE_NONE;
}

std::string node_value_text(t_xmltree_node *x) {
  if (!x) return "";
  // A string value comes back exactly as stored, without being parsed or cut to the atom text
  // limit.
  if (x->x_valuekind == XMLTREE_VALUE_STRING) return x->x_value_string ? x->x_value_string : "";
  if (x->x_valuekind == XMLTREE_VALUE_ATOMS) return atoms_text(x->x_value_atoms, x->x_value_count);
  return "";
}
}  // namespace zek

// Copies av, which must not be the node's own atoms, because those are released first. A count of
// 0 or less, or a null av, just clears the value and succeeds.
extern "C" t_zek_err xmltree_node_nodevalue(t_xmltree_node *x, long ac, t_atom *av) {
  if (!x) return -1;
  node_clear_value(x);
  if (ac > 0 && av) {
    x->x_value_atoms = (t_atom *)sysmem_newptr(ac * (long)sizeof(t_atom));
    if (!x->x_value_atoms) return -1;
    memcpy(x->x_value_atoms, av, (size_t)ac * sizeof(t_atom));
    x->x_value_count = (t_atom_long)ac;
    // Set last, so the kind says atoms only when the block is filled.
    x->x_valuekind = XMLTREE_VALUE_ATOMS;
  }
  return 0;
}

// Copies s, which must not point at the node's current string, since that is freed first. A null s
// is stored as a string of length zero, which is not the same as having no value.
extern "C" t_zek_err xmltree_node_setnodevalasstring(t_xmltree_node *x, const char *s) {
  if (!x) return -1;
  node_clear_value(x);
  x->x_value_string = copy_string(s ? s : "", s ? (long)strlen(s) : 0);
  if (!x->x_value_string) return -1;
  x->x_valuekind = XMLTREE_VALUE_STRING;
  return 0;
}

extern "C" t_zek_err xmltree_node_getnodevalue(t_xmltree_node *x, long *ac, t_atom **av) {
  if (!x || !ac || !av) return -1;
  // A node without a value returns success and leaves *ac and *av alone, so callers should set
  // both beforehand.
  if (x->x_valuekind == XMLTREE_VALUE_NONE) return 0;
  std::vector<t_atom> atoms = value_atoms(x);
  long n = (long)atoms.size();
  // A positive *ac with a non-null *av offers the caller's buffer, and atoms that do not fit are
  // dropped: ten atoms into room for four set *ac to 4. Otherwise a block is allocated for the
  // caller to free, with room for at least one atom so that its size is not zero.
  if (*ac > 0 && *av) {
    if (n > *ac) n = *ac;
  } else {
    *av = (t_atom *)sysmem_newptr((n ? n : 1) * (long)sizeof(t_atom));
    if (!*av) return -1;
  }
  if (n) memcpy(*av, atoms.data(), (size_t)n * sizeof(t_atom));
  *ac = n;
  return 0;
}

// On entry *len is the size of the caller's buffer, terminator included; on return it is the text
// length plus one. "hello" with *len of 4 gives "hel" and leaves 4. With no buffer offered, a
// block is allocated for the caller to free. Unlike xmltree_node_getnodevalue, a node without a
// value still gives a terminated text, and *len is 1.
extern "C" t_zek_err xmltree_node_getnodevalasstring(t_xmltree_node *x, long *len, char **s) {
  if (!x || !len || !s) return -1;
  std::string text = node_value_text(x);
  long n = (long)text.size();
  if (*len > 0 && *s) {
    if (n > *len - 1) n = *len - 1;
  } else {
    *s = (char *)sysmem_newptr(n + 1);
    if (!*s) return -1;
  }
  memcpy(*s, text.data(), (size_t)n);
  (*s)[n] = 0;
  *len = n + 1;
  return 0;
}

// The single-value getters ask for an array of one. A result of 0 means there was no atom, and the
// default is returned; further atoms are ignored.
extern "C" t_symbol *xmltree_node_getnodevalue_sym(t_xmltree_node *x) {
  t_symbol *s = nullptr;
  return xmltree_node_getnodevalue_sym_array(x, 1, &s) > 0 && s ? s : gensym("");
}
extern "C" t_atom_long xmltree_node_getnodevalue_long(t_xmltree_node *x) {
  t_atom_long n = 0;
  return xmltree_node_getnodevalue_long_array(x, 1, &n) > 0 ? n : 0;
}
extern "C" float xmltree_node_getnodevalue_float(t_xmltree_node *x) {
  float f = 0;
  return xmltree_node_getnodevalue_float_array(x, 1, &f) > 0 ? f : 0;
}
extern "C" long xmltree_node_getnodevalue_sym_array(t_xmltree_node *x, long n, t_symbol **vals) {
  return get_array(x, n, vals, [](t_atom *a) { return atom_getsym(a); });
}
extern "C" long xmltree_node_getnodevalue_long_array(t_xmltree_node *x, long n, t_atom_long *vals) {
  return get_array(x, n, vals, [](t_atom *a) { return (t_atom_long)atom_getlong(a); });
}
extern "C" long xmltree_node_getnodevalue_float_array(t_xmltree_node *x, long n, float *vals) {
  return get_array(x, n, vals, [](t_atom *a) { return (float)atom_getfloat(a); });
}
extern "C" t_zek_err xmltree_node_nodevalue_sym(t_xmltree_node *x, t_symbol *s) {
  return xmltree_node_nodevalue_sym_array(x, 1, &s);
}
extern "C" t_zek_err xmltree_node_nodevalue_long(t_xmltree_node *x, t_atom_long n) {
  return xmltree_node_nodevalue_long_array(x, 1, &n);
}
extern "C" t_zek_err xmltree_node_nodevalue_float(t_xmltree_node *x, float f) {
  return xmltree_node_nodevalue_float_array(x, 1, &f);
}
extern "C" t_zek_err xmltree_node_nodevalue_sym_array(t_xmltree_node *x, long n, t_symbol **vals) {
  // A null symbol is replaced here, so no atom is stored with a null symbol pointer.
  return set_array(x, n, vals, [](t_atom *a, t_symbol *s) { atom_setsym(a, s ? s : gensym("")); });
}
extern "C" t_zek_err xmltree_node_nodevalue_long_array(t_xmltree_node *x, long n, t_atom_long *vals) {
  return set_array(x, n, vals, [](t_atom *a, t_atom_long v) { atom_setlong(a, v); });
}
extern "C" t_zek_err xmltree_node_nodevalue_float_array(t_xmltree_node *x, long n, float *vals) {
  return set_array(x, n, vals, [](t_atom *a, float v) { atom_setfloat(a, v); });
}

/* The same on a named attribute of an element. */

extern "C" t_symbol *xmltree_element_getattribute_sym(t_xmltree_element *x, t_symbol *name) {
  t_xmltree_node *a = attr_node(x, name);
  return a ? xmltree_node_getnodevalue_sym(a) : gensym("");
}
extern "C" t_atom_long xmltree_element_getattribute_long(t_xmltree_element *x, t_symbol *name) {
  t_xmltree_node *a = attr_node(x, name);
  return a ? xmltree_node_getnodevalue_long(a) : 0;
}
extern "C" float xmltree_element_getattribute_float(t_xmltree_element *x, t_symbol *name) {
  t_xmltree_node *a = attr_node(x, name);
  return a ? xmltree_node_getnodevalue_float(a) : 0;
}
extern "C" long xmltree_element_getattribute_sym_array(t_xmltree_element *x, t_symbol *name, long n,
                                                       t_symbol **vals) {
  // An attribute that is not found arrives as a null node, for which get_array returns 0 and
  // leaves vals alone.
  return xmltree_node_getnodevalue_sym_array(attr_node(x, name), n, vals);
}
extern "C" long xmltree_element_getattribute_long_array(t_xmltree_element *x, t_symbol *name, long n,
                                                        t_atom_long *vals) {
  return xmltree_node_getnodevalue_long_array(attr_node(x, name), n, vals);
}
extern "C" long xmltree_element_getattribute_float_array(t_xmltree_element *x, t_symbol *name, long n,
                                                         float *vals) {
  return xmltree_node_getnodevalue_float_array(attr_node(x, name), n, vals);
}

namespace {
// Follows set_array, cap included, but hands the atoms to the element under the attribute's name
// instead of to a node.
template <typename T, typename Set>
t_zek_err set_attribute_array(t_xmltree_element *x, t_symbol *name, long n, T *vals, Set set) {
  if (!x || !name || !vals || n < 0) return -1;
  if (n > XMLTREE_MAXATOMS) n = XMLTREE_MAXATOMS;
  std::vector<t_atom> atoms((size_t)n);
  for (long i = 0; i < n; i++) set(&atoms[(size_t)i], vals[i]);
  return xmltree_element_setattribute(x, name, n, atoms.data());
}
}  // namespace

extern "C" t_zek_err xmltree_element_setattribute_sym_array(t_xmltree_element *x, t_symbol *name, long n,
                                                            t_symbol **vals) {
  return set_attribute_array(x, name, n, vals, [](t_atom *a, t_symbol *s) { atom_setsym(a, s ? s : gensym("")); });
}
extern "C" t_zek_err xmltree_element_setattribute_long_array(t_xmltree_element *x, t_symbol *name, long n,
                                                             t_atom_long *vals) {
  return set_attribute_array(x, name, n, vals, [](t_atom *a, t_atom_long v) { atom_setlong(a, v); });
}
extern "C" t_zek_err xmltree_element_setattribute_float_array(t_xmltree_element *x, t_symbol *name, long n,
                                                              float *vals) {
  return set_attribute_array(x, name, n, vals, [](t_atom *a, float v) { atom_setfloat(a, v); });
}
extern "C" t_zek_err xmltree_element_setattribute_sym(t_xmltree_element *x, t_symbol *name, t_symbol *s) {
  return xmltree_element_setattribute_sym_array(x, name, 1, &s);
}
extern "C" t_zek_err xmltree_element_setattribute_long(t_xmltree_element *x, t_symbol *name, t_atom_long n) {
  return xmltree_element_setattribute_long_array(x, name, 1, &n);
}
extern "C" t_zek_err xmltree_element_setattribute_float(t_xmltree_element *x, t_symbol *name, float f) {
  return xmltree_element_setattribute_float_array(x, name, 1, &f);
}

/* Character data. */

extern "C" char *xmltree_charnode_substringdata(t_xmltree_charnode *x, long offset, long count) {
  if (!x || !x->c_data) return nullptr;
  long len = x->c_length;
  // count is not shortened when a negative offset moves to 0: offset -2 and count 3 on "hello"
  // give "hel".
  if (offset < 0) offset = 0;
  if (offset >= len || count < 0) return copy_string("", 0);
  // Compared with what is left rather than by adding offset and count, a sum that could overflow
  // for a very large count.
  if (count > len - offset) count = len - offset;
  return copy_string(x->c_data + offset, count);
}

// Each call copies the whole data into a new block, so many small appends to a long text cost more
// as it grows.
extern "C" t_zek_err xmltree_charnode_appenddata(t_xmltree_charnode *x, const char *s) {
  if (!x || !s) return -1;
  return splice(x, x->c_data ? x->c_length : 0, 0, s);
}

extern "C" t_zek_err xmltree_charnode_insertdata(t_xmltree_charnode *x, long offset, const char *s) {
  if (!x || !s) return -1;
  long len = x->c_data ? x->c_length : 0;
  // An offset equal to the length is allowed and appends. Offsets outside the data change nothing
  // and still return 0.
  if (offset < 0 || offset > len) return 0;
  return splice(x, offset, 0, s);
}

// The part of the range beyond the end is ignored: offset 3 and count 10 on "hello" delete two
// bytes and leave "hel". An offset at or past the end, or a count of 0 or less, changes nothing
// and returns 0.
extern "C" t_zek_err xmltree_charnode_deletedata(t_xmltree_charnode *x, long offset, long count) {
  if (!x) return -1;
  long len = x->c_data ? x->c_length : 0;
  if (offset < 0 || offset >= len || count <= 0) return 0;
  if (count > len - offset) count = len - offset;
  return splice(x, offset, count, nullptr);
}

// Deletes and then inserts at the same offset: "hello" with 1, 3 and "ipp" becomes "ho" and then
// "hippo". At an offset equal to the length nothing is deleted and s is appended.
extern "C" t_zek_err xmltree_charnode_replacedata(t_xmltree_charnode *x, long offset, long count, const char *s) {
  t_zek_err err = xmltree_charnode_deletedata(x, offset, count);
  return err ? err : xmltree_charnode_insertdata(x, offset, s);
}
