/* The spectroscope's analysis library: a radix-4 fast cas transform (fht),
   the real and complex Fourier transforms built on it, complex helpers and
   analysis windows.  Pure functions over caller-owned float arrays; no
   transform scales its result.  Lengths are powers of two, 4 .. 131072. */
#ifndef ZEK_PLUGINS_REREZAVORODE_FFT_H
#define ZEK_PLUGINS_REREZAVORODE_FFT_H

#ifdef __cplusplus
extern "C" {
#endif

enum { FFT_MIN_SIZE = 4, FFT_MAX_SIZE = 131072 };

typedef struct _complex {
  double re;
  double im;
} t_complex;

/* 1 when n is a length the tables allow */
int fft_size_ok(long n);

void fht(float *x, long n);
long realfft(long n, float *x);
void realifft(long n, float *x);
void fft(long n, float *re, float *im);
void ifft(long n, float *re, float *im);

t_complex realToComplex(double re, double im);
void complexToReal(t_complex c, double *re, double *im);
t_complex complexAdd(t_complex a, t_complex b);
t_complex complexMultiply(t_complex a, t_complex b);
t_complex complexDivide(t_complex a, t_complex b);

void window_square(float *w, long n);
void window_triangle(float *w, long n);
void window_hanning(float *w, long n);
void window_hamming(float *w, long n);
void window_ghamming(float *w, long n, float a);
void window_blackman(float *w, long n);
void window_sqrtmult(float *w, long n, long k);
void window_sqrt(float *w, long n);
void window_adjsqrt(float *w, long n);
void window_scale(float *w, long n, float s);
float window_getsum(const float *w, long n);
float window_getscale(const float *w, long n, long k);
float window_getsqrtscale(const float *w, long n);

/* the constant tables: entries 0 .. 15 defined, the rest 0 */
extern const double fft_costab[20];
extern const double fft_sintab[20];
extern const double fft_halsec[20];

#ifdef __cplusplus
}
#endif

#endif
