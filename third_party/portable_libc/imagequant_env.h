/* imagequant_env.h -- read ahead of every libimagequant source (-include): its pow, powf and qsort
   become the portable ones, so a picture reduces to the same bytes on every target. */
#ifndef THIRD_PARTY_PORTABLE_LIBC_IMAGEQUANT_ENV_H_
#define THIRD_PARTY_PORTABLE_LIBC_IMAGEQUANT_ENV_H_

/* The C library's declarations first, so that the names below change only the calls. */
#include <math.h>
#include <stdlib.h>

#include "portable_libc.h"

#define pow intro_pow
#define powf intro_powf
#define qsort intro_merge_sort

#endif /* THIRD_PARTY_PORTABLE_LIBC_IMAGEQUANT_ENV_H_ */
