// picture.cpp -- palette building for the generated pictures.
#include "tools/makeart/picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

namespace tools {

// Reduces a true-colour picture to palette indices, with entry 0 set aside for the key colour.
// ToIndexed counts the non-key colours and either takes them as they are or has MedianCut average
// them into 255 means. The means are rounded to packed colours and moved off the key. Only then
// are the pixels matched, each to its nearest packed entry. Sorted maps and fixed tie-breaks make
// equal pictures give equal results.
ArtPicture::ArtPicture(int w, int h, uint32_t keyColour)
    : width(w), height(h), key(keyColour), rgb(static_cast<size_t>(w) * h, keyColour) {}

uint32_t PackRgb(float red, float green, float blue) {
  const float channels[3] = {red, green, blue};
  uint32_t packed = 0;
  for (float v : channels) {
    // Clamping comes before the rounding, so 300 becomes 255, and 255.5 then truncates to 255
    // instead of spilling into the next channel.
    const float clamped = std::min(255.0f, std::max(0.0f, v));
    packed = (packed << 8) | static_cast<uint32_t>(clamped + 0.5f);
  }
  return packed;
}

namespace {

struct ColourCount {
  uint32_t rgb;
  int64_t count;
};

using Mean = std::array<double, 3>;

Mean ToMean(uint32_t rgb) {
  return {double(Channel(rgb, 0)), double(Channel(rgb, 1)), double(Channel(rgb, 2))};
}

// The mean is rounded to whole steps first, so distances are exact integers: a red of 10 against a
// mean of 12.4 adds 4.
int64_t Distance2(uint32_t a, const Mean& b) {
  int64_t sum = 0;
  for (int c = 0; c < 3; ++c) {
    const int64_t d = Channel(a, c) - static_cast<int64_t>(std::lround(b[c]));
    sum += d * d;
  }
  return sum;
}

int NearestEntry(uint32_t rgb, const std::vector<Mean>& entries) {
  int best = 0;
  int64_t bestDistance = INT64_MAX;
  for (size_t i = 0; i < entries.size(); ++i) {
    const int64_t d = Distance2(rgb, entries[i]);
    // The strict comparison lets the lowest index win a tie. An empty list yields 0.
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

// The range must hold at least one colour, or the weight is zero. Red 10 counted three times and
// red 20 once average to 12.5.
Mean WeightedMean(const std::vector<ColourCount>& colours, size_t begin, size_t end) {
  Mean sum = {0, 0, 0};
  double weight = 0;
  for (size_t i = begin; i < end; ++i) {
    for (int c = 0; c < 3; ++c) sum[c] += static_cast<double>(Channel(colours[i].rgb, c)) * colours[i].count;
    weight += static_cast<double>(colours[i].count);
  }
  for (double& v : sum) v /= weight;
  return sum;
}

// Splits the colour list into `boxes` boxes along their widest channel at the weighted median.
std::vector<Mean> MedianCut(std::vector<ColourCount> colours, int boxes) {
  // Each box is a half-open span of `colours`. A split sorts only inside its own span, so the
  // other boxes stay valid.
  std::vector<std::pair<size_t, size_t>> ranges = {{0, colours.size()}};
  auto widest = [&](std::pair<size_t, size_t> range, int* channel) {
    int best = -1;
    for (int c = 0; c < 3; ++c) {
      int lo = 255, hi = 0;
      for (size_t i = range.first; i < range.second; ++i) {
        lo = std::min(lo, Channel(colours[i].rgb, c));
        hi = std::max(hi, Channel(colours[i].rgb, c));
      }
      if (hi - lo > best) {
        best = hi - lo;
        *channel = c;
      }
    }
    return best;
  };
  while (static_cast<int>(ranges.size()) < boxes) {
    int pick = -1, pickChannel = 0, pickWidth = 0;
    for (size_t r = 0; r < ranges.size(); ++r) {
      if (ranges[r].second - ranges[r].first < 2) continue;
      int channel = 0;
      const int width = widest(ranges[r], &channel);
      // Starting from width 0, this passes over boxes whose colours do not differ.
      if (width > pickWidth) {
        pick = static_cast<int>(r);
        pickWidth = width;
        pickChannel = channel;
      }
    }
    if (pick < 0) break;
    // This has to be a copy: the entry is overwritten below before `end` is used for the second
    // half.
    const auto [begin, end] = ranges[pick];
    std::sort(colours.begin() + begin, colours.begin() + end,
              [&](const ColourCount& a, const ColourCount& b) {
                const int ca = Channel(a.rgb, pickChannel), cb = Channel(b.rgb, pickChannel);
                // Breaking ties by the whole colour gives one possible order, whatever the sort
                // does with equal channels.
                return ca != cb ? ca < cb : a.rgb < b.rgb;
              });
    int64_t total = 0;
    for (size_t i = begin; i < end; ++i) total += colours[i].count;
    int64_t running = 0;
    size_t split = begin + 1;
    // Stopping before the last colour keeps both halves non-empty. Counts 5, 3, 2 split after the
    // first; counts 1, 1, 8 never reach half and split before the 8.
    for (size_t i = begin; i < end - 1; ++i) {
      running += colours[i].count;
      split = i + 1;
      if (running * 2 >= total) break;
    }
    ranges[pick] = {begin, split};
    ranges.push_back({split, end});
  }
  std::vector<Mean> means;
  for (const auto& range : ranges) means.push_back(WeightedMean(colours, range.first, range.second));

  // Lloyd refinement: median cut alone starves small bright details such as highlights.
  for (int round = 0; round < 8; ++round) {
    std::vector<Mean> sums(means.size(), Mean{0, 0, 0});
    std::vector<double> weights(means.size(), 0);
    for (const ColourCount& colour : colours) {
      const int e = NearestEntry(colour.rgb, means);
      for (int c = 0; c < 3; ++c) sums[e][c] += static_cast<double>(Channel(colour.rgb, c)) * colour.count;
      weights[e] += static_cast<double>(colour.count);
    }
    for (size_t e = 0; e < means.size(); ++e) {
      // A mean that attracted no colour keeps its old value, which avoids dividing by zero.
      if (weights[e] > 0) {
        for (int c = 0; c < 3; ++c) means[e][c] = sums[e][c] / weights[e];
      }
    }
  }
  return means;
}

}  // namespace

IndexedPicture ToIndexed(const ArtPicture& picture) {
  IndexedPicture out;
  out.width = picture.width;
  out.height = picture.height;
  out.indices.assign(picture.rgb.size(), 0);

  std::map<uint32_t, int64_t> histogram;
  for (uint32_t rgb : picture.rgb) {
    if (rgb != picture.key) ++histogram[rgb];
  }
  std::vector<ColourCount> colours;
  for (const auto& [rgb, count] : histogram) colours.push_back({rgb, count});

  std::vector<Mean> entries;
  // The limit is 255, not 256, because the key occupies entry 0.
  if (colours.size() <= 255) {
    for (const ColourCount& colour : colours) {
      entries.push_back(ToMean(colour.rgb));
    }
  } else {
    entries = MedianCut(colours, 255);
  }

  std::vector<uint32_t> packed;
  for (const Mean& entry : entries) {
    // An averaged colour must never turn transparent.
    const uint32_t rgb =
        PackRgb(static_cast<float>(entry[0]), static_cast<float>(entry[1]), static_cast<float>(entry[2]));
    packed.push_back(AvoidKey(rgb, picture.key));
  }
  auto put = [&](int index, uint32_t rgb) {
    for (int c = 0; c < 3; ++c) out.palette[index * 3 + c] = static_cast<uint8_t>(Channel(rgb, c));
  };
  put(0, picture.key);
  // Pixels are matched against the rounded colours really stored in the palette, not the unrounded
  // means.
  std::vector<Mean> exact;
  for (size_t i = 0; i < packed.size(); ++i) {
    put(static_cast<int>(i) + 1, packed[i]);
    exact.push_back(ToMean(packed[i]));
  }

  std::map<uint32_t, uint8_t> lookup;
  for (size_t i = 0; i < picture.rgb.size(); ++i) {
    const uint32_t rgb = picture.rgb[i];
    if (rgb == picture.key) continue;
    auto found = lookup.find(rgb);
    if (found == lookup.end()) {
      // The search runs once per distinct colour. Its result of 0 to 254 moves up by one to skip
      // the key and still fits a byte.
      found = lookup.emplace(rgb, static_cast<uint8_t>(NearestEntry(rgb, exact) + 1)).first;
    }
    out.indices[i] = found->second;
  }
  return out;
}

}  // namespace tools
