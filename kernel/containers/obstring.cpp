/* String objects: one owned, NUL-terminated text held as an object, as
   dictionaries store text. */
#include <atomic>
#include <cstring>
#include <mutex>

#include "kernel/attributes/attr_internal.h"

using namespace zek;

namespace {

// Keeps one heap text per object and moves it in and out as a pointer, atoms, a caller's buffer or
// a blob. string_new builds the class on first use, and the m_ functions in its method table only
// forward to the extern "C" functions below. The field s is null or a sysmem block the object
// owns, and the setters replace it through string_setptr, which frees the old block.
t_class *s_string_class;
/* set once the class exists: the constructors skip the once-call then */
std::atomic<bool> s_class_ready{false};

t_string *as_string(t_object *x) { return (t_string *)x; }

// A null text stays null, and a failed allocation also gives null; a caller that must tell the two
// apart tests text as well, as string_setvaluetext does.
char *copy_text(const char *text) {
  if (!text) return nullptr;
  long n = (long)strlen(text) + 1;
  char *p = (char *)sysmem_newptr(n);
  if (p) memcpy(p, text, (size_t)n);
  return p;
}

void string_free(t_string *x) {
  sysmem_freeptr(x->s);
  x->s = nullptr;
}

void *string_construct(const char *text) { return string_new(text); }
void *m_getptr(t_object *x) { return (void *)string_getptr(x); }
void *m_setptr(t_object *x, char *text) {
  string_setptr(x, text);
  return nullptr;
}
void *m_getvalueof(t_object *x, long *ac, t_atom **av) { return (void *)string_getvalueof(x, ac, av); }
void *m_setvalueof(t_object *x, long ac, t_atom *av) { return (void *)string_setvalueof(x, ac, av); }
void *m_getvaluetext(t_object *x, long *size, char **text) { return (void *)string_getvaluetext(x, size, text); }
void *m_setvaluetext(t_object *x, const char *text) { return (void *)string_setvaluetext(x, text); }
void *m_clone(t_object *x) { return string_clone(x); }
void *m_serialize(t_object *x, t_handle *h) { return (void *)string_serializeblob(x, h); }
void *m_deserialize(t_object *x, long size, const char *data) {
  return (void *)string_deserializeblob(x, size, data);
}

}  // namespace

extern "C" void string_initclass(void) {
  static std::once_flag once;
  std::call_once(once, [] {
    t_class *c = class_new("string", as_method(string_construct), as_method(string_free), sizeof(t_string),
                           nullptr, ATOM_UNTYPED, 0);
    if (!c) return;
    struct {
      void *fn;
      const char *name;
    } const ms[] = {
        {(void *)m_getptr, "getptr"},           {(void *)m_setptr, "setptr"},
        {(void *)m_getvalueof, "getvalueof"},   {(void *)m_setvalueof, "setvalueof"},
        {(void *)m_getvaluetext, "getvaluetext"}, {(void *)m_setvaluetext, "setvaluetext"},
        {(void *)m_clone, "object_clone"},      {(void *)m_serialize, "serializeblob"},
        {(void *)m_deserialize, "deserializeblob"},
    };
    for (auto &m : ms) class_addmethod(c, (method)m.fn, m.name, ATOM_UNTYPED, 0);
    class_register(gensym("nobox"), c);
    s_string_class = c;
    // Stored last, with release order: a thread whose acquire load in string_new sees true also
    // sees the class pointer and the finished method table.
    s_class_ready.store(true, std::memory_order_release);
  });
}

extern "C" t_object *string_new(const char *text) {
  if (!s_class_ready.load(std::memory_order_acquire)) string_initclass();
  if (!s_string_class) return nullptr;
  t_string *x = (t_string *)object_alloc(s_string_class);
  if (!x) return nullptr;
  x->s = copy_text(text);
  return (t_object *)x;
}

extern "C" const char *string_getptr(t_object *x) { return x ? as_string(x)->s : nullptr; }

// Takes ownership: text must be null or a sysmem block, and the caller must not free it
// afterwards.
extern "C" void string_setptr(t_object *x, char *text) {
  if (!x) return;
  // Setting the pointer the object already holds must not free it, or s would be left dangling.
  if (as_string(x)->s != text) sysmem_freeptr(as_string(x)->s);
  as_string(x)->s = text;
}

extern "C" t_zek_err string_getvalueof(t_object *x, long *ac, t_atom **av) {
  if (!x) return -1;
  return atom_setparse(ac, av, as_string(x)->s);
}

extern "C" t_zek_err string_setvalueof(t_object *x, long ac, t_atom *av) {
  if (!x) return -1;
  long size = 0;
  char *text = nullptr;
  t_zek_err err = atom_gettext(ac, av, &size, &text, 0);
  if (err) return err;
  string_setptr(x, text);
  return 0;
}

extern "C" t_zek_err string_getvaluetext(t_object *x, long *size, char **text) {
  if (!x || !size || !text) return -1;
  const char *s = as_string(x)->s ? as_string(x)->s : "";
  long len = (long)strlen(s);
  // A zero size or null buffer asks for a new block, which the caller then owns; otherwise *size
  // is the capacity of the caller's buffer.
  if (!*size || !*text) {
    *text = (char *)sysmem_newptr(len + 1);
    if (!*text) return -1;
    *size = len + 1;
  }
  // One byte is kept for the NUL: "hello" into a buffer of 4 gives min(5, 3) = 3, so "hel" is
  // stored.
  long n = len < *size - 1 ? len : *size - 1;
  memcpy(*text, s, (size_t)n);
  (*text)[n] = 0;
  return 0;
}

extern "C" t_zek_err string_setvaluetext(t_object *x, const char *text) {
  if (!x) return -1;
  // Copied before the old text is freed, so text may point into the object's own string, and a
  // failed copy leaves the old text in place.
  char *copy = copy_text(text);
  if (text && !copy) return -1;
  string_setptr(x, copy);
  return 0;
}

extern "C" t_object *string_clone(t_object *x) {
  if (!x) return nullptr;
  t_string *copy = (t_string *)object_clone_generic(x);
  // The clone gets its own block; sharing s would make both objects free the same memory.
  if (copy) copy->s = copy_text(as_string(x)->s);
  return (t_object *)copy;
}

extern "C" t_zek_err string_serializeblob(t_object *x, t_handle *out) {
  if (!x || !out) return -1;
  const char *s = as_string(x)->s ? as_string(x)->s : "";
  // The NUL counts, so a null text becomes a one-byte blob and reads back as an empty string, not
  // as null.
  long n = (long)strlen(s) + 1;
  t_handle h = sysmem_newhandle(n);
  if (!h) return -1;
  memcpy(*h, s, (size_t)n);
  *out = h;
  return 0;
}

/* The blob is size bytes holding the text and its NUL: at most size - 1
   characters are kept, so a blob without that NUL is cut, and nothing
   past size is read. */
extern "C" t_zek_err string_deserializeblob(t_object *x, long size, const char *data) {
  if (!x || !data || size <= 0) return -1;
  char *text = (char *)sysmem_newptr(size);
  if (!text) return -1;
  strncpy_zero(text, data, size);
  string_setptr(x, text);
  return 0;
}
