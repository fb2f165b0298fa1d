/* merge_sort.c -- the qsort that libimagequant sorts its palette and its search tree with, the same
   on every target. Its compare functions never return 0, so which of two equal entries comes first
   depends on the sort: a merge sort only ever compares an entry of the earlier part with one of the
   later part, so ties come out one fixed way (kept in order, or reversed), as from Debian 12's glibc
   qsort, itself a merge sort. Quicksort (MSVCRT) and smoothsort (musl) compare in other orders. */
#include "portable_libc.h"

/* Exchanges two entries byte by byte: no buffer, whatever the entry size. */
static void swap_entries(unsigned char* a, unsigned char* b, size_t size) {
  for (size_t k = 0; k < size; ++k) {
    const unsigned char held = a[k];
    a[k] = b[k];
    b[k] = held;
  }
}

/* Merges in place: an entry taken from the right half is swapped down to its place, so the order
   of comparisons is that of a merge into a separate buffer. The callers sort at most a few hundred
   entries (256 palette colours), where the quadratic moves cost little. */
void intro_merge_sort(void* base, size_t count, size_t size, int (*compare)(const void*, const void*)) {
  if (count <= 1) return;
  unsigned char* const entries = (unsigned char*)base;
  const size_t left_count = count / 2;
  intro_merge_sort(entries, left_count, size, compare);
  intro_merge_sort(entries + left_count * size, count - left_count, size, compare);

  unsigned char* left = entries;
  unsigned char* right = entries + left_count * size;
  unsigned char* const end = entries + count * size;
  while (left < right && right < end) {
    if (compare(left, right) <= 0) {
      left += size;
      continue;
    }
    for (unsigned char* p = right; p > left; p -= size) swap_entries(p - size, p, size);
    left += size;
    right += size;
  }
}
