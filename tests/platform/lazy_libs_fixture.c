/* A library the first-call stubs load: calls whose arguments fill every
   argument register and the stack, and a variadic one. */
#include <stdarg.h>

long lazyfix_many(long a, long b, long c, long d, long e, long f, long g, double x0, double x1, double x2,
                  double x3, double x4, double x5, double x6, double x7, double x8) {
  /* each argument weighed differently, so that two swapped ones show */
  return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f + 7 * g +
         (long)(1000 * (x0 + 2 * x1 + 3 * x2 + 4 * x3 + 5 * x4 + 6 * x5 + 7 * x6 + 8 * x7 + 9 * x8));
}

const char *lazyfix_name(void) { return "fixture"; }

const char *lazyfix_other(void) { return "other"; }

double lazyfix_vsum(int n, ...) {
  va_list ap;
  va_start(ap, n);
  double s = 0;
  for (int i = 0; i < n; i++) s += (i + 1) * va_arg(ap, double);
  va_end(ap);
  return s;
}

/* int lazyfix_vcount(int n, ...): the count of vector registers a variadic
   caller passes in %al, which the binding must keep */
__asm__(".text\n.globl lazyfix_vcount\n.type lazyfix_vcount,@function\nlazyfix_vcount:\n"
        "\tmovzbl %al, %eax\n\tret\n.size lazyfix_vcount, .-lazyfix_vcount\n");
