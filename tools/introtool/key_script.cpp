// key_script.cpp -- parsing of the scripted keyboard.
#include "tools/introtool/key_script.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "platform/dx_types.h"

namespace tools {
namespace {

// Turns the text of a key script into key holds, one for each comma-separated item. ParseKeyScript
// cuts an item at its '@', looks up the left part through VirtualKeyNamed, where 0 means no such
// key, and reads the right part through ParsePass. The first bad item ends the parse; the holds
// read before it stay in the list, so the result counts only after true.
int VirtualKeyNamed(std::string name) {
  // Key names are read in any case: "space" is SPACE.
  for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (name == "ESC") return dx::VK_ESCAPE;
  if (name == "UP") return dx::VK_UP;
  if (name == "DOWN") return dx::VK_DOWN;
  if (name == "RETURN") return dx::VK_RETURN;
  if (name == "SPACE") return dx::VK_SPACE;
  return 0;
}

bool ParsePass(const std::string& text, int64_t* pass) {
  // strtoll alone would accept leading blanks, a sign or trailing text; this test refuses "+5" and
  // "5x".
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  errno = 0;
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  // A number too large for long long shows only in errno, hence the reset before the call.
  if (errno != 0 || value < 1) return false;
  *pass = value;
  return true;
}

}  // namespace

bool ParseKeyScript(const std::string& script, std::vector<headless::KeyHold>* keys, std::string* error) {
  keys->clear();
  if (script.empty()) return true;
  std::stringstream items(script);
  std::string item;
  while (std::getline(items, item, ',')) {
    const size_t at = item.find('@');
    const int key = at == std::string::npos ? 0 : VirtualKeyNamed(item.substr(0, at));
    if (key == 0) {
      *error =
          "bad key in --keys: '" + item + "' (keys are ESC, UP, DOWN, RETURN and SPACE, as in SPACE@100-102)";
      return false;
    }
    const std::string range = item.substr(at + 1);
    const size_t dash = range.find('-');
    headless::KeyHold hold{key, 0, 0};
    // SPACE@30 reads 30 into both ends and UP@40-60 gives 40 and 60; for 1-2-3 the second part is
    // "2-3", which ParsePass refuses.
    const bool ok = dash == std::string::npos
                        ? ParsePass(range, &hold.firstPass) && ParsePass(range, &hold.lastPass)
                        : ParsePass(range.substr(0, dash), &hold.firstPass) &&
                              ParsePass(range.substr(dash + 1), &hold.lastPass) &&
                              hold.lastPass >= hold.firstPass;
    if (!ok) {
      *error = "bad pass range in --keys: '" + item +
               "' (frames count from 1: KEY@FRAME or KEY@FROM-TO with FROM <= TO)";
      return false;
    }
    keys->push_back(hold);
  }
  return true;
}

}  // namespace tools
