/* Core records shared by the whole published API: symbols, atoms and the
   object header.  Layouts here are what plug-ins compile against.
   Declares no function or variable of a library. */
#ifndef ZEK_TYPES_H
#define ZEK_TYPES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define ZEK_EXTERN_C_BEGIN extern "C" {
#define ZEK_EXTERN_C_END }
#else
#define ZEK_EXTERN_C_BEGIN
#define ZEK_EXTERN_C_END
#endif

#define ZEK_API __attribute__((visibility("default")))

ZEK_EXTERN_C_BEGIN

/* An atom's integer is 32 bits and its float a 32-bit float on every
   platform; pointer-sized integers have their own types. */
typedef int32_t t_atom_long;
typedef float t_atom_float;
typedef intptr_t t_ptr_int;
typedef uintptr_t t_ptr_uint;
typedef t_ptr_int t_zek_err; /* 0 success, -1 failure, -2 bad argument, ... */

/* Four-character codes: first character in the most significant byte. */
#define ZEK_FOURCC(a, b, c, d) \
  ((uint32_t)(((uint32_t)(uint8_t)(a) << 24) | ((uint32_t)(uint8_t)(b) << 16) | \
              ((uint32_t)(uint8_t)(c) << 8) | (uint32_t)(uint8_t)(d)))

struct object;
struct messlist;
struct inlet;
struct outlet;

typedef struct symbol {
  char *s_name;          /* owned by the table; never changes */
  struct object *s_thing; /* object bound to the name, or null */
} t_symbol;

enum {
  ATOM_NONE = 0,
  ATOM_LONG = 1,
  ATOM_FLOAT = 2,
  ATOM_SYMBOL = 3,
  ATOM_OBJECT = 4,
  ATOM_LONG_DEFAULT = 5,
  ATOM_FLOAT_DEFAULT = 6,
  ATOM_SYMBOL_DEFAULT = 7,
  ATOM_VARIABLE = 8,
  ATOM_UNTYPED = 9,
  ATOM_SEMICOLON = 10,
  ATOM_COMMA = 11,
  ATOM_DOLLAR = 12,
  ATOM_DOLLAR_SYMBOL = 13,
  ATOM_VARIABLE_RESULT = 14
};

union word {
  t_atom_long w_long;
  t_atom_float w_float;
  t_symbol *w_sym;
  struct object *w_obj;
};

typedef struct atom {
  short a_type;
  union word a_w;
} t_atom;

/* The header of every instance.  Classes with the small header have only
   the first two fields. */
#define ZEK_OBJECT_MAGIC 0x68CEBD9Bu
typedef struct object {
  struct messlist *o_messlist;
  t_ptr_uint o_magic;
  struct inlet *o_inlet;
  struct outlet *o_outlet;
} t_object;

typedef struct small_object {
  struct messlist *o_messlist;
  t_ptr_uint o_magic;
} t_small_object;

typedef void *(*method)(void *, ...);
typedef t_zek_err (*t_zek_method)(void *, ...);

ZEK_EXTERN_C_END

#endif
