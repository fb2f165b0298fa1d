// triangle_cache.cpp -- the kept sums of additive triangles: fixed pools allocated once, an
// open-addressed index, and compaction between frames.
#include "platform/soft/triangle_cache.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/soft/pixel_lanes.h"
#include "platform/soft/soft_texture.h"

namespace soft {
namespace {

// A page of text keeps about 200 quads, 4,500 row runs and 40,000 sums; the pools hold several.
constexpr int kMaxEntries = 2048;
constexpr int kMaxSpans = 1 << 16;
constexpr int kMaxSums = 1 << 18;
constexpr int kSlots = 2 * kMaxEntries;  // a power of two, at most half full
constexpr int kSeenSlots = 4096;         // a power of two; a clash only costs a group its keeping

static_assert(sizeof(RasterVertex) == 5 * sizeof(uint32_t), "a vertex is five words");

}  // namespace

TriangleKey::TriangleKey(const RasterTarget& target, const RasterState& state,
                         const TriangleCorners* triangles, int count) {
  std::memset(words, 0, sizeof words);
  words[0] = static_cast<uint32_t>(count);
  for (int t = 0; t < count; ++t) {
    for (int n = 0; n < 3; ++n)
      std::memcpy(&words[1 + 15 * t + 5 * n], triangles[t].corner[n], sizeof(RasterVertex));
  }
  uint32_t* rest = &words[1 + 15 * kMaxTriangles];
  const uint64_t texture = reinterpret_cast<uintptr_t>(state.texture);
  const uint64_t version = state.texture != nullptr ? state.texture->Version() : 0;
  rest[0] = static_cast<uint32_t>(texture);
  rest[1] = static_cast<uint32_t>(texture >> 32);
  rest[2] = static_cast<uint32_t>(version);
  rest[3] = static_cast<uint32_t>(version >> 32);
  rest[4] = static_cast<uint32_t>(target.width);
  rest[5] = static_cast<uint32_t>(target.height);
  rest[6] = static_cast<uint32_t>(state.magnifyFilter) | static_cast<uint32_t>(state.minifyFilter) << 4 |
            static_cast<uint32_t>(state.culling) << 8 | static_cast<uint32_t>(state.blending) << 12;
  hash = 14695981039346656037ull;  // FNV-1a over the words
  for (const uint32_t word : words) hash = (hash ^ word) * 1099511628211ull;
  hash ^= hash >> 29;
}

bool TriangleKey::operator==(const TriangleKey& other) const {
  return hash == other.hash && std::memcmp(words, other.words, sizeof words) == 0;
}

struct TriangleCache::Entry {
  TriangleKey key;
  int firstSpan, spanCount, firstSum, sumCount;
  uint32_t lastUsed;  // the frame that last drew it
};

// Zero is a slot no group has been seen in: zeroed memory makes the table, and its pages come
// as they are first used.
struct TriangleCache::Seen {
  uint64_t hash;
  uint32_t framePlusOne;  // the frame that drew it, plus one
};

struct TriangleCache::KeptSpan {
  int row, left, count, firstSum;
};

TriangleCache::TriangleCache()
    : entries_(new Entry[kMaxEntries]),
      spans_(new KeptSpan[kMaxSpans]),
      sums_(new uint32_t[kMaxSums]),
      slots_(new int32_t[kSlots]),
      seen_(static_cast<Seen*>(std::calloc(kSeenSlots, sizeof(Seen)))),
      canvas_(static_cast<uint32_t*>(std::calloc(kCanvasPixels, sizeof(uint32_t)))) {
  if (!seen_ || !canvas_) throw std::bad_alloc();
  for (int i = 0; i < kSlots; ++i) slots_[i] = -1;
}

TriangleCache::~TriangleCache() = default;

int TriangleCache::Find(const TriangleKey& key) const {
  for (uint64_t slot = key.hash & (kSlots - 1);; slot = (slot + 1) & (kSlots - 1)) {
    const int entry = slots_[slot];
    if (entry < 0) return -1;
    if (entries_[entry].key == key) return entry;
  }
}

void TriangleCache::Index(int entry) {
  uint64_t slot = entries_[entry].key.hash & (kSlots - 1);
  while (slots_[slot] >= 0) slot = (slot + 1) & (kSlots - 1);
  slots_[slot] = entry;
}

bool TriangleCache::Replay(const TriangleKey& key, const RasterTarget& target) {
  const int found = Find(key);
  if (found < 0) return false;
  Entry& entry = entries_[found];
  entry.lastUsed = frame_;
  for (int i = entry.firstSpan; i < entry.firstSpan + entry.spanCount; ++i) {
    const KeptSpan& span = spans_[i];
    AddSaturated(target.pixels + static_cast<ptrdiff_t>(span.row) * target.pitch + span.left,
                 sums_.get() + span.firstSum, span.count);
  }
  return true;
}

bool TriangleCache::Begin(const TriangleKey& key) {
  const uint64_t hash = key.hash;
  Seen& seen = seen_[hash & (kSeenSlots - 1)];
  const bool drawnLastFrame = seen.framePlusOne != 0 && seen.hash == hash && seen.framePlusOne == frame_;
  seen = Seen{hash, frame_ + 1};
  if (!drawnLastFrame || entryCount_ == kMaxEntries) return false;
  entries_[entryCount_] = Entry{key, spanCount_, 0, sumCount_, 0, frame_};
  open_ = entryCount_;
  return true;
}

uint32_t* TriangleCache::Span(int row, int left, int count) {
  if (open_ < 0) return nullptr;
  if (spanCount_ == kMaxSpans || count > kMaxSums - sumCount_) {
    Abandon();  // full until the next compaction: the entry goes
    return nullptr;
  }
  spans_[spanCount_++] = KeptSpan{row, left, count, sumCount_};
  uint32_t* sums = sums_.get() + sumCount_;
  sumCount_ += count;
  return sums;
}

void TriangleCache::End() {
  if (open_ < 0) return;
  Entry& entry = entries_[open_];
  entry.spanCount = spanCount_ - entry.firstSpan;
  entry.sumCount = sumCount_ - entry.firstSum;
  Index(open_);
  ++entryCount_;
  open_ = -1;
}

void TriangleCache::Abandon() {
  if (open_ < 0) return;
  spanCount_ = entries_[open_].firstSpan;
  sumCount_ = entries_[open_].firstSum;
  open_ = -1;
}

void TriangleCache::EndFrame() {
  if (entryCount_ > kMaxEntries / 2 || spanCount_ > kMaxSpans / 2 || sumCount_ > kMaxSums / 2) Compact();
  ++frame_;
}

// Entries, their spans and their sums lie in the pools in the order they were kept; the ones the last
// frame used move down in that order, so each move is to a place already read.
void TriangleCache::Compact() {
  int entries = 0, spans = 0, sums = 0;
  for (int i = 0; i < entryCount_; ++i) {
    Entry entry = entries_[i];
    if (entry.lastUsed != frame_) continue;
    std::memmove(sums_.get() + sums, sums_.get() + entry.firstSum, sizeof(uint32_t) * entry.sumCount);
    for (int n = 0; n < entry.spanCount; ++n) {
      KeptSpan span = spans_[entry.firstSpan + n];
      span.firstSum += sums - entry.firstSum;
      spans_[spans + n] = span;
    }
    entry.firstSpan = spans;
    entry.firstSum = sums;
    entries_[entries++] = entry;
    spans += entry.spanCount;
    sums += entry.sumCount;
  }
  entryCount_ = entries;
  spanCount_ = spans;
  sumCount_ = sums;
  for (int i = 0; i < kSlots; ++i) slots_[i] = -1;
  for (int i = 0; i < entryCount_; ++i) Index(i);
}

void AddSaturated(uint32_t* pixels, const uint32_t* sums, int count) {
  int i = 0;
#if SOFT_HAVE_SSE2
  for (; i + 4 <= count; i += 4) {
    __m128i* out = reinterpret_cast<__m128i*>(pixels + i);
    const __m128i add = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i));
    _mm_storeu_si128(out, _mm_adds_epu8(_mm_loadu_si128(out), add));
  }
  // Spans of glyphs are a few pixels long: the rest in one step of two and one of one.
  if (i + 2 <= count) {
    __m128i* out = reinterpret_cast<__m128i*>(pixels + i);
    const __m128i add = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(sums + i));
    _mm_storel_epi64(out, _mm_adds_epu8(_mm_loadl_epi64(out), add));
    i += 2;
  }
  if (i < count) {
    const __m128i add = _mm_cvtsi32_si128(static_cast<int>(sums[i]));
    pixels[i] = static_cast<uint32_t>(
        _mm_cvtsi128_si32(_mm_adds_epu8(_mm_cvtsi32_si128(static_cast<int>(pixels[i])), add)));
    ++i;
  }
#endif
  for (; i < count; ++i) {
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const uint32_t sum = ((pixels[i] >> shift) & 0xFF) + ((sums[i] >> shift) & 0xFF);
      result |= (sum > 255 ? 255 : sum) << shift;
    }
    pixels[i] = result;
  }
}

}  // namespace soft
