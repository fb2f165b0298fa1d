// signature.cpp -- reads the signature design and paints it.
#include "tools/makeart/signature.h"

#include <sstream>
#include <vector>

namespace tools {

namespace {

// Turns the signature text into a picture in two stages. The text is read line by line first,
// collecting an outline colour, one colour per row and the drawn rows, and the first bad line ends
// the work with a numbered message. Painting starts after the row count has been checked, so a
// failed parse leaves the caller's picture untouched. Colours are packed as 0xRRGGBB: 84 92 120
// becomes 0x545C78.
bool ReadRgb(std::istringstream& words, uint32_t* rgb) {
  int r = 0, g = 0, b = 0;
  if (!(words >> r >> g >> b) || r < 0 || g < 0 || b < 0 || r > 255 || g > 255 || b > 255) return false;
  *rgb = (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
  return true;
}

}  // namespace

bool BuildSignature(const std::string& text, ArtPicture* picture, std::string* error) {
  uint32_t outline = 0;
  std::vector<uint32_t> rowColours(kSignatureHeight, 0xFFFFFF);
  std::vector<std::string> rows;
  bool inPicture = false;
  std::istringstream lines(text);
  std::string line;
  int lineNumber = 0;
  auto fail = [&](const std::string& message) {
    *error = "line " + std::to_string(lineNumber) + ": " + message;
    return false;
  };
  while (std::getline(lines, line)) {
    ++lineNumber;
    if (line.empty() || line.rfind("//", 0) == 0) continue;
    // Once "picture" has been read, each later line that is not blank or a // comment must be a
    // drawn row, so colour commands have to come before it.
    if (inPicture) {
      if (static_cast<int>(line.size()) != kSignatureWidth ||
          line.find_first_not_of("#.") != std::string::npos) {
        return fail("picture rows are 40 symbols of '#' and '.'");
      }
      rows.push_back(line);
      continue;
    }
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "outline") {
      if (!ReadRgb(words, &outline)) return fail("outline needs R G B");
    } else if (command == "row") {
      int row = -1;
      // The range test must run before ReadRgb, whose argument indexes rowColours: row 7 is the
      // last accepted.
      if (!(words >> row) || row < 0 || row >= kSignatureHeight || !ReadRgb(words, &rowColours[row])) {
        return fail("row needs ROW R G B");
      }
    } else if (command == "picture") {
      inPicture = true;
    } else {
      return fail("unknown command '" + command + "'");
    }
  }
  if (static_cast<int>(rows.size()) != kSignatureHeight) return fail("picture needs 8 rows");

  outline = AvoidKey(outline, kSignatureKey);
  for (uint32_t& rgb : rowColours) rgb = AvoidKey(rgb, kSignatureKey);
  *picture = ArtPicture(kSignatureWidth, kSignatureHeight, kSignatureKey);
  // Positions off the picture count as empty, so the neighbour search below may ask for (-1, -1)
  // at a corner.
  auto letter = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < kSignatureWidth && y < kSignatureHeight && rows[y][x] == '#';
  };
  for (int y = 0; y < kSignatureHeight; ++y) {
    for (int x = 0; x < kSignatureWidth; ++x) {
      if (letter(x, y)) {
        picture->At(x, y) = rowColours[y];
        continue;
      }
      bool touches = false;
      // Diagonal neighbours count too, so the outline also closes around corners.
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) touches = touches || letter(x + dx, y + dy);
      }
      if (touches) picture->At(x, y) = outline;
    }
  }
  return true;
}

}  // namespace tools
