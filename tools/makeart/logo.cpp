// logo.cpp -- rasterises and shades the logo. The show softens the logo's edges over two
// pixels (5x5 average), so the outline is drawn thick enough to survive that.
#include "tools/makeart/logo.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tools {

namespace {

constexpr float kUnit = 7.0f;          // pixels per letter unit
constexpr float kLetterUnits = 10.0f;  // letter height in units
constexpr float kSlant = 0.22f;        // horizontal shift per pixel of height
constexpr float kWordMargin = 8.0f;    // pixels kept clear left and right of the word
constexpr int kSamples = 4;            // supersampling per axis for the coverage test
constexpr float kOutline = 4.0f;       // outline width in pixels
constexpr float kBevel = 4.5f;         // bevel width in pixels

struct Field {
  int width;
  int height;
  std::vector<float> values;
  Field(int w, int h, float fill) : width(w), height(h), values(static_cast<size_t>(w) * h, fill) {}
  float& At(int x, int y) { return values[static_cast<size_t>(y) * width + x]; }
  float At(int x, int y) const {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return values[static_cast<size_t>(y) * width + x];
  }
};

struct Vec3 {
  float x, y, z;
};

Vec3 Normalise(Vec3 v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return {v.x / length, v.y / length, v.z / length};
}

float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Squared distance from every cell to the nearest cell of `set` (exact Euclidean distance
// transform, one pass along rows and one along columns).
std::vector<double> SquaredDistanceTo(const std::vector<uint8_t>& set, int width, int height) {
  constexpr double kFar = 1e20;
  std::vector<double> d(set.size());
  for (size_t i = 0; i < set.size(); ++i) d[i] = set[i] ? 0.0 : kFar;
  const int longest = std::max(width, height);
  std::vector<double> f(longest), out(longest), z(longest + 1);
  std::vector<int> v(longest);
  auto pass = [&](int n) {
    const double inf = std::numeric_limits<double>::infinity();
    auto meet = [&](int q, int p) {
      return ((f[q] + static_cast<double>(q) * q) - (f[p] + static_cast<double>(p) * p)) / (2.0 * (q - p));
    };
    int k = 0;
    v[0] = 0;
    z[0] = -inf;
    z[1] = inf;
    for (int q = 1; q < n; ++q) {
      double s = meet(q, v[k]);
      while (s <= z[k]) {
        --k;
        s = meet(q, v[k]);
      }
      ++k;
      v[k] = q;
      z[k] = s;
      z[k + 1] = inf;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
      while (z[k + 1] < q) ++k;
      const double dq = q - v[k];
      out[q] = dq * dq + f[v[k]];
    }
  };
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) f[y] = d[static_cast<size_t>(y) * width + x];
    pass(height);
    for (int y = 0; y < height; ++y) d[static_cast<size_t>(y) * width + x] = out[y];
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) f[x] = d[static_cast<size_t>(y) * width + x];
    pass(width);
    for (int x = 0; x < width; ++x) d[static_cast<size_t>(y) * width + x] = out[x];
  }
  return d;
}

// The chrome: a sky falling to a bright horizon, a dark earth line, warm ground below.
Vec3 ChromeAt(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  if (t < 0.5f) {
    const float k = t / 0.5f;
    return {Lerp(28, 215, k * k), Lerp(52, 232, k * k), Lerp(140, 255, k)};
  }
  const float k = (t - 0.5f) / 0.5f;
  return {Lerp(72, 250, k), Lerp(34, 196, k), Lerp(44, 120, k)};
}

// Lightens the picture towards white along a sparkle's rays. On the letters the rays show at
// full strength; beyond them they become faint grey pixels that the soft edge turns into glow.
void AddGlint(const Glint& glint, ArtPicture* picture) {
  const int reach = static_cast<int>(glint.size) + 1;
  for (int y = static_cast<int>(glint.y) - reach; y <= static_cast<int>(glint.y) + reach; ++y) {
    for (int x = static_cast<int>(glint.x) - reach; x <= static_cast<int>(glint.x) + reach; ++x) {
      if (!picture->Inside(x, y)) continue;
      const float dx = std::fabs(x + 0.5f - glint.x), dy = std::fabs(y + 0.5f - glint.y);
      const float across = glint.size * 0.7f;
      const float rayH = std::max(0.0f, 1 - dx / glint.size) * std::max(0.0f, 1 - dy / 1.1f);
      const float rayV = std::max(0.0f, 1 - dy / across) * std::max(0.0f, 1 - dx / 1.1f);
      const float core = std::max(0.0f, 1 - std::sqrt(dx * dx + dy * dy) / 2.6f);
      const float light = std::min(1.0f, std::max(core * 1.5f, std::max(rayH, rayV)));
      if (light < 0.08f) continue;
      const uint32_t under = picture->At(x, y);
      float channel[3];
      for (int c = 0; c < 3; ++c) {
        const float v = under == picture->key ? 0.0f : static_cast<float>(Channel(under, c));
        channel[c] = v + (255 - v) * light;
      }
      picture->At(x, y) = AvoidKey(PackRgb(channel[0], channel[1], channel[2]), picture->key);
    }
  }
}

// Where the word sits in the picture, in pixels.
struct WordPlacement {
  float left;
  float top;
  float bottom;
  float unit;  // pixels per letter unit
};

WordPlacement PlaceWord(const LogoDesign& design) {
  float units = 0;
  for (size_t i = 0; i < design.word.size(); ++i) {
    units += design.letters.at(design.word[i]).width + (i ? design.spacing : 0.0f);
  }
  // A long name is set smaller so that it fits between the margins; a short one keeps the
  // full letter size.
  float unit = kUnit;
  const float fit = (kLogoWidth - 2 * kWordMargin) / (units + kLetterUnits * kSlant);
  if (fit < unit) unit = fit;
  const float letterHeight = kLetterUnits * unit;
  const float top = std::floor((kLogoHeight - letterHeight) * 0.5f);
  const float slantedWidth = units * unit + letterHeight * kSlant;
  return {std::floor((kLogoWidth - slantedWidth) * 0.5f), top, top + letterHeight, unit};
}

// Which of the kSamples x kSamples samples of every pixel lie on a letter.
std::vector<uint8_t> SampleWord(const LogoDesign& design, const WordPlacement& place) {
  const int sampleWidth = kLogoWidth * kSamples, sampleHeight = kLogoHeight * kSamples;
  std::vector<uint8_t> covered(static_cast<size_t>(sampleWidth) * sampleHeight, 0);
  for (int sy = 0; sy < sampleHeight; ++sy) {
    for (int sx = 0; sx < sampleWidth; ++sx) {
      const float x = (sx + 0.5f) / kSamples, y = (sy + 0.5f) / kSamples;
      const float ux = (x - place.left - (place.bottom - y) * kSlant) / place.unit;
      const float uy = (y - place.top) / place.unit;
      float start = 0;
      for (char c : design.word) {
        const LetterShape& letter = design.letters.at(c);
        if (ux >= start && ux < start + letter.width && LetterCovers(letter, ux - start, uy)) {
          covered[static_cast<size_t>(sy) * sampleWidth + sx] = 1;
        }
        start += letter.width + design.spacing;
      }
    }
  }
  return covered;
}

// Per-pixel measures of the letters, gathered from the samples: smooth along slanted edges,
// where whole pixels would make stairs in the bevel's light.
struct LetterMeasures {
  Field coverage{kLogoWidth, kLogoHeight, 0};  // share of the pixel on a letter
  Field bevel{kLogoWidth, kLogoHeight, 0};     // height of the bevel, 0 at the edge to 1 on top
  Field depth{kLogoWidth, kLogoHeight, 0};     // mean distance of the letter part to the edge
  Field gap{kLogoWidth, kLogoHeight, 1e9f};    // distance to the nearest letter, 0 on one
};

LetterMeasures Measure(const std::vector<uint8_t>& covered) {
  const int sampleWidth = kLogoWidth * kSamples, sampleHeight = kLogoHeight * kSamples;
  std::vector<uint8_t> uncovered(covered.size());
  for (size_t i = 0; i < covered.size(); ++i) uncovered[i] = !covered[i];
  const std::vector<double> toBackground = SquaredDistanceTo(uncovered, sampleWidth, sampleHeight);
  const std::vector<double> toLetter = SquaredDistanceTo(covered, sampleWidth, sampleHeight);

  LetterMeasures m;
  for (int py = 0; py < kLogoHeight; ++py) {
    for (int px = 0; px < kLogoWidth; ++px) {
      int hits = 0;
      float rise = 0, inside = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const size_t i = static_cast<size_t>(py * kSamples + sy) * sampleWidth + px * kSamples + sx;
          if (covered[i]) {
            ++hits;
            const float d = static_cast<float>(std::sqrt(toBackground[i])) / kSamples;
            inside += d;
            rise += std::min(d, kBevel) / kBevel;
          } else {
            const float d = static_cast<float>(std::sqrt(toLetter[i])) / kSamples;
            m.gap.At(px, py) = std::min(m.gap.At(px, py), d);
          }
        }
      }
      const float samples = kSamples * kSamples;
      m.coverage.At(px, py) = hits / samples;
      m.bevel.At(px, py) = rise / samples;
      m.depth.At(px, py) = hits ? inside / hits : 0.0f;
      if (hits) m.gap.At(px, py) = 0;
    }
  }
  return m;
}

// The chrome colour of a letter pixel, lit from the upper left.
Vec3 ShadeLetter(const LetterMeasures& m, const WordPlacement& place, int x, int y) {
  const Vec3 light = Normalise({-0.55f, -0.8f, 0.9f});
  const Vec3 eye = {0, 0, 1};
  const float gx = (m.bevel.At(x + 1, y) - m.bevel.At(x - 1, y)) * 0.5f;
  const float gy = (m.bevel.At(x, y + 1) - m.bevel.At(x, y - 1)) * 0.5f;
  const Vec3 normal = Normalise({-gx * 2.2f, -gy * 2.2f, 1.0f});
  // Chrome reflects the horizon: the bevel's tilt moves the reflected horizon.
  const float t = (y + 0.5f - place.top) / (place.bottom - place.top) + normal.y * 0.55f;
  const Vec3 base = ChromeAt(t);
  const float nl = Dot(normal, light);
  const Vec3 reflected = {2 * nl * normal.x - light.x, 2 * nl * normal.y - light.y,
                          2 * nl * normal.z - light.z};
  const float specular = PowInt(std::max(0.0f, Dot(reflected, eye)), 24);
  const float shade = 0.55f + 0.6f * std::max(0.0f, nl);
  Vec3 colour = {base.x * shade + 204 * specular, base.y * shade + 204 * specular,
                 base.z * shade + 204 * specular};
  // A thin bright rim on the letters' top-left edges, a dark one on their bottom-right.
  if (m.depth.At(x, y) < 1.5f) {
    const float facing = -(normal.x + normal.y);
    const float lift = facing > 0 ? 70.0f * facing : 40.0f * facing;
    colour = {colour.x + lift, colour.y + lift, colour.z + lift};
  }
  return colour;
}

}  // namespace

ArtPicture BuildLogo(const LogoDesign& design) {
  ArtPicture picture(kLogoWidth, kLogoHeight, 0x000000);
  const WordPlacement place = PlaceWord(design);
  const LetterMeasures m = Measure(SampleWord(design, place));
  for (int y = 0; y < kLogoHeight; ++y) {
    for (int x = 0; x < kLogoWidth; ++x) {
      if (m.gap.At(x, y) > kOutline) continue;
      // Outline: deep blue, a little lighter towards the letters so it reads as a rim.
      const float k = std::clamp((kOutline - m.gap.At(x, y)) / kOutline, 0.0f, 1.0f);
      const Vec3 rim = {Lerp(6, 40, k), Lerp(6, 34, k), Lerp(30, 92, k)};
      const float cover = m.coverage.At(x, y);
      // Edge pixels mix the letter with the outline by their coverage.
      const Vec3 colour = cover > 0 ? ShadeLetter(m, place, x, y) : rim;
      const uint32_t rgb =
          PackRgb(Lerp(rim.x, colour.x, cover), Lerp(rim.y, colour.y, cover), Lerp(rim.z, colour.z, cover));
      picture.At(x, y) = AvoidKey(rgb, picture.key);
    }
  }
  for (const Glint& glint : design.glints) AddGlint(glint, &picture);
  return picture;
}

}  // namespace tools
