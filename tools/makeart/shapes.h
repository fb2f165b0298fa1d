// shapes.h -- filled polygons for the generated pictures: the letter outlines of
// data/art/logo.txt and the coverage raster that turns them into pixels.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace tools {

struct ShapePoint {
  float x = 0;
  float y = 0;
};

// One polygon of a letter: added to the letter, or cut out of it.
struct Shape {
  bool cut = false;
  std::vector<ShapePoint> points;
};

struct LetterShape {
  float width = 0;
  std::vector<Shape> shapes;
};

// A four-pointed sparkle, in picture pixels.
struct Glint {
  float x = 0;
  float y = 0;
  float size = 0;  // length of the horizontal rays
};

struct LogoDesign {
  std::string word;
  float spacing = 0;
  std::map<char, LetterShape> letters;
  std::vector<Glint> glints;
};

// Parses the logo design text. On failure returns false with a message naming the line.
bool ParseLogoDesign(const std::string& text, LogoDesign* design, std::string* error);

// True when (x, y) is inside the letter (even-odd inside each polygon, polygons applied in order).
bool LetterCovers(const LetterShape& letter, float x, float y);

}  // namespace tools
