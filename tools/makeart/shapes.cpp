// shapes.cpp -- parsing and point tests for the logo's letter polygons.
#include "tools/makeart/shapes.h"

#include <sstream>

namespace tools {

namespace {

// Reads the logo's design text into letters made of polygons and tells whether a point lies in a
// letter. ParseLogoDesign adds shapes to the letter opened last, in file order, and LetterCovers
// depends on that order. PolygonCovers counts the edges crossed to the right of the point; an odd
// count means inside.
bool PolygonCovers(const std::vector<ShapePoint>& points, float x, float y) {
  bool inside = false;
  const size_t n = points.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const ShapePoint& a = points[i];
    const ShapePoint& b = points[j];
    // Treating a corner at exactly y as not above it keeps shared corners from counting twice. It
    // also skips horizontal edges, which would divide by zero below.
    if ((a.y > y) != (b.y > y)) {
      const float crossX = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (x < crossX) inside = !inside;
    }
  }
  return inside;
}

}  // namespace

bool LetterCovers(const LetterShape& letter, float x, float y) {
  bool covered = false;
  for (const Shape& shape : letter.shapes) {
    // The last shape covering the point decides, so a rect after a cut fills the hole again.
    if (PolygonCovers(shape.points, x, y)) covered = !shape.cut;
  }
  return covered;
}

bool ParseLogoDesign(const std::string& text, LogoDesign* design, std::string* error) {
  *design = LogoDesign();
  std::istringstream lines(text);
  std::string line;
  int lineNumber = 0;
  LetterShape* open = nullptr;
  auto fail = [&](const std::string& message) {
    *error = "line " + std::to_string(lineNumber) + ": " + message;
    return false;
  };
  while (std::getline(lines, line)) {
    ++lineNumber;
    if (line.empty() || line.rfind("//", 0) == 0) continue;
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command.empty()) continue;
    if (command == "word") {
      if (!(words >> design->word)) return fail("word needs its letters");
    } else if (command == "spacing") {
      if (!(words >> design->spacing)) return fail("spacing needs a number");
    } else if (command == "glint") {
      Glint glint;
      if (!(words >> glint.x >> glint.y >> glint.size)) return fail("glint needs X Y SIZE");
      design->glints.push_back(glint);
    } else if (command.size() == 3 && command[0] == '[' && command[2] == ']') {
      // Opening a letter a second time replaces its width but keeps adding to its existing shapes.
      open = &design->letters[command[1]];
      if (!(words >> open->width)) return fail("letter needs its width");
    } else if (command == "rect" || command == "poly" || command == "cut") {
      if (!open) return fail("shape outside a letter");
      std::vector<float> numbers;
      float value = 0;
      while (words >> value) numbers.push_back(value);
      // The loop also ends on text that is not a number; only a list read to the end of the line
      // passes, so "1 2 x" is refused.
      if (!words.eof()) return fail("not a number");
      Shape shape;
      shape.cut = command == "cut";
      if (command == "rect") {
        if (numbers.size() != 4) return fail("rect needs X0 Y0 X1 Y1");
        shape.points = {{numbers[0], numbers[1]},
                        {numbers[2], numbers[1]},
                        {numbers[2], numbers[3]},
                        {numbers[0], numbers[3]}};
      } else {
        if (numbers.size() < 6 || numbers.size() % 2) return fail("polygon needs three or more X Y pairs");
        for (size_t i = 0; i < numbers.size(); i += 2) shape.points.push_back({numbers[i], numbers[i + 1]});
      }
      open->shapes.push_back(shape);
    } else {
      return fail("unknown command '" + command + "'");
    }
  }
  // Checked after the last line because the word may come before the letters it uses.
  for (char c : design->word) {
    if (!design->letters.count(c)) {
      *error = std::string("letter '") + c + "' of the word has no design";
      return false;
    }
  }
  if (design->word.empty()) {
    *error = "no word given";
    return false;
  }
  return true;
}

}  // namespace tools
