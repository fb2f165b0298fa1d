// portable_libc_test.cpp -- the pow, powf and qsort that libimagequant is built with: right
// results, and ties sorted the way Debian 12's glibc qsort sorts them.
#include "third_party/portable_libc/portable_libc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

TEST(PortableLibcTest, PowAndPowfGiveExactAndSpecialResults) {
  struct Case {
    double x, y, want;
  };
  const Case cases[] = {
      {2.0, 10.0, 1024.0}, {0.25, 0.5, 0.5},  {4.0, -1.5, 0.125},      {-2.0, 3.0, -8.0},   {0.0, 2.0, 0.0},
      {5.0, 0.0, 1.0},     {1.0, 1e300, 1.0}, {2.0, 2000.0, HUGE_VAL}, {2.0, -2000.0, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(intro_pow(c.x, c.y), c.want) << c.x << "^" << c.y;
    EXPECT_EQ(intro_powf(static_cast<float>(c.x), static_cast<float>(c.y)), static_cast<float>(c.want))
        << c.x << "^" << c.y;
  }
  EXPECT_TRUE(std::isnan(intro_pow(-2.0, 0.5)));
  EXPECT_TRUE(std::isnan(intro_powf(-2.0f, 0.5f)));
}

// libimagequant's own use: its gamma table and its palette's way back to 8 bits. Both stay
// within one unit in the last place of the C library's (glibc's are within 0.52 and 0.82).
TEST(PortableLibcTest, PowAndPowfAgreeWithTheCLibraryOnTheGammaCurve) {
  const double exponent = 0.5499f / 0.45455;
  for (int i = 1; i < 256; ++i) {
    const double want = std::pow(i / 255.0, exponent);
    EXPECT_NEAR(intro_pow(i / 255.0, exponent), want, want * 0x1p-52) << i;
  }
  const float back = 0.45455f / 0.5499f;
  for (int i = 1; i <= 4096; ++i) {
    const float x = i / 4096.0f;
    const float want = std::pow(x, back);
    EXPECT_NEAR(intro_powf(x, back), want, want * 0x1p-23f) << x;
  }
}

struct Entry {
  float key;
  int order;  // where the entry started, to tell ties apart
};

// libimagequant's two kinds of compare function: neither ever says "equal".
int TiesAfter(const void* a, const void* b) {
  return static_cast<const Entry*>(a)->key > static_cast<const Entry*>(b)->key ? -1 : 1;
}
int TiesBefore(const void* a, const void* b) {
  return static_cast<const Entry*>(a)->key > static_cast<const Entry*>(b)->key ? 1 : -1;
}

std::vector<Entry> ManyTies(int count, int keys, uint32_t seed) {
  std::vector<Entry> entries(count);
  for (int i = 0; i < count; ++i) {
    seed = seed * 1664525u + 1013904223u;
    entries[i] = {static_cast<float>((seed >> 16) % keys), i};
  }
  return entries;
}

TEST(PortableLibcTest, MergeSortOrdersEveryKey) {
  for (int count : {0, 1, 2, 3, 17, 256}) {
    std::vector<Entry> entries = ManyTies(count, 40, 7);
    intro_merge_sort(entries.data(), entries.size(), sizeof(Entry), TiesBefore);
    std::vector<int> seen(count, 0);
    for (int i = 0; i < count; ++i) {
      if (i > 0) {
        EXPECT_LE(entries[i - 1].key, entries[i].key) << count;
      }
      ++seen[entries[i].order];
    }
    EXPECT_EQ(std::vector<int>(count, 1), seen) << "every entry once";
  }
}

// Against the qsort of Debian 12's glibc (2.36, a merge sort; 2.37 went over to another sort),
// whose tie order the system libimagequant gets: the same order for both compare functions and
// for an entry of 8 bytes as well as one over 32 (which glibc sorts through pointers).
TEST(PortableLibcTest, MergeSortBreaksTiesAsGlibcQsort) {
#if defined(__GLIBC__) && (__GLIBC__ == 2 && __GLIBC_MINOR__ <= 36)
  struct Wide {
    Entry entry;  // first, so the compare functions read it
    float pad[8];
  };
  for (int round = 0; round < 400; ++round) {
    const int count = 1 + round * 7 % 300;
    const auto compare = round % 2 ? TiesAfter : TiesBefore;
    const std::vector<Entry> start = ManyTies(count, 1 + round % 9, round);
    std::vector<Entry> ours = start, theirs = start;
    intro_merge_sort(ours.data(), ours.size(), sizeof(Entry), compare);
    std::qsort(theirs.data(), theirs.size(), sizeof(Entry), compare);
    std::vector<Wide> wideOurs(count), wideTheirs(count);
    for (int i = 0; i < count; ++i) wideOurs[i].entry = wideTheirs[i].entry = start[i];
    intro_merge_sort(wideOurs.data(), wideOurs.size(), sizeof(Wide), compare);
    std::qsort(wideTheirs.data(), wideTheirs.size(), sizeof(Wide), compare);
    for (int i = 0; i < count; ++i) {
      ASSERT_EQ(ours[i].order, theirs[i].order) << "round " << round << " at " << i;
      ASSERT_EQ(wideOurs[i].entry.order, wideTheirs[i].entry.order) << "round " << round << " at " << i;
    }
  }
#else
  GTEST_SKIP() << "the C library's qsort is not Debian 12's glibc";
#endif
}

}  // namespace
