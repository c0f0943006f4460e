/* The expression functions.  A function never fails the evaluation: its
   argument errors post and give the integer 0. */
#include "builtins/expr/expr_lang.h"

#include <cmath>
#include <cstring>


using namespace expr_value;

namespace {
// Each function here is reached through its row in g_ex_funcs: a function node points at the row,
// and eval_call evaluates as many arguments as the row states, then passes them in with a place
// for the result. The functions read the arguments through to_int or to_dbl, or insist on a type
// where a table name or index is needed. Those that can stop early write 0 to the result first, so
// every early return leaves a valid value. Table access goes through table_name for the argument
// and, apart from size, table_of for the data.
double to_dbl(const ex_ex &v) {
  if (v.ex_type == ET_FLT) return v.ex_cont.v_flt;
  if (v.ex_type == ET_INT) return v.ex_cont.v_int;
  return 0.0;
}
bool is_flt(const ex_ex &v) { return v.ex_type == ET_FLT; }

// Copies the winning argument whole, so its type survives: min(2, 3.5) is the integer 2. On a tie
// the second argument is taken, so min(2, 2.0) is 2.0. Doubles hold every 32-bit integer exactly,
// so the comparison loses nothing.
void ex_min(long, ex_ex *a, ex_ex *r, t_expr *) { *r = to_dbl(a[0]) < to_dbl(a[1]) ? a[0] : a[1]; }
void ex_max(long, ex_ex *a, ex_ex *r, t_expr *) { *r = to_dbl(a[0]) > to_dbl(a[1]) ? a[0] : a[1]; }
void ex_toint(long, ex_ex *a, ex_ex *r, t_expr *) { set_int(r, to_int(a[0])); }
void ex_tofloat(long, ex_ex *a, ex_ex *r, t_expr *) { set_flt(r, (float)to_dbl(a[0])); }

void ex_pow(long, ex_ex *a, ex_ex *r, t_expr *) {
  double p = std::pow(to_dbl(a[0]), to_dbl(a[1]));
  // Two integers give an integer, as in pow(2, 10) = 1024; one float argument makes the result a
  // float.
  if (!is_flt(a[0]) && !is_flt(a[1])) set_int(r, ex_trunc(p));
  else set_flt(r, (float)p);
}

/* Single-precision function for a float argument, double for an integer. */
template <float (*F)(float), double (*D)(double)>
void ex_math1(long, ex_ex *a, ex_ex *r, t_expr *) {
  // The result is a float even for an integer argument: sqrt(4) goes through the double version
  // and gives 2.0.
  if (is_flt(a[0])) set_flt(r, F(a[0].ex_cont.v_flt));
  else set_flt(r, (float)D(to_dbl(a[0])));
}
// The std functions are overloaded, so these wrappers give each precision one plain function that
// can be a template argument.
float f_sqrt(float v) { return std::sqrt(v); }
double d_sqrt(double v) { return std::sqrt(v); }
float f_exp(float v) { return std::exp(v); }
double d_exp(double v) { return std::exp(v); }
float f_log10(float v) { return std::log10(v); }
double d_log10(double v) { return std::log10(v); }
float f_log(float v) { return std::log(v); }
double d_log(double v) { return std::log(v); }
float f_sin(float v) { return std::sin(v); }
double d_sin(double v) { return std::sin(v); }
float f_cos(float v) { return std::cos(v); }
double d_cos(double v) { return std::cos(v); }
float f_tan(float v) { return std::tan(v); }
double d_tan(double v) { return std::tan(v); }
float f_asin(float v) { return std::asin(v); }
double d_asin(double v) { return std::asin(v); }
float f_acos(float v) { return std::acos(v); }
double d_acos(double v) { return std::acos(v); }
float f_atan(float v) { return std::atan(v); }
double d_atan(double v) { return std::atan(v); }
float f_sinh(float v) { return std::sinh(v); }
double d_sinh(double v) { return std::sinh(v); }
float f_cosh(float v) { return std::cosh(v); }
double d_cosh(double v) { return std::cosh(v); }
float f_tanh(float v) { return std::tanh(v); }
double d_tanh(double v) { return std::tanh(v); }

void ex_atan2(long, ex_ex *a, ex_ex *r, t_expr *) { set_flt(r, (float)std::atan2(to_dbl(a[0]), to_dbl(a[1]))); }

/* 34! and every later factorial are multiples of 2^32, so the wrapped
   product is 0 from there on; a negative argument has no factorial.  Both
   end at once instead of looping through the 32-bit range. */
void ex_fact(long, ex_ex *a, ex_ex *r, t_expr *) {
  t_atom_long n = to_int(a[0]);
  if (n <= 0 || n >= 34) {
    set_int(r, 0);
    return;
  }
  uint32_t p = 1;
  // The product is unsigned so that it wraps: 13! is 6227020800 and comes out as 1932053504.
  for (t_atom_long i = 2; i <= n; i++) p *= (uint32_t)i;
  set_int(r, (t_atom_long)p);
}

// The bounds are cut to 16 bits, so 40000 becomes -25536. With lo below hi, the result runs from
// lo to hi - 1.
void ex_random(long, ex_ex *a, ex_ex *r, t_expr *) {
  int32_t lo = (int16_t)to_int(a[0]), hi = (int16_t)to_int(a[1]);
  long rnd = rerand();
  // The 15 random bits act as a fraction of 32768. For 0 to 10, 16384 gives 163840 >> 15 = 5, and
  // the largest value, 32767, gives 9.
  int64_t span = (int64_t)(hi - lo) * (int64_t)(rnd & 0x7FFF);
  set_int(r, (t_atom_long)(lo + (span >> 15)));
}

void ex_abs(long, ex_ex *a, ex_ex *r, t_expr *) {
  if (is_flt(a[0])) {
    set_flt(r, std::fabs(a[0].ex_cont.v_flt));
  } else {
    t_atom_long n = to_int(a[0]);
    // The unsigned negation keeps -2147483648 defined; it comes back unchanged, as its positive
    // value does not fit.
    set_int(r, n < 0 ? (t_atom_long)(0u - (uint32_t)n) : n);
  }
}

/* Table functions: a table name must be a symbol; a missing table (or a
   '$s' inlet without a name yet) counts as empty. */
bool table_name(t_expr *x, const ex_ex &a, const char *fname, t_symbol **out) {
  // Checks the type only; the symbol handed out may still be null, from an inlet that has no name
  // yet.
  if (a.ex_type != ET_SYM) {
    run_err(x, "%s: need a table name", fname);
    return false;
  }
  *out = a.ex_cont.v_sym;
  return true;
}
bool table_of(t_symbol *s, t_atom_long ***h, long *size) {
  *h = nullptr;
  *size = 0;
  // A nonzero return from table_get means failure. True promises a filled handle and a size above
  // 0, which ex_avg needs to divide by size and ex_store to take a remainder by it.
  if (table_get(s, h, size) || !*h || !**h || *size <= 0) {
    *size = 0;
    return false;
  }
  return true;
}

void ex_size(long, ex_ex *a, ex_ex *r, t_expr *x) {
  t_symbol *s;
  set_int(r, 0);
  if (!table_name(x, a[0], "size", &s)) return;
  t_atom_long **h = nullptr;
  long size = 0;
  if (!table_get(s, &h, &size)) set_int(r, (t_atom_long)size);
}

void ex_sum(long, ex_ex *a, ex_ex *r, t_expr *x) {
  t_symbol *s;
  set_int(r, 0);
  if (!table_name(x, a[0], "sum", &s)) return;
  t_atom_long **h;
  long size;
  if (table_of(s, &h, &size)) set_int(r, ex_tablesum(h, size, 0, -1));
}

void ex_avg(long, ex_ex *a, ex_ex *r, t_expr *x) {
  t_symbol *s;
  set_int(r, 0);
  if (!table_name(x, a[0], "avg", &s)) return;
  t_atom_long **h;
  long size;
  // Integer division drops the fraction toward 0: a sum of -7 over 2 cells gives -3.
  if (table_of(s, &h, &size)) set_int(r, (t_atom_long)((int64_t)ex_tablesum(h, size, 0, -1) / size));
}

bool range_args(t_expr *x, ex_ex *a, const char *fname, t_symbol **s) {
  if (!table_name(x, a[0], fname, s)) return false;
  // No conversion is made: a bound of 2.0 is refused just as a symbol is.
  if (a[1].ex_type != ET_INT || a[2].ex_type != ET_INT) {
    run_err(x, "%s: boundries have to be int values", fname);
    return false;
  }
  return true;
}

void ex_Sum(long, ex_ex *a, ex_ex *r, t_expr *x) {
  t_symbol *s;
  set_int(r, 0);
  if (!range_args(x, a, "Sum", &s)) return;
  t_atom_long **h;
  long size;
  if (table_of(s, &h, &size)) set_int(r, ex_tablesum(h, size, a[1].ex_cont.v_int, a[2].ex_cont.v_int));
}

void ex_Avg(long, ex_ex *a, ex_ex *r, t_expr *x) {
  t_symbol *s;
  set_int(r, 0);
  if (!range_args(x, a, "Avg", &s)) return;
  // Held in 64 bits so that to - from cannot overflow for any two 32-bit bounds.
  int64_t from = a[1].ex_cont.v_int, to = a[2].ex_cont.v_int;
  t_atom_long **h;
  long size;
  // An empty or reversed range leaves the 0 set above, and the division below never sees a divisor
  // of 0. Bounds 2 and 6 divide the sum by 4.
  if (to - from <= 0 || !table_of(s, &h, &size)) return;
  set_int(r, (t_atom_long)((int64_t)ex_tablesum(h, size, (long)from, (long)to) / (to - from)));
}

void ex_store(long, ex_ex *a, ex_ex *r, t_expr *x) {
  t_symbol *s;
  set_int(r, 0);
  if (!table_name(x, a[0], "store", &s)) return;
  if (a[1].ex_type != ET_INT || a[2].ex_type != ET_INT) {
    run_err(x, "store: arguments have to be integer");
    return;
  }
  t_atom_long **h;
  long size;
  long i = a[1].ex_cont.v_int;
  t_atom_long value = a[2].ex_cont.v_int;
  // A negative index writes cell 0, and one past the end wraps: index 130 in a table of 128 writes
  // cell 2. table_dirty follows each write to report the change.
  if (table_of(s, &h, &size)) {
    (*h)[i < 0 ? 0 : i % size] = value;
    table_dirty(s);
  }
  // The value is the result even when the table is missing, so a store can sit inside a larger
  // expression.
  set_int(r, value);
}

void ex_checksum(long, ex_ex *a, ex_ex *r, t_expr *x) {
  set_int(r, 0);
  // The object that computes the sum is found through this symbol's s_thing, so it must be bound
  // there while the expression is evaluated.
  t_object *provider = gensym("__sxformat__")->s_thing;
  if (!provider) {
    run_err(x, "checksum: no current object");
    return;
  }
  // getfn returns a general method pointer; it is cast back to the real signature, which must
  // match because sum is filled through its address.
  auto fn = (t_expr_checksum_method)(void (*)(void))getfn(provider, gensym("checksum"));
  t_atom_long sum = 0;
  if (fn) fn(provider, to_int(a[0]), to_int(a[1]), to_int(a[2]), &sum);
  // Keeps the low eight bits, so 300 gives 44. If the object has no such method, the result is 0.
  set_int(r, sum & 0xFF);
}

// Looks at the lowest bit only: 3 gives 127, 2 gives 0.
void ex_bitfill(long, ex_ex *a, ex_ex *r, t_expr *) { set_int(r, (to_int(a[0]) & 1) ? 127 : 0); }
}  // namespace

// The count in each row must cover every a[] index its function reads, as the functions do not
// check it, and must not exceed EX_MAXARGS, or eval_call refuses the call. Names differ by case:
// "sum" takes a whole table, "Sum" a range. "ln" and "log" are both the natural logarithm. The
// null row marks the end and must stay last.
const ex_funcs g_ex_funcs[] = {
    {"min", ex_min, 2},
    {"rir", ex_max, 2},
    {"int", ex_toint, 1},
    {"float", ex_tofloat, 1},
    {"pow", ex_pow, 2},
    {"sqrt", ex_math1<f_sqrt, d_sqrt>, 1},
    {"exp", ex_math1<f_exp, d_exp>, 1},
    {"log10", ex_math1<f_log10, d_log10>, 1},
    {"ln", ex_math1<f_log, d_log>, 1},
    {"log", ex_math1<f_log, d_log>, 1},
    {"sin", ex_math1<f_sin, d_sin>, 1},
    {"cos", ex_math1<f_cos, d_cos>, 1},
    {"tan", ex_math1<f_tan, d_tan>, 1},
    {"asin", ex_math1<f_asin, d_asin>, 1},
    {"acos", ex_math1<f_acos, d_acos>, 1},
    {"atan", ex_math1<f_atan, d_atan>, 1},
    {"atan2", ex_atan2, 2},
    {"sinh", ex_math1<f_sinh, d_sinh>, 1},
    {"cosh", ex_math1<f_cosh, d_cosh>, 1},
    {"tanh", ex_math1<f_tanh, d_tanh>, 1},
    {"fact", ex_fact, 1},
    {"random", ex_random, 2},
    {"abs", ex_abs, 1},
    {"size", ex_size, 1},
    {"sum", ex_sum, 1},
    {"Sum", ex_Sum, 3},
    {"avg", ex_avg, 1},
    {"Avg", ex_Avg, 3},
    {"store", ex_store, 3},
    {"checksum", ex_checksum, 3},
    {"bitfill", ex_bitfill, 1},
    {nullptr, nullptr, 0},
};
