/* features.h -- what musl's math sources take from musl's own features.h: the `hidden` marker, and
   their data tables under names of ours, clear of any C library's (Emscripten's is musl). The
   C library's features.h, where there is one, comes first. */
#ifndef THIRD_PARTY_PORTABLE_LIBC_MUSL_SHIM_FEATURES_H_
#define THIRD_PARTY_PORTABLE_LIBC_MUSL_SHIM_FEATURES_H_

#if defined(__has_include_next)
#if __has_include_next(<features.h>)
#include_next <features.h>
#endif
#endif

/* A static library of ours: the names below are already ours alone. */
#define hidden

#define __exp_data intro_musl_exp_data
#define __exp2f_data intro_musl_exp2f_data
#define __pow_log_data intro_musl_pow_log_data
#define __powf_log2_data intro_musl_powf_log2_data

#endif /* THIRD_PARTY_PORTABLE_LIBC_MUSL_SHIM_FEATURES_H_ */
