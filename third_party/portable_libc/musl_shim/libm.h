/* libm.h -- what musl's pow.c and powf.c take from musl's internal libm.h, for the generic
   architecture (no fused multiply-add, no rounding intrinsics), and pow and powf renamed to the
   portable ones. The error paths compute their result as musl's do. */
#ifndef THIRD_PARTY_PORTABLE_LIBC_MUSL_SHIM_LIBM_H_
#define THIRD_PARTY_PORTABLE_LIBC_MUSL_SHIM_LIBM_H_

#include <features.h>
#include <float.h>
#include <math.h>
#include <stdint.h>

#include "portable_libc.h"

#define pow intro_pow
#define powf intro_powf

#define WANT_ROUNDING 1
#define TOINT_INTRINSICS 0
#define issignalingf_inline(x) 0
#define issignaling_inline(x) 0

#define predict_true(x) __builtin_expect(!!(x), 1)
#define predict_false(x) __builtin_expect(x, 0)

static inline float eval_as_float(float x) { return x; }
static inline double eval_as_double(double x) { return x; }

/* Values the compiler may not fold or move, so that overflow and underflow raise their flags. */
static inline float fp_barrierf(float x) {
  volatile float y = x;
  return y;
}
static inline double fp_barrier(double x) {
  volatile double y = x;
  return y;
}
static inline void fp_force_eval(double x) {
  volatile double y = x;
  (void)y;
}

/* A float's or a double's bits, and back, as musl writes it. */
/* clang-format off */
#define asuint(f) ((union { float _f; uint32_t _i; }){f})._i
#define asfloat(i) ((union { uint32_t _i; float _f; }){i})._f
#define asuint64(f) ((union { double _f; uint64_t _i; }){f})._i
#define asdouble(i) ((union { uint64_t _i; double _f; }){i})._f
/* clang-format on */

static inline float __math_xflowf(uint32_t sign, float y) { return fp_barrierf(sign ? -y : y) * y; }
static inline float __math_oflowf(uint32_t sign) { return __math_xflowf(sign, 0x1p97f); }
static inline float __math_uflowf(uint32_t sign) { return __math_xflowf(sign, 0x1p-95f); }
static inline float __math_invalidf(float x) { return (x - x) / (x - x); }
static inline double __math_xflow(uint32_t sign, double y) { return fp_barrier(sign ? -y : y) * y; }
static inline double __math_oflow(uint32_t sign) { return __math_xflow(sign, 0x1p769); }
static inline double __math_uflow(uint32_t sign) { return __math_xflow(sign, 0x1p-767); }
static inline double __math_invalid(double x) { return (x - x) / (x - x); }

#endif /* THIRD_PARTY_PORTABLE_LIBC_MUSL_SHIM_LIBM_H_ */
