/* portable_libc.h -- pow, powf and qsort for the third-party C code, giving the same bits on every
   target: each C library's own differ between glibc, MinGW-w64 and Emscripten (see README.md). */
#ifndef THIRD_PARTY_PORTABLE_LIBC_PORTABLE_LIBC_H_
#define THIRD_PARTY_PORTABLE_LIBC_PORTABLE_LIBC_H_

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* musl's pow and powf (third_party/musl), under names of their own so that they never stand in
   for the C library's in the rest of a program. */
double intro_pow(double x, double y);
float intro_powf(float x, float y);

/* qsort as a merge sort, as Debian 12's glibc sorts: callers whose compare never returns 0 get
   their ties in the same order as there. */
void intro_merge_sort(void* base, size_t count, size_t size, int (*compare)(const void*, const void*));

#ifdef __cplusplus
}
#endif

#endif /* THIRD_PARTY_PORTABLE_LIBC_PORTABLE_LIBC_H_ */
