// contact_sheet.cpp -- introtool release preview and fonts: a release drawn by the show's own
// code on one contact sheet (menu, scrolled menu, credits, scroller, with the release's logo,
// signature and ring), and the three fonts (the program's or a release's) with the key that
// types each character.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/gif/gif_decoder.h"
#include "gfx/glyphs.h"
#include "gfx/image_texture.h"
#include "gfx/show_pictures.h"
#include "menu/text_block.h"
#include "platform/dx_types.h"
#include "scene/scene_layout.h"
#include "tools/common/cli.h"
#include "tools/common/png_writer.h"
#include "tools/introtool/commands.h"
#include "tools/introtool/show_run.h"
#include "tools/releasekit/kit_files.h"
#include "tools/releasekit/picture_cells.h"
#include "tools/releasekit/text_format.h"

namespace tools {
namespace {

int Failure(const std::string& message) {
  std::fprintf(stderr, "introtool release: %s\n", message.c_str());
  return 1;
}

// The frames of the preview run, kept in memory.
class CaptureSink final : public ShowFrameSink {
 public:
  explicit CaptureSink(std::vector<int64_t> passes) : passes_(std::move(passes)), frames_(passes_.size()) {}
  bool WantsPass(int64_t pass) const override {
    return std::find(passes_.begin(), passes_.end(), pass) != passes_.end();
  }
  void TakeFrame(int64_t pass, const uint32_t* pixels, int width, int height, int pitchPixels) override {
    for (std::size_t i = 0; i < passes_.size(); ++i) {
      if (passes_[i] != pass) continue;
      std::vector<uint32_t>& frame = frames_[i];
      frame.resize(static_cast<std::size_t>(width) * height);
      for (int y = 0; y < height; ++y) {
        std::copy_n(pixels + static_cast<std::ptrdiff_t>(y) * pitchPixels, width, frame.begin() + y * width);
      }
      width_ = width;
      height_ = height;
    }
  }
  const std::vector<uint32_t>& Frame(std::size_t i) const { return frames_[i]; }
  bool Complete() const {
    for (const auto& f : frames_) {
      if (f.empty()) return false;
    }
    return true;
  }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  std::vector<int64_t> passes_;
  std::vector<std::vector<uint32_t>> frames_;
  int width_ = 0, height_ = 0;
};

// Copies rows [y0, y1) of a frame to (dx, dy) of the sheet.
void Blit(std::vector<uint32_t>* sheet, int sheetWidth, const std::vector<uint32_t>& frame, int width, int y0,
          int y1, int dx, int dy) {
  for (int y = y0; y < y1; ++y) {
    std::copy_n(frame.begin() + static_cast<std::ptrdiff_t>(y) * width, width,
                sheet->begin() + static_cast<std::ptrdiff_t>(dy + y - y0) * sheetWidth + dx);
  }
}

// One font picture as the show's texture of it, with its cell layout.
struct FontSheet {
  const char* picture;
  const char* charset;
  int pitch, glyphWidth, glyphHeight;
  const char* caption;
  gfx::ImageTexture texture;
  std::vector<uint32_t> texels;
};

// The font as the show loads it: the release's picture (`content`) where it brings one, else
// the program's own.
bool LoadFont(const app::ShowContent& content, FontSheet* font) {
  for (int i = 0; i < gfx::kEmbeddedPictureCount; ++i) {
    const gfx::EmbeddedPicture& picture = gfx::kEmbeddedPictures[i];
    if (std::strcmp(picture.name, font->picture) != 0) continue;
    const core::ByteView given = content.pictures[i];
    const core::ByteView bytes = given.empty() ? core::ByteView{picture.data, *picture.size} : given;
    gfx::GifDecoder decoder;
    return font->texture.LoadPixels(decoder, bytes.data, bytes.size, picture.alphaMode, &font->texels) ==
           gfx::PictureError::None;
  }
  return false;
}

// Draws cell `cell` of a font, `scale` times enlarged, over the sheet at (x, y), blended by
// the texels' alpha the way the show's alpha blending does.
void DrawFontCell(std::vector<uint32_t>* sheet, int sheetWidth, const FontSheet& font, int cell, int x, int y,
                  int scale) {
  for (int gy = 0; gy < font.glyphHeight * scale; ++gy) {
    for (int gx = 0; gx < font.glyphWidth * scale; ++gx) {
      const uint32_t t = font.texels[static_cast<std::size_t>(gy / scale) * font.texture.width +
                                     cell * font.pitch + gx / scale];
      uint32_t& d = (*sheet)[static_cast<std::size_t>(y + gy) * sheetWidth + x + gx];
      const uint32_t a = t >> 24;
      uint32_t out = 0xFF000000u;
      for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t c = ((t >> shift & 255) * a + (d >> shift & 255) * (255 - a)) / 255;
        out |= c << shift;
      }
      d = out;
    }
  }
}

// Text in the 8-px font where it has the character (its capitals read as capitals), else in
// the 12-px font.
int DrawLabel(std::vector<uint32_t>* sheet, int sheetWidth, const FontSheet& font8, const FontSheet& font12,
              const std::string& text, int x, int y, int scale) {
  for (char c : text) {
    // The 8-px '@' is a heart: the key itself is shown in the 12-px font.
    const int cell8 = c == '@' ? -1 : gfx::FindGlyphCell(font8.charset, c);
    if (cell8 > 0) {
      DrawFontCell(sheet, sheetWidth, font8, cell8, x, y + 2 * scale, scale);
    } else if (gfx::FindGlyphCell(font12.charset, c) > 0) {
      DrawFontCell(sheet, sheetWidth, font12, gfx::FindGlyphCell(font12.charset, c), x, y, scale);
    }
    x += 9 * scale;
  }
  return x;
}

}  // namespace

int ReleaseFonts(const std::string& file, const std::string& out) {
  Release release;
  if (!file.empty()) {
    std::string report;
    const bool ok = LoadRelease(file, &release, &report);
    std::fputs(report.c_str(), stderr);
    if (!ok) return 1;
  }
  const app::ShowContent content = ShowContentOf(release);
  FontSheet fonts[] = {
      {"font16", gfx::Font16Charset, 16, 15, 16, "16-PX FONT: THE TEXT RING", {}, {}},
      {"font12", gfx::Font12Charset, 9, 8, 12, "12-PX FONT: TITLE, OPTIONS, CREDITS", {}, {}},
      {"font8", gfx::Font8Charset, 8, 8, 8, "8-PX FONT: THE SCROLLER", {}, {}},
  };
  // The captions and keys in the program's own fonts, readable whatever the release's are.
  FontSheet font12 = {"font12", gfx::Font12Charset, 9, 8, 12, "", {}, {}};
  FontSheet font8 = {"font8", gfx::Font8Charset, 8, 8, 8, "", {}, {}};
  for (FontSheet* font : {&fonts[0], &fonts[1], &fonts[2], &font12, &font8}) {
    if (!LoadFont(font == &font12 || font == &font8 ? app::ShowContent() : content, font))
      return Failure(std::string("the ") + font->picture + " picture does not decode");
  }
  constexpr int kScale = 3, kPerRow = 26, kBox = 56, kMargin = 16;
  const int sheetWidth = 2 * kMargin + kPerRow * kBox;
  int sheetHeight = kMargin;
  for (const FontSheet& font : fonts) {
    const int used = static_cast<int>(std::strlen(font.charset)) - 1;
    sheetHeight += 40 + ((used + kPerRow - 1) / kPerRow) * (font.glyphHeight * kScale + 44) + kMargin;
  }
  std::vector<uint32_t> sheet(static_cast<std::size_t>(sheetWidth) * sheetHeight, 0xFF202030u);
  int y = kMargin;
  for (const FontSheet& font : fonts) {
    DrawLabel(&sheet, sheetWidth, font8, font12, font.caption, kMargin, y, 2);
    y += 40;
    const int used = static_cast<int>(std::strlen(font.charset)) - 1;
    for (int i = 0; i < used; ++i) {
      const int x = kMargin + (i % kPerRow) * kBox;
      const int rowY = y + (i / kPerRow) * (font.glyphHeight * kScale + 44);
      DrawFontCell(&sheet, sheetWidth, font, i + 1, x, rowY, kScale);
      // The key a maker types for it, in grey below.
      DrawLabel(&sheet, sheetWidth, font8, font12, std::string(1, font.charset[i + 1]), x + 4,
                rowY + font.glyphHeight * kScale + 6, 2);
    }
    y += ((used + kPerRow - 1) / kPerRow) * (font.glyphHeight * kScale + 44) + kMargin;
  }
  if (!WritePng(out, sheetWidth, sheetHeight, sheet.data(), sheetWidth))
    return Failure("cannot write " + out);
  return 0;
}

int ReleasePreview(const ReleasePreviewOptions& options) {
  Release release;
  std::string report;
  const bool ok = LoadRelease(options.file, &release, &report);
  std::fputs(report.c_str(), stderr);
  if (!ok) return 1;
  const tools::Block& block = release.block;

  // One scripted run: the menu page, the list scrolled to its end when it has more rows than
  // fit, the credits page once its cross-fade is over (and its prompt lit), and three views of
  // the scroller 26 characters apart, so they read on from one to the next.
  const int count = block[menu::kOptionCountOffset] & 31;
  const bool scrolls = count + 1 > 7;
  const int64_t menuPass = 100;
  std::vector<headless::KeyHold> keys;
  int64_t scrolledPass = menuPass;
  if (scrolls) {
    // A held key moves the cursor every 9 frames; the list stops at "START GAME".
    const int64_t downUntil = menuPass + 1 + 9 * (count + 1);
    keys.push_back({dx::VK_DOWN, menuPass + 1, downUntil});
    scrolledPass = downUntil + 20;
  }
  const int64_t spacePass = scrolledPass + 1;
  keys.push_back({dx::VK_SPACE, spacePass, spacePass});
  const int64_t creditsPass = spacePass + 80;
  const int64_t kStripStep = 26 * 24;  // the scroller moves a pixel a frame, a character is 24
  const int64_t firstStrip = 720;
  std::vector<int64_t> passes = {menuPass};
  if (scrolls) passes.push_back(scrolledPass);
  passes.push_back(creditsPass);
  const std::size_t panels = passes.size();
  for (int k = 0; k < 3; ++k) passes.push_back(firstStrip + k * kStripStep);
  const int64_t frames = std::max(creditsPass, passes.back());

  CaptureSink sink(passes);
  if (RunHeadlessShow(frames, keys, ShowContentOf(release), nullptr, &sink) != 0 || !sink.Complete()) {
    return Failure("the show could not run the preview");
  }
  const int w = sink.width(), h = sink.height();
  const int gap = 8;
  const int stripTop = std::clamp(static_cast<int>(scene::kSceneLayout.bottomBandTop), 0, h - 1);
  const int stripHeight = h - stripTop;
  const int sheetWidth = 2 * w + 3 * gap;
  const int panelRows = static_cast<int>((panels + 1) / 2);
  const int stripRows = 2;
  const int sheetHeight = gap + panelRows * (h + gap) + stripRows * (stripHeight + gap);
  std::vector<uint32_t> sheet(static_cast<std::size_t>(sheetWidth) * sheetHeight, 0xFF303030u);
  for (std::size_t i = 0; i < panels; ++i) {
    Blit(&sheet, sheetWidth, sink.Frame(i), w, 0, h, gap + static_cast<int>(i % 2) * (w + gap),
         gap + static_cast<int>(i / 2) * (h + gap));
  }
  const int stripsTop = gap + panelRows * (h + gap);
  for (std::size_t k = 0; k < 3; ++k) {
    Blit(&sheet, sheetWidth, sink.Frame(panels + k), w, stripTop, h,
         gap + static_cast<int>(k % 2) * (w + gap),
         stripsTop + static_cast<int>(k / 2) * (stripHeight + gap));
  }
  if (!WritePng(options.out, sheetWidth, sheetHeight, sheet.data(), sheetWidth)) {
    return Failure("cannot write " + options.out);
  }
  return 0;
}

int ReleaseTemplate(const std::string& name, const std::string& dir) {
  const CellLayout* layout = nullptr;
  for (int slot = 0; slot < app::kReleasePictureCount; ++slot) {
    if (name == kPictureKeys[slot]) layout = FindCellLayout(slot);
  }
  if (!layout) return Failure("template: '" + name + "' is none of font8, font12, font16, balls");
  const gfx::EmbeddedPicture& own =
      gfx::kEmbeddedPictures[app::kReleasePictureSlots[layout->slot].pictureIndex];
  gfx::GifDecoder decoder;
  gfx::ImageTexture image;
  std::vector<uint32_t> keyed;
  if (image.LoadPixels(decoder, own.data, *own.size, gfx::AlphaColourKey, &keyed) != gfx::PictureError::None)
    return Failure(std::string("the ") + own.name + " picture does not decode");
  const int width = image.width, height = image.height;
  std::string error;
  if (!MakeOutputFolder(dir, &error)) return Failure(error);
  // Whether column x is one the show samples.
  const auto drawn = [&](int x) {
    const int cell = x / layout->pitch;
    return cell < layout->cellCount && x % layout->pitch < layout->drawn && (cell > 0 || !layout->charset);
  };

  // The layer: each cell's first column a faint line, what is never drawn shaded red.
  std::vector<uint32_t> grid(static_cast<std::size_t>(width) * height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t& p = grid[static_cast<std::size_t>(y) * width + x];
      if (!drawn(x)) {
        p = 0x80C03030u;
      } else if (x % layout->pitch == 0) {
        p = 0x4080C0FFu;
      }
    }
  }

  // The guide: 13 cells a row, each pixel a square of `scale`, the character named above it.
  FontSheet font12 = {"font12", gfx::Font12Charset, 9, 8, 12, "", {}, {}};
  FontSheet font8 = {"font8", gfx::Font8Charset, 8, 8, 8, "", {}, {}};
  if (!LoadFont(app::ShowContent(), &font12) || !LoadFont(app::ShowContent(), &font8))
    return Failure("the embedded fonts do not decode");
  const int scale = layout->charset ? (height <= 8 ? 8 : 6) : 4;
  const int perRow = layout->charset ? 13 : 4;
  const int cells = (width + layout->pitch - 1) / layout->pitch;
  const int boxWidth = layout->pitch * scale + 8, boxHeight = height * scale + 28;
  const int guideWidth = 8 + perRow * boxWidth;
  const int guideHeight = 8 + ((cells + perRow - 1) / perRow) * boxHeight;
  std::vector<uint32_t> guide(static_cast<std::size_t>(guideWidth) * guideHeight, 0xFF202030u);
  for (int cell = 0; cell < cells; ++cell) {
    const int left = 8 + (cell % perRow) * boxWidth;
    const int top = 8 + (cell / perRow) * boxHeight;
    // The cell's number and its character ("0 SP": the space; "--": a cell past the list).
    std::string label = std::to_string(cell);
    if (!layout->charset) {
      label = "BALL " + std::to_string(cell + 1);
    } else if (cell == 0) {
      label += " SP";
    } else {
      label += cell < layout->cellCount ? std::string(" ") + layout->charset[cell] : std::string(" --");
    }
    DrawLabel(&guide, guideWidth, font8, font12, label, left, top, 1);
    for (int y = 0; y < height * scale; ++y) {
      for (int x = 0; x < layout->pitch * scale; ++x) {
        const int px = cell * layout->pitch + x / scale, py = y / scale;
        if (px >= width) continue;
        const uint32_t t = keyed[static_cast<std::size_t>(py) * width + px];
        uint32_t out = (t >> 24) ? (t | 0xFF000000u) : drawn(px) ? 0xFF000000u : 0xFF501818u;
        if (x % scale == 0 || y % scale == 0) out = (t >> 24) ? out : (drawn(px) ? 0xFF303040u : 0xFF603030u);
        guide[static_cast<std::size_t>(top + 16 + y) * guideWidth + left + x] = out;
      }
    }
  }
  const std::string base = dir + "/" + name;
  if (!WritePng(base + ".png", width, height, keyed.data(), width, true) ||
      !WritePng(base + "-grid.png", width, height, grid.data(), width, true) ||
      !WritePng(base + "-guide.png", guideWidth, guideHeight, guide.data(), guideWidth)) {
    return Failure("cannot write the templates into " + dir);
  }
  return 0;
}

}  // namespace tools
