/* Shared by the expression tests: compiles text on a bare owner record and
   prints nodes and values in a compact text form. */
#ifndef ZEK_TESTS_EXPR_SUPPORT_H
#define ZEK_TESTS_EXPR_SUPPORT_H

#include <cstdio>
#include <cstring>
#include <string>

#include "builtins/expr/expr_lang.h"
#include "tests/support/console_capture.h"

/* Owns one compiled expression for the length of a scope. Check rc before evaluating: nonzero
   means that the compile failed. */
struct Compiled {
  t_expr x;
  int rc;
  explicit Compiled(const char *text) {
    /* Clears the inlet slots as well, so callers must fill exp_var after construction. */
    memset(&x, 0, sizeof x);
    rc = ex_new(&x, text);
  }
  ~Compiled() { sysmem_freeptr(x.exp_stack); }
  /* A copy would hold the same exp_stack, and both destructors would free it. */
  Compiled(const Compiled &) = delete;
  Compiled &operator=(const Compiled &) = delete;
};

inline const char *expr_op_text(long op) {
  switch (op) {
    case OP_LOR: return "||";  case OP_LAND: return "&&"; case OP_OR: return "|";
    case OP_XOR: return "^";   case OP_AND: return "&";   case OP_NE: return "!=";
    case OP_EQ: return "==";   case OP_GE: return ">=";   case OP_GT: return ">";
    case OP_LE: return "<=";   case OP_LT: return "<";    case OP_SR: return ">>";
    case OP_SL: return "<<";   case OP_SUB: return "-";   case OP_ADD: return "+";
    case OP_MOD: return "%";   case OP_DIV: return "/";   case OP_MUL: return "*";
    /* Unary minus gets a name of its own, so that a dump tells it from subtraction. */
    case OP_UMINUS: return "neg"; case OP_NOT: return "~"; case OP_LNOT: return "!";
    case OP_RB: return "]";    case OP_LB: return "[";    case OP_RP: return ")";
    case OP_LP: return "(";    default: return "?op";
  }
}

/* Gives operands, operators and results one text form, used for both dumps and evaluated values.
   Names that do not fit buf are cut by snprintf. */
inline std::string expr_value_text(const ex_ex &v) {
  char buf[64];
  switch (v.ex_type) {
    case ET_INT: snprintf(buf, sizeof buf, "%d", (int)v.ex_cont.v_int); break;
    /* Nine significant digits are enough to tell any two floats apart. The trailing f keeps a
       float 3 distinct from an integer 3. */
    case ET_FLT: snprintf(buf, sizeof buf, "%.9gf", (double)v.ex_cont.v_flt); break;
    case ET_SYM: snprintf(buf, sizeof buf, "\"%s\"", v.ex_cont.v_sym ? v.ex_cont.v_sym->s_name : "(null)"); break;
    case ET_OP: return expr_op_text(v.ex_cont.v_op);
    /* The node holds the inlet index from zero while the text counts from one, so index 0 prints
       as $i1. */
    case ET_II: snprintf(buf, sizeof buf, "$i%d", (int)v.ex_cont.v_int + 1); break;
    case ET_FI: snprintf(buf, sizeof buf, "$f%d", (int)v.ex_cont.v_int + 1); break;
    case ET_SI: snprintf(buf, sizeof buf, "$s%d[]", (int)v.ex_cont.v_int + 1); break;
    case ET_VSYM: snprintf(buf, sizeof buf, "\"$s%d\"", (int)v.ex_cont.v_int + 1); break;
    case ET_VI: snprintf(buf, sizeof buf, "$~%d", (int)v.ex_cont.v_int + 1); break;
    case ET_TBL: snprintf(buf, sizeof buf, "%s[]", v.ex_cont.v_sym->s_name); break;
    case ET_FUNC: snprintf(buf, sizeof buf, "%s()", v.ex_cont.v_func->f_name); break;
    default: snprintf(buf, sizeof buf, "?kind%d", (int)v.ex_type); break;
  }
  return buf;
}

/* Nodes in prefix order, separated by spaces, without the end node. */
inline std::string expr_dump(const ex_ex *n) {
  std::string out;
  /* The walk relies on the end node to stop; a null list gives an empty string. */
  for (; n && n->ex_type != ET_END; n++) {
    if (!out.empty()) out += ' ';
    out += expr_value_text(*n);
  }
  return out;
}

/* The error lines (kind 1) posted, joined with " | ". */
inline std::string expr_errors(ConsoleCapture &cap) {
  std::string out;
  for (auto &l : cap.lines()) {
    /* Lines of other kinds are skipped, so ordinary posts do not disturb the error checks. */
    if (l.kind != 1) continue;
    if (!out.empty()) out += " | ";
    out += l.text;
  }
  return out;
}

#endif
