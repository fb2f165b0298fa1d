// triangle_cache.h -- what an additively blended group of triangles (a glyph's quad) adds to each
// pixel it covers, kept from one frame to the next as one run of sums per row. A page of text is the
// same few hundred quads frame after frame; adding their kept sums again (min(255, pixel + sum) per
// channel) gives exactly what drawing them gives, without the rasterizing and sampling. Saturating
// adds of non-negative values come to the same whatever their order, so the sums of a group's
// triangles can be added up before they meet the pixels.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/soft/rasterizer.h"

namespace soft {

// Everything the sums of an additive group of triangles (one or two) depend on: their screen
// vertices as given, in order, the texture and the version of its texels, the sampling and culling,
// and the target's size. Compared word for word.
struct TriangleKey {
  static constexpr int kMaxTriangles = 2;
  uint32_t words[1 + 15 * kMaxTriangles + 7];
  uint64_t hash;  // of the words, made once with them

  TriangleKey() = default;
  TriangleKey(const RasterTarget& target, const RasterState& state, const TriangleCorners* triangles,
              int count);  // count <= kMaxTriangles
  bool operator==(const TriangleKey& other) const;
};

class TriangleCache {
 public:
  TriangleCache();
  ~TriangleCache();
  TriangleCache(const TriangleCache&) = delete;
  TriangleCache& operator=(const TriangleCache&) = delete;

  // Adds the kept sums of the group to the target's pixels; false when they are not kept.
  bool Replay(const TriangleKey& key, const RasterTarget& target);

  // Keeping a new group's sums: Begin, then Span for each of its row runs in order (storage for
  // `count` sums, or null once the pools are full, which drops the entry), then End. Begin says no
  // to a group the last frame did not draw: text that changes every frame (a blinking cursor,
  // a cross-fade) is drawn as it comes rather than kept for nothing.
  bool Begin(const TriangleKey& key);
  uint32_t* Span(int row, int left, int count);
  void End();
  // Gives up the entry being kept (it is drawn as it comes).
  void Abandon();

  // Zeroed pixels to draw a group into before keeping its sums, for groups whose window (the
  // rectangle around their vertices) holds at most kCanvasPixels; whoever draws into it zeroes
  // it again.
  static constexpr int kCanvasPixels = 128 * 128;
  uint32_t* Canvas() { return canvas_.get(); }

  // Between frames: once the pools run low, keeps only what the last frame used.
  void EndFrame();

  int EntryCount() const { return entryCount_; }

 private:
  struct Entry;
  struct KeptSpan;
  int Find(const TriangleKey& key) const;
  void Index(int entry);
  void Compact();

  std::unique_ptr<Entry[]> entries_;
  std::unique_ptr<KeptSpan[]> spans_;
  std::unique_ptr<uint32_t[]> sums_;
  std::unique_ptr<int32_t[]> slots_;  // open addressing: entry index, or -1
  struct Seen;
  struct FreeDeleter {
    void operator()(void* memory) const { std::free(memory); }
  };
  std::unique_ptr<Seen[], FreeDeleter> seen_;  // by hash: which groups the last frames drew
  std::unique_ptr<uint32_t[], FreeDeleter> canvas_;
  int entryCount_ = 0;
  int spanCount_ = 0;
  int sumCount_ = 0;
  int open_ = -1;  // the entry being kept
  uint32_t frame_ = 0;
};

// pixels[i] = min(255, pixels[i] + sums[i]) on each of the four channels.
void AddSaturated(uint32_t* pixels, const uint32_t* sums, int count);

}  // namespace soft
