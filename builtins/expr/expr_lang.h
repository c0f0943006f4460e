/* The expression language: one record serves as token and as compiled node;
   a compiled expression is a flat node list in prefix order that the
   evaluator walks.  Values keep the 32-bit int and float of atoms. */
#ifndef ZEK_BUILTINS_EXPR_LANG_H
#define ZEK_BUILTINS_EXPR_LANG_H

#include "builtins/builtins.h"
#include "zek/zek.h"

struct ex_funcs;

/* Pointer-sized value so that symbols, functions and group links never sit
   in a 32-bit field. */
struct ex_ex {
  union {
    t_atom_long v_int;
    t_atom_float v_flt;
    long v_op;
    t_symbol *v_sym;
    const ex_funcs *v_func;
    char *v_name;
    ex_ex *v_ptr;
  } ex_cont;
  int32_t ex_type;
};

enum {
  ET_END = 0,   /* end of list */
  ET_INT = 1,   /* integer constant */
  ET_FLT = 2,   /* float constant */
  ET_OP = 3,    /* operator or bracket */
  ET_STR = 4,   /* name (tokens only; owns its text) */
  ET_TBL = 5,   /* table reference: the name's symbol */
  ET_FUNC = 6,  /* function call: its table entry */
  ET_SYM = 7,   /* symbol */
  ET_VSYM = 8,  /* quoted '$s' inlet: a symbol from the inlet */
  ET_LP = 9,    /* parenthesised group (matcher): its ")" */
  ET_LB = 16,   /* bracketed group (matcher): its "]" */
  ET_II = 17,   /* '$i' inlet */
  ET_FI = 18,   /* '$f' inlet */
  ET_SI = 19,   /* '$s' inlet: a table named by the inlet */
  ET_VI = 20,   /* '$~' inlet */
};

/* Operator codes: precedence in the high 16 bits (higher binds tighter). */
enum : long {
  OP_SEMI = 0x10001,
  OP_COMMA = 0x20002,
  OP_LOR = 0x30003,
  OP_LAND = 0x40004,
  OP_OR = 0x50005,
  OP_XOR = 0x60006,
  OP_AND = 0x70007,
  OP_NE = 0x80008,
  OP_EQ = 0x80009,
  OP_GE = 0x9000A,
  OP_GT = 0x9000B,
  OP_LE = 0x9000C,
  OP_LT = 0x9000D,
  OP_SR = 0xA000E,
  OP_SL = 0xA000F,
  OP_SUB = 0xB0010,
  OP_ADD = 0xB0011,
  OP_MOD = 0xC0012,
  OP_DIV = 0xC0013,
  OP_MUL = 0xC0014,
  OP_UMINUS = 0xD0015,
  OP_NOT = 0xD0016,
  OP_LNOT = 0xD0017,
  OP_RB = 0xE0018,
  OP_LB = 0xE0019,
  OP_RP = 0xE001A,
  OP_LP = 0xE001B,
};

enum { EX_NSLOTS = 9, EX_MAXARGS = 10, EX_TEXTSIZE = 256 };

/* The compiled-expression owner: the "expr" record.  The tokenizer writes
   each slot's declared kind; inlets then store their values there. */
struct t_expr {
  t_object exp_ob;
  void *exp_outlet;       /* null for objects made by expr_new */
  ex_ex *exp_stack;       /* compiled node list, owned */
  ex_ex exp_var[EX_NSLOTS];
  ex_ex exp_res;
};

typedef void (*ex_funcptr)(long argc, ex_ex *argv, ex_ex *result, t_expr *x);

struct ex_funcs {
  const char *f_name;
  ex_funcptr f_func;
  long f_argc;
};

extern const ex_funcs g_ex_funcs[];
extern const ex_ex s_ex_null;

/* Compiler. */
int ex_new(t_expr *x, const char *text);
void set_tokens(const char *text);
ex_ex *ex_lex(t_expr *x, long *count);
int getoken(t_expr *x, ex_ex *token);
const char *atoif(t_expr *x, const char *text, t_atom_long *value, int32_t *kind);
ex_ex *ex_match(t_expr *x, ex_ex *tokens, long expected);
const ex_funcs *find_func(const char *name);
ex_ex *ex_parse(t_expr *x, ex_ex *first, ex_ex *out, long *argc);
void ex_print(ex_ex *tokens);
int ex_getsym(const char *text, ex_ex *token);
const char *ex_symname(t_symbol *s);
void ex_freetokens(ex_ex *tokens, long count);

/* Evaluator. */
ex_ex *ex_eval(t_expr *x, ex_ex *node, ex_ex *result);
ex_ex *eval_func(t_expr *x, ex_ex *node, ex_ex *result);
ex_ex *eval_tab(t_expr *x, ex_ex *node, ex_ex *result);
int zek_ex_tab(t_expr *x, t_symbol *table, ex_ex *index, ex_ex *result);
t_atom_long ex_tablesum(t_atom_long **handle, long size, long from, long to);
void run_err(t_expr *x, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

/* Float to int truncated toward zero; out-of-range values saturate and NaN
   gives 0, so no float input reaches an undefined conversion. */
/* the built-ins' one truncation toward zero */
inline t_atom_long ex_trunc(double d) { return builtins::trunc_long(d); }

/* Results and operands as the evaluator and the functions both read them. */
namespace expr_value {
inline void set_int(ex_ex *r, t_atom_long n) {
  r->ex_cont.v_ptr = nullptr;
  r->ex_cont.v_int = n;
  r->ex_type = ET_INT;
}
inline void set_flt(ex_ex *r, float f) {
  r->ex_cont.v_ptr = nullptr;
  r->ex_cont.v_flt = f;
  r->ex_type = ET_FLT;
}
/* A symbol counts as the integer 0 wherever a number is needed. */
inline t_atom_long to_int(const ex_ex &v) {
  if (v.ex_type == ET_INT) return v.ex_cont.v_int;
  if (v.ex_type == ET_FLT) return ex_trunc(v.ex_cont.v_flt);
  return 0;
}
}  // namespace expr_value

#endif
