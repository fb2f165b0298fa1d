// contact_sheet.cpp -- introtool release preview and fonts: a release drawn by the show's own
// code on one contact sheet (menu, scrolled menu, credits, scroller, with the release's logo,
// signature and ring), and the three fonts (the program's or a release's) with the key that
// types each character.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "gfx/glyphs.h"
#include "menu/text_block.h"
#include "platform/dx_types.h"
#include "scene/scene_layout.h"
#include "tools/common/cli.h"
#include "tools/common/png_writer.h"
#include "tools/introtool/commands.h"
#include "tools/introtool/show_run.h"
#include "tools/releasekit/kit_files.h"
#include "tools/releasekit/picture_templates.h"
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
  PictureTemplates templates;
  std::string error;
  if (!DrawPictureTemplates(name, &templates, &error) || !MakeOutputFolder(dir, &error))
    return Failure(error);
  const std::string base = dir + "/" + name;
  const std::pair<const TemplateImage*, const char*> files[] = {
      {&templates.picture, ".png"}, {&templates.grid, "-grid.png"}, {&templates.guide, "-guide.png"}};
  for (const auto& [image, suffix] : files) {
    if (!WritePng(base + suffix, image->width, image->height, image->pixels.data(), image->width,
                  image->alpha))
      return Failure("cannot write the templates into " + dir);
  }
  return 0;
}

}  // namespace tools
